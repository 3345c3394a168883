#pragma once

#include <cstdint>
#include <string>

// Run intervals, check the working folder, or check it and do again what
// is damaged or missing.
enum class Compito { Runs, Check, Repair };

// What a batch is asked to do: run this many intervals, or the task, this
// many at a time.
struct RichiestaLotto {
    std::uint64_t Intervals = 0;
    std::uint64_t Parallel = 0;
    Compito What = Compito::Runs;
};

enum class Comando { Run, Help, Version, Invalid };

// Reads "--intervalli N [--paralleli K]", "--verifica [--paralleli K]",
// "--ripara [--paralleli K]", "--help" (also "-h") or "--version". On
// Invalid, `error` holds one line for the user; without --paralleli,
// Parallel is `cores`.
Comando ParseArguments(int argc, char* argv[], unsigned cores, RichiestaLotto& request, std::string& error);

// The usage text that --help prints.
std::string UsageText(const char* program);

// The line that --version prints: the program's name and the build's version.
std::string VersionText();
