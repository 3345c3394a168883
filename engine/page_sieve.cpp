#include "page_sieve.h"

#include <array>
#include <cassert>

void BuildPage(numero start, numero end, _myElement*& page)
{
    page = NewElement(start);
    _myElement* last = page;
    for (numero n = start + numero(1); n <= end; ++n) {
        last->Next = NewElement(n);
        last = last->Next;
    }
}

namespace {

// Strikes the multiples of one prime across the page, as the Sieve of
// Eratosthenes does, instead of dividing every number by it. The prime
// itself stays: it may lie on a page of small numbers.
void StrikeMultiples(std::array<bool, PageSize>& struck, numero pageStart, int span, int prime)
{
    if (prime < 2)
        return;
    numero remainder;
    pageStart.divide(numero(prime), remainder);
    int offset = remainder == numero(0) ? 0 : prime - remainder.toInt();
    if (pageStart + numero(offset) == numero(prime))
        offset += prime;
    for (; offset < span; offset += prime)
        struck[offset] = true;
}

bool IsStruck(const std::array<bool, PageSize>& struck, numero pageStart, const _myElement* node)
{
    return struck[(node->Value - pageStart).toInt()];
}

}  // namespace

void SievePage(_myElement*& primes, _myElement*& primesTail, _myElement*& page, numero pageEnd, bool moveNewPrimes)
{
    if (page == nullptr || primes == nullptr)
        return;
    const numero pageStart = page->Value;
    const int span = (pageEnd - pageStart).toInt() + 1;
    assert(span >= 1 && span <= PageSize && "a page holds at most 1000 numbers, ending at the page end");

    std::array<bool, PageSize> struck{};
    const numero bound = pageEnd.squareRoot() + numero(1);
    for (_myElement* prime = primes; prime != nullptr && prime->Value < bound;) {
        StrikeMultiples(struck, pageStart, span, prime->Value.toInt());
        if (prime->Next != nullptr) {
            prime = prime->Next;
            continue;
        }
        if (!moveNewPrimes)
            break;
        while (page != nullptr && IsStruck(struck, pageStart, page)) {
            _myElement* gone = page;
            page = page->Next;
            ReleaseElement(gone);
        }
        if (page == nullptr)
            break;
        _myElement* found = page;
        page = page->Next;
        found->Next = nullptr;
        prime->Next = found;
        primesTail = found;
        prime = found;
    }

    _myElement** link = &page;
    while (*link != nullptr) {
        _myElement* node = *link;
        if (IsStruck(struck, pageStart, node)) {
            *link = node->Next;
            ReleaseElement(node);
        } else {
            link = &node->Next;
        }
    }
}

void AppendSurvivors(_myElement*& primesTail, _myElement* page)
{
    if (page == nullptr)
        return;
    primesTail->Next = page;
    while (primesTail->Next != nullptr)
        primesTail = primesTail->Next;
}

namespace {

void Append(_myElement*& first, _myElement*& last, numero value)
{
    _myElement* node = NewElement(value);
    if (first == nullptr)
        first = node;
    else
        last->Next = node;
    last = node;
}

}  // namespace

void CollectNonPrimes(_myElement*& first, _myElement*& last, _myElement* survivors, numero from, numero bound)
{
    numero running = from;
    for (const _myElement* survivor = survivors; survivor != nullptr; survivor = survivor->Next) {
        for (; running < survivor->Value && running < bound; ++running)
            Append(first, last, running);
        if (!(running < bound))
            return;
        running = survivor->Value + numero(1);
    }
    for (; running < bound; ++running)
        Append(first, last, running);
}

void AppendPrime(_myElement*& primes, _myElement*& primesTail, _myElement* node)
{
    node->Next = nullptr;
    if (primes == nullptr)
        primes = node;
    else
        primesTail->Next = node;
    primesTail = node;
}

void FreeList(_myElement* first)
{
    while (first != nullptr) {
        _myElement* next = first->Next;
        ReleaseElement(first);
        first = next;
    }
}
