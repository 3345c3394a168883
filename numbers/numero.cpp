#include "numero.h"

numero::numero(int n) : base(LimbBase), high(0), low(n)
{
    if (n >= LimbBase) {
        high = n / LimbBase;
        low = n % LimbBase;
    }
}

numero& numero::operator=(int n)
{
    if (n >= LimbBase) {
        high = n / LimbBase;
        low = n % LimbBase;
    } else {
        high = 0;
        low = n;
    }
    return *this;
}

int numero::toInt() const
{
    return high * 100000000 + low;
}

std::uint64_t numero::toUnsigned() const
{
    return static_cast<std::uint64_t>(high) * LimbBase + static_cast<std::uint64_t>(low);
}

numero numero::fromUnsigned(std::uint64_t n)
{
    return numero(static_cast<int>(n / LimbBase), static_cast<int>(n % LimbBase));
}

numero numero::operator+(const numero& b) const
{
    const int s = low + b.low;
    return numero(high + b.high + s / LimbBase, s % LimbBase);
}

numero numero::operator++()
{
    *this = *this + numero(1);
    return *this;
}

numero numero::operator-(const numero& b) const
{
    numero r = *this + numero(-b.high, -b.low);
    if (r.high > 0 && r.low < 0) {
        --r.high;
        r.low += LimbBase;
    } else if (r.high < 0 && r.low > 0) {
        ++r.high;
        r.low -= LimbBase;
    }
    return r;
}

void numero::scale(int k)
{
    const numero t(low * k);
    high = high * k + t.high;
    low = t.low;
}

void numero::dropDigit(int& digit)
{
    digit = low % 10;
    const int h = high % 10;
    high /= 10;
    low = low / 10 + (h * LimbBase) / 10;
}

int numero::digitCount() const
{
    numero w = *this;
    int count = 0;
    int digit = 0;
    while (!(w == numero(0))) {
        w.dropDigit(digit);
        ++count;
    }
    return count;
}

int numero::leadingDigit() const
{
    int r = high != 0 ? high : low;
    int last = r;
    while (r != 0) {
        last = r;
        r /= 10;
    }
    return last;
}

bool operator>(const numero& a, const numero& b)
{
    return a.high > b.high || (a.high == b.high && a.low > b.low);
}

bool operator<(const numero& a, const numero& b)
{
    return b > a;
}

bool operator<=(const numero& a, const numero& b)
{
    return a < b + numero(1);
}

bool operator>=(const numero& a, const numero& b)
{
    return a > b + numero(-1);
}

bool operator==(const numero& a, const numero& b)
{
    return a.high == b.high && a.low == b.low;
}

bool operator>(const numero& a, int n)
{
    return a > numero(n);
}

bool operator<(const numero& a, int n)
{
    return a < numero(n);
}

bool operator==(const numero& a, int n)
{
    return a == numero(n);
}

bool numero::pushDigit(int digit)
{
    const int largestHigh = 2147483647;
    if (high < 0 || low < 0 || low >= LimbBase || high > largestHigh / 10)
        return false;
    const int lowTimesTen = low * 10 + digit;
    const int carry = lowTimesTen / LimbBase;
    if (high == largestHigh / 10 && carry > largestHigh % 10)
        return false;
    high = high * 10 + carry;
    low = lowTimesTen % LimbBase;
    return true;
}
