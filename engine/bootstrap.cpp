#include "bootstrap_state.h"
#include "crivello.h"
#include "engine_files.h"
#include "page_sieve.h"

#include <condition_variable>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>

namespace {

std::mutex bootstrapMutex;
std::condition_variable bootstrapDone;
int bootstrapsUnderWay = 0;

void ReportUnwritten(const char* prefix, numero n)
{
    const std::string line = std::string("Errore: impossibile scrivere ") + prefix + n.toText().buf + ".txt (" +
                             std::strerror(errno) + ").\n";
    std::cerr << line << std::flush;
}

}  // namespace

void BootstrapStarting()
{
    const std::lock_guard lock(bootstrapMutex);
    ++bootstrapsUnderWay;
}

void BootstrapFinished()
{
    {
        const std::lock_guard lock(bootstrapMutex);
        --bootstrapsUnderWay;
    }
    bootstrapDone.notify_all();
}

void Crivello::Bootstrap()
{
    PrimesReady = true;
    if (LastClaimed >= numero(1000000)) {
        {
            std::unique_lock lock(bootstrapMutex);
            bootstrapDone.wait(lock, [] { return bootstrapsUnderWay == 0; });
        }
        ReadPrimeFile(numero(0));
        // A missing, short or damaged file must not make a page sieve with
        // too few primes: the primes are then computed here.
        const numero needed = (LastClaimed + numero(1001000)).squareRoot();
        if (!PrimesCover(needed)) {
            FreeList(Primes);
            Primes = PrimesTail = nullptr;
            ComputePrimes(needed, false);
        }
        return;
    }
    IntervalEnd = LastClaimed + numero(1000000);
    ComputePrimes(numero(1000000), true);
    if (!WriteListFile(numero(0), Primes, true))
        ReportUnwritten("numeriPrimi", numero(0));
    if (!WriteListFile(numero(0), NonPrimes, false))
        ReportUnwritten("Zorlanda", numero(0));
}
