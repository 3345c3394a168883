#include "folder/file_names.h"

#include "sizes/sizes.h"
#include "stringa.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <random>

namespace {

const std::string TemporaryMark = ".nuovo-";
constexpr std::size_t TemporaryLetters = 6;
const char* const Letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

std::string Text(numero n)
{
    return n.toText().text();
}

// The number that a name's digits at `at` spell, and where they end; none
// for a leading zero other than "0" itself or a number beyond the type.
bool ParseNumber(const std::string& name, std::size_t& at, numero& n)
{
    const std::size_t start = at;
    n = 0;
    for (; at < name.size() && std::isdigit(static_cast<unsigned char>(name[at])); ++at)
        if (!n.pushDigit(name[at] - '0'))
            return false;
    const std::size_t length = at - start;
    return length > 0 && !(length > 1 && name[start] == '0');
}

std::string RandomLetters()
{
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, std::char_traits<char>::length(Letters) - 1);
    std::string name;
    for (std::size_t i = 0; i < TemporaryLetters; ++i)
        name += Letters[pick(random)];
    return name;
}

// Whether the name ends in the mark and six letters; `rest` is what comes
// before the mark.
bool EndsInLetters(const std::string& name, const std::string& mark, std::string& rest)
{
    const std::size_t at = name.rfind(mark);
    if (at == std::string::npos || name.size() - at - mark.size() != TemporaryLetters)
        return false;
    rest = name.substr(0, at);
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(at + mark.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

}  // namespace

std::string MarkerFileName()
{
    return "ultimo.txt";
}

std::string ClaimLockFileName()
{
    return "ultimo.txt.lock";
}

std::string ListFileName(numero n, bool primeList)
{
    return (stringa(primeList ? "numeriPrimi" : "Zorlanda") + n.toText() + stringa(".txt")).text();
}

std::string CapitalPrimeFileName(numero n)
{
    return (stringa("NumeriPrimi") + n.toText() + stringa(".txt")).text();
}

std::string ClaimRecordName(numero marker, std::uint64_t generation)
{
    const std::string kept = generation == 0 ? std::string() : "." + std::to_string(generation);
    return "intervallo-" + Text(marker + numero(1)) + "-" + Text(marker + numero(IntervalSize)) + kept + ".in-corso";
}

bool ParseListFileName(const std::string& name, numero& n, bool& primeList)
{
    for (const bool prime : {false, true}) {
        const std::string prefix = prime ? "numeriPrimi" : "Zorlanda";
        std::size_t at = prefix.size();
        if (name.starts_with(prefix) && ParseNumber(name, at, n) && name == ListFileName(n, prime)) {
            primeList = prime;
            return true;
        }
    }
    return false;
}

bool ParseClaimRecordName(const std::string& name, numero& marker, std::uint64_t& generation)
{
    const std::string prefix = "intervallo-";
    std::size_t at = prefix.size();
    numero first;
    if (!name.starts_with(prefix) || !ParseNumber(name, at, first) || first < numero(1))
        return false;
    marker = first - numero(1);
    generation = 0;
    const std::string zero = ClaimRecordName(marker);
    if (name == zero)
        return true;
    // The generation sits between the interval and the suffix; read back,
    // the name must be the one the generation gives, so that a leading zero
    // or a sign makes no second name for it.
    const std::string suffix = ".in-corso";
    const std::size_t stem = zero.size() - suffix.size();
    if (name.size() <= stem + 1 + suffix.size() || name.compare(0, stem, zero, 0, stem) != 0 || name[stem] != '.')
        return false;
    const char* digits = name.data() + stem + 1;
    const char* end = name.data() + name.size() - suffix.size();
    const auto [read, error] = std::from_chars(digits, end, generation);
    return error == std::errc() && read == end && generation > 0 && name == ClaimRecordName(marker, generation);
}

bool ParseClaimRecordName(const std::string& name, numero& marker)
{
    std::uint64_t generation = 0;
    return ParseClaimRecordName(name, marker, generation);
}

std::string TemporaryName(const std::string& finalName)
{
    return finalName + TemporaryMark + RandomLetters();
}

bool IsTemporaryName(const std::string& name)
{
    std::string finalName;
    numero n;
    bool primeList = false;
    return EndsInLetters(name, TemporaryMark, finalName) &&
           (finalName == MarkerFileName() || ParseListFileName(finalName, n, primeList) ||
            ParseClaimRecordName(finalName, n));
}
