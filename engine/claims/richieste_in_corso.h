#pragma once

#include "claims/regola_titolare.h"
#include "folder/esito.h"
#include "folder/intervallo.h"
#include "folder/sistema_file.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Why a file on its way that names no writer is left to the user: no run
// writes one, and only its writer could tell when it is done with it.
inline constexpr std::string_view UnmarkedTemporary = "un file in scrittura che non dice chi lo scrive";

// An entry that no run of the folder made or may use: what it is and why,
// for the user to remove by hand.
struct VoceEstranea {
    std::string Name;
    std::string Why;
};

// An interval that records stand for, as the records' folder shows them.
struct IntervalloRichiesto {
    // The generations of its records, ascending: the highest stands for the
    // interval, the others are left over from takeovers.
    std::vector<std::uint64_t> Generations;
    // How the process that holds the highest one stands, by the holder rule.
    Titolare Holder = Titolare::Unknown;
    // A stray where its record belongs, which no run passes: a record whose
    // text no run wrote, a folder or a special file under a record's name.
    // Without a name when none is.
    VoceEstranea Stray;
    // The process that the highest record names, where it names one, and
    // the record's time by the clock that stamps the folder's files.
    IdProcesso Owner;
    std::chrono::system_clock::time_point Stamped;

    bool Blocked() const { return !Stray.Name.empty(); }
    bool InFlight() const { return !Blocked() && Holder != Titolare::Gone; }
    bool ToRedo() const { return !Blocked() && Holder == Titolare::Gone; }
};

// The records' folder, read once and judged by the holder rule: what a
// claim acts on, and what the check adds to the rest of the folder.
struct RichiesteInCorso {
    // Whether the records' folder is there at all.
    bool FolderPresent = false;
    std::map<Intervallo, IntervalloRichiesto> Intervals;
    // Files on their way to a final name whose writer is provably gone.
    std::vector<std::string> DeadTemporaries;
    std::vector<VoceEstranea> Strays;

    // Held where any record of the interval stands, whatever its state.
    bool Held(const Intervallo& interval) const { return Intervals.contains(interval); }
    // An interval up to `highest` whose holder nobody can tell yet.
    bool UndecidedUpTo(const Intervallo& highest) const;
};

// Strays as the user is told of them: each in a line of its own, but many of
// one kind in one line that counts them and names the first few.
struct RigaEstranee {
    std::string Text;
    std::size_t Count = 1;
};
std::vector<RigaEstranee> StrayLines(const std::vector<VoceEstranea>& strays);

// A record, or a file on its way to a name, as a reader sees it now: its
// text, bounded, and which file it is.
Esito ReadRecord(SistemaFile& files, const std::string& name, std::unique_ptr<FileAperto>& file,
                 Osservatore::Vista& seen, SchedaPrenotazione& record);

// Reads the records' folder and writes nothing to it. `watch` keeps what
// the reader saw of each record before, for the holder rule. Fails only
// where the folder is there and cannot be read.
Esito ReadRecords(SistemaFile& files, const IdProcesso& me, Osservatore& watch, RichiesteInCorso& records);
