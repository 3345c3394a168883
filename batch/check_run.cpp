#include "check_run.h"

#include "batch_run.h"
#include "folder/folder.h"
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
bool Check(const BatchRequest& request, FolderReport& report)
{
    if (const Status checked = CheckFolder(PosixFileSystem(), request.Parallel, report); !checked.ok()) {
        std::fprintf(stderr, "Errore: %s.\n", checked.Text().c_str());
        return false;
    }
    Print(ReportText(report));
    return true;
}

}  // namespace

int RunCheck(const BatchRequest& request)
{
    FolderReport report;
    if (!Check(request, report))
        return EXIT_FAILURE;
    if (!report.Sound() && !report.LeftToUser())
        Print("--ripara rifa' gli intervalli danneggiati e quelli mancanti.\n");
    return report.Sound() ? EXIT_SUCCESS : EXIT_FAILURE;
}

int RunRepair(const BatchRequest& request)
{
    FolderReport report;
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
    Folder folder(PosixFileSystem());
    for (const numero& marker : redo) {
        if (const Status marked = folder.MarkForRedo(marker); !marked.ok()) {
            std::fprintf(stderr, "Errore: %s.\n", marked.Text().c_str());
            return EXIT_FAILURE;
        }
    }
    Print("Da rifare: " + std::to_string(runs) + (runs == 1 ? " intervallo.\n" : " intervalli.\n"));
    return RunBatch(BatchRequest{runs, request.Parallel});
}
