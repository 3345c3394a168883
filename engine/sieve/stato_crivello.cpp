#include "sieve/stato_crivello.h"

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
constexpr std::array<std::uint32_t, 6> PatternPrimes = {2, 3, 5, 7, 11, 13};
constexpr std::uint32_t PatternPeriod = 2 * 3 * 5 * 7 * 11 * 13;

// Whether each residue of the period is a multiple of a pattern prime, run
// on for a page so that any page is one copy.
constexpr auto Pattern = [] {
    std::array<bool, PatternPeriod + PageSize> struck{};
    for (const std::uint32_t p : PatternPrimes) {
        for (std::uint32_t n = 0; n < struck.size(); n += p)
            struck[n] = true;
    }
    return struck;
}();

}  // namespace

// The chunk that holds the position after a bucket's last multiple.
StatoCrivello::Pezzo* StatoCrivello::ChunkOf(Multiplo* end)
{
    if (end == nullptr)
        return nullptr;
    return reinterpret_cast<Pezzo*>((reinterpret_cast<std::uintptr_t>(end) - 1) & ~(ChunkBytes - 1));
}

StatoCrivello::~StatoCrivello()
{
    for (void* block : Blocks)
        GiveMemoryBlock(block);
}

void StatoCrivello::StartPage(const _myElement* primes, numero start, int span)
{
    if (!Carries || primes != Primes || !(start == Following))
        Restart(primes, start);
    else
        PatternAt = (PatternAt + PageLength) % PatternPeriod;
    Start = start;
    Span = span;
    // The pattern also strikes the pattern primes themselves, which only the
    // first pages hold; there, and until all of them have joined, they
    // strike one by one.
    if (PatternJoined == PatternPrimes.size() && Start > numero(static_cast<int>(PatternPrimes.back()))) {
        std::copy_n(Pattern.begin() + PatternAt, PageSize, Struck.begin());
    } else {
        Struck.fill(false);
        for (std::size_t i = 0; i < PatternJoined; ++i) {
            const auto prime = static_cast<int>(PatternPrimes[i]);
            StrikeOnPage(prime, FirstMultiple(prime));
        }
    }
    for (Multiplo& m : Small) {
        std::uint32_t offset = m.Offset;
        for (; offset < static_cast<std::uint32_t>(span); offset += m.Prime)
            Struck[offset] = true;
        m.Offset = offset - static_cast<std::uint32_t>(span);
    }
    if (!Buckets.empty())
        StrikeBucket();
}

bool StatoCrivello::JoinPrimes(numero bound)
{
    for (;;) {
        const _myElement* next = LastJoined == nullptr ? Primes : LastJoined->Next;
        if (next == nullptr)
            return false;
        if (!(next->Value < bound))
            return true;
        LastJoined = next;
        const std::size_t index = Joined++;
        if (next->Value < numero(2))
            continue;
        const int prime = next->Value.toInt();
        // A list that starts with the pattern primes leaves them to the
        // pattern from the next page on.
        if (index == PatternJoined && index < PatternPrimes.size() &&
            static_cast<std::uint32_t>(prime) == PatternPrimes[index]) {
            ++PatternJoined;
            StrikeOnPage(prime, FirstMultiple(prime));
            continue;
        }
        Strike(prime, FirstMultiple(prime));
    }
}

void StatoCrivello::FinishPage()
{
    // Offsets were kept from the end of this page; they count from the next
    // page's start only if that page follows this one and is whole.
    Carries = Span == PageSize;
    Following = Start + numero(Span);
    Current = (Current + 1) & RingMask;
}

void StatoCrivello::Restart(const _myElement* primes, numero start)
{
    Primes = primes;
    LastJoined = nullptr;
    Joined = 0;
    PatternJoined = 0;
    PatternAt = static_cast<std::uint32_t>(RemainderOf(start, static_cast<int>(PatternPeriod)));
    Small.clear();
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

// Offset from the page's start of the prime's first multiple on or after it,
// other than the prime itself.
int StatoCrivello::FirstMultiple(int prime) const
{
    if (!(Start > numero(prime)))
        return 2 * prime - Start.toInt();
    const int r = RemainderOf(Start, prime);
    return r == 0 ? 0 : prime - r;
}

// Strikes the prime's multiples on the page from this offset on; returns the
// offset of the first one past the page.
int StatoCrivello::StrikeOnPage(int prime, int offset)
{
    for (; offset < Span; offset += prime)
        Struck[static_cast<std::size_t>(offset)] = true;
    return offset;
}

// Strikes a newly joined prime from the offset of its first multiple on and
// keeps it for the pages that follow.
void StatoCrivello::Strike(int prime, int offset)
{
    offset = StrikeOnPage(prime, offset);
    if (prime < PageSize) {
        Small.push_back({static_cast<std::uint32_t>(prime), static_cast<std::uint32_t>(offset - Span)});
        return;
    }
    // The ring reaches as far as this prime's multiples will ever be filed.
    const auto reach = static_cast<std::size_t>(std::max(offset, PageSize - 1 + prime) / PageSize);
    if (reach >= Buckets.size())
        GrowRing(reach + 1);
    Schedule(static_cast<std::uint32_t>(prime), static_cast<std::uint32_t>(offset));
}

// Puts a larger prime into the bucket of the page that holds the multiple at
// this offset from the current page's start.
void StatoCrivello::Schedule(std::uint32_t prime, std::uint32_t offset)
{
    Put(Buckets[(Current + offset / PageLength) & RingMask], prime, offset % PageLength);
}

inline void StatoCrivello::Put(Multiplo*& bucket, std::uint32_t prime, std::uint32_t offset)
{
    if ((reinterpret_cast<std::uintptr_t>(bucket) & (ChunkBytes - 1)) == 0)
        bucket = NewChunk(bucket);
    *bucket++ = {prime, offset};
}

// Starts a chunk for a bucket that is empty or whose newest chunk is full.
StatoCrivello::Multiplo* StatoCrivello::NewChunk(Multiplo* full)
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

// Strikes the multiples waiting for this page and files each prime again at
// its next multiple, at least a page ahead. The ring does not change on the
// way, so it is read once.
void StatoCrivello::StrikeBucket()
{
    Multiplo** const ring = Buckets.data();
    const std::size_t mask = RingMask;
    const std::size_t current = Current;
    Multiplo* end = ring[current];
    ring[current] = nullptr;
    for (Pezzo* chunk = ChunkOf(end); chunk != nullptr; end = nullptr) {
        const Multiplo* const stop = end != nullptr ? end : chunk->Multiples.data() + chunk->Multiples.size();
        for (const Multiplo* m = chunk->Multiples.data(); m != stop; ++m) {
            Struck[m->Offset] = true;
            const std::uint32_t next = m->Offset + m->Prime;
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
void StatoCrivello::GrowRing(std::size_t pages)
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
