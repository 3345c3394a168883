#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// A far prime with a multiple within a run's reach, and the offset of its
// first multiple on or after the start it was looked for from.
struct MultiploLontano {
    std::uint32_t Prime;
    std::uint32_t Offset;
};

// Far primes are looked at this many at a call at most.
constexpr std::size_t FarBlock = 512;

// Reads the primes below `below` that follow `last`, FarBlock at most, from
// the half-gaps of the table that lead to them, and gives how many it read.
// Each whose first multiple on or after `start` lies at most `reach` past it
// goes to `found`, in order, with that multiple's offset from `start`;
// `count` tells how many did. `gaps` moves past the primes read, and `last`
// to the last of them. `start` lies past every prime read and below 2^54; a
// prime read lies above 10^6.
std::size_t FarMultiples(std::span<const std::uint8_t>& gaps, std::uint32_t& last, std::uint32_t below,
                         std::uint64_t start, std::uint32_t reach, std::span<MultiploLontano, FarBlock> found,
                         std::size_t& count);
