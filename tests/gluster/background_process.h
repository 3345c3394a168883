#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// A daemon the test starts in the foreground and ends by its own pid. It is
// killed with the test process, should that end first, so that no server or
// client outlives a crashed test.
class BackgroundProcess {
public:
    // The command's first word is the program's path. Its output goes to
    // `output`, or is dropped, as most daemons here write a log file of
    // their own.
    explicit BackgroundProcess(const std::vector<std::string>& command, const std::filesystem::path& output = {});
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    // False once it has ended, of itself or stopped.
    bool Running();
    // SIGTERM, and SIGKILL when it has not ended within a few seconds; waits
    // for its end.
    void Stop();

private:
    pid_t Pid = -1;
};
