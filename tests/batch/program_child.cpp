#include "program_child.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// A terminal wide enough that no line the tests look at is cut.
constexpr unsigned short terminalColumns = 200;

void Limit(int resource, std::uint64_t bytes)
{
    const rlimit limit{bytes, bytes};
    if (bytes > 0 && setrlimit(resource, &limit) != 0)
        _exit(127);
}

[[noreturn]] void Exec(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                       ProgramChild::Limits limits)
{
    if (chdir(folder.c_str()) != 0)
        _exit(127);
    Limit(RLIMIT_AS, limits.Memory);
    Limit(RLIMIT_FSIZE, limits.FileSize);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    // The room on the disk is the tests' to give: plenty, unless a test says
    // otherwise, so that a nearly full disk fails only the tests about it.
    // The sanitizer's runtime comes first in the program itself.
    // After any shim the test loads itself, as each passes on what it does
    // not take.
    const char* const loaded = std::getenv("LD_PRELOAD");
    setenv("LD_PRELOAD", (loaded != nullptr && *loaded != '\0' ? std::string(loaded) + ":" : "").append(SHIM_PATH).c_str(), 1);
    setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 0);
    setenv("ZORLANDA_FREE_SPACE", "1000000000000000", 0);
    std::vector<char*> argv{const_cast<char*>(PROGRAM_PATH)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(PROGRAM_PATH, argv.data());
    _exit(127);
}

}  // namespace

ProgramChild::ProgramChild(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                           Output output, Limits limits)
    : Command("generatore_zorlanda")
{
    for (const std::string& argument : arguments)
        Command += " " + argument;
    if (output == Output::Terminal) {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = terminalColumns;
        Pid = forkpty(&ErrPipe, nullptr, nullptr, &size);
        if (Pid == 0) {
            setenv("TERM", "xterm", 1);
            Exec(arguments, folder, limits);
        }
        if (Pid < 0)
            throw std::runtime_error("forkpty failed");
        return;
    }
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    Pid = fork();
    if (Pid == 0) {
        if (output == Output::Closed) {
            for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
                close(fd);
        } else {
            const int full = output == Output::Full ? open("/dev/full", O_WRONLY | O_CLOEXEC) : out[1];
            if (full < 0)
                _exit(127);
            dup2(full, STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
        }
        Exec(arguments, folder, limits);
    }
    close(out[1]);
    close(err[1]);
    OutPipe = out[0];
    ErrPipe = err[0];
    if (Pid < 0)
        throw std::runtime_error("fork failed");
}

ProgramChild::~ProgramChild()
{
    if (Pid > 0) {
        kill(Pid, SIGKILL);
        waitpid(Pid, nullptr, 0);
    }
    if (OutPipe >= 0)
        close(OutPipe);
    if (ErrPipe >= 0)
        close(ErrPipe);
}

bool ProgramChild::ReadSome(int timeoutMilliseconds)
{
    std::vector<pollfd> fds;
    for (const int fd : {OutPipe, ErrPipe})
        if (fd >= 0)
            fds.push_back({fd, POLLIN, 0});
    if (fds.empty())
        return false;
    if (poll(fds.data(), fds.size(), timeoutMilliseconds) <= 0)
        return true;
    for (const pollfd& ready : fds) {
        if (ready.revents == 0)
            continue;
        char buffer[4096];
        const ssize_t got = read(ready.fd, buffer, sizeof buffer);
        // A terminal whose other side has closed reads as EIO.
        if (got <= 0 && !(got < 0 && errno == EINTR)) {
            close(ready.fd);
            (ready.fd == OutPipe ? OutPipe : ErrPipe) = -1;
            continue;
        }
        if (got > 0)
            (ready.fd == OutPipe ? Out : Err).append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

bool ProgramChild::WaitForError(const std::string& text, std::chrono::seconds giveUp)
{
    const auto deadline = std::chrono::steady_clock::now() + giveUp;
    while (Err.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline || !ReadSome(1000))
            return false;
    }
    return true;
}

void ProgramChild::Signal(int signal)
{
    kill(Pid, signal);
}

void ProgramChild::CloseError()
{
    if (ErrPipe >= 0)
        close(ErrPipe);
    ErrPipe = -1;
}

int ProgramChild::Wait(std::chrono::seconds giveUp)
{
    const auto deadline = std::chrono::steady_clock::now() + giveUp;
    while (ReadSome(1000)) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error(Command + " has not ended within " + std::to_string(giveUp.count()) +
                                     " s; its output so far:\n" + Out + Err);
    }
    int status = 0;
    const pid_t ended = waitpid(Pid, &status, 0);
    Pid = -1;
    return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> Screen(const std::string& bytes)
{
    const std::string clearToEnd = "\x1b[K";
    std::vector<std::string> lines(1);
    std::size_t column = 0;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const char c = bytes[at];
        if (bytes.compare(at, clearToEnd.size(), clearToEnd) == 0) {
            lines.back().resize(std::min(lines.back().size(), column));
            at += clearToEnd.size() - 1;
        } else if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            lines.emplace_back();
            column = 0;
        } else {
            std::string& line = lines.back();
            if (column < line.size())
                line[column] = c;
            else
                line.push_back(c);
            ++column;
        }
    }
    for (std::string& line : lines)
        line.erase(line.find_last_not_of(' ') + 1);
    if (lines.back().empty())
        lines.pop_back();
    return lines;
}
