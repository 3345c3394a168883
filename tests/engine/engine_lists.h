#pragma once

#include "lists/element.h"
#include "numero.h"

#include <cstdint>
#include <vector>

// The engine's numbers and lists as plain integers, to compare with exact
// arithmetic and with the reference primes.

inline std::uint64_t Exact(const numero& v)
{
    return static_cast<std::uint64_t>(v.high) * 100000000 + static_cast<std::uint64_t>(v.low);
}

inline numero Number(std::uint64_t v)
{
    return numero(static_cast<int>(v / 100000000), static_cast<int>(v % 100000000));
}

inline std::vector<std::uint64_t> Values(const _myElement* list)
{
    std::vector<std::uint64_t> values;
    for (; list != nullptr; list = list->Next)
        values.push_back(Exact(list->Value));
    return values;
}

// A list built from integers, released with the object.
struct OwnedList {
    _myElement* first = nullptr;
    _myElement* last = nullptr;
    OwnedList() = default;
    explicit OwnedList(const std::vector<std::uint64_t>& values)
    {
        for (const auto v : values)
            AppendPrime(first, last, NewElement(Number(v)));
    }
    ~OwnedList() { FreeList(first); }
    OwnedList(const OwnedList&) = delete;
    OwnedList& operator=(const OwnedList&) = delete;
};
