#pragma once

#include <cstdint>
#include <filesystem>

// What a run does, done plainly: a byte per number, struck by the primes up
// to the root, and the same files written byte for byte in the folder. The
// yardstick the engine is measured against.
void ByteMapRun(const std::filesystem::path& folder, std::uint64_t marker);

// The prime list file of interval 0 in the folder, as the first run leaves it.
void WriteFirstPrimeFile(const std::filesystem::path& folder);
