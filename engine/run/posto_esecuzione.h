#pragma once

// Held by a run while it claims, sieves and writes its file: at most twice as
// many runs of the process as the machine has cores do so at once, as a run
// spends part of that time waiting for the disk. The others wait for a slot
// before they claim an interval, so that a waiting run holds no interval and
// no memory. A run whose file is on its way to the disk holds none.
class PostoEsecuzione {
public:
    PostoEsecuzione();
    ~PostoEsecuzione();
    PostoEsecuzione(const PostoEsecuzione&) = delete;
    PostoEsecuzione& operator=(const PostoEsecuzione&) = delete;
};

// How many runs of the process work at once.
unsigned RunSlotCount();
