// Loaded before the C library into the program that a test starts, this
// writes down the calls that decide what a power cut leaves of the files:
// opens, writes, syncs, renames, links, removals and closes, one line each,
// to the file that ZORLANDA_CALL_LOG names. Nothing is recorded without it.
//
// A line holds ten fields, separated by tabs:
//
//   begin end thread call result error fd file path other
//
// `begin` and `end` count the process's recorded calls as they start and
// end, so that a call whose end is below another's begin was over before
// that one started, on whatever thread. `result` is the call's own and
// `error` its errno, 0 on success. `fd` is the descriptor it used or
// opened, else "-". `file` is the device and inode of the file it worked on
// ("-" where there is none): for a rename, a link or a removal, of the file
// under the name before the call. `path` is that file's absolute path,
// `other` the new name of a rename or a link, the flags of an open in
// hexadecimal, or the first bytes of a write, escaped; else "-".
//
// Its own work goes through raw system calls, so that no sanitizer that
// intercepts the C library's sees it, and the program's errno is left as
// the call left it.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

template <class Function>
Function* Next(const char* name)
{
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

// Enough of a write's bytes to tell a marker's number or a record's first
// line.
constexpr std::size_t BytesShown = 32;

std::atomic<std::uint64_t> Counter{0};

// The log's descriptor: not opened yet, or none asked for.
constexpr int Unopened = -2;
constexpr int NoLog = -1;
std::atomic<int> Log{Unopened};

int LogFd()
{
    int fd = Log.load();
    if (fd != Unopened)
        return fd;
    const int error = errno;
    const char* path = std::getenv("ZORLANDA_CALL_LOG");
    constexpr int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC;
    long opened = path == nullptr ? NoLog : syscall(SYS_openat, AT_FDCWD, path, flags, 0644);
    if (opened < 0)
        opened = NoLog;
    errno = error;
    if (Log.compare_exchange_strong(fd, static_cast<int>(opened)))
        return static_cast<int>(opened);
    if (opened >= 0)
        syscall(SYS_close, opened);
    return fd;
}

// Text built without the allocator, which a call may be made from under.
class Testo {
public:
    Testo& Add(const char* text)
    {
        while (*text != '\0' && Used < sizeof Bytes - 1)
            Bytes[Used++] = *text++;
        Bytes[Used] = '\0';
        return *this;
    }

    Testo& Add(const Testo& text) { return Add(text.Bytes); }

    Testo& Number(unsigned long long value)
    {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (count > 0 && Used < sizeof Bytes - 1)
            Bytes[Used++] = digits[--count];
        Bytes[Used] = '\0';
        return *this;
    }

    Testo& Signed(long long value)
    {
        if (value < 0)
            Add("-");
        return Number(value < 0 ? 0ULL - static_cast<unsigned long long>(value) : value);
    }

    Testo& Hex(unsigned value)
    {
        Add("0x");
        for (int shift = 28; shift >= 0; shift -= 4)
            if ((value >> shift) != 0 || shift == 0)
                Digit(value >> shift);
        Bytes[Used] = '\0';
        return *this;
    }

    // Printable bytes as they are, any other, the backslash and the dash
    // as \xHH, so that the text stays one field of one line and never
    // reads as a field left empty.
    Testo& Escaped(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t at = 0; at < size && Used < sizeof Bytes - 5; ++at) {
            if (bytes[at] >= 0x20 && bytes[at] < 0x7f && bytes[at] != '\\' && bytes[at] != '-') {
                Bytes[Used++] = static_cast<char>(bytes[at]);
                continue;
            }
            Add("\\x");
            Digit(bytes[at] >> 4);
            Digit(bytes[at]);
        }
        Bytes[Used] = '\0';
        return *this;
    }

    const char* Text() const { return Bytes; }
    std::size_t Size() const { return Used; }

private:
    void Digit(unsigned value)
    {
        if (Used < sizeof Bytes - 1)
            Bytes[Used++] = "0123456789abcdef"[value & 0xf];
    }

    char Bytes[2 * 4096 + 256] = "";
    std::size_t Used = 0;
};

// The absolute path a descriptor stands for.
Testo FdPath(int fd)
{
    Testo link;
    link.Add("/proc/self/fd/").Number(static_cast<unsigned>(fd));
    char path[4096];
    const long length = syscall(SYS_readlinkat, AT_FDCWD, link.Text(), path, sizeof path - 1);
    Testo text;
    if (length <= 0)
        return text.Add("-");
    path[length] = '\0';
    return text.Add(path);
}

// The absolute path a name reaches from a folder's descriptor.
Testo NamePath(int folder, const char* name)
{
    Testo text;
    if (name[0] == '/')
        return text.Add(name);
    if (folder != AT_FDCWD)
        return FdPath(folder).Add("/").Add(name);
    char current[4096];
    if (syscall(SYS_getcwd, current, sizeof current) < 0)
        return text.Add(name);
    return text.Add(current).Add("/").Add(name);
}

Testo Identity(const struct stat& info)
{
    Testo text;
    return text.Number(info.st_dev).Add(":").Number(info.st_ino);
}

Testo FdFile(int fd)
{
    struct stat info {};
    if (syscall(SYS_fstat, fd, &info) != 0)
        return Testo().Add("-");
    return Identity(info);
}

// `follow` where the call follows a link, as a link of a file without a
// name through its entry in /proc does.
Testo NameFile(int folder, const char* name, bool follow = false)
{
    struct stat info {};
    if (syscall(SYS_newfstatat, folder, name, &info, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return Testo().Add("-");
    return Identity(info);
}

// One call's line, written whole by one write on a file opened for
// appending, so that the lines of threads never mix. The program's errno
// is kept for the real call, and after it left as the call left it.
class Chiamata {
public:
    explicit Chiamata(const char* name) : Name(name), Fd(LogFd()) {}

    bool Recorded() const { return Fd >= 0; }
    // Right before the real call.
    void Begin()
    {
        errno = Entry;
        Started = ++Counter;
    }
    // Right after it.
    void End(long result)
    {
        Error = result < 0 ? errno : 0;
        Result = result;
        Ended = ++Counter;
    }

    void Write(int fd, const Testo& file, const Testo& path, const Testo& other)
    {
        Testo line;
        line.Number(Started).Add("\t").Number(Ended).Add("\t").Number(syscall(SYS_gettid)).Add("\t").Add(Name);
        line.Add("\t").Signed(Result).Add("\t").Number(static_cast<unsigned>(Error)).Add("\t");
        if (fd >= 0)
            line.Number(static_cast<unsigned>(fd));
        else
            line.Add("-");
        line.Add("\t").Add(file).Add("\t").Add(path).Add("\t").Add(other.Size() > 0 ? other.Text() : "-").Add("\n");
        syscall(SYS_write, Fd, line.Text(), line.Size());
        errno = Result < 0 ? Error : Entry;
    }

private:
    const int Entry = errno;
    const char* Name;
    int Fd;
    std::uint64_t Started = 0;
    std::uint64_t Ended = 0;
    long Result = 0;
    int Error = 0;
};

int OpenAt(const char* name, int folder, const char* path, int flags, mode_t mode)
{
    Chiamata call(name);
    const auto real = [&] {
        static auto* open = Next<int(int, const char*, int, ...)>("openat");
        return open(folder, path, flags, mode);
    };
    if (!call.Recorded())
        return real();
    call.Begin();
    const int fd = real();
    call.End(fd);
    const Testo flagText = Testo().Hex(static_cast<unsigned>(flags));
    if (fd >= 0)
        call.Write(fd, FdFile(fd), FdPath(fd), flagText);
    else
        call.Write(-1, Testo().Add("-"), NamePath(folder, path), flagText);
    return fd;
}

// A rename's or a link's: the file under the old name, and both names.
template <class Real>
int TwoNames(const char* name, int fromFolder, const char* from, int toFolder, const char* to, Real real,
             bool follow = false)
{
    Chiamata call(name);
    if (!call.Recorded())
        return real();
    const Testo file = NameFile(fromFolder, from, follow);
    const Testo fromPath = NamePath(fromFolder, from);
    const Testo toPath = NamePath(toFolder, to);
    call.Begin();
    const int result = real();
    call.End(result);
    call.Write(-1, file, fromPath, toPath);
    return result;
}

int UnlinkAt(int folder, const char* path, int flags)
{
    Chiamata call("unlink");
    static auto* unlink = Next<int(int, const char*, int)>("unlinkat");
    if (!call.Recorded())
        return unlink(folder, path, flags);
    const Testo file = NameFile(folder, path);
    const Testo named = NamePath(folder, path);
    call.Begin();
    const int result = unlink(folder, path, flags);
    call.End(result);
    call.Write(-1, file, named, Testo());
    return result;
}

// A write's, a sync's or a close's: the descriptor's file, told before the
// call, which a close ends.
template <class Real>
long OnFd(const char* name, int fd, const void* data, Real real)
{
    Chiamata call(name);
    if (!call.Recorded())
        return real();
    const Testo file = FdFile(fd);
    const Testo path = FdPath(fd);
    call.Begin();
    const long result = real();
    call.End(result);
    Testo bytes;
    if (data != nullptr && result > 0)
        bytes.Escaped(data, std::min<std::size_t>(static_cast<std::size_t>(result), BytesShown));
    call.Write(fd, file, path, bytes);
    return result;
}

mode_t ModeOf(int flags, va_list& rest)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(rest, mode_t) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = ModeOf(flags, rest);
    va_end(rest);
    return OpenAt("open", AT_FDCWD, path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = ModeOf(flags, rest);
    va_end(rest);
    return OpenAt("open", folder, path, flags, mode);
}

ssize_t write(int fd, const void* data, size_t size)
{
    static auto* real = Next<ssize_t(int, const void*, size_t)>("write");
    return OnFd("write", fd, data, [&] { return real(fd, data, size); });
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset)
{
    static auto* real = Next<ssize_t(int, const void*, size_t, off_t)>("pwrite");
    return OnFd("pwrite", fd, data, [&] { return real(fd, data, size, offset); });
}

int fsync(int fd)
{
    static auto* real = Next<int(int)>("fsync");
    return static_cast<int>(OnFd("fsync", fd, nullptr, [&] { return real(fd); }));
}

int fdatasync(int fd)
{
    static auto* real = Next<int(int)>("fdatasync");
    return static_cast<int>(OnFd("fdatasync", fd, nullptr, [&] { return real(fd); }));
}

int close(int fd)
{
    static auto* real = Next<int(int)>("close");
    return static_cast<int>(OnFd("close", fd, nullptr, [&] { return real(fd); }));
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    static auto* real = Next<int(int, const char*, int, const char*)>("renameat");
    return TwoNames("rename", fromFolder, from, toFolder, to, [&] { return real(fromFolder, from, toFolder, to); });
}

int rename(const char* from, const char* to)
{
    static auto* real = Next<int(const char*, const char*)>("rename");
    return TwoNames("rename", AT_FDCWD, from, AT_FDCWD, to, [&] { return real(from, to); });
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    static auto* real = Next<int(int, const char*, int, const char*, int)>("linkat");
    return TwoNames(
        "link", fromFolder, from, toFolder, to, [&] { return real(fromFolder, from, toFolder, to, flags); },
        (flags & AT_SYMLINK_FOLLOW) != 0);
}

int link(const char* from, const char* to)
{
    static auto* real = Next<int(const char*, const char*)>("link");
    return TwoNames("link", AT_FDCWD, from, AT_FDCWD, to, [&] { return real(from, to); });
}

int unlinkat(int folder, const char* path, int flags)
{
    return UnlinkAt(folder, path, flags);
}

int unlink(const char* path)
{
    return UnlinkAt(AT_FDCWD, path, 0);
}
}
