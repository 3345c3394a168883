#include "byte_map_sieve.h"
#include "crivello.h"
#include "page_sieve.h"
#include "temporary_folder.h"

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>

// A run of the engine against a plain byte-map sieve that writes the same
// bytes for the same interval, at markers from the first million to the top
// of the engine's range. Marker 0 is the first run, which computes the first
// million.

extern char** environ;

namespace {

// Given to this program, it makes one run in its working folder, writes its
// peak resident memory in KiB to the file peakFile and ends. Read from the
// process itself: the figure the kernel gives the parent carries over the
// parent's own peak.
constexpr std::string_view oneRunFlag = "--one-run";
constexpr const char* peakFile = "peak.txt";

// The folder as a run from this marker finds it.
void Prepare(std::uint64_t marker)
{
    if (marker >= IntervalSize)
        WriteFirstPrimeFile();
    std::ofstream("ultimo.txt") << marker;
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

void OneRun()
{
    WorkerEntry(nullptr);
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

// Time: the CPU time of the run's thread. Counters: that time and the
// byte-map sieve's, each on its own thread in a fresh folder, and their ratio.
void RunAgainstByteMap(benchmark::State& state)
{
    const std::uint64_t marker = Marker(state);
    double runSeconds = 0;
    double mapSeconds = 0;
    bool checked = false;
    for (auto _ : state) {
        state.PauseTiming();
        {
            TemporaryFolder runFolder("bench-run");
            Prepare(marker);
            state.ResumeTiming();
            const double run = CpuOnOwnThread(OneRun);
            state.PauseTiming();
            TemporaryFolder mapFolder("bench-map");
            const double map = CpuOnOwnThread([&] { ByteMapRun(marker); });
            if (!checked && !SameFiles(runFolder.Path(), mapFolder.Path())) {
                state.SkipWithError("the run's files differ from the byte-map sieve's");
                break;
            }
            checked = true;
            state.SetIterationTime(run);
            runSeconds += run;
            mapSeconds += map;
        }
        state.ResumeTiming();
    }
    state.counters["run_ms"] = benchmark::Counter(runSeconds * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["map_ms"] = benchmark::Counter(mapSeconds * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = mapSeconds > 0 ? runSeconds / mapSeconds : 0;
}

void AllMarkers(benchmark::internal::Benchmark* b)
{
    for (const std::int64_t marker : {0LL, 1000000LL, 2146000000LL, 10000000000LL, 100000000000LL, 1001990000000LL})
        b->Arg(marker);
}

BENCHMARK(RunAgainstByteMap)
    ->Apply(AllMarkers)
    ->UseManualTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// The peak resident memory of a process that makes one run and nothing else.
// Time: that process's CPU time.
void PeakMemoryOfOneRun(benchmark::State& state)
{
    for (auto _ : state) {
        TemporaryFolder folder("bench-peak");
        Prepare(Marker(state));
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
            !(std::ifstream(peakFile) >> peakKiB)) {
            state.SkipWithError("the child run failed");
            break;
        }
        const auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
        state.SetIterationTime(seconds(usage.ru_utime) + seconds(usage.ru_stime));
        state.counters["peak_MiB"] = peakKiB / 1024;
    }
}
BENCHMARK(PeakMemoryOfOneRun)->Apply(AllMarkers)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

double WallSeconds(auto work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Intervals per second of two streams of runs side by side, as two menu
// commands keep starting them, over those of one stream alone. A stream of
// runs rather than one run each, so that one run's claim and syncs overlap
// the other's sieving as they do in use. Time: the two streams' wall time.
void TwoRunsAtOnce(benchmark::State& state)
{
    constexpr int runsInAStream = 8;
    const auto stream = [] {
        for (int run = 0; run < runsInAStream; ++run)
            OneRun();
    };
    double oneSeconds = 0;
    double twoSeconds = 0;
    for (auto _ : state) {
        double one = 0;
        double two = 0;
        {
            TemporaryFolder folder("bench-one");
            Prepare(Marker(state));
            one = WallSeconds([&] { std::thread(stream).join(); });
        }
        {
            TemporaryFolder folder("bench-two");
            Prepare(Marker(state));
            two = WallSeconds([&] {
                std::thread first(stream);
                std::thread second(stream);
                first.join();
                second.join();
            });
        }
        state.SetIterationTime(two);
        oneSeconds += one;
        twoSeconds += two;
    }
    state.counters["one_ms"] = benchmark::Counter(oneSeconds * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["two_ms"] = benchmark::Counter(twoSeconds * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["throughput"] = twoSeconds > 0 ? 2 * oneSeconds / twoSeconds : 0;
}
// The streams' sixteen intervals near the top stay within the sieve's range.
BENCHMARK(TwoRunsAtOnce)->Arg(1000000)->Arg(1001980000000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && argv[1] == oneRunFlag) {
        std::thread(OneRun).join();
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
    return 0;
}
