#pragma once

#include "folder/sistema_file.h"

#include <cstdint>
#include <string>
#include <string_view>

// The mount that holds `path`, a real path, among the lines of
// /proc/self/mountinfo: the one with the longest mount point that contains
// it, the later of two alike as it lies on top. False when none does.
bool FindMount(std::string_view mountInfo, const std::string& path, Montaggio& mount);
// The mount of that ID, as the system gives a file's mount: no path needed.
bool FindMountById(std::string_view mountInfo, std::uint64_t id, Montaggio& mount);

// The client's settings file whose text the mount's locks depend on, to be
// read into its ClientSettings; empty for a file system that keeps none.
std::string ClientSettingsFile(const Montaggio& mount);

// Why runs may not claim in a folder on a mount, for the user.
struct RifiutoMontaggio {
    // How the folder is mounted: "sshfs", "NFS montato con nolock", ...;
    // empty where locks reach every client that shares the mount, or where
    // nobody can tell.
    std::string How;
    // Locks fail there, instead of being kept to each client.
    bool NoLocks = false;
    // What to do instead: "rimontare con -o flock", ...
    std::string Instead;
};

RifiutoMontaggio MountRefusal(const Montaggio& mount);
