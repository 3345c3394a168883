#include "lettore_lista.h"

#include <cstdio>

namespace {

// More digits than any number a run reaches, and fewer than overflow.
constexpr int DigitBound = 18;

std::string Shown(char c)
{
    char text[16];
    if (c >= 0x20 && c < 0x7f)
        std::snprintf(text, sizeof text, "'%c'", c);
    else
        std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned char>(c));
    return text;
}

}  // namespace

void LettoreLista::Fail(std::uint64_t offset, const std::string& what)
{
    FaultAt = offset;
    FaultLine = Line();
    Fault = what;
}

std::string LettoreLista::FaultText() const
{
    return Faulty() ? "al byte " + std::to_string(FaultAt + 1) + " (riga " + std::to_string(FaultLine) + "): " + Fault
                    : "";
}

void LettoreLista::Take(const char* bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size && !Faulty(); ++i, ++Offset) {
        const char c = bytes[i];
        const bool digit = c >= '0' && c <= '9';
        const bool lineEnd = c == '\r' || c == '\n';
        switch (Next) {
        case Atteso::NumberStart:
            if (c >= '1' && c <= '9') {
                Value = static_cast<std::uint64_t>(c - '0');
                Digits = 1;
                NumberOffset = Offset;
                Next = Atteso::Digit;
            } else {
                Fail(Offset, c == '0'    ? "un numero comincia con uno zero"
                             : lineEnd   ? "a capo fuori posto"
                             : c == '\t' ? "un TAB senza numero"
                                         : "carattere inatteso " + Shown(c));
            }
            break;
        case Atteso::Digit:
            if (digit && Digits < DigitBound) {
                Value = Value * 10 + static_cast<std::uint64_t>(c - '0');
                ++Digits;
            } else if (digit) {
                Fail(NumberOffset, "un numero troppo lungo");
            } else if (c == '\t') {
                if (++Count > 1 && Value <= Previous) {
                    Fail(NumberOffset, "non in ordine crescente: " + std::to_string(Value) + " dopo " +
                                           std::to_string(Previous));
                    break;
                }
                Previous = Value;
                Next = Count % 10 == 0 ? Atteso::Cr : Atteso::NumberStart;
            } else {
                Fail(Offset, lineEnd ? "a capo fuori posto" : "carattere inatteso " + Shown(c));
            }
            break;
        case Atteso::Cr:
            if (c == '\r')
                Next = Atteso::Lf;
            else
                Fail(Offset, c == '\n' ? "a capo senza CR" : "manca l'a capo dopo il decimo numero della riga");
            break;
        case Atteso::Lf:
            if (c == '\n') {
                ++LineEnds;
                Next = Atteso::NumberStart;
            } else {
                Fail(Offset, "CR senza a capo");
            }
            break;
        }
    }
}

void LettoreLista::End()
{
    // Said at the file's last byte, which every state but the first has.
    if (Faulty())
        return;
    if (Next == Atteso::Digit)
        Fail(Offset - 1, "finisce a metà di un numero");
    else if (Next == Atteso::Cr)
        Fail(Offset - 1, "finisce senza l'a capo dopo il decimo numero della riga");
    else if (Next == Atteso::Lf)
        Fail(Offset - 1, "finisce con un CR senza a capo");
}
