#pragma once

#include "lists/element.h"
#include "numero.h"

#include <cstddef>
#include <cstdint>

// The text of the engine's files, without the files themselves.

// Lines of a list file are taken with a bound of 2000 characters: a longer
// line comes in pieces of 1999, each taken as a line of its own.
constexpr int LineBound = 2000;

// Parses the field at `position`: digits count as themselves, any other
// character as 0. `ending` receives the TAB or the line's end ('\0') that
// ended the field, and the position moves past it. False when the field's
// number does not fit the number type.
bool ParseField(const char* line, int& position, numero& number, char& ending);

// Appends to the prime list every number of a list file's bytes that a TAB
// ends; the last field of each line is not taken.
void ParsePrimeList(const char* bytes, std::size_t size, _myElement*& primes, _myElement*& primesTail);

// The marker's value: digits, after spaces if any and before a line end if
// any, and nothing else. False for anything else or a number beyond the type.
bool ParseMarker(const char* bytes, std::size_t size, numero& value);

// The bytes a list file holds for the number: its stream output form.
char* FormatNumber(char* out, numero v);

// Room for one number, its TAB and a line end.
constexpr std::size_t ListEntryBytes = 32;

// Fills `block` with the list's bytes from `node` on, while a whole entry
// fits: each number followed by a TAB, CR LF after every tenth of the write,
// which `count` keeps across blocks. Gives the bytes used; `node` moves to
// the first number left.
std::size_t EncodeList(const _myElement*& node, int& count, char* block, std::size_t size);

// The most bytes that the list files of the interval after `marker` hold
// together: every number of the run's reach as if none were prime. The
// first million's prime and non-prime files share its numbers.
std::uint64_t ListFileBound(std::uint64_t marker);
