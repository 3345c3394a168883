#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The texts a batch shows while it works, in Italian.

// A run that has reported: the interval after Marker, Done of it sieved (0 to
// 1; 1 from its last page until its file is written).
struct EsecuzioneInCorso {
    std::uint64_t Marker = 0;
    double Done = 0;
};

struct CifreLotto {
    std::uint64_t Written = 0;
    std::uint64_t Intervals = 0;
    // Interrupted: no more claims, only the runs in flight finish.
    bool Stopping = false;
    double Seconds = 0;
    std::vector<EsecuzioneInCorso> Runs;
};

// The interval after `marker` as the progress window names it:
// "1000001  -  2000000", and "0  -  1000000" for the first million.
std::string IntervalName(std::uint64_t marker);
// "3/20 intervalli | 4000001  -  5000000: 45% (+1) | 0,84/s | mancano 0:00:20",
// at most `width` characters (0: no bound).
std::string ProgressLine(const CifreLotto& figures, std::size_t width);
// One line for each interval written, where the line is not redrawn.
std::string WrittenLine(std::uint64_t marker, std::uint64_t written, std::uint64_t intervals);
std::string SummaryLine(std::uint64_t written, std::uint64_t intervals, double seconds, bool interrupted);
