#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Expected engine output built from primesieve, an independent prime
// generator, never from the engine itself.

std::vector<std::uint64_t> PrimesBetween(std::uint64_t from, std::uint64_t to);

// Composite numbers from `from` to `to`, both included.
std::vector<std::uint64_t> NonPrimesBetween(std::uint64_t from, std::uint64_t to);

// The bytes a single write of these numbers puts into a list file: each
// number followed by a TAB, CR LF after every tenth.
std::string ListFileBytes(const std::vector<std::uint64_t>& numbers);

// The files that complete runs write, built once per process: the first
// million's primes (numeriPrimi0.txt) and non-primes (Zorlanda0.txt), and the
// list file of the interval after a marker, each up to the run's reach past
// its marker. Any thread may ask.
const std::string& PrimeFileBytes();
const std::string& FirstMillionFileBytes();
const std::string& IntervalFileBytes(std::uint64_t marker);
// The same file made afresh and kept nowhere, for markers met once: each
// kept file holds megabytes until the process ends.
std::string UnkeptIntervalFileBytes(std::uint64_t marker);

std::string FileBytes(const std::filesystem::path& path);
// Makes the folder that holds it where it is missing.
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

// Compares file contents without printing megabytes: size and first difference.
testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected);
// The same for a file's contents, read without holding the whole file.
testing::AssertionResult SameFileBytes(const std::filesystem::path& path, const std::string& expected);
