#pragma once

#include "folder/file_system.h"

#include <memory>
#include <string>

// A file written whole under a new name and on its way to the disk: it
// takes its final name once synced, by Folder::PutInPlace. One that never
// does is removed.
class NewFile {
public:
    NewFile() = default;
    NewFile(NewFile&&) noexcept = default;
    NewFile& operator=(NewFile&& other) noexcept;
    ~NewFile() { Drop(); }

private:
    friend class Folder;
    void Drop();

    FileSystem* Files = nullptr;
    std::string Name;
    std::string Temporary;
    std::unique_ptr<File> Data;
};
