#include "run/crivello.h"
#include "sizes/sizes.h"

void Crivello::ComputeFirstMillion()
{
    ReleaseLists();
    PrimesReady = true;
    LastClaimed = 0;
    IntervalEnd = numero(IntervalSize);
    ComputePrimes(numero(IntervalSize), true);
}

void Crivello::SieveAfter(numero marker, _myElement*& first, _myElement*& last)
{
    // The first million's primes, which are computed here rather than read
    // from a file that may itself be damaged.
    if (!PrimesReady) {
        PrimesReady = true;
        ComputePrimes(numero(IntervalSize), false);
    }
    LastClaimed = marker;
    SieveInterval(first, last);
}
