#pragma once

#include "folder/sistema_file.h"

#include <cstdint>
#include <string>
#include <string_view>

// What a claim record holds: the process whose run works on the interval,
// or the word that the interval was left to be done again, with the process
// that left it; and a count that the run moves on now and then while it
// works, so that any reader can see it live without comparing clocks.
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
// place and keeps the owner; the count is the last line, in digits of a
// width that never changes, overwritten in place too.
std::string RecordText(const IdProcesso& owner);
std::string LeftRecordText();
// A record made left by the process that marks the interval for redo.
std::string LeftRecordText(const IdProcesso& owner);
// The count's line, as the record's last bytes hold it.
std::string CountLine(std::uint64_t count);
SchedaPrenotazione ParseRecord(std::string_view text);
