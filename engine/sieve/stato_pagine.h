#pragma once

#include "lists/element.h"
#include "numero.h"
#include "sieve/primi_lontani.h"
#include "sieve/primi_piccoli.h"
#include "sieve/schema_primi.h"
#include "sieve/secchi_primi.h"
#include "sizes/sizes.h"

#include <array>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

// What the page sieve carries from one page to the next: the primes joined so
// far and where the next multiple of each lies. The first six primes, when
// the list starts with them, strike by copying their repeating pattern; other
// primes below the page size strike every page; larger primes wait in the
// bucket of the page that holds their next multiple. Listed primes join in
// the list's order once they fall below a page's bound, so the state grows as
// the root of the page end grows.
//
// Whole pages that follow one another carry the state on; any other page
// starts it afresh, which takes a remainder per prime below its bound. A
// state serves one prime list, which may grow at its end while in use, or
// the list up to PrimiLontani::From followed by a table of the primes above.
//
// A state told the end of the last page it sieves keeps no prime whose next
// multiple lies beyond: a run far out meets most of its millions of primes
// once, to find that their next multiple lies past its interval.
static_assert(sizeof(bool) == 1, "a page's struck marks are read eight bytes at a time");
static_assert(std::endian::native == std::endian::little, "the first of eight struck marks is the lowest byte read");

class StatoPagine {
public:
    StatoPagine() = default;
    // No page ends past `horizon`; the far primes, when given, follow the
    // list's, and outlive the state.
    StatoPagine(numero horizon, const PrimiLontani* far);

    // Starts the page of `span` numbers from `start`, striking the multiples
    // of every prime joined so far.
    void StartPage(const _myElement* primes, numero start, int span);

    // Joins the listed primes below the bound that have not joined yet and
    // strikes their multiples on the page. A listed number below 2 joins
    // without striking. False when the list, and the far primes if any,
    // end before the bound.
    bool JoinPrimes(numero bound);

    // Whether a joined prime, other than the number itself, divides the
    // number at this offset from the page's start.
    bool IsStruck(int offset) const { return Struck[static_cast<std::size_t>(offset)]; }

    // The first offset from `offset` on, below the page's span, that no
    // joined prime strikes; the span when there is none. Looked for eight
    // numbers at a time: most of a page is struck.
    int NextUnstruck(int offset) const
    {
        constexpr std::uint64_t LowBits = 0x0101010101010101;
        for (; offset + 8 <= Span; offset += 8) {
            std::uint64_t eight = 0;
            std::memcpy(&eight, &Struck[static_cast<std::size_t>(offset)], sizeof eight);
            if (const std::uint64_t open = ~eight & LowBits; open != 0)
                return offset + std::countr_zero(open) / 8;
        }
        while (offset < Span && Struck[static_cast<std::size_t>(offset)])
            ++offset;
        return offset;
    }

    // The page is done: the page that starts right after it, if whole, may
    // carry on from here.
    void FinishPage();

private:
    void Restart(const _myElement* primes, numero start);
    bool JoinFarPrimes(numero bound);
    int FirstMultiple(int prime) const;
    int StrikeOnPage(int prime, int offset);
    void Strike(int prime, int offset);

    std::array<bool, PageSize> Struck{};
    numero Start;
    int Span = 0;
    bool Carries = false;
    // The end of the page before, whose successor would lie past the type
    // at the top.
    numero PreviousEnd;
    const _myElement* Primes = nullptr;
    const _myElement* LastJoined = nullptr;
    // Past the list's primes up to PrimiLontani::From, the table's.
    const PrimiLontani* Far = nullptr;
    PrimiLontani::Lettore FarNext;
    bool ListDone = false;
    // The last page's end, and how far past the page's start it lies,
    // within an int.
    static constexpr std::uint64_t Unbounded = UINT64_MAX;
    std::uint64_t Horizon = Unbounded;
    int HorizonOffset = INT_MAX;
    std::size_t Joined = 0;
    SchemaPrimi Pattern;
    PrimiPiccoli Small;
    SecchiPrimi Buckets;
};
