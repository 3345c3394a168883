#include "run/checked_primes.h"
#include "run/crivello.h"
#include "sieve/page_sieve.h"
#include "sieve/stato_pagine.h"
#include "sizes/sizes.h"

void Crivello::ComputePrimes(numero limit, bool firstMillion)
{
    Primes = PrimesTail = NewElement(numero(2));
    NonPrimes = NonPrimesTail = nullptr;
    PageStart = 3;
    PageEnd = PageSize;
    StatoPagine sieve;
    _myElement* page = nullptr;
    while (PrimesTail->Value < limit) {
        if (firstMillion) {
            PageEnd.divide(numero(IntervalSize), Progress);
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
        PageEnd = PageEnd + numero(PageSize);
    }
}

bool Crivello::PrimesCover(numero limit) const
{
    // Strikes 2..limit page by page with the listed primes themselves; the
    // list is right up to the limit exactly when it starts with the numbers
    // left unstruck. A missing prime is left unstruck, a wrong number is
    // struck, so the first fault shows. No page is built: the check needs
    // only what the sieve strikes. The same list as one found right before
    // is not struck again.
    if (CheckedBefore(Primes, limit))
        return true;
    StatoPagine sieve;
    const _myElement* expected = Primes;
    numero start(2);
    for (numero end(PageSize); start <= limit; end = end + numero(PageSize)) {
        if (end > limit)
            end = limit;
        const int span = (end - start).toInt() + 1;
        sieve.StartPage(Primes, start, span);
        sieve.JoinPrimes(end.squareRoot() + numero(1));
        for (int offset = 0; offset < span; ++offset) {
            if (sieve.IsStruck(offset))
                continue;
            if (expected == nullptr || !(expected->Value == start + numero(offset)))
                return false;
            expected = expected->Next;
        }
        sieve.FinishPage();
        start = end + numero(1);
    }
    RememberChecked(Primes, limit);
    return true;
}
