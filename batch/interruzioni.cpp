#include "interruzioni.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdint>

Interruzioni::Interruzioni()
{
    sigemptyset(&Signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        sigaddset(&Signals, signal);
    pthread_sigmask(SIG_BLOCK, &Signals, nullptr);
    SignalEvents = signalfd(-1, &Signals, SFD_CLOEXEC);
    WakeEvents = eventfd(0, EFD_CLOEXEC);
}

Interruzioni::~Interruzioni()
{
    close(SignalEvents);
    close(WakeEvents);
}

int Interruzioni::Arrived(std::chrono::milliseconds wait)
{
    // A descriptor the system could not make is left out of the wait.
    pollfd events[] = {{SignalEvents, POLLIN, 0}, {WakeEvents, POLLIN, 0}};
    if (poll(events, 2, static_cast<int>(wait.count())) <= 0 || !(events[0].revents & POLLIN))
        return 0;
    signalfd_siginfo signal{};
    return read(SignalEvents, &signal, sizeof signal) == sizeof signal ? static_cast<int>(signal.ssi_signo) : 0;
}

void Interruzioni::Wake()
{
    const std::uint64_t one = 1;
    // Fails only when the count would overflow, which leaves it readable.
    [[maybe_unused]] const ssize_t written = write(WakeEvents, &one, sizeof one);
}
