#pragma once

// Held by a run while it works: at most twice as many runs of the process as
// the machine has cores work at once, as a run spends part of its time
// waiting for the disk to take its files. The others wait for a slot before
// they claim an interval, so that a waiting run holds no interval and no
// memory.
class RunSlot {
public:
    RunSlot();
    ~RunSlot();
    RunSlot(const RunSlot&) = delete;
    RunSlot& operator=(const RunSlot&) = delete;
};

// How many runs of the process work at once.
unsigned RunSlotCount();
