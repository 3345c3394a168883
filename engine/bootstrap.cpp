#include "crivello.h"
#include "page_sieve.h"

Status Crivello::Bootstrap()
{
    PrimesReady = true;
    if (LastClaimed >= numero(IntervalSize)) {
        const bool firstMillionOwed = WorkFolder.WaitForFirstMillion();
        WorkFolder.ReadPrimeFile(numero(0), Primes, PrimesTail);
        // A missing, short or damaged file must not make a page sieve with
        // too few primes: the primes are then computed here, and stored
        // whole unless the run that owes the first million will store them.
        const numero needed = (LastClaimed + numero(IntervalSize + PageSize)).squareRoot();
        if (!PrimesCover(needed)) {
            FreeList(Primes);
            Primes = PrimesTail = nullptr;
            ComputePrimes(numero(IntervalSize), false);
            if (const Status stored = firstMillionOwed ? Status() : WorkFolder.WriteListFile(numero(0), Primes, true);
                !stored.ok())
                Complain(stored.Text() + "; i numeri primi sono stati calcolati di nuovo.");
        }
        return Status();
    }
    IntervalEnd = LastClaimed + numero(IntervalSize);
    ComputePrimes(numero(IntervalSize), true);
    Status written = WorkFolder.WriteListFile(numero(0), Primes, true);
    if (written.ok())
        written = WorkFolder.WriteListFile(numero(0), NonPrimes, false);
    return written;
}
