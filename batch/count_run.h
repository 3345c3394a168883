#pragma once

#include "arguments.h"
#include "folder/sistema_file.h"

// --conta: the primes and the non-primes from one number to another, both
// included, from the list files of the working folder, the process's
// current folder, each found whole by the check's sieve as it is read,
// `Parallel` at a time. With PerInterval a CSV table of the intervals on
// standard output, and the totals on standard error. Writes nothing to the
// folder. Gives the exit status: 0 when it counted, 1 when a file is
// missing or damaged or the folder cannot be read.
int RunCount(const RichiestaLotto& request, SistemaFile& files);
