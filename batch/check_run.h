#pragma once

#include "arguments.h"
#include "folder/sistema_file.h"

// The check of the working folder: writes nothing to it and prints what it
// found. Gives the exit status: 0 when all is sound and complete, 1 when
// anything is wrong, 3 when nothing is wrong but runs are at work.
int RunCheck(const RichiestaLotto& request, SistemaFile& files);

// The same check, and then every damaged or missing interval done again by
// the ordinary runs, which do nothing else. Gives 0 when nothing was wrong
// or all was done again.
int RunRepair(const RichiestaLotto& request, SistemaFile& files);
