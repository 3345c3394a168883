#include "listed_numbers.h"

#include "conta_lista.h"
#include "folder/file_names.h"
#include "list_comparison.h"
#include "progress_line.h"
#include "sizes/sizes.h"

#include <algorithm>

namespace {

constexpr std::uint64_t IntervalLength = IntervalSize;

bool Has(const std::vector<IntervalloRegistrato>& intervals, std::uint64_t marker)
{
    return std::any_of(intervals.begin(), intervals.end(),
                       [&](const IntervalloRegistrato& interval) { return interval.Marker == marker; });
}

}  // namespace

std::uint64_t LastListedNumber()
{
    return LastSievableMarker().toUnsigned() / IntervalLength * IntervalLength + IntervalLength;
}

std::uint64_t HoldingInterval(std::uint64_t n)
{
    return n <= IntervalLength ? 0 : (n - 1) / IntervalLength * IntervalLength;
}

TrattoNumeri OwnNumbers(std::uint64_t marker)
{
    return {marker == 0 ? 0 : marker + 1, marker + IntervalLength};
}

Assenza Unlisted(const StatoCartella& state, std::uint64_t marker)
{
    const auto file = std::lower_bound(state.ListFiles.begin(), state.ListFiles.end(), marker,
                                       [](const FileLista& listed, std::uint64_t m) { return listed.Marker < m; });
    if (marker == 0 ? state.NonPrimeFile : file != state.ListFiles.end() && file->Marker == marker)
        return Assenza::None;
    if (Has(state.InFlight, marker))
        return Assenza::InFlight;
    if (Has(state.ToRedo, marker))
        return Assenza::ToRedo;
    if (state.MarkerFault.empty() && marker >= state.Marker)
        return Assenza::NotYetWritten;
    return Assenza::NoFile;
}

std::string UnlistedText(Assenza why, std::uint64_t first, std::uint64_t last)
{
    const bool one = first == last;
    const std::string intervals = one ? "l'intervallo " + IntervalName(first)
                                      : "gli intervalli da " + std::to_string(OwnNumbers(first).First) + " a " +
                                            std::to_string(OwnNumbers(last).Last);
    switch (why) {
    case Assenza::None:
        break;
    case Assenza::InFlight:
        return intervals + (one ? " è in corso: il suo file sarà pronto quando finisce"
                                : " sono in corso: i loro file saranno pronti quando finiscono");
    case Assenza::ToRedo:
        return intervals + (one ? " è da rifare: --ripara lo rifà" : " sono da rifare: --ripara li rifà");
    case Assenza::NotYetWritten:
        return intervals + (one ? " non è ancora stato calcolato" : " non sono ancora stati calcolati");
    case Assenza::NoFile:
        return intervals + (one ? " non ha un file da leggere" : " non hanno un file da leggere") +
               ": --verifica dice perché";
    }
    return intervals;
}

std::string CountListed(SistemaFile& files, Setaccio& sieve, std::uint64_t marker, TrattoNumeri range,
                        std::uint64_t& count, const std::function<void(double)>& read)
{
    if (marker == 0)
        sieve.StartFirstMillionFile();
    else
        sieve.StartIntervalFile(marker);
    ContaLista listed(range.First, range.Last);
    const std::string fault =
        ListFileFault(files, IntervalFileName(marker), sieve, read, [&](std::string_view bytes) { listed.Take(bytes); });
    count = listed.Count();
    return fault;
}
