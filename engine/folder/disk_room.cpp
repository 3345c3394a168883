#include "folder/disk_room.h"

#include <iterator>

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
