#include "lists/element.h"

#include "lists/memory_blocks.h"

#include <vector>

constinit thread_local RiservaElementi ThisThreadPool;

namespace {

// The blocks of the calling thread's pool. Reached only when the pool grows,
// so the guard of this thread_local costs nothing per node; it gives the
// blocks back when the thread ends.
class BlocchiThread {
public:
    BlocchiThread() = default;
    BlocchiThread(const BlocchiThread&) = delete;
    BlocchiThread& operator=(const BlocchiThread&) = delete;

    ~BlocchiThread()
    {
        ThisThreadPool = {};
        for (void* block : Blocks)
            GiveMemoryBlock(block);
    }

    void Add(void* block) { Blocks.push_back(block); }

private:
    std::vector<void*> Blocks;
};

thread_local BlocchiThread ThisThreadBlocks;

}  // namespace

void GrowElementPool()
{
    void* block = TakeMemoryBlock();
    ThisThreadBlocks.Add(block);
    ThisThreadPool.Next = static_cast<_myElement*>(block);
    ThisThreadPool.End = ThisThreadPool.Next + MemoryBlockBytes / sizeof(_myElement);
}

void AppendPrime(_myElement*& primes, _myElement*& primesTail, _myElement* node)
{
    node->Next = nullptr;
    if (primes == nullptr)
        primes = node;
    else
        primesTail->Next = node;
    primesTail = node;
}

void FreeList(_myElement* first)
{
    ReleaseList(first);
}

void FreeList(_myElement* first, _myElement* last)
{
    if (first != nullptr)
        ReleaseElements(first, last);
}
