#pragma once

#include "element.h"
#include "numero.h"

#include <istream>

// Lines are read with a bound of 2000 characters; a longer line comes in
// pieces of 1999, each read as a line of its own.
constexpr int LineBound = 2000;

// Reads one line into `line` (LF or CR LF ended). False when nothing is left.
bool ReadLine(std::istream& in, char (&line)[LineBound]);

// Parses the field at `position`: digits count as themselves, any other
// character as 0. `ending` receives the TAB or the line's end ('\0') that
// ended the field, and the position moves past it. False when the field's
// number does not fit the number type.
bool ParseField(const char* line, int& position, numero& number, char& ending);

// Appends the list to "numeriPrimi<n>.txt" or "Zorlanda<n>.txt": each number
// followed by a TAB, CR LF after every tenth. False, with errno set, when the
// file could not be written.
bool WriteListFile(numero n, const _myElement* list, bool primeList);

// The bytes a list file holds for the number: its stream output form.
char* FormatNumber(char* out, numero v);
