#include "survey/stato_cartella.h"

#include "folder/cartella.h"
#include "folder/file_names.h"
#include "sizes/sizes.h"
#include "survey/ricognizione.h"

#include <algorithm>

namespace {

constexpr std::uint64_t IntervalLength = IntervalSize;

// Why the marker cannot be taken as it stands, as the claims refuse it;
// empty when it can.
std::string ReadMarkerFault(Cartella& folder, std::uint64_t& marker)
{
    numero read;
    if (const Esito status = folder.ReadMarker(read); !status.ok())
        return status.text();
    marker = read.toUnsigned();
    return MarkerFault(read);
}

IntervalloRegistrato Registered(const Intervallo& interval, const IntervalloCartella& entries)
{
    return {interval, interval.record(entries.Claim.Generations.back()), entries.Claim.Owner, entries.Claim.Stamped};
}

}  // namespace

bool StatoCartella::Faulty() const
{
    return !MarkerFault.empty() || MarkerWanted > 0 || !Gaps.empty() || !ToRedo.empty() || !Strays.empty() ||
           !DeadTemporaries.empty();
}

Esito JudgeFolder(SistemaFile& files, StatoCartella& state)
{
    state = StatoCartella();
    Cartella folder(files, {});
    // The marker first: a run creates its interval's record before it
    // moves the marker past it, and keeps it until its file is in place, so
    // the listing holds the record or the file of every interval up to it.
    state.MarkerFault = ReadMarkerFault(folder, state.Marker);

    // Without it, no process of this machine is known: the watch judges all.
    IdProcesso me;
    files.ThisProcess(me);
    Ricognizione found;
    if (const Esito read = Survey(files, me, found); !read.ok())
        return Esito::failure("impossibile leggere la cartella", read);
    // Read again after the listing: files past it were there before it
    // moved, as runs move it before they write.
    numero after;
    const std::uint64_t latest =
        folder.ReadMarker(after).ok() ? std::max(state.Marker, after.toUnsigned()) : state.Marker;
    state.MarkerMissing = !found.MarkerPresent;
    state.MarkerMoving = found.MarkerMoving;
    state.Strays = found.AllStrays();
    state.DeadTemporaries = found.DeadTemporaries;
    state.PrimeFile = found.PrimeFile;
    state.ListFileCount = found.PrimeFile.empty() ? 0 : 1;
    state.ListBytes = found.PrimeFileBytes;

    std::vector<TrattoNumeri> covered;
    // The end of the last interval that a file or a record of a run that is
    // gone shows claimed, which the marker must not stand below.
    std::uint64_t claimedEnd = 0;
    for (const auto& [interval, entries] : found.Intervals) {
        const std::uint64_t m = interval.marker().toUnsigned();
        const bool onTheMillions = interval.onTheMillions();
        const bool blocked = entries.Blocked();
        if (onTheMillions && (blocked || entries.Held() || entries.Listed))
            covered.push_back({m + 1, m + IntervalLength});
        if (onTheMillions && (entries.ToRedo() || entries.Listed))
            claimedEnd = std::max(claimedEnd, m + IntervalLength);
        if (entries.Listed) {
            ++state.ListFileCount;
            state.ListBytes += entries.ListBytes;
        }
        if (blocked) {
            continue;
        } else if (entries.Held()) {
            (entries.ToRedo() ? state.ToRedo : state.InFlight).push_back(Registered(interval, entries));
        } else if (entries.Listed && !onTheMillions) {
            state.Strays.push_back({interval.listFile(), "nessun intervallo comincia da " +
                                                             std::string(interval.first().toText().text()) +
                                                             " (ognuno comincia dopo un multiplo di un milione)"});
        } else if (entries.Listed) {
            if (interval.firstMillion())
                state.NonPrimeFile = true;
            else
                state.ListFiles.push_back({interval, entries.ListBytes, entries.ListWritten});
        }
    }
    const auto first = found.Intervals.find(Intervallo());
    const bool firstTaken =
        first != found.Intervals.end() && (first->second.Held() || first->second.Blocked());
    state.FirstMillion = !firstTaken && (state.Marker > 0 || !state.PrimeFile.empty() || state.NonPrimeFile);

    if (!state.MarkerFault.empty())
        return Esito();
    // A process moving the marker moves it past these too.
    if (claimedEnd > latest && !state.MarkerMoving)
        state.MarkerWanted = claimedEnd;
    state.Gaps = Uncovered(covered, 4, std::max(state.Marker, state.MarkerWanted));
    return Esito();
}

std::vector<Intervallo> IntervalsHolding(const std::vector<TrattoNumeri>& gaps)
{
    std::vector<Intervallo> intervals;
    for (const TrattoNumeri& gap : gaps)
        for (std::uint64_t m = (gap.First - 1) / IntervalLength * IntervalLength; m < gap.Last; m += IntervalLength)
            if (intervals.empty() || intervals.back().marker().toUnsigned() < m)
                intervals.push_back(Intervallo::afterMarker(m));
    return intervals;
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
