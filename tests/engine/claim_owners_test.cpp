// A record is taken over only when the process it names is provably gone:
// on this machine by the process itself, elsewhere by a free lock and a
// stamp older than the lease.

#include "engine_lists.h"
#include "folder/cartella.h"
#include "folder/file_names.h"
#include "folder/scheda_prenotazione.h"
#include "forwarding_file_system.h"
#include "oracle.h"
#include "process_identities.h"
#include "sizes/sizes.h"
#include "working_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace {

using ClaimOwners = WorkingFolder;

TEST_F(ClaimOwners, AreTakenOverOnlyWhenProvablyGone)
{
    const IdProcesso me = Me();
    const auto changed = [&](const std::function<void(IdProcesso&)>& change) {
        IdProcesso other = me;
        change(other);
        return RecordText(other);
    };
    const std::string restarted = changed([](IdProcesso& p) { p.Started += 1; });
    const std::string rebooted = changed([](IdProcesso& p) { p.Boot = "00000000-0000-0000-0000-000000000000"; });
    const std::string container = changed([](IdProcesso& p) { p.PidSpace = "pid:[1]"; });
    const std::string elsewhere = changed([](IdProcesso& p) { p.Host = "un-altro-" + p.Host; });
    const struct {
        const char* owner;
        std::string text;
        bool lockHeld;
        bool stampOld;
        bool taken;
    } cases[] = {
        {"left by its run", LeftRecordText(), false, false, true},
        {"left by a process that still runs", LeftRecordText(me), true, false, true},
        {"a process of this machine that ended", EndedProcessRecord(), false, false, true},
        // As a process of another user looks where the system hides them.
        {"a process of this machine out of sight, the lock held", EndedProcessRecord(), true, false, false},
        {"this process", RecordText(me), false, false, false},
        {"this process, the lock free and the stamp old", RecordText(me), false, true, false},
        {"a process number given again", restarted, false, false, true},
        // A machine of the same name, or this one after a boot: the lease
        // tells, not a lock that another machine may not see.
        {"this machine before a boot, the lock free, the stamp recent", rebooted, false, false, false},
        {"this machine before a boot, the lock free, the stamp old", rebooted, false, true, true},
        {"this machine before a boot, the lock held", rebooted, true, true, false},
        {"another container, the lock free, the stamp recent", container, false, false, false},
        {"another container, the lock free, the stamp old", container, false, true, true},
        {"another machine, the lock free, the stamp recent", elsewhere, false, false, false},
        {"another machine, the lock free, the stamp old", elsewhere, false, true, true},
        {"another machine, the lock held, the stamp old", elsewhere, true, true, false},
        // What a power cut leaves of a record whose bytes had not reached
        // the disk.
        {"nothing in it, the stamp recent", "", false, false, false},
        {"nothing in it, the stamp old", "", false, true, true},
        {"zero bytes, the stamp old", std::string(40, '\0'), false, true, true},
        {"nothing in it, the lock held, the stamp old", "", true, true, false},
        // Not what a run writes: never taken over, and passed by.
        {"a text no run writes, the stamp old", "in corso\nmezza riga", false, true, false},
        {"a text no run writes, marked left", "lasciato", false, true, false},
    };
    // The folder's marker, and the interval before it whose record is judged.
    const std::uint64_t marker = 5 * IntervalSize;
    const std::uint64_t judged = 3 * IntervalSize;
    for (const auto& c : cases) {
        Empty();
        WriteFileBytes("ultimo.txt", std::to_string(marker));
        const std::string record = ClaimRecordName(Number(judged));
        WriteFileBytes(record, c.text);
        if (c.stampOld)
            std::filesystem::last_write_time(record,
                                             std::filesystem::file_time_type::clock::now() - std::chrono::minutes(3));
        std::unique_ptr<FileAperto> holder;
        if (c.lockHeld) {
            ASSERT_TRUE(Files().OpenForUpdate(record, false, holder).ok());
            ASSERT_TRUE(holder->Lock(false).ok());
        }
        Cartella folder(Files());
        Prenotazione claim;
        ASSERT_TRUE(folder.ClaimInterval(LastSievableMarker(), claim).ok()) << c.owner;
        EXPECT_EQ(Exact(claim.Marker), c.taken ? judged : marker) << c.owner;
        EXPECT_EQ(claim.Redone, c.taken) << c.owner;
        // Taken over, the record's next generation names this process and
        // the judged one is gone.
        EXPECT_EQ(FileBytes(c.taken ? ClaimRecordName(Number(judged), 1) : record), c.taken ? RecordText(me) : c.text)
            << c.owner;
        EXPECT_EQ(std::filesystem::exists(record), !c.taken) << c.owner;
        EXPECT_EQ(FileBytes("ultimo.txt"), std::to_string(c.taken ? marker : marker + IntervalSize)) << c.owner;
        EXPECT_EQ(folder.PassedBy().empty(), !ParseRecord(c.text).Garbled()) << c.owner;
    }
}

// A file on its way to its name goes only once its writer is provably gone:
// the writer of a record's file is the process its text names; of any other,
// the process its name marks, which holds a record while it writes.
TEST_F(ClaimOwners, TemporariesGoOnlyWithTheirWriter)
{
    const IdProcesso ended = ParseRecord(EndedProcessRecord()).Owner;
    IdProcesso elsewhere = Me();
    elsewhere.Host = "un-altro-" + elsewhere.Host;
    // A live run of another machine holds the interval before the marker.
    const std::uint64_t marker = 5 * IntervalSize;
    const std::string held = ClaimRecordName(Number(3 * IntervalSize));
    const std::string list = ListFileName(Number(3 * IntervalSize + 1), false);
    const struct {
        const char* what;
        std::string name;
        std::string text;
        bool stampOld;
        bool kept;
    } cases[] = {
        {"a list file of a writer whose record is live", TemporaryName(list, WriterMark(elsewhere)), "", false, true},
        {"the marker of a writer whose record is live", TemporaryName("ultimo.txt", WriterMark(elsewhere)), "", false,
         true},
        {"a list file of a writer without a record", TemporaryName(list, WriterMark(ended)), "", false, false},
        {"the marker of a writer without a record", TemporaryName("ultimo.txt", WriterMark(ended)), "", false, false},
        {"a record of a process that ended", TemporaryName(held, WriterMark(ended)), RecordText(ended), false, false},
        {"a record of a live process elsewhere", TemporaryName(held, WriterMark(elsewhere)), RecordText(elsewhere), false,
         true},
        {"a record not written yet, the stamp recent", TemporaryName(held, WriterMark(ended)), "", false, true},
        {"a record not written yet, the stamp old", TemporaryName(held, WriterMark(ended)), "", true, false},
        {"of a writer that gave no mark, the stamp recent", list + ".nuovo-abc123", "torn", false, true},
        {"of a writer that gave no mark, the stamp old", list + ".nuovo-abc123", "torn", true, false},
        {"not the program's", "appunti.nuovo-abc123", "", true, true},
        {"of a name that is not the program's", "Zorlanda01.txt.nuovo-abc123", "", true, true},
    };
    for (const auto& c : cases) {
        Empty();
        WriteFileBytes("ultimo.txt", std::to_string(marker));
        WriteFileBytes(held, RecordText(elsewhere));
        WriteFileBytes(c.name, c.text);
        if (c.stampOld)
            std::filesystem::last_write_time(c.name,
                                             std::filesystem::file_time_type::clock::now() - std::chrono::minutes(3));
        Cartella folder(Files());
        Prenotazione claim;
        ASSERT_TRUE(folder.ClaimInterval(LastSievableMarker(), claim).ok()) << c.what;
        EXPECT_EQ(claim.Marker, Number(marker)) << c.what;
        EXPECT_EQ(std::filesystem::exists(c.name), c.kept) << c.what;
    }
}

// The system's own calls, on a clock that the test moves.
class MovedClock : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    std::chrono::system_clock::time_point Now() override { return Time; }
    std::chrono::system_clock::time_point Time = std::chrono::system_clock::now();
};

// Another machine, on a mount whose locks do not reach this one: the lease
// alone tells it whether a run of this one is gone.
class UnsharedElsewhere : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    Esito ThisProcess(IdProcesso& process) override
    {
        const Esito known = Real().ThisProcess(process);
        process.Host = "un-altro-" + process.Host;
        return known;
    }
    Esito OpenForReading(const std::string& name, bool followLink, std::unique_ptr<FileAperto>& file) override
    {
        const Esito opened = Real().OpenForReading(name, followLink, file);
        if (opened.ok())
            file = std::make_unique<SeenUnlocked>(std::move(file));
        return opened;
    }

private:
    class SeenUnlocked : public ForwardingFile {
    public:
        using ForwardingFile::ForwardingFile;
        Esito LockedElsewhere(bool& locked) override
        {
            locked = false;
            return Esito();
        }
    };
};

// A run stamps its record every ten seconds by its clock, and a record so
// stamped stays its run's on every machine: only the lease passing makes it
// another's.
TEST_F(ClaimOwners, LiveRunsStampTheirRecordsAndKeepThem)
{
    MovedClock clock(Files());
    Cartella folder(clock);
    Prenotazione live;
    ASSERT_TRUE(folder.ClaimInterval(LastSievableMarker(), live).ok());
    const std::string record = ClaimRecordName(numero(0));
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(3);
    std::filesystem::last_write_time(record, old);

    clock.Time += std::chrono::seconds(9);
    live.KeepAlive();
    EXPECT_EQ(std::filesystem::last_write_time(record), old);
    clock.Time += std::chrono::seconds(2);
    live.KeepAlive();
    EXPECT_GT(std::filesystem::last_write_time(record), old);

    UnsharedElsewhere elsewhere(Files());
    Cartella other(elsewhere);
    Prenotazione next;
    ASSERT_TRUE(other.ClaimInterval(LastSievableMarker(), next).ok());
    EXPECT_EQ(next.Marker, numero(IntervalSize));
    EXPECT_FALSE(next.Redone);

    std::filesystem::last_write_time(record, old);
    Prenotazione taken;
    ASSERT_TRUE(other.ClaimInterval(LastSievableMarker(), taken).ok());
    EXPECT_EQ(taken.Marker, numero(0));
    EXPECT_TRUE(taken.Redone);
}

// The claims' lock held past the lease, as by a stopped process or by one
// whose death a network file system failed to free it at, stops no claim:
// the claim tries it until the lease has passed, then goes on without it,
// as the records keep claims apart.
TEST_F(ClaimOwners, ClaimsLockHeldPastTheLeaseStopsNoClaim)
{
    // Each look at the clock a minute after the last; the tries at the lock
    // counted.
    class Hurried : public MovedClock {
    public:
        using MovedClock::MovedClock;
        std::chrono::system_clock::time_point Now() override { return Time += std::chrono::minutes(1); }
        Esito OpenForUpdate(const std::string& name, bool create, std::unique_ptr<FileAperto>& file) override
        {
            const Esito opened = Real().OpenForUpdate(name, create, file);
            if (opened.ok() && name == ClaimLockFileName())
                file = std::make_unique<Counted>(std::move(file), Tries);
            return opened;
        }
        int Tries = 0;

    private:
        class Counted : public ForwardingFile {
        public:
            Counted(std::unique_ptr<FileAperto> real, int& tries) : ForwardingFile(std::move(real)), Tries(tries) {}
            Esito Lock(bool wait) override
            {
                ++Tries;
                return Real->Lock(wait);
            }

        private:
            int& Tries;
        };
    };
    std::unique_ptr<FileAperto> holder;
    ASSERT_TRUE(Files().OpenForUpdate(ClaimLockFileName(), true, holder).ok());
    ASSERT_TRUE(holder->Lock(false).ok());
    Hurried clock(Files());
    Cartella folder(clock);
    Prenotazione claim;
    ASSERT_TRUE(folder.ClaimInterval(LastSievableMarker(), claim).ok());
    EXPECT_EQ(claim.Marker, numero(0));
    EXPECT_TRUE(std::filesystem::exists(ClaimRecordName(numero(0))));
    EXPECT_EQ(FileBytes("ultimo.txt"), std::to_string(IntervalSize));
    // One try a minute: none past the lease.
    EXPECT_EQ(clock.Tries, 3);
}

// A claim let go without finishing leaves its record marked in place, for
// the next claim of any process to take up at once.
TEST_F(ClaimOwners, ClaimLetGoIsTakenUpAtOnce)
{
    Cartella folder(Files());
    {
        Prenotazione claim;
        ASSERT_TRUE(folder.ClaimInterval(LastSievableMarker(), claim).ok());
        EXPECT_EQ(FileBytes(ClaimRecordName(numero(0))), RecordText(Me()));
    }
    EXPECT_EQ(ParseRecord(FileBytes(ClaimRecordName(numero(0)))).Left, true);
    Prenotazione again;
    ASSERT_TRUE(folder.ClaimInterval(LastSievableMarker(), again).ok());
    EXPECT_EQ(again.Marker, numero(0));
    EXPECT_TRUE(again.Redone);
}

TEST(ClaimRecords, ReadBackTheOwnerTheyName)
{
    const IdProcesso owner{"m1.esempio", "ae483d9f-2ace-41b8-9b3f-0ad58163c445", "pid:[4026531836]", 4242, 987654321};
    const SchedaPrenotazione read = ParseRecord(RecordText(owner));
    EXPECT_TRUE(read.Named);
    EXPECT_FALSE(read.Left);
    EXPECT_EQ(read.Owner.Host, owner.Host);
    EXPECT_EQ(read.Owner.Boot, owner.Boot);
    EXPECT_EQ(read.Owner.PidSpace, owner.PidSpace);
    EXPECT_EQ(read.Owner.Pid, owner.Pid);
    EXPECT_EQ(read.Owner.Started, owner.Started);
    EXPECT_EQ(RecordText(owner).find(LeftRecordText().substr(0, 8)), std::string::npos);
    EXPECT_EQ(RecordText(owner).find('\n'), LeftRecordText().find('\n'));
    const std::string text = RecordText(owner);
    for (const std::string& cut : {text.substr(0, text.size() - 1), text.substr(0, text.find('\n') + 1), std::string(),
                                   std::string("in corso\nm1\nboot\nspazio\n12 x\n")})
        EXPECT_FALSE(ParseRecord(cut).Named) << cut;
}

}  // namespace
