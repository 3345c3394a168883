#pragma once

#include "folder/sistema_file.h"

#include <memory>
#include <string>

// A file written whole, without a name or under a new one, and on its way
// to the disk: it takes its final name once synced, by Cartella::PutInPlace.
// One that never does is removed.
class FileNuovo {
public:
    FileNuovo() = default;
    FileNuovo(FileNuovo&&) noexcept = default;
    FileNuovo& operator=(FileNuovo&& other) noexcept;
    ~FileNuovo() { Drop(); }

private:
    friend class Cartella;
    void Drop();

    SistemaFile* Files = nullptr;
    std::string Name;
    // Empty for a file made without a name.
    std::string Temporary;
    // Whether a file most often stands under the name already, which this
    // one replaces: the marker.
    bool Replaces = false;
    std::unique_ptr<FileAperto> Data;
};
