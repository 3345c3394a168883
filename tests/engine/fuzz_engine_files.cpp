// Arbitrary bytes as the marker file, as the prime list file, as a name in
// the working folder and as a claim record's text: reading them never
// crashes, every number read is within its bounds, and the primes a run goes
// on with are always right.

#include "folder/cartella.h"
#include "folder/file_formats.h"
#include "folder/file_names.h"
#include "claims/scheda_prenotazione.h"
#include "lists/element.h"
#include "claims/prenotazioni.h"
#include "run/crivello.h"
#include "sizes/sizes.h"
#include "temporary_folder.h"


#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<int> SmallPrimes(int upTo)
{
    std::vector<int> primes;
    for (int n = 2; n <= upTo; ++n) {
        bool prime = true;
        for (const int p : primes)
            prime = prime && n % p != 0;
        if (prime)
            primes.push_back(n);
    }
    return primes;
}

// A run at the second interval sieves up to its reach, with the primes up to
// the reach's root.
const int secondMarker = IntervalSize;
const int reachRoot = static_cast<int>(std::sqrt(static_cast<double>(secondMarker + RunReach)));
const std::vector<int> primesNeeded = SmallPrimes(reachRoot);


void WriteBytes(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size)
{
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The fuzzer's folder, gone again when it exits.
const TemporaryFolder& FuzzFolder()
{
    static const TemporaryFolder folder("fuzz");
    return folder;
}

}  // namespace

// The calls on the fuzzer's folder.
std::unique_ptr<SistemaFile> files;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    OpenFolder(FuzzFolder().Path().string(), files);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Every field of the bytes as one line.
    const std::string line(reinterpret_cast<const char*>(data), size);
    const int length = static_cast<int>(std::strlen(line.c_str()));
    for (int position = 0; position <= length;) {
        numero number;
        char ending = '\0';
        ParseField(line.c_str(), position, number, ending);
        if (ending == '\0')
            break;
    }

    // A name stands for an interval a run can sieve, in a generation a run
    // makes, and is the very name the program gives it: no second name
    // stands for one record or list file.
    const NomeVoce entry = ParseEntryName(line);
    if (entry.Kind == NomeVoce::Tipo::Record &&
        (LastSievableMarker() < entry.Interval.marker() || entry.Generation > HighestGeneration ||
         entry.Interval.record(entry.Generation) != RecordsFolderName() + "/" + line))
        std::abort();
    if (entry.Kind == NomeVoce::Tipo::NonPrimeList &&
        (LastSievableMarker() < entry.Interval.marker() || entry.Interval.listFile() != line))
        std::abort();
    const SchedaPrenotazione record = ParseRecord(line);
    if (record.Named && record.Owner.Host.empty())
        std::abort();

    // A marker is taken only when it is one number, which is never negative.
    WriteBytes(FuzzFolder().Path("ultimo.txt"), data, size);
    Cartella folder(*files, {});
    numero marker;
    if (folder.ReadMarker(marker).ok() && (marker < numero(0) || size == 0))
        std::abort();

    WriteBytes(FuzzFolder().Path("numeriPrimi0.txt"), data, size);
    _myElement* primes = nullptr;
    _myElement* primesTail = nullptr;
    folder.ReadPrimeFile(numero(0), primes, primesTail);
    const _myElement* last = primes;
    while (last != nullptr && last->Next != nullptr)
        last = last->Next;
    if (last != primesTail)
        std::abort();
    FreeList(primes);

    // A run at the second interval goes on with exactly the primes it needs,
    // whatever the file held.
    Prenotazioni runClaims(*files);
    Crivello run(runClaims);
    run.LastClaimed = numero(secondMarker);
    run.Bootstrap();
    const _myElement* prime = run.Primes;
    for (const int expected : primesNeeded) {
        if (prime == nullptr || !(prime->Value == numero(expected)))
            std::abort();
        prime = prime->Next;
    }
    return 0;
}
