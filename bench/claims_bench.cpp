#include "claims/prenotazioni.h"
#include "folder/file_names.h"
#include "folder/sistema_file.h"
#include "sistema_cronometrato.h"
#include "sizes/sizes.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Claims per second of processes that share one working folder and do
// nothing but claim: each claim writes its interval's list file empty, whole
// as a run writes it, and lets the interval go. The folders given are filled
// beforehand with list files below the marker (bench/prefilled_folder.sh),
// which a claim never lists, so that their count shows what a large folder
// costs the file system's lookups alone.
//
// A round claims a few thousand intervals above the folders' marker, fewer
// than fast claims take in the time given: the processes claim in rounds,
// and between rounds the folder goes back to its marker, removing the
// round's list files alone. Only the
// rounds' wall time counts. With --calls, each process times the seam's
// calls too, which tells where a claim's time goes.

namespace {

using Clock = std::chrono::steady_clock;

// Where bench/prefilled_folder.sh leaves the marker, and where each round
// starts again.
constexpr std::uint64_t StartMarker = 1000000000000;
// The intervals a round may claim.
constexpr std::uint64_t RoundIntervals = 1800;

void Fail(const std::string& what)
{
    std::cerr << "claims_bench: " << what << '\n';
    std::exit(1);
}

// What a process tells of one round: its claims, and the seconds it spent
// in each of the three steps of one.
struct Round {
    std::uint64_t Claims = 0;
    double Seconds = 0;
    double Claiming = 0;
    double Writing = 0;
    double Finishing = 0;
    // Where the seam's calls are timed.
    ConteggiChiamate Calls{};
    bool Failed = false;
};

double Since(Clock::time_point& from)
{
    const auto now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - from).count();
    from = now;
    return seconds;
}

void WriteAll(int fd, const void* data, std::size_t size)
{
    if (write(fd, data, size) != static_cast<ssize_t>(size))
        Fail("a pipe between the processes broke");
}

bool ReadAll(int fd, void* data, std::size_t size)
{
    return read(fd, data, size) == static_cast<ssize_t>(size);
}

// Claims until the time is up or no interval is left, and says how many.
Round ClaimFor(Prenotazioni& claims, double seconds)
{
    Round round;
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::duration<double>(seconds);
    const RichiestaIntervallo request{numero::fromUnsigned(StartMarker + (RoundIntervals - 1) * IntervalSize)};
    std::vector<VoceEstranea> strays;
    for (auto step = start; step < deadline;) {
        Prenotazione claim;
        const Esito claimed = claims.Claim(request, claim, strays);
        round.Claiming += Since(step);
        if (claimed.code() == Esito::Codice::Reached || claimed.code() == Esito::Codice::Pending)
            break;
        Esito status = claimed;
        if (status.ok())
            status = claims.Folder().WriteListFile(claim.Interval.first(), nullptr, false);
        round.Writing += Since(step);
        if (status.ok())
            status = claims.Finish(claim);
        round.Finishing += Since(step);
        if (!status.ok()) {
            std::cerr << "claims_bench: " << status.text() << '\n';
            round.Failed = true;
            break;
        }
        ++round.Claims;
    }
    round.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return round;
}

// A process of its own, which claims in the folder each time the parent
// sends it the seconds of a round, and ends when it sends none.
struct Claimant {
    pid_t Pid = 0;
    int Orders = -1;
    int Reports = -1;
};

Claimant StartClaimant(const std::string& folder, bool timeCalls)
{
    int orders[2];
    int reports[2];
    if (pipe(orders) != 0 || pipe(reports) != 0)
        Fail("no pipe");
    const pid_t pid = fork();
    if (pid < 0)
        Fail("no fork");
    if (pid > 0) {
        close(orders[0]);
        close(reports[1]);
        return {pid, orders[1], reports[0]};
    }
    close(orders[1]);
    close(reports[0]);
    // Opened in the process itself, as each process of a batch opens it.
    std::unique_ptr<SistemaFile> files;
    if (const Esito opened = OpenFolder(folder, files); !opened.ok())
        Fail(opened.text());
    SistemaCronometrato timed(*files);
    Prenotazioni claims(timeCalls ? timed : *files);
    for (double seconds = 0; ReadAll(orders[0], &seconds, sizeof seconds) && seconds > 0;) {
        timed.Counts = {};
        Round round = ClaimFor(claims, seconds);
        round.Calls = timed.Counts;
        WriteAll(reports[1], &round, sizeof round);
    }
    std::_Exit(0);
}

// The folder as a round finds it: its marker, and none of the list files or
// records that claims made, even those of a run of this program cut short.
void PutBack(const std::filesystem::path& folder)
{
    for (std::uint64_t k = 0; k < RoundIntervals; ++k)
        std::filesystem::remove(folder / Intervallo(numero::fromUnsigned(StartMarker + k * IntervalSize)).listFile());
    for (const auto& entry : std::filesystem::directory_iterator(folder / RecordsFolderName()))
        std::filesystem::remove_all(entry.path());
    std::ofstream(folder / MarkerFileName()) << StartMarker;
}

// The claims per second of processes claiming at once, and the mean
// microseconds of a claim's steps in one process.
struct Figures {
    double PerSecond = 0;
    double Claiming = 0;
    double Writing = 0;
    double Finishing = 0;
    // Where timed, each of the seam's calls: how many a claim makes and its
    // microseconds in them.
    struct Calls {
        Chiamata Call;
        double PerClaim = 0;
        double Micro = 0;
    };
    std::vector<Calls> Calls;
};

// Those of `processes` processes claiming at once for about `seconds`, in
// as many rounds as it takes.
Figures Measure(const std::filesystem::path& folder, int processes, double seconds, bool timeCalls)
{
    std::vector<Claimant> claimants;
    for (int k = 0; k < processes; ++k)
        claimants.push_back(StartClaimant(folder, timeCalls));
    std::uint64_t claims = 0;
    double spent = 0;
    Round steps;
    while (spent < seconds) {
        PutBack(folder);
        const double left = seconds - spent;
        for (const Claimant& claimant : claimants)
            WriteAll(claimant.Orders, &left, sizeof left);
        double longest = 0;
        std::uint64_t made = 0;
        for (const Claimant& claimant : claimants) {
            Round round;
            if (!ReadAll(claimant.Reports, &round, sizeof round) || round.Failed)
                Fail("a claiming process failed");
            made += round.Claims;
            longest = std::max(longest, round.Seconds);
            steps.Claiming += round.Claiming;
            steps.Writing += round.Writing;
            steps.Finishing += round.Finishing;
            for (std::size_t c = 0; c < round.Calls.size(); ++c) {
                steps.Calls[c].Calls += round.Calls[c].Calls;
                steps.Calls[c].Seconds += round.Calls[c].Seconds;
            }
        }
        if (made == 0)
            Fail("a round made no claim in " + folder.string());
        claims += made;
        spent += longest;
    }
    // Told in words rather than by the pipe's end: each later process holds
    // the earlier ones' pipes too.
    const double none = 0;
    for (const Claimant& claimant : claimants) {
        WriteAll(claimant.Orders, &none, sizeof none);
        close(claimant.Orders);
        close(claimant.Reports);
        waitpid(claimant.Pid, nullptr, 0);
    }
    PutBack(folder);
    const double micro = 1e6 / static_cast<double>(claims);
    Figures figures{static_cast<double>(claims) / spent, steps.Claiming * micro, steps.Writing * micro,
                    steps.Finishing * micro, {}};
    for (std::size_t c = 0; c < steps.Calls.size(); ++c)
        if (steps.Calls[c].Calls > 0)
            figures.Calls.push_back({static_cast<Chiamata>(c),
                                     static_cast<double>(steps.Calls[c].Calls) / static_cast<double>(claims),
                                     steps.Calls[c].Seconds * micro});
    std::sort(figures.Calls.begin(), figures.Calls.end(),
              [](const auto& a, const auto& b) { return a.Micro > b.Micro; });
    return figures;
}

// A claim's microseconds in each of the seam's calls, the most first, and
// in its own code and pauses between them.
void ReportCalls(const Figures& figures)
{
    double inCalls = 0;
    std::cout << "           per claim:";
    for (const auto& calls : figures.Calls) {
        inCalls += calls.Micro;
        std::cout << ' ' << ChiamataName(calls.Call) << ' ' << std::setprecision(1) << calls.PerClaim << "x "
                  << std::setprecision(0) << calls.Micro << " us,";
    }
    std::cout << " between calls " << figures.Claiming + figures.Writing + figures.Finishing - inCalls << " us\n";
}

// As nproc counts them: those this process may run on.
int Cores()
{
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

std::string Load()
{
    std::ifstream in("/proc/loadavg");
    std::string one;
    std::string five;
    std::string fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

std::vector<int> ParseCounts(const std::string& text)
{
    std::vector<int> counts;
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        counts.push_back(std::stoi(item));
    if (counts.empty() || *std::min_element(counts.begin(), counts.end()) < 1)
        Fail("--processes wants counts of 1 or more, comma-separated");
    return counts;
}

std::size_t Entries(const std::filesystem::path& folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

void Report(const std::filesystem::path& folder, const std::vector<int>& counts, double seconds, bool timeCalls)
{
    const int cores = Cores();
    std::filesystem::create_directories(folder / RecordsFolderName());
    PutBack(folder);
    std::cout << folder.string() << ": " << Entries(folder) - 1 << " entries beside the records' folder, marker "
              << StartMarker << ", " << cores << " cores\n"
              << "processes  claims/s  ratio to 1  goal  us in Claim  WriteListFile  Finish  load before (1, 5, 15 min)"
              << std::endl;
    double one = 0;
    for (const int processes : counts) {
        const std::string load = Load();
        const Figures figures = Measure(folder, processes, seconds, timeCalls);
        if (processes == 1)
            one = figures.PerSecond;
        std::cout << std::fixed << std::setprecision(0) << std::setw(9) << processes << std::setw(10)
                  << figures.PerSecond;
        if (one > 0)
            std::cout << std::setprecision(2) << std::setw(12) << figures.PerSecond / one << std::setw(6)
                      << 0.5 * std::min(processes, cores);
        else
            std::cout << std::setw(18) << "";
        std::cout << std::setprecision(0) << std::setw(13) << figures.Claiming << std::setw(15) << figures.Writing
                  << std::setw(8) << figures.Finishing << "  " << load << '\n';
        if (timeCalls)
            ReportCalls(figures);
        std::cout << std::flush;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    double seconds = 3;
    std::vector<int> counts{1, 2, 4, 8, 16};
    bool timeCalls = false;
    std::vector<std::filesystem::path> folders;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (arg == "--processes" && i + 1 < argc)
            counts = ParseCounts(argv[++i]);
        else if (arg == "--calls")
            timeCalls = true;
        else if (arg.starts_with("--"))
            Fail("usage: claims_bench [--seconds S] [--processes 1,2,4,8,16] [--calls] FOLDER...");
        else
            folders.push_back(std::filesystem::absolute(arg));
    }
    if (folders.empty() || !(seconds > 0))
        Fail("usage: claims_bench [--seconds S] [--processes 1,2,4,8,16] [--calls] FOLDER...");
    for (const auto& folder : folders)
        Report(folder, counts, seconds, timeCalls);
    return 0;
}
