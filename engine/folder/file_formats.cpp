#include "folder/file_formats.h"

#include "sizes/sizes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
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

constexpr int TailDigits = 4;
constexpr int TailBase = 10000;

// The text of 0000 to 9999, four digits each: the last digits of a number.
constexpr auto Tails = [] {
    std::array<char, TailDigits * TailBase> tails{};
    for (int n = 0; n < TailBase; ++n) {
        for (int digit = TailDigits - 1, rest = n; digit >= 0; --digit, rest /= 10)
            tails[static_cast<std::size_t>(TailDigits * n + digit)] = static_cast<char>('0' + rest % 10);
    }
    return tails;
}();

}  // namespace

std::size_t EncodeList(const _myElement*& node, int& count, char* block, std::size_t size)
{
    // Numbers of a list lie close together: all but their last four digits
    // are most often the text of the number before, taken over as it stands,
    // and the last four come from a table. The lead holds for the numbers
    // of one limb from leadLow to leadLow + TailBase - 1; none holds at first.
    // The list and the count are worked on in locals: what the bytes are
    // written through may alias them, which would make every store reload
    // them.
    constexpr std::int64_t NoLead = std::numeric_limits<std::int64_t>::min();
    char lead[ListEntryBytes] = {};
    std::size_t leadLength = 0;
    std::int64_t leadHigh = NoLead;
    int leadLow = 0;
    int inLine = count % 10;
    int written = 0;
    const _myElement* at = node;
    char* out = block;
    for (; at != nullptr && static_cast<std::size_t>(out - block) + ListEntryBytes <= size; at = at->Next) {
        const numero& v = at->Value;
        unsigned tail = static_cast<unsigned>(v.low) - static_cast<unsigned>(leadLow);
        if (v.high != leadHigh || tail >= unsigned(TailBase)) {
            leadHigh = NoLead;
            const std::int64_t leading = std::int64_t(v.high) * (numero::LimbBase / TailBase) + v.low / TailBase;
            if (v.high >= 0 && v.low >= 0 && v.low < numero::LimbBase && leading != 0) {
                leadHigh = v.high;
                leadLow = v.low - v.low % TailBase;
                leadLength = static_cast<std::size_t>(std::to_chars(lead, lead + sizeof lead, leading).ptr - lead);
                tail = static_cast<unsigned>(v.low - leadLow);
            }
        }
        if (leadHigh == NoLead) {
            out = FormatNumber(out, v);
        } else {
            // A whole entry fits, so the fixed-size copy stays in the block.
            std::memcpy(out, lead, 16);
            out += leadLength;
            std::memcpy(out, &Tails[TailDigits * tail], TailDigits);
            out += TailDigits;
        }
        *out++ = '\t';
        ++written;
        if (++inLine == 10) {
            inLine = 0;
            *out++ = '\r';
            *out++ = '\n';
        }
    }
    node = at;
    count += written;
    return static_cast<std::size_t>(out - block);
}

std::uint64_t ListFileBound(std::uint64_t marker)
{
    // Each number of the reach with its TAB, CR LF after every tenth.
    std::uint64_t bytes = 2 * (RunReach / 10);
    const std::uint64_t last = marker + RunReach - 1;
    std::uint64_t from = marker;
    for (std::uint64_t digits = 1, below = 10; from <= last && digits < 20; ++digits, below *= 10) {
        if (from >= below)
            continue;
        const std::uint64_t to = std::min(last, below - 1);
        bytes += (to - from + 1) * (digits + 1);
        from = to + 1;
    }
    return bytes;
}
