#include "folder/prime_file_cache.h"

#include <memory>
#include <mutex>
#include <vector>

namespace {

struct Remembered {
    FileStamp Stamp;
    std::vector<numero> Numbers;
};

// Never destroyed: runs still working while the process ends may use it.
struct Memory {
    std::mutex Guard;
    std::shared_ptr<const Remembered> Last;
};

Memory& TheMemory()
{
    static auto* memory = new Memory;
    return *memory;
}

}  // namespace

bool AppendRememberedPrimes(const FileStamp& stamp, _myElement*& primes, _myElement*& primesTail)
{
    Memory& memory = TheMemory();
    std::shared_ptr<const Remembered> last;
    {
        const std::lock_guard lock(memory.Guard);
        last = memory.Last;
    }
    if (last == nullptr || !(last->Stamp == stamp))
        return false;
    for (const numero& n : last->Numbers)
        AppendPrime(primes, primesTail, NewElement(n));
    return true;
}

void RememberPrimes(const FileStamp& stamp, const _myElement* list)
{
    auto remembered = std::make_shared<Remembered>();
    remembered->Stamp = stamp;
    for (; list != nullptr; list = list->Next)
        remembered->Numbers.push_back(list->Value);
    Memory& memory = TheMemory();
    const std::lock_guard lock(memory.Guard);
    memory.Last = std::move(remembered);
}
