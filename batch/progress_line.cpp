#include "progress_line.h"

#include "sizes/sizes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// With a decimal comma.
std::string Decimal(double value, int digits)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    std::string result = text;
    std::replace(result.begin(), result.end(), '.', ',');
    return result;
}

std::string Clock(double seconds)
{
    const auto whole = static_cast<unsigned long long>(std::ceil(seconds));
    char text[64];
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", whole / 3600, whole / 60 % 60, whole % 60);
    return text;
}

// "1 intervallo", "2 intervalli".
std::string Intervals(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " intervallo" : " intervalli");
}

}  // namespace

std::string ProgressLine(const CifreLotto& figures, std::size_t width)
{
    double work = static_cast<double>(figures.Written);
    for (const EsecuzioneInCorso& run : figures.Runs)
        work += run.Done;
    const double rate = figures.Seconds > 0 ? work / figures.Seconds : 0;

    std::string line = std::to_string(figures.Written) + "/" + std::to_string(figures.Intervals) + " intervalli | ";
    if (figures.Stopping) {
        const std::size_t finishing = figures.Runs.size();
        line += "in chiusura";
        if (finishing > 0)
            line += std::string(finishing == 1 ? ": finisce " : ": finiscono ") + Intervals(finishing) + " in corso";
    } else if (figures.Runs.empty()) {
        line += "nessuno in corso";
    } else {
        // The lowest interval in flight: the one the folder's next gap waits for.
        const EsecuzioneInCorso& lowest = *std::min_element(
            figures.Runs.begin(), figures.Runs.end(),
            [](const EsecuzioneInCorso& a, const EsecuzioneInCorso& b) { return a.Interval < b.Interval; });
        line += lowest.Interval.label() + ": " +
                (lowest.Done < 1 ? std::to_string(static_cast<int>(lowest.Done * 100)) + "%" : "in scrittura");
        if (figures.Runs.size() > 1)
            line += " (+" + std::to_string(figures.Runs.size() - 1) + ")";
    }
    if (rate > 0) {
        // Once interrupted, the batch ends with the runs in flight.
        const std::uint64_t target = figures.Stopping ? figures.Written + figures.Runs.size() : figures.Intervals;
        const double left = std::max(0.0, static_cast<double>(target) - work) / rate;
        line += " | " + Decimal(rate, 2) + "/s | mancano " + Clock(left);
    } else {
        line += " | --/s | mancano --";
    }
    if (width > 0 && line.size() > width)
        line.resize(width);
    return line;
}

std::string WrittenLine(const Intervallo& interval, std::uint64_t written, std::uint64_t intervals)
{
    return "Scritto l'intervallo " + interval.label() + " (" + std::to_string(written) + " di " +
           std::to_string(intervals) + ").";
}

std::string SummaryLine(std::uint64_t written, std::uint64_t intervals, double seconds, bool interrupted)
{
    std::string line = std::string(interrupted ? "Interrotto. " : "") + "Intervalli scritti: " + std::to_string(written) +
                       " su " + std::to_string(intervals);
    // A time and a rate say nothing of a batch that wrote nothing, and a
    // rate over less than a tenth of a second says nothing either.
    if (written == 0)
        return line + ".";
    if (seconds < 0.05)
        return line + " in meno di 0,1 s.";
    return line + " in " + Decimal(seconds, 1) + " s (" + Decimal(static_cast<double>(written) / seconds, 2) +
           " al secondo).";
}
