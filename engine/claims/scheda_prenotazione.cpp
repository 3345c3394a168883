/*
 * Builds the text of claim records and parses it back. A record is newline-ended lines: a state
 * mark, three lines of owner identity, a line with pid and start separated by a space, and for a
 * working record a count. ParseRecord relies on this order, so writers and parser must change
 * together.
 */
#include "claims/scheda_prenotazione.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace {

const std::string WorkingMark = "in corso";
const std::string LeftMark = "lasciato";
// Digits enough for any count a run reaches.
constexpr std::size_t CountDigits = 20;

std::vector<std::string_view> Lines(std::string_view text)
{
    // Text after the last newline is dropped, so a line cut off in mid-write is not taken for a
    // whole one.
    std::vector<std::string_view> lines;
    for (std::size_t end; (end = text.find('\n')) != std::string_view::npos; text.remove_prefix(end + 1))
        lines.push_back(text.substr(0, end));
    return lines;
}

template <class Number>
bool ParseNumber(std::string_view text, Number& number)
{
    // The whole text must be the number: "12x" fails, as do an empty text and an overflow.
    const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && rest == text.data() + text.size();
}

std::string Identity(const IdProcesso& owner)
{
    return owner.Host + "\n" + owner.Boot + "\n" + owner.PidSpace + "\n" + std::to_string(owner.Pid) + " " +
           std::to_string(owner.Started) + "\n";
}

bool IsCount(std::string_view line)
{
    std::uint64_t count = 0;
    return line.size() == CountDigits && ParseNumber(line, count);
}

}  // namespace

std::string RecordText(const IdProcesso& owner)
{
    return WorkingMark + "\n" + Identity(owner) + CountLine(0);
}

std::string LeftRecordText()
{
    return LeftMark + "\n";
}

std::string LeftRecordText(const IdProcesso& owner)
{
    return LeftRecordText() + Identity(owner);
}

std::string CountLine(std::uint64_t count)
{
    // Twenty digits hold the largest 64-bit value; the other two bytes are the newline and the
    // terminating null.
    char digits[CountDigits + 2];
    std::snprintf(digits, sizeof digits, "%020llu\n", static_cast<unsigned long long>(count));
    return digits;
}

SchedaPrenotazione ParseRecord(std::string_view text)
{
    SchedaPrenotazione record;
    // Empty text counts as blank too.
    record.Blank = text.find_first_not_of('\0') == std::string_view::npos;
    const std::vector<std::string_view> lines = Lines(text);
    record.Left = !lines.empty() && lines[0] == LeftMark;
    // Records of earlier versions carry no count.
    const bool counted = lines.size() == 6 && IsCount(lines[5]);
    // The size is tested first, so lines[0] exists when it is read. A lone left mark returns here
    // with Left set and no owner.
    if ((lines.size() != 5 && !counted) || (lines[0] != WorkingMark && !record.Left))
        return record;
    const std::string_view process = lines[4];
    const std::size_t space = process.find(' ');
    IdProcesso& owner = record.Owner;
    owner.Host = lines[1];
    owner.Boot = lines[2];
    owner.PidSpace = lines[3];
    record.Named = space != std::string_view::npos && !owner.Host.empty() && !owner.Boot.empty() &&
                   ParseNumber(process.substr(0, space), owner.Pid) && ParseNumber(process.substr(space + 1), owner.Started);
    return record;
}
