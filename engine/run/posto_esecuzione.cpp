#include "run/posto_esecuzione.h"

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

PostoEsecuzione::PostoEsecuzione()
{
    Slots().acquire();
}

PostoEsecuzione::~PostoEsecuzione()
{
    Slots().release();
}
