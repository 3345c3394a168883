#include "numero.h"
#include "stringa.h"

#include <cstdlib>
#include <istream>
#include <ostream>

numero::numero(const char* text) : base(LimbBase), high(0), low(0)
{
    numero t(0);
    for (int i = 0; i < 30 && text[i] != '\0'; ++i) {
        const char single[2] = {text[i], '\0'};
        if (!t.pushDigit(static_cast<int>(std::strtol(single, nullptr, 10))))
            break;
    }
    *this = t;
}

stringa numero::toText() const
{
    if (high == 0 && low == 0)
        return stringa("0");
    char digits[51];
    int count = 0;
    numero w = *this;
    while (w > numero(0) && count < 50) {
        int digit = 0;
        w.dropDigit(digit);
        digits[count++] = static_cast<char>('0' + digit);
    }
    char text[51];
    for (int i = 0; i < count; ++i)
        text[i] = digits[count - 1 - i];
    text[count] = '\0';
    return stringa(text);
}

std::ostream& operator<<(std::ostream& out, const numero& v)
{
    if (v.high == 0)
        return out << v.low;
    out << v.high;
    const int magnitude = v.low < 0 ? -v.low : v.low;
    for (int w = magnitude == 0 ? 1 : magnitude; w < numero::LimbBase / 10; w *= 10)
        out << "0";
    return out << magnitude;
}

std::istream& operator>>(std::istream& in, numero& v)
{
    v = 0;
    bool fits = true;
    for (int c = in.get(); c >= '0' && c <= '9'; c = in.get()) {
        if (fits)
            fits = v.pushDigit(c - '0');
    }
    return in;
}
