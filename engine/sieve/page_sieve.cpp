#include "sieve/page_sieve.h"

#include "sieve/stato_pagine.h"
#include "sizes/sizes.h"

#include <cassert>

namespace {

// A number counted up one at a time on its two limbs.
class Contatore {
public:
    explicit Contatore(numero from) : High(from.high), Low(from.low) {}

    numero Value() const { return numero(High, Low); }

    void Step()
    {
        if (++Low == numero::LimbBase) {
            Low = 0;
            ++High;
        }
    }

private:
    int High;
    int Low;
};

// Distance from `from` up to `to`, for numbers less than a page or so apart.
int Distance(numero from, numero to)
{
    return (to.high - from.high) * numero::LimbBase + (to.low - from.low);
}

// Appends nodes to a list kept by its first and last node, held in locals
// until it goes: the nodes' links may alias the caller's.
class Accodatore {
public:
    Accodatore(_myElement*& first, _myElement*& last) : First(first), Last(last), Head(first), Tail(last) {}
    ~Accodatore()
    {
        First = Head;
        Last = Tail;
    }
    Accodatore(const Accodatore&) = delete;
    Accodatore& operator=(const Accodatore&) = delete;

    void Append(numero value)
    {
        _myElement* node = Nodes.Take(value);
        if (Tail == nullptr)
            Head = node;
        else
            Tail->Next = node;
        Tail = node;
    }

private:
    _myElement*& First;
    _myElement*& Last;
    _myElement* Head;
    _myElement* Tail;
    PrelievoElementi Nodes;
};

}  // namespace

void BuildPage(numero start, numero end, _myElement*& page)
{
    PrelievoElementi nodes;
    _myElement* first = nodes.Take(start);
    _myElement* last = first;
    Contatore n(start);
    for (int count = Distance(start, end); count > 0; --count) {
        n.Step();
        last->Next = nodes.Take(n.Value());
        last = last->Next;
    }
    page = first;
}

void SievePage(StatoPagine& state, _myElement*& primes, _myElement*& primesTail, _myElement*& page, numero pageEnd,
               bool moveNewPrimes)
{
    if (page == nullptr || primes == nullptr)
        return;
    const numero pageStart = page->Value;
    const int span = Distance(pageStart, pageEnd) + 1;
    assert(span >= 1 && span <= PageSize && "a page holds at most PageSize numbers, ending at the page end");

    state.StartPage(primes, pageStart, span);
    const numero bound = pageEnd.squareRoot() + numero(1);
    while (!state.JoinPrimes(bound) && moveNewPrimes) {
        // The list is used up below the bound: the page's first number that
        // no listed prime divides is the next prime.
        while (page != nullptr && state.IsStruck(Distance(pageStart, page->Value))) {
            _myElement* gone = page;
            page = page->Next;
            ReleaseElement(gone);
        }
        if (page == nullptr)
            break;
        _myElement* found = page;
        page = page->Next;
        AppendPrime(primes, primesTail, found);
    }
    state.FinishPage();

    if (page == nullptr)
        return;

    // The survivors move into the page's first nodes and the struck rest goes
    // back in one piece. A page's nodes lie together in memory, so the
    // survivors end up side by side, and so do the non-primes that later take
    // the nodes given back: the prime list and a run's non-primes are then
    // walked in memory order instead of missing the cache at every node. The
    // page's numbers follow one another, so only the survivors' nodes are
    // walked.
    _myElement* kept = nullptr;
    _myElement* into = page;
    for (int offset = state.NextUnstruck(Distance(pageStart, page->Value)); offset < span;
         offset = state.NextUnstruck(offset + 1)) {
        into->Value = pageStart + numero(offset);
        kept = into;
        into = into->Next;
    }
    if (kept == nullptr) {
        FreeList(page);
        page = nullptr;
    } else {
        FreeList(kept->Next);
        kept->Next = nullptr;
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

void CollectNonPrimes(_myElement*& first, _myElement*& last, _myElement* survivors, numero from, numero bound)
{
    if (!(from < bound))
        return;
    Accodatore list(first, last);
    Contatore running(from);
    const int count = Distance(from, bound);
    int at = 0;
    for (const _myElement* survivor = survivors; survivor != nullptr; survivor = survivor->Next) {
        if (!(survivor->Value < bound))
            break;
        if (survivor->Value < from)
            continue;
        const int survivorAt = Distance(from, survivor->Value);
        for (; at < survivorAt; ++at, running.Step())
            list.Append(running.Value());
        if (at == survivorAt) {
            ++at;
            running.Step();
        }
    }
    for (; at < count; ++at, running.Step())
        list.Append(running.Value());
}
