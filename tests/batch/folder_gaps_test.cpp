// The gaps that a check names, and the intervals that a repair then does
// again, for folders that complete runs leave and for markers set by hand.

#include "engine_lists.h"
#include "folder/file_names.h"
#include "folder_check.h"
#include "sizes/sizes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<std::uint64_t> Pairs(const std::vector<TrattoNumeri>& ranges)
{
    std::vector<std::uint64_t> ends;
    for (const TrattoNumeri& range : ranges) {
        ends.push_back(range.First);
        ends.push_back(range.Last);
    }
    return ends;
}

std::vector<std::uint64_t> Values(const std::vector<Rifacimento>& intervals)
{
    std::vector<std::uint64_t> values;
    for (const Rifacimento& redo : intervals)
        values.push_back(Exact(redo.Interval.marker()));
    return values;
}

const std::uint64_t interval = IntervalSize;
const std::uint64_t half = IntervalSize / 2;

TEST(Gaps, AreTheNumbersNoFileHoldsAndTheIntervalsToRedo)
{
    struct Case {
        const char* What;
        std::vector<TrattoNumeri> Covered;
        std::uint64_t To;
        std::vector<std::uint64_t> Gaps;
        std::vector<std::uint64_t> Redo;
    };
    const std::vector<Case> cases = {
        {"nothing claimed", {}, 0, {}, {}},
        {"no file at all", {}, 3 * interval, {4, 3 * interval}, {0, interval, 2 * interval}},
        {"complete", {{1, interval}, {interval + 1, 2 * interval}}, 2 * interval, {}, {}},
        {"in any order", {{2 * interval + 1, 3 * interval}, {1, interval}, {interval + 1, 2 * interval}}, 3 * interval,
         {}, {}},
        {"two files missing, merged", {{1, interval}, {3 * interval + 1, 4 * interval}}, 4 * interval,
         {interval + 1, 3 * interval}, {interval, 2 * interval}},
        {"the first million missing", {{interval + 1, 2 * interval}}, 2 * interval, {4, interval}, {0}},
        {"the last one missing", {{1, interval}}, 2 * interval, {interval + 1, 2 * interval}, {interval}},
        {"a marker set back by hand, files beyond it",
         {{1, interval}, {interval + 1, 2 * interval}, {5 * interval + 1, 6 * interval}}, interval + half, {}, {}},
        {"a file missing below a marker set back, files beyond it",
         {{1, interval}, {5 * interval + 1, 6 * interval}}, 3 * interval, {interval + 1, 3 * interval},
         {interval, 2 * interval}},
        // Runs of a folder claim the intervals after each million.
        {"a file off the millions", {{1, interval}, {half + 1, interval + half}, {2 * interval + 1, 3 * interval}},
         3 * interval, {interval + half + 1, 2 * interval}, {interval}},
        {"a marker ahead of the files", {{1, interval}}, interval + half, {interval + 1, interval + half}, {interval}},
    };
    for (const Case& c : cases) {
        RapportoCartella report;
        report.State.Gaps = Uncovered(c.Covered, 4, c.To);
        EXPECT_EQ(Pairs(report.State.Gaps), c.Gaps) << c.What;
        EXPECT_EQ(Values(report.Redo()), c.Redo) << c.What;
    }
}

TEST(Gaps, AndDamagedFilesAreRedoneOnceEach)
{
    RapportoCartella report;
    const ImprontaFile damaged{1, 2, 3, {}};
    report.Damaged = {{ListFileName(numero(0), false), "troppo corto", Intervallo(), damaged},
                      {ListFileName(numero(0), true), "manca", Intervallo(), std::nullopt},
                      {ListFileName(Number(5 * interval + 1), false), "contiene la lista 2 volte",
                       Intervallo(Number(5 * interval)), damaged}};
    report.State.Gaps = {{2 * interval + 1, 4 * interval}};
    const std::vector<Rifacimento> redo = report.Redo();
    EXPECT_EQ(Values(redo), (std::vector<std::uint64_t>{0, 2 * interval, 3 * interval, 5 * interval}));
    // Each as the check found its file: none for a gap, the file's state for
    // a damaged one, so that a repair leaves what a run did meanwhile.
    EXPECT_EQ(redo[0].Found, damaged);
    EXPECT_EQ(redo[1].Found, std::nullopt);
    EXPECT_EQ(redo[3].Found, damaged);
}

}  // namespace
