#pragma once

#include "folder/esito.h"
#include "folder/sistema_file.h"
#include "folder/intervallo.h"
#include "survey/stato_cartella.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A list file that does not hold what a run writes, and what is wrong.
struct FileDanneggiato {
    std::string Name;
    std::string Fault;
    // The interval that a run writes it for.
    Intervallo Interval;
    // Which file it was, with its size and time, as the check read it.
    std::optional<ImprontaFile> Stamp;
};

// An interval to do again, and the file of it that the check found damaged
// or missing, as it found it: none where it was missing. A run that does
// the interval meanwhile puts another in place.
struct Rifacimento {
    Intervallo Interval;
    std::string File;
    std::optional<ImprontaFile> Found;
};

// What a check of the working folder found: the folder's state, and the
// list files whose bytes are not what a run writes.
struct RapportoCartella {
    StatoCartella State;
    std::uint64_t Checked = 0;
    std::vector<FileDanneggiato> Damaged;

    // A folder with nothing to check is not called sound: it is most likely
    // not the folder the user meant.
    bool Sound() const { return State.Sound() && Damaged.empty() && !State.Empty(); }
    // Nothing wrong so far, but runs at work: the check says so, and tells
    // nothing yet of what they have not written.
    bool Busy() const { return !State.Faulty() && State.Busy() && Damaged.empty(); }
    // The intervals to do again, ascending, each once: the damaged ones and
    // those that the gaps fall in.
    std::vector<Rifacimento> Redo() const;
    // What no run sees to: a marker that cannot be taken as it stands, an
    // entry that no run made.
    bool LeftToUser() const { return !State.MarkerFault.empty() || !State.Strays.empty(); }
    // Whether --ripara has anything to do.
    bool Repairable() const
    {
        return State.MarkerFault.empty() && (!Damaged.empty() || !State.Gaps.empty() || !State.ToRedo.empty() ||
                                             !State.DeadTemporaries.empty() || State.MarkerWanted > 0);
    }
};

// Reads the working folder, the process's current folder, and writes
// nothing to it: the folder's state, and every list file against the
// check's own sieve of its interval, `parallel` intervals at a time, with a
// progress line on standard error. Fails only when the folder cannot be
// listed.
Esito CheckFolder(SistemaFile& files, std::uint64_t parallel, RapportoCartella& report);

// The summary and a line for each fault, in Italian.
std::string ReportText(const RapportoCartella& report);
