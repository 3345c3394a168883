#include "indicatore_avanzamento.h"

#include "sizes/sizes.h"
#include "terminal.h"

#include <cerrno>
#include <cstdio>
#include <new>

namespace {

// What was there before, a longer line or the terminal's own ^C, goes.
const char* const ClearToEnd = "\x1b[K";

}  // namespace

IndicatoreAvanzamento::IndicatoreAvanzamento(std::uint64_t intervals, std::size_t runs, bool terminal)
    : Intervals(intervals), Terminal(terminal), Runs(runs)
{
}

void IndicatoreAvanzamento::Report(std::size_t run, std::uint64_t intervalEnd, std::uint64_t progress)
{
    const std::lock_guard lock(State);
    Esecuzione& r = Runs[run];
    const std::uint64_t marker = intervalEnd - IntervalSize;
    // The progress is the page end within its million: it passes zero near
    // the interval's end, and a bootstrap's first report is its first page.
    const std::uint64_t sieved = (progress + IntervalSize - marker % IntervalSize) % IntervalSize;
    const bool last = sieved < 2 * PageSize && r.InFlight && r.Figures.Done > 0.5;
    r.InFlight = true;
    r.Figures.Interval = Intervallo::afterMarker(marker);
    r.Figures.Done = last ? 1.0 : static_cast<double>(sieved) / IntervalSize;
}

void IndicatoreAvanzamento::Written(std::size_t run, const Intervallo& interval)
{
    std::uint64_t written = 0;
    {
        const std::lock_guard lock(State);
        // The run's next interval may be in flight already.
        if (Runs[run].Figures.Interval == interval)
            Runs[run].InFlight = false;
        written = ++WrittenIntervals;
    }
    if (!Terminal) {
        const std::lock_guard lock(Output);
        // Without memory for the line, the summary still counts the
        // interval.
        try {
            Put(WrittenLine(interval, written, Intervals) + "\n");
        } catch (const std::bad_alloc&) {
        }
    }
}

void IndicatoreAvanzamento::Ended(std::size_t run)
{
    const std::lock_guard lock(State);
    Runs[run].InFlight = false;
}

void IndicatoreAvanzamento::Stopping()
{
    const std::lock_guard lock(State);
    Stopped = true;
}

void IndicatoreAvanzamento::Say(const std::string& text)
{
    const std::lock_guard lock(Output);
    // In pieces, which take no memory: a run that has run out of it still
    // says so.
    if (Terminal && Shown) {
        // Over the progress line, which is drawn again below.
        Put("\r");
        Put(text);
        Put(ClearToEnd);
        Put("\n");
        Shown = false;
        if (!Finished)
            Draw();
    } else {
        Put(text);
        Put("\n");
    }
}

void IndicatoreAvanzamento::SayOnce(const std::string& text)
{
    {
        const std::lock_guard lock(State);
        if (!Said.insert(text).second)
            return;
    }
    Say(text);
}

void IndicatoreAvanzamento::Redraw()
{
    const std::lock_guard lock(Output);
    if (Terminal && !Finished)
        Draw();
}

void IndicatoreAvanzamento::Finish()
{
    const std::lock_guard lock(Output);
    if (Terminal && !Finished) {
        Draw();
        Put("\n");
        Shown = false;
    }
    Finished = true;
    const CifreLotto figures = Figures();
    Put(SummaryLine(figures.Written, Intervals, figures.Seconds, figures.Stopping) + "\n");
}

std::uint64_t IndicatoreAvanzamento::WrittenCount()
{
    const std::lock_guard lock(State);
    return WrittenIntervals;
}

CifreLotto IndicatoreAvanzamento::Figures()
{
    const std::lock_guard lock(State);
    CifreLotto figures;
    figures.Written = WrittenIntervals;
    figures.Intervals = Intervals;
    figures.Stopping = Stopped;
    figures.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    for (const Esecuzione& run : Runs)
        if (run.InFlight)
            figures.Runs.push_back(run.Figures);
    return figures;
}

void IndicatoreAvanzamento::Draw()
{
    // Drawn again at the next redraw where memory is short now.
    try {
        Put("\r" + ProgressLine(Figures(), LineWidth()) + ClearToEnd);
        Shown = true;
    } catch (const std::bad_alloc&) {
    }
}

void IndicatoreAvanzamento::Put(std::string_view text)
{
    if (Gone)
        return;
    if (std::fwrite(text.data(), 1, text.size(), stderr) != text.size() && errno == EPIPE)
        Gone = true;
}
