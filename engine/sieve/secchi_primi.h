#pragma once

#include "sizes/sizes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Primes from the page size up, which strike a page at most once: each waits
// in the bucket of the page that holds its next multiple and is touched only
// on that page. The buckets live in chunks carved from memory blocks, held
// until the buckets end.
class SecchiPrimi {
public:
    SecchiPrimi() = default;
    ~SecchiPrimi();
    SecchiPrimi(const SecchiPrimi&) = delete;
    SecchiPrimi& operator=(const SecchiPrimi&) = delete;

    // Empties every bucket; the current page becomes the ring's first.
    void Clear();
    // Files the prime at its multiple this far from the current page's
    // start, past the current page's end. No multiple past `reach` from the
    // current page's start is filed, now or later: no page lies there.
    void Add(int prime, int offset, int reach)
    {
        if (offset > reach)
            return;
        // The ring reaches as far as this prime's multiples will ever be
        // filed.
        const auto pages = static_cast<std::size_t>(std::min(std::max(offset, PageSize - 1 + prime), reach) / PageSize);
        if (pages >= Buckets.size())
            GrowRing(pages + 1);
        Schedule(static_cast<std::uint32_t>(prime), static_cast<std::uint32_t>(offset));
    }
    // Strikes the multiples waiting for the current page and files each prime
    // again at its next multiple, up to `reach`.
    void StrikePage(std::array<bool, PageSize>& struck, int reach)
    {
        if (!Buckets.empty())
            StrikeBucket(struck, static_cast<std::uint32_t>(reach));
    }
    void NextPage() { Current = (Current + 1) & RingMask; }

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

    // Puts a prime into the bucket of the page that holds the multiple at
    // this offset from the current page's start.
    void Schedule(std::uint32_t prime, std::uint32_t offset)
    {
        Put(Buckets[(Current + offset / PageLength) & RingMask], prime, offset % PageLength);
    }
    void Put(Multiplo*& bucket, std::uint32_t prime, std::uint32_t offset)
    {
        if ((reinterpret_cast<std::uintptr_t>(bucket) & (ChunkBytes - 1)) == 0)
            bucket = NewChunk(bucket);
        *bucket++ = {prime, offset};
    }
    Multiplo* NewChunk(Multiplo* full);
    static Pezzo* ChunkOf(Multiplo* end);
    void StrikeBucket(std::array<bool, PageSize>& struck, std::uint32_t reach);
    void GrowRing(std::size_t pages);

    // Ring of buckets: the bucket at (Current + k) & RingMask holds the
    // primes whose next multiple lies k pages ahead, with its offset within
    // that page. Each bucket is kept as the position after its last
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
