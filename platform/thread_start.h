#pragma once

#include <cstddef>

using ThreadEntry = void (*)(void* argument);

// Starts a detached thread that calls entry(argument). The stack size is a
// request: the thread gets at least the room a worker run needs. False when
// the thread could not be started.
bool StartThread(ThreadEntry entry, std::size_t stackSize, void* argument);
