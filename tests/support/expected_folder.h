#pragma once

#include "oracle.h"
#include "sizes/sizes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The file a run from marker m writes in the folder, which holds these bytes.
inline void ExpectIntervalFile(const std::filesystem::path& folder, std::uint64_t m, const std::string& expected)
{
    const std::string name = "Zorlanda" + std::to_string(m + 1) + ".txt";
    EXPECT_TRUE(SameFileBytes(folder / name, expected)) << name;
}

// The file a run from marker m writes: every non-prime from m to its reach.
inline void ExpectIntervalFile(const std::filesystem::path& folder, std::uint64_t m)
{
    ExpectIntervalFile(folder, m, IntervalFileBytes(m));
}

// The files of complete runs up to the marker, from primesieve, as a
// folder's state to start from.
inline void WriteCompleteFolder(const std::filesystem::path& folder, std::uint64_t marker)
{
    WriteFileBytes(folder / "numeriPrimi0.txt", PrimeFileBytes());
    WriteFileBytes(folder / "Zorlanda0.txt", FirstMillionFileBytes());
    for (std::uint64_t m = IntervalSize; m < marker; m += IntervalSize)
        WriteFileBytes(folder / ("Zorlanda" + std::to_string(m + 1) + ".txt"), IntervalFileBytes(m));
    WriteFileBytes(folder / "ultimo.txt", std::to_string(marker));
}

// The working folder after complete runs up to the marker: the first
// million's two files, one whole file for every later interval, the marker,
// the records' folder empty, and nothing else but the marker's lock, which
// whoever moves the marker makes: no interval in flight, no file half done.
inline void ExpectFolderComplete(const std::filesystem::path& folder, std::uint64_t marker)
{
    std::vector<std::string> expected = {"Zorlanda0.txt", "in-corso", "numeriPrimi0.txt", "ultimo.txt"};
    EXPECT_TRUE(std::filesystem::is_empty(folder / "in-corso"));
    EXPECT_EQ(FileBytes(folder / "ultimo.txt"), std::to_string(marker));
    EXPECT_TRUE(SameFileBytes(folder / "numeriPrimi0.txt", PrimeFileBytes()));
    EXPECT_TRUE(SameFileBytes(folder / "Zorlanda0.txt", FirstMillionFileBytes()));
    for (std::uint64_t m = IntervalSize; m < marker; m += IntervalSize) {
        ExpectIntervalFile(folder, m);
        expected.push_back("Zorlanda" + std::to_string(m + 1) + ".txt");
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::erase(names, "ultimo.txt.lock");
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}
