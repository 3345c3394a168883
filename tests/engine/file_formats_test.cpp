#include "engine_lists.h"
#include "folder/file_formats.h"
#include "oracle.h"
#include "sizes/sizes.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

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

TEST(PrimeList, TakesOnlyFieldsThatATabEnds)
{
    struct Case {
        std::string bytes;
        std::vector<std::uint64_t> read;
    };
    const std::string longField(LineBound + 500, '7');
    const Case cases[] = {
        {"2\t3\t5\r\n7\t11\t\r\n13\t", {2, 3, 7, 11, 13}},
        {"2\t3\t\n5\t7\tgarbage", {2, 3, 5, 7}},
        {"2\t\t3\t", {2, 0, 3}},
        {"2\t99999999999999999999\t3\t", {2, 3}},
        {"2\t3\t\n\n5\t", {2, 3, 5}},
        {std::string("2\t3\0\t5\t\n7\t", 10), {2, 7}},
        {"", {}},
        // A line longer than the bound comes in pieces of one character
        // less, each a line of its own: a field across the cut is two
        // fields, of which only the second is ended by a TAB.
        {std::string(LineBound - 3, '\t') + "1234\t", [] {
             std::vector<std::uint64_t> read(LineBound - 3, 0);
             read.push_back(34);
             return read;
         }()},
        {longField + "\t5\t", {5}},
    };
    for (const Case& c : cases) {
        OwnedList list;
        ParsePrimeList(c.bytes.data(), c.bytes.size(), list.first, list.last);
        EXPECT_EQ(Values(list.first), c.read) << c.bytes.substr(0, 60);
        if (list.first != nullptr) {
            EXPECT_EQ(list.last->Next, nullptr);
        }
    }
}

TEST(PrimeList, ReadsBackWhatWasWrittenTwice)
{
    const auto primes = PrimesBetween(2, RunReach - 1);
    const std::string once = ListFileBytes(primes);
    const std::string twice = once + once;
    OwnedList list;
    ParsePrimeList(twice.data(), twice.size(), list.first, list.last);
    auto expected = primes;
    expected.insert(expected.end(), primes.begin(), primes.end());
    EXPECT_EQ(Values(list.first), expected);
}

TEST(Marker, IsOneNumberAndNothingElse)
{
    struct Case {
        std::string bytes;
        bool taken;
        numero value;
    };
    const Case cases[] = {
        {"2000000", true, numero(2000000)},
        {"   2000000", true, numero(2000000)},
        {"2000000\n", true, numero(2000000)},
        {"2000000\r\n", true, numero(2000000)},
        {"0", true, numero(0)},
        {"123456789012", true, numero(1234, 56789012)},
        {"", false, numero(0)},
        {"\n", false, numero(0)},
        {"abc", false, numero(0)},
        {std::string("\0" "1000000", 8), false, numero(0)},
        {"-5", false, numero(0)},
        {"12 34", false, numero(0)},
        {"1e6", false, numero(0)},
        {"12a4", false, numero(0)},
        // One stray character after the number, or a lone CR.
        {"2000000x", false, numero(0)},
        {"2000000 ", false, numero(0)},
        {"2000000\r", false, numero(0)},
        {"2000000\t", false, numero(0)},
        {"1000000\tx", false, numero(0)},
        {"3000\r\n5000", false, numero(0)},
        {"3000\n\n", false, numero(0)},
        {"\t3000", false, numero(0)},
        {"99999999999999999999", false, numero(0)},
    };
    for (const Case& c : cases) {
        numero value(77);
        EXPECT_EQ(ParseMarker(c.bytes.data(), c.bytes.size(), value), c.taken) << c.bytes;
        if (c.taken) {
            EXPECT_EQ(value, c.value) << c.bytes;
        }
    }
}

TEST(ListBytes, MatchTheStreamOutput)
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

// Numbers that gain a digit, cross a ten thousand or into the high limb,
// gaps of any size, numbers that fall back, and blocks that end in the
// middle of a line of ten.
TEST(ListBytes, TenNumbersALineAcrossBlocks)
{
    std::vector<std::uint64_t> numbers = {0, 1, 9, 10, 99, 100};
    for (const std::uint64_t from : {9990ULL, 999990ULL, 99999990ULL, 9999999990ULL, 99999999999999990ULL})
        for (std::uint64_t n = from; n < from + 20; ++n)
            numbers.push_back(n);
    const auto gaps = PrimesBetween(99999999999999990ULL + 20, 99999999999999990ULL + 5000);
    numbers.insert(numbers.end(), gaps.begin(), gaps.end());
    const auto primes = PrimesBetween(99990000000ULL, 99990100000ULL);
    numbers.insert(numbers.end(), primes.begin(), primes.end());
    const OwnedList list(numbers);
    for (const std::size_t blockSize : {ListEntryBytes, ListEntryBytes * 7 + 3, std::size_t(64 * 1024)}) {
        std::string bytes;
        std::vector<char> block(blockSize);
        int count = 0;
        for (const _myElement* node = list.first; node != nullptr;)
            bytes.append(block.data(), EncodeList(node, count, block.data(), block.size()));
        EXPECT_TRUE(SameBytes(bytes, ListFileBytes(numbers))) << blockSize;
    }
}

}  // namespace

// The bound holds every file a run writes, by primesieve, and stays near
// it: the primes it counts as written are under a tenth of the numbers.
TEST(ListFileBound, HoldsTheRunsFilesAndStaysNearThem)
{
    struct Case {
        std::uint64_t marker;
        std::size_t bytes;
    };
    const Case cases[] = {
        {0, PrimeFileBytes().size() + FirstMillionFileBytes().size()},
        {IntervalSize, IntervalFileBytes(IntervalSize).size()},
        // The last numbers of the reach one digit longer than the first.
        {9999000, UnkeptIntervalFileBytes(9999000).size()},
        {999000000, UnkeptIntervalFileBytes(999000000).size()},
        {9999000000, UnkeptIntervalFileBytes(9999000000).size()},
        {1000000000000, UnkeptIntervalFileBytes(1000000000000).size()},
        {999999000000000, UnkeptIntervalFileBytes(999999000000000).size()},
        // The last interval's, of sixteen digits.
        {9999999998000000, UnkeptIntervalFileBytes(9999999998000000).size()},
    };
    for (const Case& c : cases) {
        EXPECT_GE(ListFileBound(c.marker), c.bytes) << c.marker;
        EXPECT_LE(ListFileBound(c.marker), c.bytes * 1.1) << c.marker;
    }
}
