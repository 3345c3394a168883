// The platform's start-up: sets up Qt and calls the program's entry function.

#include "runtime_folder.h"
#include "startup.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int OwlMain(int argc, char* argv[]);

namespace {

// Qt aborts when it cannot reach a display; say what is missing instead.
bool displayAvailable()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::strcmp(platform, "offscreen") == 0)
        return true;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

}  // namespace

int StartWindowProgram(int argc, char* argv[])
{
    if (!displayAvailable()) {
        std::fprintf(stderr, "%s: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
                     argv[0]);
        return 1;
    }
    ProvideRuntimeFolder();
    QApplication application(argc, argv);
    // Windows end when the program closes them, not when the last one is hidden.
    QApplication::setQuitOnLastWindowClosed(false);
    return OwlMain(argc, argv);
}
