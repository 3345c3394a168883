#pragma once

#include "numero.h"

// The sizes the program counts in: the sieve works in them, and the folder
// and the batch name intervals and files by them without the sieve.

constexpr int PageSize = 1000;
// A run claims this many numbers at a time, in whole pages.
constexpr int IntervalSize = 1000000;
static_assert(IntervalSize % PageSize == 0);
// How far past its marker a run sieves: its last page may end a page beyond
// the interval.
constexpr int RunReach = IntervalSize + PageSize;

// The highest marker that a run claims the interval after: the interval's
// last page ends RunReach past it, at the largest number the two limbs hold,
// 10^16 - 1. Its sieving primes reach 99,999,989, whose square the type
// still holds.
inline numero LastSievableMarker()
{
    return numero(numero::LimbBase - 1, numero::LimbBase - 1) - numero(RunReach);
}
