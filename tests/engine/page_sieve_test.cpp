#include "engine_lists.h"
#include "oracle.h"
#include "sieve/page_sieve.h"
#include "sieve/stato_pagine.h"
#include "sizes/sizes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

TEST(PageSieve, BuildPageHoldsEveryNumberOfThePage)
{
    OwnedList page;
    BuildPage(numero(3), numero(1000), page.first);
    const auto values = Values(page.first);
    ASSERT_EQ(values.size(), 998u);
    EXPECT_EQ(values.front(), 3u);
    EXPECT_EQ(values.back(), 1000u);

    OwnedList across;
    BuildPage(numero(99999500), numero(100000499), across.first);
    const auto acrossValues = Values(across.first);
    ASSERT_EQ(acrossValues.size(), 1000u);
    for (std::size_t i = 0; i < acrossValues.size(); ++i)
        ASSERT_EQ(acrossValues[i], 99999500u + i);
}

TEST(PageSieve, FirstPageOfTheFirstMillionFindsItsOwnPrimes)
{
    OwnedList primes({2});
    OwnedList page;
    BuildPage(numero(3), numero(1000), page.first);
    StatoPagine sieve;
    SievePage(sieve, primes.first, primes.last, page.first, numero(1000), true);

    EXPECT_EQ(Values(primes.first), PrimesBetween(2, 37));
    EXPECT_EQ(Exact(primes.last->Value), 37u);
    EXPECT_EQ(Values(page.first), PrimesBetween(41, 997));

    AppendSurvivors(primes.last, page.first);
    const _myElement* survivors = page.first;
    page.first = nullptr;  // now part of the prime list
    EXPECT_EQ(Values(primes.first), PrimesBetween(2, 997));
    EXPECT_EQ(Exact(primes.last->Value), 997u);
    EXPECT_EQ(Exact(survivors->Value), 41u);

    OwnedList nonPrimes;
    CollectNonPrimes(nonPrimes.first, nonPrimes.last, primes.first, numero(2), numero(1000));
    EXPECT_EQ(Values(nonPrimes.first), NonPrimesBetween(4, 999));
}

TEST(PageSieve, PagesAgreeWithPrimesieve)
{
    OwnedList primes(PrimesBetween(2, RunReach - 1));
    std::mt19937_64 random(7);
    std::vector<std::uint64_t> starts = {1000001, 2, 1001, 961, 2146000001, 4294967001, 99999501, 1001999000001 - 999};
    for (int i = 0; i < 40; ++i)
        starts.push_back(2 + random() % 1000000000000);
    StatoPagine sieve;
    for (const auto start : starts) {
        const std::uint64_t end = start + 999;
        OwnedList page;
        BuildPage(Number(start), Number(end), page.first);
        SievePage(sieve, primes.first, primes.last, page.first, Number(end), false);
        EXPECT_EQ(Values(page.first), PrimesBetween(start, end)) << "page from " << start;
    }
}

// Consecutive pages carry where each prime's next multiple lies; a second
// run of pages through the same state, after the first has used more primes,
// must not pick up what the first left behind. From 29030 on, the second page
// starts at 30030, the first pattern primes' product, where the pattern is
// copied from its own start.
TEST(PageSieve, ConsecutivePagesAgreeWithPrimesieve)
{
    OwnedList primes(PrimesBetween(2, 70000));
    StatoPagine sieve;
    for (const std::uint64_t first : {66001ULL, 3001ULL, 4294967001ULL, 1001ULL, 29030ULL}) {
        for (std::uint64_t start = first; start < first + 100000; start += 1000) {
            OwnedList page;
            BuildPage(Number(start), Number(start + 999), page.first);
            SievePage(sieve, primes.first, primes.last, page.first, Number(start + 999), false);
            ASSERT_EQ(Values(page.first), PrimesBetween(start, start + 999)) << "page from " << start;
        }
    }
}

// What SievePage promises for any ascending list, by trial division: the
// numbers of [start, end] that no listed number from 2 up to the root of the
// end divides, other than the number itself.
std::vector<std::uint64_t> UndividedBetween(const std::vector<std::uint64_t>& listed, std::uint64_t start,
                                            std::uint64_t end)
{
    std::vector<std::uint64_t> undivided;
    for (std::uint64_t n = start; n <= end; ++n) {
        bool divided = false;
        for (const auto p : listed)
            divided = divided || (p >= 2 && p * p <= end && n != p && n % p == 0);
        if (!divided)
            undivided.push_back(n);
    }
    return undivided;
}

// Primes above the page size wait in buckets for the page of their next
// multiple. Sparse lists make each strike visible: multiples on a page's
// first and last number, a prime joining when the root of the page end
// passes it, a prime that comes round the bucket ring more than once, pages
// off the thousands, and a short last page after whole ones.
TEST(PageSieve, LargePrimesStrikeOnTheirPagesOnly)
{
    struct Case {
        std::vector<std::uint64_t> listed;
        std::uint64_t start, end;
    };
    const Case cases[] = {
        // 1009 joins on the page of 1,018,081; its multiples 1,906,001 and
        // 2,018,000 are a page's first and last number.
        {{2, 3, 1009}, 890001, 2020000},
        {{1009, 1013, 4001}, 16234568, 16534567},
        // 999,983 comes round a ring of about a thousand pages twice.
        {{2, 999983, 1000003}, 999966000001, 999968100500},
    };
    for (const Case& c : cases) {
        OwnedList primes(c.listed);
        StatoPagine sieve;
        for (std::uint64_t start = c.start; start <= c.end; start += PageSize) {
            const std::uint64_t end = std::min<std::uint64_t>(start + PageSize - 1, c.end);
            OwnedList page;
            BuildPage(Number(start), Number(end), page.first);
            SievePage(sieve, primes.first, primes.last, page.first, Number(end), false);
            ASSERT_EQ(Values(page.first), UndividedBetween(c.listed, start, end)) << "page from " << start;
        }
    }
}

TEST(PageSieve, PerfectSquarePageEndFallsToItsRoot)
{
    OwnedList primes(PrimesBetween(2, 31));
    OwnedList page;
    BuildPage(numero(900), numero(961), page.first);
    StatoPagine sieve;
    SievePage(sieve, primes.first, primes.last, page.first, numero(961), false);
    EXPECT_EQ(Values(page.first), PrimesBetween(900, 961));
}

TEST(PageSieve, WithoutMovingStopsAtTheEndOfTheList)
{
    OwnedList primes({2, 3});
    OwnedList page;
    BuildPage(numero(1001), numero(1030), page.first);
    StatoPagine sieve;
    SievePage(sieve, primes.first, primes.last, page.first, numero(1030), false);
    EXPECT_EQ(Values(page.first), (std::vector<std::uint64_t>{1001, 1003, 1007, 1009, 1013, 1015, 1019, 1021, 1025, 1027}));
    EXPECT_EQ(Values(primes.first), (std::vector<std::uint64_t>{2, 3}));
}

TEST(PageSieve, EmptyInputsChangeNothing)
{
    OwnedList primes;
    OwnedList page;
    BuildPage(numero(10), numero(20), page.first);
    StatoPagine sieve;
    SievePage(sieve, primes.first, primes.last, page.first, numero(20), true);
    EXPECT_EQ(Values(page.first).size(), 11u);

    OwnedList some({2, 3});
    _myElement* empty = nullptr;
    SievePage(sieve, some.first, some.last, empty, numero(20), true);
    EXPECT_EQ(empty, nullptr);
    AppendSurvivors(some.last, nullptr);
    EXPECT_EQ(Exact(some.last->Value), 3u);
    EXPECT_EQ(some.last->Next, nullptr);
}

TEST(PageSieve, CollectNonPrimesBetweenSurvivors)
{
    struct Case {
        std::vector<std::uint64_t> survivors;
        std::uint64_t from, bound;
        std::vector<std::uint64_t> collected;
    };
    const Case cases[] = {
        {{11, 13}, 10, 16, {10, 12, 14, 15}},
        {{10, 13}, 10, 15, {11, 12, 14}},
        {{}, 7, 10, {7, 8, 9}},
        {{5}, 5, 6, {}},
        {{99999999, 100000007}, 99999998, 100000002, {99999998, 100000000, 100000001}},
    };
    for (const Case& c : cases) {
        OwnedList survivors(c.survivors);
        OwnedList collected({1});
        CollectNonPrimes(collected.first, collected.last, survivors.first, Number(c.from), Number(c.bound));
        auto expected = c.collected;
        expected.insert(expected.begin(), 1);
        EXPECT_EQ(Values(collected.first), expected) << "from " << c.from;
        EXPECT_EQ(Exact(collected.last->Value), expected.back());
    }

    // A run's first page after the first million, from its marker on: every
    // number of the page but its primes.
    const std::uint64_t marker = IntervalSize;
    const auto primes = PrimesBetween(marker + 1, marker + PageSize);
    OwnedList page(primes);
    OwnedList nonPrimes;
    CollectNonPrimes(nonPrimes.first, nonPrimes.last, page.first, Number(marker), Number(marker + PageSize));
    EXPECT_EQ(Values(nonPrimes.first), NonPrimesBetween(marker, marker + PageSize - 1));
    EXPECT_EQ(Values(nonPrimes.first).size(), PageSize - primes.size());
}

TEST(PageSieve, AppendPrimeKeepsTheTail)
{
    OwnedList primes;
    AppendPrime(primes.first, primes.last, NewElement(numero(2)));
    EXPECT_EQ(primes.first, primes.last);
    AppendPrime(primes.first, primes.last, NewElement(numero(3)));
    EXPECT_EQ(Values(primes.first), (std::vector<std::uint64_t>{2, 3}));
    EXPECT_EQ(Exact(primes.last->Value), 3u);
    EXPECT_EQ(primes.last->Next, nullptr);
}

}  // namespace
