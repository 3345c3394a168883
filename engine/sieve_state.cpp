#include "sieve_state.h"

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

void SieveState::StartPage(const _myElement* primes, numero start, int span)
{
    if (!carries_ || primes != primes_ || !(start == following_))
        Restart(primes);
    start_ = start;
    span_ = span;
    struck_.fill(false);
    for (Multiple& m : small_) {
        int offset = m.offset;
        for (; offset < span; offset += m.prime)
            struck_[static_cast<std::size_t>(offset)] = true;
        m.offset = offset - span;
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
    if (!buckets_.empty())
        current_ = (current_ + 1) & (buckets_.size() - 1);
}

void SieveState::Restart(const _myElement* primes)
{
    primes_ = primes;
    lastJoined_ = nullptr;
    small_.clear();
    for (Chunk*& bucket : buckets_) {
        while (bucket != nullptr) {
            Chunk* chunk = bucket;
            bucket = chunk->next;
            chunk->next = spare_;
            spare_ = chunk;
        }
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
    if (prime < PageSize)
        small_.push_back({prime, offset - span_});
    else
        File(prime, offset);
}

// Puts a larger prime into the bucket of the page that holds the multiple at
// this offset from the current page's start.
void SieveState::File(int prime, int offset)
{
    const auto ahead = static_cast<std::size_t>(offset / PageSize);
    if (ahead >= buckets_.size())
        GrowRing(ahead + 1);
    Chunk*& bucket = buckets_[(current_ + ahead) & (buckets_.size() - 1)];
    if (bucket == nullptr || bucket->count == chunkSize) {
        Chunk* chunk = spare_;
        if (chunk != nullptr)
            spare_ = chunk->next;
        else
            chunk = &chunks_.emplace_back();
        chunk->next = bucket;
        chunk->count = 0;
        bucket = chunk;
    }
    bucket->multiples[static_cast<std::size_t>(bucket->count++)] = {prime, offset % PageSize};
}

// Strikes the multiples waiting for this page and files each prime again at
// its next multiple, at least a page ahead.
void SieveState::StrikeBucket()
{
    Chunk* chunk = buckets_[current_];
    buckets_[current_] = nullptr;
    while (chunk != nullptr) {
        for (int i = 0; i < chunk->count; ++i) {
            const Multiple m = chunk->multiples[static_cast<std::size_t>(i)];
            struck_[static_cast<std::size_t>(m.offset)] = true;
            File(m.prime, m.offset + m.prime);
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
    std::vector<Chunk*> grown(size, nullptr);
    for (std::size_t k = 0; k < buckets_.size(); ++k)
        grown[k] = buckets_[(current_ + k) & (buckets_.size() - 1)];
    buckets_ = std::move(grown);
    current_ = 0;
}
