// The platform's start-up: sets up Qt and calls the program's entry function.

#include "runtime_folder.h"
#include "startup.h"

#include <QApplication>
#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

int OwlMain(int argc, char* argv[]);

namespace {

// The program's name, before each line it says.
std::string program;

// Qt aborts when it cannot reach a display; check the one thing that can
// be checked first.
bool displayAvailable()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::strcmp(platform, "offscreen") == 0)
        return true;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

void sayNoWindow(const std::string& why)
{
    std::fprintf(stderr,
                 "%s: impossibile aprire la finestra, %s; avviarlo in una sessione grafica o con DISPLAY su uno "
                 "schermo raggiungibile (per esempio con ssh -X), oppure senza finestra con --intervalli N\n",
                 program.c_str(), why.c_str());
}

std::string whyTheWindowSystemFailed()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray display = qgetenv("DISPLAY");
    if ((platform.isEmpty() || platform == "xcb") && !display.isEmpty())
        return "lo schermo \"" + display.toStdString() + "\" non risponde";
    if (!platform.isEmpty())
        return "la piattaforma \"" + platform.toStdString() + "\" di QT_QPA_PLATFORM non si avvia";
    return "il sistema delle finestre non si avvia";
}

// While Qt connects to the window system, its notes are for its developers,
// in English; when it cannot connect it would abort. The user gets one line
// of the program's own instead, and the status of a failure.
void startUpMessages(QtMsgType type, const QMessageLogContext&, const QString&)
{
    if (type != QtFatalMsg)
        return;
    sayNoWindow(whyTheWindowSystemFailed());
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

int StartWindowProgram(int argc, char* argv[])
{
    program = std::filesystem::path(argv[0]).filename().string();
    if (!displayAvailable()) {
        sayNoWindow("nessuno schermo (né DISPLAY né WAYLAND_DISPLAY è impostato)");
        return 1;
    }
    ProvideRuntimeFolder();
    const QtMessageHandler messages = qInstallMessageHandler(startUpMessages);
    QApplication application(argc, argv);
    qInstallMessageHandler(messages);
    // Windows end when the program closes them, not when the last one is hidden.
    QApplication::setQuitOnLastWindowClosed(false);
    return OwlMain(argc, argv);
}
