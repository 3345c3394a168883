#include "numero.h"

#include <cassert>

numero numero::operator*(const numero& b) const
{
    // Schoolbook product by the decimal digits of b; m is scaled only while
    // digits remain, so it never leaves the range before the product does.
    numero m(high, low);
    numero acc;
    int powerOfM = 0;
    for (int l = b.low; l != 0;) {
        numero partial = m;
        partial.scale(l % 10);
        acc = acc + partial;
        l /= 10;
        if (l != 0 || b.high != 0) {
            m.scale(10);
            ++powerOfM;
        }
    }
    if (b.high == 0)
        return acc;
    for (; powerOfM < 8; ++powerOfM)
        m.scale(10);
    for (int h = b.high; h != 0;) {
        numero partial = m;
        partial.scale(h % 10);
        acc = acc + partial;
        h /= 10;
        if (h != 0)
            m.scale(10);
    }
    return acc;
}

int numero::quotientDigit(numero x, numero d, numero& remainder)
{
    assert(d > numero(0) && "quotientDigit: the divisor must be positive");
    assert(!(x < numero(0)) && !(x > d * 10) && "quotientDigit: need 0 <= x <= 10 * d");
    int r = 5;
    int lo = 0;
    int hi = 10;
    for (;;) {
        const numero p1 = d * numero(r);
        const numero p2 = d * numero(r + 1);
        if (p1 <= x && p2 >= x) {
            if (p2 == x) {
                remainder = numero(0);
                return r + 1;
            }
            remainder = x - p1;
            return r;
        }
        if (p2 < x) {
            lo = r;
            r = (r + hi) / 2;
        } else {
            hi = r;
            r = (lo + r) / 2;
        }
    }
}

namespace {

numero negated(numero v)
{
    return numero(-v.high, -v.low);
}

// Divisor below the base: plain long division of 32-bit pieces. A piece is
// four digits when remainder * 10^4 + piece stays below 2^31, else one digit.
numero divideBySmall(numero x, int y, numero& remainder)
{
    const int unit = y <= 214748 ? 10000 : 10;
    int r = x.high % y;
    int q = 0;
    for (int weight = numero::LimbBase / unit; weight >= 1; weight /= unit) {
        const int t = r * unit + (x.low / weight) % unit;
        q = q * unit + t / y;
        r = t % y;
    }
    remainder = numero(r);
    return numero(x.high / y, q);
}

// Divisor of two limbs: decimal long division, one quotient digit per digit
// of the dividend; every partial dividend stays below 10 * y.
numero divideByLarge(numero x, numero y, numero& remainder)
{
    int digits[18];
    int count = 0;
    for (int l = x.low, i = 0; i < 8; ++i, l /= 10)
        digits[count++] = l % 10;
    for (int h = x.high; h != 0; h /= 10)
        digits[count++] = h % 10;

    numero w;
    numero q;
    while (count > 0) {
        w.scale(10);
        w = w + numero(digits[--count]);
        q.scale(10);
        q = q + numero(numero::quotientDigit(w, y, w));
    }
    remainder = w;
    return q;
}

}  // namespace

numero numero::divide(numero divisor, numero& remainder) const
{
    assert(!(divisor == numero(0)) && "divide: the divisor must not be zero");
    const numero zero(0);
    const bool dividendNegative = *this < zero;
    const bool divisorNegative = divisor < zero;
    const numero x = dividendNegative ? negated(*this) : *this;
    const numero y = divisorNegative ? negated(divisor) : divisor;
    const numero q = y.high == 0 ? divideBySmall(x, y.low, remainder) : divideByLarge(x, y, remainder);
    return dividendNegative != divisorNegative ? negated(q) : q;
}

numero numero::appendDigits(numero b)
{
    for (int n = b.digitCount(); n > 0; --n)
        scale(10);
    return *this + b;
}
