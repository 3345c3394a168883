#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The texts a batch shows while it works, in Italian.

// A run that has reported: the interval after Marker, Done of it sieved (0 to
// 1; 1 from its last page until its file is written).
struct RunInFlight {
    std::uint64_t Marker = 0;
    double Done = 0;
};

struct BatchFigures {
    std::uint64_t Written = 0;
    std::uint64_t Intervals = 0;
    // Where the batch will stop: Intervals, or fewer once it stops claiming.
    std::uint64_t Target = 0;
    double Seconds = 0;
    std::vector<RunInFlight> Runs;
};

// "3/20 intervalli | 4000001-5000000: 45% (+1) | 0,84/s | mancano 0:00:20",
// at most `width` characters (0: no bound).
std::string ProgressLine(const BatchFigures& figures, std::size_t width);
// One line for each interval written, where the line is not redrawn.
std::string WrittenLine(std::uint64_t marker, std::uint64_t written, std::uint64_t intervals);
std::string SummaryLine(std::uint64_t written, std::uint64_t intervals, double seconds);
