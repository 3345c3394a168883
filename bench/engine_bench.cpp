#include "crivello.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// Each run in a fresh temporary folder, against a plain byte-map sieve that
// writes the same bytes for the same interval.

namespace {

class FreshFolder {
public:
    FreshFolder() : folder_(std::filesystem::temp_directory_path() / ("zorlanda-bench-" + std::to_string(getpid())))
    {
        previous_ = std::filesystem::current_path();
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
    }
    ~FreshFolder()
    {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }

private:
    std::filesystem::path folder_;
    std::filesystem::path previous_;
};

// Flags of [from, to]: true for a prime.
std::vector<bool> PrimeFlags(std::uint64_t from, std::uint64_t to)
{
    std::uint64_t root = 1;
    while ((root + 1) * (root + 1) <= to)
        ++root;
    std::vector<bool> small(root + 1, true);
    std::vector<bool> flags(to - from + 1, true);
    for (std::uint64_t n = from; n < 2 && n <= to; ++n)
        flags[n - from] = false;
    for (std::uint64_t p = 2; p <= root; ++p) {
        if (!small[p])
            continue;
        for (std::uint64_t m = p * p; m <= root; m += p)
            small[m] = false;
        for (std::uint64_t m = std::max(p * p, (from + p - 1) / p * p); m <= to; m += p)
            flags[m - from] = false;
    }
    return flags;
}

void WriteSelected(const char* name, const std::vector<bool>& flags, std::uint64_t from, bool primes)
{
    const int fd = open(name, O_WRONLY | O_CREAT | O_APPEND, 0666);
    std::vector<char> buffer;
    buffer.reserve(1 << 16);
    char text[24];
    int count = 0;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        if (flags[i] != primes || from + i < (primes ? 2 : 4))
            continue;
        char* end = std::to_chars(text, text + sizeof text, from + i).ptr;
        buffer.insert(buffer.end(), text + 0, end);
        buffer.push_back('\t');
        if (++count % 10 == 0) {
            buffer.push_back('\r');
            buffer.push_back('\n');
        }
        if (buffer.size() > (1 << 16) - 64) {
            benchmark::DoNotOptimize(write(fd, buffer.data(), buffer.size()));
            buffer.clear();
        }
    }
    benchmark::DoNotOptimize(write(fd, buffer.data(), buffer.size()));
    close(fd);
}

void PreparePrimeFile()
{
    WriteSelected("numeriPrimi0.txt", PrimeFlags(0, 1000999), 0, true);
}

// Times `work` alone, each time in a fresh folder that `prepare` sets up.
template <class Prepare, class Work>
void TimeInFreshFolders(benchmark::State& state, Prepare prepare, Work work)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            FreshFolder folder;
            prepare();
            state.ResumeTiming();
            work();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

void EngineRun(benchmark::State& state)
{
    const std::uint64_t marker = static_cast<std::uint64_t>(state.range(0));
    TimeInFreshFolders(
        state,
        [&] {
            if (marker >= 1000000)
                PreparePrimeFile();
            std::ofstream("ultimo.txt") << marker;
        },
        // On a thread of its own, as every run is, with its own nodes.
        [] { std::thread(WorkerEntry, nullptr).join(); });
}
BENCHMARK(EngineRun)->Arg(0)->Arg(1000000)->Arg(2146000000)->Unit(benchmark::kMillisecond)->UseRealTime();

void ByteMapBaseline(benchmark::State& state)
{
    const std::uint64_t marker = static_cast<std::uint64_t>(state.range(0));
    TimeInFreshFolders(state, [] {}, [&] {
        if (marker == 0) {
            const auto flags = PrimeFlags(0, 1000999);
            WriteSelected("numeriPrimi0.txt", flags, 0, true);
            WriteSelected("Zorlanda0.txt", std::vector<bool>(flags.begin(), flags.end() - 1), 0, false);
        } else {
            const std::string name = "Zorlanda" + std::to_string(marker + 1) + ".txt";
            WriteSelected(name.c_str(), PrimeFlags(marker, marker + 1000999), marker, false);
        }
    });
}
BENCHMARK(ByteMapBaseline)->Arg(0)->Arg(1000000)->Arg(2146000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
