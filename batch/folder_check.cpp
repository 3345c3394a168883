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
    Verifica(SistemaFile& files, const StatoCartella& found, std::vector<std::uint64_t> intervals, std::size_t workers)
        : Files(files), Found(found), Intervals(std::move(intervals)), Damaged(Intervals.size()),
          Checked(Intervals.size()), Sieves(workers), Display(Intervals.size(), workers, RedrawingTerminal())
    {
    }

    SistemaFile& Files;
    const StatoCartella& Found;
    // The markers of the intervals to check, ascending.
    std::vector<std::uint64_t> Intervals;
    std::vector<std::vector<FileDanneggiato>> Damaged;
    std::vector<std::uint64_t> Checked;
    // A worker's sieve holds one block of an interval's expected bytes at a
    // time.
    std::vector<Setaccio> Sieves;
    IndicatoreVerifica Display;
};

void CheckFile(Verifica& check, std::size_t worker, std::size_t job, const std::string& name)
{
    const std::string fault = ListFileFault(check.Files, name, check.Sieves[worker],
                                            [&](double compared) { check.Display.Advanced(worker, compared); });
    ++check.Checked[job];
    if (!fault.empty())
        check.Damaged[job].push_back(FileDanneggiato{name, fault, check.Intervals[job]});
}

void CheckInterval(Verifica& check, std::size_t worker, std::size_t job)
{
    Setaccio& expected = check.Sieves[worker];
    const std::uint64_t marker = check.Intervals[job];
    check.Display.Started(worker, marker);
    if (marker == 0) {
        const std::string primeFile =
            check.Found.PrimeFile.empty() ? ListFileName(numero(0), true) : check.Found.PrimeFile;
        expected.StartPrimeFile();
        CheckFile(check, worker, job, primeFile);
        if (check.Found.NonPrimeFile) {
            expected.StartFirstMillionFile();
            CheckFile(check, worker, job, ListFileName(numero(0), false));
        }
    } else {
        expected.StartIntervalFile(marker);
        CheckFile(check, worker, job, IntervalFileName(marker));
    }
    check.Display.Checked(worker);
}

}  // namespace

std::vector<numero> RapportoCartella::Redo() const
{
    std::vector<std::uint64_t> markers = IntervalsHolding(State.Gaps);
    for (const FileDanneggiato& damaged : Damaged)
        markers.push_back(damaged.Marker);
    std::sort(markers.begin(), markers.end());
    markers.erase(std::unique(markers.begin(), markers.end()), markers.end());
    std::vector<numero> redo;
    for (const std::uint64_t m : markers)
        redo.push_back(numero::fromUnsigned(m));
    return redo;
}

Esito CheckFolder(SistemaFile& files, std::uint64_t parallel, RapportoCartella& report)
{
    report = RapportoCartella();
    if (const Esito judged = JudgeFolder(files, report.State); !judged.ok())
        return judged;
    const StatoCartella& state = report.State;
    std::vector<std::uint64_t> intervals;
    if (state.FirstMillion)
        intervals.push_back(0);
    for (const FileLista& file : state.ListFiles)
        intervals.push_back(file.Marker);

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
        text += "La cartella ha intervalli fino a " + std::to_string(state.MarkerWanted) +
                ": senza " + MarkerFileName() + " le prossime esecuzioni ricomincerebbero da 0.\n";
    else if (state.MarkerWanted > 0)
        text += MarkerFileName() + " segna " + std::to_string(state.Marker) + ", ma la cartella ha intervalli fino a " +
                std::to_string(state.MarkerWanted) + ": le prossime esecuzioni li rifarebbero.\n";
    for (const FileDanneggiato& damaged : report.Damaged)
        text += damaged.Name + ": " + damaged.Fault + ".\n";
    for (const TrattoNumeri& gap : state.Gaps)
        text += "Buco: nessun file contiene i numeri " + Range(gap.First, gap.Last) + ".\n";
    for (const IntervalloRegistrato& in : state.InFlight)
        text += "In corso: l'intervallo " + IntervalName(in.Marker) + " (" + in.Record +
                "); se nessuno ci lavora più, una prossima esecuzione lo rifarà.\n";
    for (const IntervalloRegistrato& left : state.ToRedo)
        text += "Da rifare: l'intervallo " + IntervalName(left.Marker) + " (" + left.Record +
                "); una prossima esecuzione lo rifarà.\n";
    for (const std::string& name : state.DeadTemporaries)
        text += name + ": lasciato a metà da un'esecuzione finita, va tolto.\n";
    for (const std::string& entry : state.InTheWay)
        text += entry + ", va tolto a mano.\n";
    if (state.Empty())
        text += "Nella cartella non c'è niente da controllare: né " + MarkerFileName() +
                " né file di numeri o richieste del programma.\n";
    if (!state.MarkerFault.empty())
        text += MarkerFileName() + " va corretto a mano: deve contenere solo l'ultimo numero dell'ultimo "
                "intervallo richiesto.\n";
    else if (report.Sound())
        text += "La cartella è integra.\n";
    return text;
}
