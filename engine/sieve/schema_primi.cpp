#include "sieve/schema_primi.h"

#include <algorithm>

namespace {

// Whether each residue of the period is a multiple of a pattern prime, run
// on for a page so that any page is one copy.
constexpr auto Pattern = [] {
    std::array<bool, SchemaPrimi::Period + PageSize> struck{};
    for (const std::uint32_t p : SchemaPrimi::Primes) {
        for (std::uint32_t n = 0; n < struck.size(); n += p)
            struck[n] = true;
    }
    return struck;
}();

}  // namespace

bool SchemaPrimi::Join(std::size_t index, int prime)
{
    if (index != Joined || index >= Primes.size() || static_cast<std::uint32_t>(prime) != Primes[index])
        return false;
    ++Joined;
    return true;
}

bool SchemaPrimi::Copies(numero start) const
{
    return Joined == Primes.size() && start > numero(static_cast<int>(Primes.back()));
}

void SchemaPrimi::CopyOnto(std::array<bool, PageSize>& struck) const
{
    std::copy_n(Pattern.begin() + At, PageSize, struck.begin());
}
