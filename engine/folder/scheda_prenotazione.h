#pragma once

#include "folder/sistema_file.h"

#include <string>
#include <string_view>

// What a claim record holds: the process whose run works on the interval,
// or the word that the interval was left to be done again, with the process
// that left it.
struct SchedaPrenotazione {
    // Left by a run that failed, or marked for redo.
    bool Left = false;
    bool Named = false;
    IdProcesso Owner;
    // Nothing but zero bytes, if anything: what a power cut leaves of a
    // record whose bytes had not reached the disk.
    bool Blank = false;

    // Neither left, nor naming its owner, nor blank: not what a run writes.
    bool Garbled() const { return !Left && !Named && !Blank; }
};

// Both first lines have the same length, so that leaving overwrites in
// place and keeps the owner.
std::string RecordText(const IdProcesso& owner);
std::string LeftRecordText();
// A record made left by the process that marks the interval for redo.
std::string LeftRecordText(const IdProcesso& owner);
SchedaPrenotazione ParseRecord(std::string_view text);
