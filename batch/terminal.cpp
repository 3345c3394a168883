#include "terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

bool RedrawingTerminal()
{
    const char* const type = std::getenv("TERM");
    return isatty(STDERR_FILENO) == 1 && !(type != nullptr && std::strcmp(type, "dumb") == 0);
}

std::size_t LineWidth()
{
    winsize size{};
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 ? size.ws_col - 1 : 0;
}
