#pragma once

#include <cstdint>

// What a run does, done plainly: a byte per number, struck by the primes up
// to the root, and the same files written byte for byte. The yardstick the
// engine is measured against.
void ByteMapRun(std::uint64_t marker);

// The prime list file of interval 0, as the first run leaves it.
void WriteFirstPrimeFile();
