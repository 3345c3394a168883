#pragma once

#include "folder/sistema_file.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The system's own calls on the folder at `path`.
inline std::unique_ptr<SistemaFile> FilesOf(const std::filesystem::path& path)
{
    std::unique_ptr<SistemaFile> files;
    const Esito opened = OpenFolder(path.string(), files);
    EXPECT_TRUE(opened.ok()) << path << ": " << opened.text();
    return files;
}

// Each test works in a fresh temporary folder of its own, and reaches it
// through the system's own calls on that folder.
class WorkingFolder : public testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        Temporary = std::make_unique<TemporaryFolder>(std::string(info->test_suite_name()) + "-" + info->name());
        folder_ = Temporary->Path();
        Open();
    }

    void TearDown() override
    {
        Seam.reset();
        Temporary.reset();
    }

    // Starts over in an empty folder.
    void Empty()
    {
        Seam.reset();
        Temporary->Empty();
        Open();
    }
    std::vector<std::string> FileNames() const { return Temporary->FileNames(); }
    // The system's own calls on the test's folder.
    SistemaFile& Files() { return *Seam; }

    std::filesystem::path folder_;

private:
    void Open() { Seam = FilesOf(folder_); }

    std::unique_ptr<TemporaryFolder> Temporary;
    std::unique_ptr<SistemaFile> Seam;
};
