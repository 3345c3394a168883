#include "element.h"

#include <sys/mman.h>

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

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

// Nodes are carved from large blocks and released nodes wait on a free list
// for reuse; the blocks go to the spare blocks when the thread ends. The
// blocks ask for huge pages: a run holds a million nodes, and faulting them
// in four kilobytes at a time costs more than the sieve itself.
class ElementPool {
public:
    ElementPool() = default;
    ElementPool(const ElementPool&) = delete;
    ElementPool& operator=(const ElementPool&) = delete;

    ~ElementPool()
    {
        for (void* block : blocks_)
            Spares().Give(block);
    }

    void* Take()
    {
        if (free_ != nullptr) {
            _myElement* node = free_;
            free_ = node->Next;
            return node;
        }
        if (next_ == end_)
            Grow();
        return next_++;
    }

    void Give(_myElement* node)
    {
        node->Next = free_;
        free_ = node;
    }

private:
    void Grow()
    {
        void* block = Spares().Take();
        if (block == nullptr) {
            block = std::aligned_alloc(blockBytes, blockBytes);
            if (block == nullptr)
                throw std::bad_alloc();
            madvise(block, blockBytes, MADV_HUGEPAGE);
        }
        blocks_.push_back(block);
        next_ = static_cast<_myElement*>(block);
        end_ = next_ + blockBytes / sizeof(_myElement);
    }

    std::vector<void*> blocks_;
    _myElement* free_ = nullptr;
    _myElement* next_ = nullptr;
    _myElement* end_ = nullptr;
};

thread_local ElementPool pool;

}  // namespace

_myElement* NewElement(numero value)
{
    return new (pool.Take()) _myElement{value, nullptr};
}

void ReleaseElement(_myElement* node)
{
    pool.Give(node);
}
