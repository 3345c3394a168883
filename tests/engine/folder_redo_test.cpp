// An interval marked for redo is taken up by the next claims as one that a
// run left unfinished, and its files are written whole whatever they held.

#include "engine_lists.h"
#include "folder/cartella.h"
#include "folder/file_names.h"
#include "oracle.h"
#include "sizes/sizes.h"
#include "working_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Redo = WorkingFolder;

TEST_F(Redo, MarkedIntervalsAreClaimedLowestFirstAndWrittenWhole)
{
    const std::uint64_t marker = 5 * IntervalSize;
    const std::uint64_t redone = 3 * IntervalSize;
    const std::string redoneFile = ListFileName(Number(redone + 1), false);
    WriteFileBytes("ultimo.txt", std::to_string(marker));
    WriteFileBytes(redoneFile, std::to_string(redone) + "\t" + std::to_string(redone + 1) + "\t30");
    WriteFileBytes("Zorlanda0.txt", "4\t6\t4\t6\t");
    WriteFileBytes("numeriPrimi0.txt", "2\t3\t5\t2\t");
    Cartella folder(Files());
    ASSERT_TRUE(folder.MarkForRedo(Number(redone)).ok());
    ASSERT_TRUE(folder.MarkForRedo(numero(0)).ok());
    EXPECT_EQ(FileBytes("ultimo.txt"), std::to_string(marker));

    const OwnedList list({4, 6, 8});
    Prenotazione first;
    ASSERT_TRUE(folder.ClaimInterval(LastSievableMarker(), first).ok());
    EXPECT_EQ(first.Marker, numero(0));
    EXPECT_TRUE(first.Redone);
    ASSERT_TRUE(folder.WriteListFile(numero(0), list.first, true).ok());
    ASSERT_TRUE(folder.WriteListFile(numero(0), list.first, false).ok());
    ASSERT_TRUE(folder.Finish(first).ok());
    EXPECT_EQ(FileBytes("numeriPrimi0.txt"), "4\t6\t8\t");
    EXPECT_EQ(FileBytes("Zorlanda0.txt"), "4\t6\t8\t");

    Prenotazione second;
    ASSERT_TRUE(folder.ClaimInterval(LastSievableMarker(), second).ok());
    EXPECT_EQ(Exact(second.Marker), redone);
    EXPECT_TRUE(second.Redone);
    ASSERT_TRUE(folder.WriteListFile(Number(redone + 1), list.first, false).ok());
    ASSERT_TRUE(folder.Finish(second).ok());
    EXPECT_EQ(FileBytes(redoneFile), "4\t6\t8\t");

    Prenotazione third;
    ASSERT_TRUE(folder.ClaimInterval(LastSievableMarker(), third).ok());
    EXPECT_EQ(Exact(third.Marker), marker);
    EXPECT_FALSE(third.Redone);
    EXPECT_EQ(FileBytes("ultimo.txt"), std::to_string(marker + IntervalSize));
}

// A marker set by hand inside the first million, past its first number: the
// run writes the first million's files and its own.
TEST_F(Redo, IntervalOffTheMillionsRedoesTheFirstMillionToo)
{
    const int redone = IntervalSize / 2;
    WriteFileBytes("ultimo.txt", std::to_string(2 * IntervalSize + redone));
    for (const std::string& name : {ListFileName(numero(0), true), ListFileName(numero(0), false),
                                    ListFileName(numero(redone + 1), false)})
        WriteFileBytes(name, "old\t");
    Cartella folder(Files());
    ASSERT_TRUE(folder.MarkForRedo(numero(redone)).ok());
    Prenotazione claim;
    ASSERT_TRUE(folder.ClaimInterval(LastSievableMarker(), claim).ok());
    EXPECT_EQ(claim.Marker, numero(redone));
    const OwnedList list({9});
    for (const auto& [n, primeList] : {std::pair(0, true), std::pair(0, false), std::pair(redone + 1, false)}) {
        ASSERT_TRUE(folder.WriteListFile(numero(n), list.first, primeList).ok());
        EXPECT_EQ(FileBytes(ListFileName(numero(n), primeList)), "9\t");
    }
}

// An interval that a live run holds keeps its record as it stands.
TEST_F(Redo, IntervalInFlightStaysWithItsRun)
{
    Cartella folder(Files());
    Prenotazione live;
    ASSERT_TRUE(folder.ClaimInterval(LastSievableMarker(), live).ok());
    const std::string record = ClaimRecordName(live.Marker);
    const std::string before = FileBytes(record);
    ASSERT_TRUE(folder.MarkForRedo(live.Marker).ok());
    EXPECT_EQ(FileBytes(record), before);
    Prenotazione next;
    ASSERT_TRUE(folder.ClaimInterval(LastSievableMarker(), next).ok());
    EXPECT_EQ(next.Marker, numero(IntervalSize));
}

}  // namespace
