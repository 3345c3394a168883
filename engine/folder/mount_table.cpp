#include "folder/mount_table.h"

#include <cctype>
#include <charconv>
#include <vector>

namespace {

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (std::size_t end; (end = text.find(separator)) != std::string_view::npos; text.remove_prefix(end + 1))
        parts.push_back(text.substr(0, end));
    parts.push_back(text);
    return parts;
}

// The table writes a space, a TAB, a line end and a backslash in a name as
// three octal digits after a backslash.
std::string Unescaped(std::string_view field)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto octal = [&](std::size_t at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
        if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

bool Contains(const std::string& point, const std::string& path)
{
    if (point == "/")
        return path.starts_with('/');
    return path.starts_with(point) && (path.size() == point.size() || path[point.size()] == '/');
}

bool HasOption(const Montaggio& mount, std::string_view option)
{
    for (const std::string_view given : Split(mount.Options, ','))
        if (given == option)
            return true;
    return false;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

bool SameLetters(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Whether a BeeGFS client's settings turn on one of its switches: the last
// "key = value" line of the key decides, read as the client reads it.
bool BeeGfsSwitchOn(std::string_view settings, std::string_view key)
{
    bool on = false;
    for (const std::string_view line : Split(settings, '\n')) {
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || Trimmed(line).starts_with('#') ||
            Trimmed(line.substr(0, equals)) != key)
            continue;
        const std::string_view value = Trimmed(line.substr(equals + 1));
        on = false;
        for (const char* yes : {"1", "y", "on", "yes", "true"})
            on = on || SameLetters(value, yes);
    }
    return on;
}

// Where a BeeGFS client takes its settings from when its mount names none.
constexpr const char* BeeGfsClientSettings = "/etc/beegfs/beegfs-client.conf";
constexpr const char* RemountWithFlock = "rimontare con -o flock";

}  // namespace

namespace {

// A line of the table: its mount's ID and what the mount is; false for a
// line that is no mount's.
bool ParseMountLine(std::string_view line, std::uint64_t& id, Montaggio& mount)
{
    // ID, parent, device, root, mount point, options, optional fields, "-",
    // type, source, the file system's options.
    const std::vector<std::string_view> fields = Split(line, ' ');
    std::size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-")
        ++dash;
    if (dash + 3 >= fields.size())
        return false;
    const auto [end, error] = std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), id);
    if (error != std::errc() || end != fields[0].data() + fields[0].size())
        return false;
    mount.Point = Unescaped(fields[4]);
    mount.Type = Unescaped(fields[dash + 1]);
    mount.Options = std::string(fields[5]) + "," + std::string(fields[dash + 3]);
    mount.ClientSettings.clear();
    return true;
}

}  // namespace

bool FindMount(std::string_view mountInfo, const std::string& path, Montaggio& mount)
{
    bool found = false;
    for (const std::string_view line : Split(mountInfo, '\n')) {
        std::uint64_t id = 0;
        Montaggio listed;
        if (!ParseMountLine(line, id, listed) || !Contains(listed.Point, path) ||
            (found && listed.Point.size() < mount.Point.size()))
            continue;
        found = true;
        mount = listed;
    }
    return found;
}

bool FindMountById(std::string_view mountInfo, std::uint64_t id, Montaggio& mount)
{
    for (const std::string_view line : Split(mountInfo, '\n')) {
        std::uint64_t listedId = 0;
        Montaggio listed;
        if (ParseMountLine(line, listedId, listed) && listedId == id) {
            mount = listed;
            return true;
        }
    }
    return false;
}

std::string ClientSettingsFile(const Montaggio& mount)
{
    if (mount.Type != "beegfs")
        return "";
    for (const std::string_view option : Split(mount.Options, ','))
        if (option.starts_with("cfgFile="))
            return std::string(option.substr(8));
    return BeeGfsClientSettings;
}

RifiutoMontaggio MountRefusal(const Montaggio& mount)
{
    // FUSE file systems that take no locks: the kernel keeps them locally.
    for (const char* type : {"sshfs", "s3fs", "rclone"})
        if (mount.Type == std::string("fuse.") + type)
            return {type, false, "usare NFSv4, CephFS o GlusterFS"};
    if (mount.Type == "nfs" || mount.Type == "nfs4") {
        for (const char* option : {"nolock", "local_lock=posix", "local_lock=all"})
            if (HasOption(mount, option))
                return {std::string("NFS montato con ") + option, false,
                        "rimontare senza nolock e con local_lock=none"};
    }
    if ((mount.Type == "cifs" || mount.Type == "smb3") && HasOption(mount, "nobrl"))
        return {"CIFS montato con nobrl", false, "rimontare senza nobrl"};
    if (mount.Type == "lustre") {
        // Only flock carries locks to every client. Older clients name no
        // choice when mounted without one, and fail locks then, as with
        // noflock.
        if (HasOption(mount, "flock"))
            return {};
        if (HasOption(mount, "localflock"))
            return {"Lustre montato con localflock", false, RemountWithFlock};
        return {HasOption(mount, "noflock") ? "Lustre montato con noflock" : "Lustre montato senza flock", true,
                RemountWithFlock};
    }
    // A BeeGFS client keeps its locks to itself unless its settings file
    // says otherwise; the mount's options never do.
    if (mount.Type == "beegfs" && !BeeGfsSwitchOn(mount.ClientSettings, "tuneUseGlobalFileLocks"))
        return {"BeeGFS senza tuneUseGlobalFileLocks = true in " + ClientSettingsFile(mount), false,
                "impostarlo nel file di ogni client e rimontare"};
    // GPFS carries locks to every node through its token manager, whatever
    // the mount's options.
    return {};
}
