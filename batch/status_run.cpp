#include "status_run.h"

#include "quadro_cartella.h"
#include "standard_streams.h"

#include <cstdio>
#include <cstdlib>

int RunStatus(const RichiestaLotto& request, SistemaFile& files)
{
    QuadroCartella status;
    if (const Esito read = TakeStatus(files, status); !read.ok()) {
        std::fprintf(stderr, "Errore: %s.\n", read.text().c_str());
        return EXIT_FAILURE;
    }
    WriteResult(StatusText(status, request.Goal));
    return EXIT_SUCCESS;
}
