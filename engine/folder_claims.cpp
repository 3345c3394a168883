#include "file_names.h"
#include "folder.h"
#include "page_sieve.h"

#include <algorithm>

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

bool Folder::TakeOver(numero marker, Claim& claim)
{
    const std::string name = ClaimRecordName(marker);
    std::unique_ptr<File> record;
    if (!LockLeftBehind(name, false, record).ok())
        return false;
    claim.Marker = marker;
    claim.Redone = true;
    claim.RecordName = name;
    claim.Record = std::move(record);
    return true;
}

Status Folder::NewClaim(numero marker, Claim& claim)
{
    const std::string name = ClaimRecordName(marker);
    std::unique_ptr<File> record;
    Status status = Files->CreateNew(name, record);
    if (!status.ok())
        return Status::Failure("impossibile scrivere " + name, status);
    // Only a run that waits for the first million may hold it, and briefly.
    status = record->Lock(true);
    // The record must outlast a power cut before the marker moves past it.
    if (status.ok())
        status = Files->SyncFolder();
    if (!status.ok()) {
        Files->Remove(name);
        return Status::Failure("impossibile scrivere " + name, status);
    }
    claim.Marker = marker;
    claim.Redone = false;
    claim.RecordName = name;
    claim.Record = std::move(record);
    return Status();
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

Status Folder::ClaimInterval(numero highest, Claim& claim)
{
    // One claim at a time among all the runs that share the folder.
    const std::string lockName = ClaimLockFileName();
    std::unique_ptr<File> lock;
    if (const Status opened = Files->OpenForUpdate(lockName, true, lock); !opened.ok())
        return Status::Failure("impossibile aprire " + lockName, opened);
    if (const Status locked = lock->Lock(true); !locked.ok())
        return Status::Failure("impossibile bloccare " + lockName, locked);

    std::vector<std::string> names;
    if (const Status listed = Files->List(names); !listed.ok())
        return Status::Failure("impossibile leggere la cartella", listed);
    RemoveDeadTemporaries(names);
    numero marker;
    if (const Status read = ReadMarker(marker); !read.ok())
        return read;

    std::vector<numero> unfinished;
    for (const std::string& name : names)
        if (numero recorded; ParseClaimRecordName(name, recorded))
            unfinished.push_back(recorded);
    std::sort(unfinished.begin(), unfinished.end(), [](const numero& a, const numero& b) { return a < b; });
    for (const numero& recorded : unfinished) {
        if (!TakeOver(recorded, claim))
            continue;
        // A run that ended between writing its record and the marker.
        if (!(recorded == marker))
            return Status();
        const Status moved = WriteMarker(marker + numero(IntervalSize));
        if (!moved.ok())
            claim = Claim();
        return moved;
    }

    if (marker > highest)
        return Status::Failure(MarkerFileName() + " segna " + marker.toText().text() +
                               ": l'intervallo successivo e' oltre la portata del crivello");
    if (const Status claimed = NewClaim(marker, claim); !claimed.ok()) {
        // A record that the listing did not show yet, as a shared folder's
        // listing may lag behind.
        if (claimed.code() != Status::Code::exists || !TakeOver(marker, claim))
            return claimed;
    }
    const Status moved = WriteMarker(marker + numero(IntervalSize));
    if (!moved.ok() && !claim.Redone)
        Files->Remove(claim.RecordName);
    if (!moved.ok())
        claim = Claim();
    return moved;
}

Status Folder::Finish(Claim& claim)
{
    const std::string name = claim.RecordName;
    const Status removed = Files->Remove(name);
    claim = Claim();
    return removed.ok() ? removed : Status::Failure("impossibile cancellare " + name, removed);
}

bool Folder::WaitForFirstMillion()
{
    std::unique_ptr<File> record;
    return LockLeftBehind(ClaimRecordName(numero(0)), true, record).ok();
}
