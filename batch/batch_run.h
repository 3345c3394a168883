#pragma once

#include "arguments.h"

// Runs the intervals in the working folder, the process's current folder,
// showing progress on standard error. Gives the exit status: 0 when every
// interval was written, 1 when a run failed, 130 after an interrupt.
int RunBatch(const RichiestaLotto& request);
