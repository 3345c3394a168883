// The gaps that a check names, and the intervals that a repair then does
// again, for folders that complete runs leave and for markers set by hand.

#include "folder_check.h"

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

std::vector<std::uint64_t> Values(const std::vector<numero>& numbers)
{
    std::vector<std::uint64_t> values;
    for (const numero& n : numbers)
        values.push_back(static_cast<std::uint64_t>(n.high) * numero::LimbBase + static_cast<std::uint64_t>(n.low));
    return values;
}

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
        {"no file at all", {}, 3000000, {4, 3000000}, {0, 1000000, 2000000}},
        {"complete", {{1, 1000000}, {1000001, 2000000}}, 2000000, {}, {}},
        {"in any order", {{2000001, 3000000}, {1, 1000000}, {1000001, 2000000}}, 3000000, {}, {}},
        {"two files missing, merged", {{1, 1000000}, {3000001, 4000000}}, 4000000, {1000001, 3000000},
         {1000000, 2000000}},
        {"the first million missing", {{1000001, 2000000}}, 2000000, {4, 1000000}, {0}},
        {"the last one missing", {{1, 1000000}}, 2000000, {1000001, 2000000}, {1000000}},
        {"a marker set back by hand, files beyond it", {{1, 1000000}, {1000001, 2000000}, {5000001, 6000000}},
         1500000, {}, {}},
        {"a marker off the millions", {{1, 1000000}, {500001, 1500000}, {2000001, 3000000}}, 3000000,
         {1500001, 2000000}, {1500000}},
        {"a marker ahead of the files", {{1, 1000000}}, 1500000, {1000001, 1500000}, {1000000}},
    };
    for (const Case& c : cases) {
        RapportoCartella report;
        report.Gaps = Uncovered(c.Covered, 4, c.To);
        EXPECT_EQ(Pairs(report.Gaps), c.Gaps) << c.What;
        EXPECT_EQ(Values(report.Redo()), c.Redo) << c.What;
    }
}

TEST(Gaps, AndDamagedFilesAreRedoneOnceEach)
{
    RapportoCartella report;
    report.Damaged = {{"Zorlanda0.txt", "troppo corto", 0},
                      {"numeriPrimi0.txt", "manca", 0},
                      {"Zorlanda5000001.txt", "contiene la lista 2 volte", 5000000}};
    report.Gaps = {{2000001, 4000000}};
    EXPECT_EQ(Values(report.Redo()), (std::vector<std::uint64_t>{0, 2000000, 3000000, 5000000}));
}

}  // namespace
