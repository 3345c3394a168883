/*
 * Measures the file calls of a claim by standing between the caller and a real file system.
 * SistemaCronometrato forwards each call it overrides to its target and wraps the files that the
 * four opening calls give back in FileCronometrato, so calls on those files are measured too.
 * Everything goes through Timed, which adds to one table of counts held by the
 * SistemaCronometrato. The files keep a pointer to that table, so they must be destroyed before
 * it. The counts have no lock, so threads sharing a table must take turns.
 */
#pragma once

#include "forwarding_file_system.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

// The seam's calls that a claim makes, and those of the files it opens,
// each counted with the wall time spent in it: where a claim's time goes,
// told apart from the time it spends between calls, in its own code and in
// its pauses.
enum class Chiamata {
    // The values index both the counts and the names of ChiamataName, so they run from 0 without
    // gaps and Count stays last, where it equals the number of calls. A new call goes before
    // Count, with its name at the same place in the other list.
    OpenForReading, OpenForUpdate, CreateNew, CreateUnnamed, Rename, Link, Remove, MakeFolder, SyncFolder, List,
    Look, FreeSpace, FolderMount, Running, Read, ReadAt, Write, StartWriteBack, Overwrite, Size, Modified, Stamp,
    Touch, Sync, ReleaseCache, Lock, LockedElsewhere, StillNamed, LinkAs, Close, CloseAtEnd, Count
};

// Takes any value but Count, which would index one past the last name.
inline const char* ChiamataName(Chiamata call)
{
    static constexpr const char* names[] = {
        "OpenForReading", "OpenForUpdate", "CreateNew", "CreateUnnamed", "Rename", "Link", "Remove", "MakeFolder",
        "SyncFolder", "List", "Look", "FreeSpace", "FolderMount", "Running", "Read", "ReadAt", "Write",
        "StartWriteBack", "Overwrite", "Size", "Modified", "Stamp", "Touch", "Sync", "ReleaseCache", "Lock",
        "LockedElsewhere", "StillNamed", "LinkAs", "Close", "close as it goes"};
    // This catches a missing or extra name but not two names swapped: the order has to be kept by
    // hand.
    static_assert(std::size(names) == static_cast<std::size_t>(Chiamata::Count));
    return names[static_cast<std::size_t>(call)];
}

// Totals for one kind of call: two calls of 0.003 s and 0.005 s leave Calls at 2 and Seconds at
// 0.008. Seconds over Calls gives the mean, for which Calls must not be 0.
struct ConteggioChiamata {
    std::uint64_t Calls = 0;
    double Seconds = 0;
};

using ConteggiChiamate = std::array<ConteggioChiamata, static_cast<std::size_t>(Chiamata::Count)>;

// Runs `work` and adds its wall time to the call's count.
template <class Work>
auto Timed(ConteggiChiamate& counts, Chiamata call, Work work)
{
    const auto start = std::chrono::steady_clock::now();
    // The result is held while the clock is read again, so `work` must return a value. If it
    // throws, nothing is counted; a call that returns a failure counts like any other.
    auto result = work();
    ConteggioChiamata& count = counts[static_cast<std::size_t>(call)];
    ++count.Calls;
    count.Seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

// Owns the real file and hands results and out arguments through unchanged.
class FileCronometrato : public FileAperto {
public:
    FileCronometrato(std::unique_ptr<FileAperto> real, ConteggiChiamate& counts)
        : Real(std::move(real)), Counts(&counts)
    {
    }
    // The file below closes as it goes.
    ~FileCronometrato() override
    {
        // Destroying the real file is timed apart from Close. A file closed explicitly still adds
        // one call here when its wrapper goes. The 0 is there only because Timed needs a result.
        Timed(*Counts, Chiamata::CloseAtEnd, [&] {
            Real.reset();
            return 0;
        });
    }

    // The lambda captures by reference, so the real file fills the caller's own `got`; Timed runs
    // it before returning, while the references still hold.
    Esito Read(char* buffer, std::size_t size, std::size_t& got) override
    {
        return Timed(*Counts, Chiamata::Read, [&] { return Real->Read(buffer, size, got); });
    }
    Esito ReadAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got) override
    {
        return Timed(*Counts, Chiamata::ReadAt, [&] { return Real->ReadAt(offset, buffer, size, got); });
    }
    Esito Write(const char* data, std::size_t size) override
    {
        return Timed(*Counts, Chiamata::Write, [&] { return Real->Write(data, size); });
    }
    Esito StartWriteBack() override
    {
        return Timed(*Counts, Chiamata::StartWriteBack, [&] { return Real->StartWriteBack(); });
    }
    Esito Overwrite(std::uint64_t offset, const char* data, std::size_t size) override
    {
        return Timed(*Counts, Chiamata::Overwrite, [&] { return Real->Overwrite(offset, data, size); });
    }
    Esito Size(std::uint64_t& size) override
    {
        return Timed(*Counts, Chiamata::Size, [&] { return Real->Size(size); });
    }
    Esito Modified(std::chrono::system_clock::time_point& when) override
    {
        return Timed(*Counts, Chiamata::Modified, [&] { return Real->Modified(when); });
    }
    Esito Stamp(ImprontaFile& stamp) override
    {
        return Timed(*Counts, Chiamata::Stamp, [&] { return Real->Stamp(stamp); });
    }
    Esito Touch() override { return Timed(*Counts, Chiamata::Touch, [&] { return Real->Touch(); }); }
    Esito Sync() override { return Timed(*Counts, Chiamata::Sync, [&] { return Real->Sync(); }); }
    Esito ReleaseCache() override
    {
        return Timed(*Counts, Chiamata::ReleaseCache, [&] { return Real->ReleaseCache(); });
    }
    // Any time the call spends waiting for the lock is part of its Seconds.
    Esito Lock(bool wait) override { return Timed(*Counts, Chiamata::Lock, [&] { return Real->Lock(wait); }); }
    Esito LockedElsewhere(bool& locked) override
    {
        return Timed(*Counts, Chiamata::LockedElsewhere, [&] { return Real->LockedElsewhere(locked); });
    }
    Esito StillNamed(const std::string& name, bool& same) override
    {
        return Timed(*Counts, Chiamata::StillNamed, [&] { return Real->StillNamed(name, same); });
    }
    Esito LinkAs(const std::string& name) override
    {
        return Timed(*Counts, Chiamata::LinkAs, [&] { return Real->LinkAs(name); });
    }
    Esito Close() override { return Timed(*Counts, Chiamata::Close, [&] { return Real->Close(); }); }

private:
    std::unique_ptr<FileAperto> Real;
    // Not owned: it points into the SistemaCronometrato, and even the destructor writes through
    // it.
    ConteggiChiamate* Counts;
};

class SistemaCronometrato : public ForwardingFileSystem {
public:
    explicit SistemaCronometrato(SistemaFile& target) : ForwardingFileSystem(target) {}

    // Assigning an empty table starts a new measurement, and files already open go on counting
    // into it, since the table stays where it is.
    ConteggiChiamate Counts{};

    Esito OpenForReading(const std::string& name, bool followLink, std::unique_ptr<FileAperto>& file) override
    {
        return Wrapped(Chiamata::OpenForReading, file, [&] { return Real().OpenForReading(name, followLink, file); });
    }
    Esito OpenForUpdate(const std::string& name, bool create, std::unique_ptr<FileAperto>& file) override
    {
        return Wrapped(Chiamata::OpenForUpdate, file, [&] { return Real().OpenForUpdate(name, create, file); });
    }
    Esito CreateNew(const std::string& name, std::unique_ptr<FileAperto>& file) override
    {
        return Wrapped(Chiamata::CreateNew, file, [&] { return Real().CreateNew(name, file); });
    }
    // The unnamed file comes back wrapped as well, so a later LinkAs on it is counted under LinkAs
    // and not under Link.
    Esito CreateUnnamed(const std::string& name, std::unique_ptr<FileAperto>& file) override
    {
        return Wrapped(Chiamata::CreateUnnamed, file, [&] { return Real().CreateUnnamed(name, file); });
    }
    Esito Rename(const std::string& from, const std::string& to) override
    {
        return Timed(Counts, Chiamata::Rename, [&] { return Real().Rename(from, to); });
    }
    Esito Link(const std::string& from, const std::string& to) override
    {
        return Timed(Counts, Chiamata::Link, [&] { return Real().Link(from, to); });
    }
    Esito Remove(const std::string& name) override
    {
        return Timed(Counts, Chiamata::Remove, [&] { return Real().Remove(name); });
    }
    Esito MakeFolder(const std::string& name) override
    {
        return Timed(Counts, Chiamata::MakeFolder, [&] { return Real().MakeFolder(name); });
    }
    Esito SyncFolder(const std::string& folder) override
    {
        return Timed(Counts, Chiamata::SyncFolder, [&] { return Real().SyncFolder(folder); });
    }
    Esito List(const std::string& folder, std::vector<VoceCartella>& entries) override
    {
        return Timed(Counts, Chiamata::List, [&] { return Real().List(folder, entries); });
    }
    Esito Look(const std::string& name, VoceCartella& entry) override
    {
        return Timed(Counts, Chiamata::Look, [&] { return Real().Look(name, entry); });
    }
    Esito FreeSpace(std::uint64_t& bytes) override
    {
        return Timed(Counts, Chiamata::FreeSpace, [&] { return Real().FreeSpace(bytes); });
    }
    Esito FolderMount(Montaggio& mount) override
    {
        return Timed(Counts, Chiamata::FolderMount, [&] { return Real().FolderMount(mount); });
    }
    Esito Running(const IdProcesso& process, bool& running) override
    {
        return Timed(Counts, Chiamata::Running, [&] { return Real().Running(process, running); });
    }

private:
    // `open` must fill the same `file` that is passed here, since that pointer is the one replaced
    // by its wrapper.
    template <class Open>
    Esito Wrapped(Chiamata call, std::unique_ptr<FileAperto>& file, Open open)
    {
        // Only the opening itself is timed; making the wrapper comes after and stays out of the
        // figure.
        const Esito opened = Timed(Counts, call, open);
        // Without this test a null `file` would become a wrapper around nothing, which a caller
        // would take for an open file.
        if (file != nullptr)
            file = std::make_unique<FileCronometrato>(std::move(file), Counts);
        return opened;
    }
};
