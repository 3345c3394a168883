#include "window_program.h"

#include "folder/esito.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

int StartWindows(char* argv[])
{
    const std::string program = std::filesystem::path(argv[0]).filename().string();
    // Found from this executable's own place, not from PATH or a fixed
    // prefix: the same relative path holds in the build tree, under any
    // install prefix and in the packages.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        std::fprintf(stderr, "%s: impossibile aprire la finestra, /proc/self/exe non si legge: %s\n", program.c_str(),
                     Reason(error.value()).c_str());
        return EXIT_FAILURE;
    }
    const std::filesystem::path windows = (self.parent_path() / WINDOW_PROGRAM_PATH).lexically_normal();
    // argv[0] stays the command the user typed: the window program names
    // itself by it.
    execv(windows.c_str(), argv);
    if (errno != ENOENT) {
        std::fprintf(stderr, "%s: impossibile aprire la finestra, %s non si avvia: %s\n", program.c_str(), windows.c_str(),
                     Reason(errno).c_str());
        return EXIT_FAILURE;
    }
    std::fprintf(stderr,
                 "%s: per aprire la finestra va installato il pacchetto generatore-zorlanda; senza finestra, "
                 "--help dice come usarlo\n",
                 program.c_str());
    return EXIT_FAILURE;
}
