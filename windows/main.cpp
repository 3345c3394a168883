#include "batch_main.h"
#include "standard_streams.h"
#include "startup.h"

#include <csignal>

// Without arguments the window program; with them a batch, which needs no
// display.
int main(int argc, char* argv[])
{
    OpenStandardStreams();
    // A file-size limit fails the write that meets it, as a full disk does,
    // instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    return argc > 1 ? BatchMain(argc, argv) : StartWindowProgram(argc, argv);
}
