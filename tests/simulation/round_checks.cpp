#include "round_checks.h"

#include "oracle.h"
#include "sizes/sizes.h"
#include "written_markers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Intervals compared whole with primesieve each round, besides the first
// million's files; --verifica compares every file with its own sieve.
constexpr int SampledIntervals = 3;

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// As the program names an interval by its marker.
std::string Label(std::uint64_t marker)
{
    return marker == 0 ? "0  -  " + std::to_string(IntervalSize)
                       : std::to_string(marker + 1) + "  -  " + std::to_string(marker + IntervalSize);
}

std::string ListFile(std::uint64_t marker)
{
    return "Zorlanda" + std::to_string(marker == 0 ? 0 : marker + 1) + ".txt";
}

bool IsBatch(const RunRecord& run)
{
    return run.What == RunRecord::Kind::Count || run.What == RunRecord::Kind::Goal ||
           run.What == RunRecord::Kind::Cleanup || run.What == RunRecord::Kind::Final;
}

// The intervals whose list files a killed batch may have put in place
// without saying so: those it renamed or linked, or was about to.
std::set<std::uint64_t> MayHavePutInPlace(const RoundRecord& round)
{
    std::set<std::uint64_t> markers;
    for (const RunRecord& run : round.Runs) {
        if (!run.Killed)
            continue;
        std::ifstream calls(run.Calls);
        for (std::string call, name; calls >> call >> name;) {
            if ((call != "rename" && call != "link") || !name.starts_with("Zorlanda") || !name.ends_with(".txt"))
                continue;
            const std::uint64_t first = std::stoull(name.substr(8, name.size() - 12));
            markers.insert(first == 0 ? 0 : first - 1);
        }
    }
    return markers;
}

// What a check says of the folder is never a fault that no run makes: a
// damaged file, a gap, an entry for the user, a marker off the millions.
void ExpectNoFaultOfTheRuns(const RunRecord& run)
{
    EXPECT_TRUE(Has(run.Out, ", danneggiati: 0, buchi: 0, ")) << run.Told();
    EXPECT_FALSE(Has(run.Out, "va tolto a mano")) << run.Told();
    EXPECT_FALSE(Has(run.Out, "va corretto a mano")) << run.Told();
}

void ExpectEndedAsItMay(const RunRecord& run, std::uint64_t marker)
{
    if (IsBatch(run)) {
        EXPECT_FALSE(Has(run.Err, "Errore")) << run.Told();
        EXPECT_FALSE(Has(run.Err, "Attenzione")) << run.Told();
    }
    if (run.Killed) {
        EXPECT_TRUE(run.Status == -SIGKILL || run.Status == 0) << run.Told();
        return;
    }
    switch (run.What) {
    case RunRecord::Kind::Count:
    case RunRecord::Kind::Cleanup:
        EXPECT_EQ(run.Status, 0) << run.Told();
        EXPECT_EQ(WrittenMarkers(run.Err).size(), run.Intervals) << run.Told();
        break;
    case RunRecord::Kind::Goal:
        EXPECT_EQ(run.Status, 0) << run.Told();
        EXPECT_LE(run.Goal, marker) << "a goal said reached lies past the marker\n" << run.Told();
        break;
    case RunRecord::Kind::Check: {
        // Runs at work; or what a killed one left to do again or half
        // written, and the marker it left behind; or a marker left behind
        // by a run that held its lock while others claimed.
        const bool left = Has(run.Out, "Da rifare: ") || Has(run.Out, "lasciato a metà");
        const bool behind = Has(run.Out, "--ripara lo porta avanti");
        EXPECT_TRUE(run.Status == 0 || run.Status == 3 ||
                    (run.Status == 1 && run.KillsBefore > 0 && (left || behind)) ||
                    (run.Status == 1 && run.StallsBefore > 0 && behind && !left))
            << run.Told();
        ExpectNoFaultOfTheRuns(run);
        break;
    }
    case RunRecord::Kind::Repair:
        // A stopped batch may hold the marker's lock that it would move on.
        EXPECT_TRUE(run.Status == 0 || (run.Status == 1 && Has(run.Err, "è tenuto da un'altra esecuzione")))
            << run.Told();
        ExpectNoFaultOfTheRuns(run);
        break;
    case RunRecord::Kind::Final:
    case RunRecord::Kind::LastCheck:
    case RunRecord::Kind::Status:
        EXPECT_EQ(run.Status, 0) << run.Told();
        break;
    }
}

void ExpectEachIntervalWrittenOnce(const RoundRecord& round, std::uint64_t marker)
{
    std::map<std::uint64_t, std::vector<std::size_t>> writers;
    for (std::size_t r = 0; r < round.Runs.size(); ++r)
        for (const std::uint64_t written : WrittenMarkers(round.Runs[r].Err))
            writers[written].push_back(r);
    const std::set<std::uint64_t> unsaid = MayHavePutInPlace(round);
    for (std::uint64_t m = 0; m < marker; m += IntervalSize) {
        const std::vector<std::size_t>& by = writers[m];
        if (by.size() == 1 || (by.empty() && unsaid.contains(m)))
            continue;
        std::string told;
        for (const std::size_t r : by)
            told += "\n" + round.Runs[r].Told();
        ADD_FAILURE() << "the interval " << Label(m) << " was written " << by.size() << " times" << told;
    }
    for (const auto& [m, by] : writers)
        EXPECT_LT(m, marker) << "the interval " << Label(m) << " was written past the marker "
                             << round.Runs[by.front()].Told();
}

void ExpectMarkerOnlyRose(const RoundRecord& round)
{
    for (const std::string& fault : round.MarkerFaults)
        ADD_FAILURE() << fault;
    for (std::size_t r = 1; r < round.Markers.size(); ++r)
        EXPECT_GT(round.Markers[r], round.Markers[r - 1]) << "ultimo.txt read as " << round.Markers[r] << " after "
                                                          << round.Markers[r - 1];
}

// The last claim, the last check and --stato, each of the folder as the
// round left it.
void ExpectLastWordsAgree(const RoundRecord& round, std::uint64_t marker)
{
    const auto last = [&](RunRecord::Kind kind) -> const RunRecord& {
        return *std::find_if(round.Runs.rbegin(), round.Runs.rend(),
                             [&](const RunRecord& run) { return run.What == kind; });
    };
    const RunRecord& claim = last(RunRecord::Kind::Final);
    EXPECT_EQ(WrittenMarkers(claim.Err), std::vector<std::uint64_t>{round.ClaimedBeforeFinal})
        << "the last claim writes the interval after those claimed\n"
        << claim.Told();
    EXPECT_EQ(marker, round.ClaimedBeforeFinal + IntervalSize) << claim.Told();

    const std::string files = std::to_string(marker / IntervalSize + 1);
    const RunRecord& check = last(RunRecord::Kind::LastCheck);
    EXPECT_TRUE(Has(check.Out, "File controllati: " + files + ", integri: " + files +
                                   ", danneggiati: 0, buchi: 0, in corso: 0, da rifare: 0.\nLa cartella è integra.\n"))
        << check.Told();

    const RunRecord& status = last(RunRecord::Kind::Status);
    EXPECT_TRUE(Has(status.Out, "ultimo.txt: intervalli richiesti fino a " + std::to_string(marker) + ".\n"))
        << status.Told();
    EXPECT_TRUE(Has(status.Out, "Ultimo intervallo scritto: " + Label(marker - IntervalSize) + ", il "))
        << status.Told();
    EXPECT_TRUE(Has(status.Out, "File di lista: " + files + ", ")) << status.Told();
    EXPECT_TRUE(Has(status.Out, "In corso: nessun intervallo.\n")) << status.Told();
    EXPECT_FALSE(Has(status.Out, "Da rifare")) << status.Told();
    EXPECT_FALSE(Has(status.Out, "Da vedere con --verifica")) << status.Told();
}

// A list file for every interval below the marker and nothing else but the
// marker and its lock: the records' folder empty, no file half written.
void ExpectFolderWhole(const fs::path& view, std::uint64_t marker, std::mt19937_64& random)
{
    std::set<std::string> expected = {"in-corso", "numeriPrimi0.txt", "ultimo.txt", "ultimo.txt.lock"};
    for (std::uint64_t m = 0; m < marker; m += IntervalSize)
        expected.insert(ListFile(m));
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(view))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, expected);
    std::vector<std::string> records;
    for (const auto& entry : fs::directory_iterator(view / "in-corso"))
        records.push_back(entry.path().filename().string());
    EXPECT_EQ(records, std::vector<std::string>()) << "in-corso";

    EXPECT_TRUE(SameFileBytes((view / "numeriPrimi0.txt").string(), PrimeFileBytes()));
    EXPECT_TRUE(SameFileBytes((view / ListFile(0)).string(), FirstMillionFileBytes()));
    // The last claim's, and a few others.
    std::set<std::uint64_t> sampled = {marker - IntervalSize};
    for (int s = 0; s < SampledIntervals && marker > IntervalSize; ++s)
        sampled.insert(IntervalSize * (1 + random() % (marker / IntervalSize - 1)));
    for (const std::uint64_t m : sampled)
        EXPECT_TRUE(SameFileBytes((view / ListFile(m)).string(), UnkeptIntervalFileBytes(m))) << ListFile(m);
}

}  // namespace

void CheckRound(const RoundRecord& round, const fs::path& view, std::mt19937_64& random)
{
    const std::string text = FileBytes((view / "ultimo.txt").string());
    ASSERT_FALSE(text.empty() || text.find_first_not_of("0123456789") != std::string::npos) << text;
    const std::uint64_t marker = std::stoull(text);
    for (const RunRecord& run : round.Runs)
        ExpectEndedAsItMay(run, marker);
    ExpectMarkerOnlyRose(round);
    ExpectEachIntervalWrittenOnce(round, marker);
    ExpectLastWordsAgree(round, marker);
    ExpectFolderWhole(view, marker, random);
}
