#include "folder/claim_record.h"
#include "folder/file_names.h"
#include "folder/folder.h"
#include "folder/mount_table.h"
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
constexpr auto stampEvery = 10s;
constexpr auto lease = 2min;

// Runs that claim at once on a mount whose locks do not reach them all
// wait for each other's marker this many times at most.
constexpr int claimAttempts = 1000;

}  // namespace

Claim& Claim::operator=(Claim&& other) noexcept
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

void Claim::Leave()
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

void Claim::KeepAlive()
{
    if (Record == nullptr || std::chrono::steady_clock::now() - Stamped < stampEvery)
        return;
    // A stamp that fails lets another machine do the interval too, once
    // the lease runs out; it writes the same files.
    Record->Touch();
    Stamped = std::chrono::steady_clock::now();
}

Status Folder::LockLeftBehind(const std::string& name, bool wait, std::unique_ptr<File>& file)
{
    if (const Status opened = Files->OpenForUpdate(name, false, file); !opened.ok())
        return opened;
    if (const Status locked = file->Lock(wait); !locked.ok())
        return locked;
    bool same = false;
    if (const Status named = file->StillNamed(name, same); !named.ok())
        return named;
    return same ? Status() : Status::Failure(name, Status::Code::notFound);
}

Status Folder::OwnerGone(File& record, const ProcessId& me, File& lock, bool& gone)
{
    gone = false;
    char text[1024];
    std::size_t size = 0;
    if (const Status read = record.Read(text, sizeof text, size); !read.ok())
        return read;
    const ClaimRecord recorded = ParseRecord(std::string_view(text, size));
    const ProcessId& owner = recorded.Owner;
    if (recorded.Left) {
        gone = true;
        return Status();
    }
    const bool here =
        recorded.Named && owner.Host == me.Host && owner.Boot == me.Boot && owner.PidSpace == me.PidSpace;
    if (here) {
        bool running = false;
        if (const Status asked = Files->Running(owner, running); !asked.ok() || running)
            return asked;
    }
    // Its owner still holds its lock, wherever it runs, where the mount
    // carries locks: the lock also tells of a process of this machine that
    // the system hides, as it hides other users' processes.
    const Status locked = record.Lock(false);
    if (locked.code() == Status::Code::busy)
        return Status();
    if (!locked.ok())
        return locked;
    // This machine, now, after a boot or in another container: its lock
    // alone tells.
    if (recorded.Named && owner.Host == me.Host) {
        gone = true;
        return Status();
    }
    // Both times by the file system's clock.
    std::chrono::system_clock::time_point stamped;
    std::chrono::system_clock::time_point now;
    Status status = record.Modified(stamped);
    if (status.ok())
        status = lock.Touch();
    if (status.ok())
        status = lock.Modified(now);
    gone = status.ok() && now - stamped > lease;
    return status;
}

Status Folder::NewClaim(numero marker, std::uint64_t generation, const ProcessId& me, Claim& claim)
{
    const std::string name = ClaimRecordName(marker, generation);
    std::unique_ptr<File> record;
    Status status = Files->CreateNew(name, record);
    if (!status.ok())
        return status.code() == Status::Code::exists ? status : Status::Failure("impossibile scrivere " + name, status);
    const std::string text = RecordText(me);
    status = record->Write(text.data(), text.size());
    // Only a run that waits for the first million may hold it, and briefly.
    if (status.ok())
        status = record->Lock(true);
    if (!status.ok()) {
        Files->Remove(name);
        return Status::Failure("impossibile scrivere " + name, status);
    }
    claim = Claim();
    claim.Marker = marker;
    claim.Generation = generation;
    claim.RecordName = name;
    claim.Record = std::move(record);
    claim.Stamped = std::chrono::steady_clock::now();
    return Status();
}

Status Folder::TakeOver(numero marker, std::uint64_t generation, const ProcessId& me, File& lock, Claim& claim)
{
    const std::string name = ClaimRecordName(marker, generation);
    std::unique_ptr<File> record;
    bool gone = false;
    // A record that goes, before it is opened or while it is judged, was
    // finished or taken over since the folder was listed. A record made
    // under its name meanwhile is judged in its place.
    for (int attempt = 0;; ++attempt) {
        Status judged = Files->OpenForUpdate(name, false, record);
        if (judged.code() == Status::Code::notFound)
            return Status();
        if (judged.ok())
            judged = OwnerGone(*record, me, lock, gone);
        if (Went(judged) && attempt == 0)
            continue;
        if (Went(judged))
            return Status();
        if (!judged.ok())
            return Status::Failure("impossibile leggere " + name, judged);
        if (!gone)
            return Status();
        break;
    }

    // Where locks reach every claim, only this one is here; where they do
    // not, several claims may have judged the same generation, and only
    // one of them creates the next.
    if (const Status claimed = NewClaim(marker, generation + 1, me, claim); !claimed.ok())
        return claimed.code() == Status::Code::exists ? Status() : claimed;
    // The generation judged is gone where another claim took the interval
    // over, or finished it, since it was judged: the generations below a
    // claim's own go, the lowest first, before its own. This claim is late,
    // and its own generation goes again.
    bool same = false;
    const Status named = record->StillNamed(name, same);
    if (!named.ok() || !same) {
        Files->Remove(claim.RecordName);
        claim.Record.reset();
        claim = Claim();
        return named.ok() || Went(named) ? Status() : Status::Failure("impossibile leggere " + name, named);
    }
    claim.Redone = true;
    return Status();
}

Status Folder::TakeOverLowest(const std::vector<std::string>& names, const ProcessId& me, File& lock, Claim& claim)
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
        if (const Status taken = TakeOver(marker, generation, me, lock, claim); !taken.ok() || claim.Record != nullptr)
            return taken;
    }
    return Status();
}

void Folder::RemoveLowerGenerations(const Claim& claim)
{
    for (std::uint64_t generation = 0; generation < claim.Generation; ++generation)
        Files->Remove(ClaimRecordName(claim.Marker, generation));
}

void Folder::RemoveDeadTemporaries(const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        if (!IsTemporaryName(name))
            continue;
        if (std::unique_ptr<File> file; LockLeftBehind(name, false, file).ok())
            Files->Remove(name);
    }
}

Status Folder::CheckMount()
{
    Mount mount;
    const Status found = Files->FolderMount(mount);
    if (found.code() == Status::Code::notFound)
        return Status::Failure("la cartella di lavoro non esiste piu'");
    if (!found.ok())
        return Status::Failure("impossibile leggere la tabella dei mount", found);
    const std::string how = LocksKeptToEachClient(mount);
    if (how.empty())
        return Status();
    return Status::Failure("la cartella di lavoro sta su " + how + " (" + mount.Point +
                           "), i cui blocchi non arrivano alle altre macchine che la condividono, per cui due "
                           "esecuzioni potrebbero fare lo stesso intervallo: usare NFSv4, CephFS o GlusterFS");
}

Status Folder::ClaimInterval(numero highest, Claim& claim)
{
    claim = Claim();
    if (const Status mounted = CheckMount(); !mounted.ok())
        return mounted;
    // One claim at a time among all the runs that share the folder, where
    // the mount carries locks; the records keep claims apart where it
    // does not.
    const std::string lockName = ClaimLockFileName();
    std::unique_ptr<File> lock;
    if (const Status opened = Files->OpenForUpdate(lockName, true, lock); !opened.ok())
        return Status::Failure("impossibile aprire " + lockName, opened);
    if (const Status locked = lock->Lock(true); !locked.ok())
        return Status::Failure("impossibile bloccare " + lockName, locked);
    ProcessId me;
    if (const Status known = Files->ThisProcess(me); !known.ok())
        return Status::Failure("impossibile sapere quale processo richiede l'intervallo", known);

    std::vector<std::string> names;
    if (const Status listed = Files->List(names); !listed.ok())
        return Status::Failure("impossibile leggere la cartella", listed);
    RemoveDeadTemporaries(names);
    for (int attempt = 0; attempt < claimAttempts; ++attempt) {
        numero marker;
        if (const Status read = ReadMarker(marker); !read.ok())
            return read;
        if (const Status taken = TakeOverLowest(names, me, *lock, claim); !taken.ok())
            return taken;
        if (claim.Record != nullptr) {
            // A run that ended between writing its record and the marker.
            Status moved = ReadMarker(marker);
            if (moved.ok() && marker == claim.Marker)
                moved = WriteMarker(marker + numero(IntervalSize));
            if (!moved.ok()) {
                claim = Claim();
                return moved;
            }
            // The marker is past the interval: a late run that makes its
            // first generation again sees that and drops it.
            RemoveLowerGenerations(claim);
            return moved;
        }

        if (marker > highest)
            return Status::Failure(MarkerFileName() + " segna " + marker.toText().text() +
                                   ": l'intervallo successivo e' oltre la portata del crivello");
        const Status claimed = NewClaim(marker, 0, me, claim);
        if (claimed.ok()) {
            // The marker read before may be old by now: the record of an
            // interval finished since then was gone.
            numero now;
            Status moved = ReadMarker(now);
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
                claim = Claim();
            }
            return moved;
        }
        if (claimed.code() != Status::Code::exists)
            return claimed;
        // Another run's record, which the listing did not show yet: as a
        // shared folder's listing may lag behind, or as another claim
        // made it since.
        std::this_thread::yield();
        if (const Status listed = Files->List(names); !listed.ok())
            return Status::Failure("impossibile leggere la cartella", listed);
    }
    return Status::Failure("impossibile richiedere un intervallo: troppe esecuzioni lo richiedono insieme");
}

Status Folder::Finish(Claim& claim)
{
    // Below its own, which stands for the interval until the others are
    // gone.
    RemoveLowerGenerations(claim);
    const std::string name = claim.RecordName;
    const Status removed = Files->Remove(name);
    if (!removed.ok())
        return Status::Failure("impossibile cancellare " + name, removed);
    // Closed after the record is gone, so that its lock is never free
    // while its name still stands.
    claim.Record.reset();
    claim = Claim();
    return Status();
}

bool Folder::WaitForFirstMillion()
{
    std::unique_ptr<File> record;
    return LockLeftBehind(ClaimRecordName(numero(0)), true, record).ok();
}
