#include "sieve/stato_pagine.h"

#include <algorithm>
#include <cassert>
#include <climits>

namespace {

// n mod p in one step: the limbs' value fits 64 bits, and a single division
// costs less than one per piece of the limbs.
int RemainderOf(numero n, int p)
{
    return static_cast<int>(n.toUnsigned() % static_cast<std::uint32_t>(p));
}

}  // namespace

StatoPagine::StatoPagine(numero horizon, const PrimiLontani* far)
    : Far(far), Horizon(horizon.toUnsigned())
{
}

void StatoPagine::StartPage(const _myElement* primes, numero start, int span)
{
    if (!Carries || primes != Primes || !(start - numero(1) == PreviousEnd))
        Restart(primes, start);
    else
        Pattern.NextPage();
    Start = start;
    Span = span;
    if (Horizon != Unbounded) {
        const std::uint64_t first = Start.toUnsigned();
        assert(first <= Horizon && "no page starts past the horizon");
        HorizonOffset = static_cast<int>(std::min<std::uint64_t>(Horizon - first, INT_MAX));
    }
    if (Pattern.Copies(Start)) {
        Pattern.CopyOnto(Struck);
    } else {
        Struck.fill(false);
        for (const std::uint32_t prime : Pattern.JoinedPrimes())
            StrikeOnPage(static_cast<int>(prime), FirstMultiple(static_cast<int>(prime)));
    }
    Small.StrikePage(Struck, Span);
    Buckets.StrikePage(Struck, HorizonOffset);
}

bool StatoPagine::JoinPrimes(numero bound)
{
    while (!ListDone) {
        const _myElement* next = LastJoined == nullptr ? Primes : LastJoined->Next;
        if (next == nullptr || (Far != nullptr && next->Value > numero(static_cast<int>(PrimiLontani::From)))) {
            if (Far == nullptr)
                return false;
            ListDone = true;
            break;
        }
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
    return JoinFarPrimes(bound);
}

// Millions of far primes join on a run's first page, most of them to find
// their next multiple past the run's last page: each costs a remainder, and
// the few with a multiple in reach a strike at most and a place in a bucket.
// The page lies past all of them, whose first multiple on it is then never
// the prime itself.
bool StatoPagine::JoinFarPrimes(numero bound)
{
    const auto below = static_cast<std::uint32_t>(std::min<std::uint64_t>(bound.toUnsigned(), UINT32_MAX));
    const std::uint64_t start = Start.toUnsigned();
    assert(start > PrimiLontani::From && "far primes join on pages past the first million's primes' squares");
    const auto span = static_cast<std::uint32_t>(Span);
    const auto reach = static_cast<std::uint32_t>(HorizonOffset);
    std::array<MultiploLontano, FarBlock> found;
    // Read in a local, which the strikes' stores cannot alias.
    PrimiLontani::Lettore next = FarNext;
    for (;;) {
        std::size_t count = 0;
        const std::size_t read = next.Multiples(below, start, reach, found, count);
        for (std::size_t i = 0; i < count; ++i) {
            const auto [prime, first] = found[i];
            std::uint32_t offset = first;
            if (offset < span) {
                Struck[offset] = true;
                offset += prime;
            }
            if (offset <= reach)
                Buckets.Add(static_cast<int>(prime), static_cast<int>(offset), HorizonOffset);
        }
        if (read < FarBlock) {
            FarNext = next;
            return next.More();
        }
    }
}

void StatoPagine::FinishPage()
{
    // Offsets were kept from the end of this page; they count from the next
    // page's start only if that page follows this one and is whole.
    Carries = Span == PageSize;
    PreviousEnd = Start + numero(Span - 1);
    Buckets.NextPage();
}

void StatoPagine::Restart(const _myElement* primes, numero start)
{
    Primes = primes;
    LastJoined = nullptr;
    Joined = 0;
    ListDone = false;
    FarNext = Far != nullptr ? PrimiLontani::Lettore(*Far) : PrimiLontani::Lettore();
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
        Buckets.Add(prime, offset, HorizonOffset);
}
