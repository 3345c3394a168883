#include "numero.h"

#include <iostream>

namespace {

// e * e for 0 <= e < 10^8, from four-digit halves so that no 32-bit
// product overflows.
numero squareOf(int e)
{
    const int eh = e / 10000;
    const int el = e % 10000;
    const int cross = 2 * eh * el;
    const int low = el * el + (cross % 10000) * 10000;
    return numero(eh * eh + cross / 10000 + low / 100000000, low % 100000000);
}

}  // namespace

numero numero::squareRoot() const
{
    if (*this < numero(0)) {
        std::cout << "Errore: radice di un numero negativo." << std::endl;
        return numero(1);
    }
    if (*this == numero(0) || *this == numero(1))
        return *this;
    // Bit by bit from the top: every value is below 10^16, its root below
    // 10^8 and 2^27. A candidate of 10^8 or more squares past the type.
    int root = 0;
    for (int bit = 1 << 26; bit != 0; bit >>= 1) {
        const int candidate = root | bit;
        if (candidate < LimbBase && squareOf(candidate) <= *this)
            root = candidate;
    }
    return numero(root);
}
