#pragma once

#include "final_name.h"
#include "forwarding_file_system.h"

#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The system's own calls, with faults put in on purpose: a call on a file
// whose name starts with a given text fails with a given error, or the
// process is killed before or after it, as a crash or a power cut would end
// it there, or it takes effect and still fails, as a call whose answer a
// network file system lost. A file on its way is known by its final name,
// whether it is made without a name or under one of its own: its creation,
// writes, sync and lock, and the call that gives it its final name, a
// rename or a link.
class FaultyFileSystem : public ForwardingFileSystem {
public:
    enum class Call { Create, Write, Sync, Rename, Link, Remove, Lock };
    enum class Effect { Fail, KillBefore, KillAfter, FailAfter };

    struct Fault {
        Call call;
        std::string name;  // the start of the file's final name; for a rename or a link, of the new name
        Effect effect = Effect::Fail;
        int error = 0;
        // Writes go through until the file holds this many bytes.
        std::uint64_t afterBytes = 0;
    };

    FaultyFileSystem(SistemaFile& target, std::vector<Fault> faults)
        : ForwardingFileSystem(target), Faults(std::move(faults))
    {
    }

    Esito OpenForReading(const std::string& name, bool followLink, std::unique_ptr<FileAperto>& file) override
    {
        return Named(Real().OpenForReading(name, followLink, file), name, file);
    }
    Esito OpenForUpdate(const std::string& name, bool create, std::unique_ptr<FileAperto>& file) override
    {
        return Named(Real().OpenForUpdate(name, create, file), name, file);
    }
    Esito CreateNew(const std::string& name, std::unique_ptr<FileAperto>& file) override
    {
        const std::string final = FinalNameOf(name);
        return Around(Find(Call::Create, final), [&] { return Named(Real().CreateNew(name, file), final, file); });
    }
    Esito CreateUnnamed(const std::string& name, std::unique_ptr<FileAperto>& file) override
    {
        return Around(Find(Call::Create, name),
                      [&] { return Named(ForwardingFileSystem::CreateUnnamed(name, file), name, file); });
    }
    // A list file takes its final name by a link where it is new: the
    // faults of its rename meet that link.
    Esito LinkUnnamed(FileAperto& file, const std::string& name) override
    {
        const Fault* fault = Find(Call::Link, name);
        if (fault == nullptr && FinalNameOf(name) == name)
            fault = Find(Call::Rename, name);
        return Around(fault, [&] { return ForwardingFileSystem::LinkUnnamed(file, name); });
    }
    Esito Rename(const std::string& from, const std::string& to) override
    {
        return Around(Find(Call::Rename, to), [&] { return Real().Rename(from, to); });
    }
    Esito Link(const std::string& from, const std::string& to) override
    {
        return Around(Find(Call::Link, to), [&] { return Real().Link(from, to); });
    }
    Esito Remove(const std::string& name) override
    {
        return Around(Find(Call::Remove, name), [&] { return Real().Remove(name); });
    }

private:
    // A real file that knows its name, to find the faults meant for it.
    class FaultyFile : public ForwardingFile {
    public:
        FaultyFile(FaultyFileSystem& files, std::string name, std::unique_ptr<FileAperto> real)
            : ForwardingFile(std::move(real)), Files(files), Name(std::move(name))
        {
        }
        Esito Write(const char* data, std::size_t size) override
        {
            const Fault* fault = Files.Find(Call::Write, Name);
            if (fault == nullptr || Written + size <= fault->afterBytes) {
                Written += size;
                return Real->Write(data, size);
            }
            const auto room = static_cast<std::size_t>(fault->afterBytes - std::min(Written, fault->afterBytes));
            if (const Esito part = Real->Write(data, room); !part.ok())
                return part;
            Written += room;
            if (fault->effect != Effect::Fail)
                raise(SIGKILL);
            return SystemFailure("write", fault->error);
        }
        Esito Sync() override
        {
            return Around(Files.Find(Call::Sync, Name), [&] { return Real->Sync(); });
        }
        Esito Lock(bool wait) override
        {
            return Around(Files.Find(Call::Lock, Name), [&] { return Real->Lock(wait); });
        }

    private:
        FaultyFileSystem& Files;
        const std::string Name;
        std::uint64_t Written = 0;
    };

    const Fault* Find(Call call, const std::string& name) const
    {
        for (const Fault& fault : Faults)
            if (fault.call == call && name.starts_with(fault.name))
                return &fault;
        return nullptr;
    }

    template <class Do>
    static Esito Around(const Fault* fault, Do real)
    {
        if (fault && fault->effect == Effect::Fail)
            return SystemFailure("call", fault->error);
        if (fault && fault->effect == Effect::KillBefore)
            raise(SIGKILL);
        const Esito status = real();
        if (fault && fault->effect == Effect::KillAfter)
            raise(SIGKILL);
        if (fault && fault->effect == Effect::FailAfter)
            return SystemFailure("call", fault->error);
        return status;
    }

    Esito Named(Esito status, const std::string& name, std::unique_ptr<FileAperto>& file)
    {
        if (status.ok())
            file = std::make_unique<FaultyFile>(*this, name, std::move(file));
        return status;
    }

    const std::vector<Fault> Faults;
};
