#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

// Each entry of the folder and of the folders in it, by its path from the
// folder, with its size (none for a folder) and time: what writing would
// alter.
using Istantanea = std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>>;

inline Istantanea Snapshot(const std::filesystem::path& folder)
{
    Istantanea entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        entries[std::filesystem::relative(entry.path(), folder).string()] = {
            entry.is_regular_file() ? entry.file_size() : 0, entry.last_write_time()};
    return entries;
}
