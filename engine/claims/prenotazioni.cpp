#include "claims/prenotazioni.h"

#include "claims/scheda_prenotazione.h"
#include "folder/disk_room.h"
#include "folder/file_formats.h"
#include "folder/file_names.h"
#include "folder/mount_table.h"

#include <mutex>
#include <shared_mutex>

namespace {

// Held shared by each run while it makes a record, from its new file to
// its text.
std::shared_timed_mutex& RecordsInTheMaking()
{
    static std::shared_timed_mutex making;
    return making;
}

std::string MarkOf(SistemaFile& files, IdProcesso& me, Esito& known)
{
    known = files.ThisProcess(me);
    if (!known.ok()) {
        known = Esito::failure("impossibile sapere quale processo richiede l'intervallo", known);
        return {};
    }
    return WriterMark(me);
}

}  // namespace

Prenotazione& Prenotazione::operator=(Prenotazione&& other) noexcept
{
    if (this != &other) {
        Leave();
        Interval = other.Interval;
        Redone = other.Redone;
        Generation = other.Generation;
        Below = std::move(other.Below);
        RecordName = std::move(other.RecordName);
        Record = std::move(other.Record);
        Files = other.Files;
        Stamped = other.Stamped;
        Count = other.Count;
        CountAt = other.CountAt;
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
    Record->Sync();
    Record.reset();
}

void Prenotazione::KeepAlive()
{
    if (Record == nullptr)
        return;
    const auto now = Files->Monotonic();
    if (now - Stamped < StampEvery)
        return;
    // A count that fails to move lets another machine do the interval too,
    // once the lease runs out; it writes the same files.
    const std::string line = CountLine(++Count);
    if (Record->Overwrite(CountAt, line.data(), line.size()).ok())
        Record->Sync();
    Stamped = now;
}

Prenotazioni::Prenotazioni(SistemaFile& files)
    : Seam(&files), WorkFolder(files, MarkOf(files, Me, Known))
{
}

Esito Prenotazioni::CheckMount()
{
    // A folder's mount does not change under it: it is asked once.
    std::call_once(MountChecked, [&] {
        Montaggio mount;
        const Esito found = Seam->FolderMount(mount);
        if (found.code() == Esito::Codice::NotFound) {
            MountFit = Esito::failure("la cartella di lavoro non esiste più");
            return;
        }
        if (!found.ok()) {
            MountFit = Esito::failure("impossibile leggere la tabella dei montaggi", found);
            return;
        }
        const RifiutoMontaggio refusal = MountRefusal(mount);
        if (refusal.How.empty())
            return;
        const std::string why = refusal.NoLocks
                                    ? "che rifiuta i blocchi dei file, per cui nessuna esecuzione potrebbe prendere un "
                                      "intervallo"
                                    : "i cui blocchi non arrivano alle altre macchine che la condividono, per cui due "
                                      "esecuzioni potrebbero fare lo stesso intervallo";
        MountFit = Esito::failure("la cartella di lavoro sta su " + refusal.How + " (" + mount.Point + "), " + why +
                                  ": " + refusal.Instead);
    });
    return MountFit;
}

Esito Prenotazioni::CheckRoom(const Intervallo& interval)
{
    return ::CheckRoom(*Seam, ListFileBound(interval.marker().toUnsigned()), "i file dell'intervallo " + interval.label());
}

Esito Prenotazioni::NewRecord(const std::string& name, const std::string& text, std::unique_ptr<FileAperto>& record)
{
    // The record takes its name whole, its text written and its lock held,
    // so that however its run ends, a record under that name never names
    // nobody, which only watching it for the lease could tell from a run
    // just starting: it is written without a name, or else under a new one
    // which names its writer in its text.
    const Esito status = RetryIfWent([&](int) {
        std::shared_lock making(RecordsInTheMaking());
        std::string temporary;
        Esito made = WorkFolder.CreateTemporary(name, temporary, record);
        if (made.ok())
            made = record->Write(text.data(), text.size());
        making.unlock();
        if (made.ok())
            made = temporary.empty() ? record->LinkAs(name) : Seam->Link(temporary, name);
        // A link whose answer a network file system lost may still have
        // taken effect.
        if (bool same = false; !made.ok() && record != nullptr && record->StillNamed(name, same).ok() && same)
            made = Esito();
        if (record != nullptr && !temporary.empty())
            Seam->Remove(temporary);
        if (!made.ok())
            record.reset();
        return made;
    });
    if (status.ok() || status.code() == Esito::Codice::Exists)
        return status;
    return Esito::failure("impossibile scrivere " + name, status);
}

void Prenotazioni::RemoveRecords(const Prenotazione& claim)
{
    // The lowest first: the claim's own, which stands for the interval,
    // goes last.
    for (const std::uint64_t generation : claim.Below)
        Seam->Remove(claim.Interval.record(generation));
}

Esito Prenotazioni::Finish(Prenotazione& claim)
{
    // While the record still stands for the interval, so that the marker's
    // new file has a writer that holds a record.
    AdvanceMarker(claim.Interval.last());
    RemoveRecords(claim);
    const std::string name = claim.RecordName;
    const Esito removed = Seam->Remove(name);
    if (!removed.ok())
        return Esito::failure("impossibile cancellare " + name, removed);
    // Closed after the record is gone, so that its lock is never free
    // while its name still stands.
    claim.Record.reset();
    claim = Prenotazione();
    return Esito();
}

Esito Prenotazioni::MarkForRedo(const Intervallo& interval, const std::string& file,
                                const std::optional<ImprontaFile>& found)
{
    if (!Known.ok())
        return Known;
    const std::string name = interval.record();
    std::unique_ptr<FileAperto> record;
    // Made whole, as a claim makes its record, so that no record is ever
    // seen half written.
    const Esito made = NewRecord(name, LeftRecordText(Me), record);
    // A record already there: a run holds the interval, or one left it and
    // the next claims take it up anyway.
    if (made.code() == Esito::Codice::Exists)
        return Esito();
    if (!made.ok())
        return made;
    // A run that did the interval again since the check put a new file in
    // place: it needs doing no more. Where the file's state cannot be told,
    // the mark stays.
    std::unique_ptr<FileAperto> standing;
    const Esito opened = Seam->OpenForReading(file, false, standing);
    std::optional<ImprontaFile> now;
    if (ImprontaFile stamp; opened.ok() && standing->Stamp(stamp).ok())
        now = stamp;
    if ((opened.ok() || opened.code() == Esito::Codice::NotFound) && now != found) {
        Seam->Remove(name);
        return Esito();
    }
    Esito status = record->Sync();
    if (status.ok())
        status = Seam->SyncFolder(RecordsFolderName());
    if (!status.ok()) {
        Seam->Remove(name);
        return Esito::failure("impossibile scrivere " + name, status);
    }
    return Esito();
}

Esito Prenotazioni::RemoveDeadTemporaries(const std::vector<std::string>& names, std::vector<std::string>& left)
{
    left.clear();
    for (const std::string& name : names)
        if (const Esito removed = Seam->Remove(name); !removed.ok() && removed.code() != Esito::Codice::NotFound)
            left.push_back(Esito::failure(name, removed).text());
    return Esito();
}

void Prenotazioni::StopMakingRecords()
{
    // Never let go: the process ends.
    static std::once_flag stopped;
    std::call_once(stopped, [] { (void)RecordsInTheMaking().try_lock_for(std::chrono::seconds(1)); });
}
