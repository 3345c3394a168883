#include "folder/cartella.h"

#include "folder/file_formats.h"
#include "folder/file_names.h"
#include "folder/prime_file_cache.h"
#include "sizes/sizes.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// Room for the first million's primes four times over: beyond this a file
// is no prime list file.
constexpr std::size_t PrimeFileBound = 4 * 1024 * 1024;
// A marker is one number.
constexpr std::size_t MarkerBound = 64;
constexpr std::size_t BlockBytes = 64 * 1024;
// A list file is started on its way to the disk every this many bytes.
constexpr std::uint64_t WriteBackBytes = 1024 * 1024;

Esito WriteList(FileAperto& file, const _myElement* list)
{
    auto block = std::make_unique<char[]>(BlockBytes);
    int count = 0;
    std::uint64_t pending = 0;
    while (list != nullptr) {
        const std::size_t used = EncodeList(list, count, block.get(), BlockBytes);
        if (const Esito written = file.Write(block.get(), used); !written.ok())
            return written;
        pending += used;
        // Only a hint: where the system takes none, the sync does it all.
        if (pending >= WriteBackBytes) {
            file.StartWriteBack();
            pending = 0;
        }
    }
    return Esito();
}

// The bytes of one file into another.
Esito Copy(FileAperto& from, FileAperto& to)
{
    auto block = std::make_unique<char[]>(BlockBytes);
    for (std::uint64_t offset = 0;;) {
        std::size_t got = 0;
        if (const Esito read = from.ReadAt(offset, block.get(), BlockBytes, got); !read.ok())
            return read;
        if (got == 0)
            return Esito();
        if (const Esito written = to.Write(block.get(), got); !written.ok())
            return written;
        offset += got;
    }
}

// Tries once more where the records' folder is missing, once it is made:
// the claims make it, and a file may come before any claim.
template <class Attempt>
Esito InRecordsFolder(SistemaFile& files, Attempt attempt)
{
    const Esito status = attempt();
    if (status.code() != Esito::Codice::NotFound)
        return status;
    if (const Esito made = files.MakeFolder(RecordsFolderName()); !made.ok() && made.code() != Esito::Codice::Exists)
        return made;
    return attempt();
}

}  // namespace

FileNuovo& FileNuovo::operator=(FileNuovo&& other) noexcept
{
    if (this != &other) {
        Drop();
        Files = other.Files;
        Name = std::move(other.Name);
        Temporary = std::move(other.Temporary);
        Replaces = other.Replaces;
        Data = std::move(other.Data);
    }
    return *this;
}

void FileNuovo::Drop()
{
    if (Data == nullptr)
        return;
    if (!Temporary.empty())
        Files->Remove(Temporary);
    Data.reset();
}

Esito Cartella::CreateTemporary(const std::string& finalName, std::string& name, std::unique_ptr<FileAperto>& file)
{
    name.clear();
    Esito unnamed = InRecordsFolder(*Files, [&] { return Files->CreateUnnamed(finalName, file); });
    if (unnamed.code() != Esito::Codice::Unsupported) {
        if (unnamed.ok())
            unnamed = file->Lock(true);
        if (!unnamed.ok())
            file.reset();
        return unnamed;
    }
    // The name is new each time, so nothing planted under it is followed or
    // overwritten. It names its writer, whose records tell a live writer's
    // file from a dead one's.
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TemporaryName(finalName, Writer);
        const Esito created = InRecordsFolder(*Files, [&] { return Files->CreateNew(name, file); });
        if (created.code() == Esito::Codice::Exists)
            continue;
        if (!created.ok())
            return created;
        if (const Esito locked = file->Lock(true); !locked.ok()) {
            Files->Remove(name);
            return locked;
        }
        // A claim whose view of the folder lags may have taken the file for
        // a dead run's and removed it.
        bool same = false;
        if (const Esito named = file->StillNamed(name, same); !named.ok())
            return named;
        if (same)
            return Esito();
    }
    return Esito::failure("nessun nome libero per un file nuovo");
}

// A claim through another mount, whose view of the folder lags, may take a
// new file for a dead run's and remove it before it is locked: the file is
// then written once more under another name, from the list or, once it is
// whole, from the open file.

template <class Fill>
Esito Cartella::Begin(const std::string& name, Fill fill, FileNuovo& file)
{
    const Esito status = RetryIfWent([&](int) {
        file = FileNuovo();
        file.Files = Files;
        file.Name = name;
        Esito written = CreateTemporary(name, file.Temporary, file.Data);
        if (written.ok())
            written = fill(*file.Data);
        if (!written.ok())
            file = FileNuovo();
        return written;
    });
    return status.ok() ? status : Esito::failure("impossibile scrivere " + name, status);
}

Esito Cartella::Name(FileNuovo& file)
{
    const std::string name = file.Name;
    const Esito status = RetryIfWent([&](int attempt) {
        if (attempt > 0) {
            FileNuovo again;
            const Esito copied = Begin(name, [&](FileAperto& to) { return Copy(*file.Data, to); }, again);
            again.Replaces = file.Replaces;
            file = std::move(again);
            if (!copied.ok())
                return copied;
        }
        Esito named = file.Data->Sync();
        // Only a hint, as is the write-back.
        if (named.ok())
            file.Data->ReleaseCache();
        // Renamed while still locked, so that no claim takes it for a dead
        // run's.
        if (named.ok())
            named = file.Temporary.empty() ? NameUnnamed(file) : Files->Rename(file.Temporary, name);
        return named;
    });
    if (!status.ok()) {
        file = FileNuovo();
        return Esito::failure("impossibile scrivere " + name, status);
    }
    const Esito closed = file.Data->Close();
    file.Data.reset();
    return closed.ok() ? closed : Esito::failure("impossibile scrivere " + name, closed);
}

Esito Cartella::NameUnnamed(FileNuovo& file)
{
    // A name nothing holds yet is taken at once; one that a file holds,
    // through a new name in the records' folder, where the claims find it
    // should its writer end before the rename, so that the name always
    // stands for a whole file.
    if (!file.Replaces)
        if (const Esito linked = file.Data->LinkAs(file.Name); linked.code() != Esito::Codice::Exists)
            return linked;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = TemporaryName(file.Name, Writer);
        const Esito linked = InRecordsFolder(*Files, [&] { return file.Data->LinkAs(temporary); });
        if (linked.code() == Esito::Codice::Exists)
            continue;
        if (!linked.ok())
            return linked;
        const Esito renamed = Files->Rename(temporary, file.Name);
        if (!renamed.ok())
            Files->Remove(temporary);
        return renamed;
    }
    return Esito::failure("nessun nome libero per un file nuovo");
}

template <class Fill>
Esito Cartella::Replace(const std::string& name, Fill fill)
{
    FileNuovo file;
    const Esito written = Begin(name, fill, file);
    file.Replaces = true;
    return written.ok() ? Name(file) : written;
}

Esito Cartella::ReadMarker(numero& value)
{
    value = 0;
    const std::string name = MarkerFileName();
    char text[MarkerBound];
    std::size_t size = 0;
    bool missing = false;
    // Another client of a shared folder may replace the marker between the
    // open and the read, which then finds the open file gone; by then the
    // name holds the new marker. Claims replace it often, and a client may
    // keep the old file under the name for a while. A client's caches may
    // also show the new file for about a second as it was before its writer
    // filled it, in one write: an empty marker is looked at again for a
    // while before it is believed.
    constexpr int tries = 100;
    constexpr int emptyLooks = 100;
    for (int look = 0;; ++look) {
        if (look > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const Esito read = RetryIfWent(
            [&](int attempt) {
                if (attempt > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(attempt, 20)));
                std::unique_ptr<FileAperto> file;
                // A link is refused: a dangling one would read as no marker,
                // and start the folder again from the first interval.
                const Esito opened = Files->OpenForReading(name, false, file);
                missing = opened.code() == Esito::Codice::NotFound;
                if (missing)
                    return Esito();
                return opened.ok() ? file->Read(text, sizeof text, size) : opened;
            },
            tries);
        if (missing)
            return Esito();
        if (!read.ok())
            return Esito::failure("impossibile leggere " + name, read);
        if (size < sizeof text && ParseMarker(text, size, value))
            return Esito();
        if (size > 0 || look + 1 == emptyLooks)
            return Esito::failure(name + " non contiene un numero valido");
    }
}

Esito Cartella::WriteMarker(numero value)
{
    // The folder's next sync makes the new marker durable; until then the
    // records, synced before it, stand for the intervals it passes.
    return Replace(MarkerFileName(), [&](FileAperto& file) {
        char text[32];
        const char* end = FormatNumber(text, value);
        return file.Write(text, static_cast<std::size_t>(end - text));
    });
}

Esito Cartella::WriteListFile(numero n, const _myElement* list, bool primeList)
{
    FileNuovo file;
    const Esito written = BeginListFile(n, list, primeList, file);
    return written.ok() ? PutInPlace(file) : written;
}

Esito Cartella::BeginListFile(numero n, const _myElement* list, bool primeList, FileNuovo& file)
{
    return Begin(ListFileName(n, primeList), [&](FileAperto& to) { return WriteList(to, list); }, file);
}

Esito Cartella::PutInPlace(FileNuovo& file)
{
    if (file.Data == nullptr)
        return Esito();
    const std::string name = file.Name;
    if (const Esito named = Name(file); !named.ok())
        return named;
    // So that the new name outlasts a power cut.
    const Esito synced = Files->SyncFolder("");
    return synced.ok() ? synced : Esito::failure("impossibile scrivere " + name, synced);
}


Esito Cartella::ReadPrimeFile(numero n, _myElement*& primes, _myElement*& primesTail)
{
    // Written with a small first letter; on a folder that tells letters'
    // case apart, a file under the capital one may stand in for it.
    std::string name = ListFileName(n, true);
    std::unique_ptr<FileAperto> file;
    Esito opened = Files->OpenForReading(name, true, file);
    if (opened.code() == Esito::Codice::NotFound) {
        name = CapitalPrimeFileName(n);
        opened = Files->OpenForReading(name, true, file);
    }
    if (!opened.ok())
        return Esito::failure("impossibile leggere " + name, opened);
    ImprontaFile stamp;
    const bool stamped = file->Stamp(stamp).ok();
    if (stamped && AppendRememberedPrimes(stamp, primes, primesTail))
        return Esito();
    auto bytes = std::make_unique_for_overwrite<char[]>(PrimeFileBound);
    std::size_t size = 0;
    const Esito read = file->Read(bytes.get(), PrimeFileBound, size);
    // What was read before a failure still counts, as a list read line by
    // line would keep it.
    _myElement* first = nullptr;
    _myElement* last = nullptr;
    ParsePrimeList(bytes.get(), size, first, last);
    if (read.ok() && stamped)
        RememberPrimes(stamp, first);
    if (first != nullptr) {
        if (primes == nullptr)
            primes = first;
        else
            primesTail->Next = first;
        primesTail = last;
    }
    return read.ok() ? read : Esito::failure("impossibile leggere " + name, read);
}

std::string MarkerFault(numero marker)
{
    const std::string says = MarkerFileName() + " segna " + marker.toText().text();
    if (marker > LastSievableMarker() + numero(IntervalSize))
        return says + ", oltre l'ultimo intervallo che il crivello calcola";
    if (!Intervallo(marker).onTheMillions())
        return says + ", che non è la fine di un milione";
    return {};
}
