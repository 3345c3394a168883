#include "lists/memory_blocks.h"

#include <sys/mman.h>

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace {

// At most as many blocks as two runs hold at once are kept.
class SpareBlocks {
public:
    void* Take()
    {
        const std::lock_guard lock(mutex_);
        if (blocks_.empty())
            return nullptr;
        void* block = blocks_.back();
        blocks_.pop_back();
        return block;
    }

    void Give(void* block)
    {
        {
            const std::lock_guard lock(mutex_);
            if (blocks_.size() < kept) {
                blocks_.push_back(block);
                return;
            }
        }
        std::free(block);
    }

private:
    static constexpr std::size_t kept = 32;
    std::mutex mutex_;
    std::vector<void*> blocks_;
};

// Never destroyed: runs still working while the process ends may use it.
SpareBlocks& Spares()
{
    static auto* spares = new SpareBlocks;
    return *spares;
}

}  // namespace

// Huge pages matter: a run holds a million nodes, and faulting them in four
// kilobytes at a time costs more than the sieve itself.
void* TakeMemoryBlock()
{
    void* block = Spares().Take();
    if (block == nullptr) {
        block = std::aligned_alloc(memoryBlockBytes, memoryBlockBytes);
        if (block == nullptr)
            throw std::bad_alloc();
        madvise(block, memoryBlockBytes, MADV_HUGEPAGE);
    }
    return block;
}

void GiveMemoryBlock(void* block)
{
    Spares().Give(block);
}
