#include "crivello.h"
#include "oracle.h"
#include "thread_start.h"
#include "working_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using WorkerRun = WorkingFolder;

std::uint64_t Exact(const numero& v)
{
    return static_cast<std::uint64_t>(v.high) * 100000000 + static_cast<std::uint64_t>(v.low);
}

// The prime list file as the first run leaves it, built from primesieve.
void PreparePrimeFile()
{
    WriteFileBytes("numeriPrimi0.txt", ListFileBytes(PrimesBetween(2, 1000999)));
}

void RunOnce(Proprietario* owner = nullptr)
{
    Crivello engine;
    engine.SetOwner(owner);
    engine.Run();
}

// The file a run from marker m writes: every non-prime from m to m + 1,000,999.
void ExpectIntervalFile(std::uint64_t m)
{
    const std::string name = "Zorlanda" + std::to_string(m + 1) + ".txt";
    EXPECT_TRUE(SameBytes(FileBytes(name), ListFileBytes(NonPrimesBetween(m, m + 1000999)))) << name;
}

TEST_F(WorkerRun, FirstRunComputesAndStoresTheFirstMillion)
{
    RecordingOwner owner;
    RunOnce(&owner);

    EXPECT_EQ(FileNames(), (std::vector<std::string>{"Zorlanda0.txt", "numeriPrimi0.txt", "ultimo.txt"}));
    EXPECT_EQ(FileBytes("ultimo.txt"), "1000000");
    const auto primes = PrimesBetween(2, 1000999);
    ASSERT_EQ(primes.size(), 78573u);
    EXPECT_TRUE(SameBytes(FileBytes("numeriPrimi0.txt"), ListFileBytes(primes)));
    const auto nonPrimes = NonPrimesBetween(4, 1000998);
    ASSERT_EQ(nonPrimes.size(), 922425u);
    EXPECT_TRUE(SameBytes(FileBytes("Zorlanda0.txt"), ListFileBytes(nonPrimes)));

    const auto reports = owner.Reports();
    ASSERT_EQ(reports.size(), 1001u);
    for (std::size_t j = 0; j < reports.size(); ++j) {
        EXPECT_EQ(reports[j].start, numero(0));
        EXPECT_EQ(reports[j].end, numero(1000000));
        EXPECT_EQ(Exact(reports[j].progress), (1000 * (j + 1)) % 1000000) << "report " << j;
    }
}

TEST_F(WorkerRun, LaterRunsSieveTheFollowingIntervals)
{
    PreparePrimeFile();
    WriteFileBytes("ultimo.txt", "1000000");
    RecordingOwner owner;
    RunOnce(&owner);
    RunOnce();

    EXPECT_EQ(FileBytes("ultimo.txt"), "3000000");
    EXPECT_EQ(NonPrimesBetween(1000000, 2000999).size(), 930496u);
    ExpectIntervalFile(1000000);
    ExpectIntervalFile(2000000);
    EXPECT_TRUE(SameBytes(FileBytes("numeriPrimi0.txt"), ListFileBytes(PrimesBetween(2, 1000999))));

    const auto reports = owner.Reports();
    ASSERT_EQ(reports.size(), 1000u);
    for (std::size_t k = 0; k < reports.size(); ++k) {
        EXPECT_EQ(reports[k].start, numero(1000001));
        EXPECT_EQ(reports[k].end, numero(2000000));
        EXPECT_EQ(Exact(reports[k].progress), (1000000 + 1000 * (k + 2)) % 1000000) << "report " << k;
    }
}

// Any marker the engine can sieve gives a file of exactly the non-primes of
// its range: markers off the thousands, below a thousand, and past 2^31.
TEST_F(WorkerRun, AnyMarkerGivesExactlyTheNonPrimesOfItsRange)
{
    for (const std::uint64_t m : {1000003ULL, 1234567ULL, 2146000000ULL, 2147483000ULL, 4294967000ULL, 999999000000ULL,
                                  1001997997001ULL}) {
        Empty();
        PreparePrimeFile();
        WriteFileBytes("ultimo.txt", std::to_string(m));
        RunOnce();
        EXPECT_EQ(FileBytes("ultimo.txt"), std::to_string(m + 1000000));
        ExpectIntervalFile(m);
    }
}

TEST_F(WorkerRun, MarkerBelowTheFirstMillionComputesItAgainAndGoesOn)
{
    for (const std::uint64_t m : {1ULL, 500ULL, 999999ULL}) {
        Empty();
        WriteFileBytes("ultimo.txt", std::to_string(m));
        RecordingOwner owner;
        RunOnce(&owner);
        EXPECT_TRUE(SameBytes(FileBytes("numeriPrimi0.txt"), ListFileBytes(PrimesBetween(2, 1000999))));
        EXPECT_TRUE(SameBytes(FileBytes("Zorlanda0.txt"), ListFileBytes(NonPrimesBetween(4, 1000998))));
        ExpectIntervalFile(m);
        const auto reports = owner.Reports();
        ASSERT_EQ(reports.size(), 2001u);
        EXPECT_EQ(Exact(reports.front().end), m + 1000000);
        EXPECT_EQ(Exact(reports[1001].start), m + 1);
    }
}

TEST_F(WorkerRun, MissingOrDamagedPrimeFileIsMadeUpInMemory)
{
    auto primes = PrimesBetween(2, 1000999);
    auto withoutOne = primes;
    withoutOne.erase(withoutOne.begin() + 100);
    auto withAComposite = primes;
    withAComposite.insert(withAComposite.begin() + 3, 6);
    auto withOne = primes;
    withOne.insert(withOne.begin(), 1);
    const std::vector<std::string> damaged = {
        "",
        ListFileBytes(std::vector<std::uint64_t>(primes.begin(), primes.begin() + 50)),
        ListFileBytes(withoutOne),
        ListFileBytes(withAComposite),
        ListFileBytes(withOne),
        "garbage\t\t\t" + ListFileBytes(primes),
    };
    for (std::size_t i = 0; i <= damaged.size(); ++i) {
        Empty();
        if (i < damaged.size())
            WriteFileBytes("numeriPrimi0.txt", damaged[i]);
        WriteFileBytes("ultimo.txt", "4294967000");
        RunOnce();
        ExpectIntervalFile(4294967000);
    }
}

TEST_F(WorkerRun, RefusedMarkersClaimAndWriteNothing)
{
    for (const char* marker : {"1001997997002", "99999999999999999999", "214748364799999999"}) {
        Empty();
        PreparePrimeFile();
        WriteFileBytes("ultimo.txt", marker);
        testing::internal::CaptureStderr();
        RunOnce();
        const std::string complaint = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(complaint.begin(), complaint.end(), '\n'), 1) << complaint;
        EXPECT_EQ(complaint.rfind("Errore: ", 0), 0u) << complaint;
        EXPECT_EQ(FileBytes("ultimo.txt"), marker);
        EXPECT_EQ(FileNames(), (std::vector<std::string>{"numeriPrimi0.txt", "ultimo.txt"}));
    }
}

TEST_F(WorkerRun, ClaimThatCannotBeWrittenStopsTheRun)
{
    PreparePrimeFile();
    WriteFileBytes("ultimo.txt", "1000000");
    std::filesystem::create_directory("ultimo.txt.nuovo");
    testing::internal::CaptureStderr();
    RunOnce();
    const std::string complaint = testing::internal::GetCapturedStderr();
    EXPECT_NE(complaint.find("ultimo.txt"), std::string::npos);
    EXPECT_EQ(std::count(complaint.begin(), complaint.end(), '\n'), 1) << complaint;
    EXPECT_EQ(FileBytes("ultimo.txt"), "1000000");
    EXPECT_FALSE(std::filesystem::exists("Zorlanda1000001.txt"));
}

TEST_F(WorkerRun, ListFileThatCannotBeWrittenIsReported)
{
    PreparePrimeFile();
    WriteFileBytes("ultimo.txt", "1000000");
    std::filesystem::create_directory("Zorlanda1000001.txt");
    testing::internal::CaptureStderr();
    RunOnce();
    const std::string complaint = testing::internal::GetCapturedStderr();
    EXPECT_NE(complaint.find("Zorlanda1000001.txt"), std::string::npos) << complaint;
    EXPECT_EQ(FileBytes("ultimo.txt"), "2000000");
}

TEST_F(WorkerRun, RunsStartedTogetherClaimDistinctIntervals)
{
    RecordingOwner owner;
    std::vector<std::thread> runs;
    for (int i = 0; i < 3; ++i)
        runs.emplace_back(WorkerEntry, static_cast<Proprietario*>(&owner));
    for (auto& run : runs)
        run.join();

    // One of them computed the first million; the others waited for its
    // prime list and then sieved the next two intervals.
    EXPECT_EQ(FileBytes("ultimo.txt"), "3000000");
    EXPECT_TRUE(SameBytes(FileBytes("numeriPrimi0.txt"), ListFileBytes(PrimesBetween(2, 1000999))));
    EXPECT_TRUE(SameBytes(FileBytes("Zorlanda0.txt"), ListFileBytes(NonPrimesBetween(4, 1000998))));
    ExpectIntervalFile(1000000);
    ExpectIntervalFile(2000000);
    EXPECT_EQ(owner.Reports().size(), 3001u);
}

TEST_F(WorkerRun, ThreadStartRunsAWorkerOnItsOwnThread)
{
    PreparePrimeFile();
    WriteFileBytes("ultimo.txt", "1000000");
    RecordingOwner owner;
    ASSERT_TRUE(StartThread(WorkerEntry, 4096, static_cast<Proprietario*>(&owner)));
    const std::string expected = ListFileBytes(NonPrimesBetween(1000000, 2000999));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (FileBytes("Zorlanda1000001.txt") != expected && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(SameBytes(FileBytes("Zorlanda1000001.txt"), expected));
    // The run reports before it writes; its engine is gone soon after.
    EXPECT_EQ(owner.Reports().size(), 1000u);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

TEST_F(WorkerRun, ProcessesSharingAFolderNeverClaimTheSameInterval)
{
    PreparePrimeFile();
    WriteFileBytes("ultimo.txt", "1000000");
    std::vector<pid_t> children;
    for (int c = 0; c < 2; ++c) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::thread second(WorkerEntry, nullptr);
            WorkerEntry(nullptr);
            second.join();
            _exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(FileBytes("ultimo.txt"), "5000000");
    for (const std::uint64_t m : {1000000ULL, 2000000ULL, 3000000ULL, 4000000ULL})
        ExpectIntervalFile(m);
}

}  // namespace
