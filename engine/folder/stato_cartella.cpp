#include "folder/stato_cartella.h"

#include "folder/cartella.h"
#include "folder/file_names.h"
#include "folder/ricognizione.h"
#include "sizes/sizes.h"

#include <algorithm>

namespace {

constexpr std::uint64_t IntervalLength = IntervalSize;

std::string Text(std::uint64_t n)
{
    return std::to_string(n);
}

// Why the marker cannot be taken as it stands; empty when it can.
std::string MarkerFault(Cartella& folder, std::uint64_t& marker)
{
    numero read;
    if (const Esito status = folder.ReadMarker(read); !status.ok())
        return status.text();
    marker = read.toUnsigned();
    if (read > LastSievableMarker() + numero(IntervalSize))
        return MarkerFileName() + " segna " + Text(marker) + ", oltre l'ultimo intervallo che il crivello calcola";
    if (marker % IntervalLength != 0)
        return MarkerFileName() + " segna " + Text(marker) + ", che non è la fine di un milione";
    return {};
}

}  // namespace

bool StatoCartella::Sound() const
{
    return MarkerFault.empty() && MarkerWanted == 0 && Gaps.empty() && ToRedo.empty() && InTheWay.empty() &&
           DeadTemporaries.empty();
}

Esito JudgeFolder(SistemaFile& files, StatoCartella& state)
{
    state = StatoCartella();
    Cartella folder(files);
    // The marker first: a run creates its interval's record before it
    // moves the marker past it, and keeps it until its file is in place, so
    // the listing holds the record or the file of every interval up to it.
    state.MarkerFault = MarkerFault(folder, state.Marker);

    // Without it, no process of this machine is known: the lease judges all.
    IdProcesso me;
    files.ThisProcess(me);
    Ricognizione found;
    if (const Esito read = Survey(files, me, files.Now(), true, found); !read.ok())
        return Esito::failure("impossibile leggere la cartella", read);
    // Read again after the listing: files past it were there before it
    // moved, as runs move it before they write.
    numero after;
    const std::uint64_t latest =
        folder.ReadMarker(after).ok() ? std::max(state.Marker, after.toUnsigned()) : state.Marker;
    state.MarkerMissing = !found.MarkerPresent;
    state.InTheWay = found.InTheWay();
    state.DeadTemporaries = found.DeadTemporaries;
    state.PrimeFile = found.PrimeFile;
    state.ListFileCount = found.PrimeFile.empty() ? 0 : 1;
    state.ListBytes = found.PrimeFileBytes;

    std::vector<TrattoNumeri> covered;
    // The end of the last interval that a file or a record shows claimed,
    // which the marker must not stand below.
    std::uint64_t claimedEnd = 0;
    for (const auto& [m, interval] : found.Intervals) {
        const bool onTheMillions = m % IntervalLength == 0;
        const bool blocked = !interval.Blocked.empty();
        if (onTheMillions && (blocked || interval.Held() || interval.Listed))
            covered.push_back({m + 1, m + IntervalLength});
        // A record that blocks an interval is no run's, and shows nothing.
        if (onTheMillions && ((interval.Held() && !blocked) || interval.Listed))
            claimedEnd = std::max(claimedEnd, m + IntervalLength);
        if (interval.Listed) {
            ++state.ListFileCount;
            state.ListBytes += interval.ListBytes;
        }
        if (blocked) {
            continue;
        } else if (interval.Held()) {
            const std::string record = ClaimRecordName(numero::fromUnsigned(m), interval.Generations.back());
            (interval.OwnerGone ? state.ToRedo : state.InFlight)
                .push_back({m, record, interval.Owner, interval.Stamped});
        } else if (interval.Listed && !onTheMillions) {
            state.InTheWay.push_back(IntervalFileName(m) +
                                     ": non è il file di un intervallo della cartella, che ne comincia uno dopo "
                                     "ogni milione");
        } else if (interval.Listed) {
            if (m == 0)
                state.NonPrimeFile = true;
            else
                state.ListFiles.push_back({m, interval.ListBytes, interval.ListWritten});
        }
    }
    const auto first = found.Intervals.find(0);
    const bool firstTaken = first != found.Intervals.end() && (first->second.Held() || !first->second.Blocked.empty());
    state.FirstMillion = !firstTaken && (state.Marker > 0 || !state.PrimeFile.empty() || state.NonPrimeFile);

    if (!state.MarkerFault.empty())
        return Esito();
    if (claimedEnd > latest)
        state.MarkerWanted = claimedEnd;
    state.Gaps = Uncovered(covered, 4, std::max(state.Marker, state.MarkerWanted));
    return Esito();
}

std::vector<std::uint64_t> IntervalsHolding(const std::vector<TrattoNumeri>& gaps)
{
    std::vector<std::uint64_t> markers;
    for (const TrattoNumeri& gap : gaps)
        for (std::uint64_t m = (gap.First - 1) / IntervalLength * IntervalLength; m < gap.Last; m += IntervalLength)
            if (markers.empty() || markers.back() < m)
                markers.push_back(m);
    return markers;
}

std::vector<TrattoNumeri> Uncovered(std::vector<TrattoNumeri> covered, std::uint64_t from, std::uint64_t to)
{
    std::sort(covered.begin(), covered.end(),
              [](const TrattoNumeri& a, const TrattoNumeri& b) { return a.First < b.First; });
    std::vector<TrattoNumeri> gaps;
    std::uint64_t next = from;
    for (const TrattoNumeri& range : covered) {
        if (next > to)
            break;
        if (range.First > next)
            gaps.push_back({next, std::min(range.First - 1, to)});
        next = std::max(next, range.Last + 1);
    }
    if (next <= to)
        gaps.push_back({next, to});
    return gaps;
}
