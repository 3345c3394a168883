#include "folder_changes.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

FolderChanges::FolderChanges(const std::filesystem::path& folder)
    : Watch(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    constexpr std::uint32_t changes =
        IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ATTRIB | IN_DELETE_SELF;
    if (Watch < 0 || inotify_add_watch(Watch, folder.c_str(), changes) < 0) {
        if (Watch >= 0)
            close(Watch);
        throw std::runtime_error("cannot watch " + folder.string() + " for changes");
    }
}

FolderChanges::~FolderChanges()
{
    close(Watch);
}

void FolderChanges::Drain()
{
    alignas(inotify_event) char events[4096];
    while (read(Watch, events, sizeof events) > 0) {
    }
}

bool FolderChanges::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds giveUp)
{
    const auto deadline = std::chrono::steady_clock::now() + giveUp;
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd watch{Watch, POLLIN, 0};
        if (poll(&watch, 1, static_cast<int>(left.count())) > 0)
            Drain();
    }
    return true;
}
