#include "folder/file_formats.h"


#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

bool ParseField(const char* line, int& position, numero& number, char& ending)
{
    number = 0;
    bool fits = true;
    for (; line[position] != '\t' && line[position] != '\0'; ++position) {
        const char c = line[position];
        if (fits)
            fits = number.pushDigit(c >= '0' && c <= '9' ? c - '0' : 0);
    }
    ending = line[position];
    ++position;
    return fits;
}

namespace {

void ParseLine(const char* line, _myElement*& primes, _myElement*& primesTail)
{
    int position = 0;
    numero number;
    char ending = '\t';
    while (true) {
        const bool fits = ParseField(line, position, number, ending);
        if (ending != '\t')
            return;
        if (fits)
            AppendPrime(primes, primesTail, NewElement(number));
    }
}

}  // namespace

void ParsePrimeList(const char* bytes, std::size_t size, _myElement*& primes, _myElement*& primesTail)
{
    constexpr std::size_t piece = LineBound - 1;
    char line[LineBound];
    const char* const end = bytes + size;
    // A file that ends with a line end has no line after it.
    for (const char* start = bytes; start < end;) {
        const char* feed = static_cast<const char*>(std::memchr(start, '\n', static_cast<std::size_t>(end - start)));
        const char* const lineEnd = feed != nullptr ? feed : end;
        do {
            const std::size_t length = std::min(piece, static_cast<std::size_t>(lineEnd - start));
            std::memcpy(line, start, length);
            line[length] = '\0';
            if (length > 0 && line[length - 1] == '\r')
                line[length - 1] = '\0';
            ParseLine(line, primes, primesTail);
            start += length;
        } while (start < lineEnd);
        start = lineEnd + 1;
    }
}

bool ParseMarker(const char* bytes, std::size_t size, numero& value)
{
    std::size_t at = 0;
    while (at < size && bytes[at] == ' ')
        ++at;
    const std::size_t digits = at;
    value = 0;
    for (; at < size && bytes[at] >= '0' && bytes[at] <= '9'; ++at)
        if (!value.pushDigit(bytes[at] - '0'))
            return false;
    if (at == digits)
        return false;
    const std::string_view rest(bytes + at, size - at);
    return rest.empty() || rest == "\n" || rest == "\r\n";
}

char* FormatNumber(char* out, numero v)
{
    if (v.high == 0)
        return std::to_chars(out, out + 12, v.low).ptr;
    out = std::to_chars(out, out + 12, v.high).ptr;
    const int magnitude = v.low < 0 ? -v.low : v.low;
    for (int w = magnitude == 0 ? 1 : magnitude; w < numero::LimbBase / 10; w *= 10)
        *out++ = '0';
    return std::to_chars(out, out + 12, magnitude).ptr;
}

namespace {

// The text of 00 to 99.
constexpr auto DigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int n = 0; n < 100; ++n) {
        pairs[static_cast<std::size_t>(2 * n)] = static_cast<char>('0' + n / 10);
        pairs[static_cast<std::size_t>(2 * n + 1)] = static_cast<char>('0' + n % 10);
    }
    return pairs;
}();

constexpr int TailDigits = 4;
constexpr int TailBase = 10000;

}  // namespace

std::size_t EncodeList(const _myElement*& node, int& count, char* block, std::size_t size)
{
    // Numbers of a list lie close together: all but their last four digits
    // are most often the text of the number before, taken over as it stands.
    char lead[ListEntryBytes] = {};
    std::size_t leadLength = 0;
    std::int64_t leadValue = -1;
    char* out = block;
    for (; node != nullptr && static_cast<std::size_t>(out - block) + ListEntryBytes <= size; node = node->Next) {
        const numero& v = node->Value;
        const std::int64_t leading = std::int64_t(v.high) * (numero::LimbBase / TailBase) + v.low / TailBase;
        if (v.high < 0 || v.low < 0 || v.low >= numero::LimbBase || leading == 0) {
            out = FormatNumber(out, v);
        } else {
            if (leading != leadValue) {
                leadValue = leading;
                leadLength = static_cast<std::size_t>(std::to_chars(lead, lead + sizeof lead, leading).ptr - lead);
            }
            // A whole entry fits, so the fixed-size copy stays in the block.
            std::memcpy(out, lead, 16);
            out += leadLength;
            const int tail = v.low % TailBase;
            std::memcpy(out, &DigitPairs[static_cast<std::size_t>(2 * (tail / 100))], 2);
            std::memcpy(out + 2, &DigitPairs[static_cast<std::size_t>(2 * (tail % 100))], 2);
            out += TailDigits;
        }
        *out++ = '\t';
        if (++count % 10 == 0) {
            *out++ = '\r';
            *out++ = '\n';
        }
    }
    return static_cast<std::size_t>(out - block);
}
