// An interval marked for redo is taken up by the next claims as one that a
// run left unfinished, and its files are written whole whatever they held.

#include "engine_lists.h"
#include "engine_claims.h"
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
    WriteFileBytes(Path("ultimo.txt"), std::to_string(marker));
    WriteFileBytes(Path(redoneFile), std::to_string(redone) + "\t" + std::to_string(redone + 1) + "\t30");
    WriteFileBytes(Path("Zorlanda0.txt"), "4\t6\t4\t6\t");
    WriteFileBytes(Path("numeriPrimi0.txt"), "2\t3\t5\t2\t");
    Prenotazioni folder(Files());
    ASSERT_TRUE(MarkAsFound(folder, Intervallo(Number(redone))).ok());
    ASSERT_TRUE(MarkAsFound(folder, Intervallo(numero(0))).ok());
    EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(marker));

    const OwnedList list({4, 6, 8});
    Prenotazione first;
    ASSERT_TRUE(ClaimNext(folder, first, LastSievableMarker()).ok());
    EXPECT_EQ(first.Interval.marker(), numero(0));
    EXPECT_TRUE(first.Redone);
    ASSERT_TRUE(folder.Folder().WriteListFile(numero(0), list.first, true).ok());
    ASSERT_TRUE(folder.Folder().WriteListFile(numero(0), list.first, false).ok());
    ASSERT_TRUE(folder.Finish(first).ok());
    EXPECT_EQ(FileBytes(Path("numeriPrimi0.txt")), "4\t6\t8\t");
    EXPECT_EQ(FileBytes(Path("Zorlanda0.txt")), "4\t6\t8\t");

    Prenotazione second;
    ASSERT_TRUE(ClaimNext(folder, second, LastSievableMarker()).ok());
    EXPECT_EQ(Exact(second.Interval.marker()), redone);
    EXPECT_TRUE(second.Redone);
    ASSERT_TRUE(folder.Folder().WriteListFile(Number(redone + 1), list.first, false).ok());
    ASSERT_TRUE(folder.Finish(second).ok());
    EXPECT_EQ(FileBytes(Path(redoneFile)), "4\t6\t8\t");

    Prenotazione third;
    ASSERT_TRUE(ClaimNext(folder, third, LastSievableMarker()).ok());
    EXPECT_EQ(Exact(third.Interval.marker()), marker);
    EXPECT_FALSE(third.Redone);
    EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(marker + IntervalSize));
}

// An interval that a live run holds keeps its record as it stands.
TEST_F(Redo, IntervalInFlightStaysWithItsRun)
{
    Prenotazioni folder(Files());
    Prenotazione live;
    ASSERT_TRUE(ClaimNext(folder, live, LastSievableMarker()).ok());
    const std::string record = ClaimRecordName(live.Interval.marker());
    const std::string before = FileBytes(Path(record));
    ASSERT_TRUE(MarkAsFound(folder, Intervallo(live.Interval.marker())).ok());
    EXPECT_EQ(FileBytes(Path(record)), before);
    Prenotazione next;
    ASSERT_TRUE(ClaimNext(folder, next, LastSievableMarker()).ok());
    EXPECT_EQ(next.Interval.marker(), numero(IntervalSize));
}

}  // namespace
