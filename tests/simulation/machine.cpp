/*
 * Forks and executes a separate machine program, then steers it over a socket pair. The
 * constructor returns only after the machine has reported itself ready; Start and Signal then send
 * it words, and Ended collects its reports of finished programs. The link stays open for the
 * object's whole life, since closing it is what tells the machine to finish.
 */
#include "machine.h"

#include "machine_messages.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

namespace {

// Where the machine finds its socket.
constexpr int MachineLink = 3;
// Namespaces and a mount take milliseconds; a loaded machine may take more.
constexpr int ReadyWithinMilliseconds = 30000;

}  // namespace

Machine::Machine(const std::string& host)
    : HostName(host)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::runtime_error("socketpair failed");
    // Taken before the fork: a test that dies before the child's prctl sends no signal, and only a
    // changed parent number shows it.
    const pid_t parent = getpid();
    Pid = fork();
    if (Pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent || dup2(ends[1], MachineLink) < 0)
            _exit(127);
        execl(MACHINE_PATH, MACHINE_PATH, host.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // With this copy left open, a machine that died early would not show as a closed link, and the
    // poll below would wait out its whole limit.
    close(ends[1]);
    Link = ends[0];
    if (Pid < 0)
        throw std::runtime_error("fork failed");
    pollfd ready{Link, POLLIN, 0};
    std::vector<std::string> words;
    std::vector<int> files;
    // A machine that cannot be set apart answers "failed" and the reason, also two words, so the
    // reason ends up in the exception.
    if (poll(&ready, 1, ReadyWithinMilliseconds) != 1 || !ReceiveWords(Link, words, files) || words.size() != 2 ||
        words[0] != "ready")
        throw std::runtime_error("the machine " + host + " did not start" +
                                 (words.size() == 2 ? ": " + words[1] : std::string()));
    How = words[1];
}

Machine::~Machine()
{
    // The machine ends what it started once the socket closes.
    if (Link >= 0)
        close(Link);
    // Closing comes first, because the machine waits for words until its socket closes and this
    // wait would block on it.
    if (Pid > 0)
        waitpid(Pid, nullptr, 0);
}

void Machine::Start(std::size_t id, const std::vector<std::string>& command, const std::vector<std::string>& variables,
                    const std::filesystem::path& folder, int out, int err)
{
    // The count tells the machine where the command begins: with two variables they are words 4
    // and 5, and the program is word 6.
    std::vector<std::string> words = {"start", std::to_string(id), folder.string(), std::to_string(variables.size())};
    words.insert(words.end(), variables.begin(), variables.end());
    words.insert(words.end(), command.begin(), command.end());
    const bool sent = SendWords(Link, words, {out, err});
    // Closed whether or not the message went out; a writing end kept here would hide the end of
    // the output from a pipe's reader.
    close(out);
    close(err);
    if (!sent)
        throw std::runtime_error("the machine " + HostName + " has gone");
}

void Machine::Signal(std::size_t id, int signal)
{
    // A failed send is ignored here; a machine that has gone makes Ended throw.
    SendWords(Link, {"signal", std::to_string(id), std::to_string(signal)});
}

std::vector<std::pair<std::size_t, int>> Machine::Ended()
{
    std::vector<std::pair<std::size_t, int>> ended;
    // The zero timeout takes only what already waits. A closed link counts as ready too, and then
    // the receive fails.
    for (pollfd waiting{Link, POLLIN, 0}; poll(&waiting, 1, 0) == 1; waiting.revents = 0) {
        std::vector<std::string> words;
        std::vector<int> files;
        if (!ReceiveWords(Link, words, files))
            throw std::runtime_error("the machine " + HostName + " has gone");
        for (const int file : files)
            close(file);
        // For example "ended", "7", "-9" becomes the pair 7 and -9, a program killed by SIGKILL.
        if (words.size() == 3 && words[0] == "ended")
            ended.emplace_back(std::stoul(words[1]), std::stoi(words[2]));
    }
    return ended;
}
