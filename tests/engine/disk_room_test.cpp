// A run claims an interval only where the disk has room for its files and
// the margin; else it claims nothing and tells its owner why, as the window
// shows it in a box. The disk's free space is the test's own answer,
// through the seam.

#include "engine_runs.h"
#include "engine_claims.h"
#include "expected_folder.h"
#include "folder/cartella.h"
#include "folder/disk_room.h"
#include "folder/file_formats.h"
#include "free_space_file_system.h"
#include "oracle.h"
#include "recording_owner.h"
#include "sizes/sizes.h"
#include "working_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

using DiskRoom = WorkingFolder;

TEST(ByteText, SaysBytesInDecimalUnitsWithADecimalComma)
{
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 byte"},
        {999, "999 byte"},
        {1000, "1 kB"},
        {1049, "1 kB"},
        {1050, "1,1 kB"},
        {9'700'000, "9,7 MB"},
        {100'000'000, "100 MB"},
        {999'949'999, "999,9 MB"},
        {999'950'000, "1 GB"},
        {9'586'891'623, "9,6 GB"},
        {105'956'061'950, "106 GB"},
        {12'345'678'901'234, "12,3 TB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ByteText(c.bytes), c.text) << c.bytes;
}

// Against the plain sum of each interval's bound, across the lengths of
// numbers and up to the sieve's reach.
TEST(ListFilesBound, IsTheSumOfEachIntervalsAndTellsHowManyFit)
{
    const std::uint64_t reach = LastSievableMarker().toUnsigned();
    const struct {
        std::uint64_t marker;
        std::uint64_t count;
    } cases[] = {
        {0, 1},           {0, 30},          {IntervalSize, 8},    {IntervalSize, 9},   {7 * IntervalSize, 5},
        {98'000'000, 4},  {999'000'000, 3}, {9'996'500'000, 10},  {999'999'997'000'000, 6},
        {reach - 2 * IntervalSize, 5},
        {reach, 1},       {reach + 1, 3},
    };
    for (const auto& c : cases) {
        std::uint64_t sum = 0;
        std::uint64_t counted = 0;
        for (std::uint64_t k = 0; k < c.count && c.marker + k * IntervalSize <= reach; ++k, ++counted)
            sum += ListFileBound(c.marker + k * IntervalSize);
        EXPECT_EQ(ListFilesBound(c.marker, c.count), sum) << c.marker << " " << c.count;
        // Room for these to the byte, and a byte short of it.
        EXPECT_EQ(IntervalsFitting(c.marker, sum), counted) << c.marker << " " << c.count;
        if (counted > 0) {
            EXPECT_EQ(IntervalsFitting(c.marker, sum - 1), counted - 1) << c.marker << " " << c.count;
        }
    }
    EXPECT_EQ(IntervalsFitting(0, ~std::uint64_t{0}), reach / IntervalSize + 1) << "all up to the reach";
}

// Each case: the marker, an interval left to do again below it (or none),
// and the free space against the files of the interval the claim would
// take, by the bound the claim goes by.
TEST_F(DiskRoom, ARunClaimsOnlyWhereTheDiskHasRoomForItsFiles)
{
    constexpr std::uint64_t none = ~std::uint64_t{0};
    constexpr std::uint64_t low = IntervalSize;
    // Its numbers one digit longer than those of `low`: a larger file.
    constexpr std::uint64_t high = 99 * IntervalSize;
    const struct {
        const char* what;
        std::uint64_t marker;
        std::uint64_t redo;
        // The interval the claim would take, and the free space less its
        // files' bound and the margin.
        std::uint64_t claimed;
        std::int64_t spare;
        bool claims;
    } cases[] = {
        {"the first million, room to the byte", 0, none, 0, 0, true},
        {"the first million, a byte short", 0, none, 0, -1, false},
        {"a later interval, room to the byte", low, none, low, 0, true},
        {"a later interval, a byte short", low, none, low, -1, false},
        {"a larger file, a byte short", high, none, high, -1, false},
        {"an interval to do again, room for it though not for the next", high, low, low, 0, true},
        {"an interval to do again, a byte short", high, low, low, -1, false},
    };
    ASSERT_GT(ListFileBound(high), ListFileBound(low));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Empty();
        if (c.marker > 0)
            PrepareFirstMillion(folder_);
        WriteFileBytes(Path("ultimo.txt"), std::to_string(c.marker));
        if (c.redo != none) {
            ASSERT_TRUE(MarkAsFound(ProcessClaims(), Intervallo(numero::fromUnsigned(c.redo))).ok());
        }
        std::vector<std::string> before = FileNames();
        std::erase(before, "ultimo.txt.lock");
        std::erase(before, "in-corso");

        FreeSpaceFileSystem files(Files(), ListFileBound(c.claimed) + RoomMargin + c.spare);
        RecordingOwner owner;
        Prenotazioni engineClaims(files);
        Crivello engine(engineClaims);
        engine.SetOwner(&owner);
        EXPECT_EQ(engine.Run(), c.claims);
        if (c.claims) {
            EXPECT_TRUE(owner.Failures().empty()) << owner.Failures()[0];
            if (c.claimed == 0)
                ExpectFolderComplete(folder_, IntervalSize);
            else
                ExpectIntervalFile(folder_, c.claimed);
            continue;
        }
        ASSERT_EQ(owner.Failures().size(), 1u);
        const std::string failure = owner.Failures()[0];
        const std::string first = std::to_string(c.claimed == 0 ? 0 : c.claimed + 1);
        EXPECT_TRUE(failure.starts_with("Errore: spazio insufficiente per i file dell'intervallo " + first + "  -  " +
                                        std::to_string(c.claimed + IntervalSize) + ": servono "))
            << failure;
        EXPECT_TRUE(failure.ends_with("; nessun intervallo richiesto.")) << failure;
        // Nothing claimed, nothing written, nothing left behind.
        EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(c.marker));
        std::vector<std::string> after = FileNames();
        std::erase(after, "ultimo.txt.lock");
        std::erase(after, "in-corso");
        EXPECT_EQ(after, before);
        EXPECT_EQ(RecordNames().size(), c.redo == none ? 0u : 1u);
    }
}

TEST_F(DiskRoom, SaysHowMuchIsWantedAndHowMuchIsFree)
{
    PrepareFirstMillion(folder_);
    WriteFileBytes(Path("ultimo.txt"), std::to_string(IntervalSize));
    FreeSpaceFileSystem files(Files(), 50'000'000);
    RecordingOwner owner;
    Prenotazioni engineClaims(files);
    Crivello engine(engineClaims);
    engine.SetOwner(&owner);
    EXPECT_FALSE(engine.Run());
    EXPECT_EQ(owner.Failures(),
              std::vector<std::string>{"Errore: spazio insufficiente per i file dell'intervallo 1000001  -  2000000: "
                                       "servono " + ByteText(ListFileBound(IntervalSize) + RoomMargin) + " (" +
                                       ByteText(ListFileBound(IntervalSize)) +
                                       " e 100 MB di margine), liberi 50 MB; nessun intervallo richiesto."});

    // Where the free space cannot be told, nothing is claimed either.
    files.Free = ~std::uint64_t{0};
    files.Error = EIO;
    RecordingOwner blind;
    engine.SetOwner(&blind);
    EXPECT_FALSE(engine.Run());
    ASSERT_EQ(blind.Failures().size(), 1u);
    EXPECT_TRUE(blind.Failures()[0].starts_with("Errore: impossibile sapere lo spazio libero nella cartella di lavoro"))
        << blind.Failures()[0];
    EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(IntervalSize));
}

}  // namespace
