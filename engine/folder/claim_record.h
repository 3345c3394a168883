#pragma once

#include "folder/file_system.h"

#include <string>
#include <string_view>

// What a claim record holds: the process whose run works on the interval,
// or the word that the interval was left to be done again.
struct ClaimRecord {
    // Left by a run that failed, or marked for redo.
    bool Left = false;
    // False for a record that names no owner: cut short by a crash, or
    // written by an earlier version of the program.
    bool Named = false;
    ProcessId Owner;
};

// Both texts have the same length, so that leaving overwrites in place.
std::string RecordText(const ProcessId& owner);
std::string LeftRecordText();
ClaimRecord ParseRecord(std::string_view text);
