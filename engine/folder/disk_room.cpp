#include "folder/disk_room.h"

#include "folder/file_formats.h"
#include "sizes/sizes.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

// The intervals from the one after `marker` on whose files have the same
// bound: while the numbers of their reach keep the same count of digits.
std::uint64_t AlikeIntervals(std::uint64_t marker)
{
    std::uint64_t below = 10;
    while (below <= marker)
        below *= 10;
    const std::uint64_t last = marker + RunReach - 1;
    // A reach that takes numbers of two lengths has a bound of its own.
    if (last >= below)
        return 1;
    return (below - 1 - last) / IntervalSize + 1;
}

// Intervals after `marker` up to the sieve's reach.
std::uint64_t IntervalsToTheReach(std::uint64_t marker)
{
    const std::uint64_t last = LastSievableMarker().toUnsigned();
    return marker > last ? 0 : (last - marker) / IntervalSize + 1;
}

}  // namespace

std::uint64_t ListFilesBound(std::uint64_t marker, std::uint64_t count)
{
    count = std::min(count, IntervalsToTheReach(marker));
    std::uint64_t bytes = 0;
    while (count > 0) {
        const std::uint64_t alike = std::min(count, AlikeIntervals(marker));
        bytes += alike * ListFileBound(marker);
        marker += alike * IntervalSize;
        count -= alike;
    }
    return bytes;
}

std::uint64_t IntervalsFitting(std::uint64_t marker, std::uint64_t bytes)
{
    std::uint64_t count = 0;
    for (std::uint64_t left = IntervalsToTheReach(marker); left > 0;) {
        const std::uint64_t each = ListFileBound(marker);
        const std::uint64_t alike = std::min(left, AlikeIntervals(marker));
        const std::uint64_t fit = std::min(alike, bytes / each);
        count += fit;
        if (fit < alike)
            break;
        bytes -= fit * each;
        marker += alike * IntervalSize;
        left -= alike;
    }
    return count;
}

std::string ByteText(std::uint64_t bytes)
{
    static const char* const units[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
    if (bytes < 1000)
        return std::to_string(bytes) + " byte";
    // In tenths of the unit, rounded: what would show as 1000 goes up a
    // unit.
    std::uint64_t scale = 1000;
    std::size_t unit = 0;
    const auto tenths = [&] { return bytes / (scale / 10) + (bytes % (scale / 10) >= scale / 20 ? 1 : 0); };
    while (unit + 1 < std::size(units) && tenths() >= 10000) {
        scale *= 1000;
        ++unit;
    }
    const std::uint64_t shown = tenths();
    return std::to_string(shown / 10) + (shown % 10 == 0 ? "" : "," + std::to_string(shown % 10)) + " " + units[unit];
}

Esito CheckRoom(SistemaFile& files, std::uint64_t bytes, const std::string& what)
{
    std::uint64_t free = 0;
    if (const Esito asked = files.FreeSpace(free); !asked.ok())
        return Esito::failure("impossibile sapere lo spazio libero nella cartella di lavoro", asked);
    if (free >= bytes && free - bytes >= RoomMargin)
        return Esito();
    return Esito::failure("spazio insufficiente per " + what + ": servono " + ByteText(bytes + RoomMargin) + " (" +
                              ByteText(bytes) + " e " + ByteText(RoomMargin) + " di margine), liberi " +
                              ByteText(free),
                          Esito::Codice::NoSpace);
}
