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

// The highest marker that a run claims the interval after. The primes of
// the first million, up to 1,000,999, sieve every page up to this marker
// plus RunReach, where the interval's last page ends.
inline numero LastSievableMarker()
{
    return numero(RunReach - 1) * numero(RunReach - 1) - numero(RunReach);
}
