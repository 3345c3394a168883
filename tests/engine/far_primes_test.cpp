// The far primes that sieve the pages past the first million's list, as the
// engine's page sieve makes them, against primesieve's.

#include "engine_lists.h"
#include "oracle.h"
#include "run/far_primes.h"
#include "sieve/primi_lontani.h"
#include "sizes/sizes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <future>
#include <memory>
#include <utility>
#include <vector>

namespace {

std::vector<std::uint64_t> Held(const PrimiLontani& table)
{
    std::vector<std::uint64_t> primes;
    for (PrimiLontani::Lettore next(table); next.More();)
        primes.push_back(next.Next());
    return primes;
}

const OwnedList& FirstMillionPrimes()
{
    static const OwnedList primes(PrimesBetween(2, PrimiLontani::From));
    return primes;
}

// The root of the largest number a run's last page ends at.
std::uint32_t TopRoot()
{
    return static_cast<std::uint32_t>(Exact((LastSievableMarker() + numero(RunReach)).squareRoot()));
}

TEST(FarPrimes, TablesHoldEveryPrimeAboveTheListUpToTheirBound)
{
    const PrimiLontani none;
    EXPECT_EQ(none.UpTo(), PrimiLontani::From);
    EXPECT_TRUE(Held(none).empty());
    // Up to a bound below the first far prime, on a prime, past a page's
    // end, and made longer from a shorter table, once or twice.
    const struct {
        std::vector<std::uint32_t> steps;
    } cases[] = {
        {{PrimiLontani::From + 20}},
        {{1001023}},
        {{1001024}},
        {{3000017}},
        {{1002000, 1002001, 2500000}},
        {{1500000, 10000019}},
    };
    for (const auto& c : cases) {
        auto table = std::make_unique<PrimiLontani>();
        for (const std::uint32_t upTo : c.steps) {
            table = std::make_unique<PrimiLontani>(*table, upTo, FirstMillionPrimes().first);
            EXPECT_EQ(table->UpTo(), upTo);
            ASSERT_EQ(Held(*table), PrimesBetween(PrimiLontani::From + 1, upTo)) << "up to " << upTo;
            EXPECT_EQ(table->Count(), Held(*table).size());
        }
    }
}

// Up to the root of the largest number the type holds, where the gaps are
// widest: every one of the 5.68 million, a byte each.
TEST(FarPrimes, ReachTheRootOfTheLargestNumber)
{
    EXPECT_EQ(TopRoot(), 99999999u);
    const PrimiLontani table(PrimiLontani(), TopRoot(), FirstMillionPrimes().first);
    const std::vector<std::uint64_t> expected = PrimesBetween(PrimiLontani::From + 1, TopRoot());
    ASSERT_EQ(table.Count(), expected.size());
    EXPECT_EQ(expected.back(), 99999989u);
    PrimiLontani::Lettore next(table);
    for (const std::uint64_t prime : expected)
        ASSERT_EQ(next.Next(), prime);
    EXPECT_FALSE(next.More());
    EXPECT_LT(table.Bytes(), 2 * table.Count());
}

// The first multiples that a far table's reader finds, block by block,
// against exact remainders: starts past 2^53, where a double misses the odd
// ones, up to the last page's; starts on a multiple of a far prime and just
// past one; bounds and reaches that cut a block short or leave it whole.
TEST(FarPrimes, FindTheFirstMultipleOfEachFromAStart)
{
    const std::uint32_t upTo = 3000017;
    const PrimiLontani table(PrimiLontani(), upTo, FirstMillionPrimes().first);
    const std::uint64_t twoTo53 = std::uint64_t{1} << 53;
    const struct {
        std::uint64_t start;
        std::uint32_t below;
        std::uint32_t reach;
    } cases[] = {
        {3000018, upTo + 1, RunReach - 1},
        {1000000007, 2000000, RunReach - 1},
        {twoTo53 + 1, upTo + 1, RunReach - 1},
        {twoTo53 + 3, upTo + 1, 1u << 30},
        {twoTo53 - 1, 1500007, 999},
        {1000003ULL * 9999999967ULL, upTo + 1, RunReach - 1},
        {1000003ULL * 9999999967ULL + 1, upTo + 1, 0},
        {2999999ULL * 3333333329ULL, upTo, RunReach - 1},
        {9999999999999000ULL, upTo + 1, 999},
        {9999999998999000ULL, upTo + 1, RunReach - 1},
        {9999999998999000ULL, PrimiLontani::From, RunReach - 1},
    };
    const std::vector<std::uint64_t> primes = Held(table);
    for (const auto& c : cases) {
        std::vector<std::pair<std::uint64_t, std::uint64_t>> expected;
        for (const std::uint64_t prime : primes) {
            if (prime >= c.below)
                break;
            const std::uint64_t r = c.start % prime;
            if (const std::uint64_t offset = r == 0 ? 0 : prime - r; offset <= c.reach)
                expected.emplace_back(prime, offset);
        }
        std::vector<std::pair<std::uint64_t, std::uint64_t>> found;
        PrimiLontani::Lettore next(table);
        std::array<MultiploLontano, FarBlock> block;
        for (std::size_t read = FarBlock; read == FarBlock;) {
            std::size_t count = 0;
            read = next.Multiples(c.below, c.start, c.reach, block, count);
            for (std::size_t i = 0; i < count; ++i)
                found.emplace_back(block[i].Prime, block[i].Offset);
        }
        EXPECT_EQ(found, expected) << "from " << c.start << " below " << c.below << " within " << c.reach;
        EXPECT_TRUE(!next.More() || next.Peek() >= c.below) << "from " << c.start << " below " << c.below;
    }
}

// Runs on threads of their own ask at once: each is given a table that
// reaches as far as it asked, and one that reaches further serves them all.
TEST(FarPrimes, AreSharedByTheRunsOfTheProcess)
{
    const std::vector<std::uint32_t> asks = {2000003, 1200007, 3000017, 2000003, 1001024, 2999999};
    // Made here: a list's nodes come from the pool of the thread that makes
    // it, which hands them on to other threads once it ends.
    const _myElement* primes = FirstMillionPrimes().first;
    std::vector<std::future<std::shared_ptr<const PrimiLontani>>> runs;
    for (const std::uint32_t upTo : asks)
        runs.push_back(std::async(std::launch::async, [upTo, primes] { return FarPrimesUpTo(upTo, primes); }));
    for (std::size_t i = 0; i < asks.size(); ++i) {
        const auto table = runs[i].get();
        ASSERT_GE(table->UpTo(), asks[i]);
        ASSERT_EQ(Held(*table), PrimesBetween(PrimiLontani::From + 1, table->UpTo())) << "asked " << asks[i];
    }
    const auto longest = FarPrimesUpTo(3000017, FirstMillionPrimes().first);
    for (const std::uint32_t upTo : asks)
        EXPECT_EQ(FarPrimesUpTo(upTo, FirstMillionPrimes().first), longest);
    // Made a step ahead of an ask, never past the top.
    EXPECT_EQ(FarPrimesUpTo(TopRoot(), FirstMillionPrimes().first)->UpTo(), TopRoot());
}

}  // namespace
