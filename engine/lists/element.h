#pragma once

#include "numero.h"

#include <new>

// Node of the engine's ascending, singly linked number lists.
struct _myElement {
    numero Value;
    _myElement* Next = nullptr;
};

// A run holds about a million nodes at once.
static_assert(sizeof(_myElement) <= 32);

// Nodes come from a pool of the calling thread: a run takes and gives back
// about three million of them, each on its own thread, so taking and giving
// are a few instructions inline. The record is constant-initialised and
// trivially destroyed, so reaching it needs no guard; the blocks behind it
// are handed on when the thread ends.
struct RiservaElementi {
    _myElement* Free = nullptr;  // nodes given back, linked by Next
    _myElement* Next = nullptr;  // the newest block's first node never taken
    _myElement* End = nullptr;   // the end of the newest block
};
extern constinit thread_local RiservaElementi ThisThreadPool;

// Adds a block to the calling thread's pool.
void GrowElementPool();

inline _myElement* NewElement(numero value)
{
    RiservaElementi& pool = ThisThreadPool;
    _myElement* node = pool.Free;
    if (node != nullptr) {
        pool.Free = node->Next;
    } else {
        if (pool.Next == pool.End)
            GrowElementPool();
        node = pool.Next++;
    }
    return new (node) _myElement{value, nullptr};
}

// Takes nodes one after another for a list, the pool held in locals while it
// lives: taken through NewElement, each node would store and reload the pool,
// which the node's link may alias. Nothing else may take or give back nodes
// on this thread meanwhile.
class PrelievoElementi {
public:
    PrelievoElementi() : Pool(ThisThreadPool) {}
    ~PrelievoElementi() { ThisThreadPool = Pool; }
    PrelievoElementi(const PrelievoElementi&) = delete;
    PrelievoElementi& operator=(const PrelievoElementi&) = delete;

    _myElement* Take(numero value)
    {
        _myElement* node = Pool.Free;
        if (node != nullptr) {
            Pool.Free = node->Next;
        } else {
            if (Pool.Next == Pool.End) {
                ThisThreadPool = Pool;
                GrowElementPool();
                Pool = ThisThreadPool;
            }
            node = Pool.Next++;
        }
        return new (node) _myElement{value, nullptr};
    }

private:
    RiservaElementi Pool;
};

inline void ReleaseElement(_myElement* node)
{
    node->Next = ThisThreadPool.Free;
    ThisThreadPool.Free = node;
}

// Gives back the nodes first..last, already linked by Next, in one step.
inline void ReleaseElements(_myElement* first, _myElement* last)
{
    last->Next = ThisThreadPool.Free;
    ThisThreadPool.Free = first;
}

// Gives back a list that ends in none. When no node waits to be taken, as
// between the pages of a run, the list becomes the free list as it stands;
// otherwise it is walked to its end first.
inline void ReleaseList(_myElement* first)
{
    if (first == nullptr)
        return;
    if (ThisThreadPool.Free == nullptr) {
        ThisThreadPool.Free = first;
        return;
    }
    _myElement* last = first;
    while (last->Next != nullptr)
        last = last->Next;
    ReleaseElements(first, last);
}

void AppendPrime(_myElement*& primes, _myElement*& primesTail, _myElement* node);

// Releases every node of the list in one splice.
void FreeList(_myElement* first);
// The same for a list whose last node is known, without the walk.
void FreeList(_myElement* first, _myElement* last);
