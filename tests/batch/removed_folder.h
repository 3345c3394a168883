#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

// A folder removed while a descriptor still holds it, so that a child can
// be started in it as in a folder removed under a program already there:
// the child reaches it through its copy of the descriptor.
class RemovedFolder {
public:
    explicit RemovedFolder(const std::filesystem::path& folder)
        : Descriptor(open(folder.c_str(), O_RDONLY | O_DIRECTORY))
    {
        std::filesystem::remove_all(folder);
    }
    ~RemovedFolder()
    {
        if (Descriptor >= 0)
            close(Descriptor);
    }
    RemovedFolder(const RemovedFolder&) = delete;
    RemovedFolder& operator=(const RemovedFolder&) = delete;

    bool Opened() const { return Descriptor >= 0; }
    // Where a child process finds it.
    std::filesystem::path Path() const { return "/proc/self/fd/" + std::to_string(Descriptor); }

private:
    const int Descriptor;
};
