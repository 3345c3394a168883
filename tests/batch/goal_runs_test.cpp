// Batches given a goal with --fino-a: they claim until the marker reaches
// it, stop together, do what is left to redo below it, and end well when it
// is reached already; checked against primesieve.

#include "expected_folder.h"
#include "engine_claims.h"
#include "folder/cartella.h"
#include "oracle.h"
#include "program_child.h"
#include "sizes/sizes.h"
#include "working_folder.h"
#include "written_markers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using GoalRuns = WorkingFolder;

std::multiset<std::uint64_t> Written(const ProgramChild& batch)
{
    const std::vector<std::uint64_t> markers = WrittenMarkers(batch.Err);
    return {markers.begin(), markers.end()};
}

bool Says(const ProgramChild& batch, const std::string& text)
{
    return batch.Err.find(text) != std::string::npos;
}

TEST_F(GoalRuns, BatchesWithTheSameGoalShareTheIntervalsAndStopTogether)
{
    constexpr std::uint64_t goal = 5 * IntervalSize;
    ProgramChild first(folder_, {"--fino-a", std::to_string(goal), "--paralleli", "2"});
    ProgramChild second(folder_, {"--fino-a", std::to_string(goal), "--paralleli", "2"});
    EXPECT_EQ(first.Wait(), 0) << first.Err;
    EXPECT_EQ(second.Wait(), 0) << second.Err;
    ExpectFolderComplete(folder_, goal);
    std::multiset<std::uint64_t> written = Written(first);
    written.merge(Written(second));
    EXPECT_EQ(written, (std::multiset<std::uint64_t>{0, IntervalSize, 2 * IntervalSize, 3 * IntervalSize,
                                                     4 * IntervalSize}))
        << first.Err << second.Err;
    // The one that starts after the other reached the goal finds it reached.
    for (const ProgramChild* batch : {&first, &second})
        EXPECT_TRUE(Says(*batch, "Obiettivo raggiunto: nessun intervallo da fare fino a 5000000.\n") ||
                    Says(*batch, "Obiettivo già raggiunto: ultimo.txt segna 5000000, nessun intervallo da fare fino "
                                 "a 5000000.\n"))
            << batch->Err;
}

// Two batches of three runs each, up to the highest goal, three intervals
// below the last one a run claims: all of a process's runs sieve with the
// far primes it made for the first of them, and the batches stop at the
// last interval.
TEST_F(GoalRuns, BatchesUpToTheHighestGoalShareTheLastIntervalsAndStopThere)
{
    const std::uint64_t last = LastSievableMarker().toUnsigned() / IntervalSize * IntervalSize;
    WriteFileBytes(Path("numeriPrimi0.txt"), PrimeFileBytes());
    WriteFileBytes(Path("ultimo.txt"), std::to_string(last - 3 * IntervalSize));
    const std::string goal = LastSievableMarker().toText().text();
    ProgramChild first(folder_, {"--fino-a", goal, "--paralleli", "3"});
    ProgramChild second(folder_, {"--fino-a", goal, "--paralleli", "3"});
    EXPECT_EQ(first.Wait(), 0) << first.Err;
    EXPECT_EQ(second.Wait(), 0) << second.Err;
    std::multiset<std::uint64_t> written = Written(first);
    written.merge(Written(second));
    EXPECT_EQ(written, (std::multiset<std::uint64_t>{last - 3 * IntervalSize, last - 2 * IntervalSize,
                                                     last - IntervalSize, last}))
        << first.Err << second.Err;
    for (const std::uint64_t m : written)
        ExpectIntervalFile(folder_, m, UnkeptIntervalFileBytes(m));
    EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(last + IntervalSize));
}

// One batch after another in the same folder: each its arguments, the
// status it ends with, the intervals it writes and the marker after it.
TEST_F(GoalRuns, StopAtTheGoalOrAfterNIntervalsWhicheverComesFirst)
{
    WriteCompleteFolder(folder_, 3 * IntervalSize);
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        // An interval to leave to do again before the batch, or 0.
        std::uint64_t redo;
        std::multiset<std::uint64_t> written;
        std::uint64_t marker;
        const char* says;
    } cases[] = {
        {"the goal reached already", {"--fino-a", "3000000"}, 0, {}, 3 * IntervalSize,
         "Obiettivo già raggiunto: ultimo.txt segna 3000000, nessun intervallo da fare fino a 3000000.\n"},
        {"an interval left to do again below a goal reached", {"--fino-a", "3000000"}, IntervalSize,
         {IntervalSize}, 3 * IntervalSize, "Da scrivere: 1 intervallo fino a 3000000, al più "},
        {"an interval left to do again at a goal reached", {"--fino-a", "2000000"}, 2 * IntervalSize, {},
         3 * IntervalSize, "Obiettivo già raggiunto: ultimo.txt segna 3000000"},
        {"N before the goal, what is left to do again first", {"--fino-a", "9000000", "--intervalli", "2"}, 0,
         {2 * IntervalSize, 3 * IntervalSize}, 4 * IntervalSize, "Intervalli scritti: 2 su 2 in "},
        {"the goal before N, within an interval", {"--intervalli", "5", "--fino-a", "5500001"}, 0,
         {4 * IntervalSize, 5 * IntervalSize}, 6 * IntervalSize,
         "Obiettivo raggiunto: nessun intervallo da fare fino a 5500001.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.redo != 0) {
            ASSERT_TRUE(MarkAsFound(ProcessClaims(), Intervallo(numero::fromUnsigned(c.redo))).ok());
        }
        ProgramChild batch(folder_, c.arguments);
        EXPECT_EQ(batch.Wait(), 0) << batch.Err;
        EXPECT_EQ(Written(batch), c.written) << batch.Err;
        EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(c.marker));
        EXPECT_TRUE(Says(batch, c.says)) << batch.Err;
        for (const std::uint64_t m : c.written)
            ExpectIntervalFile(folder_, m);
    }
    ExpectFolderComplete(folder_, 6 * IntervalSize);
}

}  // namespace
