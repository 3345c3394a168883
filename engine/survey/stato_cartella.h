#pragma once

#include "claims/richieste_in_corso.h"
#include "folder/esito.h"
#include "folder/intervallo.h"
#include "folder/sistema_file.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// Numbers from First to Last, both included.
struct TrattoNumeri {
    std::uint64_t First = 0;
    std::uint64_t Last = 0;
};

// An interval that a record stands for, by its highest generation: the
// process it names, if any, and the record's time by the clock that stamps
// the folder's files.
struct IntervalloRegistrato {
    Intervallo Interval;
    std::string Record;
    IdProcesso Owner;
    std::chrono::system_clock::time_point Stamped;
};

// A list file that holds what a run wrote, as the listing shows it.
struct FileLista {
    Intervallo Interval;
    std::uint64_t Bytes = 0;
    std::chrono::system_clock::time_point Written;
};

// What the working folder's entries mean taken together, by the survey and
// the holder rule that the claims act on: which files hold what runs wrote,
// what is missing, in flight or left to do again, and what no run will see
// to. The intervals of a folder start after each million, as the runs of a
// folder started empty claim them.
struct StatoCartella {
    // Why the marker cannot be taken as it stands: unreadable, past the
    // sieve's reach, off the millions. Empty when it can.
    std::string MarkerFault;
    std::uint64_t Marker = 0;
    bool MarkerMissing = false;
    // Where the marker is missing or stands below intervals that list files
    // or records of runs that are gone show claimed, the end of the last of
    // them, which the marker should say; 0 when it says enough. A claim
    // under way, which moves the marker itself, counts for nothing here.
    std::uint64_t MarkerWanted = 0;
    // Another process holds the marker's lock: it is moving the marker on.
    bool MarkerMoving = false;
    // The first million's files, when its interval was claimed: the prime
    // list file found (empty when missing) and whether its non-prime list
    // file is there.
    bool FirstMillion = false;
    std::string PrimeFile;
    bool NonPrimeFile = false;
    // The later intervals whose list file holds what a run wrote, for a
    // check to compare, ascending.
    std::vector<FileLista> ListFiles;
    // Every file under a list file's name, whatever its interval's state,
    // and their bytes: what the lists take on the disk.
    std::uint64_t ListFileCount = 0;
    std::uint64_t ListBytes = 0;
    // Numbers up to the marker, or the marker wanted, that no list file
    // holds and no record or entry stands for, merged.
    std::vector<TrattoNumeri> Gaps;
    // Intervals whose record names a run that works on them, here or on
    // another machine, or one that only watching its record for a while
    // could tell gone; and those left to be done again, as their record
    // says or as the run it names is provably gone.
    std::vector<IntervalloRegistrato> InFlight;
    std::vector<IntervalloRegistrato> ToRedo;
    // Entries that no run made or may use, each with why: for the user.
    std::vector<VoceEstranea> Strays;
    std::vector<std::string> DeadTemporaries;

    // Anything that a run, the repair or the user would see to, but the
    // list files' bytes, which only a sieve tells.
    bool Faulty() const;
    // Runs at work: intervals in flight, or the marker on its way.
    bool Busy() const { return !InFlight.empty() || MarkerMoving; }
    // Neither: nothing missing, nothing under way.
    bool Sound() const { return !Faulty() && !Busy(); }
    // Nothing the program makes: no marker, no list file, no record.
    bool Empty() const
    {
        return MarkerMissing && !FirstMillion && ListFiles.empty() && InFlight.empty() && ToRedo.empty() &&
               Strays.empty() && DeadTemporaries.empty();
    }
};

// Reads the working folder and writes nothing to it. Fails only when the
// folder cannot be listed.
Esito JudgeFolder(SistemaFile& files, StatoCartella& state);

// The intervals whose runs write the numbers of the gaps, ascending.
std::vector<Intervallo> IntervalsHolding(const std::vector<TrattoNumeri>& gaps);

// The numbers from `from` to `to` that none of the ranges holds, merged.
std::vector<TrattoNumeri> Uncovered(std::vector<TrattoNumeri> covered, std::uint64_t from, std::uint64_t to);
