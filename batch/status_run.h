#pragma once

#include "arguments.h"
#include "folder/sistema_file.h"

// --stato: where the working folder, the process's current folder, stands,
// in a few lines on standard output, and with a goal how long is left to
// it. Writes nothing to the folder. Gives the exit status: 0, or 1 when the
// folder cannot be read.
int RunStatus(const RichiestaLotto& request, SistemaFile& files);
