#pragma once

#include "numero.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

// Exact 64-bit counterparts of numero values, the independent reference of
// the number tests.
inline std::int64_t exact(const numero& v)
{
    return static_cast<std::int64_t>(v.high) * 100000000 + v.low;
}

// Normal form of a value whose magnitude fits the high limb.
inline numero fromExact(std::int64_t v)
{
    return numero(static_cast<int>(v / 100000000), static_cast<int>(v % 100000000));
}

// Values spread over every magnitude from 0 to `largest`, limb edges included.
inline std::vector<std::int64_t> sampledValues(std::int64_t largest, int count, unsigned seed)
{
    std::vector<std::int64_t> values = {0, 1, 2, 9, 10, 99999999, 100000000, 100000001, 199999999, largest};
    std::mt19937_64 random(seed);
    for (int i = 0; i < count; ++i) {
        const std::int64_t magnitude = std::int64_t{10} << (random() % 57);
        values.push_back(static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(std::min(magnitude, largest) + 1)));
    }
    return values;
}
