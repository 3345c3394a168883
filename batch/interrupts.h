#pragma once

#include <chrono>
#include <csignal>

// Ctrl+C and SIGTERM as events that one thread waits for, rather than
// handlers that break into whatever a run is doing. Made before the batch
// starts its threads, so that they inherit the blocked signals.
class Interrupts {
public:
    Interrupts();
    // True when an interrupt came within the wait.
    bool Arrived(std::chrono::milliseconds wait);

private:
    sigset_t Signals;
};
