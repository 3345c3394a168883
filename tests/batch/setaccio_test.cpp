// The check's own sieve gives, block by block, the bytes of the files that
// primesieve's primes make: the first million's two, and the list files of
// intervals where a sieve goes wrong most easily.

#include "engine_lists.h"
#include "oracle.h"
#include "setaccio.h"
#include "sizes/sizes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

struct File {
    std::string What;
    std::function<void(Setaccio&)> Start;
    std::function<const std::string&()> Expected;
};

File Interval(const std::string& what, std::uint64_t marker)
{
    return {what + ", marker " + std::to_string(marker), [marker](Setaccio& sieve) { sieve.StartIntervalFile(marker); },
            [marker]() -> const std::string& { return IntervalFileBytes(marker); }};
}

TEST(Setaccio, GivesTheBytesOfTheFilesThatRunsWrite)
{
    const std::vector<File> files = {
        {"the prime list", [](Setaccio& sieve) { sieve.StartPrimeFile(); }, PrimeFileBytes},
        {"the first million's non-primes", [](Setaccio& sieve) { sieve.StartFirstMillionFile(); },
         FirstMillionFileBytes},
        Interval("the first interval after the first million", IntervalSize),
        Interval("a prime marker, left out", 1000003),
        Interval("a non-prime marker off the thousands, its number included", 1234567),
        Interval("a marker on the thousands, off the millions", 5500000),
        Interval("across 3001 squared", 8500000),
        Interval("across 7001 squared", 48600000),
        Interval("across 2^32", 4294000000),
        Interval("across 10^10, where the numbers take a digit more", 9999500000),
        Interval("across 500009 squared, a prime above 500,000", 250008500000),
        Interval("past the first million's primes, across 1001023 squared", 1002047000000),
        Interval("a marker of 10^14", 100000000000000),
        Interval("across 10^15, where the numbers take a sixteenth digit", 999999999500000),
        Interval("across 99999989 squared, the last prime a run sieves with", 9999997799500000),
        Interval("the last sievable marker", Exact(LastSievableMarker())),
    };
    // One sieve throughout, as a check's worker takes one interval after
    // another, the higher ones asking for more small primes.
    Setaccio sieve;
    for (const File& file : files) {
        file.Start(sieve);
        // A comparison starts again when a file holds more than one copy.
        EXPECT_FALSE(sieve.Next().empty()) << file.What;
        sieve.Restart();
        std::string bytes;
        for (std::string_view block; !(block = sieve.Next()).empty();)
            bytes += block;
        EXPECT_TRUE(SameBytes(bytes, file.Expected())) << file.What;
    }
}

}  // namespace
