#pragma once

#include "round_record.h"

#include <filesystem>
#include <random>

// What must hold after a round, however its runs met: every interval below
// the marker written once and whole, the marker never read lower than
// before, each program's status and words as its kind and what befell it
// allow, and the last check, --stato and the last claim agreeing with the
// folder. `view` is the working folder as the test reads it; `random`
// picks the intervals compared whole with primesieve.
void CheckRound(const RoundRecord& round, const std::filesystem::path& view, std::mt19937_64& random);
