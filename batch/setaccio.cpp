#include "setaccio.h"

#include "sizes/sizes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Numbers sieved at a time: their bytes stay in the processor's cache
// while every small prime strikes them.
constexpr std::uint64_t SegmentSize = 1 << 16;
// A run's files hold the numbers up to this far past its marker.
constexpr std::uint64_t Reach = RunReach - 1;

std::uint64_t SquareRoot(std::uint64_t n)
{
    auto root = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
    while (root * root > n)
        --root;
    while ((root + 1) * (root + 1) <= n)
        ++root;
    return root;
}

// The decimal digits of a number of tens, counted up one at a time: ten
// numbers in a row share them, and the next ten's cost a carry through
// the last digits instead of a division per digit.
class Decine {
public:
    // No digits for none.
    explicit Decine(std::uint64_t tens)
        : Length(tens == 0 ? 0 : static_cast<std::size_t>(std::to_chars(Digits, Digits + sizeof Digits, tens).ptr - Digits))
    {
    }

    void Increment()
    {
        std::size_t at = Length;
        while (at > 0 && Digits[at - 1] == '9')
            Digits[--at] = '0';
        if (at > 0) {
            ++Digits[at - 1];
        } else {
            // 99...9 became 00...0: it takes a digit more, 100...0.
            Digits[Length++] = '0';
            Digits[0] = '1';
        }
    }

    // Writes the digits at `out`, which has Room bytes free, and gives the
    // end of them: a copy of a fixed size takes a few instructions, one of
    // the digits' own length a call.
    char* Write(char* out) const
    {
        std::memcpy(out, Digits, Room);
        return out + Length;
    }

    static constexpr std::size_t Room = 24;

private:
    char Digits[Room] = {};
    std::size_t Length;
};

// The room one number's text takes at most while it is written: its tens,
// copied whole, its units, its TAB and a line end.
constexpr std::size_t EntryBytes = Decine::Room + 4;

}  // namespace

void Setaccio::StartPrimeFile()
{
    Start(2, Reach, true);
}

void Setaccio::StartFirstMillionFile()
{
    Start(4, Reach, false);
}

void Setaccio::StartIntervalFile(std::uint64_t marker)
{
    Start(marker, marker + Reach, false);
}

void Setaccio::Start(std::uint64_t first, std::uint64_t last, bool primes)
{
    First = first;
    Last = last;
    Primes = primes;
    const std::uint64_t root = SquareRoot(last);
    // Twice as far as asked, so that the rising markers of a check find
    // them again only now and then, but no further than a run's reach.
    const std::uint64_t top = SquareRoot(LastSievableMarker().toUnsigned() + Reach);
    if (root > SmallPrimesUpTo)
        FindSmallPrimes(std::max(root, std::min(2 * SmallPrimesUpTo, top)));
    Striking = static_cast<std::size_t>(std::upper_bound(SmallPrimes.begin(), SmallPrimes.end(), root) -
                                        SmallPrimes.begin());
    Restart();
}

void Setaccio::FindSmallPrimes(std::uint64_t upTo)
{
    // A bit per odd number: up to 10^8, 6 MB.
    std::vector<bool> struck(upTo / 2 + 1, false);
    SmallPrimes.clear();
    if (upTo >= 2)
        SmallPrimes.push_back(2);
    for (std::uint64_t n = 3; n <= upTo; n += 2) {
        if (struck[n / 2])
            continue;
        SmallPrimes.push_back(static_cast<std::uint32_t>(n));
        for (std::uint64_t multiple = n * n; multiple <= upTo; multiple += 2 * n)
            struck[multiple / 2] = true;
    }
    SmallPrimesUpTo = upTo;
}

void Setaccio::Restart()
{
    Strikes.clear();
    for (std::size_t i = 0; i < Striking; ++i) {
        const std::uint64_t p = SmallPrimes[i];
        // A prime's own place is not struck: below its square, its smaller
        // multiples are struck by smaller primes.
        const std::uint64_t next = std::max(p * p, (First + p - 1) / p * p);
        if (next <= Last)
            Strikes.push_back({p, next});
    }
    SegmentStart = First;
    Written = 0;
}

std::string_view Setaccio::Next()
{
    Text.resize(SegmentSize * EntryBytes);
    Struck.resize(SegmentSize);
    std::size_t size = 0;
    while (size == 0 && SegmentStart <= Last) {
        const std::uint64_t end = std::min(Last, SegmentStart + SegmentSize - 1);
        SieveSegment(SegmentStart, end);
        size = WriteSegment(SegmentStart, end);
        SegmentStart = end + 1;
    }
    return {Text.data(), size};
}

void Setaccio::SieveSegment(std::uint64_t start, std::uint64_t end)
{
    std::fill(Struck.begin(), Struck.end(), 0);
    for (Colpo& strike : Strikes) {
        std::uint64_t multiple = strike.Next;
        for (; multiple <= end; multiple += strike.Prime)
            Struck[multiple - start] = 1;
        strike.Next = multiple;
    }
}

std::size_t Setaccio::WriteSegment(std::uint64_t start, std::uint64_t end)
{
    char* const text = Text.data();
    char* out = text;
    Decine tens(start / 10);
    char units = static_cast<char>('0' + start % 10);
    for (std::uint64_t n = start; n <= end; ++n) {
        if ((Struck[n - start] == 0) == Primes) {
            out = tens.Write(out);
            *out++ = units;
            *out++ = '\t';
            if (++Written % 10 == 0) {
                *out++ = '\r';
                *out++ = '\n';
            }
        }
        if (++units > '9') {
            units = '0';
            tens.Increment();
        }
    }
    return static_cast<std::size_t>(out - text);
}
