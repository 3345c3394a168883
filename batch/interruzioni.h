#pragma once

#include <chrono>
#include <csignal>

// Ctrl+C and SIGTERM as events that one thread waits for, rather than
// handlers that break into whatever a run is doing. Made before the batch
// starts its threads, so that they inherit the blocked signals.
class Interruzioni {
public:
    Interruzioni();
    ~Interruzioni();
    Interruzioni(const Interruzioni&) = delete;
    Interruzioni& operator=(const Interruzioni&) = delete;

    // The signal that came within the wait, SIGINT or SIGTERM; 0 for none.
    int Arrived(std::chrono::milliseconds wait);
    // From any thread: the current wait and every later one end at once.
    void Wake();

private:
    sigset_t Signals;
    int SignalEvents;
    int WakeEvents;
};
