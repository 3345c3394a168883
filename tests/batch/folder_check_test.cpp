// --verifica and --ripara on a folder whose files come from primesieve:
// what is whole passes, each damage is found and named, and --ripara leaves
// the folder as complete runs leave it.

#include "folder/cartella.h"
#include "engine_claims.h"
#include "folder/file_names.h"
#include "claims/scheda_prenotazione.h"
#include "oracle.h"
#include "program_child.h"
#include "run/crivello.h"
#include "sizes/sizes.h"
#include "folder_snapshot.h"
#include "working_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using FolderCheck = WorkingFolder;

constexpr std::uint64_t marker = 3 * IntervalSize;
// The smallest sound folder: the first million's files, where a fault outside
// the list files is shown as well as in any other.
constexpr std::uint64_t firstMillion = IntervalSize;

// The files that complete runs up to the marker write, from primesieve, made
// once per process for each marker.
const std::map<std::string, std::string>& SoundFiles(std::uint64_t upTo = marker)
{
    static std::map<std::uint64_t, std::map<std::string, std::string>> folders;
    auto [folder, made] = folders.try_emplace(upTo);
    if (made) {
        folder->second = {
            {"numeriPrimi0.txt", PrimeFileBytes()},
            {"Zorlanda0.txt", FirstMillionFileBytes()},
            {"ultimo.txt", std::to_string(upTo)},
        };
        for (std::uint64_t m = IntervalSize; m < upTo; m += IntervalSize)
            folder->second["Zorlanda" + std::to_string(m + 1) + ".txt"] = IntervalFileBytes(m);
    }
    return folder->second;
}

void WriteSoundFolder(const std::filesystem::path& folder, std::uint64_t upTo = marker)
{
    for (const auto& [name, bytes] : SoundFiles(upTo))
        WriteFileBytes(folder / name, bytes);
}

// As complete runs leave the folder: the sound files, the records' folder
// empty where a claim made it, and nothing else but the marker's lock, which
// whoever moves the marker makes.
void ExpectSoundFolder(const std::filesystem::path& folder, const std::string& what, std::uint64_t upTo = marker)
{
    std::vector<std::string> expected;
    if (std::filesystem::exists(folder / "in-corso")) {
        EXPECT_TRUE(std::filesystem::is_empty(folder / "in-corso")) << what;
        expected.push_back("in-corso");
    }
    for (const auto& [name, bytes] : SoundFiles(upTo)) {
        EXPECT_TRUE(SameFileBytes(folder / name, bytes)) << what << ": " << name;
        expected.push_back(name);
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::erase(names, "ultimo.txt.lock");
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected) << what;
}

TEST_F(FolderCheck, SoundFolderPassesAndIsLeftAsItWas)
{
    WriteSoundFolder(folder_);
    const auto before = Snapshot(folder_);
    for (const char* parallel : {"1", "3"}) {
        ProgramChild check(folder_, {"--verifica", "--paralleli", parallel});
        EXPECT_EQ(check.Wait(), 0) << check.Out << check.Err;
        EXPECT_NE(check.Out.find("File controllati: 4, integri: 4, danneggiati: 0, buchi: 0, in corso: 0, da rifare: 0."),
                  std::string::npos)
            << check.Out;
        EXPECT_NE(check.Out.find("La cartella è integra."), std::string::npos) << check.Out;
        EXPECT_EQ(Snapshot(folder_), before);
    }
    // On a terminal, the batch's progress line stands above the report.
    ProgramChild shown(folder_, {"--verifica"}, ProgramChild::Output::Terminal);
    EXPECT_EQ(shown.Wait(), 0) << shown.Err;
    const std::vector<std::string> screen = Screen(shown.Err);
    ASSERT_EQ(screen.size(), 4u) << shown.Err;
    EXPECT_TRUE(screen[0].starts_with("3/3 intervalli | nessuno in corso | ")) << screen[0];
    EXPECT_EQ(screen[1], "ultimo.txt: intervalli richiesti fino a 3000000.");
    EXPECT_EQ(screen[3], "La cartella è integra.");

    ProgramChild repair(folder_, {"--ripara"});
    EXPECT_EQ(repair.Wait(), 0) << repair.Out << repair.Err;
    EXPECT_NE(repair.Out.find("Niente da rifare."), std::string::npos) << repair.Out;
    EXPECT_EQ(Snapshot(folder_), before);
}

std::string Replaced(std::string bytes, std::size_t at, const std::string& by)
{
    return bytes.replace(at, by.size(), by);
}

struct Damage {
    const char* What;
    // The marker of the smallest sound folder that shows it.
    std::uint64_t UpTo;
    std::function<void()> Make;
    // The line of the report that names it.
    std::string Said;
};

TEST_F(FolderCheck, EachDamageIsNamedAndRepaired)
{
    // The file of the last interval of a folder one interval past the first
    // million, and of the interval after it.
    const std::string last = "Zorlanda" + std::to_string(IntervalSize + 1) + ".txt";
    const std::string next = "Zorlanda" + std::to_string(2 * IntervalSize + 1) + ".txt";
    const std::string list = SoundFiles().at(last);
    // A digit of the second line, swapped for another one.
    const std::size_t digit = list.find_first_of("0123456789", list.find('\n') + 5);
    const std::string other(1, list[digit] == '7' ? '8' : '7');
    const std::size_t midLine = list.find('\t', list.find('\n') + 1) + 1;
    const std::string nonPrimes = SoundFiles().at("Zorlanda0.txt");
    const std::string primes = SoundFiles().at("numeriPrimi0.txt");
    constexpr std::uint64_t oneMore = 2 * IntervalSize;

    const std::vector<Damage> damages = {
        {"a byte changed", oneMore, [&] { WriteFileBytes(Path(last), Replaced(list, digit, other)); },
         last + ": sbagliato dal byte " + std::to_string(digit + 1) + " (riga 2)"},
        {"cut short", oneMore, [&] { WriteFileBytes(Path(last), list.substr(0, 5000)); },
         last + ": troppo corto: 5000 byte invece di " + std::to_string(list.size()) + " byte."},
        {"the list twice", oneMore, [&] { WriteFileBytes(Path(last), list + list); },
         last + ": contiene la lista 2 volte"},
        {"a list and a part of it", oneMore, [&] { WriteFileBytes(Path(last), list + list.substr(0, 30)); },
         last + ": troppo lungo: " + std::to_string(list.size() + 30) + " byte invece di " +
             std::to_string(list.size()) + " byte; al byte " + std::to_string(list.size() + 1) + " (riga " +
             std::to_string(std::count(list.begin(), list.end(), '\n') + 1) + "): non in ordine crescente"},
        {"a file missing", oneMore, [&] { std::filesystem::remove(Path(last)); },
         "Buco: nessun file contiene i numeri da 1000001 a 2000000."},
        {"two files missing", marker, [&] {
             std::filesystem::remove(Path(last));
             std::filesystem::remove(Path(next));
         },
         "Buco: nessun file contiene i numeri da 1000001 a 3000000."},
        {"the first million's non-primes missing", firstMillion,
         [this] { std::filesystem::remove(Path("Zorlanda0.txt")); },
         "Buco: nessun file contiene i numeri da 4 a 1000000."},
        {"the first million's non-primes without 6", firstMillion,
         [&] { WriteFileBytes(Path("Zorlanda0.txt"), "4\t8" + nonPrimes.substr(4)); },
         "Zorlanda0.txt: sbagliato dal byte 3 (riga 1)"},
        // The intervals after the first million are checked all the same.
        {"the prime list missing", oneMore, [this] { std::filesystem::remove(Path("numeriPrimi0.txt")); },
         "numeriPrimi0.txt: manca."},
        {"the prime list twice", oneMore, [&] { WriteFileBytes(Path("numeriPrimi0.txt"), primes + primes); },
         "numeriPrimi0.txt: contiene la lista 2 volte"},
        {"a stray line end", oneMore,
         [&] { WriteFileBytes(Path(last), list.substr(0, midLine) + "\r\n" + list.substr(midLine)); },
         last + ": sbagliato al byte " + std::to_string(midLine + 1) + " (riga 2): a capo fuori posto."},
        {"line ends without CR", oneMore, [&] {
             std::string bytes = list;
             std::erase(bytes, '\r');
             WriteFileBytes(Path(last), bytes);
         },
         last + ": sbagliato al byte 81 (riga 1): a capo senza CR."},
        {"a folder in a file's place", oneMore, [&] {
             std::filesystem::remove(Path(last));
             std::filesystem::create_directory(Path(last));
         },
         last + ": non è un file regolare, va tolto a mano."},
    };
    // A repaired folder is, byte for byte, the sound folder of its size: that
    // the check passes it is shown once for each size.
    std::set<std::uint64_t> passed;
    for (const Damage& damage : damages) {
        Empty();
        WriteSoundFolder(folder_, damage.UpTo);
        damage.Make();
        const auto damaged = Snapshot(folder_);
        ProgramChild check(folder_, {"--verifica"});
        EXPECT_EQ(check.Wait(), 1) << damage.What << "\n" << check.Out << check.Err;
        EXPECT_NE(check.Out.find("\n" + damage.Said), std::string::npos) << damage.What << "\n" << check.Out;
        EXPECT_EQ(Snapshot(folder_), damaged) << damage.What;

        if (std::filesystem::is_directory(Path(last)))
            std::filesystem::remove(Path(last));
        ProgramChild repair(folder_, {"--ripara", "--paralleli", "2"});
        EXPECT_EQ(repair.Wait(), 0) << damage.What << "\n" << repair.Out << repair.Err;
        ExpectSoundFolder(folder_, damage.What, damage.UpTo);
        if (passed.insert(damage.UpTo).second) {
            ProgramChild again(folder_, {"--verifica"});
            EXPECT_EQ(again.Wait(), 0) << damage.What << "\n" << again.Out;
        }
    }
}

TEST_F(FolderCheck, BadMarkerIsNamedAndLeftToTheUser)
{
    const std::vector<std::pair<std::string, std::string>> markers = {
        {"12a4", "ultimo.txt non contiene un numero valido."},
        {"", "ultimo.txt non contiene un numero valido."},
        {"-5", "ultimo.txt non contiene un numero valido."},
        // Beyond any interval a run claims: a gap too wide to do again.
        {"9999999999999000", "ultimo.txt segna 9999999999999000, oltre l'ultimo intervallo che il crivello calcola."},
        // Within an interval: no run ends there, and no gap tells why.
        {"1500000", "ultimo.txt segna 1500000, che non è la fine di un milione."},
    };
    for (const auto& [text, said] : markers) {
        Empty();
        WriteSoundFolder(folder_, firstMillion);
        WriteFileBytes(Path("ultimo.txt"), text);
        const auto before = Snapshot(folder_);
        for (const char* task : {"--verifica", "--ripara"}) {
            ProgramChild check(folder_, {task});
            EXPECT_EQ(check.Wait(), 1) << task << " [" << text << "]\n" << check.Out << check.Err;
            EXPECT_TRUE(check.Out.starts_with(said + "\n")) << check.Out;
            EXPECT_NE(check.Out.find("ultimo.txt va corretto a mano"), std::string::npos) << check.Out;
            EXPECT_EQ(Snapshot(folder_), before) << task << " [" << text << "]";
        }
    }
}

// A marker lost, or set back, while the list files stand past it: the check
// says so, and the repair puts the marker where the files end.
TEST_F(FolderCheck, MarkerBehindTheFilesIsNamedAndRestored)
{
    const struct {
        const char* what;
        std::function<void()> make;
        std::string said;
    } cases[] = {
        {"lost", [this] { std::filesystem::remove(Path("ultimo.txt")); },
         "La cartella ha intervalli fino a 3000000, ma ultimo.txt manca: --ripara lo riscrive."},
        {"set back", [this] { WriteFileBytes(Path("ultimo.txt"), std::to_string(IntervalSize)); },
         "ultimo.txt segna 1000000, ma la cartella ha intervalli fino a 3000000: --ripara lo porta avanti."},
        {"lost, a file missing below the others", [this] {
             std::filesystem::remove(Path("ultimo.txt"));
             std::filesystem::remove(Path("Zorlanda1000001.txt"));
         },
         "Buco: nessun file contiene i numeri da 1000001 a 2000000."},
    };
    for (const auto& c : cases) {
        Empty();
        WriteSoundFolder(folder_);
        c.make();
        ProgramChild check(folder_, {"--verifica"});
        EXPECT_EQ(check.Wait(), 1) << c.what << "\n" << check.Out << check.Err;
        EXPECT_NE(check.Out.find("\n" + c.said + "\n"), std::string::npos) << c.what << "\n" << check.Out;
        ProgramChild repair(folder_, {"--ripara"});
        EXPECT_EQ(repair.Wait(), 0) << c.what << "\n" << repair.Out << repair.Err;
        EXPECT_NE(repair.Out.find("ultimo.txt riportato a 3000000."), std::string::npos) << c.what << "\n" << repair.Out;
        ExpectSoundFolder(folder_, c.what);
    }
}

// A list file named for an interval past the sieve's reach, or for one that
// starts off the millions, is one that no run writes: a sieve of it would be
// wrong, so it is named and left to the user.
TEST_F(FolderCheck, FileNoRunWritesIsNamedAndLeftToTheUser)
{
    const std::string beyond = "oltre l'ultimo intervallo che il crivello calcola";
    const struct {
        std::string name;
        std::string why;
    } cases[] = {
        {ListFileName(LastSievableMarker() + numero(2), false), beyond},
        // The interval after the last one a run claims.
        {"Zorlanda9999999999000001.txt", beyond},
        {"Zorlanda1500001.txt", "nessun intervallo comincia da 1500001 (ognuno comincia dopo un multiplo di un milione)"},
    };
    for (const auto& [name, why] : cases) {
        Empty();
        WriteSoundFolder(folder_, firstMillion);
        WriteFileBytes(Path(name), "99999999999998\t");
        const auto before = Snapshot(folder_);
        for (const char* task : {"--verifica", "--ripara"}) {
            ProgramChild check(folder_, {task});
            EXPECT_EQ(check.Wait(), 1) << task << " " << name << "\n" << check.Out << check.Err;
            EXPECT_NE(check.Out.find("\n" + name + ": " + why + ", va tolto a mano."), std::string::npos)
                << task << "\n" << check.Out;
            EXPECT_EQ(Snapshot(folder_), before) << task << " " << name;
        }
    }
}

// An interval whose record is there is in flight, or left to be done again:
// its missing file is no gap. One in flight leaves the folder sound; one left,
// marked so or held by a process of this machine that is gone, does not, and
// --ripara does it again. Of an interval taken over, only the highest
// generation of its record counts.
TEST_F(FolderCheck, IntervalInFlightIsSaidSoAndRepairedWhenLeft)
{
    const struct {
        const char* held;
        // Left by a run, for the live claim to take over; else the claim
        // takes the next interval.
        bool left;
        const char* said;
    } held[] = {
        {"a new interval", false,
         "File controllati: 4, integri: 4, danneggiati: 0, buchi: 0, in corso: 1, da rifare: 0.\n"
         "In corso: l'intervallo 3000001  -  4000000 (in-corso/intervallo-3000001-4000000.in-corso)"},
        {"an interval taken over", true,
         "File controllati: 3, integri: 3, danneggiati: 0, buchi: 0, in corso: 1, da rifare: 0.\n"
         "In corso: l'intervallo 2000001  -  3000000 (in-corso/intervallo-2000001-3000000.1.in-corso)"},
    };
    for (const auto& c : held) {
        WriteSoundFolder(folder_);
        if (c.left) {
            std::filesystem::remove(Path("Zorlanda2000001.txt"));
            WriteFileBytes(Path(ClaimRecordName(numero(2000000))), LeftRecordText());
        }
        // A run of this process holds the interval while it lives.
        Prenotazioni folder(Files());
        Prenotazione live;
        ASSERT_TRUE(ClaimNext(folder, live, LastSievableMarker()).ok()) << c.held;
        // In flight: no fault, but no sound folder yet either.
        ProgramChild check(folder_, {"--verifica"});
        EXPECT_EQ(check.Wait(), 3) << c.held << "\n" << check.Out << check.Err;
        EXPECT_NE(check.Out.find(c.said), std::string::npos) << c.held << "\n" << check.Out;
        EXPECT_EQ(check.Out.find("La cartella è integra."), std::string::npos) << c.held << "\n" << check.Out;
        ASSERT_TRUE(folder.Finish(live).ok());
    }
    WriteSoundFolder(folder_);
    IdProcesso gone;
    ASSERT_TRUE(Files().ThisProcess(gone).ok());
    // The same process number, given to a process started later.
    gone.Started += 1;
    {
        // Not seen, as the system hides other users' processes, but its
        // lock held: the run still works at the interval it took over.
        const std::string name = ClaimRecordName(numero(2 * IntervalSize));
        std::filesystem::remove(Path("Zorlanda2000001.txt"));
        WriteFileBytes(Path(name), RecordText(gone));
        std::unique_ptr<FileAperto> held;
        ASSERT_TRUE(Files().OpenForUpdate(name, false, held).ok());
        ASSERT_TRUE(held->Lock(false).ok());
        ProgramChild check(folder_, {"--verifica"});
        EXPECT_EQ(check.Wait(), 3) << check.Out << check.Err;
        EXPECT_NE(check.Out.find("in corso: 1, da rifare: 0."), std::string::npos) << check.Out;
        std::filesystem::remove(Path(name));
    }
    IdProcesso me;
    ASSERT_TRUE(Files().ThisProcess(me).ok());
    const struct {
        const char* what;
        // The record's generations and what each says.
        std::vector<std::pair<std::uint64_t, std::string>> generations;
        const char* record;
    } left[] = {
        {"marked to be done again", {{0, LeftRecordText()}}, "in-corso/intervallo-2000001-3000000.in-corso"},
        {"held by a process that is gone", {{0, RecordText(gone)}}, "in-corso/intervallo-2000001-3000000.in-corso"},
        // Below the highest generation, even a record that names this live
        // process stands for nothing.
        {"taken over three times, then left", {{0, RecordText(me)}, {3, LeftRecordText()}},
         "in-corso/intervallo-2000001-3000000.3.in-corso"},
    };
    for (const auto& [what, generations, record] : left) {
        Empty();
        WriteSoundFolder(folder_);
        std::filesystem::remove(Path("Zorlanda2000001.txt"));
        for (const auto& [generation, text] : generations)
            WriteFileBytes(Path(ClaimRecordName(numero(2000000), generation)), text);
        ProgramChild check(folder_, {"--verifica"});
        EXPECT_EQ(check.Wait(), 1) << what << "\n" << check.Out << check.Err;
        EXPECT_NE(check.Out.find("File controllati: 3, integri: 3, danneggiati: 0, buchi: 0, in corso: 0, "
                                 "da rifare: 1."),
                  std::string::npos)
            << what << "\n" << check.Out;
        EXPECT_NE(check.Out.find("\nDa rifare: l'intervallo 2000001  -  3000000 (" + std::string(record) + ")"),
                  std::string::npos)
            << what << "\n" << check.Out;
        EXPECT_EQ(check.Out.find("La cartella è integra."), std::string::npos) << what << "\n" << check.Out;

        ProgramChild repair(folder_, {"--ripara"});
        EXPECT_EQ(repair.Wait(), 0) << what << "\n" << repair.Out << repair.Err;
        ExpectSoundFolder(folder_, what);
    }
}

// A folder where the program never ran, most likely not the one meant:
// nothing to check, which is not a sound folder.
TEST_F(FolderCheck, EmptyFolderHasNothingToCheck)
{
    for (const char* task : {"--verifica", "--ripara"}) {
        ProgramChild check(folder_, {task});
        EXPECT_EQ(check.Wait(), 1) << task << "\n" << check.Out << check.Err;
        EXPECT_NE(check.Out.find("Nella cartella non c'è niente da controllare"), std::string::npos) << check.Out;
        EXPECT_EQ(check.Out.find("integra"), std::string::npos) << check.Out;
        EXPECT_EQ(FileNames(), std::vector<std::string>());
    }
}

}  // namespace
