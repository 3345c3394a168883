#include "byte_map_sieve.h"
#include "current_folder.h"
#include "run/crivello.h"
#include "run/far_primes.h"
#include "setaccio.h"
#include "sizes/sizes.h"
#include "temporary_folder.h"

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// A run of the engine against a plain byte-map sieve that writes the same
// bytes for the same interval, and against the folder check's own sieve,
// which gives them to compare with the run's file, at markers from the first
// million to the top of the engine's range. Marker 0 is the first run, which
// computes the first million.

extern char** environ;

namespace {

// Given to this program, it makes one run in its working folder, writes its
// peak resident memory in KiB to the file peakFile there and ends. Read from the
// process itself: the figure the kernel gives the parent carries over the
// parent's own peak.
constexpr std::string_view oneRunFlag = "--one-run";
constexpr const char* peakFile = "peak.txt";

// The folder as a run from this marker finds it.
void Prepare(const TemporaryFolder& folder, std::uint64_t marker)
{
    if (marker >= IntervalSize)
        WriteFirstPrimeFile(folder.Path());
    std::ofstream(folder.Path("ultimo.txt")) << marker;
}

std::uint64_t Marker(const benchmark::State& state)
{
    return static_cast<std::uint64_t>(state.range(0));
}

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs `work` on a thread of its own, as every run is, and returns the CPU
// time of that thread: the main thread only waits.
template <class Work>
double CpuOnOwnThread(Work work)
{
    double used = 0;
    std::thread([&] {
        const double start = ThreadCpuSeconds();
        work();
        used = ThreadCpuSeconds() - start;
    }).join();
    return used;
}

// The claims of runs in a folder. Each benchmark opens its own:
// WorkerEntry's are those of the folder the process's first run found, which
// an earlier benchmark has removed.
struct ClaimsIn {
    std::unique_ptr<SistemaFile> Files;
    std::unique_ptr<Prenotazioni> Claims;
};

ClaimsIn OpenClaimsIn(const std::filesystem::path& folder)
{
    ClaimsIn here;
    if (!OpenFolder(folder.string(), here.Files).ok())
        throw std::runtime_error("the benchmark's folder does not open");
    here.Claims = std::make_unique<Prenotazioni>(*here.Files);
    return here;
}

void OneRun(Prenotazioni& claims)
{
    Crivello engine(claims);
    engine.Run();
}

std::string Bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file the byte-map sieve wrote, the run wrote with the same bytes.
bool SameFiles(const std::filesystem::path& run, const std::filesystem::path& map)
{
    for (const auto& entry : std::filesystem::directory_iterator(map)) {
        if (Bytes(entry.path()) != Bytes(run / entry.path().filename()))
            return false;
    }
    return true;
}

// The ratios of the runs to the byte-map sieve, for the lines that end the
// output.
std::vector<std::string> summary;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string Fixed(double value, int decimals)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}

// The CPU time of a run's thread against the byte-map sieve's, in pairs one
// right after the other, so that a machine whose speed drifts, as a shared
// one does, moves both sides of a pair alike; the minimum and the median of
// the pairs' ratios show a change of a tenth through that noise. The run
// works in one folder throughout, as the runs of a batch do, after a first
// run that is not counted; the byte-map sieve in a fresh folder each time.
// Time: the run's CPU time.
void RunAgainstByteMap(benchmark::State& state)
{
    const std::uint64_t marker = Marker(state);
    TemporaryFolder runFolder("bench-run");
    Prepare(runFolder, marker);
    ClaimsIn here = OpenClaimsIn(runFolder.Path());
    const auto oneRun = [&] { OneRun(*here.Claims); };
    CpuOnOwnThread(oneRun);
    std::vector<double> runs;
    std::vector<double> ratios;
    for (auto _ : state) {
        std::ofstream(runFolder.Path("ultimo.txt")) << marker;
        const double run = CpuOnOwnThread(oneRun);
        state.PauseTiming();
        TemporaryFolder mapFolder("bench-map");
        const double map = CpuOnOwnThread([&] { ByteMapRun(mapFolder.Path(), marker); });
        if (ratios.empty() && !SameFiles(runFolder.Path(), mapFolder.Path())) {
            state.SkipWithError("the run's files differ from the byte-map sieve's");
            break;
        }
        state.SetIterationTime(run);
        runs.push_back(run);
        ratios.push_back(run / map);
        state.ResumeTiming();
    }
    if (ratios.empty())
        return;
    const double low = *std::min_element(ratios.begin(), ratios.end());
    const double middle = Median(ratios);
    state.counters["run_ms"] = Median(runs) * 1e3;
    state.counters["ratio_min"] = low;
    state.counters["ratio_median"] = middle;
    summary.push_back("a run's CPU time over the byte-map sieve's, marker " + std::to_string(marker) + ": min " +
                      Fixed(low, 2) + ", median " + Fixed(middle, 2) + " (" + std::to_string(ratios.size()) +
                      " pairs)");
}

void AllMarkers(benchmark::internal::Benchmark* b)
{
    for (const std::int64_t marker : {0LL, 1000000LL, 2146000000LL, 10000000000LL, 100000000000LL, 1001990000000LL})
        b->Arg(marker);
}

BENCHMARK(RunAgainstByteMap)->Apply(AllMarkers)->Iterations(25)->UseManualTime()->Unit(benchmark::kMillisecond);

// A run's CPU time far out against near 10^9, every marker's runs in one
// process as a batch's are: the far primes are made by the first run that
// needs them, which is not counted, and shared by the others. Goal: at most
// twice the time near 10^9 at every marker. Also the bytes the process's far
// primes take once a run at the marker has had them. Time: the run's CPU
// time.
void FarRuns(benchmark::State& state)
{
    static double nearTenToTheNine = 0;
    const std::uint64_t marker = Marker(state);
    TemporaryFolder runFolder("bench-run");
    Prepare(runFolder, marker);
    ClaimsIn here = OpenClaimsIn(runFolder.Path());
    const auto oneRun = [&] { OneRun(*here.Claims); };
    CpuOnOwnThread(oneRun);
    std::vector<double> runs;
    for (auto _ : state) {
        std::ofstream(runFolder.Path("ultimo.txt")) << marker;
        const double run = CpuOnOwnThread(oneRun);
        state.SetIterationTime(run);
        runs.push_back(run);
    }
    const double middle = Median(runs);
    if (nearTenToTheNine == 0)
        nearTenToTheNine = middle;
    // Asking for none gives the table as it stands.
    const double farMB = static_cast<double>(FarPrimesUpTo(0, nullptr)->Bytes()) / 1e6;
    state.counters["run_ms"] = middle * 1e3;
    state.counters["over_1e9"] = middle / nearTenToTheNine;
    state.counters["far_primes_MB"] = farMB;
    summary.push_back("a run's CPU time at marker " + std::to_string(marker) + ": median " + Fixed(middle * 1e3, 1) +
                      " ms, " + Fixed(middle / nearTenToTheNine, 2) + " times that near 10^9 (" +
                      std::to_string(runs.size()) + " runs); the far primes take " + Fixed(farMB, 1) + " MB");
}
// Near 10^9 first: the others count against it. Each run claims the
// interval after the last one's, so the runs near the top start a hundred
// intervals below it.
BENCHMARK(FarRuns)
    ->Arg(1000000000)
    ->Arg(1000000000000)
    ->Arg(100000000000000)
    ->Arg(9999999900000000)
    ->Iterations(25)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Hands `take` each block of bytes that the folder check's sieve gives for
// the files of the interval after the marker.
template <class Take>
void PullCheckSieve(Setaccio& sieve, std::uint64_t marker, Take take)
{
    const auto pull = [&] {
        for (std::string_view block; !(block = sieve.Next()).empty();)
            take(block);
    };
    if (marker == 0) {
        sieve.StartPrimeFile();
        pull();
        sieve.StartFirstMillionFile();
    } else {
        sieve.StartIntervalFile(marker);
    }
    pull();
}

// The CPU time of the folder check's sieve giving an interval's bytes against
// a run's writing them, in pairs as above: what the check's sieve costs per
// interval beside the engine, the file's reading and comparison left out.
// One sieve throughout, as a worker of the check keeps its small primes.
// Time: the check's sieve's CPU time.
void CheckSieveAgainstRun(benchmark::State& state)
{
    const std::uint64_t marker = Marker(state);
    TemporaryFolder runFolder("bench-check-sieve");
    Prepare(runFolder, marker);
    ClaimsIn here = OpenClaimsIn(runFolder.Path());
    Setaccio sieve;
    std::string bytes;
    CpuOnOwnThread([&] { PullCheckSieve(sieve, marker, [&](std::string_view block) { bytes += block; }); });
    std::vector<double> sieves;
    std::vector<double> runs;
    std::vector<double> ratios;
    for (auto _ : state) {
        std::size_t size = 0;
        const double sieved =
            CpuOnOwnThread([&] { PullCheckSieve(sieve, marker, [&](std::string_view block) { size += block.size(); }); });
        benchmark::DoNotOptimize(size);
        state.PauseTiming();
        std::ofstream(runFolder.Path("ultimo.txt")) << marker;
        const double run = CpuOnOwnThread([&] { OneRun(*here.Claims); });
        const std::string written =
            marker == 0 ? Bytes(runFolder.Path("numeriPrimi0.txt")) + Bytes(runFolder.Path("Zorlanda0.txt"))
                        : Bytes(runFolder.Path("Zorlanda" + std::to_string(marker + 1) + ".txt"));
        if (ratios.empty() && bytes != written) {
            state.SkipWithError("the check's sieve gives other bytes than the run writes");
            break;
        }
        state.SetIterationTime(sieved);
        sieves.push_back(sieved);
        runs.push_back(run);
        ratios.push_back(sieved / run);
        state.ResumeTiming();
    }
    if (ratios.empty())
        return;
    const double low = *std::min_element(ratios.begin(), ratios.end());
    const double middle = Median(ratios);
    state.counters["sieve_ms"] = Median(sieves) * 1e3;
    state.counters["run_ms"] = Median(runs) * 1e3;
    state.counters["ratio_min"] = low;
    state.counters["ratio_median"] = middle;
    summary.push_back("the check's sieve's CPU time over a run's, marker " + std::to_string(marker) + ": min " +
                      Fixed(low, 2) + ", median " + Fixed(middle, 2) + " (" + Fixed(Median(sieves) * 1e3, 1) +
                      " ms against " + Fixed(Median(runs) * 1e3, 1) + " ms, " + std::to_string(ratios.size()) +
                      " pairs)");
}
BENCHMARK(CheckSieveAgainstRun)->Apply(AllMarkers)->Iterations(25)->UseManualTime()->Unit(benchmark::kMillisecond);
// Far out, where the check's sieve finds millions of small primes, most with
// no multiple in the file.
BENCHMARK(CheckSieveAgainstRun)
    ->Arg(100000000000000)
    ->Arg(9999999900000000)
    ->Iterations(25)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The peak resident memory of a process that makes one run and nothing else.
// Time: that process's CPU time.
void PeakMemoryOfOneRun(benchmark::State& state)
{
    for (auto _ : state) {
        TemporaryFolder folder("bench-peak");
        // The child works in it.
        const CurrentFolder inFolder(folder.Path());
        Prepare(folder, Marker(state));
        char program[] = "/proc/self/exe";
        std::string flag(oneRunFlag);
        char* const argv[] = {program, flag.data(), nullptr};
        pid_t child = 0;
        if (posix_spawn(&child, program, nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("could not start a child run");
            break;
        }
        int status = 0;
        rusage usage{};
        double peakKiB = 0;
        if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
            !(std::ifstream(folder.Path(peakFile)) >> peakKiB)) {
            state.SkipWithError("the child run failed");
            break;
        }
        const auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
        state.SetIterationTime(seconds(usage.ru_utime) + seconds(usage.ru_stime));
        state.counters["peak_MiB"] = peakKiB / 1024;
    }
}
BENCHMARK(PeakMemoryOfOneRun)->Apply(AllMarkers)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
// Far out, where a process makes its far primes.
BENCHMARK(PeakMemoryOfOneRun)
    ->Arg(100000000000000)
    ->Arg(9999999900000000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

double WallSeconds(auto work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Two streams of work side by side over one alone, 2 * one / two in wall
// time, in pairs of one and two streams, at the end of the output under
// `what`. `stream(k)` is stream k of two; `reset()` readies the folder
// before each step. Time: the two streams' wall time.
template <class Stream, class Reset>
void TwoStreamsAtOnce(benchmark::State& state, const std::string& what, Stream stream, Reset reset)
{
    std::vector<double> gains;
    for (auto _ : state) {
        reset();
        const double one = WallSeconds([&] { std::thread(stream, 0).join(); });
        reset();
        const double two = WallSeconds([&] {
            std::thread first(stream, 0);
            std::thread second(stream, 1);
            first.join();
            second.join();
        });
        state.SetIterationTime(two);
        gains.push_back(2 * one / two);
    }
    const double low = *std::min_element(gains.begin(), gains.end());
    const double middle = Median(gains);
    state.counters["gain_min"] = low;
    state.counters["gain_median"] = middle;
    summary.push_back(what + " on tmpfs over one, marker " + std::to_string(Marker(state)) + ": min " +
                      Fixed(low, 2) + ", median " + Fixed(middle, 2) + " (" + std::to_string(gains.size()) +
                      " pairs)");
}

constexpr int RunsInAStream = 8;

// Intervals per second of two streams of runs side by side, as two menu
// commands keep starting them, over those of one stream alone. A stream of
// runs rather than one run each, so that one run's claim and syncs overlap
// the other's sieving as they do in use. On tmpfs, where no run waits for a
// disk, two runs at once show what the two cores give.
void TwoRunsAtOnce(benchmark::State& state)
{
    const std::uint64_t marker = Marker(state);
    TemporaryFolder folder("bench-streams", "/dev/shm");
    Prepare(folder, marker);
    ClaimsIn here = OpenClaimsIn(folder.Path());
    TwoStreamsAtOnce(state, "two streams of runs", [&](int) {
        for (int run = 0; run < RunsInAStream; ++run)
            OneRun(*here.Claims);
    }, [&] { std::ofstream(folder.Path("ultimo.txt")) << marker; });
}
// The streams' sixteen intervals near the top stay within the sieve's range.
BENCHMARK(TwoRunsAtOnce)->Arg(1000000)->Arg(1001980000000)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same for the byte-map sieve, whose runs share nothing but the machine:
// what two cores give work of this kind, the yardstick of the runs' gain.
// The two streams take every other interval, as two streams of runs do.
void TwoByteMapsAtOnce(benchmark::State& state)
{
    const std::uint64_t marker = Marker(state);
    TemporaryFolder folder("bench-map-streams", "/dev/shm");
    TwoStreamsAtOnce(state, "two streams of byte-map sieves", [&](int k) {
        for (int run = 0; run < RunsInAStream; ++run)
            ByteMapRun(folder.Path(), marker + std::uint64_t(2 * run + k) * IntervalSize);
    }, [&] { folder.Empty(); });
}
BENCHMARK(TwoByteMapsAtOnce)->Arg(1000000)->Arg(1001980000000)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && argv[1] == oneRunFlag) {
        std::thread(WorkerEntry, nullptr).join();
        std::ifstream status("/proc/self/status");
        for (std::string field; status >> field;) {
            if (field == "VmHWM:") {
                std::string kib;
                status >> kib;
                std::ofstream(peakFile) << kib;
            }
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const std::string& line : summary)
        std::cout << line << '\n';
    return 0;
}
