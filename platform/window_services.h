#pragma once

#include "window_messages.h"

#include <string>

// Asks for the window's whole client area to be repainted, background
// erased. Safe from any thread and never waits: the repaint happens later on
// the interface thread, and a handle of a window that is gone by then is
// ignored.
void InvalidateRect(HWND window);

// Makes the window the active one (interface thread only).
void SetActiveWindow(HWND window);

// Shows a message box owned by the main window, later, on the interface
// thread. Safe from any thread and never waits; the box holds up neither the
// caller nor the message loop, and with no main window left it is dropped.
void PostMessageBox(std::string text);
