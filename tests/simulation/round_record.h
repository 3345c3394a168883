#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// What a round's programs did and what the test saw of the folder
// meanwhile, for the checks after the round.

struct RunRecord {
    // Batches of the plan by a count or a goal, checks and repairs beside
    // them; then a batch on each machine that had one killed, the last
    // batch, the last check and --stato.
    enum class Kind { Count, Goal, Check, Repair, Cleanup, Final, LastCheck, Status };
    Kind What = Kind::Count;
    std::size_t Machine = 0;
    std::vector<std::string> Arguments;
    // A count batch's intervals; a goal batch's goal.
    std::uint64_t Intervals = 0;
    std::uint64_t Goal = 0;
    std::string Out;
    std::string Err;
    bool Ended = false;
    // Its exit status, or minus the signal that ended it.
    int Status = 0;
    // Sent SIGKILL, whether or not it had ended by itself just before.
    bool Killed = false;
    // Batches sent SIGKILL anywhere before it ended, whose records and files
    // it may have read; and those stopped, or held as they put the marker in
    // place, which may have held the marker's lock while others claimed
    // without moving it.
    std::size_t KillsBefore = 0;
    std::size_t StallsBefore = 0;
    // Where the shim told its calls of rename, link and unlink.
    std::filesystem::path Calls;

    // Its machine, command line, status and output, for the messages.
    std::string Told() const;
};

struct RoundRecord {
    std::vector<RunRecord> Runs;
    // Each reading of the marker that differed from the one before, in order.
    std::vector<std::uint64_t> Markers;
    // Readings that were no marker, or found none once there was one.
    std::vector<std::string> MarkerFaults;
    // Where the intervals claimed ended as the last batch started: at the
    // marker, or at a list file past it, where a run that held the marker's
    // lock stood still while the others claimed without moving it.
    std::uint64_t ClaimedBeforeFinal = 0;
    // Why the round was cut short, if it was.
    std::string GaveUp;

    // One line for each run: its machine, command line, status and the
    // intervals it wrote.
    std::string Summary() const;
};
