#pragma once

#include "folder/esito.h"
#include "folder/sistema_file.h"
#include "numero.h"

#include <cstdint>
#include <string>
#include <vector>

// Numbers from First to Last, both included.
struct TrattoNumeri {
    std::uint64_t First = 0;
    std::uint64_t Last = 0;
};

// A list file that does not hold what a run writes, and what is wrong.
struct FileDanneggiato {
    std::string Name;
    std::string Fault;
    // The interval that a run writes it for.
    std::uint64_t Marker = 0;
};

// An interval that a record of the working folder stands for.
struct IntervalloRegistrato {
    std::uint64_t Marker = 0;
    // Its highest generation, the one the claims judge.
    std::string Record;
};

// What a check of the working folder found.
struct RapportoCartella {
    // Empty when the engine reads the marker.
    std::string MarkerFault;
    std::uint64_t Marker = 0;
    std::uint64_t Checked = 0;
    std::vector<FileDanneggiato> Damaged;
    // Numbers up to the marker that no list file holds, merged.
    std::vector<TrattoNumeri> Gaps;
    // Intervals whose record names the run that holds them, here or on
    // another machine: the next claims take them up once it is gone.
    std::vector<IntervalloRegistrato> InFlight;
    // Intervals whose record says that they are to be done again, or names
    // a process of this machine that is gone.
    std::vector<IntervalloRegistrato> Left;

    bool Sound() const { return MarkerFault.empty() && Damaged.empty() && Gaps.empty() && Left.empty(); }
    // The intervals to do again, ascending, each once: the damaged ones and
    // those that the gaps fall in.
    std::vector<numero> Redo() const;
    // What no run does again: a marker that does not read as a number, a
    // list file of an interval past the sieve's reach.
    bool LeftToUser() const;
};

// The numbers from `from` to `to` that none of the ranges holds, merged.
std::vector<TrattoNumeri> Uncovered(std::vector<TrattoNumeri> covered, std::uint64_t from, std::uint64_t to);

// Reads the working folder, the process's current folder, and writes
// nothing to it: the marker, and every list file against the engine's own
// sieve of its interval, `parallel` intervals at a time, with a progress
// line on standard error. Fails only when the folder cannot be listed.
Esito CheckFolder(SistemaFile& files, std::uint64_t parallel, RapportoCartella& report);

// The summary and a line for each fault, in Italian.
std::string ReportText(const RapportoCartella& report);
