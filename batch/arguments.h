#pragma once

#include <cstdint>
#include <string>

// Run intervals, check the working folder, check it and do again what is
// damaged or missing, say where it stands, say whether a number is prime
// or count the primes between two numbers.
enum class Compito { Runs, Check, Repair, Status, Lookup, Count };

// What a batch is asked to do: run this many intervals, or the task, this
// many at a time.
struct RichiestaLotto {
    std::uint64_t Intervals = 0;
    std::uint64_t Parallel = 0;
    Compito What = Compito::Runs;
    // The marker at which runs stop claiming, whichever of it and Intervals
    // comes first; 0 for none.
    std::uint64_t Goal = 0;
    // The number that --cerca asks about, in First, or those from First to
    // Last that --conta counts.
    std::uint64_t First = 0;
    std::uint64_t Last = 0;
    // --conta: a line for each interval.
    bool PerInterval = false;
    // Runs that only do again intervals left to redo, as a repair asks.
    bool RedoOnly = false;
};

enum class Comando { Run, Help, Version, Invalid };

// Reads "[--intervalli N] [--fino-a X] [--paralleli K]" with N or X,
// "--verifica [--paralleli K]", "--ripara [--paralleli K]",
// "--stato [--fino-a X]", "--cerca N", "--conta A B [--per-intervallo]
// [--paralleli K]", "--help" (also "-h") or "--version". On Invalid, `error`
// holds one line for the user; without --paralleli, Parallel is `cores`.
Comando ParseArguments(int argc, char* argv[], unsigned cores, RichiestaLotto& request, std::string& error);

// Runs at most `most` at a time, as the help states: a larger --paralleli is
// taken as `most`, and the line returned says so; empty where the request
// is within it.
std::string CapParallel(RichiestaLotto& request, std::uint64_t most);

// The usage text that --help prints.
std::string UsageText(const char* program);

// The line that --version prints: the program's name and the build's version.
std::string VersionText();
