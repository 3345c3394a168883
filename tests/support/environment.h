#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

// A count a test takes from its environment, to be run longer by hand.
inline std::uint64_t FromEnvironment(const char* name, std::uint64_t unset)
{
    const char* text = std::getenv(name);
    return text == nullptr || *text == '\0' ? unset : std::stoull(text);
}
