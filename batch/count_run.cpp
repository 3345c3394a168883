/*
 * Counts the primes and non-primes in a range by reading the list files of the intervals that it
 * touches. RunCount judges the folder first and stops when a file is absent, then hands one job
 * per interval to the workers. CountInterval leaves each job's count or fault text in the slots of
 * the shared Conteggio, and RunCount reads them after RunJobs returns, in ascending order. One
 * damaged list is enough to withhold the result. Primes are not counted directly: they are what
 * remains of the range.
 */
#include "count_run.h"

#include "folder/file_names.h"
#include "survey/stato_cartella.h"
#include "indicatore_verifica.h"
#include "listed_numbers.h"
#include "parallel_jobs.h"
#include "setaccio.h"
#include "standard_streams.h"
#include "sizes/sizes.h"
#include "terminal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Lines of intervals without a file, before the rest is only counted.
constexpr std::size_t NamedGaps = 10;

// Intervals has to stay ahead of NonPrimes, Faults and Display: members are initialised in the
// order of declaration, and those three take their size from it after the parameter has been moved
// from.
struct Conteggio {
    Conteggio(SistemaFile& files, std::vector<Intervallo> intervals, TrattoNumeri asked, std::size_t workers)
        : Files(files), Intervals(std::move(intervals)), Asked(asked), NonPrimes(Intervals.size()),
          Faults(Intervals.size()), Sieves(workers), Display(Intervals.size(), workers, RedrawingTerminal())
    {
    }

    SistemaFile& Files;
    // The intervals to read, ascending.
    const std::vector<Intervallo> Intervals;
    const TrattoNumeri Asked;
    // One slot per job, as in Faults, so a job writes to places that no other job uses.
    std::vector<std::uint64_t> NonPrimes;
    std::vector<std::string> Faults;
    std::vector<Setaccio> Sieves;
    IndicatoreVerifica Display;
};

// The numbers of the interval that were asked for.
TrattoNumeri Counted(const Intervallo& interval, TrattoNumeri asked)
{
    // Cuts the interval to the range asked for. The two must overlap, or First would end up beyond
    // Last; the intervals that RunCount picks do.
    const TrattoNumeri own = OwnNumbers(interval);
    return {std::max(own.First, asked.First), std::min(own.Last, asked.Last)};
}

void CountInterval(Conteggio& count, std::size_t worker, std::size_t job)
{
    const Intervallo& interval = count.Intervals[job];
    const TrattoNumeri numbers = Counted(interval, count.Asked);
    count.Display.Started(worker, interval);
    // Asked for 0 to 10, the list gives 4, 6, 8, 9 and 10, so listed is 5; 0 and 1 bring the
    // non-primes to 7, which leaves 4 primes.
    std::uint64_t listed = 0;
    count.Faults[job] = CountListed(count.Files, count.Sieves[worker], interval, numbers, listed,
                                    [&](double read) { count.Display.Advanced(worker, read); });
    // The lists hold the non-primes from 4: 0 and 1 are not prime either.
    count.NonPrimes[job] = listed + (numbers.First == 0) + (numbers.First <= 1 && numbers.Last >= 1);
    count.Display.Checked(worker);
}

// Names the intervals without a file, those alike in one line; false when
// every one has its file.
bool SayUnlisted(const StatoCartella& state, const std::vector<Intervallo>& intervals)
{
    // Counts lines, not intervals: a stretch of 500 files absent for the same reason uses up one
    // of the ten.
    std::size_t named = 0;
    std::uint64_t unnamed = 0;
    for (std::size_t i = 0; i < intervals.size();) {
        const Assenza why = Unlisted(state, intervals[i]);
        std::size_t end = i + 1;
        while (end < intervals.size() && Unlisted(state, intervals[end]) == why)
            ++end;
        if (why != Assenza::None && named < NamedGaps) {
            std::fprintf(stderr, "Errore: %s.\n", UnlistedText(why, intervals[i], intervals[end - 1]).c_str());
            ++named;
        } else if (why != Assenza::None) {
            unnamed += end - i;
        }
        i = end;
    }
    if (unnamed > 0)
        std::fprintf(stderr, "Errore: mancano anche i file di altri %llu intervalli.\n",
                     static_cast<unsigned long long>(unnamed));
    // unnamed grows only after ten lines were printed, so named alone tells whether anything is
    // absent.
    return named > 0;
}

std::string Figure(std::uint64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

int RunCount(const RichiestaLotto& request, SistemaFile& files)
{
    StatoCartella state;
    if (const Esito judged = JudgeFolder(files, state); !judged.ok()) {
        std::fprintf(stderr, "Errore: %s.\n", judged.text().c_str());
        return EXIT_FAILURE;
    }
    const TrattoNumeri asked{request.First, request.Last};
    std::vector<Intervallo> intervals;
    // Written with < alone, the condition means up to and including the interval that holds the
    // last number.
    for (Intervallo interval = HoldingInterval(asked.First); !(HoldingInterval(asked.Last) < interval);
         interval = interval.next())
        intervals.push_back(interval);
    if (SayUnlisted(state, intervals))
        return EXIT_FAILURE;

    const std::size_t workers = JobWorkers(request.Parallel, intervals.size());
    Conteggio count(files, intervals, asked, workers);
    if (!RunJobs(intervals.size(), workers, count.Display,
                 [&](std::size_t worker, std::size_t job) { CountInterval(count, worker, job); })) {
        const Esito memory = Esito::failure("impossibile contare i numeri", Esito::Codice::NoMemory);
        std::fprintf(stderr, "Errore: %s.\n", memory.text().c_str());
        return EXIT_FAILURE;
    }
    // Lists every damaged file before giving up, so that one run shows them all.
    bool damaged = false;
    for (std::size_t job = 0; job < intervals.size(); ++job)
        if (!count.Faults[job].empty()) {
            std::fprintf(stderr, "Errore: %s: %s.\n", intervals[job].listFile().c_str(),
                         count.Faults[job].c_str());
            damaged = true;
        }
    if (damaged) {
        std::fputs("--ripara rifà gli intervalli danneggiati.\n", stderr);
        return EXIT_FAILURE;
    }

    std::string table = "da,primi,non primi\n";
    std::uint64_t nonPrimes = 0;
    for (std::size_t job = 0; job < intervals.size(); ++job) {
        // The summary needs the total with or without the table, so it is added before the
        // continue.
        nonPrimes += count.NonPrimes[job];
        if (!request.PerInterval)
            continue;
        const TrattoNumeri numbers = Counted(intervals[job], asked);
        table += std::to_string(numbers.First) + "," +
                 std::to_string(numbers.Last - numbers.First + 1 - count.NonPrimes[job]) + "," +
                 std::to_string(count.NonPrimes[job]) + "\n";
    }
    const std::string summary = "Da " + std::to_string(asked.First) + " a " + std::to_string(asked.Last) + ": " +
                                Figure(asked.Last - asked.First + 1 - nonPrimes, "primo", "primi") + ", " +
                                Figure(nonPrimes, "non primo", "non primi") + ".\n";
    // The table alone on standard output, for a spreadsheet to read.
    if (request.PerInterval) {
        WriteResult(table);
        std::fputs(summary.c_str(), stderr);
    } else {
        WriteResult(summary);
    }
    return EXIT_SUCCESS;
}
