#include "folder/mount_table.h"
#include "folder/sistema_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr auto MinLockPause = 50us;
constexpr auto MaxLockPause = 10ms;

Esito Failed(const char* call, int error = errno)
{
    return SystemFailure(call, error);
}

// A file of the system's own, such as those under /proc, whole.
Esito ReadSystemFile(const std::string& path, std::string& text)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Failed("open");
    text.clear();
    char block[4096];
    ssize_t n = 0;
    while ((n = read(fd, block, sizeof block)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            text.append(block, static_cast<std::size_t>(n));
    const int error = errno;
    close(fd);
    return n == 0 ? Esito() : Failed("read", error);
}

// A process's line in /proc: its number as that /proc counts it, then the
// fields after its name in brackets, which may hold anything.
struct RigaProcesso {
    std::int64_t Pid = 0;
    char State = 0;
    // The start time, the line's 22nd field.
    std::uint64_t Started = 0;
};

bool ParseProcessLine(const std::string& line, RigaProcesso& process)
{
    const std::size_t name = line.rfind(')');
    const std::size_t space = line.find(' ');
    if (name == std::string::npos || space == std::string::npos || space > name)
        return false;
    if (const auto [end, error] = std::from_chars(line.data(), line.data() + space, process.Pid);
        error != std::errc() || end != line.data() + space)
        return false;
    std::istringstream fields(line.substr(name + 1));
    std::string field;
    for (int number = 3; fields >> field; ++number) {
        if (number == 3)
            process.State = field[0];
        if (number == 22) {
            const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), process.Started);
            return error == std::errc() && end == field.data() + field.size();
        }
    }
    return false;
}

std::chrono::system_clock::time_point ModificationTime(const struct stat& info)
{
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
}

VoceCartella::Tipo Kind(mode_t mode)
{
    return S_ISREG(mode)   ? VoceCartella::Tipo::Regular
           : S_ISDIR(mode) ? VoceCartella::Tipo::Folder
           : S_ISLNK(mode) ? VoceCartella::Tipo::Link
                           : VoceCartella::Tipo::Other;
}

// From the listing where the file system tells it, else from the entry
// itself; an entry gone meanwhile counts as a file, whose open then finds
// it gone.
VoceCartella::Tipo Kind(int folder, const dirent* entry)
{
    switch (entry->d_type) {
    case DT_REG:
        return VoceCartella::Tipo::Regular;
    case DT_DIR:
        return VoceCartella::Tipo::Folder;
    case DT_LNK:
        return VoceCartella::Tipo::Link;
    case DT_UNKNOWN:
        break;
    default:
        return VoceCartella::Tipo::Other;
    }
    struct stat info {};
    if (fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return VoceCartella::Tipo::Regular;
    return Kind(info.st_mode);
}

class SistemaPosix;

class FilePosix : public FileAperto {
public:
    FilePosix(int fd, SistemaPosix& files) : Fd(fd), Files(files) {}
    ~FilePosix() override { Close(); }
    FilePosix(const FilePosix&) = delete;
    FilePosix& operator=(const FilePosix&) = delete;

    Esito Read(char* buffer, std::size_t size, std::size_t& got) override
    {
        got = 0;
        while (got < size) {
            const ssize_t n = read(Fd, buffer + got, size - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return Failed("read");
            if (n == 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        return Esito();
    }

    Esito ReadAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got) override
    {
        got = 0;
        while (got < size) {
            const ssize_t n = pread(Fd, buffer + got, size - got, static_cast<off_t>(offset + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return Failed("pread");
            if (n == 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        return Esito();
    }

    Esito Write(const char* data, std::size_t size) override
    {
        while (size > 0) {
            const ssize_t n = write(Fd, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return Failed("write");
            data += n;
            size -= static_cast<std::size_t>(n);
            Written += static_cast<std::uint64_t>(n);
        }
        return Esito();
    }

    // Only what was written since the last call: the pages before it are on
    // their way already.
    Esito StartWriteBack() override
    {
        const std::uint64_t from = WriteBackStarted;
        WriteBackStarted = Written;
        if (sync_file_range(Fd, static_cast<off_t>(from), static_cast<off_t>(Written - from),
                            SYNC_FILE_RANGE_WRITE) != 0)
            return Failed("sync_file_range");
        return Esito();
    }

    Esito Overwrite(std::uint64_t offset, const char* data, std::size_t size) override
    {
        while (size > 0) {
            const ssize_t n = pwrite(Fd, data, size, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return Failed("pwrite");
            if (n == 0)
                return Failed("pwrite", ENOSPC);
            data += n;
            size -= static_cast<std::size_t>(n);
            offset += static_cast<std::uint64_t>(n);
        }
        return Esito();
    }

    Esito Size(std::uint64_t& size) override
    {
        struct stat info {};
        if (fstat(Fd, &info) != 0)
            return Failed("fstat");
        size = static_cast<std::uint64_t>(info.st_size);
        return Esito();
    }

    Esito Modified(std::chrono::system_clock::time_point& when) override
    {
        struct stat info {};
        if (fstat(Fd, &info) != 0)
            return Failed("fstat");
        when = ModificationTime(info);
        return Esito();
    }

    Esito Stamp(ImprontaFile& stamp) override
    {
        struct stat info {};
        if (fstat(Fd, &info) != 0)
            return Failed("fstat");
        stamp.Device = info.st_dev;
        stamp.Inode = info.st_ino;
        stamp.Size = static_cast<std::uint64_t>(info.st_size);
        stamp.Modified = ModificationTime(info);
        return Esito();
    }

    // Without times of its own, the call lets the file system stamp the
    // time: a shared one takes its server's clock.
    Esito Touch() override { return futimens(Fd, nullptr) == 0 ? Esito() : Failed("futimens"); }

    Esito Sync() override { return fsync(Fd) == 0 ? Esito() : Failed("fsync"); }

    Esito ReleaseCache() override
    {
        const int error = posix_fadvise(Fd, 0, 0, POSIX_FADV_DONTNEED);
        return error == 0 ? Esito() : Failed("posix_fadvise", error);
    }

    // A wait is tries that do not wait, apart by a pause that grows: on a
    // FUSE mount a waiting lock call is not ended by any signal, not even a
    // kill, and a process killed in it would never go. Locks are held
    // briefly, so the first pauses are short.
    Esito Lock(bool wait) override
    {
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        std::chrono::microseconds pause = MinLockPause;
        while (fcntl(Fd, F_OFD_SETLK, &whole) != 0) {
            if (errno == EINTR)
                continue;
            // A lock held elsewhere reads as EACCES on some systems.
            const int error = errno == EACCES ? EWOULDBLOCK : errno;
            if (!wait || error != EWOULDBLOCK)
                return Failed("fcntl", error);
            std::this_thread::sleep_for(pause);
            pause = std::min<std::chrono::microseconds>(pause * 2, MaxLockPause);
        }
        return Esito();
    }

    Esito LockedElsewhere(bool& locked) override
    {
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (fcntl(Fd, F_OFD_GETLK, &whole) != 0)
            return Failed("fcntl");
        locked = whole.l_type != F_UNLCK;
        return Esito();
    }

    Esito StillNamed(const std::string& name, bool& same) override;
    Esito LinkAs(const std::string& name) override;

    Esito Close() override
    {
        if (Fd < 0)
            return Esito();
        const int fd = Fd;
        Fd = -1;
        return close(fd) == 0 ? Esito() : Failed("close");
    }

private:
    int Fd;
    SistemaPosix& Files;
    // Bytes written through Write, and how many of them were started on
    // their way to the disk.
    std::uint64_t Written = 0;
    std::uint64_t WriteBackStarted = 0;
};

// The folder, held open, and the folders in it that names reach, each
// opened without following a link: a link planted under a folder's name
// leads nowhere outside.
class SistemaPosix : public SistemaFile {
public:
    // A file without a name gets one through its entry in /proc, which a
    // process without privileges may link.
    explicit SistemaPosix(int folder) : Top(folder), UnnamedFiles(access("/proc/self/fd", X_OK) == 0) {}

    ~SistemaPosix() override
    {
        for (const auto& [name, fd] : Inner)
            close(fd);
        for (const int fd : Replaced)
            close(fd);
        close(Top);
    }

    SistemaPosix(const SistemaPosix&) = delete;
    SistemaPosix& operator=(const SistemaPosix&) = delete;

    // The open folder that holds the entry `name` stands for, and the
    // entry's own name in it.
    Esito Where(const std::string& name, int& folder, std::string& leaf)
    {
        const std::size_t slash = name.find('/');
        if (slash == std::string::npos) {
            folder = Top;
            leaf = name;
            return Esito();
        }
        leaf = name.substr(slash + 1);
        return Folder(name.substr(0, slash), folder);
    }

    Esito OpenForReading(const std::string& name, bool followLink, std::unique_ptr<FileAperto>& file) override
    {
        const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
        return Open(name, flags, file);
    }

    Esito OpenForUpdate(const std::string& name, bool create, std::unique_ptr<FileAperto>& file) override
    {
        return Open(name, O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT : 0), file);
    }

    Esito CreateNew(const std::string& name, std::unique_ptr<FileAperto>& file) override
    {
        int folder = -1;
        std::string leaf;
        if (const Esito found = Where(name, folder, leaf); !found.ok())
            return found;
        const int fd = openat(folder, leaf.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0)
            return Failed("open");
        file = std::make_unique<FilePosix>(fd, *this);
        return Esito();
    }

    Esito CreateUnnamed(const std::string& name, std::unique_ptr<FileAperto>& file) override
    {
        if (!UnnamedFiles)
            return Esito::callFailure("open", Esito::Codice::Unsupported);
        int folder = -1;
        std::string leaf;
        if (const Esito found = Where(name, folder, leaf); !found.ok())
            return found;
        const int fd = openat(folder, ".", O_RDWR | O_TMPFILE | O_CLOEXEC, 0666);
        if (fd >= 0) {
            file = std::make_unique<FilePosix>(fd, *this);
            return Esito();
        }
        // A file system, or a kernel, that makes none: the files then take
        // names of their own first, from here on.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOSYS)
            return Failed("open");
        UnnamedFiles = false;
        return Esito::callFailure("open", Esito::Codice::Unsupported, errno);
    }

    Esito Rename(const std::string& from, const std::string& to) override
    {
        return TwoNames(from, to, "rename", [](int fromFolder, const char* f, int toFolder, const char* t) {
            return renameat(fromFolder, f, toFolder, t);
        });
    }

    Esito Link(const std::string& from, const std::string& to) override
    {
        return TwoNames(from, to, "link", [](int fromFolder, const char* f, int toFolder, const char* t) {
            return linkat(fromFolder, f, toFolder, t, 0);
        });
    }

    Esito Remove(const std::string& name) override
    {
        int folder = -1;
        std::string leaf;
        if (const Esito found = Where(name, folder, leaf); !found.ok())
            return found;
        return unlinkat(folder, leaf.c_str(), 0) == 0 ? Esito() : Failed("unlink");
    }

    Esito MakeFolder(const std::string& name) override
    {
        int folder = -1;
        std::string leaf;
        if (const Esito found = Where(name, folder, leaf); !found.ok())
            return found;
        return mkdirat(folder, leaf.c_str(), 0777) == 0 ? Esito() : Failed("mkdir");
    }

    Esito SyncFolder(const std::string& name) override
    {
        int folder = Top;
        if (const Esito found = name.empty() ? Esito() : Folder(name, folder); !found.ok())
            return found;
        return fsync(folder) == 0 ? Esito() : Failed("fsync");
    }

    Esito List(const std::string& folder, std::vector<VoceCartella>& entries) override
    {
        return ListFolder(folder, false, entries);
    }

    Esito ListWithSizes(const std::string& folder, std::vector<VoceCartella>& entries) override
    {
        return ListFolder(folder, true, entries);
    }

    Esito Look(const std::string& name, VoceCartella& entry) override
    {
        int folder = -1;
        std::string leaf;
        if (const Esito found = Where(name, folder, leaf); !found.ok())
            return found;
        struct stat info {};
        if (fstatat(folder, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return Failed("stat");
        entry = {leaf, Kind(info.st_mode), static_cast<std::uint64_t>(info.st_size), ModificationTime(info)};
        return Esito();
    }

    Esito FreeSpace(std::uint64_t& bytes) override
    {
        struct statvfs info {};
        if (fstatvfs(Top, &info) != 0)
            return Failed("statvfs");
        bytes = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
        return Esito();
    }

    Esito FolderMount(Montaggio& mount) override
    {
        // None once the folder is removed.
        struct statx info {};
        if (statx(Top, "", AT_EMPTY_PATH, STATX_NLINK | STATX_MNT_ID, &info) != 0)
            return Failed("statx");
        if (info.stx_nlink == 0)
            return Failed("statx", ENOENT);
        std::string table;
        if (const Esito read = ReadSystemFile("/proc/self/mountinfo", table); !read.ok())
            return read;
        mount = Montaggio();
        // By the mount's ID, which needs no path, however long the folder's
        // is; where the system gives none, by the kernel's own path of the
        // folder, without links.
        if ((info.stx_mask & STATX_MNT_ID) != 0) {
            FindMountById(table, info.stx_mnt_id, mount);
        } else {
            char path[PATH_MAX];
            const std::string link = "/proc/self/fd/" + std::to_string(Top);
            const ssize_t length = readlink(link.c_str(), path, sizeof path);
            if (length < 0)
                return Failed("readlink");
            if (static_cast<std::size_t>(length) == sizeof path)
                return Failed("readlink", ENAMETOOLONG);
            FindMount(table, std::string(path, static_cast<std::size_t>(length)), mount);
        }
        // One that cannot be read gives no settings, and so the mount its
        // file system's defaults.
        if (const std::string settings = ClientSettingsFile(mount); !settings.empty())
            if (!ReadSystemFile(settings, mount.ClientSettings).ok())
                mount.ClientSettings.clear();
        return Esito();
    }

    Esito ThisProcess(IdProcesso& process) override
    {
        char host[HOST_NAME_MAX + 1] = {};
        if (gethostname(host, sizeof host - 1) != 0)
            return Failed("gethostname");
        process.Host = host;
        if (const Esito read = ReadSystemFile("/proc/sys/kernel/random/boot_id", process.Boot); !read.ok())
            return read;
        while (!process.Boot.empty() && process.Boot.back() == '\n')
            process.Boot.pop_back();
        char space[64] = {};
        if (readlink("/proc/self/ns/pid", space, sizeof space - 1) < 0)
            return Failed("readlink");
        process.PidSpace = space;
        // The number as /proc counts it, which is where Running looks for
        // it, even where /proc belongs to another namespace than the
        // process.
        std::string line;
        if (const Esito read = ReadSystemFile("/proc/self/stat", line); !read.ok())
            return read;
        RigaProcesso self;
        if (!ParseProcessLine(line, self))
            return Failed("read", EIO);
        process.Pid = self.Pid;
        process.Started = self.Started;
        return Esito();
    }

    Esito Running(const IdProcesso& process, bool& running) override
    {
        std::string line;
        const Esito read = ReadSystemFile("/proc/" + std::to_string(process.Pid) + "/stat", line);
        running = false;
        if (read.code() == Esito::Codice::NotFound)
            return Esito();
        if (!read.ok())
            return read;
        RigaProcesso found;
        if (!ParseProcessLine(line, found))
            return Failed("read", EIO);
        // A zombie has ended; only its parent has yet to hear of it.
        running = found.Started == process.Started && found.State != 'Z' && found.State != 'X';
        return Esito();
    }

    std::chrono::system_clock::time_point Now() override { return std::chrono::system_clock::now(); }

    std::chrono::steady_clock::time_point Monotonic() override { return std::chrono::steady_clock::now(); }

private:
    // A folder in the folder, opened once and again where it was removed
    // meanwhile; only a plain name reaches one.
    Esito Folder(const std::string& name, int& folder)
    {
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
            return Failed("open", EINVAL);
        const std::lock_guard lock(Guard);
        if (const auto open = Inner.find(name); open != Inner.end()) {
            struct stat info {};
            if (fstat(open->second, &info) == 0 && info.st_nlink > 0) {
                folder = open->second;
                return Esito();
            }
            // Still in use by calls under way: closed with the seam.
            Replaced.push_back(open->second);
            Inner.erase(open);
        }
        const int fd = openat(Top, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return errno == ENOTDIR ? Esito::callFailure("open", Esito::Codice::NotRegular, ENOTDIR) : Failed("open");
        Inner.emplace(name, fd);
        folder = fd;
        return Esito();
    }

    Esito Open(const std::string& name, int flags, std::unique_ptr<FileAperto>& file)
    {
        int folder = -1;
        std::string leaf;
        if (const Esito found = Where(name, folder, leaf); !found.ok())
            return found;
        const int fd = openat(folder, leaf.c_str(), flags, 0666);
        if (fd < 0)
            return Failed("open");
        // Special files are opened without waiting (a FIFO would block until
        // a writer comes) and then refused.
        struct stat info {};
        if (fstat(fd, &info) != 0) {
            const int error = errno;
            close(fd);
            return Failed("fstat", error);
        }
        if (!S_ISREG(info.st_mode)) {
            close(fd);
            return Esito::callFailure("open", Esito::Codice::NotRegular);
        }
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        file = std::make_unique<FilePosix>(fd, *this);
        return Esito();
    }

    template <class Call>
    Esito TwoNames(const std::string& from, const std::string& to, const char* name, Call call)
    {
        int fromFolder = -1;
        int toFolder = -1;
        std::string fromLeaf;
        std::string toLeaf;
        if (const Esito found = Where(from, fromFolder, fromLeaf); !found.ok())
            return found;
        if (const Esito found = Where(to, toFolder, toLeaf); !found.ok())
            return found;
        return call(fromFolder, fromLeaf.c_str(), toFolder, toLeaf.c_str()) == 0 ? Esito() : Failed(name);
    }

    Esito ListFolder(const std::string& name, bool sizes, std::vector<VoceCartella>& entries)
    {
        int folder = Top;
        if (const Esito found = name.empty() ? Esito() : Folder(name, folder); !found.ok())
            return found;
        // An open of its own, whose place in the listing no other call
        // shares.
        const int own = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (own < 0)
            return Failed("open");
        DIR* listing = fdopendir(own);
        if (listing == nullptr) {
            const int error = errno;
            close(own);
            return Failed("opendir", error);
        }
        entries.clear();
        const char* call = "readdir";
        int error = 0;
        errno = 0;
        while (const dirent* entry = readdir(listing)) {
            const std::string leaf = entry->d_name;
            if (leaf == "." || leaf == "..")
                continue;
            if (!sizes) {
                entries.push_back({leaf, Kind(own, entry), 0, {}});
            } else if (struct stat info {}; fstatat(own, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
                entries.push_back(
                    {leaf, Kind(info.st_mode), static_cast<std::uint64_t>(info.st_size), ModificationTime(info)});
            } else if (errno != ENOENT && errno != ESTALE) {
                call = "fstatat";
                error = errno;
                break;
            }
            errno = 0;
        }
        if (error == 0)
            error = errno;
        closedir(listing);
        return error == 0 ? Esito() : Failed(call, error);
    }

    const int Top;
    // Whether the file system makes files without a name, until it says it
    // does not.
    std::atomic<bool> UnnamedFiles;
    std::mutex Guard;
    std::map<std::string, int> Inner;
    std::vector<int> Replaced;
};

Esito FilePosix::LinkAs(const std::string& name)
{
    int folder = -1;
    std::string leaf;
    if (const Esito found = Files.Where(name, folder, leaf); !found.ok())
        return found;
    const std::string self = "/proc/self/fd/" + std::to_string(Fd);
    return linkat(AT_FDCWD, self.c_str(), folder, leaf.c_str(), AT_SYMLINK_FOLLOW) == 0 ? Esito() : Failed("link");
}

Esito FilePosix::StillNamed(const std::string& name, bool& same)
{
    int folder = -1;
    std::string leaf;
    if (const Esito found = Files.Where(name, folder, leaf); !found.ok()) {
        same = false;
        return found.code() == Esito::Codice::NotFound ? Esito() : found;
    }
    struct stat open {};
    struct stat named {};
    if (fstat(Fd, &open) != 0)
        return Failed("fstat");
    if (fstatat(folder, leaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return Failed("stat");
        same = false;
        return Esito();
    }
    same = open.st_dev == named.st_dev && open.st_ino == named.st_ino;
    return Esito();
}

}  // namespace

Esito OpenFolder(const std::string& path, std::unique_ptr<SistemaFile>& files)
{
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Failed("open");
    files = std::make_unique<SistemaPosix>(fd);
    return Esito();
}

Esito SystemFailure(std::string call, int error)
{
    switch (error) {
    case ENOENT:
        return Esito::callFailure(std::move(call), Esito::Codice::NotFound, error);
    case EEXIST:
        return Esito::callFailure(std::move(call), Esito::Codice::Exists, error);
    case EWOULDBLOCK:
        return Esito::callFailure(std::move(call), Esito::Codice::Busy, error);
    // What O_NOFOLLOW meets at a link, and O_RDWR at a folder.
    case ELOOP:
    case EISDIR:
        return Esito::callFailure(std::move(call), Esito::Codice::NotRegular, error);
    case ENOSPC:
    case EDQUOT:
        return Esito::callFailure(std::move(call), Esito::Codice::NoSpace, error);
    case ESTALE:
        return Esito::callFailure(std::move(call), Esito::Codice::Stale, error);
    case ENOMEM:
        return Esito::callFailure(std::move(call), Esito::Codice::NoMemory, error);
    default:
        return Esito::callFailure(std::move(call), Esito::Codice::Failed, error);
    }
}
