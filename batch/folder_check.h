#pragma once

#include "folder/file_system.h"
#include "folder/status.h"
#include "numero.h"

#include <cstdint>
#include <string>
#include <vector>

// Numbers from First to Last, both included.
struct NumberRange {
    std::uint64_t First = 0;
    std::uint64_t Last = 0;
};

// A list file that does not hold what a run writes, and what is wrong.
struct DamagedFile {
    std::string Name;
    std::string Fault;
    // The interval that a run writes it for.
    std::uint64_t Marker = 0;
};

// An interval that a record of the working folder stands for.
struct RecordedInterval {
    std::uint64_t Marker = 0;
    // Its highest generation, the one the claims judge.
    std::string Record;
};

// What a check of the working folder found.
struct FolderReport {
    // Empty when the engine reads the marker.
    std::string MarkerFault;
    std::uint64_t Marker = 0;
    std::uint64_t Checked = 0;
    std::vector<DamagedFile> Damaged;
    // Numbers up to the marker that no list file holds, merged.
    std::vector<NumberRange> Gaps;
    // Intervals whose record names the run that holds them, here or on
    // another machine: the next claims take them up once it is gone.
    std::vector<RecordedInterval> InFlight;
    // Intervals whose record says that they are to be done again, or names
    // a process of this machine that is gone.
    std::vector<RecordedInterval> Left;

    bool Sound() const { return MarkerFault.empty() && Damaged.empty() && Gaps.empty() && Left.empty(); }
    // The intervals to do again, ascending, each once: the damaged ones and
    // those that the gaps fall in.
    std::vector<numero> Redo() const;
    // What no run does again: a marker that does not read as a number, a
    // list file of an interval past the sieve's reach.
    bool LeftToUser() const;
};

// The numbers from `from` to `to` that none of the ranges holds, merged.
std::vector<NumberRange> Uncovered(std::vector<NumberRange> covered, std::uint64_t from, std::uint64_t to);

// Reads the working folder, the process's current folder, and writes
// nothing to it: the marker, and every list file against the engine's own
// sieve of its interval, `parallel` intervals at a time, with a progress
// line on standard error. Fails only when the folder cannot be listed.
Status CheckFolder(FileSystem& files, std::uint64_t parallel, FolderReport& report);

// The summary and a line for each fault, in Italian.
std::string ReportText(const FolderReport& report);
