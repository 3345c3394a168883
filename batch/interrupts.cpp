#include "interrupts.h"

#include <csignal>
#include <ctime>

Interrupts::Interrupts()
{
    sigemptyset(&Signals);
    sigaddset(&Signals, SIGINT);
    sigaddset(&Signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &Signals, nullptr);
}

bool Interrupts::Arrived(std::chrono::milliseconds wait)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
    const timespec timeout{static_cast<time_t>(seconds.count()),
                           static_cast<long>(std::chrono::nanoseconds(wait - seconds).count())};
    return sigtimedwait(&Signals, nullptr, &timeout) > 0;
}
