#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A fresh, empty folder while the object lives. The process does not work in
// it: its files are named through Path(name), the engine reaches it through
// a seam opened on its path, and the program is started there.
class TemporaryFolder {
public:
    // Named after `name` and the process, so that tests and benchmarks that
    // run side by side never share one; in the system's folder for temporary
    // files unless given another.
    explicit TemporaryFolder(const std::string& name,
                             const std::filesystem::path& parent = std::filesystem::temp_directory_path());
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // Starts over in an empty folder.
    void Empty();
    const std::filesystem::path& Path() const { return Cartella; }
    // A file in it, by its name in the folder.
    std::filesystem::path Path(const std::filesystem::path& name) const { return Cartella / name; }
    // The names of the files in it, or in a folder in it, sorted; none where
    // that folder is missing.
    std::vector<std::string> FileNames(const std::string& inner = {}) const;

private:
    std::filesystem::path Cartella;
};
