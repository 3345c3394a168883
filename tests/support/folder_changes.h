#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

// Word of every change to a folder's entries (created, written and closed,
// renamed in or out, removed), so that a test waits for what runs and child
// processes do to the folder rather than looking at it again and again.
class FolderChanges {
public:
    explicit FolderChanges(const std::filesystem::path& folder);
    ~FolderChanges();
    FolderChanges(const FolderChanges&) = delete;
    FolderChanges& operator=(const FolderChanges&) = delete;

    // Looks again at each change until `done` holds; false when `giveUp`
    // passed first.
    bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds giveUp);

    // Readable when a change is waiting, for an event loop to watch; Drain
    // takes what is waiting without blocking.
    int Descriptor() const { return Watch; }
    void Drain();

private:
    int Watch = -1;
};
