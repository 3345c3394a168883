#include "slurm_cluster.h"

#include "oracle.h"

#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds startUp{30};
// Enough for a command to reach the controller on a busy machine.
constexpr std::chrono::seconds commandGiveUp{30};
// Each wait for a state of Slurm's asks again after this long.
constexpr std::chrono::milliseconds pollEvery{50};

// Where Debian's munge, slurmctld and slurmd put them; Slurm's commands,
// from slurm-client, are found on the PATH as a user finds them.
const char* const mungeProgram = "/usr/sbin/munged";
const char* const controllerProgram = "/usr/sbin/slurmctld";
const char* const nodeProgram = "/usr/sbin/slurmd";
const char* const commands[] = {"sbatch", "scancel", "squeue", "sinfo"};

std::string LogEnd(const std::filesystem::path& log)
{
    const std::string text = FileBytes(log.string());
    return log.string() + " ends:\n" + text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
}

bool OnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((std::filesystem::path(folder) / program).c_str(), X_OK) == 0)
            return true;
    return false;
}

// Runs a command to its end with its output collected; its exit status, or
// -1 when a signal ended it. Throws when it has not ended within the time.
int Run(const std::vector<std::string>& words, const std::filesystem::path& folder, std::string& out, std::string& err)
{
    std::vector<char*> argv;
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    int outPipe[2];
    int errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid == 0) {
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(127);
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    if (pid < 0)
        throw std::runtime_error("fork failed");
    std::vector<pollfd> open{{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    const auto deadline = Clock::now() + commandGiveUp;
    while (!open.empty() && Clock::now() < deadline) {
        if (poll(open.data(), open.size(), 100) <= 0)
            continue;
        for (std::size_t i = open.size(); i-- > 0;) {
            if (open[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t got = read(open[i].fd, buffer, sizeof buffer);
            if (got > 0)
                (open[i].fd == outPipe[0] ? out : err).append(buffer, static_cast<std::size_t>(got));
            else if (!(got < 0 && errno == EINTR))
                open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    close(outPipe[0]);
    close(errPipe[0]);
    const bool late = !open.empty();
    if (late)
        kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (late)
        throw std::runtime_error(words[0] + " did not end within " + std::to_string(commandGiveUp.count()) + " s");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A TCP port of the loopback that nothing listens on now.
int FreePort()
{
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    const bool bound = probe >= 0 && bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    if (probe >= 0)
        close(probe);
    if (!bound)
        throw SlurmUnavailable(std::string("no free port on the loopback: ") + std::strerror(errno));
    return ntohs(address.sin_port);
}

// A fresh key for munged, readable by its owner alone, as it insists.
void WriteMungeKey(const std::filesystem::path& key)
{
    std::random_device random;
    std::string bytes;
    for (int i = 0; i < 128; ++i)
        bytes += static_cast<char>(random() & 0xff);
    WriteFileBytes(key.string(), bytes);
    std::filesystem::permissions(key, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// This machine as slurmd finds it: "NodeName=... CPUs=... RealMemory=...".
std::string NodeLine()
{
    std::string out;
    std::string err;
    if (Run({nodeProgram, "-C"}, {}, out, err) != 0 || !out.starts_with("NodeName="))
        throw SlurmUnavailable("slurmd -C: " + out + err);
    return out.substr(0, out.find('\n'));
}

std::string Configuration(const std::filesystem::path& folder, const std::string& node)
{
    const std::string name = node.substr(9, node.find(' ') - 9);
    const std::string at = folder.string() + "/";
    // The node's cores are shared by up to four jobs, so that the tasks of
    // an array run side by side on a machine of any size. A job's steps
    // are followed through their processes, and bound to no processor:
    // neither needs cgroups.
    return "ClusterName=zorlanda\n"
           "SlurmctldHost=" + name + "(127.0.0.1)\n"
           "SlurmctldPort=" + std::to_string(FreePort()) + "\n"
           "SlurmdPort=" + std::to_string(FreePort()) + "\n"
           "SlurmUser=root\n"
           "SlurmdUser=root\n"
           "AuthType=auth/munge\n"
           "CredType=cred/munge\n"
           "AuthInfo=socket=" + at + "munge.socket\n"
           "StateSaveLocation=" + at + "state\n"
           "SlurmdSpoolDir=" + at + "spool\n"
           "SlurmctldPidFile=" + at + "slurmctld.pid\n"
           "SlurmdPidFile=" + at + "slurmd.pid\n"
           "SlurmctldLogFile=" + at + "slurmctld.log\n"
           "SlurmdLogFile=" + at + "slurmd.log\n"
           "JobCompType=jobcomp/filetxt\n"
           "JobCompLoc=" + at + "jobcomp.txt\n"
           "ProctrackType=proctrack/linuxproc\n"
           "TaskPlugin=task/none\n"
           "SelectType=select/cons_tres\n"
           "SelectTypeParameters=CR_Core\n"
           "MpiDefault=none\n"
           "MailProg=/bin/true\n"
           "ReturnToService=2\n"
           "KillWait=5\n" +
           node + " NodeAddr=127.0.0.1\n"
           "PartitionName=zorlanda Nodes=ALL Default=YES MaxTime=INFINITE State=UP OverSubscribe=FORCE:4\n";
}

struct Daemon {
    BackgroundProcess& Process;
    const char* Name;
    std::filesystem::path Log;
};

// Waits for `ready` while the daemons that make it so still run.
template <class Ready>
void WaitFor(Ready ready, const std::string& what, const std::vector<Daemon>& daemons)
{
    const auto deadline = Clock::now() + startUp;
    for (;;) {
        // Asked first: Slurm's commands wait a while for a daemon that is gone.
        for (const Daemon& daemon : daemons)
            if (!daemon.Process.Running())
                throw SlurmUnavailable(what + ": " + daemon.Name + " ended; " + LogEnd(daemon.Log));
        if (ready())
            return;
        if (Clock::now() > deadline) {
            std::string logs;
            for (const Daemon& daemon : daemons)
                logs += "\n" + LogEnd(daemon.Log);
            throw SlurmUnavailable(what + ": not within " + std::to_string(startUp.count()) + " s" + logs);
        }
        std::this_thread::sleep_for(pollEvery);
    }
}

// The processes whose parent is this one.
std::set<pid_t> Children()
{
    std::set<pid_t> children;
    DIR* processes = opendir("/proc");
    if (processes == nullptr)
        return children;
    while (const dirent* entry = readdir(processes)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        std::getline(stat, line);
        // The parent is the second field after the name in brackets, which
        // may hold anything.
        std::istringstream fields(line.substr(line.rfind(')') + 1));
        std::string state;
        pid_t parent = 0;
        if (fields >> state >> parent && parent == getpid())
            children.insert(pid);
    }
    closedir(processes);
    return children;
}

}  // namespace

std::string WhySlurmCannotRun()
{
    // slurmd starts every job's processes as their user, which only root
    // may do.
    if (geteuid() != 0)
        return "its daemons need root";
    for (const char* program : {mungeProgram, controllerProgram, nodeProgram})
        if (access(program, X_OK) != 0)
            return std::string(program) + " is missing: scripts/install-deps.sh test installs munge, slurmctld, slurmd "
                                          "and slurm-client";
    for (const char* command : commands)
        if (!OnPath(command))
            return std::string(command) + " is not on the PATH: scripts/install-deps.sh test installs slurm-client";
    return "";
}

SlurmCluster::Subreaper::Subreaper()
{
    // slurmd leaves each job step to a process of its own, slurmctld
    // its script runner: they come to this process when let go.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
}

SlurmCluster::Subreaper::~Subreaper()
{
    // A job step's processes come one generation at a time.
    const auto deadline = Clock::now() + startUp;
    for (std::set<pid_t> left = Children(); !left.empty() && Clock::now() < deadline; left = Children())
        for (const pid_t pid : left) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
}

SlurmCluster::SlurmCluster(const std::filesystem::path& folder) : Folder(folder)
{
    std::filesystem::create_directories(Folder / "state");
    std::filesystem::create_directories(Folder / "spool");
    const std::filesystem::path settings = Folder / "slurm.conf";
    WriteFileBytes(settings.string(), Configuration(Folder, NodeLine()));
    // Slurm's commands, and the jobs, which get this process's
    // environment, find the cluster through it.
    setenv("SLURM_CONF", settings.c_str(), 1);

    WriteMungeKey(Folder / "munge.key");
    const std::string at = Folder.string() + "/";
    Munge = std::make_unique<BackgroundProcess>(
        std::vector<std::string>{mungeProgram, "--foreground", "--key-file=" + at + "munge.key",
                                 "--socket=" + at + "munge.socket", "--pid-file=" + at + "munged.pid",
                                 "--seed-file=" + at + "munged.seed"},
        Folder / "munged.log");
    WaitFor([&] { return std::filesystem::is_socket(Folder / "munge.socket"); }, "starting munged",
            {{*Munge, "munged", Folder / "munged.log"}});

    Controller = std::make_unique<BackgroundProcess>(
        std::vector<std::string>{controllerProgram, "-D", "-f", settings.string()});
    Node = std::make_unique<BackgroundProcess>(std::vector<std::string>{nodeProgram, "-D", "-f", settings.string()});
    // The node is idle once slurmd has registered with the controller.
    const auto nodeIdle = [] {
        std::string out;
        std::string err;
        return Run({"sinfo", "--noheader", "--Node", "--format=%T"}, {}, out, err) == 0 && out == "idle\n";
    };
    WaitFor(nodeIdle, "starting slurmctld and slurmd",
            {{*Munge, "munged", Folder / "munged.log"},
             {*Controller, "slurmctld", Folder / "slurmctld.log"},
             {*Node, "slurmd", Folder / "slurmd.log"}});
}

SlurmCluster::~SlurmCluster()
{
    try {
        CancelEveryJob();
    } catch (const std::exception&) {
        // The daemons are stopped all the same, and what the jobs left is
        // ended by its pid.
    }
}

void SlurmCluster::CancelEveryJob()
{
    if (!Controller || !Controller->Running())
        return;
    Command({"scancel", "--user=root"});
    const auto deadline = Clock::now() + commandGiveUp;
    while (!Command({"squeue", "--noheader"}).empty() && Clock::now() < deadline)
        std::this_thread::sleep_for(pollEvery);
}

std::string SlurmCluster::Command(const std::vector<std::string>& words, const std::filesystem::path& folder) const
{
    std::string out;
    std::string err;
    if (Run(words, folder, out, err) != 0) {
        std::string command;
        for (const std::string& word : words)
            command += " " + word;
        throw std::runtime_error(command.substr(1) + " failed: " + out + err + "\n" + LogEnd(Folder / "slurmctld.log"));
    }
    return out;
}

std::string SlurmCluster::Submit(const std::vector<std::string>& arguments, const std::filesystem::path& folder) const
{
    std::vector<std::string> words{"sbatch", "--parsable"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const std::string out = Command(words, folder);
    // The job's id, then the cluster's name where there are several.
    return out.substr(0, out.find_first_of(";\n"));
}

std::map<int, TaskEnd> SlurmCluster::WaitForArray(const std::string& job, int tasks, std::chrono::seconds giveUp) const
{
    // The controller logs a line for each job that ends, the task of an
    // array among them.
    const std::regex ended("JobState=(\\S+) .* ArrayJobId=" + job + " ArrayTaskId=([0-9]+) .* ExitCode=([0-9]+):");
    const auto deadline = Clock::now() + giveUp;
    std::map<int, TaskEnd> ends;
    while (static_cast<int>(ends.size()) < tasks) {
        if (Clock::now() > deadline)
            throw std::runtime_error("the " + std::to_string(tasks) + " tasks of job " + job + " did not end within " +
                                     std::to_string(giveUp.count()) + " s; squeue shows:\n" +
                                     Command({"squeue", "--array"}) + LogEnd(Folder / "slurmctld.log"));
        std::this_thread::sleep_for(pollEvery);
        ends.clear();
        std::ifstream log(Folder / "jobcomp.txt");
        std::smatch fields;
        for (std::string line; std::getline(log, line);)
            if (std::regex_search(line, fields, ended))
                ends[std::stoi(fields[2])] = TaskEnd{fields[1], std::stoi(fields[3])};
    }
    return ends;
}
