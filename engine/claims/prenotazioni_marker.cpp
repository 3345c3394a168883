#include "claims/prenotazioni.h"

#include "folder/file_names.h"

#include <algorithm>
#include <thread>

namespace {

// How long a claim waits for another process to let go of the marker's
// lock: it holds it for milliseconds, unless it is stopped.
constexpr auto MarkerPatience = std::chrono::seconds(2);

void Pause(int attempt)
{
    constexpr int atOnce = 10;
    if (attempt < atOnce)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::microseconds(50 << std::min(attempt - atOnce, 8)));
}

}  // namespace

// One writer at a time, under the marker's lock, reads the marker and writes
// it only higher: a writer stopped while it holds the lock writes, once it
// goes on, a marker no lower than the one it read, which nobody replaced
// meanwhile. The others do not wait for it longer than a few seconds; they
// claim past the marker, and whoever moves it next moves it past every
// interval claimed.
Esito Prenotazioni::AdvanceMarker(numero value)
{
    return MoveMarker(value, nullptr);
}

Esito Prenotazioni::MoveMarker(numero value, const RichiesteInCorso* records)
{
    numero marker;
    if (const Esito read = WorkFolder.ReadMarker(marker); !read.ok() || marker >= value)
        return read;
    std::unique_ptr<FileAperto> lock;
    const std::string lockName = MarkerLockFileName();
    // Made by the first writer only: an open that may make the file holds
    // the folder for every other claim meanwhile.
    Esito opened = Seam->OpenForUpdate(lockName, false, lock);
    if (opened.code() == Esito::Codice::NotFound)
        opened = Seam->OpenForUpdate(lockName, true, lock);
    // A folder or a special file under the lock's name, which the check
    // names: the marker moves on without the lock.
    if (!opened.ok() && opened.code() != Esito::Codice::NotRegular)
        return Esito::failure("impossibile aprire " + lockName, opened);
    using Ticks = std::chrono::steady_clock::duration;
    const auto now = [&] { return Seam->Monotonic().time_since_epoch().count(); };
    for (int attempt = 0; lock != nullptr; ++attempt) {
        const Esito locked = lock->Lock(false);
        if (locked.ok()) {
            LockBusySince = 0;
            break;
        }
        if (locked.code() != Esito::Codice::Busy)
            return Esito::failure("impossibile bloccare " + lockName, locked);
        auto since = LockBusySince.load();
        if (since == 0 && LockBusySince.compare_exchange_strong(since, now()))
            since = LockBusySince.load();
        if (Ticks(now() - since) > MarkerPatience)
            return Esito::failure(lockName + " è tenuto da un'altra esecuzione", Esito::Codice::Busy);
        Pause(attempt);
        const numero before = marker;
        if (const Esito read = WorkFolder.ReadMarker(marker); !read.ok())
            return read;
        // Whoever holds the lock is writing: the patience counts from now.
        if (!(marker == before))
            LockBusySince = 0;
        // Moved past this value by the one that holds the lock.
        if (marker >= value)
            return Esito();
    }
    const auto locked = Seam->Monotonic();
    if (const Esito read = WorkFolder.ReadMarker(marker); !read.ok())
        return read;
    // Past every interval claimed after the value too, whose claims left
    // the marker to this one; not past one that a stray blocks, which only
    // a claim beyond it passes.
    for (Intervallo from(std::max(marker, value));;) {
        Intervallo free;
        std::vector<VoceEstranea> strays;
        if (const Esito found = FirstFree(from, records, false, free, strays); !found.ok())
            return found;
        if (!(marker < free.marker()))
            return Esito();
        // The records the marker moves past, whichever run linked them,
        // outlast a power cut before it does.
        if (const Esito synced = Seam->SyncFolder(RecordsFolderName());
            !synced.ok() && synced.code() != Esito::Codice::NotFound)
            return Esito::failure("impossibile scrivere " + RecordsFolderName(), synced);
        if (const Esito written = WorkFolder.WriteMarker(free.marker()); !written.ok())
            return Esito::failure("impossibile scrivere " + MarkerFileName(), written);
        // Held so long, stopped meanwhile, that other claims gave up waiting
        // and claimed past it: on past their intervals too, whose records
        // came after any listing.
        if (Seam->Monotonic() - locked < MarkerPatience / 2)
            return Esito();
        marker = free.marker();
        from = free;
        records = nullptr;
    }
}
