#include "sieve/primi_lontani.h"

#include "sieve/stato_pagine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

PrimiLontani::PrimiLontani(const PrimiLontani& shorter, std::uint32_t upTo, const _myElement* primes)
    : Bound(shorter.Bound), Last(shorter.Last), HalfGaps(shorter.HalfGaps)
{
    if (upTo <= Bound)
        return;
    // Room for what the prime counting estimate says, so that the table is
    // not copied as it grows.
    const double estimate = 1.1 * upTo / std::max(1.0, std::log(static_cast<double>(upTo)));
    HalfGaps.reserve(std::max(HalfGaps.size(), static_cast<std::size_t>(estimate)));
    StatoPagine sieve;
    for (std::uint32_t start = Bound + 1; start <= upTo;) {
        const std::uint32_t end = std::min<std::uint64_t>(upTo, std::uint64_t{start} + PageSize - 1);
        const int span = static_cast<int>(end - start) + 1;
        const numero pageStart = numero::fromUnsigned(start);
        sieve.StartPage(primes, pageStart, span);
        [[maybe_unused]] const bool covered = sieve.JoinPrimes(numero::fromUnsigned(end).squareRoot() + numero(1));
        assert(covered && "the listed primes reach the root of every page");
        for (int offset = sieve.NextUnstruck(0); offset < span; offset = sieve.NextUnstruck(offset + 1)) {
            const std::uint32_t prime = start + static_cast<std::uint32_t>(offset);
            const std::uint32_t half = (prime - Last) / 2;
            assert(half <= std::numeric_limits<std::uint8_t>::max() && "a gap below 10^8 fits a byte");
            HalfGaps.push_back(static_cast<std::uint8_t>(half));
            Last = prime;
        }
        sieve.FinishPage();
        start = end + 1;
    }
    Bound = upTo;
}
