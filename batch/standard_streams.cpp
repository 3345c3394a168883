#include "standard_streams.h"

#include "folder/esito.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

bool OutputClosed = false;
// The first error of a write of the result.
int WriteError = 0;

}  // namespace

void OpenStandardStreams()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number is this one, as the ones below are open.
        if (open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd)
            std::_Exit(EXIT_FAILURE);
        if (fd == STDOUT_FILENO)
            OutputClosed = true;
    }
}

void WriteResult(const std::string& text)
{
    if (OutputClosed) {
        WriteError = EBADF;
        return;
    }
    // Out at once, before any line on standard error that follows it.
    if ((std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) != 0) && WriteError == 0)
        WriteError = errno;
}

int ResultStatus(int status)
{
    if (WriteError == 0)
        return status;
    const std::string why = OutputClosed ? "lo standard output è chiuso" : Reason(WriteError);
    std::fprintf(stderr, "Errore: impossibile scrivere il risultato (%s).\n", why.c_str());
    return status == EXIT_SUCCESS ? EXIT_FAILURE : status;
}
