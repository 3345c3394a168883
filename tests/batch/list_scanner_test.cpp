// The first place where a list file's bytes leave the form a run writes,
// and the numbers of a range that a list holds, found whichever way the
// bytes come in.

#include "conta_lista.h"
#include "lettore_lista.h"
#include "oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

const std::string tenNumbers = "4\t6\t8\t9\t10\t12\t14\t15\t16\t18\t\r\n";

TEST(LettoreLista, NamesTheFirstFaultWithItsByteAndLine)
{
    const struct {
        std::string Bytes;
        std::string Fault;
    } cases[] = {
        {"", ""},
        {"4\t6\t", ""},
        {tenNumbers, ""},
        {tenNumbers + "20\t21\t", ""},
        {"4\t6", "al byte 3 (riga 1): finisce a metà di un numero"},
        {"4\t06\t", "al byte 3 (riga 1): un numero comincia con uno zero"},
        {"4\t\t6\t", "al byte 3 (riga 1): un TAB senza numero"},
        {"4\t6 \t", "al byte 4 (riga 1): carattere inatteso ' '"},
        {"4\t6\x01\t", "al byte 4 (riga 1): carattere inatteso 0x01"},
        {"4\t6\t\r\n8\t", "al byte 5 (riga 1): a capo fuori posto"},
        {"4\t6\r\n", "al byte 4 (riga 1): a capo fuori posto"},
        {"4\t8\t6\t", "al byte 5 (riga 1): non in ordine crescente: 6 dopo 8"},
        {"4\t6\t6\t", "al byte 5 (riga 1): non in ordine crescente: 6 dopo 6"},
        {tenNumbers + "18\t", "al byte 29 (riga 2): non in ordine crescente: 18 dopo 18"},
        {"4\t6\t8\t9\t10\t12\t14\t15\t16\t18\t20\t", "al byte 27 (riga 1): manca l'a capo dopo il decimo numero della riga"},
        {"4\t6\t8\t9\t10\t12\t14\t15\t16\t18\t\n", "al byte 27 (riga 1): a capo senza CR"},
        {"4\t6\t8\t9\t10\t12\t14\t15\t16\t18\t\r20\t", "al byte 28 (riga 1): CR senza a capo"},
        {"4\t6\t8\t9\t10\t12\t14\t15\t16\t18\t", "al byte 26 (riga 1): finisce senza l'a capo dopo il decimo numero della riga"},
        {"4\t6\t8\t9\t10\t12\t14\t15\t16\t18\t\r", "al byte 27 (riga 1): finisce con un CR senza a capo"},
        {"4\t1234567890123456789\t", "al byte 3 (riga 1): un numero troppo lungo"},
    };
    for (const auto& c : cases) {
        // Whole, and a byte at a time, as blocks may end anywhere.
        for (const std::size_t piece : {c.Bytes.size(), std::size_t{1}}) {
            LettoreLista scanner;
            for (std::size_t at = 0; at < c.Bytes.size(); at += piece)
                scanner.Take(c.Bytes.data() + at, std::min(piece, c.Bytes.size() - at));
            scanner.End();
            EXPECT_EQ(scanner.FaultText(), c.Fault) << "[" << c.Bytes << "] in pieces of " << piece;
        }
    }
}

TEST(ContaLista, CountsTheListedNumbersOfARangeHoweverTheBytesCome)
{
    const std::vector<std::uint64_t> listed = NonPrimesBetween(999000, 1001000);
    const std::string bytes = ListFileBytes(listed);
    const struct {
        std::uint64_t First;
        std::uint64_t Last;
    } ranges[] = {{0, 2000000}, {999000, 999000}, {999001, 999001}, {999983, 999983}, {999999, 1000001},
                  {1000000, 1000000}, {1001000, 1001000}, {1001001, 5000000}, {5, 3}};
    for (const auto& range : ranges) {
        const auto expected = static_cast<std::uint64_t>(std::count_if(
            listed.begin(), listed.end(), [&](std::uint64_t n) { return n >= range.First && n <= range.Last; }));
        for (const std::size_t piece : {bytes.size(), std::size_t{1}, std::size_t{7}}) {
            ContaLista count(range.First, range.Last);
            for (std::size_t at = 0; at < bytes.size(); at += piece)
                count.Take(std::string_view(bytes).substr(at, piece));
            EXPECT_EQ(count.Count(), expected) << range.First << " to " << range.Last << " in pieces of " << piece;
        }
    }
}

}  // namespace
