#include "check_run.h"

#include "batch_run.h"
#include "folder/cartella.h"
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
bool Check(const RichiestaLotto& request, RapportoCartella& report)
{
    if (const Esito checked = CheckFolder(PosixFileSystem(), request.Parallel, report); !checked.ok()) {
        std::fprintf(stderr, "Errore: %s.\n", checked.text().c_str());
        return false;
    }
    Print(ReportText(report));
    return true;
}

}  // namespace

int RunCheck(const RichiestaLotto& request)
{
    RapportoCartella report;
    if (!Check(request, report))
        return EXIT_FAILURE;
    if (!report.Sound() && !report.LeftToUser())
        Print("--ripara rifa' gli intervalli danneggiati e quelli mancanti.\n");
    return report.Sound() ? EXIT_SUCCESS : EXIT_FAILURE;
}

int RunRepair(const RichiestaLotto& request)
{
    RapportoCartella report;
    if (!Check(request, report) || report.LeftToUser())
        return EXIT_FAILURE;
    const std::vector<numero> redo = report.Redo();
    // A run that ended before finishing its interval left it to the next
    // claims too, which take the lowest first.
    const std::uint64_t runs = redo.size() + report.InFlight.size() + report.Left.size();
    if (runs == 0) {
        Print("Niente da rifare.\n");
        return EXIT_SUCCESS;
    }
    Cartella folder(PosixFileSystem());
    for (const numero& marker : redo) {
        if (const Esito marked = folder.MarkForRedo(marker); !marked.ok()) {
            std::fprintf(stderr, "Errore: %s.\n", marked.text().c_str());
            return EXIT_FAILURE;
        }
    }
    Print("Da rifare: " + std::to_string(runs) + (runs == 1 ? " intervallo.\n" : " intervalli.\n"));
    return RunBatch(RichiestaLotto{runs, request.Parallel});
}
