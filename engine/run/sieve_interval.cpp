#include "run/crivello.h"
#include "sieve/page_sieve.h"
#include "sieve/stato_pagine.h"
#include "sizes/sizes.h"

void Crivello::SieveInterval(_myElement*& first, _myElement*& last)
{
    PageStart = LastClaimed + numero(1);
    IntervalStart = PageStart;
    PageEnd = PageStart + numero(PageSize - 1);
    IntervalEnd = LastClaimed + numero(IntervalSize);

    // Each collection starts at the previous page end rather than at its own
    // page start: the previous collection stopped just below that end, its
    // bound, so the number would otherwise fall between the two pages. The
    // first collection starts at the marker in the same way. That number is
    // left out when it is not a non-prime (a marker off the thousands can
    // end a page on a prime).
    bool startIsNonPrime = IsComposite(LastClaimed);
    // Where each prime strikes next, handed from page to page of this run,
    // whose last page ends RunReach past its marker.
    StatoPagine sieve(LastClaimed + numero(RunReach), Far.get());
    for (bool firstPage = true;; firstPage = false) {
        Claimed.KeepAlive();
        if (!firstPage) {
            PageEnd.divide(numero(IntervalSize), Progress);
            if (Owner != nullptr)
                Owner->ReportProgress(IntervalStart, IntervalEnd, Progress);
        }
        _myElement* page = nullptr;
        BuildPage(PageStart, PageEnd, page);
        SievePage(sieve, Primes, PrimesTail, page, PageEnd, false);
        const numero from = startIsNonPrime ? PageStart - numero(1) : PageStart;
        CollectNonPrimes(first, last, page, from, PageEnd);
        _myElement* lastSurvivor = page;
        while (lastSurvivor != nullptr && lastSurvivor->Next != nullptr)
            lastSurvivor = lastSurvivor->Next;
        startIsNonPrime = lastSurvivor == nullptr || !(lastSurvivor->Value == PageEnd);
        FreeList(page, lastSurvivor);
        // Moved on only for a page that follows: past the last interval's
        // last page lies no number of the type.
        if (last != nullptr && !(last->Value < IntervalEnd))
            break;
        PageStart = PageEnd + numero(1);
        PageEnd = PageEnd + numero(PageSize);
    }
}

bool Crivello::IsComposite(numero value) const
{
    if (value < numero(4))
        return false;
    const numero root = value.squareRoot();
    for (const _myElement* prime = Primes; prime != nullptr && prime->Value <= root; prime = prime->Next) {
        numero remainder;
        value.divide(prime->Value, remainder);
        if (remainder == numero(0))
            return true;
    }
    if (Far == nullptr)
        return false;
    // A marker whose factors all lie past the list, as a product of two
    // far primes.
    const std::uint64_t n = value.toUnsigned();
    const std::uint64_t bound = root.toUnsigned();
    for (PrimiLontani::Lettore far(*Far); far.More();) {
        const std::uint32_t prime = far.Next();
        if (prime > bound)
            break;
        if (n % prime == 0)
            return true;
    }
    return false;
}
