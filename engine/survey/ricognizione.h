#pragma once

#include "claims/richieste_in_corso.h"
#include "folder/esito.h"
#include "folder/intervallo.h"
#include "folder/sistema_file.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// An interval of the working folder as its entries show it: its list file
// and its records.
struct IntervalloCartella {
    // Something stands under its list file's name that a run's file
    // replaces: a file, or a link or special file, but no folder.
    bool Listed = false;
    // Its list file's size and time.
    std::uint64_t ListBytes = 0;
    std::chrono::system_clock::time_point ListWritten;
    // Its records, as the claims read them.
    IntervalloRichiesto Claim;
    // Why no run may do it: an entry in its way that no run made. Without a
    // name when none is.
    VoceEstranea Stray;

    bool Held() const { return !Claim.Generations.empty(); }
    bool Blocked() const { return !Stray.Name.empty(); }
    bool InFlight() const { return Held() && !Blocked() && Claim.Holder != Titolare::Gone; }
    bool ToRedo() const { return Held() && !Blocked() && Claim.Holder == Titolare::Gone; }
};

// The working folder, read once and judged by the claims' rule: what the
// check, the repair and the state act on. Reading it writes nothing.
struct Ricognizione {
    bool MarkerPresent = false;
    // Another process holds the marker's lock: it is moving the marker on.
    bool MarkerMoving = false;
    // The prime list file, under either first letter; empty when none.
    std::string PrimeFile;
    std::uint64_t PrimeFileBytes = 0;
    // Every interval that a list file or a record stands for, or that a
    // stray blocks.
    std::map<Intervallo, IntervalloCartella> Intervals;
    std::vector<VoceEstranea> Strays;
    // Files on their way to a final name whose writer is provably gone.
    std::vector<std::string> DeadTemporaries;

    // The strays in the way of intervals, and all the others.
    std::vector<VoceEstranea> AllStrays() const;
};

// Reads every entry of the working folder, each with its size and time, and
// the records' folder as the claims read it, by the holder rule as one look
// tells it: a run that only watching its record for the lease could tell
// gone counts as in flight. Fails only when the folder cannot be listed.
Esito Survey(SistemaFile& files, const IdProcesso& me, Ricognizione& survey);
