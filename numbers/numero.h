#pragma once

#include "stringa.h"

#include <cstdint>
#include <iosfwd>

// Signed decimal integer in two base-100000000 limbs, built on 32-bit
// arithmetic only. Values the program stores are non-negative and in normal
// form (limbs of one sign, low limb below the base).
class numero {
public:
    // Every value's base. The arithmetic uses the constant rather than the
    // field, which always holds it, so that the compiler can divide by it
    // without a division instruction.
    static constexpr int LimbBase = 100000000;

    int base;
    int high;
    int low;

    numero() : base(LimbBase), high(0), low(0) {}
    numero(int n);
    numero(int h, int l) : base(LimbBase), high(h), low(l) {}
    explicit numero(const char* text);
    numero(const numero& b) = default;

    // Assignment keeps the target's own base.
    numero& operator=(const numero& b)
    {
        high = b.high;
        low = b.low;
        return *this;
    }
    numero& operator=(int n);

    int toInt() const;
    // The value of a non-negative number in normal form, and back: how the
    // folder's names and the program's figures meet the number type.
    std::uint64_t toUnsigned() const;
    static numero fromUnsigned(std::uint64_t n);

    numero operator+(const numero& b) const;
    numero operator+(int n) const { return *this + numero(n); }
    numero operator+(char ch) const { return *this + numero(static_cast<int>(ch)); }
    numero operator++();
    numero operator-(const numero& b) const;
    numero operator*(const numero& b) const;
    numero operator*(int k) const { return *this * numero(k); }

    void scale(int k);
    // value * 10 + digit (0..9); false, value unchanged, when it would leave
    // the range, so readers of outside text never overflow a limb.
    bool pushDigit(int digit);
    void dropDigit(int& digit);
    int digitCount() const;
    int leadingDigit() const;

    static int quotientDigit(numero x, numero d, numero& remainder);
    numero divide(numero divisor, numero& remainder) const;
    numero appendDigits(numero b);
    numero squareRoot() const;

    stringa toText() const;
};

bool operator>(const numero& a, const numero& b);
bool operator<(const numero& a, const numero& b);
bool operator<=(const numero& a, const numero& b);
bool operator>=(const numero& a, const numero& b);
bool operator==(const numero& a, const numero& b);
bool operator>(const numero& a, int n);
bool operator<(const numero& a, int n);
bool operator==(const numero& a, int n);

std::ostream& operator<<(std::ostream& out, const numero& v);
std::istream& operator>>(std::istream& in, numero& v);
