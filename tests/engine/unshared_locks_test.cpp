// Claims on a mount whose locks are granted to every client without
// reaching the others: processes and threads claiming at once never own one
// interval together, leave no gap and never write a list twice.

#include "child_processes.h"
#include "engine_claims.h"
#include "engine_lists.h"
#include "expected_folder.h"
#include "folder/cartella.h"
#include "folder/file_names.h"
#include "forwarding_file_system.h"
#include "oracle.h"
#include "claims/prenotazioni.h"
#include "run/crivello.h"
#include "sizes/sizes.h"
#include "working_folder.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

using UnsharedLocks = WorkingFolder;

// The system's own calls, but every lock is granted at once and holds
// nothing back, as on a mount that keeps each client's locks to itself.
class AlwaysGrantedLocks : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    Esito OpenForReading(const std::string& name, bool followLink, std::unique_ptr<FileAperto>& file) override
    {
        return Granted(Real().OpenForReading(name, followLink, file), file);
    }
    Esito OpenForUpdate(const std::string& name, bool create, std::unique_ptr<FileAperto>& file) override
    {
        return Granted(Real().OpenForUpdate(name, create, file), file);
    }
    Esito CreateNew(const std::string& name, std::unique_ptr<FileAperto>& file) override
    {
        return Granted(Real().CreateNew(name, file), file);
    }

private:
    class GrantedFile : public ForwardingFile {
    public:
        using ForwardingFile::ForwardingFile;
        Esito Lock(bool) override { return Esito(); }
        Esito LockedElsewhere(bool& locked) override
        {
            locked = false;
            return Esito();
        }
    };

    static Esito Granted(Esito status, std::unique_ptr<FileAperto>& file)
    {
        if (status.ok())
            file = std::make_unique<GrantedFile>(std::move(file));
        return status;
    }
};

constexpr int intervals = 24;
constexpr int processes = 3;
constexpr int threadsEach = 3;
constexpr std::uint64_t intervalSize = IntervalSize;
const numero highest = Number((intervals - 1) * intervalSize);

// A short list stands for each interval's: the claims are under test here,
// not the sieve.
std::vector<std::uint64_t> IntervalList(std::uint64_t marker)
{
    return NonPrimesBetween(marker, marker + 100);
}

// Counts shared by the processes: how many runs own each interval now, and
// whether any interval ever had two.
struct Owners {
    std::atomic<int> Now[intervals];
    std::atomic<int> Twice;
    std::atomic<int> Stuck;
};

Esito WriteIntervalList(Prenotazioni& folder, const Prenotazione& claim)
{
    const OwnedList list(IntervalList(Exact(claim.Interval.marker())));
    return folder.Folder().WriteListFile(claim.Interval.marker() + numero(1), list.first, false);
}

std::uint64_t MarkerNow(const std::filesystem::path& folder)
{
    const std::string text = FileBytes(folder / "ultimo.txt");
    return text.empty() ? 0 : std::stoull(text);
}

// Claims until every interval up to `highest` is claimed and none is left;
// every third claim is let go unfinished, as a run that fails.
void ClaimAll(const std::filesystem::path& path, Owners& owners, int seed)
{
    const std::unique_ptr<SistemaFile> here = FilesOf(path);
    AlwaysGrantedLocks files(*here);
    Prenotazioni folder(files);
    int failures = 0;
    for (int claimed = seed;; ++claimed) {
        Prenotazione claim;
        if (!ClaimNext(folder, claim, highest).ok()) {
            // Beyond the last interval, or a claim that met another one's
            // half-made files: the next try goes on.
            if (MarkerNow(path) > intervals * intervalSize - intervalSize || ++failures > 1000)
                break;
            continue;
        }
        std::atomic<int>& now = owners.Now[Exact(claim.Interval.marker()) / intervalSize];
        if (now.fetch_add(1) != 0)
            owners.Twice = 1;
        if (!WriteIntervalList(folder, claim).ok() || claimed % 3 == 0) {
            --now;
            continue;
        }
        if (folder.Finish(claim).ok())
            --now;
    }
    if (failures > 1000)
        owners.Stuck = 1;
}

TEST_F(UnsharedLocks, ClaimsNeverOwnAnIntervalTwiceNorLeaveAGap)
{
    void* shared = mmap(nullptr, sizeof(Owners), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* owners = new (shared) Owners{};
    ASSERT_NO_FATAL_FAILURE(InChildProcesses(processes, [&](int p) {
        std::vector<std::thread> threads;
        for (int t = 0; t < threadsEach; ++t)
            threads.emplace_back(ClaimAll, folder_, std::ref(*owners), p * threadsEach + t);
        for (auto& thread : threads)
            thread.join();
    }));
    EXPECT_EQ(owners->Twice.load(), 0) << "an interval had two owners at once";
    EXPECT_EQ(owners->Stuck.load(), 0) << "claims kept failing";

    // What the last runs let go is taken up by the next claims.
    const std::unique_ptr<SistemaFile> here = FilesOf(folder_);
    AlwaysGrantedLocks files(*here);
    Prenotazioni folder(files);
    for (Prenotazione claim; ClaimNext(folder, claim, highest).ok();) {
        ASSERT_TRUE(WriteIntervalList(folder, claim).ok());
        ASSERT_TRUE(folder.Finish(claim).ok());
    }

    EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(intervals * intervalSize));
    std::vector<std::string> expected = {"in-corso", "ultimo.txt", "ultimo.txt.lock"};
    for (std::uint64_t m = 0; m < intervals * intervalSize; m += intervalSize) {
        const std::string name = ListFileName(Number(m + 1), false);
        EXPECT_TRUE(SameFileBytes(Path(name), ListFileBytes(IntervalList(m)))) << name;
        expected.push_back(name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FileNames(), expected);
    EXPECT_TRUE(RecordNames().empty());
    munmap(shared, sizeof(Owners));
}

// Whole runs, as batches of several processes run them side by side: none
// takes another's file on its way to its name for a dead run's, so every run
// ends well and writes its interval once.
TEST_F(UnsharedLocks, BatchesSideBySideAllEndWellAndWriteEachIntervalOnce)
{
    constexpr int batches = 3;
    constexpr int runsEach = 5;
    constexpr int threadsEach = 2;
    void* shared = mmap(nullptr, sizeof(Owners), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    // Here: how many runs wrote each interval, and how many failed.
    auto* written = new (shared) Owners{};
    ASSERT_NO_FATAL_FAILURE(InChildProcesses(batches, [&](int) {
        std::atomic<int> started{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < threadsEach; ++t)
            threads.emplace_back([&] {
                const std::unique_ptr<SistemaFile> here = FilesOf(folder_);
                AlwaysGrantedLocks files(*here);
                while (started++ < runsEach) {
                    Prenotazioni engineClaims(files);
                    Crivello engine(engineClaims);
                    if (!engine.Run()) {
                        ++written->Stuck;
                        continue;
                    }
                    ++written->Now[Exact(engine.LastClaimed) / intervalSize];
                }
            });
        for (auto& thread : threads)
            thread.join();
    }));
    EXPECT_EQ(written->Stuck.load(), 0) << "runs that failed";
    for (int i = 0; i < batches * runsEach; ++i)
        EXPECT_EQ(written->Now[i].load(), 1) << "interval " << i;
    ExpectFolderComplete(folder_, batches * runsEach * intervalSize);
    munmap(shared, sizeof(Owners));
}

}  // namespace
