#pragma once

#include "window_messages.h"

class TWindow;

// Handles of the windows that exist, on the interface thread only.
HWND RegisterWindow(TWindow& window);
void UnregisterWindow(HWND handle);
TWindow* FindWindow(HWND handle);
