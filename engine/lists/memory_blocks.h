#pragma once

#include <cstddef>

// Large blocks of memory for the pools of a run, on huge pages where the
// system gives them. Blocks given back are kept for the next runs of the
// process: first touching a fresh block costs more than the sieving done
// with it.
constexpr std::size_t MemoryBlockBytes = 2 * 1024 * 1024;

// A block of MemoryBlockBytes, aligned to its size.
void* TakeMemoryBlock();
void GiveMemoryBlock(void* block);
