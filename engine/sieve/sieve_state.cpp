#include "sieve/sieve_state.h"

#include "lists/memory_blocks.h"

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

// The first primes, which strike most of the numbers of every page: what they
// strike repeats with their product, and is copied onto a page instead.
constexpr std::array<std::uint32_t, 6> patternPrimes = {2, 3, 5, 7, 11, 13};
constexpr std::uint32_t patternPeriod = 2 * 3 * 5 * 7 * 11 * 13;

// Whether each residue of the period is a multiple of a pattern prime, run
// on for a page so that any page is one copy.
constexpr auto pattern = [] {
    std::array<bool, patternPeriod + PageSize> struck{};
    for (const std::uint32_t p : patternPrimes) {
        for (std::uint32_t n = 0; n < struck.size(); n += p)
            struck[n] = true;
    }
    return struck;
}();

}  // namespace

// The chunk that holds the position after a bucket's last multiple.
SieveState::Chunk* SieveState::ChunkOf(Multiple* end)
{
    if (end == nullptr)
        return nullptr;
    return reinterpret_cast<Chunk*>((reinterpret_cast<std::uintptr_t>(end) - 1) & ~(chunkBytes - 1));
}

SieveState::~SieveState()
{
    for (void* block : blocks_)
        GiveMemoryBlock(block);
}

void SieveState::StartPage(const _myElement* primes, numero start, int span)
{
    if (!carries_ || primes != primes_ || !(start == following_))
        Restart(primes, start);
    else
        patternAt_ = (patternAt_ + pageSize) % patternPeriod;
    start_ = start;
    span_ = span;
    // The pattern also strikes the pattern primes themselves, which only the
    // first pages hold; there, and until all of them have joined, they
    // strike one by one.
    if (patternJoined_ == patternPrimes.size() && start_ > numero(static_cast<int>(patternPrimes.back()))) {
        std::copy_n(pattern.begin() + patternAt_, PageSize, struck_.begin());
    } else {
        struck_.fill(false);
        for (std::size_t i = 0; i < patternJoined_; ++i) {
            const auto prime = static_cast<int>(patternPrimes[i]);
            StrikeOnPage(prime, FirstMultiple(prime));
        }
    }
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
        const std::size_t index = joined_++;
        if (next->Value < numero(2))
            continue;
        const int prime = next->Value.toInt();
        // A list that starts with the pattern primes leaves them to the
        // pattern from the next page on.
        if (index == patternJoined_ && index < patternPrimes.size() &&
            static_cast<std::uint32_t>(prime) == patternPrimes[index]) {
            ++patternJoined_;
            StrikeOnPage(prime, FirstMultiple(prime));
            continue;
        }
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

void SieveState::Restart(const _myElement* primes, numero start)
{
    primes_ = primes;
    lastJoined_ = nullptr;
    joined_ = 0;
    patternJoined_ = 0;
    patternAt_ = static_cast<std::uint32_t>(RemainderOf(start, static_cast<int>(patternPeriod)));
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

// Strikes the prime's multiples on the page from this offset on; returns the
// offset of the first one past the page.
int SieveState::StrikeOnPage(int prime, int offset)
{
    for (; offset < span_; offset += prime)
        struck_[static_cast<std::size_t>(offset)] = true;
    return offset;
}

// Strikes a newly joined prime from the offset of its first multiple on and
// keeps it for the pages that follow.
void SieveState::Strike(int prime, int offset)
{
    offset = StrikeOnPage(prime, offset);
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
    if (chunk != nullptr) {
        spare_ = chunk->next;
    } else {
        if (carved_ == carvedEnd_) {
            void* block = TakeMemoryBlock();
            blocks_.push_back(block);
            carved_ = static_cast<Chunk*>(block);
            carvedEnd_ = carved_ + memoryBlockBytes / sizeof(Chunk);
        }
        chunk = carved_++;
    }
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
