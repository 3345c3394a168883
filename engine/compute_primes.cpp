#include "crivello.h"
#include "page_sieve.h"
#include "sieve_state.h"

void Crivello::ComputePrimes(numero limit, bool firstMillion)
{
    Primes = PrimesTail = NewElement(numero(2));
    NonPrimes = NonPrimesTail = nullptr;
    PageStart = 3;
    PageEnd = 1000;
    SieveState sieve;
    _myElement* page = nullptr;
    while (PrimesTail->Value < limit) {
        if (firstMillion) {
            PageEnd.divide(numero(1000000), Progress);
            if (Owner != nullptr)
                Owner->ReportProgress(numero(0), IntervalEnd, Progress);
        }
        BuildPage(PageStart, PageEnd, page);
        SievePage(sieve, Primes, PrimesTail, page, PageEnd, true);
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
    SieveState sieve;
    bool right = true;
    for (numero start(2); start <= limit && right; start = start + numero(start == numero(2) ? 999 : 1000)) {
        numero end = start == numero(2) ? numero(1000) : start + numero(999);
        if (end > limit)
            end = limit;
        _myElement* page = nullptr;
        BuildPage(start, end, page);
        SievePage(sieve, primes, tail, page, end, false);
        for (const _myElement* survivor = page; survivor != nullptr && right; survivor = survivor->Next) {
            right = expected != nullptr && expected->Value == survivor->Value;
            if (right)
                expected = expected->Next;
        }
        FreeList(page);
    }
    return right;
}
