#include "exact.h"
#include "numero.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

void expectLimbs(const numero& v, int high, int low)
{
    EXPECT_EQ(v.high, high);
    EXPECT_EQ(v.low, low);
    EXPECT_EQ(v.base, 100000000);
}

TEST(NumeroConstruction, SplitsIntegersAtTheBase)
{
    expectLimbs(numero(), 0, 0);
    expectLimbs(numero(99999999), 0, 99999999);
    expectLimbs(numero(100000000), 1, 0);
    expectLimbs(numero(123456789), 1, 23456789);
    expectLimbs(numero(-1), 0, -1);
    expectLimbs(numero(-200000000), 0, -200000000);
    expectLimbs(numero(INT_MAX), 21, 47483647);

    numero assigned(7, 7);
    assigned = 100000005;
    expectLimbs(assigned, 1, 5);
    assigned = -3;
    expectLimbs(assigned, 0, -3);
}

TEST(NumeroConstruction, AssignmentCopiesOnlyTheLimbs)
{
    numero target;
    target.base = 12345;
    target = numero(4, 5);
    EXPECT_EQ(target.base, 12345);
    EXPECT_EQ(target.high, 4);
    EXPECT_EQ(target.low, 5);

    const numero copy(target);
    EXPECT_EQ(copy.base, 12345);
}

TEST(NumeroConstruction, ToIntIsExactOverTheIntRange)
{
    EXPECT_EQ(numero(21, 47483647).toInt(), INT_MAX);
    EXPECT_EQ(numero(-21, -47483648).toInt(), INT_MIN);
    EXPECT_EQ(numero(0, -5).toInt(), -5);
    EXPECT_EQ(numero(12, 34567890).toInt(), 1234567890);
}

TEST(NumeroAddition, FollowsTheLimbRule)
{
    expectLimbs(numero(99999999) + numero(1), 1, 0);
    expectLimbs(numero(1, 23456789) + numero(8, 76543211), 10, 0);
    expectLimbs(numero(1, 0) + numero(-1), 1, -1);
    expectLimbs(numero(0, -5) + numero(0, -99999999), -1, -4);
    expectLimbs(numero(2) + 40, 0, 42);
    expectLimbs(numero(2) + 'A', 0, 67);
}

TEST(NumeroAddition, IncrementYieldsTheNewValue)
{
    numero v(0, 99999999);
    const numero yielded = ++v;
    expectLimbs(v, 1, 0);
    expectLimbs(yielded, 1, 0);
}

TEST(NumeroSubtraction, LeavesLimbsOfOneSign)
{
    expectLimbs(numero(1, 0) - numero(1), 0, 99999999);
    expectLimbs(numero(5) - numero(100000000), 0, -99999995);
    expectLimbs(numero(300000000) - numero(99999999), 2, 1);
    expectLimbs(numero(0, -5) - numero(1, 0), -1, -5);
}

TEST(NumeroComparison, EdgeCases)
{
    EXPECT_TRUE(numero(1, 0) >= numero(1, 0));
    EXPECT_FALSE(numero(0, 99999999) >= numero(1, 0));
    EXPECT_TRUE(numero(0, 99999999) <= numero(1, 0));
    EXPECT_TRUE(numero(0) <= numero(0));
    EXPECT_TRUE(numero(0, -5) > numero(-1, -1));
    EXPECT_FALSE(numero(1, 0) == numero(0, 100000000));
    EXPECT_TRUE(numero(5) > 0);
    EXPECT_TRUE(numero(0, -1) < 0);
    EXPECT_TRUE(numero(0, -1) == -1);
}

TEST(NumeroDigits, DropCountAndLead)
{
    numero v(12, 34567890);
    int digit = -1;
    v.dropDigit(digit);
    EXPECT_EQ(digit, 0);
    expectLimbs(v, 1, 23456789);

    numero one(1, 0);
    one.dropDigit(digit);
    EXPECT_EQ(digit, 0);
    expectLimbs(one, 0, 10000000);

    numero negative(-45);
    negative.dropDigit(digit);
    EXPECT_EQ(digit, -5);
    negative.dropDigit(digit);
    EXPECT_EQ(digit, -4);

    EXPECT_EQ(numero(0).digitCount(), 0);
    EXPECT_EQ(numero(5).digitCount(), 1);
    EXPECT_EQ(numero(1, 0).digitCount(), 9);
    EXPECT_EQ(numero(123456789).digitCount(), 9);
    EXPECT_EQ(numero(-45).digitCount(), 2);

    EXPECT_EQ(numero(0).leadingDigit(), 0);
    EXPECT_EQ(numero(7, 0).leadingDigit(), 7);
    EXPECT_EQ(numero(4321).leadingDigit(), 4);
    EXPECT_EQ(numero(0, -45).leadingDigit(), -4);
}

TEST(NumeroDigits, ScaleBySmallFactors)
{
    numero v(123456789);
    v.scale(10);
    expectLimbs(v, 12, 34567890);
    numero w(123456789);
    w.scale(-3);
    expectLimbs(w, -3, -70370367);
}

TEST(NumeroDigits, PushDigitRefusesToLeaveTheRange)
{
    numero v(214748364, 79999999);
    EXPECT_TRUE(v.pushDigit(9));
    expectLimbs(v, 2147483647, 99999999);
    EXPECT_FALSE(v.pushDigit(0));
    expectLimbs(v, 2147483647, 99999999);

    numero w(214748364, 80000000);
    EXPECT_FALSE(w.pushDigit(0));
}

// Against exact 64-bit arithmetic over sampled values of the whole range.
TEST(NumeroProperties, AgreeWithExactArithmetic)
{
    const std::int64_t largest = static_cast<std::int64_t>(INT_MAX) * 100000000 + 99999999;
    const auto values = sampledValues(largest, 4000, 1);
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
        const std::int64_t a = values[i];
        const std::int64_t b = values[i + 1];
        const numero na = fromExact(a);
        const numero nb = fromExact(b);
        SCOPED_TRACE(testing::Message() << a << " and " << b);
        EXPECT_EQ(na > nb, a > b);
        EXPECT_EQ(na < nb, a < b);
        if (b < largest) {
            // The forms with b + 1 and b - 1 need room above b.
            EXPECT_EQ(na <= nb, a <= b);
            EXPECT_EQ(na >= nb, a >= b);
        }
        EXPECT_EQ(na == nb, a == b);
        EXPECT_EQ(exact(na - nb), a - b);
        const numero difference = na - nb;
        EXPECT_FALSE(difference.high > 0 && difference.low < 0);
        EXPECT_FALSE(difference.high < 0 && difference.low > 0);
        if (a <= largest - b) {
            const numero sum = na + nb;
            EXPECT_EQ(exact(sum), a + b);
            EXPECT_TRUE(sum.low >= 0 && sum.low < 100000000);
        }
        int digit = -1;
        numero dropped = na;
        dropped.dropDigit(digit);
        EXPECT_EQ(exact(dropped), a / 10);
        EXPECT_EQ(dropped.low, (a / 10) % 100000000);
        EXPECT_EQ(digit, a % 10);
        EXPECT_EQ(na.digitCount(), a == 0 ? 0 : static_cast<int>(std::to_string(a).size()));
        if (a <= largest / 10) {
            numero scaled = na;
            scaled.scale(10);
            EXPECT_EQ(exact(scaled), a * 10);
        }
        if (a < largest) {
            numero incremented = na;
            ++incremented;
            EXPECT_EQ(exact(incremented), a + 1);
            EXPECT_EQ(incremented.low, (a + 1) % 100000000);
        }
    }
}

}  // namespace
