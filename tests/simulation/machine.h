#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// A simulated machine, long-lived: a process of its own, set apart from the
// test in namespaces for its host name, its process numbers and its mounts,
// which starts programs there on command. Its programs share a boot and a
// process namespace, so that one of them tells another's end at once; those
// of other machines only by the locks they hold and what they write.
class Machine {
public:
    // Throws when the machine does not start.
    explicit Machine(const std::string& host);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    const std::string& Host() const { return HostName; }
    // Its namespaces, or why it is a plain process.
    const std::string& Isolation() const { return How; }

    // Starts the program of `command` in `folder`, with the variables
    // ("NAME=value") added to the environment, its standard output and error
    // written to `out` and `err`, which the machine takes.
    void Start(std::size_t id, const std::vector<std::string>& command, const std::vector<std::string>& variables,
               const std::filesystem::path& folder, int out, int err);
    // Does nothing to a program that has ended.
    void Signal(std::size_t id, int signal);

    // Readable when the machine tells of programs that ended.
    int Descriptor() const { return Link; }
    // The programs that ended since the last call, each with its exit
    // status, or minus the signal that ended it. Throws when the machine
    // has gone.
    std::vector<std::pair<std::size_t, int>> Ended();

private:
    std::string HostName;
    std::string How;
    pid_t Pid = -1;
    int Link = -1;
};
