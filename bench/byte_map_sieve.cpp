#include "byte_map_sieve.h"

#include "sizes/sizes.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace {

// A run's pages reach a page past its interval: its file holds the numbers
// from its marker up to this far past it.
constexpr std::uint64_t reach = IntervalSize + PageSize - 1;

// Bytes of [from, to]: 1 for a prime.
std::vector<char> PrimeBytes(std::uint64_t from, std::uint64_t to)
{
    auto root = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(to)));
    while (root * root > to)
        --root;
    while ((root + 1) * (root + 1) <= to)
        ++root;
    std::vector<char> small(root + 1, 1);
    std::vector<char> bytes(to - from + 1, 1);
    for (std::uint64_t n = from; n < 2 && n <= to; ++n)
        bytes[n - from] = 0;
    for (std::uint64_t p = 2; p <= root; ++p) {
        if (!small[p])
            continue;
        for (std::uint64_t m = p * p; m <= root; m += p)
            small[m] = 0;
        for (std::uint64_t m = std::max(p * p, (from + p - 1) / p * p); m <= to; m += p)
            bytes[m - from] = 0;
    }
    return bytes;
}

void WriteOut(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written <= 0)
            return;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

// Appends the numbers of [from, from + count) whose byte equals `primes`,
// leaving out 0 to 3.
void WriteSelected(const std::filesystem::path& file, const std::vector<char>& bytes, std::size_t count, std::uint64_t from, bool primes)
{
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    char buffer[1 << 16];
    std::size_t used = 0;
    int written = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if ((bytes[i] != 0) != primes || from + i < (primes ? 2 : 4))
            continue;
        char* end = std::to_chars(buffer + used, buffer + sizeof buffer, from + i).ptr;
        *end++ = '\t';
        if (++written % 10 == 0) {
            *end++ = '\r';
            *end++ = '\n';
        }
        used = static_cast<std::size_t>(end - buffer);
        if (used > sizeof buffer - 32) {
            WriteOut(fd, buffer, used);
            used = 0;
        }
    }
    WriteOut(fd, buffer, used);
    close(fd);
}

}  // namespace

void ByteMapRun(const std::filesystem::path& folder, std::uint64_t marker)
{
    if (marker == 0) {
        const auto bytes = PrimeBytes(0, reach);
        WriteSelected(folder / "numeriPrimi0.txt", bytes, bytes.size(), 0, true);
        WriteSelected(folder / "Zorlanda0.txt", bytes, bytes.size() - 1, 0, false);
        return;
    }
    const auto bytes = PrimeBytes(marker, marker + reach);
    WriteSelected(folder / ("Zorlanda" + std::to_string(marker + 1) + ".txt"), bytes, bytes.size(), marker, false);
}

void WriteFirstPrimeFile(const std::filesystem::path& folder)
{
    const auto bytes = PrimeBytes(0, reach);
    WriteSelected(folder / "numeriPrimi0.txt", bytes, bytes.size(), 0, true);
}
