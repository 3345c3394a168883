#include "check_run.h"

#include "batch_run.h"
#include "claims/prenotazioni.h"
#include "folder/file_names.h"
#include "folder_check.h"
#include "standard_streams.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The check found nothing wrong, but runs at work whose intervals it could
// not see whole yet.
constexpr int BusyStatus = 3;

// Gives false when the folder could not be read; the report is printed.
bool Check(const RichiestaLotto& request, SistemaFile& files, RapportoCartella& report)
{
    if (const Esito checked = CheckFolder(files, request.Parallel, report); !checked.ok()) {
        std::fprintf(stderr, "Errore: %s.\n", checked.text().c_str());
        return false;
    }
    WriteResult(ReportText(report));
    return true;
}

}  // namespace

int RunCheck(const RichiestaLotto& request, SistemaFile& files)
{
    RapportoCartella report;
    if (!Check(request, files, report))
        return EXIT_FAILURE;
    if (report.Repairable())
        WriteResult("--ripara rifà gli intervalli danneggiati e quelli mancanti.\n");
    return report.Sound() ? EXIT_SUCCESS : report.Busy() ? BusyStatus : EXIT_FAILURE;
}

int RunRepair(const RichiestaLotto& request, SistemaFile& files)
{
    RapportoCartella report;
    // Without a marker to go by, the runs would claim from the wrong place.
    if (!Check(request, files, report) || !report.State.MarkerFault.empty() || report.State.Empty())
        return EXIT_FAILURE;
    const StatoCartella& state = report.State;
    Prenotazioni claims(files);
    const auto failed = [](const Esito& status) {
        std::fprintf(stderr, "Errore: %s.\n", status.text().c_str());
        return EXIT_FAILURE;
    };
    int status = EXIT_SUCCESS;
    if (!state.DeadTemporaries.empty()) {
        std::vector<std::string> left;
        claims.RemoveDeadTemporaries(state.DeadTemporaries, left);
        const std::size_t removed = state.DeadTemporaries.size() - left.size();
        if (removed > 0)
            WriteResult(removed == 1 ? "Tolto 1 file lasciato a metà.\n"
                                     : "Tolti " + std::to_string(removed) + " file lasciati a metà.\n");
        for (const std::string& line : left)
            std::fprintf(stderr, "Errore: impossibile togliere %s.\n", line.c_str());
        if (!left.empty())
            status = EXIT_FAILURE;
    }
    if (state.MarkerWanted > 0) {
        // Never back, and never in the way of a process that is moving it.
        if (const Esito restored = claims.AdvanceMarker(numero::fromUnsigned(state.MarkerWanted)); !restored.ok())
            return failed(restored);
        WriteResult(MarkerFileName() + " riportato a " + std::to_string(state.MarkerWanted) + ".\n");
    }
    const std::vector<Rifacimento> redo = report.Redo();
    for (const Rifacimento& interval : redo)
        if (const Esito marked = claims.MarkForRedo(interval.Interval, interval.File, interval.Found); !marked.ok())
            return failed(marked);
    // A run that ended before finishing its interval left it to the next
    // claims too, which take the lowest first. Only those: another repair
    // at once shares them, and neither claims a new interval.
    const std::uint64_t runs = redo.size() + state.ToRedo.size();
    if (runs == 0) {
        WriteResult("Niente da rifare.\n");
    } else {
        WriteResult("Da rifare: " + std::to_string(runs) + (runs == 1 ? " intervallo.\n" : " intervalli.\n"));
        RichiestaLotto again{runs, request.Parallel};
        again.RedoOnly = true;
        if (const int redone = RunBatch(again, claims); redone != EXIT_SUCCESS)
            status = redone;
    }
    if (status == EXIT_SUCCESS && report.LeftToUser()) {
        WriteResult("Le voci che nessuna esecuzione ha fatto vanno tolte a mano.\n");
        return EXIT_FAILURE;
    }
    return status;
}
