#pragma once

#include "lists/element.h"
#include "sieve/far_multiples.h"
#include "sizes/sizes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The primes above the first million's list, up to a bound: they sieve the
// pages past that list's reach, up to the root of the largest number the
// type holds. Kept as half the gap from one to the next, a byte each: below
// 10^8 no two primes above 2 lie 510 apart, and 5.76 million primes take
// under 6 MB. A table never changes once made, so that any thread may read
// it.
class PrimiLontani {
public:
    // Every prime the table holds lies above this: the first million's list
    // holds every prime up to it.
    static constexpr std::uint32_t From = RunReach - 1;

    PrimiLontani() = default;
    // The primes of `shorter` and those after them up to `upTo`, sieved by
    // the listed primes, which hold every prime up to the root of `upTo`.
    PrimiLontani(const PrimiLontani& shorter, std::uint32_t upTo, const _myElement* primes);

    // Every prime up to this is held.
    std::uint32_t UpTo() const { return Bound; }
    std::size_t Count() const { return HalfGaps.size(); }
    std::size_t Bytes() const { return HalfGaps.capacity(); }

    // The primes one after another, from the first.
    class Lettore {
    public:
        // None.
        Lettore() = default;
        explicit Lettore(const PrimiLontani& table) : Gaps(table.HalfGaps.data()), End(Gaps + table.HalfGaps.size())
        {
        }
        bool More() const { return Gaps != End; }
        // The next prime; only while More().
        std::uint32_t Next()
        {
            Prime += 2 * static_cast<std::uint32_t>(*Gaps++);
            return Prime;
        }
        // The one Next would give, without moving on.
        std::uint32_t Peek() const { return Prime + 2 * static_cast<std::uint32_t>(*Gaps); }
        // Reads on as FarMultiples does, FarBlock primes at most below
        // `below`, and gives how many it read.
        std::size_t Multiples(std::uint32_t below, std::uint64_t start, std::uint32_t reach,
                              std::span<MultiploLontano, FarBlock> found, std::size_t& count)
        {
            std::span<const std::uint8_t> rest(Gaps, End);
            const std::size_t read = FarMultiples(rest, Prime, below, start, reach, found, count);
            Gaps = rest.data();
            return read;
        }

    private:
        const std::uint8_t* Gaps = nullptr;
        const std::uint8_t* End = nullptr;
        std::uint32_t Prime = Base;
    };

private:
    // The odd number the first gap counts from.
    static constexpr std::uint32_t Base = From % 2 == 0 ? From + 1 : From;

    std::uint32_t Bound = From;
    std::uint32_t Last = Base;
    std::vector<std::uint8_t> HalfGaps;
};
