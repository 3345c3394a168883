#include "lists/element.h"

#include "lists/memory_blocks.h"

#include <vector>

constinit thread_local ElementPool elementPool;

namespace {

// The blocks of the calling thread's pool. Reached only when the pool grows,
// so the guard of this thread_local costs nothing per node; it gives the
// blocks back when the thread ends.
class ThreadBlocks {
public:
    ThreadBlocks() = default;
    ThreadBlocks(const ThreadBlocks&) = delete;
    ThreadBlocks& operator=(const ThreadBlocks&) = delete;

    ~ThreadBlocks()
    {
        elementPool = {};
        for (void* block : blocks_)
            GiveMemoryBlock(block);
    }

    void Add(void* block) { blocks_.push_back(block); }

private:
    std::vector<void*> blocks_;
};

thread_local ThreadBlocks threadBlocks;

}  // namespace

void GrowElementPool()
{
    void* block = TakeMemoryBlock();
    threadBlocks.Add(block);
    elementPool.next = static_cast<_myElement*>(block);
    elementPool.end = elementPool.next + memoryBlockBytes / sizeof(_myElement);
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
