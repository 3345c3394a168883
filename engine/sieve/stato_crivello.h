#pragma once

#include "lists/element.h"
#include "numero.h"
#include "sieve/primi_piccoli.h"
#include "sieve/schema_primi.h"
#include "sieve/secchi_primi.h"
#include "sizes/sizes.h"

#include <array>
#include <cstddef>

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
// state serves one prime list, which may grow at its end while in use.
class StatoCrivello {
public:
    // Starts the page of `span` numbers from `start`, striking the multiples
    // of every prime joined so far.
    void StartPage(const _myElement* primes, numero start, int span);

    // Joins the listed primes below the bound that have not joined yet and
    // strikes their multiples on the page. A listed number below 2 joins
    // without striking. False when the list ends before the bound.
    bool JoinPrimes(numero bound);

    // Whether a joined prime, other than the number itself, divides the
    // number at this offset from the page's start.
    bool IsStruck(int offset) const { return Struck[static_cast<std::size_t>(offset)]; }

    // The page is done: the page that starts right after it, if whole, may
    // carry on from here.
    void FinishPage();

private:
    void Restart(const _myElement* primes, numero start);
    int FirstMultiple(int prime) const;
    int StrikeOnPage(int prime, int offset);
    void Strike(int prime, int offset);

    std::array<bool, PageSize> Struck{};
    numero Start;
    int Span = 0;
    bool Carries = false;
    numero Following;
    const _myElement* Primes = nullptr;
    const _myElement* LastJoined = nullptr;
    std::size_t Joined = 0;
    SchemaPrimi Pattern;
    PrimiPiccoli Small;
    SecchiPrimi Buckets;
};
