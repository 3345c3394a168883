#pragma once

#include "folder/sistema_file.h"
#include "numero.h"

#include <cstdint>
#include <string>
#include <string_view>

// Every name the engine gives a file of its working folder, and what each
// name in the folder stands for. An interval is named by its marker, the
// last number before it: the interval after marker m runs from m + 1 to
// m + IntervalSize, its list file is "Zorlanda<m + 1>.txt" (the first
// million's, after 0, "Zorlanda0.txt") and its record
// "intervallo-<m + 1>-<m + IntervalSize>.in-corso".

// The last number of the last interval claimed.
std::string MarkerFileName();
// Held locked by the run that is claiming an interval.
std::string ClaimLockFileName();
// "numeriPrimi<n>.txt" or "Zorlanda<n>.txt".
std::string ListFileName(numero n, bool primeList);
// The list file of the interval after the marker.
std::string IntervalFileName(std::uint64_t marker);
// The prime list file's name with a capital first letter, which a folder
// that tells letters' case apart may hold instead.
std::string CapitalPrimeFileName(numero n);
// The record of the interval after `marker` while a run works on it, for
// instance "intervallo-1000001-2000000.in-corso". Each takeover of the
// interval makes the next generation, "intervallo-1000001-2000000.1.in-corso"
// and so on: only the highest one present stands for the interval.
std::string ClaimRecordName(numero marker, std::uint64_t generation = 0);
// A takeover happens only where a run died or failed: no folder sees this
// many of one interval, so a higher generation was not made by a run.
constexpr std::uint64_t HighestGeneration = 999999;

// Who writes a file under a temporary name, in six letters drawn from the
// process's identity, so that a claim can tell a live writer's file from a
// dead one's by the writer's claim records.
std::string WriterMark(const IdProcesso& writer);
// A new name to write the file under before it takes its final name; with
// no writer's mark where the process cannot tell who it is.
std::string TemporaryName(const std::string& finalName, const std::string& writer);

// What a name of the working folder stands for, told by the name alone.
struct NomeVoce {
    enum class Tipo {
        Marker,
        ClaimLock,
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
    std::uint64_t Marker = 0;
    std::uint64_t Generation = 0;
    // A temporary: the kind of its final name, and its writer's mark, empty
    // for a writer that did not give one.
    Tipo Final = Tipo::Other;
    std::string Writer;
    std::string Why;
};

// Reads a name of the working folder. Numbers are bounded where they enter:
// an interval past the sieve's reach, a generation past HighestGeneration,
// a number with a leading zero or beyond the number type make a stray name.
NomeVoce ParseEntryName(const std::string& name);
// Whether ParseEntryName reads the name as a non-prime list file, told
// without reading its number: the quick pass over the names that make up
// most of a large folder.
bool IsRunListFileName(std::string_view name);
