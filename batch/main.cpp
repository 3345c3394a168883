#include "batch_main.h"
#include "standard_streams.h"
#include "window_program.h"

#include <csignal>

// Without arguments the window program, which this executable starts; with
// them a batch, which needs no display and loads no window library.
int main(int argc, char* argv[])
{
    OpenStandardStreams();
    // A file-size limit fails the write that meets it, as a full disk does,
    // instead of ending the process. The window program inherits both.
    std::signal(SIGXFSZ, SIG_IGN);
    return argc > 1 ? BatchMain(argc, argv) : StartWindows(argv);
}
