#include "listed_numbers.h"

#include "conta_lista.h"
#include "folder/file_names.h"
#include "list_comparison.h"
#include "progress_line.h"
#include "sizes/sizes.h"

#include <algorithm>

namespace {

constexpr std::uint64_t IntervalLength = IntervalSize;

bool Has(const std::vector<IntervalloRegistrato>& intervals, const Intervallo& interval)
{
    return std::any_of(intervals.begin(), intervals.end(),
                       [&](const IntervalloRegistrato& registered) { return registered.Interval == interval; });
}

}  // namespace

std::uint64_t LastListedNumber()
{
    return LastSievableMarker().toUnsigned() / IntervalLength * IntervalLength + IntervalLength;
}

Intervallo HoldingInterval(std::uint64_t n)
{
    return Intervallo::afterMarker(n <= IntervalLength ? 0 : (n - 1) / IntervalLength * IntervalLength);
}

TrattoNumeri OwnNumbers(const Intervallo& interval)
{
    return {interval.first().toUnsigned(), interval.last().toUnsigned()};
}

Assenza Unlisted(const StatoCartella& state, const Intervallo& interval)
{
    const auto file = std::lower_bound(state.ListFiles.begin(), state.ListFiles.end(), interval,
                                       [](const FileLista& listed, const Intervallo& i) { return listed.Interval < i; });
    if (interval.firstMillion() ? state.NonPrimeFile : file != state.ListFiles.end() && file->Interval == interval)
        return Assenza::None;
    if (Has(state.InFlight, interval))
        return Assenza::InFlight;
    if (Has(state.ToRedo, interval))
        return Assenza::ToRedo;
    if (state.MarkerFault.empty() && interval.marker().toUnsigned() >= state.Marker)
        return Assenza::NotYetWritten;
    return Assenza::NoFile;
}

std::string UnlistedText(Assenza why, const Intervallo& first, const Intervallo& last)
{
    const bool one = first == last;
    const std::string intervals = one ? "l'intervallo " + first.label()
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
        return intervals + (one ? " non è ancora stato scritto" : " non sono ancora stati scritti");
    case Assenza::NoFile:
        return intervals + (one ? " non ha un file da leggere" : " non hanno un file da leggere") +
               ": --verifica dice perché";
    }
    return intervals;
}

std::string CountListed(SistemaFile& files, Setaccio& sieve, const Intervallo& interval, TrattoNumeri range,
                        std::uint64_t& count, const std::function<void(double)>& read)
{
    if (interval.firstMillion())
        sieve.StartFirstMillionFile();
    else
        sieve.StartIntervalFile(interval.marker().toUnsigned());
    ContaLista listed(range.First, range.Last);
    const std::string fault =
        ListFileFault(files, interval.listFile(), sieve, read, [&](std::string_view bytes) { listed.Take(bytes); });
    count = listed.Count();
    return fault;
}
