#pragma once

#include "folder/esito.h"
#include "folder/sistema_file.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// An entry that no run of the folder made or may use: what it is and why,
// for the user to remove by hand.
struct VoceEstranea {
    std::string Name;
    std::string Why;
};

// An interval of the working folder, named by its marker, as its entries
// show it.
struct IntervalloCartella {
    // Something stands under its list file's name that a run's file
    // replaces: a file, or a link or special file, but no folder.
    bool Listed = false;
    // The generations of its records, ascending: the highest stands for the
    // interval, the others are left over from takeovers.
    std::vector<std::uint64_t> Generations;
    // Whether the run that holds the highest one is gone, by the owner rule.
    bool OwnerGone = false;
    // Why no run may do it: an entry in its way that no run made. Empty
    // when none is.
    std::string Blocked;
    // Its list file's size and time, where the survey read every entry.
    std::uint64_t ListBytes = 0;
    std::chrono::system_clock::time_point ListWritten;
    // The process that the highest record names, where it names one, and
    // the record's time: when its run claimed the interval or last stamped
    // it.
    IdProcesso Owner;
    std::chrono::system_clock::time_point Stamped;

    bool Held() const { return !Generations.empty(); }
    bool InFlight() const { return Held() && Blocked.empty() && !OwnerGone; }
    bool ToRedo() const { return Held() && Blocked.empty() && OwnerGone; }
};

// The working folder, read once and judged by one rule: what the claims,
// the check and the repair all act on. Reading it writes nothing.
struct Ricognizione {
    bool MarkerPresent = false;
    // The prime list file, under either first letter; empty when none.
    std::string PrimeFile;
    // Its size, where the survey read every entry.
    std::uint64_t PrimeFileBytes = 0;
    // By marker: every interval that a list file or a record stands for,
    // or that an entry blocks.
    std::map<std::uint64_t, IntervalloCartella> Intervals;
    std::vector<VoceEstranea> Foreign;
    // Files on their way to a final name whose writer is provably gone.
    std::vector<std::string> DeadTemporaries;

    // The blocked intervals and the foreign entries, each in one line.
    std::vector<std::string> InTheWay() const;
};

// Reads the working folder: with `listFiles`, every entry, with its size
// and time; without, what the claims need, which leaves out the list files
// that are regular files.
// `now` is the folder's time, as the owner rule takes it. Fails only when
// the folder cannot be listed.
Esito Survey(SistemaFile& files, const IdProcesso& me, std::chrono::system_clock::time_point now, bool listFiles,
             Ricognizione& survey);
