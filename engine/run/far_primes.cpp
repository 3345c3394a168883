#include "run/far_primes.h"

#include "sizes/sizes.h"

#include <algorithm>
#include <mutex>

std::shared_ptr<const PrimiLontani> FarPrimesUpTo(std::uint32_t upTo, const _myElement* primes)
{
    static std::mutex lock;
    static std::shared_ptr<const PrimiLontani> made = std::make_shared<const PrimiLontani>();
    const std::lock_guard held(lock);
    if (made->UpTo() < upTo) {
        // An eighth ahead, as far as the roots of the pages a run sieves go.
        const auto top = static_cast<std::uint32_t>(
            (LastSievableMarker() + numero(RunReach)).squareRoot().toUnsigned());
        const std::uint32_t ahead = std::max(upTo, std::min(top, upTo + upTo / 8));
        made = std::make_shared<const PrimiLontani>(*made, ahead, primes);
    }
    return made;
}
