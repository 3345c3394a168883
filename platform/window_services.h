#pragma once

#include "window_messages.h"

// Asks for the window's whole client area to be repainted, background
// erased. Safe from any thread and never waits: the repaint happens later on
// the interface thread, and a handle of a window that is gone by then is
// ignored.
void InvalidateRect(HWND window);

// Makes the window the active one (interface thread only).
void SetActiveWindow(HWND window);
