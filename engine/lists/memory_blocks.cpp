#include "lists/memory_blocks.h"

#include <sys/mman.h>

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace {

// At most as many blocks as two runs hold at once are kept.
class BlocchiScorta {
public:
    void* Take()
    {
        const std::lock_guard lock(Mutex);
        if (Blocks.empty())
            return nullptr;
        void* block = Blocks.back();
        Blocks.pop_back();
        return block;
    }

    void Give(void* block)
    {
        {
            const std::lock_guard lock(Mutex);
            if (Blocks.size() < Kept) {
                Blocks.push_back(block);
                return;
            }
        }
        std::free(block);
    }

private:
    static constexpr std::size_t Kept = 32;
    std::mutex Mutex;
    std::vector<void*> Blocks;
};

// Never destroyed: runs still working while the process ends may use it.
BlocchiScorta& Spares()
{
    static auto* spares = new BlocchiScorta;
    return *spares;
}

}  // namespace

// Huge pages matter: a run holds a million nodes, and faulting them in four
// kilobytes at a time costs more than the sieve itself.
void* TakeMemoryBlock()
{
    void* block = Spares().Take();
    if (block == nullptr) {
        block = std::aligned_alloc(MemoryBlockBytes, MemoryBlockBytes);
        if (block == nullptr)
            throw std::bad_alloc();
        madvise(block, MemoryBlockBytes, MADV_HUGEPAGE);
    }
    return block;
}

void GiveMemoryBlock(void* block)
{
    Spares().Give(block);
}
