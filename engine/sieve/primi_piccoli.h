#pragma once

#include "sizes/sizes.h"

#include <array>
#include <cstdint>
#include <vector>

// Primes below the page size, which strike every page: each keeps the offset
// of its next multiple from the next page's start.
class PrimiPiccoli {
public:
    void Clear() { Multiples.clear(); }
    void Add(int prime, int offset);
    // Strikes the page of `span` numbers and keeps the offsets for the next.
    void StrikePage(std::array<bool, PageSize>& struck, int span);

private:
    struct Multiplo {
        std::uint32_t Prime;
        std::uint32_t Offset;
    };
    std::vector<Multiplo> Multiples;
};
