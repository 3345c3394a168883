#pragma once

#include "machine.h"
#include "round_plan.h"
#include "round_record.h"

#include <chrono>
#include <filesystem>
#include <vector>

// Where a round is played.
struct RoundPlace {
    std::vector<Machine*> Machines;
    // The working folder, empty, as each machine reaches it.
    std::vector<std::filesystem::path> Folders;
    // The same folder as the last check and --stato reach it, from any
    // machine: where mounts keep what they read for a while, through one
    // that nothing has read it through before.
    std::filesystem::path Unread;
    // The same folder as the test reads it, with no client's caches between.
    std::filesystem::path View;
    // Where the test keeps the files by which it holds and follows the runs'
    // calls.
    std::filesystem::path Scratch;
};

// Far more than a round takes, well within the test's timeout.
constexpr std::chrono::seconds RoundGiveUp{60};

// Plays the plan: starts its programs on their machines when it says, sends
// its signals and lets its held calls go, and meanwhile reads the marker at
// every change of the folder and every few milliseconds. Once every batch
// by a count, check and repair has ended, and no signal or release is on
// its way, the batches by a goal may still wait for intervals that killed
// runs left, which only their own machine tells gone at once: each machine
// that had a batch killed then runs a batch that redoes them. When all have
// ended, one machine claims the interval after those claimed, and the last
// check and --stato follow. Gives up, ending everything, after RoundGiveUp.
RoundRecord PlayRound(const RoundPlan& plan, const RoundPlace& place);
