#include "element.h"

#include <memory>
#include <vector>

namespace {

// Released nodes wait on a free list for reuse; the blocks go back to the
// system when the thread ends.
class ElementPool {
public:
    _myElement* Take()
    {
        if (free_ == nullptr)
            Grow();
        _myElement* node = free_;
        free_ = node->Next;
        return node;
    }

    void Give(_myElement* node)
    {
        node->Next = free_;
        free_ = node;
    }

private:
    static constexpr int blockSize = 4096;

    void Grow()
    {
        blocks_.push_back(std::make_unique<_myElement[]>(blockSize));
        _myElement* block = blocks_.back().get();
        for (int i = 0; i < blockSize; ++i)
            Give(&block[i]);
    }

    std::vector<std::unique_ptr<_myElement[]>> blocks_;
    _myElement* free_ = nullptr;
};

thread_local ElementPool pool;

}  // namespace

_myElement* NewElement(numero value)
{
    _myElement* node = pool.Take();
    node->Value = value;
    node->Next = nullptr;
    return node;
}

void ReleaseElement(_myElement* node)
{
    pool.Give(node);
}
