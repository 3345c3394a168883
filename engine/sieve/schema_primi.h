#pragma once

#include "numero.h"
#include "sizes/sizes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The first primes, which strike most of the numbers of every page: what they
// strike repeats with their product, and is copied onto a page instead. They
// take part only while they lead the prime list, in its order.
class SchemaPrimi {
public:
    static constexpr std::array<std::uint32_t, 6> Primes = {2, 3, 5, 7, 11, 13};
    static constexpr std::uint32_t Period = 2 * 3 * 5 * 7 * 11 * 13;

    // None has joined; the page starts at this remainder of the period.
    void Restart(std::uint32_t at)
    {
        Joined = 0;
        At = at;
    }
    // The next page follows the current one, whole.
    void NextPage() { At = (At + PageSize) % Period; }

    // Whether the prime at this index of the list is the next pattern prime,
    // which then joins.
    bool Join(std::size_t index, int prime);
    // The pattern also strikes the pattern primes themselves, which only the
    // first pages hold: it serves a page once all have joined and the page
    // lies past them.
    bool Copies(numero start) const;
    void CopyOnto(std::array<bool, PageSize>& struck) const;
    // The pattern primes joined so far, to strike one by one where the
    // pattern does not serve.
    std::span<const std::uint32_t> JoinedPrimes() const { return {Primes.data(), Joined}; }

private:
    std::size_t Joined = 0;
    std::uint32_t At = 0;
};
