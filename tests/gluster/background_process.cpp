#include "background_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

namespace {

// Waits for the process to end; false when it has not within the time.
bool Ends(pid_t pid, int milliseconds)
{
    const int handle = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (handle < 0)
        return true;
    pollfd ended{handle, POLLIN, 0};
    const bool done = poll(&ended, 1, milliseconds) == 1;
    close(handle);
    return done;
}

}  // namespace

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& command, const std::filesystem::path& output)
{
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    Pid = fork();
    if (Pid < 0)
        throw std::runtime_error("fork failed");
    if (Pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        const int nothing = open("/dev/null", O_RDWR);
        const int written = output.empty() ? nothing : open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(nothing, STDIN_FILENO);
        dup2(written, STDOUT_FILENO);
        dup2(written, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
}

BackgroundProcess::~BackgroundProcess()
{
    Stop();
}

bool BackgroundProcess::Running()
{
    if (Pid > 0 && waitpid(Pid, nullptr, WNOHANG) == Pid)
        Pid = -1;
    return Pid > 0;
}

void BackgroundProcess::Stop()
{
    if (Pid <= 0)
        return;
    kill(Pid, SIGTERM);
    if (!Ends(Pid, 5000))
        kill(Pid, SIGKILL);
    waitpid(Pid, nullptr, 0);
    Pid = -1;
}
