#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Reads a list file's bytes as they come and finds the first place where
// they leave the form a run writes: numbers without a leading zero, each
// followed by a TAB, CR LF after every tenth, in ascending order.
class LettoreLista {
public:
    // The next bytes of the file; ignored once a fault is found.
    void Take(const char* bytes, std::size_t size);
    // The file ends here.
    void End();

    bool Faulty() const { return !Fault.empty(); }
    // Where and what, in Italian: "al byte 41 (riga 2): a capo fuori posto";
    // empty while no fault is found.
    std::string FaultText() const;
    // The byte the fault is at, counted from 0.
    std::uint64_t FaultOffset() const { return FaultAt; }
    // The line that the next byte taken is on, counted from 1.
    std::uint64_t Line() const { return LineEnds + 1; }

private:
    enum class Atteso { NumberStart, Digit, Cr, Lf };

    void Fail(std::uint64_t offset, const std::string& what);

    Atteso Next = Atteso::NumberStart;
    std::uint64_t Offset = 0;
    std::uint64_t LineEnds = 0;
    std::uint64_t Count = 0;
    std::uint64_t Value = 0;
    std::uint64_t Previous = 0;
    std::uint64_t NumberOffset = 0;
    int Digits = 0;
    std::uint64_t FaultAt = 0;
    std::uint64_t FaultLine = 0;
    std::string Fault;
};
