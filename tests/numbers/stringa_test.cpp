#include "stringa.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

void expectString(const stringa& s, const char* text, int num, int cap)
{
    EXPECT_STREQ(s.buf, text);
    EXPECT_EQ(s.num, num);
    EXPECT_EQ(s.cap, cap);
}

TEST(StringaConstruction, RecordsLengthAndRoom)
{
    expectString(stringa(), "", 0, 50);
    expectString(stringa("abc"), "abc", 3, 50);
    const std::string sixty(60, 'x');
    expectString(stringa(sixty.c_str()), sixty.c_str(), 60, 60);
    expectString(stringa(7), "", 7, 7);
    expectString(stringa('z'), "z", 1, 50);

    stringa original("abc");
    original.text();
    const stringa copy(original);
    expectString(copy, "abc", 50, 50);
    EXPECT_NE(copy.buf, original.buf);
}

TEST(StringaText, MakesRoomForCap)
{
    stringa s("abc");
    char* room = s.text();
    expectString(s, "abc", 50, 50);
    // The whole room is writable: the sanitizer run checks the bounds.
    std::memset(room, 'y', 50);
    room[50] = '\0';
    EXPECT_EQ(std::strlen(s.buf), 50u);
}

TEST(StringaText, JoinsFileNames)
{
    stringa name;
    name += stringa("numeriPrimi");
    name += stringa("12");
    name += stringa(".txt");
    expectString(name, "numeriPrimi12.txt", 17, 17);
    char* text = name.text();
    EXPECT_STREQ(text, "numeriPrimi12.txt");
    text[17] = '\0';
    expectString(name, "numeriPrimi12.txt", 17, 50);
}

TEST(StringaText, EmptyJoin)
{
    stringa empty = stringa() + stringa();
    expectString(empty, "", 0, 0);
    EXPECT_STREQ(empty.text(), "");
    EXPECT_EQ(empty.cap, 50);
    char* room = empty.text();
    std::memset(room, 'q', 50);
    room[50] = '\0';
    expectString(empty, std::string(50, 'q').c_str(), 50, 50);
}

TEST(StringaAssignment, CopiesAndSurvivesSelfAssignment)
{
    stringa s("abc");
    stringa& alias = s;
    s = alias;
    expectString(s, "abc", 3, 50);

    stringa t("a much longer text than the target had");
    s = t;
    expectString(s, "a much longer text than the target had", 38, 50);
    EXPECT_NE(s.buf, t.buf);
}

TEST(StringaReserve, BelowTheLengthChangesNothing)
{
    stringa s("abcdef");
    char* before = s.buf;
    s.reserve(3);
    EXPECT_EQ(s.buf, before);
    expectString(s, "abcdef", 6, 50);
    s.reserve(80);
    expectString(s, "abcdef", 80, 80);
}

TEST(StringaAt, PointsIntoTheText)
{
    stringa s("abc");
    s.text();
    EXPECT_EQ(*s.at(1), 'b');
    EXPECT_EQ(s.num, 3);
    EXPECT_EQ(*s.at(3), '\0');
}

TEST(StringaAtDeathTest, OutsideTheTextStops)
{
    stringa s("abc");
    EXPECT_DEATH(s.at(-1), "ind>=0 && ind<=num");
    EXPECT_DEATH(s.at(4), "ind>=0 && ind<=num");
}

TEST(StringaMembers, Comparisons)
{
    EXPECT_TRUE(stringa("abc") < stringa("abd"));
    EXPECT_TRUE(stringa("b") > stringa("abc"));
    EXPECT_TRUE(stringa("abc") == stringa("abc"));
    EXPECT_EQ(stringa("hello").compareAt(stringa("ll"), 2, 2), 0);
    EXPECT_EQ(stringa("hello").compareAt(stringa("lo"), 2, 2), -1);
    EXPECT_EQ(stringa("hello").compareAt(stringa("la"), 2, 2), 1);
    EXPECT_EQ(stringa("he").compareAt(stringa("hey"), 0, 3), -1);
    EXPECT_EQ(stringa("hey").compareAt(stringa("he"), 0, 3), 1);
    EXPECT_EQ(stringa("he").compareAt(stringa("he"), 0, 5), 0);
}

TEST(StringaMembers, SearchAndCase)
{
    stringa s("Zorlanda");
    EXPECT_TRUE(s.contains('l'));
    EXPECT_TRUE(s.lacks('x'));
    EXPECT_FALSE(s.contains('\0'));
    int where = -1;
    EXPECT_TRUE(s.find(stringa("and"), &where));
    EXPECT_EQ(where, 4);
    EXPECT_TRUE(s.find(stringa("Z"), nullptr));
    EXPECT_FALSE(s.find(stringa(""), &where));
    EXPECT_FALSE(s.find(stringa("x"), &where));
    EXPECT_STREQ(s.toUpper(), "ZORLANDA");
    EXPECT_STREQ(s.toLower(), "zorlanda");
}

TEST(StringaMembers, Conversions)
{
    bool leftover = true;
    EXPECT_DOUBLE_EQ(stringa("2.5").asDouble(leftover), 2.5);
    EXPECT_FALSE(leftover);
    EXPECT_DOUBLE_EQ(stringa("3x").asDouble(leftover), 3.0);
    EXPECT_TRUE(leftover);

    stringa s("a-b-a");
    s.replaceAll(stringa("a"), stringa("aa"));
    EXPECT_STREQ(s.buf, "aa-b-aa");
    s.replaceAll(stringa(""), stringa("x"));
    EXPECT_STREQ(s.buf, "aa-b-aa");
}

TEST(StringaMembers, ResizeAndSubstrings)
{
    stringa s("abcdef");
    s.resize(3);
    expectString(s, "abc", 3, 50);
    s.resize(5);
    expectString(s, "abc  ", 5, 50);

    stringa copied("xy");
    copied.text();
    stringa shortBuffer(copied);
    shortBuffer.resize(10);
    EXPECT_STREQ(shortBuffer.buf, "xy");

    stringa part;
    part.assignSubstring(stringa("Zorlanda"), 1, 3);
    expectString(part, "orl", 3, 50);
    part.assignSubstring(stringa("Zorlanda"), 4, 2);
    expectString(part, "", 0, 50);

    part.assignUpTo(stringa("1000\t2000\t"), 0, '\t');
    EXPECT_STREQ(part.buf, "1000\t");
    part.assignUpTo(stringa("1000\t2000"), 5, '\t');
    EXPECT_STREQ(part.buf, "2000");
    part.assignUpTo(stringa("1000"), 4, '\t');
    EXPECT_STREQ(part.buf, "");
}

}  // namespace
