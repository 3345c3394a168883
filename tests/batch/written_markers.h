#pragma once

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
        EXPECT_EQ(std::stoull((*line)[1]), last == 1000000 ? 0 : last - 999999);
        markers.push_back(last - 1000000);
    }
    return markers;
}
