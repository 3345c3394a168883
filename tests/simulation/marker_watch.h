#pragma once

#include "folder_changes.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The marker of a working folder, read at each change of the folder and
// whenever asked: each reading unlike the one before, and every reading
// that was no marker.
class MarkerWatch {
public:
    explicit MarkerWatch(const std::filesystem::path& folder);

    // Readable when the folder has changed.
    int Descriptor() const { return Changes.Descriptor(); }
    // Takes in the changes and reads the marker.
    void Look();
    // The last reading; 0 before there was a marker.
    std::uint64_t Latest() const { return Readings.empty() ? 0 : Readings.back(); }
    bool Seen() const { return !Readings.empty(); }

    std::vector<std::uint64_t> Readings;
    std::vector<std::string> Faults;

private:
    std::filesystem::path Marker;
    FolderChanges Changes;
};
