#include "set_apart.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

namespace {

constexpr int Apart = CLONE_NEWUTS | CLONE_NEWPID | CLONE_NEWNS;

std::string Failed(const std::string& call)
{
    return call + ": " + std::strerror(errno);
}

bool WriteFile(const std::string& path, const std::string& text)
{
    const int file = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    const bool written = write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(file);
    return written;
}

// Ends with the first process of the namespace, as the test waits for this
// one.
[[noreturn]] void WaitFor(pid_t first)
{
    int status = 0;
    while (waitpid(first, &status, 0) < 0 && errno == EINTR) {
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

}  // namespace

bool SetApart(const std::string& host, std::string& how)
{
    how = "UTS, PID and mount namespaces of its own";
    if (unshare(Apart) != 0) {
        const std::string asRoot = Failed("unshare");
        const std::string user = std::to_string(geteuid());
        const std::string group = std::to_string(getegid());
        if (unshare(CLONE_NEWUSER) != 0) {
            how = "a plain process, as the system gives no namespaces (" + asRoot + "; " +
                  Failed("unshare(CLONE_NEWUSER)") + ")";
            return true;
        }
        // There is no way back from a user namespace without its maps.
        if (!WriteFile("/proc/self/setgroups", "deny") || !WriteFile("/proc/self/uid_map", user + " " + user + " 1") ||
            !WriteFile("/proc/self/gid_map", group + " " + group + " 1")) {
            how = Failed("writing the maps of a user namespace");
            return false;
        }
        if (unshare(Apart) != 0) {
            how = "a plain process in a user namespace, as the system gives no other namespaces (" + asRoot + "; " +
                  Failed("unshare") + ")";
            return true;
        }
        how = "user, UTS, PID and mount namespaces of its own";
    }
    // A /proc mounted where mounts are shared would stand in for the test's.
    const bool ownMounts = mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    const std::string shared = ownMounts ? "" : Failed("mount");
    const pid_t first = fork();
    if (first < 0) {
        how = Failed("fork");
        return false;
    }
    if (first > 0)
        WaitFor(first);
    // The first process of the namespace: should the one above die, so
    // does it, and with it every process of the namespace.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (!ownMounts)
        how += ", but the /proc of the test, as its mounts could not be made its own (" + shared + ")";
    else if (mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0)
        how += ", with a /proc of its own";
    else
        how += ", but the /proc of the test (" + Failed("mount") + ")";
    if (sethostname(host.data(), host.size()) != 0)
        how += ", and the test's host name (" + Failed("sethostname") + ")";
    return true;
}
