// A simulated machine: set apart from the test in namespaces of its own, it
// starts programs there on the test's word, through the socket it finds as
// descriptor 3, and tells the test when each ends. It ends, and everything
// it started with it, when the test closes the socket or dies.
//
//   simulated_machine <host name>

#include "machine_messages.h"
#include "set_apart.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int Test = 3;

// The signals as a program expects them, whatever this process blocks.
sigset_t Unblocked;

// In the child: the program, or status 127 with why on its standard error.
[[noreturn]] void Exec(const std::vector<std::string>& words, const std::vector<int>& output)
{
    sigprocmask(SIG_SETMASK, &Unblocked, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A group of its own, as a shell gives each job: in the machine's group,
    // which has no parent in its session, the end of any other program
    // while this one is stopped would send it SIGHUP, as to the stopped
    // jobs of a shell that has gone.
    setpgid(0, 0);
    const int nothing = open("/dev/null", O_RDONLY);
    if (nothing < 0 || dup2(nothing, STDIN_FILENO) < 0 || dup2(output[0], STDOUT_FILENO) < 0 ||
        dup2(output[1], STDERR_FILENO) < 0)
        _exit(127);
    const std::string& folder = words[2];
    if (chdir(folder.c_str()) != 0) {
        std::perror(folder.c_str());
        _exit(127);
    }
    const std::size_t variables = std::stoul(words[3]);
    for (std::size_t v = 0; v < variables; ++v)
        putenv(const_cast<char*>(words[4 + v].c_str()));
    for (const char* display : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        unsetenv(display);
    std::vector<char*> argv;
    for (std::size_t w = 4 + variables; w < words.size(); ++w)
        argv.push_back(const_cast<char*>(words[w].c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    std::perror(argv[0]);
    _exit(127);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    fcntl(Test, F_SETFD, FD_CLOEXEC);
    std::string how;
    if (!SetApart(argv[1], how)) {
        SendWords(Test, {"failed", how});
        return 1;
    }
    // Children's ends are read from a descriptor, between the test's words.
    sigset_t children;
    sigemptyset(&children);
    sigaddset(&children, SIGCHLD);
    sigprocmask(SIG_BLOCK, &children, &Unblocked);
    const int ended = signalfd(-1, &children, SFD_CLOEXEC | SFD_NONBLOCK);
    if (ended < 0 || !SendWords(Test, {"ready", how}))
        return 1;

    std::map<pid_t, std::string> running;
    for (;;) {
        pollfd watched[2] = {{Test, POLLIN, 0}, {ended, POLLIN, 0}};
        if (poll(watched, 2, -1) < 0 && errno != EINTR)
            break;
        if (watched[1].revents != 0) {
            signalfd_siginfo info{};
            while (read(ended, &info, sizeof info) > 0) {
            }
            // As the first process of its namespace it takes in orphans too.
            int status = 0;
            for (pid_t child; (child = waitpid(-1, &status, WNOHANG)) > 0;) {
                const auto run = running.find(child);
                if (run == running.end())
                    continue;
                const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
                SendWords(Test, {"ended", run->second, std::to_string(code)});
                running.erase(run);
            }
        }
        if (watched[0].revents == 0)
            continue;
        std::vector<std::string> words;
        std::vector<int> files;
        if (!ReceiveWords(Test, words, files))
            break;
        if (words.size() >= 5 && words[0] == "start" && files.size() == 2) {
            const pid_t child = fork();
            if (child == 0)
                Exec(words, files);
            if (child > 0)
                running[child] = words[1];
            else
                SendWords(Test, {"ended", words[1], "127"});
        } else if (words.size() == 3 && words[0] == "signal") {
            // Known only until it is reaped, so never another process.
            for (const auto& [child, id] : running)
                if (id == words[1])
                    kill(child, std::stoi(words[2]));
        }
        for (const int file : files)
            close(file);
    }
    for (const auto& [child, id] : running)
        kill(child, SIGKILL);
    return 0;
}
