#pragma once

#include "folder/sistema_file.h"

#include <string>
#include <string_view>

// The mount that holds `path`, a real path, among the lines of
// /proc/self/mountinfo: the one with the longest mount point that contains
// it, the later of two alike as it lies on top. False when none does.
bool FindMount(std::string_view mountInfo, const std::string& path, Montaggio& mount);

// How the mount is known to keep its locks to each client, for the user:
// "sshfs", "NFS montato con nolock", ...; empty when locks reach the other
// clients that share it, or when nobody can tell.
std::string LocksKeptToEachClient(const Montaggio& mount);
