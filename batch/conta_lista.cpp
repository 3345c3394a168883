/*
 * Counts in-range numbers as their tabs arrive; Value keeps a number's digits between Take calls.
 */
#include "conta_lista.h"

void ContaLista::Take(std::string_view bytes)
{
    for (const char c : bytes) {
        if (c >= '0' && c <= '9') {
            Value = Value * 10 + static_cast<std::uint64_t>(c - '0');
        } else if (c == '\t') {
            Counted += Value >= First && Value <= Last;
            Value = 0;
        }
    }
}
