#pragma once

#include "folder/sistema_file.h"

#include <memory>
#include <string>
#include <vector>

// Every call passed to the seam below, for the tests' file systems to derive
// from and change only the calls they are about: seams stack, each over any
// other.
class ForwardingFile : public FileAperto {
public:
    explicit ForwardingFile(std::unique_ptr<FileAperto> real) : Real(std::move(real)) {}
    Esito Read(char* buffer, std::size_t size, std::size_t& got) override { return Real->Read(buffer, size, got); }
    Esito ReadAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got) override
    {
        return Real->ReadAt(offset, buffer, size, got);
    }
    Esito Write(const char* data, std::size_t size) override { return Real->Write(data, size); }
    Esito StartWriteBack() override { return Real->StartWriteBack(); }
    Esito Overwrite(std::uint64_t offset, const char* data, std::size_t size) override
    {
        return Real->Overwrite(offset, data, size);
    }
    Esito Size(std::uint64_t& size) override { return Real->Size(size); }
    Esito Modified(std::chrono::system_clock::time_point& when) override { return Real->Modified(when); }
    Esito Stamp(ImprontaFile& stamp) override { return Real->Stamp(stamp); }
    Esito Touch() override { return Real->Touch(); }
    Esito Sync() override { return Real->Sync(); }
    Esito ReleaseCache() override { return Real->ReleaseCache(); }
    Esito Lock(bool wait) override { return Real->Lock(wait); }
    Esito LockedElsewhere(bool& locked) override { return Real->LockedElsewhere(locked); }
    Esito StillNamed(const std::string& name, bool& same) override { return Real->StillNamed(name, same); }
    Esito LinkAs(const std::string& name) override { return Real->LinkAs(name); }
    Esito Close() override { return Real->Close(); }

protected:
    const std::unique_ptr<FileAperto> Real;
};

class ForwardingFileSystem : public SistemaFile {
public:
    explicit ForwardingFileSystem(SistemaFile& target) : Below(&target) {}

    Esito OpenForReading(const std::string& name, bool followLink, std::unique_ptr<FileAperto>& file) override
    {
        return Real().OpenForReading(name, followLink, file);
    }
    Esito OpenForUpdate(const std::string& name, bool create, std::unique_ptr<FileAperto>& file) override
    {
        return Real().OpenForUpdate(name, create, file);
    }
    Esito CreateNew(const std::string& name, std::unique_ptr<FileAperto>& file) override
    {
        return Real().CreateNew(name, file);
    }
    // The file comes back through this seam's LinkUnnamed when it takes a
    // name.
    Esito CreateUnnamed(const std::string& name, std::unique_ptr<FileAperto>& file) override
    {
        const Esito made = Real().CreateUnnamed(name, file);
        if (made.ok())
            file = std::make_unique<Unnamed>(*this, std::move(file));
        return made;
    }
    // A file made without a name takes `name`: the call that a seam about
    // names stacks over, as it does over Link.
    virtual Esito LinkUnnamed(FileAperto& file, const std::string& name) { return file.LinkAs(name); }
    Esito Rename(const std::string& from, const std::string& to) override { return Real().Rename(from, to); }
    Esito Link(const std::string& from, const std::string& to) override { return Real().Link(from, to); }
    Esito Remove(const std::string& name) override { return Real().Remove(name); }
    Esito MakeFolder(const std::string& name) override { return Real().MakeFolder(name); }
    Esito SyncFolder(const std::string& folder) override { return Real().SyncFolder(folder); }
    Esito List(const std::string& folder, std::vector<VoceCartella>& entries) override
    {
        return Real().List(folder, entries);
    }
    Esito ListWithSizes(const std::string& folder, std::vector<VoceCartella>& entries) override
    {
        return Real().ListWithSizes(folder, entries);
    }
    Esito Look(const std::string& name, VoceCartella& entry) override { return Real().Look(name, entry); }
    Esito FreeSpace(std::uint64_t& bytes) override { return Real().FreeSpace(bytes); }
    Esito FolderMount(Montaggio& mount) override { return Real().FolderMount(mount); }
    Esito ThisProcess(IdProcesso& process) override { return Real().ThisProcess(process); }
    Esito Running(const IdProcesso& process, bool& running) override { return Real().Running(process, running); }
    std::chrono::system_clock::time_point Now() override { return Real().Now(); }
    std::chrono::steady_clock::time_point Monotonic() override { return Real().Monotonic(); }

protected:
    // The seam below this one.
    SistemaFile& Real() { return *Below; }
    void Retarget(SistemaFile& target) { Below = &target; }

private:
    class Unnamed : public ForwardingFile {
    public:
        Unnamed(ForwardingFileSystem& layer, std::unique_ptr<FileAperto> real)
            : ForwardingFile(std::move(real)), Layer(layer)
        {
        }
        Esito LinkAs(const std::string& name) override { return Layer.LinkUnnamed(*Real, name); }

    private:
        ForwardingFileSystem& Layer;
    };

    SistemaFile* Below;
};
