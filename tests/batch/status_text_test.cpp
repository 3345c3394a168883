// The lines --stato prints, from folder states made up for the purpose;
// times by UTC. The figures of room come from the bounds, tested against
// primesieve on their own.

#include "folder/disk_room.h"
#include "folder/file_formats.h"
#include "quadro_cartella.h"
#include "sizes/sizes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::system_clock;

// 06/05/2026 14:03:22 UTC.
const Clock::time_point Now = Clock::from_time_t(1778076202);

class StatusText : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

std::string Fitting(std::uint64_t marker, std::uint64_t free)
{
    return std::to_string(IntervalsFitting(marker, free - RoomMargin));
}

TEST_F(StatusText, OfAnEmptyFolder)
{
    QuadroCartella status;
    status.State.MarkerMissing = true;
    status.Free = 5'000'000'000;
    status.Now = Now;
    EXPECT_EQ(::StatusText(status, 0), "ultimo.txt: manca, nessun intervallo richiesto.\n"
                                       "Nessun intervallo scritto.\n"
                                       "File di lista: 0, 0 byte in tutto.\n"
                                       "In corso: nessun intervallo.\n"
                                       "Ritmo: nessun intervallo scritto negli ultimi 10 minuti.\n"
                                       "Spazio libero: 5 GB, abbastanza per altri " +
                                           Fitting(0, status.Free) + " intervalli.\n");
    EXPECT_EQ(::StatusText(status, 3 * IntervalSize).substr(::StatusText(status, 0).size()),
              "Fino a 3000000: mancano 3 intervalli, al più " + ByteText(ListFilesBound(0, 3)) +
                  "; senza un ritmo non si può stimare il tempo.\n");
}

// Far out, nine intervals below the last a run claims: each file of sixteen
// digits a number, 1,001,000 numbers and a line end every ten, at most
// 17,217,200 bytes.
TEST_F(StatusText, OfAFolderNearTheTop)
{
    QuadroCartella status;
    status.State.Marker = 9'999'999'990'000'000;
    status.Free = 100'000'000'000;
    status.Now = Now;
    const std::string text = "ultimo.txt: intervalli richiesti fino a 9999999990000000.\n"
                             "Nessun intervallo scritto.\n"
                             "File di lista: 0, 0 byte in tutto.\n"
                             "In corso: nessun intervallo.\n"
                             "Ritmo: nessun intervallo scritto negli ultimi 10 minuti.\n"
                             "Spazio libero: 100 GB, abbastanza per altri 9 intervalli.\n";
    EXPECT_EQ(::StatusText(status, 0), text);
    EXPECT_EQ(ListFileBound(status.State.Marker), 17'217'200u);
    EXPECT_EQ(::StatusText(status, LastSievableMarker().toUnsigned()).substr(text.size()),
              "Fino a 9999999998998999: mancano 9 intervalli, al più 155 MB; senza un ritmo non si può stimare il tempo.\n");
}

// Thirty files, one every thirty seconds up to now: twenty within the last
// ten minutes. Two runs in flight, one interval to do again, a gap.
QuadroCartella BusyFolder()
{
    QuadroCartella status;
    status.Now = Now;
    status.Free = 2'000'000'000;
    StatoCartella& state = status.State;
    state.Marker = 31 * IntervalSize;
    state.PrimeFile = "numeriPrimi0.txt";
    state.NonPrimeFile = true;
    for (std::uint64_t i = 1; i <= 30; ++i)
        state.ListFiles.push_back({Intervallo::afterMarker(i * IntervalSize), 9'000'000, Now - std::chrono::seconds(30 * (30 - i))});
    state.ListFileCount = 32;
    state.ListBytes = 277'654'321;
    state.InFlight.push_back({Intervallo::afterMarker(31 * IntervalSize), "intervallo-31000001-32000000.in-corso", {"m1", "", "", 4242, 7},
                              Now - std::chrono::seconds(5)});
    state.InFlight.push_back({Intervallo::afterMarker(32 * IntervalSize), "intervallo-32000001-33000000.in-corso", {}, Now});
    state.ToRedo.push_back({Intervallo::afterMarker(12 * IntervalSize), "intervallo-12000001-13000000.1.in-corso", {}, Now});
    state.Gaps.push_back({14000001, 15000000});
    return status;
}

TEST_F(StatusText, OfAFolderAtWork)
{
    const QuadroCartella status = BusyFolder();
    const std::string text = "ultimo.txt: intervalli richiesti fino a 31000000.\n"
                             "Ultimo intervallo scritto: 30000001  -  31000000, il 06/05/2026 14:03:22.\n"
                             "File di lista: 32, 277,7 MB in tutto.\n"
                             "In corso: 2 intervalli.\n"
                             "  31000001  -  32000000: macchina m1, processo 4242, richiesta aggiornata il 06/05/2026 "
                             "14:03:17.\n"
                             "  32000001  -  33000000: macchina sconosciuta, richiesta aggiornata il 06/05/2026 "
                             "14:03:22.\n"
                             "Da rifare: 1 intervallo: 12000001  -  13000000.\n"
                             "Da vedere con --verifica: 1 buco.\n"
                             "Ritmo: 2,0 intervalli al minuto negli ultimi 10 minuti.\n"
                             "Spazio libero: 2 GB, abbastanza per altri " +
                             Fitting(31 * IntervalSize, status.Free) + " intervalli.\n";
    EXPECT_EQ(::StatusText(status, 0), text);

    // Up to the goal: the interval to do again and nine after the marker,
    // at two a minute.
    const std::string bytes = ByteText(ListFileBound(12 * IntervalSize) + ListFilesBound(31 * IntervalSize, 9));
    EXPECT_EQ(::StatusText(status, 40 * IntervalSize),
              text + "Fino a 40000000: mancano 10 intervalli, al più " + bytes + "; a questo ritmo circa 5 min.\n");
    // Far more than the disk holds, for days.
    EXPECT_EQ(::StatusText(status, 10'000ull * IntervalSize).substr(text.size()),
              "Fino a 10000000000: mancano 9970 intervalli, al più " +
                  ByteText(ListFileBound(12 * IntervalSize) + ListFilesBound(31 * IntervalSize, 9969)) +
                  ", più dello spazio libero; a questo ritmo circa 3 giorni 11 h.\n");
    // Reached, with the interval to do again above it.
    EXPECT_EQ(::StatusText(status, 12 * IntervalSize).substr(text.size()), "Fino a 12000000: obiettivo raggiunto.\n");
}

// A marker left behind the runs in flight: the room and the goal count from
// where the records end, as the runs go on from there.
TEST_F(StatusText, MarkerLeftBehindCountsFromTheRecords)
{
    QuadroCartella status = BusyFolder();
    status.State.MarkerWanted = 33 * IntervalSize;
    const std::string text = ::StatusText(status, 40 * IntervalSize);
    EXPECT_NE(text.find("Da vedere con --verifica: 1 buco, ultimo.txt rimasto indietro.\n"), std::string::npos) << text;
    EXPECT_NE(text.find("abbastanza per altri " + Fitting(33 * IntervalSize, status.Free) + " intervalli.\n"),
              std::string::npos)
        << text;
    const std::string bytes = ByteText(ListFileBound(12 * IntervalSize) + ListFilesBound(33 * IntervalSize, 7));
    EXPECT_TRUE(text.ends_with("Fino a 40000000: mancano 8 intervalli, al più " + bytes +
                               "; a questo ritmo circa 4 min.\n"))
        << text;
}

// Files only of the last two minutes: the rate is theirs over those two
// minutes. Files only of long ago: no rate.
TEST_F(StatusText, RateIsOfTheLastMinutesFiles)
{
    QuadroCartella status = BusyFolder();
    status.State.ListFiles.erase(status.State.ListFiles.begin(), status.State.ListFiles.end() - 5);
    EXPECT_NE(::StatusText(status, 0).find("Ritmo: 2,5 intervalli al minuto negli ultimi 2 minuti.\n"), std::string::npos)
        << ::StatusText(status, 0);
    status.Now += std::chrono::hours(1);
    EXPECT_NE(::StatusText(status, 0).find("Ritmo: nessun intervallo scritto negli ultimi 10 minuti.\n"),
              std::string::npos)
        << ::StatusText(status, 0);
    EXPECT_NE(::StatusText(status, 40 * IntervalSize).find("; senza un ritmo non si può stimare il tempo.\n"),
              std::string::npos);
}

// The rate's window is said in whole minutes or seconds, singular for one.
TEST_F(StatusText, RateWindowAgreesWithItsCount)
{
    const struct {
        std::size_t kept;
        const char* line;
    } cases[] = {
        {3, "Ritmo: 3,0 intervalli al minuto nell'ultimo minuto.\n"},
        {2, "Ritmo: 4,0 intervalli al minuto negli ultimi 30 secondi.\n"},
        {1, "Ritmo: 60,0 intervalli al minuto nell'ultimo secondo.\n"},
    };
    for (const auto& c : cases) {
        QuadroCartella status = BusyFolder();
        std::vector<FileLista>& files = status.State.ListFiles;
        files.erase(files.begin(), files.end() - static_cast<std::ptrdiff_t>(c.kept));
        EXPECT_NE(::StatusText(status, 0).find(c.line), std::string::npos) << ::StatusText(status, 0);
    }
}

}  // namespace
