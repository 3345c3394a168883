#pragma once

#include "arguments.h"
#include "folder/esito.h"
#include "folder/intervallo.h"
#include "folder/sistema_file.h"

#include <cstdint>
#include <vector>

// What a batch is about to do, as the folder stands when it starts.
struct PianoLotto {
    std::uint64_t Marker = 0;
    // The intervals its runs may claim, in the claims' order: those left to
    // do again, then those after the marker, up to the goal and the sieve's
    // reach; with --intervalli, at most that many.
    std::uint64_t Intervals = 0;
    // Their files' bytes at most.
    std::uint64_t Bytes = 0;
};

// Reads the marker and the records' folder, never the list files, and
// writes nothing. Fails where the marker or the records cannot be read.
Esito PlanBatch(SistemaFile& files, const RichiestaLotto& request, PianoLotto& plan);

// The same from what the folder shows: its marker and the intervals left to
// do again, ascending.
PianoLotto PlanFrom(std::uint64_t marker, const std::vector<Intervallo>& toRedo, const RichiestaLotto& request);
