#include "sieve/stato_pagine.h"

#include <cassert>
#include <climits>

namespace {

// n mod p on 32-bit pieces: three, three and two digits of the low limb
// after the high one, so no step leaves the range while p * 1000 fits.
int RemainderOf(numero n, int p)
{
    assert(p <= INT_MAX / 1000 && "a prime this large lies beyond any page the engine sieves");
    int r = n.high % p;
    r = (r * 1000 + n.low / 100000) % p;
    r = (r * 1000 + n.low / 100 % 1000) % p;
    return (r * 100 + n.low % 100) % p;
}

}  // namespace

void StatoPagine::StartPage(const _myElement* primes, numero start, int span)
{
    if (!Carries || primes != Primes || !(start == Following))
        Restart(primes, start);
    else
        Pattern.NextPage();
    Start = start;
    Span = span;
    if (Pattern.Copies(Start)) {
        Pattern.CopyOnto(Struck);
    } else {
        Struck.fill(false);
        for (const std::uint32_t prime : Pattern.JoinedPrimes())
            StrikeOnPage(static_cast<int>(prime), FirstMultiple(static_cast<int>(prime)));
    }
    Small.StrikePage(Struck, Span);
    Buckets.StrikePage(Struck);
}

bool StatoPagine::JoinPrimes(numero bound)
{
    for (;;) {
        const _myElement* next = LastJoined == nullptr ? Primes : LastJoined->Next;
        if (next == nullptr)
            return false;
        if (!(next->Value < bound))
            return true;
        LastJoined = next;
        const std::size_t index = Joined++;
        if (next->Value < numero(2))
            continue;
        const int prime = next->Value.toInt();
        // A list that starts with the pattern primes leaves them to the
        // pattern from the next page on.
        if (Pattern.Join(index, prime)) {
            StrikeOnPage(prime, FirstMultiple(prime));
            continue;
        }
        Strike(prime, FirstMultiple(prime));
    }
}

void StatoPagine::FinishPage()
{
    // Offsets were kept from the end of this page; they count from the next
    // page's start only if that page follows this one and is whole.
    Carries = Span == PageSize;
    Following = Start + numero(Span);
    Buckets.NextPage();
}

void StatoPagine::Restart(const _myElement* primes, numero start)
{
    Primes = primes;
    LastJoined = nullptr;
    Joined = 0;
    Pattern.Restart(static_cast<std::uint32_t>(RemainderOf(start, static_cast<int>(SchemaPrimi::Period))));
    Small.Clear();
    Buckets.Clear();
}

// Offset from the page's start of the prime's first multiple on or after it,
// other than the prime itself.
int StatoPagine::FirstMultiple(int prime) const
{
    if (!(Start > numero(prime)))
        return 2 * prime - Start.toInt();
    const int r = RemainderOf(Start, prime);
    return r == 0 ? 0 : prime - r;
}

// Strikes the prime's multiples on the page from this offset on; returns the
// offset of the first one past the page.
int StatoPagine::StrikeOnPage(int prime, int offset)
{
    for (; offset < Span; offset += prime)
        Struck[static_cast<std::size_t>(offset)] = true;
    return offset;
}

// Strikes a newly joined prime from the offset of its first multiple on and
// keeps it for the pages that follow.
void StatoPagine::Strike(int prime, int offset)
{
    offset = StrikeOnPage(prime, offset);
    if (prime < PageSize)
        Small.Add(prime, offset - Span);
    else
        Buckets.Add(prime, offset);
}
