#include "faulty_file_system.h"
#include "engine_claims.h"
#include "folder/cartella.h"
#include "folder/mount_table.h"
#include "sizes/sizes.h"
#include "working_folder.h"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>

namespace {

// Lines as /proc/self/mountinfo has them, of a machine with a local disk,
// shared folders and a mount point with spaces in its name.
const std::string table =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
    "30 22 0:40 / /srv rw,relatime shared:10 - tmpfs tmpfs rw\n"
    "31 30 0:41 / /srv/condivisa rw,relatime shared:11 - fuse.sshfs utente@m1:/dati rw,user_id=0,group_id=0\n"
    "32 22 0:42 / /mnt/nfs3 rw,relatime - nfs m2:/esporta rw,vers=3,hard,nolock,proto=tcp,local_lock=all\n"
    "33 22 0:43 / /mnt/nfs4 rw,relatime - nfs4 m2:/ rw,vers=4.2,hard,proto=tcp,local_lock=none\n"
    "34 22 0:44 / /mnt/nfs4-locale rw,relatime - nfs4 m2:/ rw,vers=4.1,local_lock=posix\n"
    "35 22 0:45 / /mnt/nfs4-flock rw,relatime - nfs4 m2:/ rw,vers=4.1,local_lock=flock\n"
    "36 22 0:46 / /mnt/gluster rw,relatime - fuse.glusterfs localhost:/vol rw,user_id=0,allow_other\n"
    "37 22 0:47 / /mnt/ceph rw,relatime - ceph 10.0.0.1:6789:/ rw,name=admin\n"
    "38 22 0:48 / /mnt/smb rw,relatime - cifs //m3/dati rw,vers=3.1.1,nobrl\n"
    "39 22 0:49 / /mnt/cartella\\040condivisa rw,relatime master:5 propagation:x - fuse.sshfs u@m1:/ rw\n"
    "40 22 0:50 / /mnt/nfs4 rw,relatime - fuse.rclone remoto: rw\n"
    "41 22 0:51 / /mnt/s3 rw - fuse.s3fs s3fs rw\n"
    "42 22 0:52 / /mnt/nfs4-tutto rw,relatime - nfs4 m2:/ rw,vers=4.2,hard,local_lock=all\n"
    "43 22 0:53 / /mnt/smb3 rw,relatime - smb3 //m3/dati rw,vers=3.1.1,nobrl\n"
    // Lustre clients name flock, localflock or noflock; older ones name
    // none when locks are off.
    "44 22 0:54 / /lustre/globale rw,relatime - lustre 10.0.0.2@o2ib:/zorlanda rw,seclabel,flock,lazystatfs\n"
    "45 22 0:55 / /lustre/locale rw,relatime - lustre 10.0.0.2@tcp:/zorlanda rw,localflock,lazystatfs\n"
    "46 22 0:56 / /lustre/senza rw,relatime - lustre 10.0.0.2@tcp:/zorlanda rw,noflock,lazystatfs,encrypt\n"
    "47 22 0:57 / /lustre/vecchio rw - lustre mgs@tcp0:/vecchio rw,user_xattr,lazystatfs\n"
    // BeeGFS names the client's settings file, or leaves it to the default.
    "48 22 0:58 / /mnt/beegfs rw,relatime - beegfs beegfs_nodev rw,cfgFile=/etc/beegfs/beegfs-client.conf\n"
    "49 22 0:59 / /mnt/scratch rw,relatime - beegfs beegfs_nodev rw,cfgFile=/etc/beegfs/scratch.d/client.conf\n"
    "50 22 0:60 / /mnt/beegfs-nudo rw - beegfs beegfs_nodev rw\n"
    "51 22 0:61 / /gpfs/fs1 rw,relatime - gpfs fs1 rw\n";

const char* const elsewhere = "usare NFSv4, CephFS o GlusterFS";
const char* const nfsLocks = "rimontare senza nolock e con local_lock=none";
const char* const lustreLocks = "rimontare con -o flock";
const char* const beeGfsLocks = "impostarlo nel file di ogni client e rimontare";
const char* const beeGfsDefault = "/etc/beegfs/beegfs-client.conf";

TEST(MountTable, FindsTheMountThatHoldsTheFolderAndWhetherItsLocksReachEveryClient)
{
    const struct {
        const char* path;
        const char* point;
        const char* type;
        const char* settingsFile;  // read into the mount's client settings
        const char* settings;
        const char* how;  // empty where locks reach every client
        bool noLocks;
        const char* instead;
    } cases[] = {
        {"/home/utente/zorlanda", "/", "ext4", "", "", "", false, ""},
        {"/srv", "/srv", "tmpfs", "", "", "", false, ""},
        {"/srvizi/dati", "/", "ext4", "", "", "", false, ""},
        {"/srv/condivisa", "/srv/condivisa", "fuse.sshfs", "", "", "sshfs", false, elsewhere},
        {"/srv/condivisa/zorlanda/ancora", "/srv/condivisa", "fuse.sshfs", "", "", "sshfs", false, elsewhere},
        {"/mnt/nfs3/zorlanda", "/mnt/nfs3", "nfs", "", "", "NFS montato con nolock", false, nfsLocks},
        {"/mnt/nfs4-locale", "/mnt/nfs4-locale", "nfs4", "", "", "NFS montato con local_lock=posix", false, nfsLocks},
        {"/mnt/nfs4-flock/z", "/mnt/nfs4-flock", "nfs4", "", "", "", false, ""},
        {"/mnt/nfs4-tutto/z", "/mnt/nfs4-tutto", "nfs4", "", "", "NFS montato con local_lock=all", false, nfsLocks},
        {"/mnt/gluster/z", "/mnt/gluster", "fuse.glusterfs", "", "", "", false, ""},
        {"/mnt/ceph/z", "/mnt/ceph", "ceph", "", "", "", false, ""},
        {"/mnt/smb/z", "/mnt/smb", "cifs", "", "", "CIFS montato con nobrl", false, "rimontare senza nobrl"},
        {"/mnt/smb3/z", "/mnt/smb3", "smb3", "", "", "CIFS montato con nobrl", false, "rimontare senza nobrl"},
        {"/mnt/cartella condivisa/z", "/mnt/cartella condivisa", "fuse.sshfs", "", "", "sshfs", false, elsewhere},
        // Mounted later over the same point, so it is the one seen there.
        {"/mnt/nfs4/z", "/mnt/nfs4", "fuse.rclone", "", "", "rclone", false, elsewhere},
        {"/mnt/s3", "/mnt/s3", "fuse.s3fs", "", "", "s3fs", false, elsewhere},
        {"/lustre/globale/z", "/lustre/globale", "lustre", "", "", "", false, ""},
        {"/lustre/locale/z", "/lustre/locale", "lustre", "", "", "Lustre montato con localflock", false, lustreLocks},
        {"/lustre/senza/z", "/lustre/senza", "lustre", "", "", "Lustre montato con noflock", true, lustreLocks},
        {"/lustre/vecchio/z", "/lustre/vecchio", "lustre", "", "", "Lustre montato senza flock", true, lustreLocks},
        {"/mnt/beegfs/z", "/mnt/beegfs", "beegfs", beeGfsDefault,
         "sysMgmtdHost = m4\ntuneUseGlobalFileLocks = true\n", "", false, ""},
        {"/mnt/beegfs/z", "/mnt/beegfs", "beegfs", beeGfsDefault, "  tuneUseGlobalFileLocks=Yes", "", false, ""},
        {"/mnt/beegfs/z", "/mnt/beegfs", "beegfs", beeGfsDefault, "tuneUseGlobalFileLocks = 1\n", "", false, ""},
        {"/mnt/beegfs/z", "/mnt/beegfs", "beegfs", beeGfsDefault, "tuneUseGlobalFileLocks = false\n",
         "BeeGFS senza tuneUseGlobalFileLocks = true in /etc/beegfs/beegfs-client.conf", false, beeGfsLocks},
        // The client's default, and the settings file's as shipped.
        {"/mnt/beegfs/z", "/mnt/beegfs", "beegfs", beeGfsDefault, "",
         "BeeGFS senza tuneUseGlobalFileLocks = true in /etc/beegfs/beegfs-client.conf", false, beeGfsLocks},
        {"/mnt/beegfs/z", "/mnt/beegfs", "beegfs", beeGfsDefault, "# tuneUseGlobalFileLocks = true\n",
         "BeeGFS senza tuneUseGlobalFileLocks = true in /etc/beegfs/beegfs-client.conf", false, beeGfsLocks},
        {"/mnt/beegfs/z", "/mnt/beegfs", "beegfs", beeGfsDefault,
         "tuneUseGlobalFileLocks = true\ntuneUseGlobalFileLocks = false\n",
         "BeeGFS senza tuneUseGlobalFileLocks = true in /etc/beegfs/beegfs-client.conf", false, beeGfsLocks},
        {"/mnt/beegfs/z", "/mnt/beegfs", "beegfs", beeGfsDefault, "tuneUseGlobalAppendLocks = true\n",
         "BeeGFS senza tuneUseGlobalFileLocks = true in /etc/beegfs/beegfs-client.conf", false, beeGfsLocks},
        {"/mnt/scratch/z", "/mnt/scratch", "beegfs", "/etc/beegfs/scratch.d/client.conf",
         "tuneUseGlobalFileLocks = true\n", "", false, ""},
        {"/mnt/scratch/z", "/mnt/scratch", "beegfs", "/etc/beegfs/scratch.d/client.conf", "",
         "BeeGFS senza tuneUseGlobalFileLocks = true in /etc/beegfs/scratch.d/client.conf", false, beeGfsLocks},
        {"/mnt/beegfs-nudo", "/mnt/beegfs-nudo", "beegfs", beeGfsDefault, "",
         "BeeGFS senza tuneUseGlobalFileLocks = true in /etc/beegfs/beegfs-client.conf", false, beeGfsLocks},
        {"/gpfs/fs1/z", "/gpfs/fs1", "gpfs", "", "", "", false, ""},
    };
    for (const auto& c : cases) {
        Montaggio mount;
        ASSERT_TRUE(FindMount(table, c.path, mount)) << c.path;
        EXPECT_EQ(mount.Point, c.point) << c.path;
        EXPECT_EQ(mount.Type, c.type) << c.path;
        EXPECT_EQ(ClientSettingsFile(mount), c.settingsFile) << c.path;
        mount.ClientSettings = c.settings;
        const RifiutoMontaggio refusal = MountRefusal(mount);
        EXPECT_EQ(refusal.How, c.how) << c.path << " " << c.settings;
        EXPECT_EQ(refusal.NoLocks, c.noLocks) << c.path;
        EXPECT_EQ(refusal.Instead, c.instead) << c.path;
    }
    Montaggio mount;
    EXPECT_FALSE(FindMount("", "/home", mount));
    EXPECT_FALSE(FindMount("30 22 0:40 / /srv rw - tmpfs\n", "/srv", mount));
    // By the ID the system gives a folder's mount, whatever its path: of two
    // mounts over one point, the one asked for.
    for (const auto& [id, point, type] : {std::tuple{36, "/mnt/gluster", "fuse.glusterfs"},
                                          std::tuple{33, "/mnt/nfs4", "nfs4"}, std::tuple{40, "/mnt/nfs4", "fuse.rclone"},
                                          std::tuple{39, "/mnt/cartella condivisa", "fuse.sshfs"}}) {
        ASSERT_TRUE(FindMountById(table, id, mount)) << id;
        EXPECT_EQ(mount.Point, point) << id;
        EXPECT_EQ(mount.Type, type) << id;
    }
    EXPECT_FALSE(FindMountById(table, 99, mount));
    EXPECT_FALSE(FindMountById("3x 22 0:40 / /srv rw - tmpfs tmpfs rw\n", 3, mount));
    mount = Montaggio();
    mount.Point = "/mnt/nfs4";
    mount.Type = "nfs4";
    mount.Options = "rw,relatime,rw,vers=4.2,hard,proto=tcp,local_lock=none";
    EXPECT_EQ(MountRefusal(mount).How, "");
}

using RefusedMounts = WorkingFolder;

// A folder on a mount whose locks stay on each client, or fail, is refused
// before anything is claimed or written, with one line that says why and
// what to do instead.
TEST_F(RefusedMounts, ClaimNothingAndSayWhatToDoInstead)
{
    class Mounted : public FaultyFileSystem {
    public:
        Mounted(SistemaFile& target, Montaggio mount) : FaultyFileSystem(target, {}), Mount(std::move(mount)) {}
        Esito FolderMount(Montaggio& mount) override
        {
            mount = Mount;
            return Esito();
        }
        Montaggio Mount;
    };
    const struct {
        const char* point;
        const char* type;
        const char* options;
        const char* message;
    } cases[] = {
        {"/srv/condivisa", "fuse.sshfs", "rw,relatime,rw,user_id=0",
         "la cartella di lavoro sta su sshfs (/srv/condivisa), i cui blocchi non arrivano alle altre macchine che la "
         "condividono, per cui due esecuzioni potrebbero fare lo stesso intervallo: usare NFSv4, CephFS o GlusterFS"},
        {"/mnt/nfs3", "nfs", "rw,relatime,rw,vers=3,hard,nolock,proto=tcp,local_lock=all",
         "la cartella di lavoro sta su NFS montato con nolock (/mnt/nfs3), i cui blocchi non arrivano alle altre "
         "macchine che la condividono, per cui due esecuzioni potrebbero fare lo stesso intervallo: rimontare senza "
         "nolock e con local_lock=none"},
        {"/lustre/senza", "lustre", "rw,relatime,rw,noflock,lazystatfs",
         "la cartella di lavoro sta su Lustre montato con noflock (/lustre/senza), che rifiuta i blocchi dei file, "
         "per cui nessuna esecuzione potrebbe prendere un intervallo: rimontare con -o flock"},
        {"/mnt/beegfs", "beegfs", "rw,relatime,rw,cfgFile=/etc/beegfs/beegfs-client.conf",
         "la cartella di lavoro sta su BeeGFS senza tuneUseGlobalFileLocks = true in "
         "/etc/beegfs/beegfs-client.conf (/mnt/beegfs), i cui blocchi non arrivano alle altre macchine che la "
         "condividono, per cui due esecuzioni potrebbero fare lo stesso intervallo: impostarlo nel file di ogni "
         "client e rimontare"},
    };
    for (const auto& c : cases) {
        Montaggio mount;
        mount.Point = c.point;
        mount.Type = c.type;
        mount.Options = c.options;
        Mounted files(Files(), mount);
        Prenotazioni folder(files);
        Prenotazione claim;
        const Esito claimed = ClaimNext(folder, claim, LastSievableMarker());
        ASSERT_FALSE(claimed.ok()) << c.point;
        EXPECT_EQ(claimed.text(), c.message);
        EXPECT_EQ(FileNames(), std::vector<std::string>{}) << c.point;
    }
}

}  // namespace
