// The batch's arguments, read by the parsing function itself.

#include "arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr unsigned cores = 4;

struct Case {
    std::vector<std::string> Arguments;
    Parsed Expected;
    BatchRequest Request;
};

std::string Shown(const std::vector<std::string>& arguments)
{
    std::string shown;
    for (const std::string& argument : arguments)
        shown += " [" + argument + "]";
    return shown;
}

TEST(Arguments, AreReadAsTheUserMeantThem)
{
    const std::vector<Case> cases = {
        {{"--intervalli", "3"}, Parsed::Run, {3, cores}},
        {{"--intervalli=3", "--paralleli=2"}, Parsed::Run, {3, 2}},
        {{"--paralleli", "1", "--intervalli", "18446744073709551615"}, Parsed::Run, {18446744073709551615u, 1}},
        {{"--help"}, Parsed::Help, {}},
        {{"--intervalli", "3", "--help"}, Parsed::Help, {}},
        {{"--version"}, Parsed::Version, {}},
        {{"--version", "--intervalli", "tre"}, Parsed::Version, {}},
        {{"--intervalli", "0"}, Parsed::Invalid, {}},
        {{"--intervalli", "+3"}, Parsed::Invalid, {}},
        {{"--paralleli", "2"}, Parsed::Invalid, {}},
        {{"--versione"}, Parsed::Invalid, {}},
        {{"--intervalli", "3", "altro"}, Parsed::Invalid, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = {"generatore_zorlanda"};
        words.insert(words.end(), c.Arguments.begin(), c.Arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        BatchRequest request;
        std::string error;
        const Parsed parsed = ParseArguments(static_cast<int>(words.size()), argv.data(), cores, request, error);
        EXPECT_EQ(parsed, c.Expected) << Shown(c.Arguments) << ": " << error;
        if (parsed == Parsed::Run) {
            EXPECT_EQ(request.Intervals, c.Request.Intervals) << Shown(c.Arguments);
            EXPECT_EQ(request.Parallel, c.Request.Parallel) << Shown(c.Arguments);
        }
        EXPECT_EQ(error.empty(), parsed != Parsed::Invalid) << Shown(c.Arguments) << ": " << error;
    }
}

}  // namespace
