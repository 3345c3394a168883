#include "folder.h"

#include "file_formats.h"
#include "file_names.h"

#include <cerrno>
#include <memory>

namespace {

// Several copies of the first million's primes, as a marker set back more
// than once leaves them; beyond this a file is no prime list file.
constexpr std::size_t primeFileBound = 4 * 1024 * 1024;
// A marker is one number.
constexpr std::size_t markerBound = 64;
constexpr std::size_t blockBytes = 64 * 1024;

Status WriteList(FileSystem& files, int fd, const _myElement* list)
{
    auto block = std::make_unique<char[]>(blockBytes);
    int count = 0;
    while (list != nullptr) {
        const std::size_t used = EncodeList(list, count, block.get(), blockBytes);
        if (const Status written = files.Write(fd, block.get(), used); !written.ok())
            return written;
    }
    return Status();
}

}  // namespace

Status Folder::CreateTemporary(const std::string& finalName, std::string& name, File& file)
{
    // The name is new each time, so nothing planted under it is followed or
    // overwritten. The lock tells a live writer's file from a dead one's.
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TemporaryName(finalName);
        int fd = -1;
        const Status created = Files->CreateNew(name, fd);
        if (!created.ok() && created.Error() == EEXIST)
            continue;
        if (!created.ok())
            return created;
        file = File(*Files, fd);
        if (const Status locked = Files->Lock(fd, true); !locked.ok()) {
            Files->Remove(name);
            return locked;
        }
        // A claim that found the file before it was locked took it for a
        // dead run's and removed it.
        bool same = false;
        if (const Status named = Files->StillNamed(fd, name, same); !named.ok())
            return named;
        if (same)
            return Status();
    }
    return Status::Failure("nessun nome libero per un file nuovo");
}

template <class Fill>
Status Folder::Replace(const std::string& name, Fill fill)
{
    std::string temporary;
    File file;
    Status status = CreateTemporary(name, temporary, file);
    if (!status.ok())
        return Status::Failure("impossibile scrivere " + name, status);
    status = fill(file.Descriptor());
    if (status.ok())
        status = Files->Sync(file.Descriptor());
    // Renamed while still locked, so that no claim takes it for a dead run's.
    if (status.ok())
        status = Files->Rename(temporary, name);
    if (!status.ok()) {
        Files->Remove(temporary);
        return Status::Failure("impossibile scrivere " + name, status);
    }
    status = file.Close();
    return status.ok() ? status : Status::Failure("impossibile scrivere " + name, status);
}

template <class Fill>
Status Folder::ReplaceDurably(const std::string& name, Fill fill)
{
    if (const Status replaced = Replace(name, fill); !replaced.ok())
        return replaced;
    const Status synced = Files->SyncFolder();
    return synced.ok() ? synced : Status::Failure("impossibile scrivere " + name, synced);
}

Status Folder::ReadMarker(numero& value)
{
    value = 0;
    const std::string name = MarkerFileName();
    int fd = -1;
    const Status opened = Files->OpenForReading(name, true, fd);
    if (!opened.ok())
        return opened.Error() == ENOENT ? Status() : Status::Failure("impossibile leggere " + name, opened);
    const File file(*Files, fd);
    char text[markerBound];
    std::size_t size = 0;
    if (const Status read = Files->Read(fd, text, sizeof text, size); !read.ok())
        return Status::Failure("impossibile leggere " + name, read);
    if (size == sizeof text || !ParseMarker(text, size, value))
        return Status::Failure(name + " non contiene un numero valido");
    return Status();
}

Status Folder::WriteMarker(numero value)
{
    // The folder's next sync makes the new marker durable; until then the
    // claim's record, synced before it, stands for it.
    return Replace(MarkerFileName(), [&](int fd) {
        char text[32];
        const char* end = FormatNumber(text, value);
        return Files->Write(fd, text, static_cast<std::size_t>(end - text));
    });
}

Status Folder::LengthBeforeClaim(Claim& claim, const std::string& name, std::uint64_t& length)
{
    for (const auto& [written, before] : claim.Lengths)
        if (written == name) {
            length = before;
            return Status();
        }
    length = 0;
    int fd = -1;
    const Status opened = Files->OpenForReading(name, false, fd);
    if (!opened.ok() && opened.Error() != ENOENT)
        return opened;
    if (opened.ok()) {
        const File file(*Files, fd);
        if (const Status sized = Files->Size(fd, length); !sized.ok())
            return sized;
    }
    // Noted in the record, durably, before the file changes: a run done
    // again after this one's rename must not append a second time.
    const std::string line = name + '\t' + std::to_string(length) + '\n';
    const int record = claim.Record.Descriptor();
    Status noted = Files->Write(record, line.data(), line.size());
    if (noted.ok())
        noted = Files->Sync(record);
    if (noted.ok())
        claim.Lengths.emplace_back(name, length);
    return noted;
}

Status Folder::WriteListFile(Claim& claim, numero n, const _myElement* list, bool primeList)
{
    const std::string name = ListFileName(n, primeList);
    std::uint64_t length = 0;
    if (const Status known = LengthBeforeClaim(claim, name, length); !known.ok())
        return Status::Failure("impossibile scrivere " + name, known);
    return ReplaceDurably(name, [&](int fd) {
        if (length > 0) {
            int old = -1;
            if (const Status opened = Files->OpenForReading(name, false, old); !opened.ok())
                return opened;
            const File oldFile(*Files, old);
            auto block = std::make_unique<char[]>(blockBytes);
            for (std::uint64_t left = length; left > 0;) {
                std::size_t got = 0;
                const Status read = Files->Read(old, block.get(), std::min<std::uint64_t>(left, blockBytes), got);
                if (!read.ok())
                    return read;
                if (got == 0)
                    break;
                if (const Status written = Files->Write(fd, block.get(), got); !written.ok())
                    return written;
                left -= got;
            }
        }
        return WriteList(*Files, fd, list);
    });
}

Status Folder::ReplacePrimeFile(numero n, const _myElement* primes)
{
    return ReplaceDurably(ListFileName(n, true), [&](int fd) { return WriteList(*Files, fd, primes); });
}

Status Folder::ReadPrimeFile(numero n, _myElement*& primes, _myElement*& primesTail)
{
    // Written with a small first letter; the capital one is how it was
    // once read, and on a folder that tells them apart it may be the one.
    std::string name = ListFileName(n, true);
    int fd = -1;
    Status opened = Files->OpenForReading(name, true, fd);
    if (!opened.ok() && opened.Error() == ENOENT) {
        name = CapitalPrimeFileName(n);
        opened = Files->OpenForReading(name, true, fd);
    }
    if (!opened.ok())
        return Status::Failure("impossibile leggere " + name, opened);
    const File file(*Files, fd);
    auto bytes = std::make_unique<char[]>(primeFileBound);
    std::size_t size = 0;
    const Status read = Files->Read(fd, bytes.get(), primeFileBound, size);
    // What was read before a failure still counts, as a list read line by
    // line would keep it.
    ParsePrimeList(bytes.get(), size, primes, primesTail);
    return read.ok() ? read : Status::Failure("impossibile leggere " + name, read);
}
