#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <vector>

// Separate processes working at once, as programs that share a folder do:
// `work(c)` in each of `count` child processes, c from 0, and then the child
// ends. The test fails unless every child ends with 0; children still working
// after two minutes are killed, well before the test's own timeout.
inline void InChildProcesses(int count, const std::function<void(int)>& work)
{
    std::vector<pid_t> children;
    for (int c = 0; c < count; ++c) {
        const pid_t child = fork();
        if (child < 0) {
            ADD_FAILURE() << "could not start child process " << c;
            break;
        }
        if (child == 0) {
            work(c);
            _exit(0);
        }
        children.push_back(child);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    bool late = false;
    for (const pid_t child : children) {
        if (!late) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            const int handle = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
            ASSERT_GE(handle, 0) << "cannot watch child process " << child;
            pollfd ended{handle, POLLIN, 0};
            late = poll(&ended, 1, static_cast<int>(std::max<long>(left.count(), 0))) != 1;
            close(handle);
            if (late)
                ADD_FAILURE() << "child processes still working after two minutes; killed";
        }
        if (late)
            kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(late || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << "child process " << child << (WIFEXITED(status) ? " exited with " : " was killed by signal ")
            << (WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
    }
}
