#pragma once

#include "sizes/sizes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

// The markers of the intervals that a batch says it wrote, where its output
// is no terminal.
inline std::vector<std::uint64_t> WrittenMarkers(const std::string& output)
{
    std::vector<std::uint64_t> markers;
    const std::regex written("Scritto l'intervallo ([0-9]+)  -  ([0-9]+) \\([0-9]+ di [0-9]+\\)\\.\n");
    for (std::sregex_iterator line(output.begin(), output.end(), written), end; line != end; ++line) {
        const std::uint64_t last = std::stoull((*line)[2]);
        // Named as the progress window names it: the first million from 0.
        EXPECT_EQ(std::stoull((*line)[1]), last == IntervalSize ? 0 : last - IntervalSize + 1);
        markers.push_back(last - IntervalSize);
    }
    return markers;
}
