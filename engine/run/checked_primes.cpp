#include "run/checked_primes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// The numbers kept as plain integers, which take less room than the type.
struct ListaVerificata {
    numero Limit;
    std::vector<std::uint64_t> Primes;
};

// Never destroyed: runs still working while the process ends may use it.
struct Verificate {
    std::mutex Guard;
    std::shared_ptr<const ListaVerificata> Last;
};

Verificate& TheChecked()
{
    static auto* checked = new Verificate;
    return *checked;
}

}  // namespace

bool CheckedBefore(const _myElement* primes, numero limit)
{
    Verificate& checked = TheChecked();
    std::shared_ptr<const ListaVerificata> last;
    {
        const std::lock_guard lock(checked.Guard);
        last = checked.Last;
    }
    if (last == nullptr || last->Limit < limit)
        return false;
    const std::uint64_t upTo = limit.toUnsigned();
    for (const std::uint64_t prime : last->Primes) {
        if (prime > upTo)
            break;
        if (primes == nullptr || primes->Value.toUnsigned() != prime)
            return false;
        primes = primes->Next;
    }
    return primes == nullptr || primes->Value > limit;
}

void RememberChecked(const _myElement* primes, numero limit)
{
    auto found = std::make_shared<ListaVerificata>();
    found->Limit = limit;
    std::size_t count = 0;
    for (const _myElement* prime = primes; prime != nullptr && prime->Value <= limit; prime = prime->Next)
        ++count;
    found->Primes.reserve(count);
    for (; primes != nullptr && primes->Value <= limit; primes = primes->Next)
        found->Primes.push_back(primes->Value.toUnsigned());
    Verificate& checked = TheChecked();
    const std::lock_guard lock(checked.Guard);
    checked.Last = std::move(found);
}
