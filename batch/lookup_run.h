#pragma once

#include "arguments.h"
#include "folder/sistema_file.h"

// --cerca: whether the number is prime, from the list file of its interval
// in the working folder, the process's current folder, once the check's
// sieve has found that file whole. Writes nothing to the folder. Gives the
// exit status: 0 when it answered, 1 when no whole file holds the number or
// the folder cannot be read.
int RunLookup(const RichiestaLotto& request, SistemaFile& files);
