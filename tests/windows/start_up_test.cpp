// Started where no window can be shown, the program says why and how to get
// a display in one Italian line, and ends with the status of a failure
// rather than an abort.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct Ended {
    int status = -1;
    std::string err;
};

// The program in an environment with no display but `settings`.
Ended StartWith(const std::string& settings)
{
    const std::string command = "exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + settings + " '" +
                                PROGRAM_PATH + "' 2>&1 >/dev/null </dev/null";
    Ended ended;
    FILE* output = popen(command.c_str(), "r");
    if (!output)
        return ended;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, output)) > 0;)
        ended.err.append(buffer, got);
    const int status = pclose(output);
    ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return ended;
}

TEST(StartUp, WithoutAWindowSystemSaysWhyInOneItalianLine)
{
    const std::string remedy = "; avviarlo in una sessione grafica o con DISPLAY su uno schermo raggiungibile (per "
                               "esempio con ssh -X), oppure senza finestra con --intervalli N\n";
    const struct {
        const char* settings;
        const char* why;
    } cases[] = {
        {"", "nessuno schermo (né DISPLAY né WAYLAND_DISPLAY è impostato)"},
        {"DISPLAY=:999", "lo schermo \":999\" non risponde"},
        {"DISPLAY=:999 QT_QPA_PLATFORM=xcb", "lo schermo \":999\" non risponde"},
        {"WAYLAND_DISPLAY=wayland-999", "il sistema delle finestre non si avvia"},
        {"DISPLAY=:999 QT_QPA_PLATFORM=nessuna", "la piattaforma \"nessuna\" di QT_QPA_PLATFORM non si avvia"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        const Ended ended = StartWith(c.settings);
        EXPECT_EQ(ended.status, 1);
        EXPECT_EQ(ended.err, "generatore_zorlanda: impossibile aprire la finestra, " + std::string(c.why) + remedy);
    }
}

}  // namespace
