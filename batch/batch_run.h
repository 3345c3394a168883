#pragma once

#include "arguments.h"
#include "claims/prenotazioni.h"
#include "folder/sistema_file.h"

// Runs the intervals in the working folder through `files`, showing
// progress on standard error. First it says how much its files take at
// most, and claims nothing where the disk has no room for that and the
// margin. Gives the exit status: 0 when every interval was written or the
// goal reached, 1 when a run failed or the room lacks, 130 after an
// interrupt.
int RunBatch(const RichiestaLotto& request, SistemaFile& files);
// The same through the claims that the process already makes there.
int RunBatch(const RichiestaLotto& request, Prenotazioni& claims);
