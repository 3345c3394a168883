#include "folder/cartella.h"

#include "folder/file_formats.h"
#include "folder/file_names.h"
#include "folder/prime_file_cache.h"

#include <memory>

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

}  // namespace

FileNuovo& FileNuovo::operator=(FileNuovo&& other) noexcept
{
    if (this != &other) {
        Drop();
        Files = other.Files;
        Name = std::move(other.Name);
        Temporary = std::move(other.Temporary);
        Data = std::move(other.Data);
    }
    return *this;
}

void FileNuovo::Drop()
{
    if (Data == nullptr)
        return;
    Files->Remove(Temporary);
    Data.reset();
}

Esito Cartella::CreateTemporary(const std::string& finalName, std::string& name, std::unique_ptr<FileAperto>& file)
{
    // The name is new each time, so nothing planted under it is followed or
    // overwritten. It names its writer, whose records tell a live writer's
    // file from a dead one's.
    if (IdProcesso me; Writer.empty())
        Me(me);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TemporaryName(finalName, Writer);
        const Esito created = Files->CreateNew(name, file);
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
    for (int attempt = 0;; ++attempt) {
        file = FileNuovo();
        file.Files = Files;
        file.Name = name;
        Esito status = CreateTemporary(name, file.Temporary, file.Data);
        if (status.ok())
            status = fill(*file.Data);
        if (status.ok())
            return status;
        file = FileNuovo();
        if (!Went(status) || attempt > 0)
            return Esito::failure("impossibile scrivere " + name, status);
    }
}

Esito Cartella::Name(FileNuovo& file)
{
    const std::string name = file.Name;
    for (int attempt = 0;; ++attempt) {
        Esito status = file.Data->Sync();
        // Only a hint, as is the write-back.
        if (status.ok())
            file.Data->ReleaseCache();
        // Renamed while still locked, so that no claim takes it for a dead
        // run's.
        if (status.ok())
            status = Files->Rename(file.Temporary, name);
        if (status.ok()) {
            status = file.Data->Close();
            file.Data.reset();
            return status.ok() ? status : Esito::failure("impossibile scrivere " + name, status);
        }
        if (!Went(status) || attempt > 0) {
            file = FileNuovo();
            return Esito::failure("impossibile scrivere " + name, status);
        }
        FileNuovo again;
        status = Begin(name, [&](FileAperto& to) { return Copy(*file.Data, to); }, again);
        file = std::move(again);
        if (!status.ok())
            return status;
    }
}

template <class Fill>
Esito Cartella::Replace(const std::string& name, Fill fill)
{
    FileNuovo file;
    const Esito written = Begin(name, fill, file);
    return written.ok() ? Name(file) : written;
}

Esito Cartella::ReadMarker(numero& value)
{
    value = 0;
    const std::string name = MarkerFileName();
    char text[MarkerBound];
    std::size_t size = 0;
    Esito read;
    // Another client of a shared folder may replace the marker between the
    // open and the read, which then finds the open file gone; by then the
    // name holds the new marker.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::unique_ptr<FileAperto> file;
        // A link is refused: a dangling one would read as no marker, and
        // start the folder again from the first interval.
        read = Files->OpenForReading(name, false, file);
        if (read.code() == Esito::Codice::NotFound)
            return Esito();
        if (read.ok())
            read = file->Read(text, sizeof text, size);
        if (!Went(read))
            break;
    }
    if (!read.ok())
        return Esito::failure("impossibile leggere " + name, read);
    if (size == sizeof text || !ParseMarker(text, size, value))
        return Esito::failure(name + " non contiene un numero valido");
    return Esito();
}

Esito Cartella::WriteMarker(numero value)
{
    // The folder's next sync makes the new marker durable; until then the
    // claim's record, synced before it, stands for it.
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
