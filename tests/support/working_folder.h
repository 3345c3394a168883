#pragma once

#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Each test works in a fresh temporary folder of its own.
class WorkingFolder : public testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        Temporary = std::make_unique<TemporaryFolder>(std::string(info->test_suite_name()) + "-" + info->name());
        folder_ = Temporary->Path();
    }

    void TearDown() override { Temporary.reset(); }

    // Starts over in an empty folder.
    void Empty() { Temporary->Empty(); }
    std::vector<std::string> FileNames() const { return Temporary->FileNames(); }

    std::filesystem::path folder_;

private:
    std::unique_ptr<TemporaryFolder> Temporary;
};
