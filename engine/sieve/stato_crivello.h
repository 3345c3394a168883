#pragma once

#include "lists/element.h"
#include "numero.h"
#include "sizes/sizes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// What the page sieve carries from one page to the next: the primes joined so
// far and where the next multiple of each lies. The first six primes, when
// the list starts with them, strike by copying their repeating pattern, and
// keep only where the page lies within it. Other primes below the page size
// strike every page and keep the offset of their next multiple from the next
// page's start. Larger primes strike a page at most once: each waits in the
// bucket of the page that holds its next multiple and is touched only on that
// page; the buckets live in chunks carved from memory blocks that the state
// holds until it ends. Listed primes join in the list's order once they fall
// below a page's bound, so the state grows as the root of the page end grows.
//
// Whole pages that follow one another carry the state on; any other page
// starts it afresh, which takes a remainder per prime below its bound. A
// state serves one prime list, which may grow at its end while in use.
class StatoCrivello {
public:
    StatoCrivello() = default;
    ~StatoCrivello();
    StatoCrivello(const StatoCrivello&) = delete;
    StatoCrivello& operator=(const StatoCrivello&) = delete;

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
    struct Multiplo {
        std::uint32_t Prime;
        std::uint32_t Offset;
    };
    static constexpr auto PageLength = static_cast<std::uint32_t>(PageSize);
    // Buckets are lists of chunks from one pool, so a bucket costs nothing
    // until a prime waits in it. A chunk is aligned to its size, so the write
    // position that a bucket keeps also tells when its chunk is full and
    // which chunk it is in.
    static constexpr std::size_t ChunkBytes = 1024;
    struct alignas(ChunkBytes) Pezzo {
        Pezzo* Next;
        std::array<Multiplo, (ChunkBytes - sizeof(Pezzo*)) / sizeof(Multiplo)> Multiples;
    };
    static_assert(sizeof(Pezzo) == ChunkBytes);

    void Restart(const _myElement* primes, numero start);
    int FirstMultiple(int prime) const;
    int StrikeOnPage(int prime, int offset);
    void Strike(int prime, int offset);
    void Schedule(std::uint32_t prime, std::uint32_t offset);
    void Put(Multiplo*& bucket, std::uint32_t prime, std::uint32_t offset);
    Multiplo* NewChunk(Multiplo* full);
    static Pezzo* ChunkOf(Multiplo* end);
    void StrikeBucket();
    void GrowRing(std::size_t pages);

    std::array<bool, PageSize> Struck{};
    numero Start;
    int Span = 0;
    bool Carries = false;
    numero Following;
    const _myElement* Primes = nullptr;
    const _myElement* LastJoined = nullptr;
    std::size_t Joined = 0;
    // How many of the pattern primes lead the list and have joined, and
    // where the current page starts within the pattern's period.
    std::size_t PatternJoined = 0;
    std::uint32_t PatternAt = 0;
    // Primes below the page size, with the offset of their next multiple
    // from the next page's start.
    std::vector<Multiplo> Small;
    // Ring of buckets: the bucket at (Current + k) & RingMask holds the
    // larger primes whose next multiple lies k pages ahead, with its offset
    // within that page. Each bucket is kept as the position after its last
    // multiple, in the newest of its chunks; none when it is empty.
    std::vector<Multiplo*> Buckets;
    std::size_t RingMask = 0;
    std::size_t Current = 0;
    // Chunks are carved from memory blocks and come back to Spare.
    std::vector<void*> Blocks;
    Pezzo* Carved = nullptr;
    Pezzo* CarvedEnd = nullptr;
    Pezzo* Spare = nullptr;
};
