#pragma once

#include <cstdint>
#include <string_view>

// Counts the numbers of a list file's text from First to Last, both
// included, as its bytes come, however they are cut into blocks. It reads
// a text whose form was found sound: it never fails, whatever it is given.
class ContaLista {
public:
    ContaLista(std::uint64_t first, std::uint64_t last) : First(first), Last(last) {}

    void Take(std::string_view bytes);
    std::uint64_t Count() const { return Counted; }

private:
    std::uint64_t First;
    std::uint64_t Last;
    // The digits of the number being read.
    std::uint64_t Value = 0;
    std::uint64_t Counted = 0;
};
