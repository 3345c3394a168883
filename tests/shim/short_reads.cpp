// Loaded before the C library into the program that a test starts, this
// gives the program's reads of files what POSIX lets a file system give
// them and a local disk seldom does: never all the bytes that are there to
// give, often only a few, and now and then EINTR before any byte. Set by
// the environment the program starts with:
//
//   ZORLANDA_SHORT_READS=<seed>   the number the cuts are drawn from.
//
// Only regular files are cut, and not those of /proc and /sys, whose text
// the kernel makes afresh at each read and gives whole to a read of a page:
// cut there, a line would mix two moments.

#include <dlfcn.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

template <class Function>
Function* Next(const char* name)
{
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

constexpr long Interrupted = -1;

// Each thread draws from a sequence of its own, so that no draw waits on
// another thread's.
std::atomic<std::uint64_t> Threads{0};
thread_local std::uint64_t State = 0;

std::uint64_t Draw(std::uint64_t seed)
{
    if (State == 0)
        State = seed * 0x9e3779b97f4a7c15ULL + ++Threads;
    // splitmix64
    std::uint64_t z = (State += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// The bytes a read of `size` from `offset` would give, where the file is
// one to cut.
std::uint64_t Available(int fd, std::uint64_t offset, std::size_t size)
{
    struct stat info {};
    struct statfs system {};
    if (syscall(SYS_fstat, fd, &info) != 0 || !S_ISREG(info.st_mode) || syscall(SYS_fstatfs, fd, &system) != 0 ||
        system.f_type == PROC_SUPER_MAGIC || system.f_type == SYSFS_MAGIC)
        return 0;
    const std::uint64_t end = static_cast<std::uint64_t>(info.st_size);
    return offset < end ? std::min<std::uint64_t>(size, end - offset) : 0;
}

// How many of the bytes there a read of `size` may give: never all where
// there are two or more, and none, for EINTR, now and then.
long Allowed(std::uint64_t available, std::size_t size)
{
    const char* seed = std::getenv("ZORLANDA_SHORT_READS");
    if (seed == nullptr || available < 2)
        return static_cast<long>(size);
    const std::uint64_t drawn = Draw(std::strtoull(seed, nullptr, 10));
    const std::uint64_t below = available - 1;
    switch (drawn % 8) {
    case 0:
        return Interrupted;
    case 1:
    case 2:
    case 3:
        return static_cast<long>(1 + (drawn >> 3) % std::min<std::uint64_t>(below, 7));
    default:
        return static_cast<long>(1 + (drawn >> 3) % below);
    }
}

// The read's bytes, or EINTR, told where the file stands: the program's
// errno is left as it was for the real call.
template <class Real>
ssize_t Cut(int fd, long offset, std::size_t size, Real real)
{
    const int error = errno;
    const long allowed = offset < 0 ? static_cast<long>(size) : Allowed(Available(fd, offset, size), size);
    if (allowed == Interrupted) {
        errno = EINTR;
        return -1;
    }
    errno = error;
    return real(static_cast<std::size_t>(allowed));
}

}  // namespace

extern "C" {

ssize_t read(int fd, void* buffer, size_t size)
{
    static auto* real = Next<ssize_t(int, void*, size_t)>("read");
    const int error = errno;
    const long offset = syscall(SYS_lseek, fd, 0, SEEK_CUR);
    errno = error;
    return Cut(fd, offset, size, [&](std::size_t allowed) { return real(fd, buffer, allowed); });
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset)
{
    static auto* real = Next<ssize_t(int, void*, size_t, off_t)>("pread");
    return Cut(fd, offset, size, [&](std::size_t allowed) { return real(fd, buffer, allowed, offset); });
}
}
