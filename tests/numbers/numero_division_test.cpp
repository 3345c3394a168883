#include "exact.h"
#include "numero.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <iostream>
#include <sstream>

namespace {

TEST(NumeroProduct, Examples)
{
    EXPECT_EQ(exact(numero(123456789) * numero(1000)), 123456789000);
    EXPECT_EQ((numero(3) * numero(100000005)).low, 15);
    EXPECT_EQ((numero(3) * numero(100000005)).high, 3);
    EXPECT_EQ(exact(numero(2) * numero(100000000)), 200000000);
    EXPECT_EQ(exact(numero(7) * numero(1200000034)), 8400000238);
    EXPECT_EQ(exact(numero(123456789) * numero(123456789)), 15241578750190521);
    EXPECT_EQ(exact(numero(45) * 3), 135);

    const numero negated = numero(123456789) * numero(-1);
    EXPECT_EQ(negated.high, -1);
    EXPECT_EQ(negated.low, -23456789);
}

TEST(NumeroProduct, AgreesWithExactArithmetic)
{
    const auto values = sampledValues(std::int64_t{1} << 40, 3000, 2);
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
        const std::int64_t a = values[i] % 1000000000;
        const std::int64_t b = values[i + 1];
        if (a != 0 && b > (static_cast<std::int64_t>(INT_MAX) * 100000000) / a)
            continue;
        SCOPED_TRACE(testing::Message() << a << " * " << b);
        EXPECT_EQ(exact(fromExact(a) * fromExact(b)), a * b);
        EXPECT_EQ(exact(fromExact(b) * fromExact(-a)), -(a * b));
    }
}

TEST(NumeroQuotientDigit, BisectsOverTheDigits)
{
    struct Case {
        int x, d, digit, remainder;
    };
    for (const Case c : {Case{7, 2, 3, 1}, Case{18, 2, 9, 0}, Case{19, 2, 9, 1}, Case{0, 7, 0, 0}, Case{20, 2, 10, 0},
                         Case{69, 7, 9, 6}, Case{1, 1, 1, 0}}) {
        numero remainder(-1);
        EXPECT_EQ(numero::quotientDigit(numero(c.x), numero(c.d), remainder), c.digit) << c.x << " / " << c.d;
        EXPECT_EQ(exact(remainder), c.remainder) << c.x << " / " << c.d;
    }
}

TEST(NumeroDivide, Examples)
{
    struct Case {
        std::int64_t x, y, quotient, remainder;
    };
    for (const Case c : {Case{123456789, 1000, 123456, 789}, Case{1234567890, 97, 12727504, 2},
                         Case{1000000000, 1000000, 1000, 0}, Case{-7, 2, -3, 1}, Case{7, -2, -3, 1},
                         Case{-7, -2, 3, 1}, Case{5, 7, 0, 5}, Case{0, 7, 0, 0}, Case{-5, 7, 0, 5},
                         Case{100000000, 1, 100000000, 0}, Case{999999999999, 100000000, 9999, 99999999},
                         Case{214748364799999999, 99999999, 2147483669, 47483668},
                         Case{214748364799999999, 214748364, 1000000003, 155754907}}) {
        const numero dividend = fromExact(c.x);
        numero remainder(-1);
        const numero quotient = dividend.divide(fromExact(c.y), remainder);
        EXPECT_EQ(exact(quotient), c.quotient) << c.x << " / " << c.y;
        EXPECT_EQ(exact(remainder), c.remainder) << c.x << " / " << c.y;
        EXPECT_EQ(exact(dividend), c.x);
    }
}

// Every dividend in range, and divisors of one and of two limbs whose tenfold
// is in range, against exact 64-bit division.
TEST(NumeroDivide, AgreesWithExactArithmetic)
{
    const std::int64_t largest = static_cast<std::int64_t>(INT_MAX) * 100000000 + 99999999;
    const auto dividends = sampledValues(largest, 3000, 3);
    const auto divisors = sampledValues(largest / 10, 3000, 4);
    for (std::size_t i = 0; i < dividends.size(); ++i) {
        for (const std::int64_t divisor : {divisors[i], divisors[i] % 46341, divisors[i] % 214749, divisors[i] % 100000000}) {
            if (divisor == 0)
                continue;
            for (const std::int64_t x : {dividends[i], -dividends[i]}) {
                for (const std::int64_t y : {divisor, -divisor}) {
                    numero remainder;
                    const numero quotient = fromExact(x).divide(fromExact(y), remainder);
                    ASSERT_EQ(exact(quotient), x / y) << x << " / " << y;
                    ASSERT_EQ(exact(remainder), std::abs(x) % std::abs(y)) << x << " / " << y;
                    ASSERT_TRUE(remainder.low >= 0 && remainder.low < 100000000);
                    ASSERT_TRUE(quotient.high * static_cast<std::int64_t>(quotient.low) >= 0);
                }
            }
        }
    }
}

TEST(NumeroDivideDeathTest, ZeroDivisorStops)
{
    numero remainder;
    EXPECT_DEATH(numero(5).divide(numero(0), remainder), "divisor must not be zero");
    EXPECT_DEATH(numero::quotientDigit(numero(30), numero(2), remainder), "0 <= x <= 10 \\* d");
}

TEST(NumeroAppendDigits, ScalesItselfAndYieldsTheJoin)
{
    numero v(12);
    EXPECT_EQ(exact(v.appendDigits(numero(345))), 12345);
    EXPECT_EQ(exact(v), 12000);
}

TEST(NumeroSquareRoot, Examples)
{
    struct Case {
        std::int64_t v, root;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 1}, Case{4, 2}, Case{8, 2}, Case{9, 3},
                         Case{10, 3}, Case{99, 9}, Case{100, 10}, Case{1000000, 1000}, Case{999999999999, 999999},
                         Case{2147483647, 46340}, Case{1000000000000000, 31622776},
                         Case{999999999999999, 31622776}, Case{1000998001, 31638},
                         Case{9999999800000000, 99999998}, Case{9999999800000001, 99999999},
                         Case{9999999999999999, 99999999}}) {
        EXPECT_EQ(exact(fromExact(c.v).squareRoot()), c.root) << c.v;
    }
}

TEST(NumeroSquareRoot, FloorOfTheRootOverTheWholeType)
{
    const auto values = sampledValues(9999999999999999, 20000, 5);
    for (const std::int64_t v : values) {
        if (v < 2)
            continue;
        const std::int64_t root = exact(fromExact(v).squareRoot());
        ASSERT_LE(root * root, v) << v;
        ASSERT_GT((root + 1) * (root + 1), v) << v;
        // Squares and their neighbours, where an off-by-one shows.
        const std::int64_t r = static_cast<std::int64_t>(std::sqrt(static_cast<double>(v)));
        for (const std::int64_t s : {r * r - 1, r * r, r * r + 1}) {
            if (s < 2 || s > 9999999999999999)
                continue;
            const std::int64_t rs = exact(fromExact(s).squareRoot());
            ASSERT_TRUE(rs * rs <= s && (rs + 1) * (rs + 1) > s) << s;
        }
    }
}

TEST(NumeroSquareRoot, NegativeOperandReportsAndYieldsOne)
{
    std::ostringstream captured;
    std::streambuf* previous = std::cout.rdbuf(captured.rdbuf());
    const numero root = numero(-4).squareRoot();
    std::cout.rdbuf(previous);
    EXPECT_EQ(captured.str(), "Errore: radice di un numero negativo.\n");
    EXPECT_EQ(exact(root), 1);
}

}  // namespace
