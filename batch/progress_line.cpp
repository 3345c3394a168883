#include "progress_line.h"

#include "page_sieve.h"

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

std::string Interval(std::uint64_t marker)
{
    return std::to_string(marker + 1) + "-" + std::to_string(marker + IntervalSize);
}

}  // namespace

std::string ProgressLine(const BatchFigures& figures, std::size_t width)
{
    double work = static_cast<double>(figures.Written);
    for (const RunInFlight& run : figures.Runs)
        work += run.Done;
    const double rate = figures.Seconds > 0 ? work / figures.Seconds : 0;

    std::string line = std::to_string(figures.Written) + "/" + std::to_string(figures.Intervals) + " intervalli | ";
    if (figures.Runs.empty()) {
        line += "nessuno in corso";
    } else {
        // The lowest interval in flight: the one the folder's next gap waits for.
        const RunInFlight& lowest = *std::min_element(
            figures.Runs.begin(), figures.Runs.end(),
            [](const RunInFlight& a, const RunInFlight& b) { return a.Marker < b.Marker; });
        line += Interval(lowest.Marker) + ": " +
                (lowest.Done < 1 ? std::to_string(static_cast<int>(lowest.Done * 100)) + "%" : "in scrittura");
        if (figures.Runs.size() > 1)
            line += " (+" + std::to_string(figures.Runs.size() - 1) + ")";
    }
    if (rate > 0) {
        const double left = std::max(0.0, static_cast<double>(figures.Target) - work) / rate;
        line += " | " + Decimal(rate, 2) + "/s | mancano " + Clock(left);
    } else {
        line += " | --/s | mancano --";
    }
    if (width > 0 && line.size() > width)
        line.resize(width);
    return line;
}

std::string WrittenLine(std::uint64_t marker, std::uint64_t written, std::uint64_t intervals)
{
    return "Scritto l'intervallo da " + std::to_string(marker + 1) + " a " + std::to_string(marker + IntervalSize) +
           " (" + std::to_string(written) + " di " + std::to_string(intervals) + ").";
}

std::string SummaryLine(std::uint64_t written, std::uint64_t intervals, double seconds)
{
    return "Intervalli scritti: " + std::to_string(written) + " su " + std::to_string(intervals) + " in " +
           Decimal(seconds, 1) + " s (" + Decimal(seconds > 0 ? static_cast<double>(written) / seconds : 0, 2) +
           " al secondo).";
}
