#include "folder/cartella.h"
#include "folder/disk_room.h"
#include "folder/file_formats.h"
#include "folder/file_names.h"
#include "folder/mount_table.h"
#include "folder/regola_proprietario.h"
#include "folder/ricognizione.h"
#include "folder/scheda_prenotazione.h"
#include "sizes/sizes.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <thread>

namespace {

// Runs that claim at once on a mount whose locks do not reach them all
// wait for each other's marker this many times at most, and no longer than
// this: a claim moves the marker within milliseconds of making its record.
constexpr int ClaimAttempts = 1000;
constexpr auto ClaimPatience = std::chrono::seconds(2);

// Held shared by each run while it makes a record, from its new file to
// its text.
std::shared_timed_mutex& RecordsInTheMaking()
{
    static std::shared_timed_mutex making;
    return making;
}

// Tries again at once a few times, then after pauses that grow.
void Pause(int attempt)
{
    constexpr int atOnce = 10;
    if (attempt < atOnce)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(1 << std::min(attempt - atOnce, 5)));
}

}  // namespace

Prenotazione& Prenotazione::operator=(Prenotazione&& other) noexcept
{
    if (this != &other) {
        Leave();
        Marker = other.Marker;
        Redone = other.Redone;
        Generation = other.Generation;
        Below = std::move(other.Below);
        RecordName = std::move(other.RecordName);
        Record = std::move(other.Record);
        Files = other.Files;
        Stamped = other.Stamped;
    }
    return *this;
}

void Prenotazione::Leave()
{
    if (Record == nullptr)
        return;
    // Marked in place, which needs no room on the disk. Should even that
    // fail, the record names this process, and the interval is done again
    // once the process ends.
    const std::string left = LeftRecordText();
    Record->Overwrite(0, left.data(), left.size());
    Record.reset();
}

void Prenotazione::KeepAlive()
{
    if (Record == nullptr)
        return;
    const auto now = Files->Now();
    // A clock set back starts the count again.
    if (now >= Stamped && now - Stamped < StampEvery)
        return;
    // A stamp that fails lets another machine do the interval too, once
    // the lease runs out; it writes the same files.
    Record->Touch();
    Stamped = now;
}

Esito Cartella::LockLeftBehind(const std::string& name, bool wait, std::unique_ptr<FileAperto>& file)
{
    if (const Esito opened = Files->OpenForUpdate(name, false, file); !opened.ok())
        return opened;
    if (const Esito locked = file->Lock(wait); !locked.ok())
        return locked;
    bool same = false;
    if (const Esito named = file->StillNamed(name, same); !named.ok())
        return named;
    return same ? Esito() : Esito::failure(name, Esito::Codice::NotFound);
}

Esito Cartella::Me(IdProcesso& me)
{
    if (const Esito known = Files->ThisProcess(me); !known.ok())
        return Esito::failure("impossibile sapere quale processo richiede l'intervallo", known);
    Writer = WriterMark(me);
    return Esito();
}

Esito Cartella::NewRecord(const std::string& name, const std::string& text, std::unique_ptr<FileAperto>& record)
{
    // The record takes its name whole, its text written and its lock held,
    // so that however its run ends, a record under that name never names
    // nobody, which only the lease could tell from a run just starting.
    for (int attempt = 0;; ++attempt) {
        std::shared_lock making(RecordsInTheMaking());
        std::string temporary;
        if (const Esito created = CreateTemporary(name, temporary, record); !created.ok())
            return Esito::failure("impossibile scrivere " + name, created);
        Esito status = record->Write(text.data(), text.size());
        making.unlock();
        if (status.ok())
            status = Files->Link(temporary, name);
        // A link whose answer a network file system lost may still have
        // taken effect.
        if (bool same = false; !status.ok() && record->StillNamed(name, same).ok() && same)
            status = Esito();
        Files->Remove(temporary);
        if (status.ok() || status.code() == Esito::Codice::Exists)
            return status;
        // A claim whose view of the folder lags took the new file for a
        // dead run's and removed it.
        if (!Went(status) || attempt > 0)
            return Esito::failure("impossibile scrivere " + name, status);
    }
}

Esito Cartella::NewClaim(numero marker, std::uint64_t generation, const IdProcesso& me, Prenotazione& claim)
{
    const std::string name = ClaimRecordName(marker, generation);
    std::unique_ptr<FileAperto> record;
    if (const Esito made = NewRecord(name, RecordText(me), record); !made.ok())
        return made;
    claim = Prenotazione();
    claim.Marker = marker;
    claim.Generation = generation;
    claim.RecordName = name;
    claim.Record = std::move(record);
    claim.Files = Files;
    claim.Stamped = Files->Now();
    return Esito();
}

Esito Cartella::TakeOver(numero marker, const std::vector<std::uint64_t>& generations, const IdProcesso& me,
                         std::chrono::system_clock::time_point now, Prenotazione& claim)
{
    const std::uint64_t generation = generations.back();
    const std::string name = ClaimRecordName(marker, generation);
    std::unique_ptr<FileAperto> record;
    // Judged again as it is taken: a record that goes, before it is opened
    // or while it is judged, was finished or taken over since the folder
    // was listed. A record made under its name meanwhile is judged in its
    // place.
    for (int attempt = 0;; ++attempt) {
        bool gone = false;
        char text[1024];
        std::size_t size = 0;
        Esito judged = Files->OpenForReading(name, false, record);
        if (judged.code() == Esito::Codice::NotFound)
            return Esito();
        if (judged.ok())
            judged = record->Read(text, sizeof text, size);
        if (judged.ok())
            judged = OwnerGone(*Files, *record, ParseRecord(std::string_view(text, size)), me, now, gone);
        if (Went(judged) && attempt == 0)
            continue;
        if (Went(judged))
            return Esito();
        if (!judged.ok())
            return Esito::failure("impossibile leggere " + name, judged);
        if (!gone || generation >= HighestGeneration)
            return Esito();
        break;
    }

    // Where locks reach every claim, only this one is here; where they do
    // not, several claims may have judged the same generation, and only
    // one of them creates the next.
    if (const Esito claimed = NewClaim(marker, generation + 1, me, claim); !claimed.ok())
        return claimed.code() == Esito::Codice::Exists ? Esito() : claimed;
    claim.Below = generations;
    // The generation judged is gone where another claim took the interval
    // over, or finished it, since it was judged: the generations below a
    // claim's own go, the lowest first, before its own. This claim is late,
    // and its own generation goes again.
    bool same = false;
    const Esito named = record->StillNamed(name, same);
    if (!named.ok() || !same) {
        Files->Remove(claim.RecordName);
        claim.Record.reset();
        claim = Prenotazione();
        return named.ok() || Went(named) ? Esito() : Esito::failure("impossibile leggere " + name, named);
    }
    claim.Redone = true;
    return Esito();
}

void Cartella::RemoveLowerGenerations(const Prenotazione& claim)
{
    for (const std::uint64_t generation : claim.Below)
        Files->Remove(ClaimRecordName(claim.Marker, generation));
}

Esito Cartella::CheckMount()
{
    Montaggio mount;
    const Esito found = Files->FolderMount(mount);
    if (found.code() == Esito::Codice::NotFound)
        return Esito::failure("la cartella di lavoro non esiste più");
    if (!found.ok())
        return Esito::failure("impossibile leggere la tabella dei mount", found);
    const RifiutoMontaggio refusal = MountRefusal(mount);
    if (refusal.How.empty())
        return Esito();
    const std::string why = refusal.NoLocks
                                ? "che rifiuta i blocchi dei file, per cui nessuna esecuzione potrebbe prendere un "
                                  "intervallo"
                                : "i cui blocchi non arrivano alle altre macchine che la condividono, per cui due "
                                  "esecuzioni potrebbero fare lo stesso intervallo";
    return Esito::failure("la cartella di lavoro sta su " + refusal.How + " (" + mount.Point + "), " + why + ": " +
                          refusal.Instead);
}

Esito Cartella::LockClaims(std::unique_ptr<FileAperto>& lock)
{
    // One claim at a time among all the runs that share the folder, where
    // the mount carries locks; the records keep claims apart where it
    // does not, and where the lock file is no file at all.
    const std::string lockName = ClaimLockFileName();
    const Esito opened = Files->OpenForUpdate(lockName, true, lock);
    if (opened.code() == Esito::Codice::NotRegular)
        return Esito();
    if (!opened.ok())
        return Esito::failure("impossibile aprire " + lockName, opened);
    // A lock held past the lease is held by a run stuck or gone, or a lock
    // that a network file system failed to let go of when its process died:
    // the claim goes on without it rather than wait for ever.
    auto since = Files->Now();
    for (int attempt = 0;; ++attempt) {
        const Esito locked = lock->Lock(false);
        if (locked.ok())
            return Esito();
        if (locked.code() != Esito::Codice::Busy)
            return Esito::failure("impossibile bloccare " + lockName, locked);
        // A clock set back starts the count again.
        const auto now = Files->Now();
        since = std::min(since, now);
        if (now - since > Lease) {
            lock.reset();
            return Esito();
        }
        Pause(attempt);
    }
}

Esito Cartella::RemoveDeadTemporaries()
{
    IdProcesso me;
    if (const Esito known = Me(me); !known.ok())
        return known;
    Ricognizione survey;
    if (const Esito read = Survey(*Files, me, Files->Now(), false, survey); !read.ok())
        return Esito::failure("impossibile leggere la cartella", read);
    for (const std::string& name : survey.DeadTemporaries)
        Files->Remove(name);
    return Esito();
}

Esito Cartella::ClaimInterval(numero highest, Prenotazione& claim)
{
    claim = Prenotazione();
    InTheWay.clear();
    if (const Esito mounted = CheckMount(); !mounted.ok())
        return mounted;
    std::unique_ptr<FileAperto> lock;
    if (const Esito locked = LockClaims(lock); !locked.ok())
        return locked;
    IdProcesso me;
    if (const Esito known = Me(me); !known.ok())
        return known;
    // The folder's time, by the clock that stamps its files, which is what
    // the records' stamps are measured against.
    std::chrono::system_clock::time_point now = Files->Now();
    if (lock != nullptr && lock->Touch().ok())
        lock->Modified(now);

    const auto survey = [&](Ricognizione& found) {
        const Esito read = Survey(*Files, me, now, false, found);
        return read.ok() ? read : Esito::failure("impossibile leggere la cartella", read);
    };
    Ricognizione found;
    if (const Esito read = survey(found); !read.ok())
        return read;
    InTheWay = found.InTheWay();
    for (const std::string& name : found.DeadTemporaries)
        Files->Remove(name);
    // Room for the interval's files before it is claimed: a run that would
    // fill the disk fails halfway, and its interval waits to be done again.
    std::uint64_t roomFor = 0;
    const auto room = [&](numero m) {
        const std::uint64_t bytes = ListFileBound(m.toUnsigned());
        if (bytes <= roomFor)
            return Esito();
        roomFor = bytes;
        const numero first = m == numero(0) ? numero(0) : m + numero(1);
        return CheckRoom(*Files, bytes,
                         "i file dell'intervallo " + std::string(first.toText().text()) + "  -  " +
                             (m + numero(IntervalSize)).toText().text());
    };
    // The interval after the marker, past those that entries no run made
    // block: they stay as they are, for the user to see to.
    const auto pastBlocked = [&](numero next) {
        while (next <= highest && found.Intervals.contains(next.toUnsigned()) &&
               !found.Intervals.at(next.toUnsigned()).Blocked.empty())
            next = next + numero(IntervalSize);
        return next;
    };
    const auto giveUp = std::chrono::steady_clock::now() + ClaimPatience;
    numero marker;
    for (int attempt = 0; attempt < ClaimAttempts && std::chrono::steady_clock::now() < giveUp; ++attempt) {
        if (const Esito read = ReadMarker(marker); !read.ok())
            return read;
        for (const auto& [m, interval] : found.Intervals) {
            if (!interval.ToRedo() || numero::fromUnsigned(m) > highest)
                continue;
            if (const Esito roomy = room(numero::fromUnsigned(m)); !roomy.ok())
                return roomy;
            if (const Esito taken = TakeOver(numero::fromUnsigned(m), interval.Generations, me, now, claim);
                !taken.ok())
                return taken;
            if (claim.Record != nullptr)
                break;
        }
        if (claim.Record != nullptr) {
            // A run that ended between writing its record and the marker.
            Esito moved = ReadMarker(marker);
            if (moved.ok() && marker == claim.Marker)
                moved = WriteMarker(marker + numero(IntervalSize));
            if (!moved.ok()) {
                claim = Prenotazione();
                return moved;
            }
            // The marker is past the interval: a late run that makes its
            // first generation again sees that and drops it.
            RemoveLowerGenerations(claim);
            return moved;
        }

        const numero next = pastBlocked(marker);
        if (next > highest)
            return Esito::failure(MarkerFileName() + " segna " + marker.toText().text() +
                                      (highest < LastSievableMarker()
                                           ? ": nessun intervallo da richiedere fino all'obiettivo"
                                           : ": l'intervallo successivo è oltre la portata del crivello"),
                                  Esito::Codice::Reached);
        if (const Esito roomy = room(next); !roomy.ok())
            return roomy;
        const Esito claimed = NewClaim(next, 0, me, claim);
        if (claimed.ok()) {
            // The marker read before may be old by now: the record of an
            // interval finished since then was gone.
            numero current;
            Esito moved = ReadMarker(current);
            if (moved.ok() && !(current == marker)) {
                Files->Remove(claim.RecordName);
                claim.Record.reset();
                continue;
            }
            // The record must outlast a power cut before the marker moves
            // past it.
            if (moved.ok())
                moved = Files->SyncFolder("");
            if (moved.ok())
                moved = WriteMarker(next + numero(IntervalSize));
            if (!moved.ok()) {
                // A marker write may fail after it took effect. Where the
                // marker still stands here, the record goes, as if never
                // made; where it moved or cannot be told, the record stays
                // as left, and the next claim does the interval.
                if (numero after; ReadMarker(after).ok() && after == marker) {
                    Files->Remove(claim.RecordName);
                    claim.Record.reset();
                }
                claim = Prenotazione();
            }
            return moved;
        }
        if (claimed.code() != Esito::Codice::Exists)
            return claimed;
        // Another run's record, which the listing did not show yet: as a
        // shared folder's listing may lag behind, or as another claim
        // made it since and is about to move the marker.
        Pause(attempt);
        if (const Esito read = survey(found); !read.ok())
            return read;
    }
    // A marker that stays behind an interval a live run holds was set back
    // while it ran: passing that interval by could leave it undone, should
    // the run be a claim that is about to move the marker after all.
    if (const auto next = found.Intervals.find(pastBlocked(marker).toUnsigned());
        next != found.Intervals.end() && next->second.InFlight())
        return Esito::failure(MarkerFileName() + " segna " + marker.toText().text() +
                               ", ma l'intervallo dopo è già in corso: ultimo.txt è rimasto indietro, e --ripara "
                               "lo rimette a posto");
    return Esito::failure("impossibile richiedere un intervallo: troppe esecuzioni lo richiedono insieme");
}

Esito Cartella::Finish(Prenotazione& claim)
{
    // Below its own, which stands for the interval until the others are
    // gone.
    RemoveLowerGenerations(claim);
    const std::string name = claim.RecordName;
    const Esito removed = Files->Remove(name);
    if (!removed.ok())
        return Esito::failure("impossibile cancellare " + name, removed);
    // Closed after the record is gone, so that its lock is never free
    // while its name still stands.
    claim.Record.reset();
    claim = Prenotazione();
    return Esito();
}

void Cartella::StopMakingRecords()
{
    // Never let go: the process ends.
    static std::once_flag stopped;
    std::call_once(stopped, [] { (void)RecordsInTheMaking().try_lock_for(std::chrono::seconds(1)); });
}

bool Cartella::WaitForFirstMillion()
{
    std::unique_ptr<FileAperto> record;
    return LockLeftBehind(ClaimRecordName(numero(0)), true, record).ok();
}
