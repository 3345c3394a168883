// --cerca and --conta on a folder written from primesieve: every answer and
// every count is primesieve's, read from the file of each number's interval,
// and a file that is missing, in flight, left to redo or damaged gives no
// answer at all. Neither writes anything.

#include "environment.h"
#include "engine_claims.h"
#include "expected_folder.h"
#include "folder/cartella.h"
#include "oracle.h"
#include "program_child.h"
#include "sizes/sizes.h"
#include "folder_snapshot.h"
#include "working_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using ListedNumbers = WorkingFolder;

// The folder's files cover the numbers up to 4000000, in four intervals; 4000001 is the first
// number they don't answer for.
constexpr std::uint64_t marker = 4 * IntervalSize;

// The whole line expected on standard output, newline included. PrimesBetween(n, n) is empty for 0
// and 1 as well, so both are expected as not prime.
std::string Answer(std::uint64_t n)
{
    return std::to_string(n) + (PrimesBetween(n, n).empty() ? " non è primo.\n" : " è primo.\n");
}

// Both ends belong to the range, and a must not be above b, or the unsigned subtraction wraps.
// Whatever is not prime counts as a non-prime, 0 and 1 included: from 1 to 2 there is one of each,
// and both words take the singular.
std::string Summary(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t primes = PrimesBetween(a, b).size();
    const std::uint64_t others = b - a + 1 - primes;
    return "Da " + std::to_string(a) + " a " + std::to_string(b) + ": " + std::to_string(primes) +
           (primes == 1 ? " primo, " : " primi, ") + std::to_string(others) +
           (others == 1 ? " non primo.\n" : " non primi.\n");
}

// Numbers where a fault of the files' bounds or of their overlap shows: the
// first million's edges, each interval's first and last numbers, those its
// file holds past its end, and primes and non-primes about them.
std::vector<std::uint64_t> EdgeNumbers()
{
    // 999983 is the last prime below the million and 1000003 the first above it, one in each of
    // the first two files.
    std::vector<std::uint64_t> numbers = {0, 1, 2, 3, 4, 5, 997, 999983, 1000003};
    for (std::uint64_t m = 0; m < marker; m += IntervalSize)
        for (const std::uint64_t n : {m, m + 1, m + 2, m + IntervalSize - 1, m + IntervalSize, m + IntervalSize + 999})
            if (n <= marker)
                numbers.push_back(n);
    // The start of one interval is also the end of the one before, so some numbers come twice and
    // are simply asked twice.
    return numbers;
}

TEST_F(ListedNumbers, LookupAnswersAsPrimesieveDoes)
{
    WriteCompleteFolder(folder_, marker);
    // Taken once the folder is written and before the first lookup, so the comparison at the end
    // covers all the lookups together.
    const auto before = Snapshot(folder_);
    std::vector<std::uint64_t> numbers = EdgeNumbers();
    // ZORLANDA_SEED draws again the numbers of the seed that a failure names.
    const std::uint64_t seed = FromEnvironment("ZORLANDA_SEED", std::random_device()());
    SCOPED_TRACE("ZORLANDA_SEED=" + std::to_string(seed) + " draws these numbers again");
    std::mt19937_64 random(seed);
    // Both ends can be drawn. The standard leaves the way a distribution uses the generator to the
    // library, so a seed gives the same numbers again only with the same standard library.
    std::uniform_int_distribution<std::uint64_t> any(0, marker);
    for (int i = 0; i < 10; ++i)
        numbers.push_back(any(random));
    for (const std::uint64_t n : numbers) {
        ProgramChild lookup(folder_, {"--cerca", std::to_string(n)});
        // Wait also collects the output, so it must come before Out and Err are compared.
        EXPECT_EQ(lookup.Wait(), 0) << n << ": " << lookup.Err;
        EXPECT_EQ(lookup.Out, Answer(n));
        EXPECT_EQ(lookup.Err, "") << n;
    }
    EXPECT_EQ(Snapshot(folder_), before);
}

TEST_F(ListedNumbers, CountGivesPrimesievesFigures)
{
    WriteCompleteFolder(folder_, marker);
    const auto before = Snapshot(folder_);
    // The fixed ranges take single numbers, the singular and plural words, and the edges between
    // files. From 999000 to 3001000 all four files are read, the first and last in part and the
    // two between them whole.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges = {
        {0, marker}, {0, 0}, {0, 1}, {1, 2}, {2, 2}, {4, 4}, {IntervalSize, IntervalSize + 1},
        {IntervalSize + 1, 2 * IntervalSize}, {999000, 3001000}, {marker, marker},
    };
    const std::uint64_t seed = FromEnvironment("ZORLANDA_SEED", std::random_device()());
    SCOPED_TRACE("ZORLANDA_SEED=" + std::to_string(seed) + " draws these ranges again");
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<std::uint64_t> any(0, marker);
    for (int i = 0; i < 4; ++i) {
        const std::uint64_t a = any(random);
        const std::uint64_t b = any(random);
        // The two numbers are put in order, as Summary needs the lower one first.
        ranges.emplace_back(std::min(a, b), std::max(a, b));
    }
    for (const auto& [a, b] : ranges)
        for (const char* parallel : {"1", "3"}) {
            // One and three parallel readers must give the same text, in whatever order the files
            // are read.
            ProgramChild count(folder_, {"--conta", std::to_string(a), std::to_string(b), "--paralleli", parallel});
            EXPECT_EQ(count.Wait(), 0) << a << " " << b << ": " << count.Err;
            EXPECT_EQ(count.Out, Summary(a, b));
            EXPECT_EQ(count.Err, "");
        }
    EXPECT_EQ(Snapshot(folder_), before);
}

TEST_F(ListedNumbers, CountPerIntervalIsATableOfPrimesievesFigures)
{
    WriteCompleteFolder(folder_, marker);
    // Both ends fall within an interval, so the first and last rows are partial: from 500000 to
    // 1000000, and the seven numbers from 3000001 to 3000007.
    const std::uint64_t a = 500000;
    const std::uint64_t b = 3 * IntervalSize + 7;
    std::string table = "da,primi,non primi\n";
    for (const auto& [first, last] : std::vector<std::pair<std::uint64_t, std::uint64_t>>{
             {a, IntervalSize}, {IntervalSize + 1, 2 * IntervalSize}, {2 * IntervalSize + 1, 3 * IntervalSize},
             {3 * IntervalSize + 1, b}}) {
        const std::uint64_t primes = PrimesBetween(first, last).size();
        // A row is named by the first number it counts, so the first one says 500000 and not the
        // start of its interval.
        table += std::to_string(first) + "," + std::to_string(primes) + "," + std::to_string(last - first + 1 - primes) +
                 "\n";
    }
    ProgramChild count(folder_, {"--conta", std::to_string(a), std::to_string(b), "--per-intervallo"});
    EXPECT_EQ(count.Wait(), 0) << count.Err;
    EXPECT_EQ(count.Out, table);
    // With --per-intervallo the summary goes to standard error, which leaves the table alone on
    // standard output; a plain --conta writes the summary to standard output and nothing to
    // standard error.
    EXPECT_EQ(count.Err, Summary(a, b));
}

// The number asked about lies in the interval after marker 2,000,000.
TEST_F(ListedNumbers, NoWholeFileNoAnswer)
{
    // The file of the numbers from 2000001 to 3000000, which would hold the answer for 2500000.
    const std::string damaged = "Zorlanda2000001.txt";
    const struct {
        const char* what;
        std::function<void()> make;
        // What follows the lookup's own opening words. The part before a semicolon, or all of it
        // where there is none, must also be in what --conta writes.
        std::string error;
    } cases[] = {
        {"a file missing", [&] { std::filesystem::remove(Path(damaged)); },
         "l'intervallo 2000001  -  3000000 non ha un file da leggere: --verifica dice perché.\n"},
        {"a file cut short",
         [&] { std::filesystem::resize_file(Path(damaged), std::filesystem::file_size(Path(damaged)) - 1); },
         damaged + ": troppo corto: 7651049 byte invece di 7651050 byte; --ripara lo rifà.\n"},
        {"the next interval's file under its name",
         [&] {
             // The copy keeps the form of a list file and only its numbers belong to another
             // interval, so a check of the form alone would pass it.
             std::filesystem::copy_file(Path("Zorlanda3000001.txt"), Path(damaged),
                                        std::filesystem::copy_options::overwrite_existing);
         },
         damaged + ": sbagliato dal byte 1 (riga 1): i numeri non sono quelli del crivello; --ripara lo rifà.\n"},
        {"an interval left to redo",
         [&] { ASSERT_TRUE(MarkAsFound(ProcessClaims(), Intervallo(numero(2 * IntervalSize))).ok()); },
         "l'intervallo 2000001  -  3000000 è da rifare: --ripara lo rifà.\n"},
        {"an interval not yet claimed",
         [&] {
             // Both files past the marker go, so that the folder looks as it does when runs have
             // only come as far as 2000000.
             std::filesystem::remove(Path(damaged));
             std::filesystem::remove(Path("Zorlanda3000001.txt"));
             WriteFileBytes(Path("ultimo.txt"), std::to_string(2 * IntervalSize));
         },
         "l'intervallo 2000001  -  3000000 non è ancora stato scritto.\n"},
    };
    for (const auto& c : cases) {
        // Each case starts from a whole folder, or the damage of the one before would still be
        // there.
        Empty();
        WriteCompleteFolder(folder_, marker);
        c.make();
        // Taken after the damage is done: the commands must leave the folder damaged as it is, and
        // only name --ripara.
        const auto before = Snapshot(folder_);
        ProgramChild lookup(folder_, {"--cerca", "2500000"});
        EXPECT_EQ(lookup.Wait(), 1) << c.what;
        EXPECT_EQ(lookup.Out, "") << c.what;
        EXPECT_EQ(lookup.Err, "Errore: nessun file dice se 2500000 è primo: " + c.error) << c.what;
        // The range ends with the interval that has no usable file. The two intervals before it
        // are whole, yet no partial count may appear on standard output.
        ProgramChild count(folder_, {"--conta", "0", "3000000"});
        EXPECT_EQ(count.Wait(), 1) << c.what;
        EXPECT_EQ(count.Out, "") << c.what;
        // Without a semicolon find gives npos, and substr then takes the whole text.
        EXPECT_NE(count.Err.find(c.error.substr(0, c.error.find(';'))), std::string::npos) << c.what << "\n" << count.Err;
        EXPECT_EQ(Snapshot(folder_), before) << c.what;
    }
}

// Far out, where numbers take sixteen digits: the files of the last interval
// a run claims and of one across 10^15, in a folder whose marker is past
// them and whose other intervals are gaps. The numbers past the last
// interval's own are no list file's.
TEST_F(ListedNumbers, FarOutAnswersAndCountsAsPrimesieveDoes)
{
    // Dividing and multiplying back rounds down to a multiple of IntervalSize, as 5500001 would
    // give 5000000, since the files here start after such multiples.
    const std::uint64_t last = LastSievableMarker().toUnsigned() / IntervalSize * IntervalSize;
    // This interval ends at 10^15 exactly, so only the last of its own numbers has sixteen digits.
    const std::uint64_t across = 999999000000000;
    WriteCompleteFolder(folder_, IntervalSize);
    for (const std::uint64_t m : {across, last})
        WriteFileBytes(Path(Intervallo::afterMarker(m).listFile()), UnkeptIntervalFileBytes(m));
    WriteFileBytes(Path("ultimo.txt"), std::to_string(last + IntervalSize));
    const auto before = Snapshot(folder_);
    // The last number of the last interval, and the highest that --cerca takes.
    const std::uint64_t top = last + IntervalSize;
    for (const std::uint64_t n : {across + 1, across + 999999, across + 1000000, last + 1, top - 1, top,
                                  PrimesBetween(last, top).back(), PrimesBetween(across, across + 1000000).front()}) {
        ProgramChild lookup(folder_, {"--cerca", std::to_string(n)});
        EXPECT_EQ(lookup.Wait(), 0) << n << ": " << lookup.Err;
        EXPECT_EQ(lookup.Out, Answer(n));
    }
    // Each range stays within one of the two intervals written by hand, as a longer one would meet
    // the gaps between them.
    for (const auto& [a, b] : std::vector<std::pair<std::uint64_t, std::uint64_t>>{
             {across + 1, across + IntervalSize}, {across + 123456, across + 654321}, {last + 1, top}, {top, top}}) {
        ProgramChild count(folder_, {"--conta", std::to_string(a), std::to_string(b)});
        EXPECT_EQ(count.Wait(), 0) << a << " " << b << ": " << count.Err;
        EXPECT_EQ(count.Out, Summary(a, b));
    }
    // A number out of range is an error in the arguments and ends with status 2, while a number
    // that no file answers for ends with 1.
    ProgramChild past(folder_, {"--cerca", std::to_string(top + 1)});
    EXPECT_EQ(past.Wait(), 2);
    EXPECT_NE(past.Err.find("--cerca vuole un numero intero da 0 a " + std::to_string(top)), std::string::npos)
        << past.Err;
    EXPECT_EQ(Snapshot(folder_), before);
}

TEST_F(ListedNumbers, IntervalInFlightGivesNoAnswer)
{
    WriteCompleteFolder(folder_, marker);
    // The claim is made by the test's own process and stays in scope while both commands run, so
    // they meet an interval that another process is doing.
    Prenotazioni folder(Files());
    Prenotazione live;
    ASSERT_TRUE(ClaimNext(folder, live, numero(9 * IntervalSize)).ok());
    // The messages below name 4000001 to 5000000, so the claim must be the one right after the
    // folder's marker.
    ASSERT_EQ(live.Interval.marker(), numero(marker));
    ProgramChild lookup(folder_, {"--cerca", std::to_string(marker + 1)});
    EXPECT_EQ(lookup.Wait(), 1);
    EXPECT_EQ(lookup.Err, "Errore: nessun file dice se 4000001 è primo: l'intervallo 4000001  -  5000000 è in corso: il "
                          "suo file sarà pronto quando finisce.\n");
    // The range takes in the four written intervals, the one in flight and two not yet claimed.
    // The unclaimed ones share a single line, from 5000001 to 7000000, and nothing is counted.
    ProgramChild count(folder_, {"--conta", "0", "7000000"});
    EXPECT_EQ(count.Wait(), 1);
    EXPECT_EQ(count.Out, "");
    EXPECT_EQ(count.Err, "Errore: l'intervallo 4000001  -  5000000 è in corso: il suo file sarà pronto quando finisce.\n"
                         "Errore: gli intervalli da 5000001 a 7000000 non sono ancora stati scritti.\n");
}

}  // namespace
