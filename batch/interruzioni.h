#pragma once

#include <chrono>
#include <csignal>

// Ctrl+C, SIGTERM and the signals a shell sends when its terminal or its
// pipe goes (SIGHUP, SIGPIPE) as events that one thread waits for, rather
// than handlers that break into whatever a run is doing or end the process.
// Made before the batch starts its threads, so that they inherit the
// blocked signals: a write to a closed pipe then fails instead.
class Interruzioni {
public:
    Interruzioni();
    ~Interruzioni();
    Interruzioni(const Interruzioni&) = delete;
    Interruzioni& operator=(const Interruzioni&) = delete;

    // The signal that came within the wait; 0 for none.
    int Arrived(std::chrono::milliseconds wait);
    // From any thread: the current wait and every later one end at once.
    void Wake();

private:
    sigset_t Signals;
    int SignalEvents;
    int WakeEvents;
};
