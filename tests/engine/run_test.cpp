#include "child_processes.h"
#include "current_folder.h"
#include "engine_lists.h"
#include "engine_runs.h"
#include "environment.h"
#include "expected_folder.h"
#include "faulty_file_system.h"
#include "final_name.h"
#include "folder/file_names.h"
#include "claims/scheda_prenotazione.h"
#include "oracle.h"
#include "recording_owner.h"
#include "claims/prenotazioni.h"
#include "run/crivello.h"
#include "run/posto_esecuzione.h"
#include "sizes/sizes.h"
#include "sleeping_threads.h"
#include "thread_start.h"
#include "working_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <thread>

namespace {

using WorkerRun = WorkingFolder;

// One run from the marker with the prime file in place: it moves the marker
// on by an interval and writes the file of these bytes.
void ExpectRunFrom(const std::filesystem::path& folder, std::uint64_t marker, const std::string& expected)
{
    PreparePrimeFile(folder);
    WriteFileBytes(folder / "ultimo.txt", std::to_string(marker));
    EXPECT_TRUE(RunOnce(*FilesOf(folder)));
    EXPECT_EQ(FileBytes(folder / "ultimo.txt"), std::to_string(marker + IntervalSize));
    ExpectIntervalFile(folder, marker, expected);
}

// The number an environment variable holds, or `unset` when it holds none.
TEST_F(WorkerRun, FirstRunComputesAndStoresTheFirstMillion)
{
    RecordingOwner owner;
    RunOnce(Files(), &owner);

    EXPECT_EQ(FileNames(),
              (std::vector<std::string>{"Zorlanda0.txt", "in-corso", "numeriPrimi0.txt", "ultimo.txt", "ultimo.txt.lock"}));
    EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(IntervalSize));
    EXPECT_TRUE(SameFileBytes(Path("numeriPrimi0.txt"), PrimeFileBytes()));
    EXPECT_TRUE(SameFileBytes(Path("Zorlanda0.txt"), FirstMillionFileBytes()));

    // One before each page the first run sieves, up to its reach.
    const auto reports = owner.Reports();
    ASSERT_EQ(reports.size(), std::size_t{RunReach / PageSize});
    for (std::size_t j = 0; j < reports.size(); ++j) {
        EXPECT_EQ(reports[j].start, numero(0));
        EXPECT_EQ(reports[j].end, numero(IntervalSize));
        EXPECT_EQ(Exact(reports[j].progress), (PageSize * (j + 1)) % IntervalSize) << "report " << j;
    }
}

TEST_F(WorkerRun, LaterRunsSieveTheFollowingIntervals)
{
    PreparePrimeFile(folder_);
    WriteFileBytes(Path("ultimo.txt"), std::to_string(IntervalSize));
    RecordingOwner owner;
    RunOnce(Files(), &owner);
    RunOnce(Files());

    EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(3 * IntervalSize));
    ExpectIntervalFile(folder_, IntervalSize);
    ExpectIntervalFile(folder_, 2 * IntervalSize);
    EXPECT_TRUE(SameFileBytes(Path("numeriPrimi0.txt"), PrimeFileBytes()));

    const auto reports = owner.Reports();
    // One before each page but the first.
    ASSERT_EQ(reports.size(), std::size_t{IntervalSize / PageSize});
    for (std::size_t k = 0; k < reports.size(); ++k) {
        EXPECT_EQ(reports[k].start, numero(IntervalSize + 1));
        EXPECT_EQ(reports[k].end, numero(2 * IntervalSize));
        EXPECT_EQ(Exact(reports[k].progress), (IntervalSize + PageSize * (k + 2)) % IntervalSize) << "report " << k;
    }
}

// The marker of the last interval that a run sieves, in a folder whose
// intervals start after each million.
std::uint64_t LastMarker()
{
    return Exact(LastSievableMarker()) / IntervalSize * IntervalSize;
}

// Any marker a run claims gives a file of exactly the non-primes of its
// range: intervals across 2^31, 2^32 and a power of ten, and the last one.
// Also intervals in whose middle the ring of buckets doubles: when the first
// prime whose next multiple can lie 4, 8 or 512 pages ahead joins, at its
// square, 3001^2, 7001^2 and 511001^2. Past the first million's primes, the
// far ones: the first of them joins at 1001023^2, the last at 99999989^2,
// and the numbers take a sixteenth digit at 10^15.
TEST_F(WorkerRun, AnyMarkerGivesExactlyTheNonPrimesOfItsRange)
{
    for (const std::uint64_t m : std::initializer_list<std::uint64_t>{
             1000000, 2146000000, 2147000000, 4294000000, 999999000000, 1000006000000, LastMarker(), 9000000,
             49000000, 261122000000, 1002047000000, 10000000000000, 123000000000000, 999999000000000,
             9999997800000000}) {
        Empty();
        ExpectRunFrom(folder_, m, IntervalFileBytes(m));
    }
}

// Markers drawn at random on the millions, each of the three kinds in turn:
// just below the square of a prime above 500,000, which then joins in the
// middle of the interval; evenly over the range a run can sieve; and evenly
// over its magnitudes. ZORLANDA_MARKERS tells how many (a few when unset), and
// ZORLANDA_SEED draws again the markers of the seed that a failure names.
TEST_F(WorkerRun, RandomMarkersGiveExactlyTheNonPrimesOfTheirRange)
{
    const std::uint64_t seed = FromEnvironment("ZORLANDA_SEED", std::random_device()());
    const std::uint64_t count = FromEnvironment("ZORLANDA_MARKERS", 4);
    SCOPED_TRACE("ZORLANDA_SEED=" + std::to_string(seed) + " draws these markers again");
    std::mt19937_64 random(seed);
    const std::uint64_t lowest = IntervalSize;
    const std::uint64_t highest = LastMarker();
    const std::vector<std::uint64_t> largePrimes = PrimesBetween(500001, Exact(LastSievableMarker().squareRoot()));
    const auto between = [&](std::uint64_t low, std::uint64_t high) {
        return std::uniform_int_distribution<std::uint64_t>(low, high)(random);
    };
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t m = 0;
        if (i % 3 == 0) {
            const std::uint64_t prime = largePrimes[between(0, largePrimes.size() - 1)];
            m = prime * prime - between(1, IntervalSize);
        } else if (i % 3 == 1) {
            m = between(lowest, highest);
        } else {
            const double magnitude = std::uniform_real_distribution<double>(std::log(lowest), std::log(highest))(random);
            m = std::clamp(static_cast<std::uint64_t>(std::exp(magnitude)), lowest, highest);
        }
        m = m / IntervalSize * IntervalSize;
        SCOPED_TRACE("marker " + std::to_string(m));
        Empty();
        ExpectRunFrom(folder_, m, UnkeptIntervalFileBytes(m));
    }
}

// Also stored anew, whole, so that later runs need not compute them again.
TEST_F(WorkerRun, MissingOrDamagedPrimeFileIsMadeUpInMemory)
{
    auto primes = PrimesBetween(2, RunReach - 1);
    auto withoutOne = primes;
    withoutOne.erase(withoutOne.begin() + 100);
    auto withAComposite = primes;
    withAComposite.insert(withAComposite.begin() + 3, 6);
    auto withOne = primes;
    withOne.insert(withOne.begin(), 1);
    const auto primesBelow = [&](std::uint64_t bound) {
        return ListFileBytes(std::vector<std::uint64_t>(primes.begin(), std::ranges::lower_bound(primes, bound)));
    };
    constexpr std::uint64_t past32Bits = 4294000000;
    const struct {
        std::string bytes;
        std::uint64_t marker;
    } damaged[] = {
        // Sound first, so that the damaged files after it meet a list found
        // right before.
        {PrimeFileBytes(), 1000006000000},
        {"", past32Bits},
        {ListFileBytes(std::vector<std::uint64_t>(primes.begin(), primes.begin() + 50)), past32Bits},
        {ListFileBytes(withoutOne), past32Bits},
        {ListFileBytes(withAComposite), past32Bits},
        {ListFileBytes(withOne), past32Bits},
        {"garbage\t\t\t" + ListFileBytes(primes), past32Bits},
        // Cut short past the root of the marker but before the root of the
        // run's reach: the primes strike the interval's first pages, not
        // its last ones.
        {primesBelow(1103), IntervalSize},
        {primesBelow(65537), past32Bits + IntervalSize},
        {primesBelow(1000003), 1000006000000},
    };
    // After the damaged contents: a missing file, and one that never ends.
    const std::size_t count = std::size(damaged);
    for (std::size_t i = 0; i <= count + 1; ++i) {
        const std::uint64_t marker = i < count ? damaged[i].marker : past32Bits;
        Empty();
        if (i < count)
            WriteFileBytes(Path("numeriPrimi0.txt"), damaged[i].bytes);
        if (i == count + 1)
            std::filesystem::create_symlink("/dev/zero", Path("numeriPrimi0.txt"));
        WriteFileBytes(Path("ultimo.txt"), std::to_string(marker));
        EXPECT_TRUE(RunOnce(Files())) << "case " << i;
        ExpectIntervalFile(folder_, marker);
        EXPECT_TRUE(SameFileBytes(Path("numeriPrimi0.txt"), PrimeFileBytes())) << "case " << i;
    }
}

// One clear complaint, and nothing claimed or written: no marker set back,
// no interval given out twice, nothing blocked.
TEST_F(WorkerRun, RefusedMarkersClaimAndWriteNothing)
{
    const auto fifo = [this] { ASSERT_EQ(mkfifo(Path("ultimo.txt").c_str(), 0666), 0); };
    const auto folder = [this] { std::filesystem::create_directory(Path("ultimo.txt")); };
    const auto endless = [this] { std::filesystem::create_symlink("/dev/zero", Path("ultimo.txt")); };
    const auto bytes = [this](std::string b) { return [this, b] { WriteFileBytes(Path("ultimo.txt"), b); }; };
    const std::vector<std::pair<std::string, std::function<void()>>> markers = {
        {"beyond the sieve's range", bytes(std::to_string(LastMarker() + 2 * IntervalSize))},
        // No interval of a folder ends there: the check calls its files
        // foreign.
        {"within the first million", bytes("500")},
        {"off the millions", bytes("3000001")},
        {"beyond the number type", bytes("99999999999999999999")},
        {"empty", bytes("")},
        {"letters", bytes("abc")},
        {"a leading NUL", bytes(std::string("\0" "5000000", 8))},
        {"a sign", bytes("-5")},
        {"two numbers", bytes("12 34")},
        {"a stray character after the number", bytes("1000000x")},
        // Its first 64 bytes alone would read as 1000000.
        {"longer than any marker's text", bytes(std::string(57, ' ') + "10000005")},
        {"an exponent", bytes("1e6")},
        {"a FIFO", fifo},
        {"a folder", folder},
        {"a link to an endless device", endless},
        {"a dangling link", [this] { std::filesystem::create_symlink("ultimo-vecchio.txt", Path("ultimo.txt")); }},
    };
    for (const auto& [what, make] : markers) {
        Empty();
        PreparePrimeFile(folder_);
        make();
        const auto before =
            std::filesystem::symlink_status(Path("ultimo.txt")).type() == std::filesystem::file_type::regular
                ? FileBytes(Path("ultimo.txt"))
                : std::string();
        RecordingOwner owner;
        EXPECT_FALSE(RunOnce(Files(), &owner)) << what;
        const auto failures = owner.Failures();
        ASSERT_EQ(failures.size(), 1u) << what;
        EXPECT_EQ(failures[0].rfind("Errore: ", 0), 0u) << what << ": " << failures[0];
        EXPECT_NE(failures[0].find("ultimo.txt"), std::string::npos) << what << ": " << failures[0];
        EXPECT_EQ(failures[0].find('\n'), std::string::npos) << what << ": " << failures[0];
        EXPECT_EQ(FileNames(), (std::vector<std::string>{"in-corso", "numeriPrimi0.txt", "ultimo.txt"})) << what;
        if (!before.empty()) {
            EXPECT_EQ(FileBytes(Path("ultimo.txt")), before) << what;
        }
    }
}

// Entries that no run made, in the way of the next interval or of one left
// behind: the run passes them by, says so once, writes the next interval it
// may, and leaves them as they are.
TEST_F(WorkerRun, EntriesNoRunMadeArePassedBy)
{
    const std::string record = ClaimRecordName(numero(IntervalSize));
    const std::string file = ListFileName(numero(IntervalSize + 1), false);
    const std::vector<std::pair<std::string, std::function<void()>>> entries = {
        {"a FIFO as the record", [&] { ASSERT_EQ(mkfifo(Path(record).c_str(), 0666), 0); }},
        {"a folder as the record", [&] { std::filesystem::create_directory(Path(record)); }},
        {"a link to a device as the record", [&] { std::filesystem::create_symlink("/dev/zero", Path(record)); }},
        {"a dangling link as the record", [&] { std::filesystem::create_symlink("altrove", Path(record)); }},
        {"a text no run writes as the record", [&] { WriteFileBytes(Path(record), "qualcosa\n"); }},
        {"a folder as the list file", [&] { std::filesystem::create_directory(Path(file)); }},
        {"a folder as a later generation",
         [&] { std::filesystem::create_directory(Path(ClaimRecordName(numero(IntervalSize), 4))); }},
        // Left, but no run makes a generation past it to take it over.
        {"a left record at the highest generation",
         [&] { WriteFileBytes(Path(ClaimRecordName(numero(IntervalSize), HighestGeneration)), LeftRecordText()); }},
    };
    for (const auto& [what, make] : entries) {
        Empty();
        PrepareFirstMillion(folder_);
        WriteFileBytes(Path("ultimo.txt"), std::to_string(IntervalSize));
        std::filesystem::create_directory(Path("in-corso"));
        make();
        const auto before = FileNames();
        RecordingOwner owner;
        EXPECT_TRUE(RunOnce(Files(), &owner)) << what;
        EXPECT_TRUE(owner.Failures().empty()) << what;
        ASSERT_EQ(owner.Notices().size(), 1u) << what;
        EXPECT_TRUE(owner.Notices()[0].starts_with("Attenzione: ")) << owner.Notices()[0];
        EXPECT_TRUE(owner.Notices()[0].ends_with("va tolto a mano.")) << owner.Notices()[0];
        EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(3 * IntervalSize)) << what;
        ExpectIntervalFile(folder_, 2 * IntervalSize);
        std::vector<std::string> after = before;
        after.push_back(ListFileName(numero(2 * IntervalSize + 1), false));
        after.push_back("ultimo.txt.lock");
        std::sort(after.begin(), after.end());
        EXPECT_EQ(FileNames(), after) << what;
    }
    // Past the sieve's reach, or with a generation no run makes: an interval
    // left behind is passed by as well, and the run takes the marker's. List
    // files that no run writes are in no run's way: runs, which never read
    // the folder's list files, leave them to the check.
    const std::vector<std::pair<std::string, bool>> stray = {
        {ClaimRecordName(LastSievableMarker() + numero(1)), true},
        {ClaimRecordName(numero(IntervalSize), HighestGeneration + 1), true},
        {"in-corso/intervallo-1000001-2000000.18446744073709551615.in-corso", true},
        {ListFileName(LastSievableMarker() + numero(IntervalSize + 1), false), false},
        {"Zorlanda9999999999000001.txt", false},
        {"Zorlanda1.txt", false},
    };
    for (const auto& [name, told] : stray) {
        Empty();
        PrepareFirstMillion(folder_);
        WriteFileBytes(Path("ultimo.txt"), std::to_string(IntervalSize));
        WriteFileBytes(Path(name), LeftRecordText());
        RecordingOwner owner;
        EXPECT_TRUE(RunOnce(Files(), &owner)) << name;
        ASSERT_EQ(owner.Notices().size(), told ? 1u : 0u) << name;
        if (told) {
            EXPECT_NE(owner.Notices()[0].find(name), std::string::npos) << owner.Notices()[0];
        }
        ExpectIntervalFile(folder_, IntervalSize);
        EXPECT_TRUE(std::filesystem::exists(Path(name))) << name;
    }
}

// A working folder removed under the runs: they stop and say so, and write
// nothing anywhere.
TEST_F(WorkerRun, RemovedFolderStopsTheRuns)
{
    PrepareFirstMillion(folder_);
    WriteFileBytes(Path("ultimo.txt"), std::to_string(IntervalSize));
    std::filesystem::remove_all(folder_);
    RecordingOwner owner;
    EXPECT_FALSE(RunOnce(Files(), &owner));
    ASSERT_EQ(owner.Failures().size(), 1u);
    EXPECT_NE(owner.Failures()[0].find("la cartella di lavoro non esiste più"), std::string::npos)
        << owner.Failures()[0];
    EXPECT_FALSE(std::filesystem::exists(folder_));
}

// A marker set back by hand, or left behind by a run stopped while it moved
// it, looks the same: runs go on past the files that stand, which they
// never write again, and move the marker past what they claim.
TEST_F(WorkerRun, MarkerSetBackGoesOnPastTheFilesThatStand)
{
    const std::uint64_t marker = 3 * IntervalSize;
    for (const std::uint64_t back : {std::uint64_t{0}, std::uint64_t{IntervalSize}}) {
        Empty();
        WriteCompleteFolder(folder_, marker);
        const auto before = std::filesystem::last_write_time(Path("Zorlanda1000001.txt"));
        WriteFileBytes(Path("ultimo.txt"), std::to_string(back));
        for (int run = 0; run < 2; ++run)
            ASSERT_TRUE(RunOnce(Files())) << back;
        ExpectFolderComplete(folder_, marker + 2 * IntervalSize);
        EXPECT_EQ(std::filesystem::last_write_time(Path("Zorlanda1000001.txt")), before) << back;
    }
}

// Markers that other programs write.
TEST_F(WorkerRun, MarkerWithLeadingSpacesOrALineEndIsTaken)
{
    const std::string first = std::to_string(IntervalSize);
    for (const std::string& marker : {"  " + first, first + "\n", first + "\r\n"}) {
        Empty();
        PreparePrimeFile(folder_);
        WriteFileBytes(Path("ultimo.txt"), marker);
        EXPECT_TRUE(RunOnce(Files())) << marker;
        EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(2 * IntervalSize));
        ExpectIntervalFile(folder_, IntervalSize);
    }
}

// Files planted in the folder are never followed out of it: a link where a
// list file belongs stands for a file the check calls damaged, which runs
// pass by, and a link as the records' folder is no folder of records.
TEST_F(WorkerRun, PlantedLinksChangeNothingOutsideTheFolder)
{
    const std::string outside = folder_.string() + "-outside";
    WriteFileBytes(outside, "outside");
    PreparePrimeFile(folder_);
    WriteFileBytes(Path("ultimo.txt"), std::to_string(IntervalSize));
    std::filesystem::create_directory(Path("in-corso"));
    std::filesystem::create_symlink(outside, Path("in-corso/ultimo.txt.nuovo"));
    std::filesystem::create_symlink(outside, Path(ListFileName(numero(2 * IntervalSize + 1), false)));
    EXPECT_TRUE(RunOnce(Files()));
    EXPECT_TRUE(RunOnce(Files()));
    ExpectIntervalFile(folder_, IntervalSize);
    ExpectIntervalFile(folder_, 3 * IntervalSize);
    EXPECT_EQ(FileBytes(outside), "outside");
    EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(4 * IntervalSize));

    Empty();
    const std::filesystem::path elsewhere = folder_.string() + "-records";
    std::filesystem::create_directory(Path(elsewhere));
    PreparePrimeFile(folder_);
    WriteFileBytes(Path("ultimo.txt"), std::to_string(IntervalSize));
    std::filesystem::create_directory_symlink(elsewhere, Path("in-corso"));
    RecordingOwner owner;
    EXPECT_FALSE(RunOnce(Files(), &owner));
    ASSERT_EQ(owner.Failures().size(), 1u);
    EXPECT_NE(owner.Failures()[0].find("in-corso non è una cartella"), std::string::npos) << owner.Failures()[0];
    EXPECT_TRUE(std::filesystem::is_empty(Path(elsewhere)));
    EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(IntervalSize));
    std::filesystem::remove(outside);
    std::filesystem::remove_all(Path(elsewhere));
}

// A run that cannot write its file fails whole: no torn file, the marker
// where the claim left it, the user told, and the interval done again by
// the next run.
TEST_F(WorkerRun, FailedWritesLeaveNoTornFileAndTheIntervalIsRedone)
{
    using Fault = FaultyFileSystem::Fault;
    using Call = FaultyFileSystem::Call;
    struct Case {
        std::uint64_t marker;
        Fault fault;
        // Written whole before the failure.
        std::vector<std::string> written;
    };
    const std::string second = "Zorlanda" + std::to_string(IntervalSize + 1) + ".txt";
    const Case cases[] = {
        {IntervalSize, {Call::Write, second, FaultyFileSystem::Effect::Fail, ENOSPC, 100000}, {}},
        {IntervalSize, {Call::Sync, second, FaultyFileSystem::Effect::Fail, EIO}, {}},
        {IntervalSize, {Call::Rename, second, FaultyFileSystem::Effect::Fail, EIO}, {}},
        {IntervalSize, {Call::Create, second, FaultyFileSystem::Effect::Fail, EDQUOT}, {}},
        {0, {Call::Write, "Zorlanda0.txt", FaultyFileSystem::Effect::Fail, ENOSPC, 100000}, {"numeriPrimi0.txt"}},
        {0, {Call::Rename, "numeriPrimi0.txt", FaultyFileSystem::Effect::Fail, EIO}, {}},
    };
    for (const auto& [marker, fault, written] : cases) {
        Empty();
        if (marker > 0) {
            PrepareFirstMillion(folder_);
            WriteFileBytes(Path("ultimo.txt"), std::to_string(marker));
        }
        auto expectedFiles = FileNames();
        FaultyFileSystem faulty(Files(), {fault});
        RecordingOwner owner;
        {
            Prenotazioni engineClaims(faulty);
            Crivello engine(engineClaims);
            engine.SetOwner(&owner);
            EXPECT_FALSE(engine.Run()) << fault.name;
        }
        const auto failures = owner.Failures();
        ASSERT_EQ(failures.size(), 1u) << fault.name;
        EXPECT_NE(failures[0].find(std::filesystem::path(fault.name).filename().string()), std::string::npos)
            << failures[0];
        EXPECT_NE(failures[0].find(Reason(fault.error)), std::string::npos) << failures[0];
        const std::string interval = std::to_string(marker == 0 ? 0 : marker + 1) + "  -  " +
                                     std::to_string(marker + IntervalSize);
        EXPECT_NE(failures[0].find("; l'intervallo " + interval + " verrà rifatto"), std::string::npos)
            << failures[0];
        EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(marker + IntervalSize)) << fault.name;
        expectedFiles.insert(expectedFiles.end(), written.begin(), written.end());
        expectedFiles.push_back("in-corso");
        expectedFiles.push_back("ultimo.txt.lock");
        if (marker == 0)
            expectedFiles.push_back("ultimo.txt");
        std::sort(expectedFiles.begin(), expectedFiles.end());
        EXPECT_EQ(FileNames(), expectedFiles) << fault.name;
        EXPECT_EQ(RecordNames(), std::vector{std::filesystem::path(Intervallo(Number(marker)).record()).filename().string()})
            << fault.name;

        EXPECT_TRUE(RunOnce(Files())) << fault.name;
        EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(marker + IntervalSize)) << fault.name;
        ExpectFolderComplete(folder_, marker + IntervalSize);
    }
}

// Logs the calls that decide what lasts through a crash: syncs, renames,
// removals and creations, in order, each with its file's name.
// Each call about the names of files on their way, by their final names:
// made, synced, named (renamed or linked to the final name), removed.
class LoggingFileSystem : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    std::vector<std::string> Log;

    Esito CreateNew(const std::string& name, std::unique_ptr<FileAperto>& file) override
    {
        return Logged(Real().CreateNew(name, file), FinalNameOf(name), file);
    }
    Esito CreateUnnamed(const std::string& name, std::unique_ptr<FileAperto>& file) override
    {
        return Logged(ForwardingFileSystem::CreateUnnamed(name, file), name, file);
    }
    Esito Rename(const std::string& from, const std::string& to) override
    {
        Log.push_back("named " + to);
        return Real().Rename(from, to);
    }
    Esito LinkUnnamed(FileAperto& file, const std::string& name) override
    {
        if (FinalNameOf(name) == name)
            Log.push_back("named " + name);
        return ForwardingFileSystem::LinkUnnamed(file, name);
    }
    Esito Remove(const std::string& name) override
    {
        Log.push_back("remove " + name);
        return Real().Remove(name);
    }
    Esito SyncFolder(const std::string& folder) override
    {
        Log.push_back("sync folder " + folder);
        return Real().SyncFolder(folder);
    }

    // Where the first entry from `from` on that starts with `what` stands;
    // the log's size when none does.
    std::size_t Find(const std::string& what, std::size_t from = 0) const
    {
        for (std::size_t at = from; at < Log.size(); ++at) {
            if (Log[at].starts_with(what))
                return at;
        }
        return Log.size();
    }

private:
    class File : public ForwardingFile {
    public:
        File(std::unique_ptr<FileAperto> real, std::string name, std::vector<std::string>& log)
            : ForwardingFile(std::move(real)), Name(std::move(name)), Log(log)
        {
        }
        Esito Sync() override
        {
            Log.push_back("sync " + Name);
            return Real->Sync();
        }

    private:
        const std::string Name;
        std::vector<std::string>& Log;
    };

    Esito Logged(Esito made, const std::string& name, std::unique_ptr<FileAperto>& file)
    {
        if (made.ok()) {
            Log.push_back("create " + name);
            file = std::make_unique<File>(std::move(file), name, Log);
        }
        return made;
    }
};

// A run in two steps, as a batch makes them: the next run claims and sieves
// while the file of the one before goes to the disk. Meanwhile that file has
// no final name and its claim holds; then the file is synced before it
// takes its name, and the claim goes only once the name is durable.
TEST_F(WorkerRun, NextRunClaimsWhileTheFileBeforeGoesToTheDisk)
{
    PrepareFirstMillion(folder_);
    WriteFileBytes(Path("ultimo.txt"), std::to_string(IntervalSize));
    LoggingFileSystem files(Files());
    Prenotazioni claims(files);
    Crivello first(claims);
    Crivello second(claims);
    FileNuovo firstFile;
    FileNuovo secondFile;
    ASSERT_TRUE(first.Start(firstFile));
    ASSERT_TRUE(second.Start(secondFile));
    EXPECT_EQ(Exact(second.LastClaimed), 2u * IntervalSize);
    EXPECT_FALSE(std::filesystem::exists(Path("Zorlanda" + std::to_string(IntervalSize + 1) + ".txt")));
    EXPECT_TRUE(std::filesystem::exists(Path(ClaimRecordName(numero(IntervalSize)))));
    ASSERT_TRUE(first.Complete(firstFile));
    ASSERT_TRUE(second.Complete(secondFile));
    ExpectFolderComplete(folder_, 3 * IntervalSize);

    for (const std::uint64_t m : {std::uint64_t{IntervalSize}, std::uint64_t{2 * IntervalSize}}) {
        const std::string name = "Zorlanda" + std::to_string(m + 1) + ".txt";
        SCOPED_TRACE(name);
        const std::size_t created = files.Find("create " + name);
        const std::size_t synced = files.Find("sync " + name, created);
        const std::size_t named = files.Find("named " + name, synced);
        const std::size_t durable = files.Find("sync folder ", named);
        const std::size_t released = files.Find("remove " + ClaimRecordName(Number(m)), named);
        EXPECT_LT(created, synced);
        EXPECT_LT(synced, named);
        EXPECT_LT(named, durable);
        EXPECT_LT(durable, released);
        EXPECT_LT(released, files.Log.size());
    }
    // The second run claimed before the first one's file was synced.
    EXPECT_LT(files.Find("create " + ClaimRecordName(numero(2 * IntervalSize))),
              files.Find("sync Zorlanda" + std::to_string(IntervalSize + 1) + ".txt"));
}

TEST_F(WorkerRun, RunsStartedTogetherClaimDistinctIntervals)
{
    const CurrentFolder here(folder_);
    RecordingOwner owner;
    std::vector<std::thread> runs;
    for (int i = 0; i < 3; ++i)
        runs.emplace_back(WorkerEntry, static_cast<Proprietario*>(&owner));
    for (auto& run : runs)
        run.join();

    // One of them computed the first million; the others waited for its
    // prime list and then sieved the next two intervals.
    ExpectFolderComplete(folder_, 3 * IntervalSize);
    EXPECT_EQ(owner.Reports().size(), std::size_t{RunReach / PageSize + 2 * (IntervalSize / PageSize)});
}

TEST_F(WorkerRun, ThreadStartRunsAWorkerOnItsOwnThread)
{
    const CurrentFolder here(folder_);
    PreparePrimeFile(folder_);
    WriteFileBytes(Path("ultimo.txt"), std::to_string(IntervalSize));
    // Held by the thread too, until its last step.
    struct Worker {
        RecordingOwner owner;
        std::thread::id thread;
        std::promise<void> ended;
    };
    const auto worker = std::make_shared<Worker>();
    const ThreadEntry entry = [](void* argument) {
        const std::unique_ptr<std::shared_ptr<Worker>> held(static_cast<std::shared_ptr<Worker>*>(argument));
        Worker& w = **held;
        w.thread = std::this_thread::get_id();
        WorkerEntry(static_cast<Proprietario*>(&w.owner));
        w.ended.set_value();
    };
    std::future<void> ended = worker->ended.get_future();
    ASSERT_TRUE(StartThread(entry, 4096, new std::shared_ptr<Worker>(worker)));
    ASSERT_EQ(ended.wait_for(std::chrono::minutes(2)), std::future_status::ready)
        << "the worker's run has not ended after 2 minutes";
    EXPECT_NE(worker->thread, std::this_thread::get_id());
    ExpectIntervalFile(folder_, IntervalSize);
    EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(2 * IntervalSize));
    EXPECT_EQ(worker->owner.Reports().size(), std::size_t{IntervalSize / PageSize});
}

// Started together in an empty folder: one run of one process computes the
// first million while the others, of both processes, wait for its primes.
TEST_F(WorkerRun, ProcessesSharingAFolderNeverClaimTheSameInterval)
{
    ASSERT_NO_FATAL_FAILURE(InChildProcesses(2, [this](int) {
        const CurrentFolder here(folder_);
        std::thread second(WorkerEntry, nullptr);
        std::thread third(WorkerEntry, nullptr);
        WorkerEntry(nullptr);
        second.join();
        third.join();
    }));
    ExpectFolderComplete(folder_, 6 * IntervalSize);
}

// Only root reads and writes whatever it likes, so the child that meets the
// folder's permissions runs as nobody there; anyone else meets them as the
// folder's owner.
TEST_F(WorkerRun, ReadOnlyFolderOrUnreadableMarkerClaimsNothing)
{
    struct Case {
        const char* what;
        std::filesystem::perms folder;
        std::filesystem::perms marker;
    };
    using std::filesystem::perms;
    const Case cases[] = {
        {"a read-only folder", perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec |
                                   perms::others_read | perms::others_exec,
         perms::owner_read | perms::owner_write | perms::others_read},
        {"an unreadable marker", perms::all, perms::none},
    };
    for (const Case& c : cases) {
        Empty();
        PrepareFirstMillion(folder_);
        WriteFileBytes(Path("ultimo.txt"), std::to_string(IntervalSize));
        std::filesystem::permissions(Path("ultimo.txt"), c.marker);
        std::filesystem::permissions(folder_, c.folder);
        SCOPED_TRACE(c.what);
        InChildProcesses(1, [this](int) {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(2);
            RecordingOwner owner;
            const bool ran = RunOnce(*FilesOf(folder_), &owner);
            _exit(!ran && owner.Failures().size() == 1 ? 0 : 1);
        });
        std::filesystem::permissions(folder_, perms::all);
        std::filesystem::permissions(Path("ultimo.txt"), perms::owner_read | perms::owner_write);
        EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(IntervalSize)) << c.what;
        std::vector<std::string> left = FileNames();
        std::erase(left, "ultimo.txt.lock");
        std::erase(left, "in-corso");
        EXPECT_EQ(left, (std::vector<std::string>{"Zorlanda0.txt", "numeriPrimi0.txt", "ultimo.txt"})) << c.what;
        EXPECT_TRUE(RecordNames().empty()) << c.what;
    }
}

// A run beyond the slots waits for one before it claims, so that it holds
// no interval while it waits.
TEST_F(WorkerRun, RunsBeyondTheSlotsWaitBeforeTheyClaim)
{
    class GateOwner : public Proprietario {
    public:
        void ReportProgress(numero start, numero, numero) override
        {
            std::unique_lock lock(mutex_);
            working_.insert(Exact(start));
            changed_.notify_all();
            changed_.wait(lock, [&] { return open_; });
        }
        void ReportFailure(stringa) override {}
        void ReportNotice(stringa) override {}
        void WaitForWorking(std::size_t count)
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return working_.size() >= count; });
        }
        void Open()
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
            changed_.notify_all();
        }

    private:
        std::mutex mutex_;
        std::condition_variable changed_;
        std::set<std::uint64_t> working_;
        bool open_ = false;
    };

    PrepareFirstMillion(folder_);
    WriteFileBytes(Path("ultimo.txt"), std::to_string(IntervalSize));
    const std::uint64_t slots = RunSlotCount();
    GateOwner owner;
    Prenotazioni claims(Files());
    std::mutex started;
    std::vector<pid_t> threads;
    std::vector<std::thread> runs;
    for (std::uint64_t i = 0; i < slots + 2; ++i)
        runs.emplace_back([&] {
            {
                const std::lock_guard lock(started);
                threads.push_back(gettid());
            }
            Crivello engine(claims);
            engine.SetOwner(&owner);
            engine.Run();
        });
    owner.WaitForWorking(slots);
    // Until every run sleeps: those with a slot in their first report, the
    // others before a slot, or, had they not waited, in a report of their own.
    const auto asleep = [&] {
        const std::lock_guard lock(started);
        return threads.size() == runs.size() && std::ranges::all_of(threads, WaitsOnAFutex);
    };
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!asleep() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    EXPECT_TRUE(asleep()) << "the runs have not all come to wait after 2 minutes";
    EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(IntervalSize * (slots + 1)));
    owner.Open();
    for (auto& run : runs)
        run.join();
    ExpectFolderComplete(folder_, IntervalSize * (slots + 3));
}

}  // namespace
