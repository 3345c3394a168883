#include "run/checked_primes.h"

#include <memory>
#include <mutex>
#include <vector>

namespace {

struct ListaVerificata {
    numero Limit;
    std::vector<numero> Primes;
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
    for (const numero& prime : last->Primes) {
        if (prime > limit)
            break;
        if (primes == nullptr || !(primes->Value == prime))
            return false;
        primes = primes->Next;
    }
    return primes == nullptr || primes->Value > limit;
}

void RememberChecked(const _myElement* primes, numero limit)
{
    auto found = std::make_shared<ListaVerificata>();
    found->Limit = limit;
    for (; primes != nullptr && primes->Value <= limit; primes = primes->Next)
        found->Primes.push_back(primes->Value);
    Verificate& checked = TheChecked();
    const std::lock_guard lock(checked.Guard);
    checked.Last = std::move(found);
}
