#include "sieve/far_multiples.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr std::size_t Lanes = 8;
using Ottetto = std::uint32_t __attribute__((vector_size(Lanes * sizeof(std::uint32_t))));
static_assert(FarBlock % Lanes == 0);

// The first multiple of each prime comes from the quotient of the start by
// it, in doubles: the start is below 2^54 and the prime above 10^6, so the
// quotient is off by far less than a half, and rounded to the nearest it is
// the true one or one more. The remainder then lies within a prime of the
// true one on either side and fits 32 bits, so it is worked out modulo 2^32
// from the quotient's low bits, and put right by one step. Each step is a
// plain loop over the block, which the compiler does many primes at once,
// in as wide lanes as the processor has: the body is built once for each
// width and the widest the processor runs is picked on the first call.
[[gnu::always_inline]] inline std::size_t Multiples(std::span<const std::uint8_t>& gaps, std::uint32_t& last,
                                                    std::uint32_t below, std::uint64_t start, std::uint32_t reach,
                                                    std::span<MultiploLontano, FarBlock> found, std::size_t& count)
{
    // The primes come from running sums of the gaps, eight lanes at a
    // time, each lane's sum from those before it in three shifted adds.
    std::size_t read = std::min(FarBlock, gaps.size());
    const std::size_t lanesRead = (read + Lanes - 1) / Lanes * Lanes;
    alignas(32) std::array<std::uint32_t, FarBlock> steps;
    for (std::size_t i = 0; i < read; ++i)
        steps[i] = 2 * std::uint32_t{gaps[i]};
    std::fill(steps.data() + read, steps.data() + lanesRead, 0);
    alignas(32) std::array<std::uint32_t, FarBlock> primes;
    std::array<std::uint32_t, FarBlock> offsets;
    const Ottetto none{};
    Ottetto before = none + last;
    for (std::size_t i = 0; i < read; i += Lanes) {
        Ottetto sums;
        std::memcpy(&sums, &steps[i], sizeof sums);
        sums += __builtin_shufflevector(sums, none, 8, 0, 1, 2, 3, 4, 5, 6);
        sums += __builtin_shufflevector(sums, none, 8, 8, 0, 1, 2, 3, 4, 5);
        sums += __builtin_shufflevector(sums, none, 8, 8, 8, 8, 0, 1, 2, 3);
        const Ottetto lanes = before + sums;
        std::memcpy(&primes[i], &lanes, sizeof lanes);
        // Carried by the lanes' own sum, so that one add links the groups.
        before += __builtin_shufflevector(sums, sums, 7, 7, 7, 7, 7, 7, 7, 7);
    }
    if (read > 0 && primes[read - 1] >= below)
        read = static_cast<std::size_t>(std::lower_bound(primes.data(), primes.data() + read, below) - primes.data());
    // Adding 2^52 to a double below it leaves the nearest integer in its
    // low bits.
    constexpr double Rounding = 0x1p52;
    const auto startAsDouble = static_cast<double>(start);
    const auto startLow = static_cast<std::uint32_t>(start);
    for (std::size_t i = 0; i < read; ++i) {
        const std::uint32_t p = primes[i];
        const double quotient = startAsDouble / static_cast<double>(static_cast<std::int32_t>(p)) + Rounding;
        const auto low = static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(quotient));
        auto r = static_cast<std::int32_t>(startLow - low * p);
        r += r < 0 ? static_cast<std::int32_t>(p) : 0;
        offsets[i] = r == 0 ? 0 : p - static_cast<std::uint32_t>(r);
    }
    // The primes with a multiple in reach are few: a byte flags each, and
    // the flags of 64 gather into the bits of a word to walk. A product
    // gathers the low bits of a word's eight bytes into its top byte, in
    // order.
    constexpr std::uint64_t Gather = 0x0102040810204080;
    alignas(8) std::array<std::uint8_t, FarBlock> near{};
    for (std::size_t i = 0; i < read; ++i)
        near[i] = offsets[i] <= reach ? 1 : 0;
    std::size_t kept = 0;
    for (std::size_t chunk = 0; chunk < read; chunk += 64) {
        // Folded from the last word down, one word after another, which
        // keeps the products in plain registers: the lanes lack them.
        std::uint64_t folded = 0;
        for (std::size_t word = 8; word-- > 0;) {
            std::uint64_t flags;
            std::memcpy(&flags, &near[chunk + 8 * word], sizeof flags);
            folded = folded << 8 | (flags * Gather) >> 56;
        }
        for (; folded != 0; folded &= folded - 1) {
            const auto bit = static_cast<unsigned>(std::countr_zero(folded));
            const std::size_t i = chunk + bit;
            found[kept++] = {primes[i], offsets[i]};
        }
    }
    count = kept;
    gaps = gaps.subspan(read);
    if (read > 0)
        last = primes[read - 1];
    return read;
}

using Versione = std::size_t (*)(std::span<const std::uint8_t>&, std::uint32_t&, std::uint32_t, std::uint64_t,
                                 std::uint32_t, std::span<MultiploLontano, FarBlock>, std::size_t&);

[[gnu::target("avx512f")]] std::size_t MultiplesAvx512(std::span<const std::uint8_t>& gaps, std::uint32_t& last,
                                                       std::uint32_t below, std::uint64_t start, std::uint32_t reach,
                                                       std::span<MultiploLontano, FarBlock> found, std::size_t& count)
{
    return Multiples(gaps, last, below, start, reach, found, count);
}

[[gnu::target("avx2")]] std::size_t MultiplesAvx2(std::span<const std::uint8_t>& gaps, std::uint32_t& last,
                                                  std::uint32_t below, std::uint64_t start, std::uint32_t reach,
                                                  std::span<MultiploLontano, FarBlock> found, std::size_t& count)
{
    return Multiples(gaps, last, below, start, reach, found, count);
}

std::size_t MultiplesPlain(std::span<const std::uint8_t>& gaps, std::uint32_t& last, std::uint32_t below,
                           std::uint64_t start, std::uint32_t reach, std::span<MultiploLontano, FarBlock> found,
                           std::size_t& count)
{
    return Multiples(gaps, last, below, start, reach, found, count);
}

// Picked in the program's own code rather than by the loader, whose choice
// runs before a sanitizer's runtime is ready.
Versione Widest()
{
    if (__builtin_cpu_supports("avx512f"))
        return MultiplesAvx512;
    if (__builtin_cpu_supports("avx2"))
        return MultiplesAvx2;
    return MultiplesPlain;
}

}  // namespace

std::size_t FarMultiples(std::span<const std::uint8_t>& gaps, std::uint32_t& last, std::uint32_t below,
                         std::uint64_t start, std::uint32_t reach, std::span<MultiploLontano, FarBlock> found,
                         std::size_t& count)
{
    static const Versione widest = Widest();
    return widest(gaps, last, below, start, reach, found, count);
}
