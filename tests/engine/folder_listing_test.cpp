// The seam's own answers about the folder, against what the standard
// library reads of the same entries.

#include "folder/sistema_file.h"
#include "oracle.h"
#include "working_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>

namespace {

using FolderListing = WorkingFolder;

TEST_F(FolderListing, GivesEachEntrysKindSizeAndTime)
{
    WriteFileBytes(Path("Zorlanda1000001.txt"), std::string(12345, '7'));
    WriteFileBytes(Path("vuoto"), "");
    std::filesystem::create_directory(Path("cartella"));
    std::filesystem::create_symlink("Zorlanda1000001.txt", Path("collegamento"));
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0666), 0);
    // A time of its own, to the nanosecond, that no clock gave it.
    const timespec times[2] = {{1700000000, 123456789}, {1700000000, 123456789}};
    ASSERT_EQ(utimensat(AT_FDCWD, Path("Zorlanda1000001.txt").c_str(), times, 0), 0);

    std::vector<VoceCartella> entries;
    ASSERT_TRUE(Files().ListWithSizes("", entries).ok());
    std::map<std::string, VoceCartella> byName;
    for (const VoceCartella& entry : entries)
        byName[entry.Name] = entry;
    ASSERT_EQ(byName.size(), 5u);

    const std::map<std::string, VoceCartella::Tipo> kinds = {
        {"Zorlanda1000001.txt", VoceCartella::Tipo::Regular}, {"vuoto", VoceCartella::Tipo::Regular},
        {"cartella", VoceCartella::Tipo::Folder},             {"collegamento", VoceCartella::Tipo::Link},
        {"fifo", VoceCartella::Tipo::Other},
    };
    for (const auto& [name, kind] : kinds) {
        ASSERT_TRUE(byName.contains(name)) << name;
        const VoceCartella& entry = byName[name];
        EXPECT_EQ(entry.Kind, kind) << name;
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(Path(name)))) {
            EXPECT_EQ(entry.Size, std::filesystem::file_size(Path(name))) << name;
        }
    }
    EXPECT_EQ(byName["Zorlanda1000001.txt"].Size, 12345u);
    EXPECT_EQ(byName["Zorlanda1000001.txt"].Modified.time_since_epoch(),
              std::chrono::seconds(1700000000) + std::chrono::nanoseconds(123456789));

    // The plain listing names the same entries, of the same kinds.
    std::vector<VoceCartella> plain;
    ASSERT_TRUE(Files().List("", plain).ok());
    ASSERT_EQ(plain.size(), entries.size());
    for (const VoceCartella& entry : plain)
        EXPECT_EQ(entry.Kind, byName[entry.Name].Kind) << entry.Name;
}

// Free space moves while other processes write, so the seam's answer is
// compared with the standard library's taken just before and just after.
// The system's own seam, not the tests', which gives room as they ask.
TEST_F(FolderListing, FreeSpaceIsWhatTheFileSystemGivesThisUser)
{
    constexpr std::uintmax_t slack = 256u << 20;
    std::unique_ptr<SistemaFile> real;
    ASSERT_TRUE(OpenFolder(folder_.string(), real).ok());
    const std::uintmax_t before = std::filesystem::space(folder_).available;
    std::uint64_t free = 0;
    ASSERT_TRUE(real->FreeSpace(free).ok());
    const std::uintmax_t after = std::filesystem::space(folder_).available;
    EXPECT_GE(free + slack, std::min(before, after));
    EXPECT_LE(free, std::max(before, after) + slack);
    EXPECT_LE(free, std::filesystem::space(folder_).capacity);
}

}  // namespace
