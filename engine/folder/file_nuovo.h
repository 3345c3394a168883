#pragma once

#include "folder/sistema_file.h"

#include <memory>
#include <string>

// A file written whole under a new name and on its way to the disk: it
// takes its final name once synced, by Cartella::PutInPlace. One that never
// does is removed.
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
    std::string Temporary;
    std::unique_ptr<FileAperto> Data;
};
