#include "folder_check.h"

#include "folder/cartella.h"
#include "folder/file_names.h"
#include "indicatore_verifica.h"
#include "list_comparison.h"
#include "parallel_jobs.h"
#include "setaccio.h"
#include "terminal.h"

#include <algorithm>
#include <utility>

namespace {

std::string Range(std::uint64_t first, std::uint64_t last)
{
    return "da " + std::to_string(first) + " a " + std::to_string(last);
}

struct Verifica {
    Verifica(SistemaFile& files, const StatoCartella& found, std::vector<Intervallo> intervals, std::size_t workers)
        : Files(files), Found(found), Intervals(std::move(intervals)), Damaged(Intervals.size()),
          Checked(Intervals.size()), Sieves(workers), Display(Intervals.size(), workers, RedrawingTerminal())
    {
    }

    SistemaFile& Files;
    const StatoCartella& Found;
    // The intervals to check, ascending.
    std::vector<Intervallo> Intervals;
    std::vector<std::vector<FileDanneggiato>> Damaged;
    std::vector<std::uint64_t> Checked;
    // A worker's sieve holds one block of an interval's expected bytes at a
    // time.
    std::vector<Setaccio> Sieves;
    IndicatoreVerifica Display;
};

// Which file stands under the name before it is compared: a run that does
// the interval again meanwhile puts another in place, which a repair then
// leaves as it is.
std::optional<ImprontaFile> StampOf(SistemaFile& files, const std::string& name)
{
    std::unique_ptr<FileAperto> file;
    ImprontaFile stamp;
    if (files.OpenForReading(name, false, file).ok() && file->Stamp(stamp).ok())
        return stamp;
    return std::nullopt;
}

void CheckFile(Verifica& check, std::size_t worker, std::size_t job, const std::string& name)
{
    const std::optional<ImprontaFile> stamp = StampOf(check.Files, name);
    const std::string fault = ListFileFault(check.Files, name, check.Sieves[worker],
                                            [&](double compared) { check.Display.Advanced(worker, compared); });
    ++check.Checked[job];
    if (!fault.empty())
        check.Damaged[job].push_back(FileDanneggiato{name, fault, check.Intervals[job], stamp});
}

void CheckInterval(Verifica& check, std::size_t worker, std::size_t job)
{
    Setaccio& expected = check.Sieves[worker];
    const Intervallo& interval = check.Intervals[job];
    check.Display.Started(worker, interval);
    if (interval.firstMillion()) {
        const std::string primeFile =
            check.Found.PrimeFile.empty() ? ListFileName(numero(0), true) : check.Found.PrimeFile;
        expected.StartPrimeFile();
        CheckFile(check, worker, job, primeFile);
        if (check.Found.NonPrimeFile) {
            expected.StartFirstMillionFile();
            CheckFile(check, worker, job, ListFileName(numero(0), false));
        }
    } else {
        expected.StartIntervalFile(interval.marker().toUnsigned());
        CheckFile(check, worker, job, interval.listFile());
    }
    check.Display.Checked(worker);
}

}  // namespace

std::vector<Rifacimento> RapportoCartella::Redo() const
{
    std::vector<Rifacimento> redo;
    for (const Intervallo& interval : IntervalsHolding(State.Gaps))
        redo.push_back({interval, interval.listFile(), std::nullopt});
    for (const FileDanneggiato& damaged : Damaged)
        redo.push_back({damaged.Interval, damaged.Name, damaged.Stamp});
    const auto byInterval = [](const Rifacimento& a, const Rifacimento& b) { return a.Interval < b.Interval; };
    std::stable_sort(redo.begin(), redo.end(), byInterval);
    // The first million's two files are one interval: done again once.
    redo.erase(std::unique(redo.begin(), redo.end(),
                           [](const Rifacimento& a, const Rifacimento& b) { return a.Interval == b.Interval; }),
               redo.end());
    return redo;
}

Esito CheckFolder(SistemaFile& files, std::uint64_t parallel, RapportoCartella& report)
{
    report = RapportoCartella();
    if (const Esito judged = JudgeFolder(files, report.State); !judged.ok())
        return judged;
    const StatoCartella& state = report.State;
    std::vector<Intervallo> intervals;
    if (state.FirstMillion)
        intervals.push_back(Intervallo());
    for (const FileLista& file : state.ListFiles)
        intervals.push_back(file.Interval);

    const std::size_t workers = JobWorkers(parallel, intervals.size());
    Verifica check(files, state, intervals, workers);
    if (!RunJobs(intervals.size(), workers, check.Display,
                 [&](std::size_t worker, std::size_t job) { CheckInterval(check, worker, job); }))
        return Esito::failure("impossibile controllare la cartella", Esito::Codice::NoMemory);

    for (std::size_t job = 0; job < intervals.size(); ++job) {
        report.Checked += check.Checked[job];
        report.Damaged.insert(report.Damaged.end(), check.Damaged[job].begin(), check.Damaged[job].end());
    }
    return Esito();
}

std::string ReportText(const RapportoCartella& report)
{
    const StatoCartella& state = report.State;
    std::string text = !state.MarkerFault.empty() ? state.MarkerFault + ".\n"
                       : state.MarkerMissing ? MarkerFileName() + ": manca, nessun intervallo richiesto.\n"
                                             : MarkerFileName() + ": intervalli richiesti fino a " +
                                                   std::to_string(state.Marker) + ".\n";
    text += "File controllati: " + std::to_string(report.Checked) +
            ", integri: " + std::to_string(report.Checked - report.Damaged.size()) +
            ", danneggiati: " + std::to_string(report.Damaged.size()) +
            ", buchi: " + std::to_string(state.Gaps.size()) +
            ", in corso: " + std::to_string(state.InFlight.size()) +
            ", da rifare: " + std::to_string(state.ToRedo.size()) + ".\n";
    if (state.MarkerWanted > 0 && state.MarkerMissing)
        text += "La cartella ha intervalli fino a " + std::to_string(state.MarkerWanted) + ", ma " + MarkerFileName() +
                " manca: --ripara lo riscrive.\n";
    else if (state.MarkerWanted > 0)
        text += MarkerFileName() + " segna " + std::to_string(state.Marker) + ", ma la cartella ha intervalli fino a " +
                std::to_string(state.MarkerWanted) + ": --ripara lo porta avanti.\n";
    if (state.MarkerMoving)
        text += MarkerFileName() + ": un'esecuzione lo sta portando avanti.\n";
    for (const FileDanneggiato& damaged : report.Damaged)
        text += damaged.Name + ": " + damaged.Fault + ".\n";
    for (const TrattoNumeri& gap : state.Gaps)
        text += "Buco: nessun file contiene i numeri " + Range(gap.First, gap.Last) + ".\n";
    for (const IntervalloRegistrato& in : state.InFlight)
        text += "In corso: l'intervallo " + in.Interval.label() + " (" + in.Record +
                "); se nessuno ci lavora più, una prossima esecuzione lo rifarà.\n";
    for (const IntervalloRegistrato& left : state.ToRedo)
        text += "Da rifare: l'intervallo " + left.Interval.label() + " (" + left.Record +
                "); una prossima esecuzione lo rifarà.\n";
    for (const std::string& name : state.DeadTemporaries)
        text += name + ": lasciato a metà da un'esecuzione finita, va tolto.\n";
    for (const RigaEstranee& line : StrayLines(state.Strays))
        text += line.Text + (line.Count == 1 ? ", va tolto a mano.\n" : ", vanno tolte a mano.\n");
    if (state.Empty())
        text += "Nella cartella non c'è niente da controllare: né " + MarkerFileName() +
                " né file di numeri o richieste del programma.\n";
    if (!state.MarkerFault.empty())
        text += MarkerFileName() + " va corretto a mano: deve contenere solo l'ultimo numero dell'ultimo "
                "intervallo richiesto.\n";
    else if (report.Sound())
        text += "La cartella è integra.\n";
    else if (report.Busy())
        text += "Nessun danno finora, ma la cartella non è completa: ci sono esecuzioni al lavoro, e la verifica va "
                "ripetuta quando finiscono.\n";
    return text;
}
