#include "sieve_state.h"

#include <algorithm>
#include <cassert>
#include <climits>

namespace {

// n mod p on 32-bit pieces: three, three and two digits of the low limb
// after the high one, so no step leaves the range while p * 1000 fits.
int RemainderOf(numero n, int p)
{
    assert(p <= INT_MAX / 1000 && "a prime this large lies beyond any page the engine sieves");
    int r = n.high % p;
    r = (r * 1000 + n.low / 100000) % p;
    r = (r * 1000 + n.low / 100 % 1000) % p;
    return (r * 100 + n.low % 100) % p;
}

}  // namespace

// The chunk that holds the position after a bucket's last multiple.
SieveState::Chunk* SieveState::ChunkOf(Multiple* end)
{
    if (end == nullptr)
        return nullptr;
    return reinterpret_cast<Chunk*>((reinterpret_cast<std::uintptr_t>(end) - 1) & ~(chunkBytes - 1));
}

void SieveState::StartPage(const _myElement* primes, numero start, int span)
{
    if (!carries_ || primes != primes_ || !(start == following_))
        Restart(primes);
    start_ = start;
    span_ = span;
    struck_.fill(false);
    for (Multiple& m : small_) {
        std::uint32_t offset = m.offset;
        for (; offset < static_cast<std::uint32_t>(span); offset += m.prime)
            struck_[offset] = true;
        m.offset = offset - static_cast<std::uint32_t>(span);
    }
    if (!buckets_.empty())
        StrikeBucket();
}

bool SieveState::JoinPrimes(numero bound)
{
    for (;;) {
        const _myElement* next = lastJoined_ == nullptr ? primes_ : lastJoined_->Next;
        if (next == nullptr)
            return false;
        if (!(next->Value < bound))
            return true;
        lastJoined_ = next;
        if (next->Value < numero(2))
            continue;
        const int prime = next->Value.toInt();
        Strike(prime, FirstMultiple(prime));
    }
}

void SieveState::FinishPage()
{
    // Offsets were kept from the end of this page; they count from the next
    // page's start only if that page follows this one and is whole.
    carries_ = span_ == PageSize;
    following_ = start_ + numero(span_);
    current_ = (current_ + 1) & ringMask_;
}

void SieveState::Restart(const _myElement* primes)
{
    primes_ = primes;
    lastJoined_ = nullptr;
    small_.clear();
    for (Multiple*& bucket : buckets_) {
        for (Chunk* chunk = ChunkOf(bucket); chunk != nullptr;) {
            Chunk* next = chunk->next;
            chunk->next = spare_;
            spare_ = chunk;
            chunk = next;
        }
        bucket = nullptr;
    }
    current_ = 0;
}

// Offset from the page's start of the prime's first multiple on or after it,
// other than the prime itself.
int SieveState::FirstMultiple(int prime) const
{
    if (!(start_ > numero(prime)))
        return 2 * prime - start_.toInt();
    const int r = RemainderOf(start_, prime);
    return r == 0 ? 0 : prime - r;
}

// Strikes a newly joined prime from the offset of its first multiple on.
void SieveState::Strike(int prime, int offset)
{
    for (; offset < span_; offset += prime)
        struck_[static_cast<std::size_t>(offset)] = true;
    if (prime < PageSize) {
        small_.push_back({static_cast<std::uint32_t>(prime), static_cast<std::uint32_t>(offset - span_)});
        return;
    }
    // The ring reaches as far as this prime's multiples will ever be filed.
    const auto reach = static_cast<std::size_t>(std::max(offset, PageSize - 1 + prime) / PageSize);
    if (reach >= buckets_.size())
        GrowRing(reach + 1);
    File(static_cast<std::uint32_t>(prime), static_cast<std::uint32_t>(offset));
}

// Puts a larger prime into the bucket of the page that holds the multiple at
// this offset from the current page's start.
void SieveState::File(std::uint32_t prime, std::uint32_t offset)
{
    Put(buckets_[(current_ + offset / pageSize) & ringMask_], prime, offset % pageSize);
}

inline void SieveState::Put(Multiple*& bucket, std::uint32_t prime, std::uint32_t offset)
{
    if ((reinterpret_cast<std::uintptr_t>(bucket) & (chunkBytes - 1)) == 0)
        bucket = NewChunk(bucket);
    *bucket++ = {prime, offset};
}

// Starts a chunk for a bucket that is empty or whose newest chunk is full.
SieveState::Multiple* SieveState::NewChunk(Multiple* full)
{
    Chunk* chunk = spare_;
    if (chunk != nullptr)
        spare_ = chunk->next;
    else
        chunk = &chunks_.emplace_back();
    chunk->next = ChunkOf(full);
    return chunk->multiples.data();
}

// Strikes the multiples waiting for this page and files each prime again at
// its next multiple, at least a page ahead. The ring does not change on the
// way, so it is read once.
void SieveState::StrikeBucket()
{
    Multiple** const ring = buckets_.data();
    const std::size_t mask = ringMask_;
    const std::size_t current = current_;
    Multiple* end = ring[current];
    ring[current] = nullptr;
    for (Chunk* chunk = ChunkOf(end); chunk != nullptr; end = nullptr) {
        const Multiple* const stop = end != nullptr ? end : chunk->multiples.data() + chunk->multiples.size();
        for (const Multiple* m = chunk->multiples.data(); m != stop; ++m) {
            struck_[m->offset] = true;
            const std::uint32_t next = m->offset + m->prime;
            Put(ring[(current + next / pageSize) & mask], m->prime, next % pageSize);
        }
        Chunk* done = chunk;
        chunk = chunk->next;
        done->next = spare_;
        spare_ = done;
    }
}

// Makes room for buckets up to `pages` ahead, keeping the current page's
// bucket first.
void SieveState::GrowRing(std::size_t pages)
{
    std::size_t size = buckets_.empty() ? 1 : buckets_.size();
    while (size < pages)
        size *= 2;
    std::vector<Multiple*> grown(size, nullptr);
    for (std::size_t k = 0; k < buckets_.size(); ++k)
        grown[k] = buckets_[(current_ + k) & ringMask_];
    buckets_ = std::move(grown);
    ringMask_ = size - 1;
    current_ = 0;
}
