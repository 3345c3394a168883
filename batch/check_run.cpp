#include "check_run.h"

#include "batch_run.h"
#include "folder/cartella.h"
#include "folder/file_names.h"
#include "folder_check.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Print(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

// Gives false when the folder could not be read; the report is printed.
bool Check(const RichiestaLotto& request, SistemaFile& files, RapportoCartella& report)
{
    if (const Esito checked = CheckFolder(files, request.Parallel, report); !checked.ok()) {
        std::fprintf(stderr, "Errore: %s.\n", checked.text().c_str());
        return false;
    }
    Print(ReportText(report));
    return true;
}

}  // namespace

int RunCheck(const RichiestaLotto& request, SistemaFile& files)
{
    RapportoCartella report;
    if (!Check(request, files, report))
        return EXIT_FAILURE;
    if (report.Repairable())
        Print("--ripara rifà gli intervalli danneggiati e quelli mancanti.\n");
    return report.Sound() ? EXIT_SUCCESS : EXIT_FAILURE;
}

int RunRepair(const RichiestaLotto& request, SistemaFile& files)
{
    RapportoCartella report;
    // Without a marker to go by, the runs would claim from the wrong place.
    if (!Check(request, files, report) || !report.State.MarkerFault.empty() || report.State.Empty())
        return EXIT_FAILURE;
    const StatoCartella& state = report.State;
    Cartella folder(files);
    const auto failed = [](const Esito& status) {
        std::fprintf(stderr, "Errore: %s.\n", status.text().c_str());
        return EXIT_FAILURE;
    };
    if (!state.DeadTemporaries.empty()) {
        if (const Esito removed = folder.RemoveDeadTemporaries(); !removed.ok())
            return failed(removed);
        Print("Tolti i file lasciati a metà.\n");
    }
    if (state.MarkerWanted > 0) {
        if (const Esito restored = folder.RestoreMarker(numero::fromUnsigned(state.MarkerWanted)); !restored.ok())
            return failed(restored);
        Print(MarkerFileName() + " riportato a " + std::to_string(state.MarkerWanted) + ".\n");
    }
    const std::vector<numero> redo = report.Redo();
    for (const numero& marker : redo)
        if (const Esito marked = folder.MarkForRedo(marker); !marked.ok())
            return failed(marked);
    // A run that ended before finishing its interval left it to the next
    // claims too, which take the lowest first.
    const std::uint64_t runs = redo.size() + state.ToRedo.size();
    int status = EXIT_SUCCESS;
    if (runs == 0) {
        Print("Niente da rifare.\n");
    } else {
        Print("Da rifare: " + std::to_string(runs) + (runs == 1 ? " intervallo.\n" : " intervalli.\n"));
        status = RunBatch(RichiestaLotto{runs, request.Parallel}, files);
    }
    if (status == EXIT_SUCCESS && report.LeftToUser()) {
        Print("Le voci che nessuna esecuzione ha fatto vanno tolte a mano.\n");
        return EXIT_FAILURE;
    }
    return status;
}
