// Loaded before the C library into the program that a test starts, this
// holds some of its calls, or moves its clock, as a machine or a network
// file system that stops answering would, or a machine whose clock is off:
// what no seam of the program's own can show in a real process. Set by the
// environment the program starts with:
//
//   ZORLANDA_HOLD=<calls>:<pattern> calls of rename, link or unlink, one or
//                                   more split by commas, on a name whose
//                                   last part matches the pattern
//                                   (fnmatch) wait while the file that
//   ZORLANDA_HOLD_WHILE=<path>      names exists;
//   ZORLANDA_CLOCK_SKEW=<seconds>   the time of day moved by so many seconds;
//   ZORLANDA_FREE_SPACE=<bytes>     the room that every file system gives,
//                                   whatever the disk holds;
//   ZORLANDA_NAMED_FILES=1          no file made without a name (O_TMPFILE),
//                                   as on a file system that makes none;
//   ZORLANDA_CALLS=<path>           each call of rename, link or unlink told
//                                   in that file, one line of the call and the
//                                   name's last part, before it is made: a
//                                   test that kills the program knows which
//                                   names it may have given.

#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

template <class Function>
Function* Next(const char* name)
{
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

// The last part of a path.
const char* Leaf(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

void Tell(const char* call, const char* name)
{
    const char* calls = std::getenv("ZORLANDA_CALLS");
    if (calls == nullptr || name == nullptr)
        return;
    const int saved = errno;
    // One write of the whole line, which O_APPEND keeps in one piece.
    const std::string line = std::string(call) + " " + Leaf(name) + "\n";
    const int file = open(calls, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (file >= 0) {
        [[maybe_unused]] const ssize_t written = write(file, line.data(), line.size());
        close(file);
    }
    errno = saved;
}

// Tells the call, then waits while the hold asked for applies to it.
void HoldIf(const char* call, const char* name)
{
    Tell(call, name);
    const char* hold = std::getenv("ZORLANDA_HOLD");
    const char* whilePresent = std::getenv("ZORLANDA_HOLD_WHILE");
    if (hold == nullptr || whilePresent == nullptr || name == nullptr)
        return;
    const char* colon = std::strchr(hold, ':');
    if (colon == nullptr || fnmatch(colon + 1, Leaf(name), 0) != 0)
        return;
    const std::string calls = "," + std::string(hold, colon) + ",";
    if (calls.find("," + std::string(call) + ",") == std::string::npos)
        return;
    const int saved = errno;
    struct stat info {};
    const timespec pause{0, 5'000'000};
    while (stat(whilePresent, &info) == 0)
        nanosleep(&pause, nullptr);
    errno = saved;
}

// The room asked for, in the file system's own blocks.
void GiveRoom(struct statvfs* info)
{
    const char* room = std::getenv("ZORLANDA_FREE_SPACE");
    if (room == nullptr || info->f_frsize == 0)
        return;
    const unsigned long long blocks = std::strtoull(room, nullptr, 10) / info->f_frsize;
    info->f_bavail = info->f_bfree = blocks;
    if (info->f_blocks < blocks)
        info->f_blocks = blocks;
}

long Skew()
{
    const char* skew = std::getenv("ZORLANDA_CLOCK_SKEW");
    return skew != nullptr ? std::strtol(skew, nullptr, 10) : 0;
}

}  // namespace

extern "C" {

int openat(int folder, const char* path, int flags, ...)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list rest;
        va_start(rest, flags);
        mode = va_arg(rest, mode_t);
        va_end(rest);
    }
    if ((flags & O_TMPFILE) == O_TMPFILE && std::getenv("ZORLANDA_NAMED_FILES") != nullptr) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return Next<int(int, const char*, int, ...)>("openat")(folder, path, flags, mode);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    HoldIf("rename", to);
    return Next<int(int, const char*, int, const char*)>("renameat")(fromFolder, from, toFolder, to);
}

int rename(const char* from, const char* to)
{
    HoldIf("rename", to);
    return Next<int(const char*, const char*)>("rename")(from, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    HoldIf("link", to);
    return Next<int(int, const char*, int, const char*, int)>("linkat")(fromFolder, from, toFolder, to, flags);
}

int unlinkat(int folder, const char* name, int flags)
{
    HoldIf("unlink", name);
    return Next<int(int, const char*, int)>("unlinkat")(folder, name, flags);
}

int statvfs(const char* path, struct statvfs* info)
{
    const int status = Next<int(const char*, struct statvfs*)>("statvfs")(path, info);
    if (status == 0)
        GiveRoom(info);
    return status;
}

int fstatvfs(int fd, struct statvfs* info)
{
    const int status = Next<int(int, struct statvfs*)>("fstatvfs")(fd, info);
    if (status == 0)
        GiveRoom(info);
    return status;
}

int clock_gettime(clockid_t clock, timespec* time)
{
    const int status = Next<int(clockid_t, timespec*)>("clock_gettime")(clock, time);
    if (status == 0 && (clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE))
        time->tv_sec += Skew();
    return status;
}

int gettimeofday(timeval* time, void* zone)
{
    const int status = Next<int(timeval*, void*)>("gettimeofday")(time, zone);
    if (status == 0)
        time->tv_sec += Skew();
    return status;
}

time_t time(time_t* result)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (result != nullptr)
        *result = now.tv_sec;
    return now.tv_sec;
}
}
