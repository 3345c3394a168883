#include "oracle.h"

#include "sizes/sizes.h"

#include <primesieve.hpp>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

std::vector<std::uint64_t> PrimesBetween(std::uint64_t from, std::uint64_t to)
{
    std::vector<std::uint64_t> primes;
    primesieve::generate_primes(from, to, &primes);
    return primes;
}

namespace {

// A list file's text, number by number: each followed by a TAB, CR LF after
// every tenth.
class ListText {
public:
    // Room for `count` numbers as long as `largest`: the text is not copied
    // as it grows, and room never written costs nothing.
    ListText(std::size_t count, std::uint64_t largest)
    {
        Bytes.reserve(count * (std::to_string(largest).size() + 3));
    }

    void Append(std::uint64_t n)
    {
        char digits[20];
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        Bytes.append(digits, end);
        Bytes += '\t';
        if (++Count % 10 == 0)
            Bytes += "\r\n";
    }

    std::string Bytes;

private:
    std::size_t Count = 0;
};

// Gives `take` each composite number from `from` to `to`, in order, straight
// from primesieve's primes.
template <class Take>
void ForEachNonPrime(std::uint64_t from, std::uint64_t to, Take take)
{
    const std::uint64_t first = from < 4 ? 4 : from;
    primesieve::iterator primes(first, to);
    std::uint64_t prime = primes.next_prime();
    for (std::uint64_t n = first; n <= to; ++n) {
        if (n == prime)
            prime = primes.next_prime();
        else
            take(n);
    }
}

// The list file of the composite numbers from `from` to `to`, without the
// list of the numbers themselves.
std::string NonPrimeListBytes(std::uint64_t from, std::uint64_t to)
{
    ListText list(to - from + 1, to);
    ForEachNonPrime(from, to, [&list](std::uint64_t n) { list.Append(n); });
    return std::move(list.Bytes);
}

}  // namespace

std::vector<std::uint64_t> NonPrimesBetween(std::uint64_t from, std::uint64_t to)
{
    // Room for every number of the range: the list is not copied as it grows.
    std::vector<std::uint64_t> result;
    result.reserve(to >= from ? to - from + 1 : 0);
    ForEachNonPrime(from, to, [&result](std::uint64_t n) { result.push_back(n); });
    return result;
}

std::string ListFileBytes(const std::vector<std::uint64_t>& numbers)
{
    ListText list(numbers.size(), numbers.empty() ? 0 : numbers.back());
    for (const std::uint64_t n : numbers)
        list.Append(n);
    return std::move(list.Bytes);
}

const std::string& PrimeFileBytes()
{
    static const std::string bytes = ListFileBytes(PrimesBetween(2, RunReach - 1));
    return bytes;
}

const std::string& FirstMillionFileBytes()
{
    static const std::string bytes = NonPrimeListBytes(4, RunReach - 1);
    return bytes;
}

const std::string& IntervalFileBytes(std::uint64_t marker)
{
    static std::mutex made;
    // A map's elements stay where they are as it grows.
    static std::map<std::uint64_t, std::string> files;
    const std::lock_guard lock(made);
    auto file = files.find(marker);
    if (file == files.end())
        file = files.emplace(marker, UnkeptIntervalFileBytes(marker)).first;
    return file->second;
}

std::string UnkeptIntervalFileBytes(std::uint64_t marker)
{
    return NonPrimeListBytes(marker, marker + RunReach - 1);
}

std::string FileBytes(const std::filesystem::path& path)
{
    // A regular file in one read, into a string of its size: anything less
    // takes a good part of a test's time in the unoptimised builds.
    std::error_code unknown;
    const std::uintmax_t size =
        std::filesystem::is_regular_file(path, unknown) ? std::filesystem::file_size(path, unknown) : 0;
    std::string bytes(unknown ? 0 : size, '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    // Anything else, and a file that grew meanwhile, block by block.
    char block[1 << 16];
    while (in.read(block, sizeof block) || in.gcount() > 0)
        bytes.append(block, static_cast<std::size_t>(in.gcount()));
    return bytes;
}

testing::AssertionResult SameFileBytes(const std::filesystem::path& path, const std::string& expected)
{
    // Block by block into one buffer per thread: reading megabytes into a
    // fresh string faults its pages in one by one, which costs the
    // unoptimised builds more than the comparison.
    thread_local std::vector<char> block(std::size_t{1} << 20);
    std::ifstream in(path, std::ios::binary);
    std::size_t compared = 0;
    bool same = in.is_open();
    while (same) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto read = static_cast<std::size_t>(in.gcount());
        if (read == 0)
            break;
        same = read <= expected.size() - compared &&
               std::equal(block.data(), block.data() + read, expected.data() + compared);
        compared += read;
    }
    if (same && compared == expected.size())
        return testing::AssertionSuccess();
    // The whole file, for the message and for whatever could not be read.
    return SameBytes(FileBytes(path), expected);
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes)
{
    // A record's folder, made as the first claim makes it.
    if (const std::filesystem::path parent = path.parent_path(); !parent.empty())
        std::filesystem::create_directories(parent);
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
