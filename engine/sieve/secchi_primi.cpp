#include "sieve/secchi_primi.h"

#include "lists/memory_blocks.h"

#include <utility>

// The chunk that holds the position after a bucket's last multiple.
SecchiPrimi::Pezzo* SecchiPrimi::ChunkOf(Multiplo* end)
{
    if (end == nullptr)
        return nullptr;
    return reinterpret_cast<Pezzo*>((reinterpret_cast<std::uintptr_t>(end) - 1) & ~(ChunkBytes - 1));
}

SecchiPrimi::~SecchiPrimi()
{
    for (void* block : Blocks)
        GiveMemoryBlock(block);
}

void SecchiPrimi::Clear()
{
    for (Multiplo*& bucket : Buckets) {
        for (Pezzo* chunk = ChunkOf(bucket); chunk != nullptr;) {
            Pezzo* next = chunk->Next;
            chunk->Next = Spare;
            Spare = chunk;
            chunk = next;
        }
        bucket = nullptr;
    }
    Current = 0;
}

// Starts a chunk for a bucket that is empty or whose newest chunk is full.
SecchiPrimi::Multiplo* SecchiPrimi::NewChunk(Multiplo* full)
{
    Pezzo* chunk = Spare;
    if (chunk != nullptr) {
        Spare = chunk->Next;
    } else {
        if (Carved == CarvedEnd) {
            void* block = TakeMemoryBlock();
            Blocks.push_back(block);
            Carved = static_cast<Pezzo*>(block);
            CarvedEnd = Carved + MemoryBlockBytes / sizeof(Pezzo);
        }
        chunk = Carved++;
    }
    chunk->Next = ChunkOf(full);
    return chunk->Multiples.data();
}

// Every prime is filed again at least a page ahead, so the ring does not
// change on the way and is read once.
void SecchiPrimi::StrikeBucket(std::array<bool, PageSize>& struck, std::uint32_t reach)
{
    Multiplo** const ring = Buckets.data();
    const std::size_t mask = RingMask;
    const std::size_t current = Current;
    Multiplo* end = ring[current];
    ring[current] = nullptr;
    for (Pezzo* chunk = ChunkOf(end); chunk != nullptr; end = nullptr) {
        const Multiplo* const stop = end != nullptr ? end : chunk->Multiples.data() + chunk->Multiples.size();
        for (const Multiplo* m = chunk->Multiples.data(); m != stop; ++m) {
            struck[m->Offset] = true;
            const std::uint32_t next = m->Offset + m->Prime;
            // Past the reach, a prime would hold a chunk of a bucket of its
            // own far ahead for nothing.
            if (next <= reach)
                Put(ring[(current + next / PageLength) & mask], m->Prime, next % PageLength);
        }
        Pezzo* done = chunk;
        chunk = chunk->Next;
        done->Next = Spare;
        Spare = done;
    }
}

// Makes room for buckets up to `pages` ahead, keeping the current page's
// bucket first.
void SecchiPrimi::GrowRing(std::size_t pages)
{
    std::size_t size = Buckets.empty() ? 1 : Buckets.size();
    while (size < pages)
        size *= 2;
    std::vector<Multiplo*> grown(size, nullptr);
    for (std::size_t k = 0; k < Buckets.size(); ++k)
        grown[k] = Buckets[(Current + k) & RingMask];
    Buckets = std::move(grown);
    RingMask = size - 1;
    Current = 0;
}
