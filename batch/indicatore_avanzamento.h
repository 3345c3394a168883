#pragma once

#include "progress_line.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// What a batch shows on standard error while it works: on a terminal one
// line redrawn in place, elsewhere one plain line for each interval written.
// Any thread may call any of it.
class IndicatoreAvanzamento {
public:
    IndicatoreAvanzamento(std::uint64_t intervals, std::size_t runs, bool terminal);

    // A run's report before a page: only noted, drawn at the next Redraw.
    void Report(std::size_t run, std::uint64_t intervalEnd, std::uint64_t progress);
    // The run wrote the interval.
    void Written(std::size_t run, const Intervallo& interval);
    // The run ended without writing its interval.
    void Ended(std::size_t run);
    // Interrupted: no more claims, the runs in flight finish.
    void Stopping();
    // A line of its own, never glued to the progress line.
    void Say(const std::string& text);
    // The same, unless the batch said it already.
    void SayOnce(const std::string& text);
    void Redraw();
    // Leaves the line as it last stood and adds a summary.
    void Finish();
    std::uint64_t WrittenCount();
    // Standard error went away, as a closed pipe does: nothing more is
    // written there.
    bool OutputGone() const { return Gone; }

private:
    struct Esecuzione {
        bool InFlight = false;
        EsecuzioneInCorso Figures;
    };

    CifreLotto Figures();
    void Draw();
    void Put(std::string_view text);

    const std::chrono::steady_clock::time_point Start = std::chrono::steady_clock::now();
    const std::uint64_t Intervals;
    const bool Terminal;

    // Held only for the figures, never while writing: a terminal that does
    // not take output must not hold up a run's report.
    std::mutex State;
    std::vector<Esecuzione> Runs;
    std::uint64_t WrittenIntervals = 0;
    bool Stopped = false;

    // Held while writing, so that lines never mix; taken before State.
    std::mutex Output;
    // The progress line stands on the terminal's last line.
    bool Shown = false;
    std::atomic<bool> Gone{false};
    bool Finished = false;
    std::set<std::string> Said;
};
