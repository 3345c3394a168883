#pragma once

#include "file_system.h"

#include <csignal>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The system's own calls, with faults put in on purpose: a call on a file
// whose name starts with a given text fails with a given error, or the
// process is killed before or after it, as a crash or a power cut would end
// it there.
class FaultyFileSystem : public FileSystem {
public:
    enum class Call { Create, Write, Sync, Rename, Remove, Lock };
    enum class Effect { Fail, KillBefore, KillAfter };

    struct Fault {
        Call call;
        std::string name;  // the start of the file's name; for a rename, of the new name
        Effect effect = Effect::Fail;
        int error = 0;
        // Writes go through until the file holds this many bytes.
        std::uint64_t afterBytes = 0;
    };

    explicit FaultyFileSystem(std::vector<Fault> faults) : Faults(std::move(faults)) {}

    Status OpenForReading(const std::string& name, bool followLink, int& fd) override
    {
        return Named(Real().OpenForReading(name, followLink, fd), fd, name);
    }
    Status OpenForUpdate(const std::string& name, bool create, int& fd) override
    {
        return Named(Real().OpenForUpdate(name, create, fd), fd, name);
    }
    Status CreateNew(const std::string& name, int& fd) override
    {
        if (const Fault* fault = Find(Call::Create, name); fault && fault->effect == Effect::Fail)
            return Status::Failure("open", fault->error);
        return Named(Real().CreateNew(name, fd), fd, name);
    }
    Status Read(int fd, char* buffer, std::size_t size, std::size_t& got) override
    {
        return Real().Read(fd, buffer, size, got);
    }
    Status Write(int fd, const char* data, std::size_t size) override
    {
        const std::string name = NameOf(fd);
        const Fault* fault = Find(Call::Write, name);
        std::uint64_t& written = Written(fd);
        if (fault == nullptr || written + size <= fault->afterBytes) {
            written += size;
            return Real().Write(fd, data, size);
        }
        const auto room = static_cast<std::size_t>(fault->afterBytes - std::min(written, fault->afterBytes));
        if (const Status part = Real().Write(fd, data, room); !part.ok())
            return part;
        written += room;
        if (fault->effect != Effect::Fail)
            raise(SIGKILL);
        return Status::Failure("write", fault->error);
    }
    Status Size(int fd, std::uint64_t& size) override { return Real().Size(fd, size); }
    Status Sync(int fd) override
    {
        return Around(Call::Sync, NameOf(fd), [&] { return Real().Sync(fd); });
    }
    Status Close(int fd) override
    {
        {
            const std::lock_guard lock(Mutex);
            Names.erase(fd);
            Bytes.erase(fd);
        }
        return Real().Close(fd);
    }
    Status Lock(int fd, bool wait) override
    {
        return Around(Call::Lock, NameOf(fd), [&] { return Real().Lock(fd, wait); });
    }
    Status StillNamed(int fd, const std::string& name, bool& same) override
    {
        return Real().StillNamed(fd, name, same);
    }
    Status Rename(const std::string& from, const std::string& to) override
    {
        return Around(Call::Rename, to, [&] { return Real().Rename(from, to); });
    }
    Status Remove(const std::string& name) override
    {
        return Around(Call::Remove, name, [&] { return Real().Remove(name); });
    }
    Status SyncFolder() override { return Real().SyncFolder(); }
    Status List(std::vector<std::string>& names) override { return Real().List(names); }

private:
    static FileSystem& Real() { return PosixFileSystem(); }

    const Fault* Find(Call call, const std::string& name) const
    {
        for (const Fault& fault : Faults)
            if (fault.call == call && name.starts_with(fault.name))
                return &fault;
        return nullptr;
    }

    template <class Do>
    Status Around(Call call, const std::string& name, Do real)
    {
        const Fault* fault = Find(call, name);
        if (fault && fault->effect == Effect::Fail)
            return Status::Failure("call", fault->error);
        if (fault && fault->effect == Effect::KillBefore)
            raise(SIGKILL);
        const Status status = real();
        if (fault && fault->effect == Effect::KillAfter)
            raise(SIGKILL);
        return status;
    }

    // fd by reference: the call that gives the status sets it, and a
    // function's arguments are evaluated in no set order.
    Status Named(Status status, const int& fd, const std::string& name)
    {
        if (status.ok()) {
            const std::lock_guard lock(Mutex);
            Names[fd] = name;
            Bytes[fd] = 0;
        }
        return status;
    }

    std::string NameOf(int fd)
    {
        const std::lock_guard lock(Mutex);
        return Names[fd];
    }

    std::uint64_t& Written(int fd)
    {
        const std::lock_guard lock(Mutex);
        return Bytes[fd];
    }

    std::vector<Fault> Faults;
    std::mutex Mutex;
    std::map<int, std::string> Names;
    std::map<int, std::uint64_t> Bytes;
};
