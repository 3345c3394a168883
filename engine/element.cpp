#include "element.h"

#include <sys/mman.h>

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

constinit thread_local ElementPool elementPool;

namespace {

constexpr std::size_t blockBytes = 2 * 1024 * 1024;

// Blocks of runs that have ended, kept for the next runs: first touching a
// fresh block costs more than the sieving done with it. At most as many as
// two runs hold at once are kept.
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

// The blocks of the calling thread's pool. Reached only when the pool grows,
// so the guard of this thread_local costs nothing per node; it gives the
// blocks to the spare blocks when the thread ends.
class ThreadBlocks {
public:
    ThreadBlocks() = default;
    ThreadBlocks(const ThreadBlocks&) = delete;
    ThreadBlocks& operator=(const ThreadBlocks&) = delete;

    ~ThreadBlocks()
    {
        elementPool = {};
        for (void* block : blocks_)
            Spares().Give(block);
    }

    void Add(void* block) { blocks_.push_back(block); }

private:
    std::vector<void*> blocks_;
};

thread_local ThreadBlocks threadBlocks;

}  // namespace

// The blocks ask for huge pages: a run holds a million nodes, and faulting
// them in four kilobytes at a time costs more than the sieve itself.
void GrowElementPool()
{
    void* block = Spares().Take();
    if (block == nullptr) {
        block = std::aligned_alloc(blockBytes, blockBytes);
        if (block == nullptr)
            throw std::bad_alloc();
        madvise(block, blockBytes, MADV_HUGEPAGE);
    }
    threadBlocks.Add(block);
    elementPool.next = static_cast<_myElement*>(block);
    elementPool.end = elementPool.next + blockBytes / sizeof(_myElement);
}
