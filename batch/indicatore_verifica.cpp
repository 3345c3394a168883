#include "indicatore_verifica.h"

#include "terminal.h"

#include <algorithm>
#include <cstdio>
#include <string>

IndicatoreVerifica::IndicatoreVerifica(std::uint64_t intervals, std::size_t workers, bool terminal)
    : Intervals(intervals), Terminal(terminal), Workers(workers)
{
}

void IndicatoreVerifica::Started(std::size_t worker, const Intervallo& interval)
{
    const std::lock_guard lock(State);
    Workers[worker] = Addetto{true, EsecuzioneInCorso{interval, 0}};
}

void IndicatoreVerifica::Advanced(std::size_t worker, double done)
{
    const std::lock_guard lock(State);
    // The line says "in scrittura" at 1, which a check never is.
    Workers[worker].Figures.Done = std::min(done, 0.99);
}

void IndicatoreVerifica::Checked(std::size_t worker)
{
    const std::lock_guard lock(State);
    Workers[worker].Busy = false;
    ++CheckedIntervals;
}

void IndicatoreVerifica::Redraw()
{
    const std::lock_guard lock(State);
    if (Terminal)
        Draw();
}

void IndicatoreVerifica::Finish()
{
    const std::lock_guard lock(State);
    if (Terminal) {
        Draw();
        std::fputs("\n", stderr);
    }
}

void IndicatoreVerifica::Draw()
{
    CifreLotto figures;
    figures.Written = CheckedIntervals;
    figures.Intervals = Intervals;
    figures.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    for (const Addetto& worker : Workers)
        if (worker.Busy)
            figures.Runs.push_back(worker.Figures);
    const std::string line = "\r" + ProgressLine(figures, LineWidth()) + "\x1b[K";
    std::fwrite(line.data(), 1, line.size(), stderr);
}
