#pragma once

#include <cstddef>

// Standard error, where the runs without a window show their progress.

// A terminal that can redraw a line in place; a dumb one gets plain lines.
bool RedrawingTerminal();
// The characters a line may take without wrapping, which would make a
// carriage return redraw only its last part; 0 when not known.
std::size_t LineWidth();
