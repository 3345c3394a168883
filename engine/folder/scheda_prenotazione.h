#pragma once

#include "folder/sistema_file.h"

#include <string>
#include <string_view>

// What a claim record holds: the process whose run works on the interval,
// or the word that the interval was left to be done again.
struct SchedaPrenotazione {
    // Left by a run that failed, or marked for redo.
    bool Left = false;
    // False for a record that names no owner: cut short by a crash, or
    // written by an earlier version of the program.
    bool Named = false;
    IdProcesso Owner;
};

// Both texts have the same length, so that leaving overwrites in place.
std::string RecordText(const IdProcesso& owner);
std::string LeftRecordText();
SchedaPrenotazione ParseRecord(std::string_view text);
