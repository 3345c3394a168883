#include "thread_start.h"

#include <pthread.h>

#include <algorithm>

namespace {

// Callers ask for the stack a thread starts with, not the most it may need:
// every stack may grow to this reservation, of which only the pages a thread
// touches take memory. It holds a run's deepest chain with room to spare,
// also under the sanitizers.
constexpr std::size_t stackReservation = 1024 * 1024;

struct Start {
    ThreadEntry entry;
    void* argument;
};

void* runEntry(void* start)
{
    const Start s = *static_cast<Start*>(start);
    delete static_cast<Start*>(start);
    s.entry(s.argument);
    return nullptr;
}

}  // namespace

bool StartThread(ThreadEntry entry, std::size_t stackSize, void* argument)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attributes, std::max(stackSize, stackReservation));
    auto* start = new Start{entry, argument};
    pthread_t thread;
    const bool started = pthread_create(&thread, &attributes, runEntry, start) == 0;
    pthread_attr_destroy(&attributes);
    if (!started)
        delete start;
    return started;
}
