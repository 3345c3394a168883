#include "folder/cartella.h"
#include "folder/file_names.h"
#include "folder/mount_table.h"
#include "folder/scheda_prenotazione.h"
#include "sizes/sizes.h"

#include <algorithm>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A run takes well under a second, seldom more than a few: the record is
// stamped every ten seconds while it works. Another machine takes the
// interval over once the record's lock is free and its stamp is two minutes
// old: time for a client stalled on its server, and for clocks of clients
// that stamp with their own time and differ by up to a minute and a half.
constexpr auto StampEvery = 10s;
constexpr auto Lease = 2min;

// Runs that claim at once on a mount whose locks do not reach them all
// wait for each other's marker this many times at most.
constexpr int ClaimAttempts = 1000;

}  // namespace

Prenotazione& Prenotazione::operator=(Prenotazione&& other) noexcept
{
    if (this != &other) {
        Leave();
        Marker = other.Marker;
        Redone = other.Redone;
        Generation = other.Generation;
        RecordName = std::move(other.RecordName);
        Record = std::move(other.Record);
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
    Record->Overwrite(left.data(), left.size());
    Record.reset();
}

void Prenotazione::KeepAlive()
{
    if (Record == nullptr || std::chrono::steady_clock::now() - Stamped < StampEvery)
        return;
    // A stamp that fails lets another machine do the interval too, once
    // the lease runs out; it writes the same files.
    Record->Touch();
    Stamped = std::chrono::steady_clock::now();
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

Esito Cartella::OwnerGone(FileAperto& record, const IdProcesso& me, FileAperto& lock, bool& gone)
{
    gone = false;
    char text[1024];
    std::size_t size = 0;
    if (const Esito read = record.Read(text, sizeof text, size); !read.ok())
        return read;
    const SchedaPrenotazione recorded = ParseRecord(std::string_view(text, size));
    const IdProcesso& owner = recorded.Owner;
    if (recorded.Left) {
        gone = true;
        return Esito();
    }
    const bool here =
        recorded.Named && owner.Host == me.Host && owner.Boot == me.Boot && owner.PidSpace == me.PidSpace;
    if (here) {
        bool running = false;
        if (const Esito asked = Files->Running(owner, running); !asked.ok() || running)
            return asked;
    }
    // Its owner still holds its lock, wherever it runs, where the mount
    // carries locks: the lock also tells of a process of this machine that
    // the system hides, as it hides other users' processes.
    const Esito locked = record.Lock(false);
    if (locked.code() == Esito::Codice::Busy)
        return Esito();
    if (!locked.ok())
        return locked;
    // This machine, now, after a boot or in another container: its lock
    // alone tells.
    if (recorded.Named && owner.Host == me.Host) {
        gone = true;
        return Esito();
    }
    // Both times by the file system's clock.
    std::chrono::system_clock::time_point stamped;
    std::chrono::system_clock::time_point now;
    Esito status = record.Modified(stamped);
    if (status.ok())
        status = lock.Touch();
    if (status.ok())
        status = lock.Modified(now);
    gone = status.ok() && now - stamped > Lease;
    return status;
}

Esito Cartella::NewClaim(numero marker, std::uint64_t generation, const IdProcesso& me, Prenotazione& claim)
{
    const std::string name = ClaimRecordName(marker, generation);
    const std::string text = RecordText(me);
    std::unique_ptr<FileAperto> record;
    // The record takes its name whole, its owner written and its lock held,
    // so that however its run ends, a record under that name never names
    // nobody, which only the lease could tell from a run just starting.
    for (int attempt = 0;; ++attempt) {
        std::string temporary;
        if (const Esito created = CreateTemporary(name, temporary, record); !created.ok())
            return Esito::failure("impossibile scrivere " + name, created);
        Esito status = record->Write(text.data(), text.size());
        if (status.ok())
            status = Files->Link(temporary, name);
        // A link whose answer a network file system lost may still have
        // taken effect.
        if (bool same = false; !status.ok() && record->StillNamed(name, same).ok() && same)
            status = Esito();
        Files->Remove(temporary);
        if (status.ok())
            break;
        if (status.code() == Esito::Codice::Exists)
            return status;
        // A claim through another mount, whose locks do not reach this one,
        // took the new file for a dead run's and removed it.
        if (!Went(status) || attempt > 0)
            return Esito::failure("impossibile scrivere " + name, status);
    }
    claim = Prenotazione();
    claim.Marker = marker;
    claim.Generation = generation;
    claim.RecordName = name;
    claim.Record = std::move(record);
    claim.Stamped = std::chrono::steady_clock::now();
    return Esito();
}

Esito Cartella::TakeOver(numero marker, std::uint64_t generation, const IdProcesso& me, FileAperto& lock,
                         Prenotazione& claim)
{
    const std::string name = ClaimRecordName(marker, generation);
    std::unique_ptr<FileAperto> record;
    bool gone = false;
    // A record that goes, before it is opened or while it is judged, was
    // finished or taken over since the folder was listed. A record made
    // under its name meanwhile is judged in its place.
    for (int attempt = 0;; ++attempt) {
        Esito judged = Files->OpenForUpdate(name, false, record);
        if (judged.code() == Esito::Codice::NotFound)
            return Esito();
        if (judged.ok())
            judged = OwnerGone(*record, me, lock, gone);
        if (Went(judged) && attempt == 0)
            continue;
        if (Went(judged))
            return Esito();
        if (!judged.ok())
            return Esito::failure("impossibile leggere " + name, judged);
        if (!gone)
            return Esito();
        break;
    }

    // Where locks reach every claim, only this one is here; where they do
    // not, several claims may have judged the same generation, and only
    // one of them creates the next.
    if (const Esito claimed = NewClaim(marker, generation + 1, me, claim); !claimed.ok())
        return claimed.code() == Esito::Codice::Exists ? Esito() : claimed;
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

Esito Cartella::TakeOverLowest(const std::vector<std::string>& names, const IdProcesso& me, FileAperto& lock,
                               Prenotazione& claim)
{
    std::vector<std::pair<numero, std::uint64_t>> records;
    for (const std::string& name : names) {
        numero marker;
        std::uint64_t generation = 0;
        if (ParseClaimRecordName(name, marker, generation))
            records.emplace_back(marker, generation);
    }
    // Each interval's highest generation first among its own.
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
        return a.first < b.first || (a.first == b.first && a.second > b.second);
    });
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& [marker, generation] = records[i];
        if (i > 0 && records[i - 1].first == marker)
            continue;
        if (const Esito taken = TakeOver(marker, generation, me, lock, claim); !taken.ok() || claim.Record != nullptr)
            return taken;
    }
    return Esito();
}

void Cartella::RemoveLowerGenerations(const Prenotazione& claim)
{
    for (std::uint64_t generation = 0; generation < claim.Generation; ++generation)
        Files->Remove(ClaimRecordName(claim.Marker, generation));
}

void Cartella::RemoveDeadTemporaries(const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        if (!IsTemporaryName(name))
            continue;
        if (std::unique_ptr<FileAperto> file; LockLeftBehind(name, false, file).ok())
            Files->Remove(name);
    }
}

Esito Cartella::CheckMount()
{
    Montaggio mount;
    const Esito found = Files->FolderMount(mount);
    if (found.code() == Esito::Codice::NotFound)
        return Esito::failure("la cartella di lavoro non esiste piu'");
    if (!found.ok())
        return Esito::failure("impossibile leggere la tabella dei mount", found);
    const std::string how = LocksKeptToEachClient(mount);
    if (how.empty())
        return Esito();
    return Esito::failure("la cartella di lavoro sta su " + how + " (" + mount.Point +
                           "), i cui blocchi non arrivano alle altre macchine che la condividono, per cui due "
                           "esecuzioni potrebbero fare lo stesso intervallo: usare NFSv4, CephFS o GlusterFS");
}

Esito Cartella::ClaimInterval(numero highest, Prenotazione& claim)
{
    claim = Prenotazione();
    if (const Esito mounted = CheckMount(); !mounted.ok())
        return mounted;
    // One claim at a time among all the runs that share the folder, where
    // the mount carries locks; the records keep claims apart where it
    // does not.
    const std::string lockName = ClaimLockFileName();
    std::unique_ptr<FileAperto> lock;
    if (const Esito opened = Files->OpenForUpdate(lockName, true, lock); !opened.ok())
        return Esito::failure("impossibile aprire " + lockName, opened);
    if (const Esito locked = lock->Lock(true); !locked.ok())
        return Esito::failure("impossibile bloccare " + lockName, locked);
    IdProcesso me;
    if (const Esito known = Files->ThisProcess(me); !known.ok())
        return Esito::failure("impossibile sapere quale processo richiede l'intervallo", known);

    std::vector<std::string> names;
    if (const Esito listed = Files->List(names); !listed.ok())
        return Esito::failure("impossibile leggere la cartella", listed);
    RemoveDeadTemporaries(names);
    for (int attempt = 0; attempt < ClaimAttempts; ++attempt) {
        numero marker;
        if (const Esito read = ReadMarker(marker); !read.ok())
            return read;
        if (const Esito taken = TakeOverLowest(names, me, *lock, claim); !taken.ok())
            return taken;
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

        if (marker > highest)
            return Esito::failure(MarkerFileName() + " segna " + marker.toText().text() +
                                   ": l'intervallo successivo e' oltre la portata del crivello");
        const Esito claimed = NewClaim(marker, 0, me, claim);
        if (claimed.ok()) {
            // The marker read before may be old by now: the record of an
            // interval finished since then was gone.
            numero now;
            Esito moved = ReadMarker(now);
            if (moved.ok() && !(now == marker)) {
                Files->Remove(claim.RecordName);
                claim.Record.reset();
                continue;
            }
            // The record must outlast a power cut before the marker moves
            // past it.
            if (moved.ok())
                moved = Files->SyncFolder();
            if (moved.ok())
                moved = WriteMarker(marker + numero(IntervalSize));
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
        // made it since.
        std::this_thread::yield();
        if (const Esito listed = Files->List(names); !listed.ok())
            return Esito::failure("impossibile leggere la cartella", listed);
    }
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

bool Cartella::WaitForFirstMillion()
{
    std::unique_ptr<FileAperto> record;
    return LockLeftBehind(ClaimRecordName(numero(0)), true, record).ok();
}
