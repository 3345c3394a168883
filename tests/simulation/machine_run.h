#pragma once

#include "machine.h"

#include <poll.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A program started on a machine, its output read as it comes.
class MachineRun {
public:
    MachineRun(Machine& machine, const std::vector<std::string>& command, const std::vector<std::string>& variables,
               const std::filesystem::path& folder);
    ~MachineRun();
    MachineRun(const MachineRun&) = delete;
    MachineRun& operator=(const MachineRun&) = delete;

    // What the machine knows it by, unique in the test.
    std::size_t Id() const { return Number; }
    void Signal(int signal) { Host->Signal(Number, signal); }
    // Its pipes still open, to watch for reading.
    void Watch(std::vector<pollfd>& watched) const;
    // Reads what waits on its pipes, without waiting.
    void Read();
    // Ended, as its machine tells, and read to the end.
    bool Done() const { return Status.has_value() && OutPipe < 0 && ErrPipe < 0; }

    std::string Out;
    std::string Err;
    // Its exit status, or minus the signal that ended it, once it ended.
    std::optional<int> Status;

private:
    Machine* Host;
    std::size_t Number;
    int OutPipe = -1;
    int ErrPipe = -1;
};
