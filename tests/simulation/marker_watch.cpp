/*
 * Keeps a history of the marker file: each look reads ultimo.txt afresh and files its text as a
 * new reading, as nothing when unchanged, or as a fault.
 */
#include "marker_watch.h"

#include "sizes/sizes.h"

#include <fstream>
#include <sstream>

MarkerWatch::MarkerWatch(const std::filesystem::path& folder)
    : Marker(folder / "ultimo.txt"), Changes(folder)
{
}

void MarkerWatch::Look()
{
    // Emptied before the read, so that a change landing later wakes the watcher again.
    Changes.Drain();
    std::ifstream file(Marker, std::ios::binary);
    if (!file) {
        // Replaced by a rename, never removed.
        if (Seen())
            Faults.push_back("ultimo.txt went missing after it was read as " + std::to_string(Latest()));
        return;
    }
    std::ostringstream read;
    read << file.rdbuf();
    const std::string text = read.str();
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        std::stoull(text) % IntervalSize != 0) {
        Faults.push_back("ultimo.txt read as \"" + text + "\"");
        return;
    }
    if (const std::uint64_t marker = std::stoull(text); !Seen() || Latest() != marker)
        Readings.push_back(marker);
}
