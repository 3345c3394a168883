#include "temporary_folder.h"

#include <unistd.h>

#include <algorithm>

TemporaryFolder::TemporaryFolder(const std::string& name, const std::filesystem::path& parent)
    : Cartella(parent / ("zorlanda-" + name + "-" + std::to_string(getpid())))
{
    Empty();
}

TemporaryFolder::~TemporaryFolder()
{
    std::filesystem::remove_all(Cartella);
}

void TemporaryFolder::Empty()
{
    std::filesystem::remove_all(Cartella);
    std::filesystem::create_directories(Cartella);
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
