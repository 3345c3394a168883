#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A fresh, empty folder that the process works in while the object lives:
// the program works in the folder it is started in, and the tests' helpers
// name its files as users do, relative to it. The engine itself needs no
// working folder: its seam is opened on a path.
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
    std::filesystem::path Previous;
};
