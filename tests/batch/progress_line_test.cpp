// The texts a batch shows while it works and when it ends.

#include "indicatore_avanzamento.h"
#include "progress_line.h"
#include "proprietario_lotto.h"
#include "sizes/sizes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// An interval as the lines write it, from its first number to its last.
std::string Span(std::uint64_t first, std::uint64_t last)
{
    return std::to_string(first) + "  -  " + std::to_string(last);
}

numero Number(std::uint64_t v)
{
    return numero(static_cast<int>(v / numero::LimbBase), static_cast<int>(v % numero::LimbBase));
}

// The interval after the marker.
Intervallo At(std::uint64_t marker)
{
    return Intervallo(Number(marker));
}

TEST(ProgressLine, SaysWhereTheBatchStands)
{
    const std::uint64_t interval = IntervalSize;
    const struct {
        const char* state;
        CifreLotto figures;
        std::string line;
    } cases[] = {
        {"just started", {0, 20, false, 0, {}}, "0/20 intervalli | nessuno in corso | --/s | mancano --"},
        {"the first million, named as the progress window names it",
         {0, 20, false, 2, {{At(0), 0.5}}},
         "0/20 intervalli | " + Span(0, interval) + ": 50% | 0,25/s | mancano 0:01:18"},
        {"the lowest of three in flight",
         {3, 20, false, 4, {{At(5 * interval), 0.9}, {At(4 * interval), 0.45}, {At(6 * interval), 0.05}}},
         "3/20 intervalli | " + Span(4 * interval + 1, 5 * interval) + ": 45% (+2) | 1,10/s | mancano 0:00:15"},
        {"writing its file", {1, 2, false, 1, {{At(interval), 1.0}}},
         "1/2 intervalli | " + Span(interval + 1, 2 * interval) + ": in scrittura | 2,00/s | mancano 0:00:00"},
        {"interrupted, two finishing",
         {3, 301, true, 2, {{At(5 * interval), 0.5}, {At(4 * interval), 0.5}}},
         "3/301 intervalli | in chiusura: finiscono 2 intervalli in corso | 2,00/s | mancano 0:00:01"},
        {"interrupted, one finishing",
         {3, 301, true, 2, {{At(4 * interval), 0.75}}},
         "3/301 intervalli | in chiusura: finisce 1 intervallo in corso | 1,88/s | mancano 0:00:01"},
        {"interrupted, none left", {3, 301, true, 2, {}}, "3/301 intervalli | in chiusura | 1,50/s | mancano 0:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgressLine(c.figures, 0), c.line) << c.state;
}

// A run's report, as the engine makes it (the interval's first number, its
// end, and the end of the page just sieved within its million), named on the
// line as the progress window names the interval.
TEST(ProgressLine, NamesTheIntervalARunReports)
{
    const std::uint64_t interval = IntervalSize;
    // 1009 squared, and a marker past 2^32.
    const std::uint64_t square = 1018081;
    const std::uint64_t past32 = 4294967000;
    const struct {
        const char* run;
        std::uint64_t start;
        std::uint64_t end;
        std::uint64_t pageEnd;
        const char* done;
    } reports[] = {
        {"the first million", 0, interval, interval / 2, "50%"},
        {"the second million", interval + 1, 2 * interval, interval / 4, "25%"},
        {"a marker off the thousands", square + 1, square + interval, (square + interval / 2) % interval, "50%"},
        {"past 2^32", past32 + 1, past32 + interval, (past32 + interval / 2) % interval, "50%"},
    };
    for (const auto& r : reports) {
        IndicatoreAvanzamento display(1, 1, true);
        ProprietarioLotto owner(display, 0);
        owner.ReportProgress(Number(r.start), Number(r.end), Number(r.pageEnd));
        testing::internal::CaptureStderr();
        display.Redraw();
        const std::string shown = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(shown.starts_with("\r0/1 intervalli | " + Span(r.start, r.end) + ": " + r.done + " | "))
            << r.run << ": " << shown;
    }
}

TEST(ProgressLine, FitsTheTerminal)
{
    const CifreLotto figures{3, 20, false, 4, {{At(4 * IntervalSize), 0.45}}};
    const std::string whole = "3/20 intervalli | " + Span(4 * IntervalSize + 1, 5 * IntervalSize);
    EXPECT_EQ(ProgressLine(figures, 30), whole.substr(0, 30));
}

TEST(ProgressLine, WrittenAndSummaryLines)
{
    EXPECT_EQ(WrittenLine(At(0), 1, 3), "Scritto l'intervallo " + Span(0, IntervalSize) + " (1 di 3).");
    EXPECT_EQ(WrittenLine(At(41 * IntervalSize), 2, 3),
              "Scritto l'intervallo " + Span(41 * IntervalSize + 1, 42 * IntervalSize) + " (2 di 3).");
    EXPECT_EQ(SummaryLine(3, 3, 1.5, false), "Intervalli scritti: 3 su 3 in 1,5 s (2,00 al secondo).");
    EXPECT_EQ(SummaryLine(29, 301, 10, true),
              "Interrotto. Intervalli scritti: 29 su 301 in 10,0 s (2,90 al secondo).");
    EXPECT_EQ(SummaryLine(0, 5, 0, true), "Interrotto. Intervalli scritti: 0 su 5.");
    EXPECT_EQ(SummaryLine(0, 1, 3.2, false), "Intervalli scritti: 0 su 1.");
    EXPECT_EQ(SummaryLine(1, 1, 0.01, false), "Intervalli scritti: 1 su 1 in meno di 0,1 s.");
}

}  // namespace
