#pragma once

#include "folder/intervallo.h"

#include <cstdint>
#include <string>
#include <vector>

// The texts a batch shows while it works, in Italian.

// A run that has reported: its interval, Done of it sieved (0 to 1; 1 from
// its last page until its file is written).
struct EsecuzioneInCorso {
    Intervallo Interval;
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

// "3/20 intervalli | 4000001  -  5000000: 45% (+1) | 0,84/s | mancano 0:00:20",
// at most `width` characters (0: no bound).
std::string ProgressLine(const CifreLotto& figures, std::size_t width);
// One line for each interval written, where the line is not redrawn.
std::string WrittenLine(const Intervallo& interval, std::uint64_t written, std::uint64_t intervals);
std::string SummaryLine(std::uint64_t written, std::uint64_t intervals, double seconds, bool interrupted);
