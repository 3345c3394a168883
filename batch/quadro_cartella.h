#pragma once

#include "folder/esito.h"
#include "folder/sistema_file.h"
#include "survey/stato_cartella.h"

#include <chrono>
#include <cstdint>
#include <string>

// The working folder at a glance, as --stato shows it: its state, the free
// space on its disk, and when it was read, by the clock that stamps the
// folder's files.
struct QuadroCartella {
    StatoCartella State;
    std::uint64_t Free = 0;
    std::chrono::system_clock::time_point Now;
};

// The rate is counted over the files written this long before the folder
// was read.
constexpr std::chrono::minutes RateWindow{10};

// Reads the folder's names, sizes and times, and the records, but no list
// file, and writes nothing but the time of the marker's lock, by which it
// learns the folder's clock. Fails where the folder is gone or cannot be
// listed, or its free space cannot be told.
Esito TakeStatus(SistemaFile& files, QuadroCartella& status);

// A few lines in Italian: the marker and the last interval written, the
// list files, the intervals in flight and to do again, the rate, the free
// space; with a goal, what is left up to it and how long that takes at the
// rate.
std::string StatusText(const QuadroCartella& status, std::uint64_t goal);
