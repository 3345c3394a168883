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

Parsed Parse(const std::vector<std::string>& arguments, BatchRequest& request, std::string& error)
{
    std::vector<std::string> words = {"generatore_zorlanda"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return ParseArguments(static_cast<int>(words.size()), argv.data(), cores, request, error);
}

TEST(Arguments, AreReadAsTheUserMeantThem)
{
    const std::vector<Case> cases = {
        {{"--intervalli", "3"}, Parsed::Run, {3, cores}},
        {{"--intervalli=3", "--paralleli=2"}, Parsed::Run, {3, 2}},
        {{"--paralleli", "1", "--intervalli", "18446744073709551615"}, Parsed::Run, {18446744073709551615u, 1}},
        {{"--intervalli", "3", "--intervalli", "5"}, Parsed::Run, {5, cores}},
        {{"--help"}, Parsed::Help, {}},
        {{"-h"}, Parsed::Help, {}},
        {{"--intervalli", "3", "--help"}, Parsed::Help, {}},
        {{"--intervalli", "3", "-h"}, Parsed::Help, {}},
        {{"--version"}, Parsed::Version, {}},
        {{"--version", "--intervalli", "tre"}, Parsed::Version, {}},
        {{"--intervalli", "0"}, Parsed::Invalid, {}},
        {{"--intervalli", "+3"}, Parsed::Invalid, {}},
        {{"--paralleli", "2"}, Parsed::Invalid, {}},
        {{"--versione"}, Parsed::Invalid, {}},
        {{"--intervalli", "3", "altro"}, Parsed::Invalid, {}},
        {{"--verifica"}, Parsed::Run, {0, cores, Task::Check}},
        {{"--verifica", "--paralleli", "2"}, Parsed::Run, {0, 2, Task::Check}},
        {{"--paralleli=8", "--ripara"}, Parsed::Run, {0, 8, Task::Repair}},
        {{"--ripara", "--ripara"}, Parsed::Run, {0, cores, Task::Repair}},
        {{"--verifica", "--help"}, Parsed::Help, {}},
        {{"--verifica", "--ripara"}, Parsed::Invalid, {}},
    };
    for (const Case& c : cases) {
        BatchRequest request;
        std::string error;
        const Parsed parsed = Parse(c.Arguments, request, error);
        EXPECT_EQ(parsed, c.Expected) << Shown(c.Arguments) << ": " << error;
        if (parsed == Parsed::Run) {
            EXPECT_EQ(request.Intervals, c.Request.Intervals) << Shown(c.Arguments);
            EXPECT_EQ(request.Parallel, c.Request.Parallel) << Shown(c.Arguments);
            EXPECT_EQ(request.What, c.Request.What) << Shown(c.Arguments);
        }
        EXPECT_EQ(error.empty(), parsed != Parsed::Invalid) << Shown(c.Arguments) << ": " << error;
    }
}

TEST(Arguments, RefusedWithOneLineThatSaysWhy)
{
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        {{}, "manca --intervalli N, --verifica o --ripara"},
        {{"--intervalli"}, "manca il numero dopo --intervalli"},
        {{"--intervalli", "0"}, "--intervalli vuole un numero intero positivo, non \"0\""},
        {{"--intervalli", "-3"}, "--intervalli vuole un numero intero positivo, non \"-3\""},
        {{"--intervalli", "+3"}, "--intervalli vuole un numero intero positivo, non \"+3\""},
        {{"--intervalli", "tre"}, "--intervalli vuole un numero intero positivo, non \"tre\""},
        {{"--intervalli", "3x"}, "--intervalli vuole un numero intero positivo, non \"3x\""},
        {{"--intervalli", "2.5"}, "--intervalli vuole un numero intero positivo, non \"2.5\""},
        {{"--intervalli", ""}, "--intervalli vuole un numero intero positivo, non \"\""},
        {{"--intervalli", "18446744073709551616"},
         "--intervalli vuole un numero intero positivo, non \"18446744073709551616\""},
        {{"--intervalli", "3", "--paralleli"}, "manca il numero dopo --paralleli"},
        {{"--intervalli", "3", "--paralleli", "0"}, "--paralleli vuole un numero intero positivo, non \"0\""},
        {{"--intervalli", "3", "--paralleli", "due"}, "--paralleli vuole un numero intero positivo, non \"due\""},
        {{"--paralleli", "2"}, "manca --intervalli N, --verifica o --ripara"},
        {{"--intervalli", "3", "--velocissimo"}, "opzione sconosciuta: --velocissimo"},
        {{"-x"}, "opzione sconosciuta: -x"},
        {{"-xh"}, "opzione sconosciuta: -x"},
        {{"--intervalli", "3", "altro"}, "argomento inatteso: altro"},
        {{"altro", "--help"}, "argomento inatteso: altro"},
        {{"--verifica", "--ripara"}, "--verifica e --ripara non vanno insieme"},
        {{"--ripara", "--verifica"}, "--verifica e --ripara non vanno insieme"},
        {{"--verifica", "--intervalli", "3"}, "--verifica non va insieme a --intervalli"},
        {{"--intervalli", "3", "--ripara"}, "--ripara non va insieme a --intervalli"},
        {{"--verifica", "--paralleli", "0"}, "--paralleli vuole un numero intero positivo, non \"0\""},
        {{"--ripara", "--paralleli"}, "manca il numero dopo --paralleli"},
        {{"--verifica=si"}, "opzione sconosciuta: --verifica=si"},
        {{"--verifica", "cartella"}, "argomento inatteso: cartella"},
        {{"verifica"}, "argomento inatteso: verifica"},
    };
    for (const auto& c : cases) {
        BatchRequest request;
        std::string error;
        EXPECT_EQ(Parse(c.arguments, request, error), Parsed::Invalid) << Shown(c.arguments);
        EXPECT_EQ(error, c.error) << Shown(c.arguments);
    }
}

}  // namespace
