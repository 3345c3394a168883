#pragma once

#include "numero.h"

#include <cstdint>
#include <string>

// An interval of the working folder, named by its marker, the last number
// before it: the interval after marker m holds the numbers from m + 1 to
// m + IntervalSize, and the first million, after 0, those from 0. Claims,
// runs, the check and the batch name every interval by this one value.
class Intervallo {
public:
    // The first million.
    Intervallo() = default;
    explicit Intervallo(numero marker) : Marker(marker) {}
    static Intervallo afterMarker(std::uint64_t marker) { return Intervallo(numero::fromUnsigned(marker)); }

    numero marker() const { return Marker; }
    // Its first number, 0 for the first million, and its last.
    numero first() const;
    numero last() const;
    Intervallo next() const;
    bool firstMillion() const { return Marker == numero(0); }
    // Whether it starts after a whole million, as the intervals of a folder
    // that runs filled do.
    bool onTheMillions() const;

    // "1000001  -  2000000", and "0  -  1000000" for the first million, as
    // the progress window names it.
    std::string label() const;
    // "Zorlanda1000001.txt", and "Zorlanda0.txt" for the first million.
    std::string listFile() const;
    // Its claim record of that generation, in the records' folder.
    std::string record(std::uint64_t generation = 0) const;

private:
    numero Marker;
};

bool operator==(const Intervallo& a, const Intervallo& b);
bool operator<(const Intervallo& a, const Intervallo& b);
