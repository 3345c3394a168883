#pragma once

#include "folder/esito.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A process, told apart from every other one of any machine, boot and
// container.
struct IdProcesso {
    std::string Host;
    std::string Boot;
    // The namespace its process number belongs to.
    std::string PidSpace;
    std::int64_t Pid = 0;
    // When it started, in clock ticks after the boot: a process number
    // given again later belongs to a process started later.
    std::uint64_t Started = 0;
};

// The mount that holds a folder, from the system's table of mounts.
struct Montaggio {
    std::string Point;
    // "ext4", "nfs4", "fuse.sshfs", ...
    std::string Type;
    // The mount's options and the file system's own, comma-separated.
    std::string Options;
    // The text of the client's settings file, where the file system keeps
    // its lock settings there and not in the mount's options (BeeGFS);
    // empty elsewhere, or when the file cannot be read.
    std::string ClientSettings;
};

// An entry of the working folder as its listing shows it, without opening
// it.
struct VoceCartella {
    enum class Tipo { Regular, Folder, Link, Other };
    std::string Name;
    Tipo Kind = Tipo::Regular;
    // Its size and the time of its last change, where the listing was asked
    // for them.
    std::uint64_t Size = 0;
    std::chrono::system_clock::time_point Modified;
};

// What tells one state of a file from another without reading it: which
// file it is, its size and the time of its last change.
struct ImprontaFile {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::uint64_t Size = 0;
    std::chrono::system_clock::time_point Modified;

    bool operator==(const ImprontaFile&) const = default;
};

// An open file of the working folder, closed when it goes. Each call gives
// its error as a value.
class FileAperto {
public:
    virtual ~FileAperto() = default;

    // Reads until `size` bytes or the end of the file.
    virtual Esito Read(char* buffer, std::size_t size, std::size_t& got) = 0;
    // The same from the given offset, wherever the last read or write ended.
    virtual Esito ReadAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got) = 0;
    virtual Esito Write(const char* data, std::size_t size) = 0;
    // Starts what was written so far on its way to the disk and returns at
    // once: the disk works while the writer goes on, and Sync later has
    // less left to wait for.
    virtual Esito StartWriteBack() = 0;
    // Writes over the file's bytes from `offset`, in room they already take.
    virtual Esito Overwrite(std::uint64_t offset, const char* data, std::size_t size) = 0;
    virtual Esito Size(std::uint64_t& size) = 0;
    // The time of its last change, by the clock of whatever stamps it: on a
    // shared file system, most often the server's.
    virtual Esito Modified(std::chrono::system_clock::time_point& when) = 0;
    virtual Esito Stamp(ImprontaFile& stamp) = 0;
    // Stamps it as changed now, by the clock of whatever stamps it.
    virtual Esito Touch() = 0;
    virtual Esito Sync() = 0;
    // Gives back the memory that holds the synced file's bytes: a run's file
    // is not read again soon, and the next file written then takes that
    // memory again, which costs far less than memory not used before.
    virtual Esito ReleaseCache() = 0;
    // Locks the whole file for writing, for as long as it is open, against
    // every other open file of this or any other process or machine. Without
    // `wait`, a lock held elsewhere fails as busy.
    virtual Esito Lock(bool wait) = 0;
    // Whether another open file holds a lock on it, told without taking one,
    // so that a file open only for reading can be asked.
    virtual Esito LockedElsewhere(bool& locked) = 0;
    // Whether the name still stands for this file.
    virtual Esito StillNamed(const std::string& name, bool& same) = 0;
    // Gives a file made without a name (SistemaFile::CreateUnnamed) the
    // name, where nothing holds it yet: a name taken fails as existing.
    virtual Esito LinkAs(const std::string& name) = 0;
    // Says whether all that was written reached the file system.
    virtual Esito Close() = 0;
};

// The system calls the engine makes on its working folder, each giving its
// error as a value. The seam stands for one folder, which it was opened on:
// every name is an entry of that folder, or of a folder in it
// ("in-corso/intervallo-1-1000000.in-corso"), wherever the process's current
// folder goes, and a link on the way is never followed. Tests stack seams,
// each passing every call to the one below but those it is about.
class SistemaFile {
public:
    virtual ~SistemaFile() = default;

    // An existing regular file, for reading. Never waits on a special file.
    virtual Esito OpenForReading(const std::string& name, bool followLink, std::unique_ptr<FileAperto>& file) = 0;
    // An existing regular file, or with `create` a new one, for reading and
    // writing; a symbolic link is refused.
    virtual Esito OpenForUpdate(const std::string& name, bool create, std::unique_ptr<FileAperto>& file) = 0;
    // A new file under a name that nothing, not even a link, holds yet.
    virtual Esito CreateNew(const std::string& name, std::unique_ptr<FileAperto>& file) = 0;
    // A new file in the folder of the entry `name`, without any name until
    // FileAperto::LinkAs gives it one: nobody sees it before, and nothing
    // is left of it should its process end first. Unsupported where the
    // file system makes no such file.
    virtual Esito CreateUnnamed(const std::string& name, std::unique_ptr<FileAperto>& file) = 0;
    // Within one folder or from a folder in it to the folder itself.
    virtual Esito Rename(const std::string& from, const std::string& to) = 0;
    // Gives a file a second name, one that nothing holds yet: as with
    // CreateNew, a name taken fails as existing.
    virtual Esito Link(const std::string& from, const std::string& to) = 0;
    virtual Esito Remove(const std::string& name) = 0;
    // A new folder; one already there fails as existing.
    virtual Esito MakeFolder(const std::string& name) = 0;
    // Makes the entries of the folder, or of the folder in it named (new
    // names, renames), durable.
    virtual Esito SyncFolder(const std::string& folder) = 0;
    // The entries of the folder, or of the folder in it named.
    virtual Esito List(const std::string& folder, std::vector<VoceCartella>& entries) = 0;
    // The same, each entry with its size and time: a call for each entry,
    // which the claims do without. An entry gone meanwhile is left out.
    virtual Esito ListWithSizes(const std::string& folder, std::vector<VoceCartella>& entries) = 0;
    // One entry, as a listing with sizes shows it, without opening it; not
    // found when nothing holds the name.
    virtual Esito Look(const std::string& name, VoceCartella& entry) = 0;
    // The bytes that the folder's file system still gives this process's
    // user.
    virtual Esito FreeSpace(std::uint64_t& bytes) = 0;
    // Not found once the folder has been removed.
    virtual Esito FolderMount(Montaggio& mount) = 0;

    virtual Esito ThisProcess(IdProcesso& process) = 0;
    // Whether a process of this machine, boot and namespace still runs.
    virtual Esito Running(const IdProcesso& process, bool& running) = 0;
    // The time by this machine's clock, which tells people when; no rule
    // compares it with another machine's.
    virtual std::chrono::system_clock::time_point Now() = 0;
    // This machine's clock that only goes forward, which measures how long.
    virtual std::chrono::steady_clock::time_point Monotonic() = 0;
};

// The system's own calls on the folder at `path`, opened once.
Esito OpenFolder(const std::string& path, std::unique_ptr<SistemaFile>& files);

// The failure of a system call, its kind told by its error number.
Esito SystemFailure(std::string call, int error);
