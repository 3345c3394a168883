#include "claims/prenotazioni.h"

#include "claims/scheda_prenotazione.h"
#include "folder/file_names.h"
#include "sizes/sizes.h"

#include <algorithm>

namespace {

// Claims that meet the records of others claiming at once move on past
// them, this many times at most: each meeting is another run's claim.
constexpr int ClaimAttempts = 1000;

numero Intervals(numero count)
{
    return count * numero(IntervalSize);
}

// The marker after the last interval that the sieve computes, on the
// millions as every marker a claim looks at, so that the halving steps
// between two of them always meet.
numero BeyondTheReach()
{
    numero remainder;
    return (LastSievableMarker().divide(numero(IntervalSize), remainder) + numero(1)) * numero(IntervalSize);
}

void Tell(std::vector<VoceEstranea>& strays, const VoceEstranea& stray)
{
    if (!stray.Name.empty() && std::none_of(strays.begin(), strays.end(),
                                            [&](const VoceEstranea& told) { return told.Name == stray.Name; }))
        strays.push_back(stray);
}

}  // namespace

Esito Prenotazioni::Ready()
{
    if (!Known.ok())
        return Known;
    if (const Esito mounted = CheckMount(); !mounted.ok())
        return mounted;
    // The records' folder, which the first claim in a folder makes; should
    // a user remove it later, a new record makes it again.
    if (RecordsFolderMade)
        return Esito();
    const Esito made = Seam->MakeFolder(RecordsFolderName());
    RecordsFolderMade = made.ok() || made.code() == Esito::Codice::Exists;
    return RecordsFolderMade ? Esito() : Esito::failure("impossibile creare " + RecordsFolderName(), made);
}

Esito Prenotazioni::ReadMarkerToClaim(numero& marker)
{
    if (const Esito read = WorkFolder.ReadMarker(marker); !read.ok())
        return read;
    // Files of intervals off the millions would be no interval of the
    // folder, for the check and for later runs alike.
    const std::string fault = MarkerFault(marker);
    return fault.empty() ? Esito() : Esito::failure(fault);
}

Esito Prenotazioni::NewClaim(const Intervallo& interval, std::uint64_t generation, Prenotazione& claim)
{
    const std::string name = interval.record(generation);
    const std::string text = RecordText(Me);
    std::unique_ptr<FileAperto> record;
    if (const Esito made = NewRecord(name, text, record); !made.ok())
        return made;
    claim = Prenotazione();
    claim.Interval = interval;
    claim.Generation = generation;
    claim.RecordName = name;
    claim.Record = std::move(record);
    claim.Files = Seam;
    claim.Stamped = Seam->Monotonic();
    Watch.Made(name, claim.Stamped);
    claim.CountAt = text.size() - CountLine(0).size();
    return Esito();
}

Esito Prenotazioni::Taken(const Intervallo& interval, const RichiesteInCorso* records, bool& taken,
                          VoceEstranea& stray)
{
    taken = true;
    if (records != nullptr && records->Held(interval)) {
        stray = records->Intervals.at(interval).Stray;
        return Esito();
    }
    VoceCartella entry;
    Esito looked = Seam->Look(interval.listFile(), entry);
    if (looked.ok()) {
        if (entry.Kind == VoceCartella::Tipo::Folder)
            stray = {interval.listFile(), "non è un file regolare"};
        return Esito();
    }
    if (looked.code() != Esito::Codice::NotFound)
        return Esito::failure("impossibile leggere la cartella di lavoro", looked);
    // A record made since the records' folder was listed, which only a run
    // makes where it holds what no run wrote.
    const std::string record = interval.record();
    if (records != nullptr) {
        looked = Seam->Look(record, entry);
        taken = looked.code() != Esito::Codice::NotFound;
        if (looked.ok() && entry.Kind != VoceCartella::Tipo::Regular)
            stray = {record, "non è un file regolare"};
        return looked.ok() || !taken ? Esito() : Esito::failure("impossibile leggere " + record, looked);
    }
    std::unique_ptr<FileAperto> file;
    Osservatore::Vista seen;
    SchedaPrenotazione text;
    looked = ReadRecord(*Seam, record, file, seen, text);
    taken = looked.code() != Esito::Codice::NotFound;
    if (looked.code() == Esito::Codice::NotRegular || (looked.ok() && text.Garbled()))
        stray = {record, looked.ok() ? "non è una richiesta scritta da un'esecuzione" : "non è un file regolare"};
    return looked.ok() || !taken || !stray.Name.empty() ? Esito()
                                                        : Esito::failure("impossibile leggere " + record, looked);
}

Esito Prenotazioni::FirstFree(const Intervallo& from, const RichiesteInCorso* records, bool passStrays,
                              Intervallo& free, std::vector<VoceEstranea>& strays)
{
    const numero end = BeyondTheReach();
    bool taken = false;
    VoceEstranea stray;
    const auto look = [&](const numero& marker) {
        stray = VoceEstranea();
        const Esito looked = Taken(Intervallo(marker), records, taken, stray);
        Tell(strays, stray);
        taken = taken && (passStrays || stray.Name.empty());
        return looked;
    };
    if (const Esito looked = look(from.marker()); !looked.ok() || !taken || !(from.marker() < end)) {
        free = from;
        return looked;
    }
    // The intervals up to a free one are all taken where the marker is
    // where the claims left it: the steps double from the marker, and then
    // halve back to the first free interval.
    numero low = from.marker();
    numero high = low;
    for (numero step = 1; taken && high < end; step = step * numero(2)) {
        low = high;
        // Compared in intervals: a step's numbers past the end could leave
        // the number type.
        numero remainder;
        const numero left = (end - low).divide(numero(IntervalSize), remainder);
        high = step < left ? low + Intervals(step) : end;
        if (const Esito looked = look(high); !looked.ok())
            return looked;
    }
    if (taken) {
        free = Intervallo(end);
        return Esito();
    }
    while (low + numero(IntervalSize) < high) {
        numero remainder;
        const numero steps = (high - low).divide(numero(IntervalSize), remainder).divide(numero(2), remainder);
        const numero middle = low + Intervals(steps);
        if (const Esito looked = look(middle); !looked.ok())
            return looked;
        (taken ? low : high) = middle;
    }
    free = Intervallo(high);
    return Esito();
}

Esito Prenotazioni::ClaimNew(const Intervallo& interval, const RichiesteInCorso& records, Prenotazione& claim)
{
    Prenotazione made;
    if (const Esito created = NewClaim(interval, 0, made); !created.ok())
        return created.code() == Esito::Codice::Exists ? Esito() : created;
    // Written meanwhile: its run finished it between the look and the
    // record.
    VoceCartella listed;
    if (const Esito looked = Seam->Look(interval.listFile(), listed); looked.code() != Esito::Codice::NotFound) {
        Seam->Remove(made.RecordName);
        made.Record.reset();
        return looked.ok() ? Esito() : Esito::failure("impossibile leggere " + interval.listFile(), looked);
    }
    claim = std::move(made);
    // A marker left to a process that is moving it on is no failure: that
    // one or the next claim moves it past this interval, once the record
    // outlasts a power cut.
    if (const Esito moved = MoveMarker(interval.last(), &records); !moved.ok() && moved.code() != Esito::Codice::Busy) {
        claim = Prenotazione();
        return moved;
    }
    return Esito();
}

Esito Prenotazioni::ClaimNext(numero marker, const RichiesteInCorso& records, const Intervallo& highest,
                              Prenotazione& claim, std::vector<VoceEstranea>& strays)
{
    Intervallo next(marker);
    for (int attempt = 0; attempt < ClaimAttempts; ++attempt) {
        Intervallo free;
        if (const Esito found = FirstFree(next, &records, true, free, strays); !found.ok())
            return found;
        if (highest < free)
            return PassTaken(marker, records);
        if (const Esito roomy = CheckRoom(free); !roomy.ok())
            return roomy;
        if (const Esito claimed = ClaimNew(free, records, claim); !claimed.ok() || claim.Held())
            return claimed;
        // Another run's record, or its file: it claimed the interval since
        // the look, and moved the marker on as soon as it held it, as did
        // those that claimed after it. The next look starts from there,
        // rather than at each of their intervals in turn.
        numero now;
        if (const Esito read = ReadMarkerToClaim(now); !read.ok())
            return read;
        next = free.next() < Intervallo(now) ? Intervallo(now) : free.next();
    }
    return Esito::failure("impossibile richiedere un intervallo: troppe esecuzioni lo richiedono insieme");
}

// Nothing is left to claim up to the goal: the marker goes past the intervals
// taken after it, should a writer that read it before another wrote it have
// set it back where locks do not keep writers apart. Not past a stray, which
// only a claim beyond it passes.
Esito Prenotazioni::PassTaken(numero marker, const RichiesteInCorso& records)
{
    Intervallo reached;
    std::vector<VoceEstranea> strays;
    if (const Esito found = FirstFree(Intervallo(marker), &records, false, reached, strays); !found.ok())
        return found;
    if (!(marker < reached.marker()))
        return Esito();
    const Esito moved = MoveMarker(reached.marker(), &records);
    return moved.ok() || moved.code() == Esito::Codice::Busy ? Esito() : moved;
}

Esito Prenotazioni::TakeOver(const Intervallo& interval, const RichiesteInCorso& records,
                             const IntervalloRichiesto& claimed, Prenotazione& claim)
{
    const std::uint64_t generation = claimed.Generations.back();
    const std::string judged = interval.record(generation);
    // Where locks reach every claim, only this one is here; where they do
    // not, several claims may have judged the same generation, and only
    // one of them creates the next.
    Prenotazione next;
    if (const Esito made = NewClaim(interval, generation + 1, next); !made.ok())
        return made.code() == Esito::Codice::Exists ? Esito() : made;
    // The generation judged is gone where another claim took the interval
    // over, or finished it, since the listing: this claim is late, and its
    // own generation goes again. Read, not looked at: a mount's caches may
    // show for a while a name that another client removed, and only a read
    // asks the file's server.
    std::unique_ptr<FileAperto> standing;
    char first = 0;
    std::size_t got = 0;
    Esito still = Seam->OpenForReading(judged, false, standing);
    if (still.ok())
        still = standing->Read(&first, 1, got);
    if (!still.ok()) {
        Seam->Remove(next.RecordName);
        next.Record.reset();
        return Went(still) ? Esito() : Esito::failure("impossibile leggere " + judged, still);
    }
    next.Below = claimed.Generations;
    next.Redone = true;
    claim = std::move(next);
    // A run that ended between making its record and moving the marker.
    if (const Esito moved = MoveMarker(interval.last(), &records); !moved.ok() && moved.code() != Esito::Codice::Busy) {
        claim = Prenotazione();
        return moved;
    }
    return Esito();
}

Esito Prenotazioni::TakeOverLowest(const RichiesteInCorso& records, const Intervallo& highest, Prenotazione& claim)
{
    for (const auto& [interval, claimed] : records.Intervals) {
        if (highest < interval)
            break;
        if (!claimed.ToRedo() || claimed.Generations.back() >= HighestGeneration)
            continue;
        if (const Esito roomy = CheckRoom(interval); !roomy.ok())
            return roomy;
        if (const Esito taken = TakeOver(interval, records, claimed, claim); !taken.ok() || claim.Held())
            return taken;
    }
    return Esito();
}

Esito Prenotazioni::Claim(const RichiestaIntervallo& request, Prenotazione& claim, std::vector<VoceEstranea>& strays)
{
    const Esito claimed = ClaimInFolder(request, claim, strays);
    if (claimed.ok() || claimed.code() == Esito::Codice::Reached || claimed.code() == Esito::Codice::Pending)
        return claimed;
    // A folder removed under the runs fails whichever step comes first.
    if (Montaggio mount; Seam->FolderMount(mount).code() == Esito::Codice::NotFound)
        return Esito::failure("la cartella di lavoro non esiste più");
    return claimed;
}

Esito Prenotazioni::ClaimInFolder(const RichiestaIntervallo& request, Prenotazione& claim,
                                  std::vector<VoceEstranea>& strays)
{
    claim = Prenotazione();
    strays.clear();
    if (const Esito ready = Ready(); !ready.ok())
        return ready;
    numero marker;
    if (const Esito read = ReadMarkerToClaim(marker); !read.ok())
        return read;
    RichiesteInCorso records;
    if (const Esito read = ReadRecords(*Seam, Me, Watch, records); !read.ok())
        return read.code() == Esito::Codice::NotRegular
                   ? Esito::failure(RecordsFolderName() + " non è una cartella")
                   : Esito::failure("impossibile leggere " + RecordsFolderName(), read);
    for (const auto& [interval, claimed] : records.Intervals)
        Tell(strays, claimed.Stray);
    for (const VoceEstranea& entry : records.Strays)
        Tell(strays, entry);
    for (const std::string& name : records.DeadTemporaries)
        Seam->Remove(name);

    const Intervallo highest(request.Highest);
    if (const Esito taken = TakeOverLowest(records, highest, claim); !taken.ok() || claim.Held())
        return taken;
    if (!request.RedoOnly)
        if (const Esito claimed = ClaimNext(marker, records, highest, claim, strays); !claimed.ok() || claim.Held())
            return claimed;
    const std::string says = MarkerFileName() + " segna " + marker.toText().text();
    if (!request.RedoOnly && records.UndecidedUpTo(highest))
        return Esito::failure(says + ": gli intervalli che restano fino all'obiettivo sono ancora in corso",
                              Esito::Codice::Pending);
    if (request.RedoOnly)
        return Esito::failure(says + ": nessun intervallo da rifare", Esito::Codice::Reached);
    return Esito::failure(says + (request.Highest < LastSievableMarker()
                                      ? ": nessun intervallo da richiedere fino all'obiettivo"
                                      : ": l'intervallo successivo è oltre la portata del crivello"),
                          Esito::Codice::Reached);
}
