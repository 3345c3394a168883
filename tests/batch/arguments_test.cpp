// The batch's arguments, read by the parsing function itself.

#include "arguments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr unsigned cores = 4;

struct Case {
    std::vector<std::string> Arguments;
    Comando Expected;
    RichiestaLotto Request;
};

std::string Shown(const std::vector<std::string>& arguments)
{
    std::string shown;
    for (const std::string& argument : arguments)
        shown += " [" + argument + "]";
    return shown;
}

Comando Parse(const std::vector<std::string>& arguments, RichiestaLotto& request, std::string& error)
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
        {{"--intervalli", "3"}, Comando::Run, {3, cores}},
        {{"--intervalli=3", "--paralleli=2"}, Comando::Run, {3, 2}},
        {{"--paralleli", "1", "--intervalli", "18446744073709551615"}, Comando::Run, {18446744073709551615u, 1}},
        {{"--help"}, Comando::Help, {}},
        {{"-h"}, Comando::Help, {}},
        {{"--intervalli", "3", "--help"}, Comando::Help, {}},
        {{"--intervalli", "3", "-h"}, Comando::Help, {}},
        {{"--version"}, Comando::Version, {}},
        {{"--version", "--intervalli", "tre"}, Comando::Version, {}},
        {{"--intervalli", "0"}, Comando::Invalid, {}},
        {{"--intervalli", "+3"}, Comando::Invalid, {}},
        {{"--paralleli", "2"}, Comando::Invalid, {}},
        {{"--versione"}, Comando::Invalid, {}},
        {{"--intervalli", "3", "altro"}, Comando::Invalid, {}},
        {{"--verifica"}, Comando::Run, {0, cores, Compito::Check}},
        {{"--verifica", "--paralleli", "2"}, Comando::Run, {0, 2, Compito::Check}},
        {{"--paralleli=8", "--ripara"}, Comando::Run, {0, 8, Compito::Repair}},
        {{"--verifica", "--help"}, Comando::Help, {}},
        {{"--verifica", "--ripara"}, Comando::Invalid, {}},
        {{"--fino-a", "5000000"}, Comando::Run, {0, cores, Compito::Runs, 5000000}},
        {{"--fino-a=1", "--intervalli", "3", "--paralleli", "2"}, Comando::Run, {3, 2, Compito::Runs, 1}},
        {{"--fino-a", "9999999998998999"}, Comando::Run, {0, cores, Compito::Runs, 9999999998998999}},
        {{"--stato"}, Comando::Run, {0, cores, Compito::Status}},
        {{"--stato", "--fino-a", "7000000"}, Comando::Run, {0, cores, Compito::Status, 7000000}},
        {{"--stato", "--help"}, Comando::Help, {}},
        {{"--cerca", "0"}, Comando::Run, {0, cores, Compito::Lookup, 0, 0, 0}},
        {{"--cerca=1000000007"}, Comando::Run, {0, cores, Compito::Lookup, 0, 1000000007, 1000000007}},
        {{"--cerca", "9999999999000000"}, Comando::Run, {0, cores, Compito::Lookup, 0, 9999999999000000, 9999999999000000}},
        {{"--conta", "10", "20"}, Comando::Run, {0, cores, Compito::Count, 0, 10, 20}},
        {{"--conta", "7", "7", "--paralleli", "3"}, Comando::Run, {0, 3, Compito::Count, 0, 7, 7}},
        {{"--per-intervallo", "--conta=0", "9999999999000000"}, Comando::Run,
         {0, cores, Compito::Count, 0, 0, 9999999999000000, true}},
        {{"--conta", "1", "2", "--help"}, Comando::Help, {}},
    };
    for (const Case& c : cases) {
        RichiestaLotto request;
        std::string error;
        const Comando parsed = Parse(c.Arguments, request, error);
        EXPECT_EQ(parsed, c.Expected) << Shown(c.Arguments) << ": " << error;
        if (parsed == Comando::Run) {
            EXPECT_EQ(request.Intervals, c.Request.Intervals) << Shown(c.Arguments);
            EXPECT_EQ(request.Parallel, c.Request.Parallel) << Shown(c.Arguments);
            EXPECT_EQ(request.What, c.Request.What) << Shown(c.Arguments);
            EXPECT_EQ(request.Goal, c.Request.Goal) << Shown(c.Arguments);
            EXPECT_EQ(request.First, c.Request.First) << Shown(c.Arguments);
            EXPECT_EQ(request.Last, c.Request.Last) << Shown(c.Arguments);
            EXPECT_EQ(request.PerInterval, c.Request.PerInterval) << Shown(c.Arguments);
        }
        EXPECT_EQ(error.empty(), parsed != Comando::Invalid) << Shown(c.Arguments) << ": " << error;
    }
}

TEST(Arguments, ParallelAboveTheMostIsCappedWithAWord)
{
    const struct {
        std::uint64_t given;
        std::uint64_t taken;
        const char* note;
    } cases[] = {
        {1, 1, ""},
        {2 * cores, 2 * cores, ""},
        {2 * cores + 1, 2 * cores, "--paralleli 9 supera il massimo, il doppio dei processori: si usa 8"},
        {18446744073709551615u, 2 * cores,
         "--paralleli 18446744073709551615 supera il massimo, il doppio dei processori: si usa 8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        RichiestaLotto request{3, c.given};
        EXPECT_EQ(CapParallel(request, 2 * cores), c.note);
        EXPECT_EQ(request.Parallel, c.taken);
    }
}

TEST(Arguments, RefusedWithOneLineThatSaysWhy)
{
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        {{}, "manca --intervalli N, --fino-a X, --verifica, --ripara, --stato, --cerca N o --conta A B"},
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
        {{"--paralleli", "2"}, "manca --intervalli N, --fino-a X, --verifica, --ripara, --stato, --cerca N o --conta A B"},
        {{"--intervalli", "3", "--velocissimo"}, "opzione sconosciuta: --velocissimo"},
        {{"-x"}, "opzione sconosciuta: -x"},
        {{"-xh"}, "opzione sconosciuta: -x"},
        {{"--intervalli", "3", "altro"}, "argomento inatteso: altro"},
        {{"altro", "--help"}, "argomento inatteso: altro"},
        {{"--verifica", "--ripara"}, "--verifica e --ripara non vanno insieme"},
        // Of two values one would be taken silently.
        {{"--intervalli", "3", "--intervalli", "5"}, "--intervalli va data una volta sola"},
        {{"--ripara", "--ripara"}, "--ripara va data una volta sola"},
        {{"--cerca", "1000003", "--cerca", "5"}, "--cerca va data una volta sola"},
        {{"--conta", "1", "9", "--per-intervallo", "--per-intervallo"}, "--per-intervallo va data una volta sola"},
        {{"--fino-a", "5000000", "--paralleli", "2", "--fino-a=6000000"}, "--fino-a va data una volta sola"},
        {{"--ripara", "--verifica"}, "--verifica e --ripara non vanno insieme"},
        {{"--verifica", "--intervalli", "3"}, "--verifica non va insieme a --intervalli"},
        {{"--intervalli", "3", "--ripara"}, "--ripara non va insieme a --intervalli"},
        {{"--verifica", "--paralleli", "0"}, "--paralleli vuole un numero intero positivo, non \"0\""},
        {{"--ripara", "--paralleli"}, "manca il numero dopo --paralleli"},
        {{"--verifica=si"}, "opzione sconosciuta: --verifica=si"},
        {{"--verifica", "cartella"}, "argomento inatteso: cartella"},
        {{"verifica"}, "argomento inatteso: verifica"},
        {{"--fino-a"}, "manca il numero dopo --fino-a"},
        {{"--fino-a", "cinque"}, "--fino-a vuole un numero intero da 1 a 9999999998998999, non \"cinque\""},
        {{"--fino-a", "0"}, "--fino-a vuole un numero intero da 1 a 9999999998998999, non \"0\""},
        {{"--fino-a", "5e6"}, "--fino-a vuole un numero intero da 1 a 9999999998998999, non \"5e6\""},
        {{"--fino-a", "9999999998999000"},
         "--fino-a vuole un numero intero da 1 a 9999999998998999, non \"9999999998999000\""},
        {{"--verifica", "--fino-a", "5000000"}, "--verifica non va insieme a --fino-a"},
        {{"--fino-a", "5000000", "--ripara"}, "--ripara non va insieme a --fino-a"},
        {{"--stato", "--verifica"}, "--verifica e --stato non vanno insieme"},
        {{"--ripara", "--stato"}, "--ripara e --stato non vanno insieme"},
        {{"--stato", "--intervalli", "3"}, "--stato non va insieme a --intervalli"},
        {{"--paralleli", "2", "--stato"}, "--stato non va insieme a --paralleli"},
        {{"--stato", "--fino-a", "dieci"}, "--fino-a vuole un numero intero da 1 a 9999999998998999, non \"dieci\""},
        {{"--stato=si"}, "opzione sconosciuta: --stato=si"},
        {{"--cerca"}, "manca il numero dopo --cerca"},
        {{"--cerca", "-1"}, "--cerca vuole un numero intero da 0 a 9999999999000000, non \"-1\""},
        {{"--cerca", "9999999999000001"}, "--cerca vuole un numero intero da 0 a 9999999999000000, non \"9999999999000001\""},
        {{"--cerca", "7", "--paralleli", "2"}, "--cerca non va insieme a --paralleli"},
        {{"--cerca", "7", "--intervalli", "2"}, "--cerca non va insieme a --intervalli"},
        {{"--cerca", "7", "--conta", "1", "2"}, "--cerca e --conta non vanno insieme"},
        {{"--stato", "--cerca", "7"}, "--stato e --cerca non vanno insieme"},
        {{"--cerca", "7", "8"}, "argomento inatteso: 8"},
        {{"--conta"}, "manca il numero dopo --conta"},
        {{"--conta", "5"}, "manca il secondo numero dopo --conta"},
        {{"--conta", "5", "tre"}, "--conta vuole un numero intero da 0 a 9999999999000000, non \"tre\""},
        {{"--conta", "cinque", "7"}, "--conta vuole un numero intero da 0 a 9999999999000000, non \"cinque\""},
        {{"--conta", "0", "9999999999000001"},
         "--conta vuole un numero intero da 0 a 9999999999000000, non \"9999999999000001\""},
        {{"--conta", "8", "7"}, "--conta vuole prima il numero più piccolo: 8 viene dopo 7"},
        {{"--conta", "1", "2", "--fino-a", "5000000"}, "--conta non va insieme a --fino-a"},
        {{"--conta", "1", "2", "3"}, "argomento inatteso: 3"},
        {{"--verifica", "--conta", "1", "2"}, "--verifica e --conta non vanno insieme"},
        {{"--per-intervallo"}, "--per-intervallo va solo con --conta"},
        {{"--intervalli", "3", "--per-intervallo"}, "--per-intervallo va solo con --conta"},
        {{"--verifica", "--per-intervallo"}, "--verifica non va insieme a --per-intervallo"},
        {{"--per-intervallo=si", "--conta", "1", "2"}, "opzione sconosciuta: --per-intervallo=si"},
    };
    for (const auto& c : cases) {
        RichiestaLotto request;
        std::string error;
        EXPECT_EQ(Parse(c.arguments, request, error), Comando::Invalid) << Shown(c.arguments);
        EXPECT_EQ(error, c.error) << Shown(c.arguments);
    }
}

// --help fits a terminal of 80 columns, gives each option the parser takes
// a line of its own, and sends to the manual for the rest.
TEST(Usage, OneLineForEachOptionWithinEightyColumns)
{
    const std::string usage = UsageText("generatore_zorlanda");
    std::size_t start = 0;
    for (std::size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = usage.substr(start, end - start);
        // Characters, not bytes: the continuation bytes of UTF-8 are not counted.
        const auto columns = std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
        EXPECT_LE(columns, 80) << line;
    }
    EXPECT_EQ(start, usage.size()) << "the last line has no line end";
    for (const char* option : {"--intervalli N ", "--fino-a X ", "--paralleli K ", "--verifica ", "--ripara ",
                               "--stato ", "--cerca N ", "--conta A B ", "--per-intervallo ", "-h, --help ",
                               "--version "}) {
        EXPECT_NE(usage.find("\n  " + std::string(option)), std::string::npos) << option;
    }
    EXPECT_NE(usage.find("man generatore_zorlanda\n"), std::string::npos);
}

}  // namespace
