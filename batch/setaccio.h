#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The check's own sieve: the bytes a run writes for a list file, found by a
// method of its own, so that a fault of the run's sieve shows as a
// difference instead of being repeated. A byte per number, a segment at a
// time, struck by small primes it finds itself; the text is its own too. The
// bytes come a block at a time, so memory stays the same whatever the file.
class Setaccio {
public:
    // Each starts the bytes of one file at its first byte.
    // numeriPrimi0.txt: the primes up to the first run's reach.
    void StartPrimeFile();
    // Zorlanda0.txt: the non-primes up to the first run's reach.
    void StartFirstMillionFile();
    // The list file of the interval after `marker`: the non-primes from the
    // marker itself up to the end of the run's last page.
    void StartIntervalFile(std::uint64_t marker);
    // Back to the first byte of the same file.
    void Restart();

    // The file's next bytes, valid until the next call; empty at its end.
    std::string_view Next();

private:
    void Start(std::uint64_t first, std::uint64_t last, bool primes);
    void FindSmallPrimes(std::uint64_t upTo);
    // Strikes the multiples of the small primes from `start` to `end`.
    void SieveSegment(std::uint64_t start, std::uint64_t end);
    // The text of the numbers from `start` to `end` that the file holds.
    std::size_t WriteSegment(std::uint64_t start, std::uint64_t end);

    // Every prime up to SmallPrimesUpTo, ascending.
    std::vector<std::uint32_t> SmallPrimes;
    std::uint64_t SmallPrimesUpTo = 0;
    // The primes that strike this file: those up to the root of its last
    // number.
    std::size_t Striking = 0;
    // Those of them with a multiple in the file, each with its next multiple
    // still to strike: far out, most of the millions of primes have none.
    struct Colpo {
        std::uint64_t Prime;
        std::uint64_t Next;
    };
    std::vector<Colpo> Strikes;
    // A byte per number of the segment, 1 when struck.
    std::vector<unsigned char> Struck;
    std::vector<char> Text;

    std::uint64_t First = 0;
    std::uint64_t Last = 0;
    bool Primes = false;
    std::uint64_t SegmentStart = 0;
    // The numbers written so far: every tenth ends a line.
    std::uint64_t Written = 0;
};
