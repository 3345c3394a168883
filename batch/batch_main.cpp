#include "batch_main.h"

#include "arguments.h"
#include "batch_run.h"
#include "check_run.h"
#include "count_run.h"
#include "lookup_run.h"
#include "standard_streams.h"
#include "status_run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <thread>

namespace {

constexpr int InvalidArgumentsStatus = 2;

int RunTask(const RichiestaLotto& request, SistemaFile& files)
{
    switch (request.What) {
    case Compito::Check:
        return RunCheck(request, files);
    case Compito::Repair:
        return RunRepair(request, files);
    case Compito::Status:
        return RunStatus(request, files);
    case Compito::Lookup:
        return RunLookup(request, files);
    case Compito::Count:
        return RunCount(request, files);
    case Compito::Runs:
        break;
    }
    return RunBatch(request, files);
}

int Run(const RichiestaLotto& request)
{
    // Where the runs' own threads have not met it first: a run ends with
    // its own message, and what it held is let go.
    try {
        std::unique_ptr<SistemaFile> files;
        if (const Esito opened = OpenFolder(".", files); !opened.ok()) {
            std::fprintf(stderr, "Errore: %s.\n",
                         Esito::failure("impossibile aprire la cartella di lavoro", opened).text().c_str());
            return EXIT_FAILURE;
        }
        return RunTask(request, *files);
    } catch (const std::bad_alloc&) {
        std::fputs("Errore: memoria insufficiente.\n", stderr);
        return EXIT_FAILURE;
    }
}

}  // namespace

int BatchMain(int argc, char* argv[])
{
    const std::string program = std::filesystem::path(argv[0]).filename().string();
    RichiestaLotto request;
    std::string error;
    // Twice the cores, as many as may work at once: while some runs wait
    // for the disk, the others keep the processors busy.
    const unsigned most = 2 * std::max(1u, std::thread::hardware_concurrency());
    switch (ParseArguments(argc, argv, most, request, error)) {
    case Comando::Help:
        WriteResult(UsageText(program.c_str()));
        return ResultStatus(EXIT_SUCCESS);
    case Comando::Version:
        WriteResult(VersionText());
        return ResultStatus(EXIT_SUCCESS);
    case Comando::Invalid:
        std::fprintf(stderr, "%s: %s (--help per l'uso)\n", program.c_str(), error.c_str());
        return InvalidArgumentsStatus;
    case Comando::Run:
        break;
    }
    if (const std::string note = CapParallel(request, most); !note.empty())
        std::fprintf(stderr, "%s: %s\n", program.c_str(), note.c_str());
    return ResultStatus(Run(request));
}
