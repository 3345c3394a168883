#include "folder/prime_file_cache.h"

#include <memory>
#include <mutex>
#include <vector>

namespace {

struct ListaRicordata {
    ImprontaFile Stamp;
    std::vector<numero> Numbers;
};

// Never destroyed: runs still working while the process ends may use it.
struct Memoria {
    std::mutex Guard;
    std::shared_ptr<const ListaRicordata> Last;
};

Memoria& TheMemory()
{
    static auto* memory = new Memoria;
    return *memory;
}

}  // namespace

bool AppendRememberedPrimes(const ImprontaFile& stamp, _myElement*& primes, _myElement*& primesTail)
{
    Memoria& memory = TheMemory();
    std::shared_ptr<const ListaRicordata> last;
    {
        const std::lock_guard lock(memory.Guard);
        last = memory.Last;
    }
    if (last == nullptr || !(last->Stamp == stamp))
        return false;
    // Appended in locals, which the nodes' links cannot alias.
    _myElement* first = primes;
    _myElement* tail = primesTail;
    PrelievoElementi nodes;
    for (const numero& n : last->Numbers)
        AppendPrime(first, tail, nodes.Take(n));
    primes = first;
    primesTail = tail;
    return true;
}

void RememberPrimes(const ImprontaFile& stamp, const _myElement* list)
{
    auto remembered = std::make_shared<ListaRicordata>();
    remembered->Stamp = stamp;
    for (; list != nullptr; list = list->Next)
        remembered->Numbers.push_back(list->Value);
    Memoria& memory = TheMemory();
    const std::lock_guard lock(memory.Guard);
    memory.Last = std::move(remembered);
}
