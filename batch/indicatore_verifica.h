#pragma once

#include "progress_line.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

// What a check of the folder shows on standard error while it works: on a
// terminal the batch's progress line, redrawn in place, with the intervals
// checked; elsewhere nothing, as its report follows. Any thread may call it.
class IndicatoreVerifica {
public:
    IndicatoreVerifica(std::uint64_t intervals, std::size_t workers, bool terminal);

    // The worker took up the interval.
    void Started(std::size_t worker, const Intervallo& interval);
    // Done of its interval checked, from 0 to 1.
    void Advanced(std::size_t worker, double done);
    void Checked(std::size_t worker);
    void Redraw();
    // Leaves the line as it last stood.
    void Finish();

private:
    struct Addetto {
        bool Busy = false;
        EsecuzioneInCorso Figures;
    };

    void Draw();

    const std::chrono::steady_clock::time_point Start = std::chrono::steady_clock::now();
    const std::uint64_t Intervals;
    const bool Terminal;
    std::mutex State;
    std::vector<Addetto> Workers;
    std::uint64_t CheckedIntervals = 0;
};
