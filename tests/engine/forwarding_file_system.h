#pragma once

#include "folder/file_system.h"

#include <memory>
#include <string>
#include <vector>

// The system's own calls passed straight through, for the tests' file
// systems to derive from and change only the calls they are about.
class ForwardingFile : public File {
public:
    explicit ForwardingFile(std::unique_ptr<File> real) : Real(std::move(real)) {}
    Status Read(char* buffer, std::size_t size, std::size_t& got) override { return Real->Read(buffer, size, got); }
    Status ReadAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got) override
    {
        return Real->ReadAt(offset, buffer, size, got);
    }
    Status Write(const char* data, std::size_t size) override { return Real->Write(data, size); }
    Status StartWriteBack() override { return Real->StartWriteBack(); }
    Status Overwrite(const char* data, std::size_t size) override { return Real->Overwrite(data, size); }
    Status Size(std::uint64_t& size) override { return Real->Size(size); }
    Status Modified(std::chrono::system_clock::time_point& when) override { return Real->Modified(when); }
    Status Stamp(FileStamp& stamp) override { return Real->Stamp(stamp); }
    Status Touch() override { return Real->Touch(); }
    Status Sync() override { return Real->Sync(); }
    Status ReleaseCache() override { return Real->ReleaseCache(); }
    Status Lock(bool wait) override { return Real->Lock(wait); }
    Status StillNamed(const std::string& name, bool& same) override { return Real->StillNamed(name, same); }
    Status Close() override { return Real->Close(); }

protected:
    const std::unique_ptr<File> Real;
};

class ForwardingFileSystem : public FileSystem {
public:
    Status OpenForReading(const std::string& name, bool followLink, std::unique_ptr<File>& file) override
    {
        return Real().OpenForReading(name, followLink, file);
    }
    Status OpenForUpdate(const std::string& name, bool create, std::unique_ptr<File>& file) override
    {
        return Real().OpenForUpdate(name, create, file);
    }
    Status CreateNew(const std::string& name, std::unique_ptr<File>& file) override { return Real().CreateNew(name, file); }
    Status Rename(const std::string& from, const std::string& to) override { return Real().Rename(from, to); }
    Status Remove(const std::string& name) override { return Real().Remove(name); }
    Status SyncFolder() override { return Real().SyncFolder(); }
    Status List(std::vector<std::string>& names) override { return Real().List(names); }
    Status FolderMount(Mount& mount) override { return Real().FolderMount(mount); }
    Status ThisProcess(ProcessId& process) override { return Real().ThisProcess(process); }
    Status Running(const ProcessId& process, bool& running) override { return Real().Running(process, running); }

protected:
    static FileSystem& Real() { return PosixFileSystem(); }
};
