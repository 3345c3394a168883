#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One line of the log that tests/shim/recorded_calls.cpp writes: a call of
// the program on its files, in the order the calls ended.
struct RecordedCall {
    // When it started and ended, counted over all the program's threads.
    std::uint64_t Begin = 0;
    std::uint64_t End = 0;
    std::string Thread;
    // "open", "write", "pwrite", "fsync", "fdatasync", "rename", "link",
    // "unlink" or "close".
    std::string Name;
    long long Result = 0;
    int Error = 0;
    // The file it worked on, one and the same for every call on it, unlike
    // its inode, which the system gives again to a file made later; empty
    // where none.
    std::string File;
    std::string Path;
    // The new name of a rename or a link, an open's flags, a write's first
    // bytes as written.
    std::string Other;

    bool Succeeded() const { return Result >= 0; }
    // Over before `later` started.
    bool Before(const RecordedCall& later) const { return End < later.Begin; }
};

std::vector<RecordedCall> ReadCallLog(const std::string& path);
