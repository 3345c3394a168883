// Folders in random states, as crashes, other machines, other versions and
// users' hands leave them: the check, the claims and the repair judge every
// interval alike, nothing crashes or hangs, and once the user has removed
// what no run made and the runs in flight have ended, the repair leaves the
// folder as complete runs leave it, byte for byte.

#include "engine_lists.h"
#include "engine_claims.h"
#include "environment.h"
#include "expected_folder.h"
#include "folder/cartella.h"
#include "folder/file_names.h"
#include "claims/regola_titolare.h"
#include "claims/scheda_prenotazione.h"
#include "folder_check.h"
#include "oracle.h"
#include "process_identities.h"
#include "program_child.h"
#include "sizes/sizes.h"
#include "working_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using RandomFolders = WorkingFolder;
namespace fs = std::filesystem;

constexpr std::uint64_t interval = IntervalSize;

// What a record's text and stamp make of its interval. The stamp, old or
// recent, is no rule's: only watching a record of another machine or boot
// for the lease tells its run gone, which one look never does.
enum class Tipo { Left, EndedHere, LiveHere, EarlierBootOld, EarlierBootRecent, ElsewhereOld, ElsewhereFresh, Blank,
                  Garbled, Folder };
constexpr int Kinds = 10;

enum class Giudizio { ToRedo, InFlight, InTheWay };

Giudizio Meaning(Tipo kind)
{
    switch (kind) {
    case Tipo::Left:
    case Tipo::EndedHere:
        return Giudizio::ToRedo;
    case Tipo::Garbled:
    case Tipo::Folder:
        return Giudizio::InTheWay;
    default:
        return Giudizio::InFlight;
    }
}

void Age(const fs::path& entry)
{
    fs::last_write_time(entry, fs::file_time_type::clock::now() - Lease - std::chrono::minutes(1));
}

// A folder's state as the test made it, and what each part of it means.
struct Piano {
    std::set<std::uint64_t> ToRedo;
    std::set<std::uint64_t> InFlight;
    std::set<std::uint64_t> Damaged;
    // Entries that the user removes by hand, for the check to name.
    std::vector<std::string> UserRemoves;
    std::vector<std::string> DeadTemporaries;
    // Runs in flight, to end before the last repair: live here, by their
    // interval, and elsewhere or after a boot, by their record, which they
    // leave to do again.
    std::set<std::uint64_t> LiveHere;
    std::vector<std::string> Leased;
    // Where complete runs would leave the marker.
    std::uint64_t Final = 0;
    std::string Said;
};

class Stato {
public:
    Stato(std::mt19937_64& random, fs::path folder) : Random(random), Folder(std::move(folder)) {}

    Piano Make()
    {
        const IdProcesso me = Me();
        IdProcesso rebooted = me;
        rebooted.Boot = "00000000-0000-0000-0000-000000000000";
        IdProcesso elsewhere = me;
        elsewhere.Host = "un-altro-" + me.Host;
        const std::string ended = EndedProcessRecord();
        const IdProcesso endedProcess = ParseRecord(ended).Owner;

        const std::uint64_t intervals = Between(2, 5);
        const std::uint64_t marker = intervals * interval;
        WriteCompleteFolder(Folder, marker);
        // The marker's fate first: a folder that loses its marker keeps its
        // first million, or nothing would tell that runs were there.
        const int markerFate = static_cast<int>(Between(0, 2));
        std::uint64_t highest = 0;
        for (std::uint64_t i = 0; i <= intervals; ++i) {
            const std::uint64_t m = i * interval;
            const std::string file = Intervallo::afterMarker(m).listFile();
            const bool written = i < intervals;
            int choice = static_cast<int>(Between(0, 9));
            if ((choice == 4 && i == 0 && markerFate == 1) || ((choice == 5 || choice == 6) && i == 0) ||
                (!written && choice < 7))
                choice = 0;
            if (written && choice <= 3) {
                highest = std::max(highest, m + interval);
            } else if (choice == 4) {
                fs::remove(Path(file));
                Note("the file of " + std::to_string(m) + " removed");
            } else if (choice == 5) {
                fs::resize_file(Path(file), fs::file_size(Path(file)) / 2);
                Plan.Damaged.insert(m);
                highest = std::max(highest, m + interval);
                Note("the file of " + std::to_string(m) + " cut short");
            } else if (choice == 6) {
                const std::string renamed = ListFileName(Number(m + 2), false);
                fs::rename(Path(file), Path(renamed));
                Plan.UserRemoves.push_back(renamed);
                Note("the file of " + std::to_string(m) + " renamed");
            } else if (choice >= 7) {
                const auto kind = static_cast<Tipo>(Between(0, Kinds - 1));
                const std::uint64_t generation = std::vector<std::uint64_t>{0, 0, 1, 3}[Between(0, 3)];
                // A file kept shows its interval claimed, whatever the
                // record beside it.
                if (written && Between(0, 1) == 0 && !(i == 0 && markerFate == 1))
                    fs::remove(Path(file));
                else if (written)
                    highest = std::max(highest, m + interval);
                // Below a taken-over record, a dead generation now and then,
                // which stands for the interval once the user removes what
                // stands above it.
                if (generation > 0 && Between(0, 1) == 0) {
                    WriteFileBytes(Path(ClaimRecordName(Number(m), generation - 1)), ended);
                    highest = std::max(highest, m + interval);
                }
                const std::string record = ClaimRecordName(Number(m), generation);
                const std::string text = kind == Tipo::Left             ? LeftRecordText()
                                         : kind == Tipo::EndedHere      ? ended
                                         : kind == Tipo::LiveHere       ? RecordText(me)
                                         : kind == Tipo::EarlierBootOld ? RecordText(rebooted)
                                         : kind == Tipo::EarlierBootRecent ? RecordText(rebooted)
                                         : kind == Tipo::ElsewhereOld   ? RecordText(elsewhere)
                                         : kind == Tipo::ElsewhereFresh ? RecordText(elsewhere)
                                         : kind == Tipo::Garbled        ? std::string("qualcosa\n")
                                                                        : std::string();
                if (kind == Tipo::Folder)
                    fs::create_directories(Path(record));
                else
                    WriteFileBytes(Path(record), text);
                if (kind == Tipo::EarlierBootOld || kind == Tipo::ElsewhereOld || kind == Tipo::Blank)
                    Age(Path(record));
                switch (Meaning(kind)) {
                case Giudizio::ToRedo:
                    Plan.ToRedo.insert(m);
                    highest = std::max(highest, m + interval);
                    break;
                case Giudizio::InFlight:
                    Plan.InFlight.insert(m);
                    highest = std::max(highest, m + interval);
                    if (kind == Tipo::LiveHere)
                        Plan.LiveHere.insert(m);
                    else
                        Plan.Leased.push_back(record);
                    break;
                case Giudizio::InTheWay:
                    Plan.UserRemoves.push_back(record);
                    break;
                }
                Note("a record of kind " + std::to_string(static_cast<int>(kind)) + ", generation " +
                     std::to_string(generation) + ", for " + std::to_string(m));
            }
        }
        if (Between(0, 2) == 0) {
            const std::string name = TemporaryName(Intervallo::afterMarker(interval).listFile(), WriterMark(endedProcess));
            WriteFileBytes(Path(name), "4\t6\t");
            Plan.DeadTemporaries.push_back(name);
            Note("a dead writer's file on its way");
        }
        if (Between(0, 2) == 0) {
            const std::string name = "in-corso/" + Intervallo::afterMarker(interval).listFile() + ".nuovo-abc123";
            WriteFileBytes(Path(name), "4\t6\t");
            Age(Path(name));
            Plan.UserRemoves.push_back(name);
            Note("a file on its way that names no writer");
        }
        if (Between(0, 2) == 0) {
            const std::string name = Intervallo::afterMarker(interval).listFile() + ".nuovo-" +
                                     WriterMark(endedProcess) + "-def456";
            WriteFileBytes(Path(name), "4\t6\t");
            Plan.DeadTemporaries.push_back(name);
            Note("a dead writer's file on its way where an earlier version wrote it");
        }
        if (Between(0, 2) == 0) {
            const std::string name = ClaimRecordName(numero(interval));
            const std::string top = fs::path(name).filename().string();
            if (!fs::exists(Path(top))) {
                WriteFileBytes(Path(top), ended);
                Plan.UserRemoves.push_back(top);
                Note("a record where an earlier version wrote it");
            }
        }
        if (Between(0, 2) == 0) {
            const std::vector<std::string> strays = {"Zorlanda01.txt", "numeriPrimi3.txt",
                                                     ClaimRecordName(LastSievableMarker() + numero(1)),
                                                     ClaimRecordName(numero(interval), HighestGeneration + 1)};
            const std::string name = strays[Between(0, strays.size() - 1)];
            WriteFileBytes(Path(name), LeftRecordText());
            Plan.UserRemoves.push_back(name);
            Note("a stray " + name);
        }
        if (Between(0, 3) == 0) {
            EXPECT_EQ(mkfifo(Path(MarkerLockFileName()).c_str(), 0666), 0);
            Plan.UserRemoves.push_back(MarkerLockFileName());
            Note("a FIFO for the claims' lock");
        }
        std::uint64_t markerNow = marker;
        if (markerFate == 1) {
            fs::remove(Path("ultimo.txt"));
            markerNow = 0;
            Note("the marker lost");
        } else if (markerFate == 2) {
            markerNow = Between(1, intervals - 1) * interval;
            WriteFileBytes(Path("ultimo.txt"), std::to_string(markerNow));
            Note("the marker set back to " + std::to_string(markerNow));
        }
        Plan.Final = std::max(markerNow, highest);
        return Plan;
    }

private:
    fs::path Path(const fs::path& name) const { return Folder / name; }

    std::uint64_t Between(std::uint64_t low, std::uint64_t high)
    {
        return std::uniform_int_distribution<std::uint64_t>(low, high)(Random);
    }

    void Note(const std::string& what) { Plan.Said += "; " + what; }

    std::mt19937_64& Random;
    const fs::path Folder;
    Piano Plan;
};

std::set<std::uint64_t> Markers(const std::vector<IntervalloRegistrato>& intervals)
{
    std::set<std::uint64_t> markers;
    for (const IntervalloRegistrato& i : intervals)
        markers.insert(Exact(i.Interval.marker()));
    return markers;
}

bool Names(const std::vector<VoceEstranea>& strays, const std::string& name)
{
    return std::any_of(strays.begin(), strays.end(), [&](const VoceEstranea& stray) { return stray.Name == name; });
}

// The claims of a run, one after another: those that take an interval left
// behind are held and let go together; the first that claims a new one is
// undone, as if it never was, and ends them.
std::set<std::uint64_t> TakenOver(const fs::path& path, SistemaFile& files, std::vector<std::string>& passedBy)
{
    Prenotazioni folder(files);
    std::vector<Prenotazione> held;
    std::set<std::uint64_t> taken;
    for (bool first = true;; first = false) {
        const bool hadMarker = fs::exists(path / "ultimo.txt");
        const std::string marker = hadMarker ? FileBytes(path / "ultimo.txt") : std::string();
        Prenotazione claim;
        std::vector<std::string> strays;
        const Esito claimed = ClaimNext(folder, claim, LastSievableMarker(), &strays);
        EXPECT_TRUE(claimed.ok()) << claimed.text();
        if (first)
            passedBy = strays;
        if (!claimed.ok())
            break;
        if (!claim.Redone) {
            fs::remove(path / ClaimRecordName(claim.Interval.marker()));
            if (hadMarker)
                WriteFileBytes(path / "ultimo.txt", marker);
            else
                fs::remove(path / "ultimo.txt");
            break;
        }
        taken.insert(Exact(claim.Interval.marker()));
        held.push_back(std::move(claim));
    }
    return taken;
}

TEST_F(RandomFolders, AreJudgedAlikeAndRepairedWhole)
{
    const std::uint64_t seed = FromEnvironment("ZORLANDA_SEED", std::random_device()());
    const std::uint64_t rounds = FromEnvironment("ZORLANDA_FOLDERS", 3);
    SCOPED_TRACE("ZORLANDA_SEED=" + std::to_string(seed) + " makes these folders again");
    std::mt19937_64 random(seed);
    for (std::uint64_t round = 0; round < rounds; ++round) {
        Empty();
        const Piano plan = Stato(random, folder_).Make();
        SCOPED_TRACE("round " + std::to_string(round) + plan.Said);

        RapportoCartella report;
        ASSERT_TRUE(CheckFolder(Files(), 2, report).ok());
        const StatoCartella& state = report.State;
        const std::string text = ReportText(report);
        EXPECT_EQ(Markers(state.ToRedo), plan.ToRedo) << text;
        EXPECT_EQ(Markers(state.InFlight), plan.InFlight) << text;
        for (const std::string& name : plan.UserRemoves)
            EXPECT_TRUE(Names(state.Strays, name)) << name << "\n" << text;
        for (const std::uint64_t m : plan.Damaged)
            EXPECT_TRUE(std::any_of(
                report.Damaged.begin(), report.Damaged.end(),
                [&](const FileDanneggiato& damaged) { return Exact(damaged.Interval.marker()) == m; }))
                << m << "\n" << text;
        EXPECT_EQ(std::set<std::string>(state.DeadTemporaries.begin(), state.DeadTemporaries.end()),
                  std::set<std::string>(plan.DeadTemporaries.begin(), plan.DeadTemporaries.end()))
            << text;

        // The claims take over what the check calls left to redo, pass by
        // what it leaves to the user in the records' folder, and remove what
        // it calls dead there.
        std::vector<std::string> passedBy;
        EXPECT_EQ(TakenOver(folder_, Files(), passedBy), Markers(state.ToRedo)) << text;
        for (const VoceEstranea& stray : state.Strays) {
            const std::string line = stray.Name + ": " + stray.Why;
            if (line.starts_with("in-corso/")) {
                EXPECT_NE(std::find(passedBy.begin(), passedBy.end(), line), passedBy.end()) << line;
            }
        }
        for (const std::string& name : plan.DeadTemporaries)
            EXPECT_EQ(fs::exists(Path(name)), !name.starts_with("in-corso/")) << name;

        ProgramChild repair(folder_, {"--ripara", "--paralleli", "2"});
        EXPECT_EQ(repair.Wait(), plan.UserRemoves.empty() ? 0 : 1) << repair.Out << repair.Err;

        // The user removes what no run made; the runs in flight end.
        for (const std::string& name : plan.UserRemoves)
            fs::remove(Path(name));
        for (const std::uint64_t m : plan.LiveHere) {
            if (m == 0) {
                WriteFileBytes(Path("numeriPrimi0.txt"), PrimeFileBytes());
                WriteFileBytes(Path("Zorlanda0.txt"), FirstMillionFileBytes());
            } else {
                WriteFileBytes(Path(Intervallo::afterMarker(m).listFile()), IntervalFileBytes(m));
            }
            for (const auto& entry : fs::directory_iterator(Path("in-corso")))
                if (const NomeVoce name = ParseEntryName(entry.path().filename().string());
                    name.Kind == NomeVoce::Tipo::Record && Exact(name.Interval.marker()) == m)
                    fs::remove(entry.path());
        }
        for (const std::string& record : plan.Leased)
            if (fs::exists(Path(record)))
                WriteFileBytes(Path(record), LeftRecordText());
        ProgramChild again(folder_, {"--ripara", "--paralleli", "2"});
        EXPECT_EQ(again.Wait(), 0) << again.Out << again.Err;
        ProgramChild check(folder_, {"--verifica"});
        EXPECT_EQ(check.Wait(), 0) << check.Out << check.Err << "\nafter\n" << again.Out << again.Err;
        EXPECT_NE(check.Out.find("La cartella è integra."), std::string::npos) << check.Out;
        // A lock file that the user removed comes again with the next claim.
        if (!fs::exists(Path(MarkerLockFileName())))
            WriteFileBytes(Path(MarkerLockFileName()), "");
        ExpectFolderComplete(folder_, plan.Final);
    }
}

}  // namespace
