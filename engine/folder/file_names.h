#pragma once

#include "folder/intervallo.h"
#include "folder/sistema_file.h"
#include "numero.h"

#include <cstdint>
#include <string>
#include <string_view>

// Every name the engine gives an entry of its working folder, and what each
// name there stands for. The folder holds the marker, the list files and the
// records' folder, "in-corso", which holds the claims' records and the files
// on their way to a final name.

// The last number of the last interval claimed.
std::string MarkerFileName();
// Held locked by the one that moves the marker on.
std::string MarkerLockFileName();
std::string RecordsFolderName();
// "numeriPrimi<n>.txt" or "Zorlanda<n>.txt".
std::string ListFileName(numero n, bool primeList);
// The prime list file's name with a capital first letter, which a folder
// that tells letters' case apart may hold instead.
std::string CapitalPrimeFileName(numero n);
// The record of the interval after `marker` while a run works on it, for
// instance "in-corso/intervallo-1000001-2000000.in-corso". Each takeover of
// the interval makes the next generation,
// "in-corso/intervallo-1000001-2000000.1.in-corso" and so on: only the
// highest one present stands for the interval.
std::string ClaimRecordName(numero marker, std::uint64_t generation = 0);
// A takeover happens only where a run died or failed: no folder sees this
// many of one interval, so a higher generation was not made by a run.
constexpr std::uint64_t HighestGeneration = 999999;

// Who writes a file under a temporary name, in six letters drawn from the
// process's identity, so that a claim can tell a live writer's file from a
// dead one's by the writer's claim records.
std::string WriterMark(const IdProcesso& writer);
// A new name in the records' folder to write the file under before it takes
// its final name; with no writer's mark where the process cannot tell who it
// is.
std::string TemporaryName(const std::string& finalName, const std::string& writer);

// What a name of the working folder or of the records' folder stands for,
// told by the name alone.
struct NomeVoce {
    enum class Tipo {
        Marker,
        MarkerLock,
        RecordsFolder,
        // "numeriPrimi0.txt" or "NumeriPrimi0.txt".
        PrimeList,
        NonPrimeList,
        Record,
        Temporary,
        // In the form of the program's names, but not one that a run of this
        // folder writes: `Why` says what is wrong with it.
        Stray,
        // Not the program's.
        Other,
    };
    Tipo Kind = Tipo::Other;
    // A non-prime list file's or a record's interval; for a temporary, the
    // interval of its final name, if any.
    Intervallo Interval;
    std::uint64_t Generation = 0;
    // A temporary: the kind of its final name, and its writer's mark, empty
    // for a writer that did not give one.
    Tipo Final = Tipo::Other;
    std::string Writer;
    std::string Why;
};

// Reads a name that a listing of the working folder or of the records'
// folder gives. Numbers are bounded where they enter: an interval past the
// sieve's reach, a generation past HighestGeneration, a number with a
// leading zero or beyond the number type make a stray name.
NomeVoce ParseEntryName(const std::string& name);
