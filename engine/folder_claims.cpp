#include "file_names.h"
#include "folder.h"
#include "page_sieve.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string_view>

namespace {

// A record holds one line for each list file its run began to write: the
// name, a TAB, the file's length before that write. A line cut short by a
// crash was never made durable, and its file never changed.
std::vector<std::pair<std::string, std::uint64_t>> ParseRecord(std::string_view text)
{
    std::vector<std::pair<std::string, std::uint64_t>> lengths;
    for (std::size_t end; (end = text.find('\n')) != std::string_view::npos; text.remove_prefix(end + 1)) {
        const std::string_view line = text.substr(0, end);
        const std::size_t tab = line.find('\t');
        std::uint64_t length = 0;
        if (tab == std::string_view::npos)
            continue;
        const auto [rest, error] = std::from_chars(line.data() + tab + 1, line.data() + line.size(), length);
        if (error == std::errc() && rest == line.data() + line.size())
            lengths.emplace_back(std::string(line.substr(0, tab)), length);
    }
    return lengths;
}

}  // namespace

bool Folder::LockLeftBehind(const std::string& name, bool wait, File& file)
{
    int fd = -1;
    if (!Files->OpenForUpdate(name, false, fd).ok())
        return false;
    file = File(*Files, fd);
    // Locked: its run is alive. Removed or renamed away meanwhile: its run
    // finished with it.
    bool same = false;
    return Files->Lock(fd, wait).ok() && Files->StillNamed(fd, name, same).ok() && same;
}

bool Folder::TakeOver(numero marker, Claim& claim)
{
    const std::string name = ClaimRecordName(marker);
    File record;
    if (!LockLeftBehind(name, false, record))
        return false;
    char text[4096];
    std::size_t size = 0;
    if (!Files->Read(record.Descriptor(), text, sizeof text, size).ok())
        return false;
    claim.Marker = marker;
    claim.Redone = true;
    claim.RecordName = name;
    claim.Record = std::move(record);
    claim.Lengths = ParseRecord(std::string_view(text, size));
    return true;
}

Status Folder::NewClaim(numero marker, Claim& claim)
{
    const std::string name = ClaimRecordName(marker);
    int fd = -1;
    Status status = Files->CreateNew(name, fd);
    if (!status.ok())
        return Status::Failure("impossibile scrivere " + name, status);
    File record(*Files, fd);
    // Only a run that waits for the first million may hold it, and briefly.
    status = Files->Lock(fd, true);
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
    claim.Lengths.clear();
    return Status();
}

void Folder::RemoveDeadTemporaries(const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        if (!IsTemporaryName(name))
            continue;
        if (File file; LockLeftBehind(name, false, file))
            Files->Remove(name);
    }
}

Status Folder::ClaimInterval(numero highest, Claim& claim)
{
    // One claim at a time among all the runs that share the folder.
    const std::string lockName = ClaimLockFileName();
    int fd = -1;
    if (const Status opened = Files->OpenForUpdate(lockName, true, fd); !opened.ok())
        return Status::Failure("impossibile aprire " + lockName, opened);
    const File lock(*Files, fd);
    if (const Status locked = Files->Lock(fd, true); !locked.ok())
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
        if (claimed.Error() != EEXIST || !TakeOver(marker, claim))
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
    File record;
    return LockLeftBehind(ClaimRecordName(numero(0)), true, record);
}
