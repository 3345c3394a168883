#pragma once

#include "module.h"

// The program's own module, defined with its resources as a resource script
// bound into the program would be.
extern const TModule ProgramModule;
