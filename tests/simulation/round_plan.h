#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

// What a round of the simulation does, drawn from its seed before it
// starts: the programs that the machines start and when, and what befalls
// them meanwhile. How the runs then meet is up to the machine that plays
// it; the checks after the round hold whatever they do.

// Calls of a batch held by the shim from its start, as a file system that
// stops answering holds them, until the round lets them go on.
struct HeldCall {
    // "rename", "link" or "unlink", on names whose last part matches.
    std::string Call;
    std::string Pattern;
    std::chrono::milliseconds For{0};
};

// A signal sent to a batch once it has written so many intervals, and a
// while later: SIGSTOP, and SIGCONT after a while; or SIGKILL.
struct Blow {
    enum class Kind { Stop, Kill };
    Kind What = Kind::Stop;
    std::uint64_t AfterWritten = 0;
    std::chrono::milliseconds Delay{0};
    // How long a stopped batch stays stopped.
    std::chrono::milliseconds For{0};
};

struct PlannedRun {
    // A batch of so many intervals, a batch up to a goal so many intervals
    // past the marker as it starts, a check or a repair.
    enum class Kind { Count, Goal, Check, Repair };
    Kind What = Kind::Count;
    std::size_t Machine = 0;
    // After the round's start.
    std::chrono::milliseconds At{0};
    std::uint64_t Intervals = 0;
    std::uint64_t Parallel = 1;
    std::optional<HeldCall> Held;
    std::vector<Blow> Blows;
};

struct RoundPlan {
    // How far each machine's clock is off, in seconds.
    std::vector<long> ClockSkew;
    // In the order of their start.
    std::vector<PlannedRun> Runs;
    // Where the last batch, the last check and --stato run.
    std::size_t FinalMachine = 0;
    std::size_t CheckMachine = 0;
    std::size_t StatusMachine = 0;

    // One line for each run, for the messages of a failure.
    std::string Said() const;
};

// `batches` batches of at most `mostIntervals` intervals each, on
// `machines` machines, among them at least one killed, one stopped and one
// whose calls are held, beside a few checks and repairs.
RoundPlan DrawRound(std::mt19937_64& random, std::size_t machines, std::size_t batches, std::uint64_t mostIntervals);
