#pragma once

#include <filesystem>

// The process works in the folder while the object lives. Only for the
// window's runs, which open the folder the process works in, once for the
// whole process, as the program does; everything else is given its folder.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::filesystem::path& folder) : Previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolder() { std::filesystem::current_path(Previous); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    const std::filesystem::path Previous;
};
