#pragma once

#include "element.h"
#include "numero.h"
#include "proprietario.h"

// The engine of one worker run: claims the next interval through the marker
// file, puts the primes of the first million in place, sieves the interval
// page by page and writes its non-primes.
class Crivello {
public:
    bool PrimesReady = false;
    _myElement* Primes = nullptr;
    _myElement* PrimesTail = nullptr;
    _myElement* NonPrimes = nullptr;
    _myElement* NonPrimesTail = nullptr;
    numero LastClaimed;
    numero PageStart;
    numero PageEnd;
    numero IntervalStart;
    numero IntervalEnd;
    Proprietario* Owner = nullptr;
    numero Progress;

    Crivello() = default;
    ~Crivello() { ReleaseLists(); }
    Crivello(const Crivello&) = delete;
    Crivello& operator=(const Crivello&) = delete;

    void SetOwner(Proprietario* owner) { Owner = owner; }
    numero GetIntervalStart() const { return IntervalStart; }
    numero GetIntervalEnd() const { return IntervalEnd; }
    numero GetProgress() const { return Progress; }

    void Run();
    void Bootstrap();

    // False when the marker holds a number beyond the number type.
    bool ReadMarker();
    // False when the marker could not be replaced; the old one then stands.
    bool WriteMarker(numero value);
    void ReadPrimeFile(numero n);

private:
    bool Claim();
    void ComputePrimes(numero limit, bool firstMillion);
    // The run's interval, page by page: its non-primes go to first..last.
    void SieveInterval(_myElement*& first, _myElement*& last);
    bool PrimesCover(numero limit) const;
    bool IsComposite(numero value) const;
    void ReleaseLists();
};

// Thread entry of a worker run; the argument is the run's Proprietario.
void WorkerEntry(void* owner);
