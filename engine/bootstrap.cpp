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

void Crivello::ComputePrimes(numero limit, bool firstMillion)
{
    Primes = PrimesTail = NewElement(numero(2));
    NonPrimes = NonPrimesTail = nullptr;
    PageStart = 3;
    PageEnd = 1000;
    _myElement* page = nullptr;
    while (PrimesTail->Value < limit) {
        if (firstMillion) {
            PageEnd.divide(numero(1000000), Progress);
            if (Owner != nullptr)
                Owner->ReportProgress(numero(0), IntervalEnd, Progress);
        }
        BuildPage(PageStart, PageEnd, page);
        SievePage(Primes, PrimesTail, page, PageEnd, true);
        // The first page's sieve moved its small primes into the prime list:
        // its survivors are walked from the list's start.
        _myElement* survivors = PageStart == numero(3) ? Primes : page;
        AppendSurvivors(PrimesTail, page);
        if (firstMillion) {
            const numero from = PageStart == numero(3) ? numero(2) : PageStart - numero(1);
            CollectNonPrimes(NonPrimes, NonPrimesTail, survivors, from, PageEnd);
        }
        PageStart = PageEnd + numero(1);
        PageEnd = PageEnd + numero(1000);
    }
}

bool Crivello::PrimesCover(numero limit) const
{
    // Sieves 2..limit with the listed primes themselves; the list is right up
    // to the limit exactly when it starts with the survivors. A missing prime
    // survives, a wrong number is no survivor, so the first fault shows.
    _myElement* primes = Primes;
    _myElement* tail = PrimesTail;
    const _myElement* expected = Primes;
    bool right = true;
    for (numero start(2); start <= limit && right; start = start + numero(start == numero(2) ? 999 : 1000)) {
        numero end = start == numero(2) ? numero(1000) : start + numero(999);
        if (end > limit)
            end = limit;
        _myElement* page = nullptr;
        BuildPage(start, end, page);
        SievePage(primes, tail, page, end, false);
        for (const _myElement* survivor = page; survivor != nullptr && right; survivor = survivor->Next) {
            right = expected != nullptr && expected->Value == survivor->Value;
            if (right)
                expected = expected->Next;
        }
        FreeList(page);
    }
    return right;
}
