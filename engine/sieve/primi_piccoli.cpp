#include "sieve/primi_piccoli.h"

void PrimiPiccoli::Add(int prime, int offset)
{
    Multiples.push_back({static_cast<std::uint32_t>(prime), static_cast<std::uint32_t>(offset)});
}

void PrimiPiccoli::StrikePage(std::array<bool, PageSize>& struck, int span)
{
    for (Multiplo& m : Multiples) {
        std::uint32_t offset = m.Offset;
        for (; offset < static_cast<std::uint32_t>(span); offset += m.Prime)
            struck[offset] = true;
        m.Offset = offset - static_cast<std::uint32_t>(span);
    }
}
