#pragma once

#include "background_process.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Why FUSE file systems cannot be mounted on this machine by this process,
// tried with a mount of nobody's at `scratch`; empty when they can.
std::string WhyFuseCannotMount(const std::filesystem::path& scratch);

// A GlusterFS volume stood up on this machine inside `folder`, as a cluster
// of one server and several clients: a server process whose brick keeps
// POSIX locks (features/locks over storage/posix), reached through a local
// socket, and FUSE mounts of the volume, each through a client process of its
// own with the caches an ordinary mount has. Everything is ended and
// unmounted when the object goes, the mounts first.
class GlusterVolume {
public:
    // Throws when a process ends or a mount fails to appear, with the end of
    // its log.
    GlusterVolume(const std::filesystem::path& folder, int mounts);
    GlusterVolume(const GlusterVolume&) = delete;
    GlusterVolume& operator=(const GlusterVolume&) = delete;

    std::vector<std::filesystem::path> MountPoints() const;
    // The server's own folder of the volume's files: what every mount shows,
    // read with no client's caches between.
    std::filesystem::path Brick() const;

private:
    // A client process and the folder it mounts the volume at, unmounted
    // before the process is stopped.
    struct Montaggio {
        Montaggio(const std::filesystem::path& folder, const std::filesystem::path& point);
        ~Montaggio();
        std::filesystem::path Point;
        BackgroundProcess Client;
    };

    std::filesystem::path Folder;
    BackgroundProcess Server;
    std::vector<std::unique_ptr<Montaggio>> Mounts;
};
