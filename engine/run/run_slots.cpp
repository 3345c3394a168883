#include "run/run_slots.h"

#include <algorithm>
#include <semaphore>
#include <thread>

namespace {

// Never destroyed: runs may still wait for it while the process ends.
std::counting_semaphore<>& Slots()
{
    static auto* slots = new std::counting_semaphore<>(RunSlotCount());
    return *slots;
}

}  // namespace

unsigned RunSlotCount()
{
    return 2 * std::max(1u, std::thread::hardware_concurrency());
}

RunSlot::RunSlot()
{
    Slots().acquire();
}

RunSlot::~RunSlot()
{
    Slots().release();
}
