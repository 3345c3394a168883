#include "folder/file_names.h"

#include "sizes/sizes.h"
#include "stringa.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <random>
#include <string_view>

namespace {

const std::string TemporaryMark = ".nuovo-";
constexpr std::size_t MarkLetters = 6;
const std::string Letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const std::string RecordPrefix = "intervallo-";
const std::string RecordSuffix = ".in-corso";
const std::string BeyondReach = "oltre l'ultimo intervallo che il crivello calcola";
const std::string NotAName = "non è un nome che il programma dà ai suoi file";

std::string Text(numero n)
{
    return n.toText().text();
}

// The number that the digits at the start of `text` spell, and the text
// after them; none for a leading zero other than "0" itself or a number
// beyond the type.
bool ParseNumber(std::string_view& text, numero& n)
{
    n = 0;
    std::size_t length = 0;
    for (; length < text.size() && std::isdigit(static_cast<unsigned char>(text[length])); ++length)
        if (!n.pushDigit(text[length] - '0'))
            return false;
    const bool valid = length > 0 && !(length > 1 && text[0] == '0');
    text.remove_prefix(length);
    return valid;
}

bool AllLetters(std::string_view text)
{
    return text.size() == MarkLetters &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

std::string RandomLetters()
{
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, Letters.size() - 1);
    std::string name;
    for (std::size_t i = 0; i < MarkLetters; ++i)
        name += Letters[pick(random)];
    return name;
}

// The prefix, digits and ".txt": the form of the program's list files.
bool ListForm(std::string_view name, std::string_view prefix)
{
    if (!name.starts_with(prefix) || !name.ends_with(".txt"))
        return false;
    name.remove_prefix(prefix.size());
    name.remove_suffix(std::string_view(".txt").size());
    return !name.empty() &&
           std::all_of(name.begin(), name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

NomeVoce Stray(std::string why)
{
    NomeVoce entry;
    entry.Kind = NomeVoce::Tipo::Stray;
    entry.Why = std::move(why);
    return entry;
}

// "Zorlanda<n>.txt", "numeriPrimi<n>.txt", "NumeriPrimi<n>.txt".
NomeVoce ParseListName(std::string_view name)
{
    const bool prime = name.starts_with("numeriPrimi") || name.starts_with("NumeriPrimi");
    name.remove_prefix(prime ? std::string_view("numeriPrimi").size() : std::string_view("Zorlanda").size());
    numero n;
    if (!ParseNumber(name, n) || name != ".txt")
        return Stray(NotAName);
    NomeVoce entry;
    if (prime) {
        if (!(n == numero(0)))
            return Stray(NotAName);
        entry.Kind = NomeVoce::Tipo::PrimeList;
        return entry;
    }
    // The interval after marker 0 is the first million, whose file is
    // "Zorlanda0.txt": no run writes "Zorlanda1.txt".
    if (n == numero(1))
        return Stray(NotAName);
    entry.Kind = NomeVoce::Tipo::NonPrimeList;
    entry.Interval = Intervallo(n == numero(0) ? numero(0) : n - numero(1));
    if (n > LastSievableMarker() + numero(1))
        return Stray(BeyondReach);
    return entry;
}

// "intervallo-<first>-<last>[.<generation>].in-corso".
NomeVoce ParseRecordName(std::string_view name)
{
    name.remove_prefix(RecordPrefix.size());
    name.remove_suffix(RecordSuffix.size());
    numero first;
    numero last;
    if (!ParseNumber(name, first) || first < numero(1) || !name.starts_with('-'))
        return Stray(NotAName);
    name.remove_prefix(1);
    if (!ParseNumber(name, last) || !(last == first - numero(1) + numero(IntervalSize)))
        return Stray(NotAName);
    NomeVoce entry;
    entry.Kind = NomeVoce::Tipo::Record;
    if (!name.empty()) {
        // No leading zero and no sign, so that no second name stands for
        // one generation.
        if (name.size() < 2 || name[0] != '.' || name[1] == '0')
            return Stray(NotAName);
        const char* end = name.data() + name.size();
        const auto [read, error] = std::from_chars(name.data() + 1, end, entry.Generation);
        if (error == std::errc::result_out_of_range ||
            (error == std::errc() && read == end && entry.Generation > HighestGeneration))
            return Stray("generazione oltre ogni richiesta possibile");
        if (error != std::errc() || read != end)
            return Stray(NotAName);
    }
    if (first > LastSievableMarker() + numero(1))
        return Stray(BeyondReach);
    entry.Interval = Intervallo(first - numero(1));
    return entry;
}

NomeVoce ParseFinalName(const std::string& name)
{
    if (name == MarkerFileName()) {
        NomeVoce entry;
        entry.Kind = NomeVoce::Tipo::Marker;
        return entry;
    }
    if (name == MarkerLockFileName()) {
        NomeVoce entry;
        entry.Kind = NomeVoce::Tipo::MarkerLock;
        return entry;
    }
    if (name == RecordsFolderName()) {
        NomeVoce entry;
        entry.Kind = NomeVoce::Tipo::RecordsFolder;
        return entry;
    }
    for (const std::string_view prefix : {"Zorlanda", "numeriPrimi", "NumeriPrimi"})
        if (ListForm(name, prefix))
            return ParseListName(name);
    if (name.starts_with(RecordPrefix) && name.ends_with(RecordSuffix))
        return ParseRecordName(name);
    return NomeVoce();
}

}  // namespace

std::string MarkerFileName()
{
    return "ultimo.txt";
}

std::string MarkerLockFileName()
{
    return "ultimo.txt.lock";
}

std::string RecordsFolderName()
{
    return "in-corso";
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
    return RecordsFolderName() + "/" + RecordPrefix + Text(marker + numero(1)) + "-" +
           Text(marker + numero(IntervalSize)) + kept + RecordSuffix;
}

std::string WriterMark(const IdProcesso& writer)
{
    // FNV-1a: the same letters for the same process on every machine and
    // in every version, as other processes read them.
    const std::string identity = writer.Host + "\n" + writer.Boot + "\n" + writer.PidSpace + "\n" +
                                 std::to_string(writer.Pid) + " " + std::to_string(writer.Started);
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : identity) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    std::string mark;
    for (std::size_t i = 0; i < MarkLetters; ++i, hash /= Letters.size())
        mark += Letters[hash % Letters.size()];
    return mark;
}

std::string TemporaryName(const std::string& finalName, const std::string& writer)
{
    const std::string leaf = finalName.substr(finalName.rfind('/') + 1);
    return RecordsFolderName() + "/" + leaf + TemporaryMark + (writer.empty() ? "" : writer + "-") + RandomLetters();
}

NomeVoce ParseEntryName(const std::string& name)
{
    const std::size_t mark = name.rfind(TemporaryMark);
    if (mark == std::string::npos)
        return ParseFinalName(name);
    // "<final>.nuovo-<writer>-<letters>", or without the writer's mark.
    std::string_view letters = std::string_view(name).substr(mark + TemporaryMark.size());
    std::string writer;
    if (letters.size() == 2 * MarkLetters + 1 && letters[MarkLetters] == '-') {
        writer = letters.substr(0, MarkLetters);
        letters.remove_prefix(MarkLetters + 1);
        if (!AllLetters(writer))
            return NomeVoce();
    }
    if (!AllLetters(letters))
        return NomeVoce();
    NomeVoce entry = ParseFinalName(name.substr(0, mark));
    switch (entry.Kind) {
    case NomeVoce::Tipo::Marker:
    case NomeVoce::Tipo::PrimeList:
    case NomeVoce::Tipo::NonPrimeList:
    case NomeVoce::Tipo::Record:
        entry.Final = entry.Kind;
        entry.Kind = NomeVoce::Tipo::Temporary;
        entry.Writer = std::move(writer);
        return entry;
    default:
        return NomeVoce();
    }
}
