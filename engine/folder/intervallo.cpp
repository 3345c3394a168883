/*
 * Works out an interval's bounds, file names and order from its marker alone, the one value it
 * stores.
 */
#include "folder/intervallo.h"

#include "folder/file_names.h"
#include "sizes/sizes.h"

numero Intervallo::first() const
{
    return firstMillion() ? numero(0) : Marker + numero(1);
}

numero Intervallo::last() const
{
    return Marker + numero(IntervalSize);
}

Intervallo Intervallo::next() const
{
    // The last number serves as the next marker, so neighbours neither overlap nor leave a gap.
    return Intervallo(last());
}

bool Intervallo::onTheMillions() const
{
    numero remainder;
    // Marker 1500000 leaves 500000, so false; 0 leaves 0, so true.
    Marker.divide(numero(IntervalSize), remainder);
    return remainder == numero(0);
}

std::string Intervallo::label() const
{
    return std::string(first().toText().text()) + "  -  " + last().toText().text();
}

std::string Intervallo::listFile() const
{
    // Named by the first number, 1000001, where the claim record goes by the marker, 1000000.
    return ListFileName(first(), false);
}

std::string Intervallo::record(std::uint64_t generation) const
{
    return ClaimRecordName(Marker, generation);
}

bool operator==(const Intervallo& a, const Intervallo& b)
{
    return a.marker() == b.marker();
}

bool operator<(const Intervallo& a, const Intervallo& b)
{
    return a.marker() < b.marker();
}
