/*
 * Runs one program on a Machine and gathers what it prints through two pipes. The constructor
 * hands the writing ends to the machine and keeps the reading ends, which do not block. Watch
 * offers those to a caller's poll, and Read then empties them into the collected text.
 */
#include "machine_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <stdexcept>

namespace {

// One counter serves all machines, so a number is not used twice in the process, even from several
// threads.
std::size_t NextNumber()
{
    static std::atomic<std::size_t> next{0};
    return next++;
}

// Reads all that waits, closing the pipe at its end.
void Drain(int& pipe, std::string& text)
{
    // Relies on the pipe not blocking: EAGAIN means empty for now, EINTR tries again, and any
    // other error counts as the end. A pipe already at -1 is skipped.
    while (pipe >= 0) {
        char buffer[4096];
        const ssize_t got = read(pipe, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            close(pipe);
            pipe = -1;
        } else if (errno == EAGAIN) {
            return;
        }
    }
}

}  // namespace

MachineRun::MachineRun(Machine& machine, const std::vector<std::string>& command,
                       const std::vector<std::string>& variables, const std::filesystem::path& folder)
    : Host(&machine), Number(NextNumber())
{
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        throw std::runtime_error("pipe failed");
    }
    OutPipe = out[0];
    ErrPipe = err[0];
    // Only the reading ends get the flag; the program's own writes still block when a pipe is
    // full.
    fcntl(OutPipe, F_SETFL, O_NONBLOCK);
    fcntl(ErrPipe, F_SETFL, O_NONBLOCK);
    // Start closes both writing ends even when it throws, so they are not closed here.
    machine.Start(Number, command, variables, folder, out[1], err[1]);
}

MachineRun::~MachineRun()
{
    // No status means no end has been noted, so the program may still be running.
    if (!Status.has_value())
        Signal(SIGKILL);
    if (OutPipe >= 0)
        close(OutPipe);
    if (ErrPipe >= 0)
        close(ErrPipe);
}

void MachineRun::Watch(std::vector<pollfd>& watched) const
{
    // Adds from zero to two entries, so an entry's position does not tell which pipe it is.
    for (const int pipe : {OutPipe, ErrPipe})
        if (pipe >= 0)
            watched.push_back({pipe, POLLIN, 0});
}

void MachineRun::Read()
{
    Drain(OutPipe, Out);
    Drain(ErrPipe, Err);
}
