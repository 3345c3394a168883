#pragma once

#include <cstdint>
#include <string>

// Run intervals, check the working folder, or check it and do again what
// is damaged or missing.
enum class Task { Runs, Check, Repair };

// What a batch is asked to do: run this many intervals, or the task, this
// many at a time.
struct BatchRequest {
    std::uint64_t Intervals = 0;
    std::uint64_t Parallel = 0;
    Task What = Task::Runs;
};

enum class Parsed { Run, Help, Version, Invalid };

// Reads "--intervalli N [--paralleli K]", "--verifica [--paralleli K]",
// "--ripara [--paralleli K]", "--help" (also "-h") or "--version". On
// Invalid, `error` holds one line for the user; without --paralleli,
// Parallel is `cores`.
Parsed ParseArguments(int argc, char* argv[], unsigned cores, BatchRequest& request, std::string& error);

// The usage text that --help prints.
std::string UsageText(const char* program);

// The line that --version prints: the program's name and the build's version.
std::string VersionText();
