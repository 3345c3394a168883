#include "crivello.h"
#include "engine_files.h"
#include "oracle.h"
#include "page_sieve.h"
#include "working_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

using EngineFiles = WorkingFolder;

TEST(ParseField, ReadsOneFieldAndMovesPastItsEnd)
{
    struct Case {
        const char* line;
        int start;
        numero number;
        char ending;
        int next;
    };
    const Case cases[] = {
        {"1000000", 0, numero(1000000), '\0', 8},
        {"12a4", 0, numero(1204), '\0', 5},
        {"-5", 0, numero(5), '\0', 3},
        {"1000000\tand more", 0, numero(1000000), '\t', 8},
        {"7\t\t9", 2, numero(0), '\t', 3},
        {"123456789012345678\t", 0, numero(1234567890, 12345678), '\t', 19},
        {"", 0, numero(0), '\0', 1},
        {"5\r", 0, numero(50), '\0', 3},
    };
    for (const Case& c : cases) {
        int position = c.start;
        numero number(99);
        char ending = 'x';
        EXPECT_TRUE(ParseField(c.line, position, number, ending)) << c.line;
        EXPECT_EQ(number, c.number) << c.line;
        EXPECT_EQ(ending, c.ending) << c.line;
        EXPECT_EQ(position, c.next) << c.line;
    }

    int position = 0;
    numero number;
    char ending = 'x';
    EXPECT_FALSE(ParseField("1234567890123456789\t", position, number, ending));
    EXPECT_EQ(ending, '\t');
}

TEST(ReadLine, TakesLongLinesInPiecesAndDropsCarriageReturns)
{
    const std::string longLine(2500, '7');
    std::istringstream in("1\t2\t\r\n" + longLine + "\nlast");
    char line[LineBound];
    ASSERT_TRUE(ReadLine(in, line));
    EXPECT_STREQ(line, "1\t2\t");
    ASSERT_TRUE(ReadLine(in, line));
    EXPECT_EQ(std::string(line), longLine.substr(0, 1999));
    ASSERT_TRUE(ReadLine(in, line));
    EXPECT_EQ(std::string(line), longLine.substr(1999));
    ASSERT_TRUE(ReadLine(in, line));
    EXPECT_STREQ(line, "last");
    EXPECT_FALSE(ReadLine(in, line));
}

TEST_F(EngineFiles, MarkerReadsTheFirstFieldOfTheFirstLine)
{
    struct Case {
        const char* bytes;
        numero value;
    };
    const Case cases[] = {
        {"2000000", numero(2000000)}, {"12a4", numero(1204)},   {"-5", numero(5)},
        {"1000000\tx", numero(1000000)}, {"3000\r\n5000", numero(3000)}, {"", numero(0)},
        {"\t7", numero(0)},            {"123456789012", numero(1234, 56789012)},
    };
    for (const Case& c : cases) {
        WriteFileBytes("ultimo.txt", c.bytes);
        Crivello engine;
        engine.LastClaimed = 77;
        EXPECT_TRUE(engine.ReadMarker()) << c.bytes;
        EXPECT_EQ(engine.LastClaimed, c.value) << c.bytes;
    }

    std::filesystem::remove("ultimo.txt");
    Crivello missing;
    missing.LastClaimed = 77;
    EXPECT_TRUE(missing.ReadMarker());
    EXPECT_EQ(missing.LastClaimed, numero(0));

    WriteFileBytes("ultimo.txt", "99999999999999999999");
    Crivello tooLarge;
    EXPECT_FALSE(tooLarge.ReadMarker());
}

TEST_F(EngineFiles, MarkerIsReplacedWholeWithoutLineEnd)
{
    Crivello engine;
    WriteFileBytes("ultimo.txt", "9999999999 and a long old content");
    ASSERT_TRUE(engine.WriteMarker(numero(3000000)));
    EXPECT_EQ(FileBytes("ultimo.txt"), "3000000");
    ASSERT_TRUE(engine.WriteMarker(numero(12, 5)));
    EXPECT_EQ(FileBytes("ultimo.txt"), "1200000005");
    EXPECT_EQ(FileNames(), std::vector<std::string>{"ultimo.txt"});
}

TEST_F(EngineFiles, MarkerThatCannotBeWrittenKeepsTheOldOne)
{
    WriteFileBytes("ultimo.txt", "1000000");
    std::filesystem::create_directory("ultimo.txt.nuovo");
    Crivello engine;
    EXPECT_FALSE(engine.WriteMarker(numero(2000000)));
    EXPECT_EQ(FileBytes("ultimo.txt"), "1000000");
}

struct OwnedList {
    _myElement* first = nullptr;
    _myElement* last = nullptr;
    explicit OwnedList(const std::vector<std::uint64_t>& values)
    {
        for (const auto v : values)
            AppendPrime(first, last, NewElement(numero(static_cast<int>(v / 100000000), static_cast<int>(v % 100000000))));
    }
    ~OwnedList() { FreeList(first); }
};

TEST_F(EngineFiles, ListFilesAppendTenNumbersALine)
{
    const std::vector<std::uint64_t> thirteen = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 100000000, 100000005, 1000999};
    const OwnedList list(thirteen);
    ASSERT_TRUE(WriteListFile(numero(0), list.first, true));
    EXPECT_TRUE(SameBytes(FileBytes("numeriPrimi0.txt"), ListFileBytes(thirteen)));

    // A second write continues the unfinished last line and counts its own
    // ten numbers from its first.
    ASSERT_TRUE(WriteListFile(numero(0), list.first, true));
    EXPECT_TRUE(SameBytes(FileBytes("numeriPrimi0.txt"), ListFileBytes(thirteen) + ListFileBytes(thirteen)));

    ASSERT_TRUE(WriteListFile(numero(1000001), nullptr, false));
    EXPECT_EQ(FileBytes("Zorlanda1000001.txt"), "");
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"Zorlanda1000001.txt", "numeriPrimi0.txt"}));

    std::filesystem::create_directory("Zorlanda5.txt");
    EXPECT_FALSE(WriteListFile(numero(5), list.first, false));
}

TEST_F(EngineFiles, FormatMatchesTheStreamOutput)
{
    for (const numero& v : {numero(0), numero(7), numero(99999999), numero(1, 0), numero(1, 5), numero(2147483647, 99999999),
                           numero(0, -5), numero(-1, -5)}) {
        char text[32];
        const char* end = FormatNumber(text, v);
        std::ostringstream streamed;
        streamed << v;
        EXPECT_EQ(std::string(text, static_cast<std::size_t>(end - text)), streamed.str());
    }
}

TEST_F(EngineFiles, PrimeFileReadsBackWhatWasWritten)
{
    const auto primes = PrimesBetween(2, 1000999);
    const OwnedList list(std::vector<std::uint64_t>(primes.begin(), primes.end()));
    ASSERT_TRUE(WriteListFile(numero(0), list.first, true));
    ASSERT_TRUE(WriteListFile(numero(0), list.first, true));

    Crivello engine;
    engine.ReadPrimeFile(numero(0));
    std::vector<std::uint64_t> read;
    for (const _myElement* node = engine.Primes; node != nullptr; node = node->Next)
        read.push_back(static_cast<std::uint64_t>(node->Value.high) * 100000000 + node->Value.low);
    auto twice = primes;
    twice.insert(twice.end(), primes.begin(), primes.end());
    EXPECT_EQ(read, twice);
    EXPECT_EQ(engine.PrimesTail->Next, nullptr);
}

TEST_F(EngineFiles, PrimeFileTakesOnlyFieldsThatATabEnds)
{
    struct Case {
        const char* bytes;
        std::vector<std::uint64_t> read;
    };
    const Case cases[] = {
        {"2\t3\t5\r\n7\t11\t\r\n13\t", {2, 3, 7, 11, 13}},
        {"2\t3\t\n5\t7\tgarbage", {2, 3, 5, 7}},
        {"2\t\t3\t", {2, 0, 3}},
        {"2\t99999999999999999999\t3\t", {2, 3}},
        {"", {}},
    };
    for (const Case& c : cases) {
        WriteFileBytes("NumeriPrimi0.txt", c.bytes);
        Crivello engine;
        engine.ReadPrimeFile(numero(0));
        std::vector<std::uint64_t> read;
        for (const _myElement* node = engine.Primes; node != nullptr; node = node->Next)
            read.push_back(static_cast<std::uint64_t>(node->Value.high) * 100000000 + node->Value.low);
        EXPECT_EQ(read, c.read) << c.bytes;
    }

    std::filesystem::remove("NumeriPrimi0.txt");
    Crivello none;
    none.ReadPrimeFile(numero(0));
    EXPECT_EQ(none.Primes, nullptr);
}

}  // namespace
