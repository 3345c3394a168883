#pragma once

#include "forwarding_file_system.h"

#include <atomic>
#include <cstdint>

// The system's own calls but for the free space, which the test sets: a
// disk as full as the test needs, without filling one.
class FreeSpaceFileSystem : public ForwardingFileSystem {
public:
    FreeSpaceFileSystem(SistemaFile& target, std::uint64_t free) : ForwardingFileSystem(target), Free(free) {}

    Esito FreeSpace(std::uint64_t& bytes) override
    {
        if (Error != 0)
            return SystemFailure("statvfs", Error);
        bytes = Free;
        return Esito();
    }

    std::atomic<std::uint64_t> Free;
    // The free space cannot be told, for this reason.
    std::atomic<int> Error{0};
};
