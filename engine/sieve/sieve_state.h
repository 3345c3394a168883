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
class SieveState {
public:
    SieveState() = default;
    ~SieveState();
    SieveState(const SieveState&) = delete;
    SieveState& operator=(const SieveState&) = delete;

    // Starts the page of `span` numbers from `start`, striking the multiples
    // of every prime joined so far.
    void StartPage(const _myElement* primes, numero start, int span);

    // Joins the listed primes below the bound that have not joined yet and
    // strikes their multiples on the page. A listed number below 2 joins
    // without striking. False when the list ends before the bound.
    bool JoinPrimes(numero bound);

    // Whether a joined prime, other than the number itself, divides the
    // number at this offset from the page's start.
    bool IsStruck(int offset) const { return struck_[static_cast<std::size_t>(offset)]; }

    // The page is done: the page that starts right after it, if whole, may
    // carry on from here.
    void FinishPage();

private:
    struct Multiple {
        std::uint32_t prime;
        std::uint32_t offset;
    };
    static constexpr auto pageSize = static_cast<std::uint32_t>(PageSize);
    // Buckets are lists of chunks from one pool, so a bucket costs nothing
    // until a prime waits in it. A chunk is aligned to its size, so the write
    // position that a bucket keeps also tells when its chunk is full and
    // which chunk it is in.
    static constexpr std::size_t chunkBytes = 1024;
    struct alignas(chunkBytes) Chunk {
        Chunk* next;
        std::array<Multiple, (chunkBytes - sizeof(Chunk*)) / sizeof(Multiple)> multiples;
    };
    static_assert(sizeof(Chunk) == chunkBytes);

    void Restart(const _myElement* primes, numero start);
    int FirstMultiple(int prime) const;
    int StrikeOnPage(int prime, int offset);
    void Strike(int prime, int offset);
    void File(std::uint32_t prime, std::uint32_t offset);
    void Put(Multiple*& bucket, std::uint32_t prime, std::uint32_t offset);
    Multiple* NewChunk(Multiple* full);
    static Chunk* ChunkOf(Multiple* end);
    void StrikeBucket();
    void GrowRing(std::size_t pages);

    std::array<bool, PageSize> struck_{};
    numero start_;
    int span_ = 0;
    bool carries_ = false;
    numero following_;
    const _myElement* primes_ = nullptr;
    const _myElement* lastJoined_ = nullptr;
    std::size_t joined_ = 0;
    // How many of the pattern primes lead the list and have joined, and
    // where the current page starts within the pattern's period.
    std::size_t patternJoined_ = 0;
    std::uint32_t patternAt_ = 0;
    // Primes below the page size, with the offset of their next multiple
    // from the next page's start.
    std::vector<Multiple> small_;
    // Ring of buckets: the bucket at (current_ + k) & ringMask_ holds the
    // larger primes whose next multiple lies k pages ahead, with its offset
    // within that page. Each bucket is kept as the position after its last
    // multiple, in the newest of its chunks; none when it is empty.
    std::vector<Multiple*> buckets_;
    std::size_t ringMask_ = 0;
    std::size_t current_ = 0;
    // Chunks are carved from memory blocks and come back to spare_.
    std::vector<void*> blocks_;
    Chunk* carved_ = nullptr;
    Chunk* carvedEnd_ = nullptr;
    Chunk* spare_ = nullptr;
};
