#include "gluster_volume.h"

#include "oracle.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mount.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace {

const auto giveUp = std::chrono::seconds(30);
// Where Debian's glusterfs-server and glusterfs-client put them.
const char* serverProgram = "/usr/sbin/glusterfsd";
const char* clientProgram = "/usr/sbin/glusterfs";

// The server's stack: storage on a folder of its own, POSIX locks kept for
// every client, and the protocol served on a local socket.
const char* serverVolume = R"(volume brick
  type storage/posix
  option directory @/brick
end-volume

volume locks
  type features/locks
  subvolumes brick
end-volume

volume server
  type protocol/server
  option transport-type socket
  option transport.address-family unix
  option transport.socket.listen-path @/brick.socket
  option auth.addr.locks.allow *
  subvolumes locks
end-volume
)";

// A client's stack: the protocol, then the caches that a volume's ordinary
// mount puts between it and the application (write-behind, open-behind,
// quick-read, md-cache), so that claims meet what users meet. The client
// asks for a remote host even where it uses the socket alone.
const char* clientVolume = R"(volume client
  type protocol/client
  option transport-type socket
  option transport.address-family unix
  option transport.socket.connect-path @/brick.socket
  option remote-host localhost
  option remote-subvolume locks
end-volume

volume write-behind
  type performance/write-behind
  subvolumes client
end-volume

volume open-behind
  type performance/open-behind
  subvolumes write-behind
end-volume

volume quick-read
  type performance/quick-read
  subvolumes open-behind
end-volume

volume md-cache
  type performance/md-cache
  subvolumes quick-read
end-volume
)";

// Writes the volume file into the folder, with every @ standing for it.
std::string WriteVolumeFile(const std::filesystem::path& folder, const std::string& name, const std::string& text)
{
    std::string filled;
    for (const char c : text)
        filled += c == '@' ? folder.string() : std::string(1, c);
    std::ofstream(folder / name) << filled;
    return (folder / name).string();
}

std::string LogEnd(const std::filesystem::path& log)
{
    const std::string text = FileBytes(log);
    return text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
}

// Waits for `ready` while the process that makes it so still runs.
template <class Ready>
void WaitFor(Ready ready, BackgroundProcess& process, const std::string& what, const std::filesystem::path& log)
{
    const auto deadline = std::chrono::steady_clock::now() + giveUp;
    while (!ready()) {
        if (!process.Running())
            throw std::runtime_error(what + ": its process ended; " + log.string() + " ends:\n" + LogEnd(log));
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error(what + ": not within " + std::to_string(giveUp.count()) + " s; " +
                                     log.string() + " ends:\n" + LogEnd(log));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool IsFuseMount(const std::filesystem::path& point)
{
    struct statfs about {};
    return statfs(point.c_str(), &about) == 0 && about.f_type == FUSE_SUPER_MAGIC;
}

std::filesystem::path Created(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    return folder;
}

std::filesystem::path BrickOf(const std::filesystem::path& folder)
{
    return folder / "brick";
}

std::vector<std::string> ServerCommand(const std::filesystem::path& folder)
{
    for (const char* program : {serverProgram, clientProgram})
        if (!std::filesystem::exists(program))
            throw std::runtime_error(std::string(program) + " is missing: scripts/install-deps.sh test installs "
                                     "glusterfs-server and glusterfs-client");
    Created(BrickOf(folder));
    return {serverProgram, "--no-daemon", "--volfile=" + WriteVolumeFile(folder, "server.vol", serverVolume),
            "--log-file=" + (folder / "server.log").string()};
}

}  // namespace

std::string WhyFuseCannotMount(const std::filesystem::path& scratch)
{
    // The brick keeps trusted.* attributes, which only root may set.
    if (geteuid() != 0)
        return "the volume's server needs root";
    const int device = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (device < 0)
        return std::string("/dev/fuse: ") + std::strerror(errno);
    std::filesystem::create_directories(scratch);
    const std::string options = "fd=" + std::to_string(device) + ",rootmode=040000,user_id=0,group_id=0";
    std::string why;
    if (mount("zorlanda-probe", scratch.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        why = std::string("mounting a FUSE file system: ") + std::strerror(errno);
    close(device);
    if (why.empty())
        umount2(scratch.c_str(), MNT_DETACH);
    std::filesystem::remove(scratch);
    return why;
}

GlusterVolume::Montaggio::Montaggio(const std::filesystem::path& folder, const std::filesystem::path& point)
    : Point(Created(point)),
      Client({clientProgram, "--no-daemon", "--volfile=" + (folder / "client.vol").string(),
              "--log-file=" + point.string() + ".log", point.string()})
{
    try {
        WaitFor([&] { return IsFuseMount(Point); }, Client, "mounting the volume at " + Point.string(),
                point.string() + ".log");
    } catch (...) {
        umount2(Point.c_str(), MNT_DETACH);
        throw;
    }
}

GlusterVolume::Montaggio::~Montaggio()
{
    // Detached at once, even while a batch cut off by a failing test still
    // works in it; stopping the client then fails what that batch waits for.
    umount2(Point.c_str(), MNT_DETACH);
}

GlusterVolume::GlusterVolume(const std::filesystem::path& folder, int mounts)
    : Folder(folder), Server(ServerCommand(folder))
{
    WaitFor([&] { return std::filesystem::is_socket(folder / "brick.socket"); }, Server, "starting the volume's server",
            folder / "server.log");
    WriteVolumeFile(folder, "client.vol", clientVolume);
    for (int i = 1; i <= mounts; ++i)
        Mounts.push_back(std::make_unique<Montaggio>(folder, folder / ("mount" + std::to_string(i))));
}

std::vector<std::filesystem::path> GlusterVolume::MountPoints() const
{
    std::vector<std::filesystem::path> points;
    for (const auto& mount : Mounts)
        points.push_back(mount->Point);
    return points;
}

std::filesystem::path GlusterVolume::Brick() const
{
    return BrickOf(Folder);
}
