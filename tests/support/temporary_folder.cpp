#include "temporary_folder.h"

#include <unistd.h>

#include <algorithm>

TemporaryFolder::TemporaryFolder(const std::string& name, const std::filesystem::path& parent)
    : Cartella(parent / ("zorlanda-" + name + "-" + std::to_string(getpid()))),
      Previous(std::filesystem::current_path())
{
    Empty();
}

TemporaryFolder::~TemporaryFolder()
{
    std::filesystem::current_path(Previous);
    std::filesystem::remove_all(Cartella);
}

void TemporaryFolder::Empty()
{
    std::filesystem::current_path(Previous);
    std::filesystem::remove_all(Cartella);
    std::filesystem::create_directories(Cartella);
    std::filesystem::current_path(Cartella);
}

std::vector<std::string> TemporaryFolder::FileNames(const std::string& inner) const
{
    std::vector<std::string> names;
    if (!std::filesystem::exists(Cartella / inner))
        return names;
    for (const auto& entry : std::filesystem::directory_iterator(Cartella / inner))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
