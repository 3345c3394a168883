#pragma once

#include "status.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The system calls the engine makes on its working folder, each giving its
// error as a value. Names are relative to the folder the process works in.
// Tests put a faulty one in place to make any call fail on purpose.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // An existing regular file, for reading. Never waits on a special file.
    virtual Status OpenForReading(const std::string& name, bool followLink, int& fd) = 0;
    // An existing regular file, or with `create` a new one, for reading and
    // writing; a symbolic link is refused.
    virtual Status OpenForUpdate(const std::string& name, bool create, int& fd) = 0;
    // A new file under a name that nothing, not even a link, holds yet.
    virtual Status CreateNew(const std::string& name, int& fd) = 0;
    // Reads until `size` bytes or the end of the file.
    virtual Status Read(int fd, char* buffer, std::size_t size, std::size_t& got) = 0;
    virtual Status Write(int fd, const char* data, std::size_t size) = 0;
    virtual Status Size(int fd, std::uint64_t& size) = 0;
    virtual Status Sync(int fd) = 0;
    virtual Status Close(int fd) = 0;
    // Locks the whole file for writing, for as long as this descriptor is
    // open, against every other descriptor of this or any other process or
    // machine. Without `wait`, a lock held elsewhere fails with EWOULDBLOCK.
    virtual Status Lock(int fd, bool wait) = 0;
    // Whether the name still stands for the file open as fd.
    virtual Status StillNamed(int fd, const std::string& name, bool& same) = 0;
    virtual Status Rename(const std::string& from, const std::string& to) = 0;
    virtual Status Remove(const std::string& name) = 0;
    // Makes the folder's entries (new names, renames) durable.
    virtual Status SyncFolder() = 0;
    virtual Status List(std::vector<std::string>& names) = 0;
};

// The system's own.
FileSystem& PosixFileSystem();

// An open file, closed when it goes.
class File {
public:
    File() = default;
    File(FileSystem& files, int fd) : Files(&files), Fd(fd) {}
    File(File&& other) noexcept : Files(other.Files), Fd(other.Fd) { other.Fd = -1; }
    File& operator=(File&& other) noexcept;
    ~File() { Close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    int Descriptor() const { return Fd; }
    Status Close();

private:
    FileSystem* Files = nullptr;
    int Fd = -1;
};
