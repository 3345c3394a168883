#include "page_sieve.h"

#include <array>
#include <cassert>
#include <utility>
#include <vector>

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

// Where the next multiple of each prime lies, relative to the page that
// follows the last one sieved on this thread. Pages of a run follow one
// another, so this spares a division per prime and page. An entry counts
// only for the same prime, on the page right after, and only if that last
// page sieved with it; anything else computes its offset anew.
struct NextMultiples {
    numero nextPageStart;
    std::size_t sievedWith = 0;
    std::vector<std::pair<int, int>> primeAndOffset;
};

thread_local NextMultiples nextMultiples;

// First multiple of the prime on the page, other than the prime itself:
// a page of small numbers may hold it.
int FirstOffset(numero pageStart, int prime, std::size_t index, std::size_t usable)
{
    const auto& known = nextMultiples.primeAndOffset;
    if (index < usable && known[index].first == prime)
        return known[index].second;
    numero remainder;
    pageStart.divide(numero(prime), remainder);
    int offset = remainder == numero(0) ? 0 : prime - remainder.toInt();
    if (pageStart + numero(offset) == numero(prime))
        offset += prime;
    return offset;
}

// Strikes the multiples of one prime across the page, as the Sieve of
// Eratosthenes does, instead of dividing every number by it.
void StrikeMultiples(std::array<bool, PageSize>& struck, int span, int prime, int offset, std::size_t index)
{
    for (; offset < span; offset += prime)
        struck[offset] = true;
    auto& known = nextMultiples.primeAndOffset;
    if (index >= known.size())
        known.resize(index + 1);
    known[index] = {prime, offset - span};
}

int OffsetOf(const _myElement* node, numero pageStart)
{
    return (node->Value.high - pageStart.high) * numero::limbBase + (node->Value.low - pageStart.low);
}

bool IsStruck(const std::array<bool, PageSize>& struck, numero pageStart, const _myElement* node)
{
    return struck[OffsetOf(node, pageStart)];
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
    const std::size_t usable = pageStart == nextMultiples.nextPageStart ? nextMultiples.sievedWith : 0;
    const numero bound = pageEnd.squareRoot() + numero(1);
    std::size_t sievedWith = 0;
    for (_myElement* prime = primes; prime != nullptr && prime->Value < bound; ++sievedWith) {
        const int p = prime->Value.toInt();
        if (p >= 2)
            StrikeMultiples(struck, span, p, FirstOffset(pageStart, p, sievedWith, usable), sievedWith);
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

    nextMultiples.nextPageStart = pageEnd + numero(1);
    nextMultiples.sievedWith = sievedWith;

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
