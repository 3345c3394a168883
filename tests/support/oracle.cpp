#include "oracle.h"

#include <primesieve.hpp>

#include <fstream>
#include <sstream>
#include <utility>

std::vector<std::uint64_t> PrimesBetween(std::uint64_t from, std::uint64_t to)
{
    std::vector<std::uint64_t> primes;
    primesieve::generate_primes(from, to, &primes);
    return primes;
}

std::vector<std::uint64_t> NonPrimesBetween(std::uint64_t from, std::uint64_t to)
{
    const auto primes = PrimesBetween(from, to);
    std::vector<std::uint64_t> result;
    auto prime = primes.begin();
    for (std::uint64_t n = from < 4 ? 4 : from; n <= to; ++n) {
        while (prime != primes.end() && *prime < n)
            ++prime;
        if (prime == primes.end() || *prime != n)
            result.push_back(n);
    }
    return result;
}

std::string ListFileBytes(const std::vector<std::uint64_t>& numbers)
{
    std::string bytes;
    bytes.reserve(numbers.size() * 10);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        bytes += std::to_string(numbers[i]);
        bytes += '\t';
        if ((i + 1) % 10 == 0)
            bytes += "\r\n";
    }
    return bytes;
}

std::string FileBytes(const std::string& path)
{
    // In one stream copy: a character at a time takes a second for a list
    // file in the unoptimised builds.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                       << " were expected; first difference at byte " << at << ": \""
                                       << actual.substr(at, 40) << "\" instead of \"" << expected.substr(at, 40) << "\"";
}
