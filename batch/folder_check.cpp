#include "folder_check.h"

#include "folder/cartella.h"
#include "folder/file_names.h"
#include "folder/scheda_prenotazione.h"
#include "indicatore_verifica.h"
#include "list_comparison.h"
#include "lists/element.h"
#include "progress_line.h"
#include "run/crivello.h"
#include "run/posto_esecuzione.h"
#include "run/proprietario.h"
#include "sizes/sizes.h"
#include "terminal.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace {

constexpr std::uint64_t IntervalLength = IntervalSize;
// The share of an interval's check that its sieve takes, for the progress
// line; the comparison with its file takes the rest.
constexpr double SieveShare = 0.8;

std::uint64_t Exact(const numero& n)
{
    return static_cast<std::uint64_t>(n.high) * numero::LimbBase + static_cast<std::uint64_t>(n.low);
}

numero Number(std::uint64_t n)
{
    return numero(static_cast<int>(n / numero::LimbBase), static_cast<int>(n % numero::LimbBase));
}

std::string Range(std::uint64_t first, std::uint64_t last)
{
    return "da " + std::to_string(first) + " a " + std::to_string(last);
}

// What the folder holds, by name.
struct Ricognizione {
    std::string PrimeFile;
    bool PrimeFilePresent = false;
    bool NonPrimeFilePresent = false;
    // The intervals after these markers have a file, or records: the
    // highest generation of each stands for it.
    std::set<std::uint64_t> Files;
    std::map<std::uint64_t, std::uint64_t> Records;
    // List files of intervals past the sieve's reach, which no run writes.
    std::vector<std::pair<std::string, std::uint64_t>> Beyond;
};

Ricognizione Look(const std::vector<std::string>& names)
{
    Ricognizione survey;
    survey.PrimeFile = ListFileName(numero(0), true);
    for (const std::string& name : names) {
        numero n;
        bool primeList = false;
        if (ParseListFileName(name, n, primeList) && !primeList) {
            if (n == numero(0))
                survey.NonPrimeFilePresent = true;
            else if (n > LastSievableMarker() + numero(1))
                survey.Beyond.emplace_back(name, Exact(n) - 1);
            else
                survey.Files.insert(Exact(n) - 1);
        } else if (ParseListFileName(name, n, primeList) && n == numero(0)) {
            survey.PrimeFilePresent = true;
        } else if (std::uint64_t generation = 0; ParseClaimRecordName(name, n, generation)) {
            std::uint64_t& highest = survey.Records[Exact(n)];
            highest = std::max(highest, generation);
        }
    }
    // Read under either first letter, as the engine reads it.
    const std::string capital = CapitalPrimeFileName(numero(0));
    if (!survey.PrimeFilePresent && std::find(names.begin(), names.end(), capital) != names.end()) {
        survey.PrimeFile = capital;
        survey.PrimeFilePresent = true;
    }
    return survey;
}

// Marked so, or held by a process of this machine that is gone: not seen,
// and its lock free, as the system may hide other users' processes. A
// record that cannot be read counts as its run's, as the claims count it.
bool LeftToRedo(SistemaFile& files, const IdProcesso& me, const std::string& name)
{
    std::unique_ptr<FileAperto> file;
    char text[4096];
    std::size_t size = 0;
    if (!files.OpenForReading(name, false, file).ok() || !file->Read(text, sizeof text, size).ok())
        return false;
    const SchedaPrenotazione record = ParseRecord(std::string_view(text, size));
    const IdProcesso& owner = record.Owner;
    if (record.Left)
        return true;
    bool running = true;
    if (!record.Named || owner.Host != me.Host || owner.Boot != me.Boot || owner.PidSpace != me.PidSpace ||
        !files.Running(owner, running).ok() || running)
        return false;
    // Locking writes nothing to the folder.
    std::unique_ptr<FileAperto> locked;
    return files.OpenForUpdate(name, false, locked).ok() && locked->Lock(false).ok();
}

// The engine's reports of its sieve, as a share of the interval's check.
class ProprietarioVerifica : public Proprietario {
public:
    ProprietarioVerifica(IndicatoreVerifica& display, std::size_t worker) : Display(display), Worker(worker) {}

    void ReportProgress(numero, numero end, numero progress) override
    {
        const std::uint64_t marker = Exact(end) - IntervalLength;
        const std::uint64_t sieved = (Exact(progress) + IntervalLength - marker % IntervalLength) % IntervalLength;
        Display.Advanced(Worker, SieveShare * static_cast<double>(sieved) / IntervalLength);
    }

    void ReportFailure(stringa) override {}

private:
    IndicatoreVerifica& Display;
    const std::size_t Worker;
};

struct Verifica {
    Verifica(SistemaFile& files, const Ricognizione& found, std::vector<std::uint64_t> intervals, std::size_t workers)
        : Files(files), Found(found), Intervals(std::move(intervals)), Damaged(Intervals.size()),
          Checked(Intervals.size()), Display(Intervals.size(), workers, RedrawingTerminal())
    {
    }

    SistemaFile& Files;
    const Ricognizione& Found;
    // The markers of the intervals to check, ascending.
    std::vector<std::uint64_t> Intervals;
    std::vector<std::vector<FileDanneggiato>> Damaged;
    std::vector<std::uint64_t> Checked;
    IndicatoreVerifica Display;
    std::atomic<std::size_t> Next{0};
    std::mutex Mutex;
    std::condition_variable Done;
    std::size_t Working = 0;
};

void CheckFile(Verifica& check, std::size_t worker, std::size_t job, const std::string& name, const _myElement* list)
{
    const std::string fault = ListFileFault(check.Files, name, list, [&](double compared) {
        check.Display.Advanced(worker, SieveShare + (1 - SieveShare) * compared);
    });
    ++check.Checked[job];
    if (!fault.empty())
        check.Damaged[job].push_back(FileDanneggiato{name, fault, check.Intervals[job]});
}

// One worker's intervals, one after another, while any is left. A worker
// holds one interval's list at a time.
void Work(Verifica& check, std::size_t worker)
{
    ProprietarioVerifica owner(check.Display, worker);
    Crivello engine(check.Files);
    engine.SetOwner(&owner);
    for (std::size_t job; (job = check.Next++) < check.Intervals.size();) {
        const std::uint64_t marker = check.Intervals[job];
        check.Display.Started(worker, marker);
        if (marker == 0) {
            engine.ComputeFirstMillion();
            CheckFile(check, worker, job, check.Found.PrimeFile, engine.Primes);
            if (check.Found.NonPrimeFilePresent)
                CheckFile(check, worker, job, ListFileName(numero(0), false), engine.NonPrimes);
            FreeList(engine.NonPrimes, engine.NonPrimesTail);
            engine.NonPrimes = engine.NonPrimesTail = nullptr;
        } else {
            _myElement* first = nullptr;
            _myElement* last = nullptr;
            engine.SieveAfter(Number(marker), first, last);
            CheckFile(check, worker, job, ListFileName(Number(marker + 1), false), first);
            FreeList(first, last);
        }
        check.Display.Checked(worker);
    }
    const std::lock_guard lock(check.Mutex);
    --check.Working;
    check.Done.notify_one();
}

}  // namespace

std::vector<TrattoNumeri> Uncovered(std::vector<TrattoNumeri> covered, std::uint64_t from, std::uint64_t to)
{
    std::sort(covered.begin(), covered.end(),
              [](const TrattoNumeri& a, const TrattoNumeri& b) { return a.First < b.First; });
    std::vector<TrattoNumeri> gaps;
    std::uint64_t next = from;
    for (const TrattoNumeri& range : covered) {
        if (next > to)
            break;
        if (range.First > next)
            gaps.push_back({next, std::min(range.First - 1, to)});
        next = std::max(next, range.Last + 1);
    }
    if (next <= to)
        gaps.push_back({next, to});
    return gaps;
}

std::vector<numero> RapportoCartella::Redo() const
{
    std::set<std::uint64_t> markers;
    for (const FileDanneggiato& damaged : Damaged)
        if (damaged.Marker <= Exact(LastSievableMarker()))
            markers.insert(damaged.Marker);
    // The intervals that runs claim from where each gap starts; the first
    // million's is the interval after 0.
    for (const TrattoNumeri& gap : Gaps)
        for (std::uint64_t m = gap.First <= IntervalLength ? 0 : gap.First - 1; m < gap.Last; m += IntervalLength)
            markers.insert(m);
    std::vector<numero> redo;
    for (const std::uint64_t m : markers)
        redo.push_back(Number(m));
    return redo;
}

bool RapportoCartella::LeftToUser() const
{
    return !MarkerFault.empty() || std::any_of(Damaged.begin(), Damaged.end(), [](const FileDanneggiato& damaged) {
               return damaged.Marker > Exact(LastSievableMarker());
           });
}

Esito CheckFolder(SistemaFile& files, std::uint64_t parallel, RapportoCartella& report)
{
    report = RapportoCartella();
    // The marker first: a run creates its interval's record before it moves
    // the marker past it, and keeps it until its file is in place, so the
    // listing holds the record or the file of every interval up to it.
    numero marker;
    if (const Esito read = Cartella(files).ReadMarker(marker); !read.ok())
        report.MarkerFault = read.text();
    else if (marker > LastSievableMarker() + numero(IntervalSize))
        report.MarkerFault = MarkerFileName() + " segna " + marker.toText().text() +
                             ", oltre l'ultimo intervallo che il crivello calcola";
    else
        report.Marker = Exact(marker);

    std::vector<std::string> names;
    if (const Esito listed = files.List(names); !listed.ok())
        return Esito::failure("impossibile leggere la cartella", listed);
    const Ricognizione found = Look(names);

    for (const auto& [name, m] : found.Beyond) {
        ++report.Checked;
        report.Damaged.push_back({name, "oltre l'ultimo intervallo che il crivello calcola, va tolto a mano", m});
    }

    // Without it, no record counts as left by a process that is gone.
    IdProcesso me;
    files.ThisProcess(me);
    std::vector<std::uint64_t> intervals;
    std::vector<TrattoNumeri> covered;
    for (const auto& [m, generation] : found.Records) {
        const std::string record = ClaimRecordName(Number(m), generation);
        (LeftToRedo(files, me, record) ? report.Left : report.InFlight).push_back({m, record});
        covered.push_back({m + 1, m + IntervalLength});
    }
    if (report.Marker > 0 || found.PrimeFilePresent || found.NonPrimeFilePresent) {
        if (!found.Records.contains(0))
            intervals.push_back(0);
        if (found.NonPrimeFilePresent)
            covered.push_back({1, IntervalLength});
    }
    for (const std::uint64_t m : found.Files) {
        if (!found.Records.contains(m))
            intervals.push_back(m);
        covered.push_back({m + 1, m + IntervalLength});
    }
    if (report.MarkerFault.empty())
        report.Gaps = Uncovered(covered, 4, report.Marker);

    const std::size_t workers = std::min<std::uint64_t>({parallel, intervals.size(), RunSlotCount()});
    Verifica check(files, found, intervals, workers);
    std::vector<std::thread> threads;
    for (std::size_t worker = 0; worker < workers; ++worker) {
        const std::lock_guard lock(check.Mutex);
        try {
            threads.emplace_back(Work, std::ref(check), worker);
            ++check.Working;
        } catch (const std::system_error&) {
            break;
        }
    }
    if (threads.empty() && !intervals.empty()) {
        ++check.Working;
        Work(check, 0);
    }
    for (std::unique_lock lock(check.Mutex); check.Working > 0;) {
        check.Done.wait_for(lock, std::chrono::milliseconds(250));
        lock.unlock();
        check.Display.Redraw();
        lock.lock();
    }
    for (std::thread& thread : threads)
        thread.join();
    check.Display.Finish();

    for (std::size_t job = 0; job < intervals.size(); ++job) {
        report.Checked += check.Checked[job];
        report.Damaged.insert(report.Damaged.end(), check.Damaged[job].begin(), check.Damaged[job].end());
    }
    return Esito();
}

std::string ReportText(const RapportoCartella& report)
{
    std::string text = report.MarkerFault.empty() ? MarkerFileName() + ": intervalli richiesti fino a " +
                                                        std::to_string(report.Marker) + ".\n"
                                                  : report.MarkerFault + ".\n";
    text += "File controllati: " + std::to_string(report.Checked) +
            ", integri: " + std::to_string(report.Checked - report.Damaged.size()) +
            ", danneggiati: " + std::to_string(report.Damaged.size()) +
            ", buchi: " + std::to_string(report.Gaps.size()) +
            ", in corso: " + std::to_string(report.InFlight.size()) +
            ", da rifare: " + std::to_string(report.Left.size()) + ".\n";
    for (const FileDanneggiato& damaged : report.Damaged)
        text += damaged.Name + ": " + damaged.Fault + ".\n";
    for (const TrattoNumeri& gap : report.Gaps)
        text += "Buco: nessun file contiene i numeri " + Range(gap.First, gap.Last) + ".\n";
    for (const IntervalloRegistrato& in : report.InFlight)
        text += "In corso: l'intervallo " + IntervalName(in.Marker) + " (" + in.Record +
                "); se nessuno ci lavora piu', una prossima esecuzione lo rifara'.\n";
    for (const IntervalloRegistrato& left : report.Left)
        text += "Da rifare: l'intervallo " + IntervalName(left.Marker) + " (" + left.Record +
                "); una prossima esecuzione lo rifara'.\n";
    if (!report.MarkerFault.empty())
        text += MarkerFileName() + " va corretto a mano: deve contenere solo l'ultimo numero dell'ultimo "
                "intervallo richiesto.\n";
    else if (report.Sound())
        text += "La cartella e' integra.\n";
    return text;
}
