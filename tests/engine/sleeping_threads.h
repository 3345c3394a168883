#pragma once

#include <sys/syscall.h>
#include <sys/types.h>

#include <fstream>
#include <string>

// Whether a thread of this process sleeps in a futex wait, blocked on a
// mutex, a condition or a semaphore, as the system tells in /proc.
inline bool WaitsOnAFutex(pid_t thread)
{
    const std::string task = "/proc/self/task/" + std::to_string(thread);
    // "tid (name) state ...", where the name may hold a parenthesis.
    std::string stat;
    std::getline(std::ifstream(task + "/stat"), stat);
    const std::size_t name = stat.rfind(')');
    if (name == std::string::npos || stat.compare(name + 1, 3, " S ") != 0)
        return false;
    long call = -1;
    std::ifstream(task + "/syscall") >> call;
    return call == SYS_futex;
}
