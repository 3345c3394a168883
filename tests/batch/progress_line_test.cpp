// The texts a batch shows while it works and when it ends.

#include "indicatore_avanzamento.h"
#include "progress_line.h"
#include "proprietario_lotto.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ProgressLine, SaysWhereTheBatchStands)
{
    const struct {
        const char* state;
        CifreLotto figures;
        const char* line;
    } cases[] = {
        {"just started", {0, 20, false, 0, {}}, "0/20 intervalli | nessuno in corso | --/s | mancano --"},
        {"the first million, named as the progress window names it",
         {0, 20, false, 2, {{0, 0.5}}},
         "0/20 intervalli | 0  -  1000000: 50% | 0,25/s | mancano 0:01:18"},
        {"the lowest of three in flight",
         {3, 20, false, 4, {{5000000, 0.9}, {4000000, 0.45}, {6000000, 0.05}}},
         "3/20 intervalli | 4000001  -  5000000: 45% (+2) | 1,10/s | mancano 0:00:15"},
        {"writing its file", {1, 2, false, 1, {{1000000, 1.0}}},
         "1/2 intervalli | 1000001  -  2000000: in scrittura | 2,00/s | mancano 0:00:00"},
        {"interrupted, two finishing",
         {3, 301, true, 2, {{5000000, 0.5}, {4000000, 0.5}}},
         "3/301 intervalli | in chiusura: finiscono 2 intervalli in corso | 2,00/s | mancano 0:00:01"},
        {"interrupted, one finishing",
         {3, 301, true, 2, {{4000000, 0.75}}},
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
    const struct {
        const char* run;
        numero start;
        numero end;
        numero pageEnd;
        const char* shown;
    } reports[] = {
        {"the first million", numero(0), numero(1000000), numero(500000), "0  -  1000000: 50%"},
        {"the second million", numero(1000001), numero(2000000), numero(250000), "1000001  -  2000000: 25%"},
        {"a marker off the thousands", numero(1018082), numero(2018081), numero(518081), "1018082  -  2018081: 50%"},
        {"past 2^32", numero(42, 94967001), numero(42, 95967000), numero(467000), "4294967001  -  4295967000: 50%"},
    };
    for (const auto& r : reports) {
        IndicatoreAvanzamento display(1, 1, true);
        ProprietarioLotto owner(display, 0);
        owner.ReportProgress(r.start, r.end, r.pageEnd);
        testing::internal::CaptureStderr();
        display.Redraw();
        const std::string shown = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(shown.starts_with(std::string("\r0/1 intervalli | ") + r.shown + " | ")) << r.run << ": " << shown;
    }
}

TEST(ProgressLine, FitsTheTerminal)
{
    const CifreLotto figures{3, 20, false, 4, {{4000000, 0.45}}};
    EXPECT_EQ(ProgressLine(figures, 30), "3/20 intervalli | 4000001  -  ");
}

TEST(ProgressLine, WrittenAndSummaryLines)
{
    EXPECT_EQ(WrittenLine(0, 1, 3), "Scritto l'intervallo 0  -  1000000 (1 di 3).");
    EXPECT_EQ(WrittenLine(41000000, 2, 3), "Scritto l'intervallo 41000001  -  42000000 (2 di 3).");
    EXPECT_EQ(SummaryLine(3, 3, 1.5, false), "Intervalli scritti: 3 su 3 in 1,5 s (2,00 al secondo).");
    EXPECT_EQ(SummaryLine(29, 301, 10, true),
              "Interrotto. Intervalli scritti: 29 su 301 in 10,0 s (2,90 al secondo).");
    EXPECT_EQ(SummaryLine(0, 5, 0, true), "Interrotto. Intervalli scritti: 0 su 5 in 0,0 s (0,00 al secondo).");
}

}  // namespace
