#include "numero.h"
#include "stringa.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

std::string streamed(const numero& v)
{
    std::ostringstream out;
    out << v;
    return out.str();
}

TEST(NumeroText, DecimalText)
{
    struct Case {
        numero value;
        const char* text;
    };
    for (const Case& c : {Case{numero(0), "0"}, Case{numero(5), "5"}, Case{numero(1, 0), "100000000"},
                          Case{numero(123456789), "123456789"}, Case{numero(-5), ""}, Case{numero(42, 94967296), "4294967296"},
                          Case{numero(2147483647, 99999999), "214748364799999999"}, Case{numero(1, 5), "100000005"}}) {
        EXPECT_STREQ(c.value.toText().buf, c.text);
    }
}

TEST(NumeroText, EachTextIsItsOwn)
{
    const stringa first = numero(123).toText();
    const stringa second = numero(456).toText();
    EXPECT_STREQ(first.buf, "123");
    EXPECT_STREQ(second.buf, "456");
}

TEST(NumeroText, StreamOutputPadsTheLowLimb)
{
    EXPECT_EQ(streamed(numero(1, 5)), "100000005");
    EXPECT_EQ(streamed(numero(1, 0)), "100000000");
    EXPECT_EQ(streamed(numero(12, 34567890)), "1234567890");
    EXPECT_EQ(streamed(numero(0)), "0");
    EXPECT_EQ(streamed(numero(0, -5)), "-5");
    EXPECT_EQ(streamed(numero(-1, -5)), "-100000005");
    EXPECT_EQ(streamed(numero(2147483647, 99999999)), "214748364799999999");
}

TEST(NumeroText, StreamInputReadsOneRunOfDigits)
{
    std::istringstream tabbed("1234\t56");
    numero v(9);
    tabbed >> v;
    EXPECT_EQ(v, numero(1234));
    EXPECT_EQ(tabbed.get(), '5');

    std::istringstream empty("");
    empty >> v;
    EXPECT_EQ(v, numero(0));

    std::istringstream blank(" 12");
    blank >> v;
    EXPECT_EQ(v, numero(0));
    EXPECT_EQ(blank.get(), '1');

    std::istringstream large("123456789012345678");
    large >> v;
    EXPECT_EQ(v, numero(1234567890, 12345678));

    std::istringstream tooLong("99999999999999999999 7");
    tooLong >> v;
    EXPECT_EQ(v, numero(999999999, 99999999));
    EXPECT_EQ(tooLong.get(), '7');
}

TEST(NumeroText, ConstructionFromText)
{
    EXPECT_EQ(numero("123"), numero(123));
    EXPECT_EQ(numero("12a4"), numero(1204));
    EXPECT_EQ(numero("-7"), numero(7));
    EXPECT_EQ(numero("00000000000000000000000000000012345"), numero(0));
    EXPECT_EQ(numero("1234567890123"), numero(12345, 67890123));
    EXPECT_EQ(numero("").base, 100000000);
}

}  // namespace
