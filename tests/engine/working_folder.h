#pragma once

#include "numero.h"
#include "proprietario.h"
#include "stringa.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

// Each test works in a fresh temporary folder, as the engine reads and writes
// its files in the folder it runs in.
class WorkingFolder : public testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::temp_directory_path() /
                  (std::string("zorlanda-") + info->test_suite_name() + "-" + info->name() + "-" + std::to_string(getpid()));
        previous_ = std::filesystem::current_path();
        Empty();
    }

    // Starts over in an empty folder.
    void Empty()
    {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
    }

    void TearDown() override
    {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }

    std::vector<std::string> FileNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path folder_;
    std::filesystem::path previous_;
};

struct Report {
    numero start;
    numero end;
    numero progress;
};

// Records every progress report; any number of runs may report at once.
class RecordingOwner : public Proprietario {
public:
    void ReportProgress(numero start, numero end, numero progress) override
    {
        const std::lock_guard lock(mutex_);
        reports_.push_back({start, end, progress});
    }

    void ReportFailure(stringa message) override
    {
        const std::lock_guard lock(mutex_);
        failures_.emplace_back(message.text());
    }

    std::vector<Report> Reports()
    {
        const std::lock_guard lock(mutex_);
        return reports_;
    }

    std::vector<std::string> Failures()
    {
        const std::lock_guard lock(mutex_);
        return failures_;
    }

private:
    std::mutex mutex_;
    std::vector<Report> reports_;
    std::vector<std::string> failures_;
};
