// A record is taken over only when the process it names is provably gone:
// on this machine by the process itself, elsewhere by a free lock and a
// record that the reader saw stand unchanged for the lease by its own
// monotonic clock. No rule reads another machine's time.

#include "claims/richieste_in_corso.h"
#include "claims/scheda_prenotazione.h"
#include "engine_claims.h"
#include "engine_lists.h"
#include "folder/file_names.h"
#include "forwarding_file_system.h"
#include "shown_empty.h"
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
using namespace std::chrono_literals;

// The system's own calls, on clocks that the test moves: the machine's time,
// which no rule compares, and its monotonic clock, which measures how long.
class MovedClock : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    std::chrono::system_clock::time_point Now() override { return Time; }
    std::chrono::steady_clock::time_point Monotonic() override { return Steady; }
    std::chrono::system_clock::time_point Time = std::chrono::system_clock::now();
    std::chrono::steady_clock::time_point Steady = std::chrono::steady_clock::now();
};

// Another machine, on a mount whose locks do not reach this one: only
// watching a record tells it whether a run of this one is gone.
class UnsharedElsewhere : public MovedClock {
public:
    using MovedClock::MovedClock;
    Esito ThisProcess(IdProcesso& process) override
    {
        const Esito known = Real().ThisProcess(process);
        process.Host = "un-altro-" + process.Host;
        process.Boot = "00000000-0000-0000-0000-000000000001";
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

void SetStamp(const std::filesystem::path& file, std::chrono::minutes shift)
{
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() + shift);
}

TEST_F(ClaimOwners, AreTakenOverOnlyWhenProvablyGone)
{
    const IdProcesso me = Me();
    const auto changed = [&](const std::function<void(IdProcesso&)>& change) {
        IdProcesso other = me;
        change(other);
        return RecordText(other);
    };
    const std::string restarted = changed([](IdProcesso& p) { p.Started += 1; });
    // This machine before a boot, or another machine of the same name.
    const std::string rebooted = changed([](IdProcesso& p) { p.Boot = "00000000-0000-0000-0000-000000000000"; });
    const std::string container = changed([](IdProcesso& p) { p.PidSpace = "pid:[1]"; });
    const std::string elsewhere = changed([](IdProcesso& p) {
        p.Host = "un-altro-" + p.Host;
        p.Boot = "00000000-0000-0000-0000-000000000002";
    });
    // A host name alone tells no machine from another: the same boot is
    // this machine, under whatever name.
    const std::string renamed = changed([](IdProcesso& p) { p.Host = "un-altro-" + p.Host; });
    const auto never = 0;
    const auto atOnce = 1;
    const auto afterTheLease = 2;
    const struct {
        const char* owner;
        std::string text;
        bool lockHeld;
        // The record's time, which no rule reads: minutes from now.
        std::chrono::minutes stamp;
        // Moved on between the two looks, a lease apart.
        bool movedOn;
        // At which look the claim takes it over.
        int taken;
    } cases[] = {
        {"left by its run", LeftRecordText(), false, 0min, false, atOnce},
        {"left by a process that still runs", LeftRecordText(me), true, 0min, false, atOnce},
        {"a process of this machine that ended", EndedProcessRecord(), false, 0min, false, atOnce},
        // As a process of another user looks where the system hides them.
        {"a process of this machine out of sight, the lock held", EndedProcessRecord(), true, 0min, false, never},
        {"this process", RecordText(me), false, -10min, false, never},
        {"this process under another host name", renamed, false, -10min, false, never},
        {"a process number given again", restarted, false, 0min, false, atOnce},
        {"another boot of this name, unchanged for the lease", rebooted, false, 0min, false, afterTheLease},
        {"another boot of this name, its stamp old", rebooted, false, -10min, true, never},
        {"another boot of this name, the lock held", rebooted, true, -10min, false, never},
        {"another container, unchanged for the lease", container, false, 0min, false, afterTheLease},
        {"another machine, unchanged for the lease, its stamp ahead", elsewhere, false, 10min, false, afterTheLease},
        {"another machine, moved on within the lease, its stamp behind", elsewhere, false, -10min, true, never},
        {"another machine, the lock held", elsewhere, true, -10min, false, never},
        // What a power cut leaves of a record whose bytes had not reached
        // the disk.
        {"nothing in it, unchanged for the lease", "", false, 0min, false, afterTheLease},
        {"zero bytes, unchanged for the lease", std::string(40, '\0'), false, 0min, false, afterTheLease},
        {"nothing in it, the lock held", "", true, -10min, false, never},
        // Not what a run writes: never taken over, and passed by.
        {"a text no run writes", "in corso\nmezza riga", false, -10min, false, never},
        {"a text no run writes, marked left", "lasciato", false, -10min, false, never},
    };
    // The folder's marker, and the interval before it whose record is judged.
    const std::uint64_t marker = 5 * IntervalSize;
    const Intervallo judged = Intervallo::afterMarker(3 * IntervalSize);
    for (const auto& c : cases) {
        Empty();
        WriteFileBytes(Path("ultimo.txt"), std::to_string(marker));
        const std::string record = judged.record();
        WriteFileBytes(Path(record), c.text);
        SetStamp(Path(record), c.stamp);
        std::unique_ptr<FileAperto> holder;
        if (c.lockHeld) {
            ASSERT_TRUE(Files().OpenForUpdate(record, false, holder).ok());
            ASSERT_TRUE(holder->Lock(false).ok());
        }
        MovedClock clock(Files());
        Prenotazioni claims(clock);
        std::vector<std::uint64_t> markers;
        std::vector<std::string> strays;
        std::vector<Prenotazione> held;
        for (int look = atOnce; look <= afterTheLease; ++look) {
            if (look == afterTheLease) {
                clock.Steady += Lease + 1s;
                if (c.movedOn)
                    WriteFileBytes(Path(record), c.text.substr(0, c.text.size() - CountLine(0).size()) + CountLine(1));
            }
            Prenotazione claim;
            ASSERT_TRUE(ClaimNext(claims, claim, LastSievableMarker(), &strays).ok()) << c.owner;
            const bool took = claim.Interval == judged;
            EXPECT_EQ(claim.Redone, took) << c.owner;
            markers.push_back(Exact(claim.Interval.marker()));
            held.push_back(std::move(claim));
            if (took)
                break;
        }
        const std::uint64_t taken = judged.marker().toUnsigned();
        const std::vector<std::uint64_t> expected = c.taken == atOnce          ? std::vector{taken}
                                                    : c.taken == afterTheLease ? std::vector{marker, taken}
                                                                               : std::vector{marker, marker + IntervalSize};
        EXPECT_EQ(markers, expected) << c.owner;
        // Taken over, the record's next generation names this process; the
        // judged one stays until the claim finishes.
        EXPECT_EQ(std::filesystem::exists(Path(judged.record(1))), c.taken != never) << c.owner;
        EXPECT_TRUE(std::filesystem::exists(Path(record))) << c.owner;
        EXPECT_EQ(strays.empty(), !ParseRecord(c.text).Garbled()) << c.owner;
    }
}

// A file on its way to its name goes only once its writer is provably gone:
// the writer of a record's file is the process its text names; of any other,
// the process its name marks, which holds a record while it writes, or the
// file's lock.
TEST_F(ClaimOwners, TemporariesGoOnlyWithTheirWriter)
{
    const IdProcesso ended = ParseRecord(EndedProcessRecord()).Owner;
    IdProcesso elsewhere = Me();
    elsewhere.Host = "un-altro-" + elsewhere.Host;
    elsewhere.Boot = "00000000-0000-0000-0000-000000000002";
    // A live run of another machine holds the interval before the marker.
    const std::uint64_t marker = 5 * IntervalSize;
    const std::string held = ClaimRecordName(Number(3 * IntervalSize));
    const std::string list = ListFileName(Number(3 * IntervalSize + 1), false);
    const struct {
        const char* what;
        std::string name;
        std::string text;
        bool lockHeld;
        bool watched;
        bool kept;
    } cases[] = {
        {"a list file of a writer whose record is live", TemporaryName(list, WriterMark(elsewhere)), "", false, true,
         true},
        {"the marker of a writer whose record is live", TemporaryName("ultimo.txt", WriterMark(elsewhere)), "", false,
         true, true},
        {"a list file of a writer without a record", TemporaryName(list, WriterMark(ended)), "", false, false, false},
        {"a list file of a writer without a record, locked", TemporaryName(list, WriterMark(ended)), "", true, true,
         true},
        {"the marker of a writer without a record", TemporaryName("ultimo.txt", WriterMark(ended)), "", false, false,
         false},
        {"a record of a process that ended", TemporaryName(held, WriterMark(ended)), RecordText(ended), false, false,
         false},
        {"a record of a live process elsewhere", TemporaryName(held, WriterMark(elsewhere)), RecordText(elsewhere),
         false, false, true},
        {"a record not written yet, of a writer without a record", TemporaryName(held, WriterMark(ended)), "", false,
         false, false},
        {"a record not written yet, of a writer whose record is live", TemporaryName(held, WriterMark(elsewhere)), "",
         false, true, true},
        // No run writes one: it is left to the user.
        {"of a writer that gave no mark", "in-corso/" + list + ".nuovo-abc123", "torn", false, true, true},
        {"not the program's", "in-corso/appunti.nuovo-abc123", "", false, true, true},
        {"of a name that is not the program's", "in-corso/Zorlanda01.txt.nuovo-abc123", "", false, true, true},
    };
    for (const auto& c : cases) {
        Empty();
        WriteFileBytes(Path("ultimo.txt"), std::to_string(marker));
        WriteFileBytes(Path(held), RecordText(elsewhere));
        WriteFileBytes(Path(c.name), c.text);
        std::unique_ptr<FileAperto> holder;
        if (c.lockHeld) {
            ASSERT_TRUE(Files().OpenForUpdate(c.name, false, holder).ok());
            ASSERT_TRUE(holder->Lock(false).ok());
        }
        MovedClock clock(Files());
        Prenotazioni claims(clock);
        std::vector<Prenotazione> claimed;
        // The live run of the other machine moves its record on meanwhile.
        for (int look = 0; look < (c.watched ? 2 : 1); ++look) {
            if (look > 0) {
                clock.Steady += Lease + 1s;
                const std::string text = RecordText(elsewhere);
                WriteFileBytes(Path(held), text.substr(0, text.size() - CountLine(0).size()) + CountLine(1));
            }
            Prenotazione claim;
            ASSERT_TRUE(ClaimNext(claims, claim).ok()) << c.what;
            EXPECT_EQ(claim.Interval.marker(), Number(marker + look * IntervalSize)) << c.what;
            claimed.push_back(std::move(claim));
        }
        EXPECT_EQ(std::filesystem::exists(Path(c.name)), c.kept) << c.what;
    }
}

// A writer that locks its new file just after a claim read it unlocked, and
// makes its record later still: the claim, which lists the records again
// and finds none of it, sees the lock then, and leaves the file.
TEST_F(ClaimOwners, ATemporaryLockedWhileItsWriterIsJudgedStays)
{
    IdProcesso elsewhere = Me();
    elsewhere.Host = "un-altro-" + elsewhere.Host;
    const std::string name =
        TemporaryName(ClaimRecordName(Number(3 * IntervalSize)), WriterMark(elsewhere));
    WriteFileBytes(Path(name), "");
    // Locked as the records are listed again.
    class LockedAtTheSecondListing : public ForwardingFileSystem {
    public:
        LockedAtTheSecondListing(SistemaFile& target, std::string name)
            : ForwardingFileSystem(target), Name(std::move(name))
        {
        }
        Esito List(const std::string& folder, std::vector<VoceCartella>& entries) override
        {
            if (folder == RecordsFolderName() && ++Listings == 2) {
                EXPECT_TRUE(Real().OpenForUpdate(Name, false, Writer).ok());
                EXPECT_TRUE(Writer->Lock(false).ok());
            }
            return ForwardingFileSystem::List(folder, entries);
        }
        std::unique_ptr<FileAperto> Writer;

    private:
        const std::string Name;
        int Listings = 0;
    };
    LockedAtTheSecondListing files(Files(), name);
    Osservatore watch;
    RichiesteInCorso records;
    ASSERT_TRUE(ReadRecords(files, Me(), watch, records).ok());
    ASSERT_NE(files.Writer, nullptr) << "the records were listed once only";
    EXPECT_TRUE(records.DeadTemporaries.empty());
}

// A writer whose record appears as the records are listed again, through a
// mount whose caches show that record empty at first, as they may show a
// file just renamed into place: its unlocked file on its way is not told
// gone, as it is when the record reads whole.
TEST_F(ClaimOwners, ATemporaryWhoseWritersRecordReadsEmptyAtFirstStays)
{
    IdProcesso elsewhere = Me();
    elsewhere.Host = "un-altro-" + elsewhere.Host;
    const std::string name = TemporaryName(ListFileName(Number(3 * IntervalSize + 1), false), WriterMark(elsewhere));
    const std::string record = ClaimRecordName(Number(3 * IntervalSize));
    // The record appears as the records are listed again.
    class RecordAtTheSecondListing : public ShownEmpty {
    public:
        RecordAtTheSecondListing(SistemaFile& target, const std::string& record, std::filesystem::path path,
                                 std::string text, bool emptyAtFirst)
            : ShownEmpty(target, record, emptyAtFirst ? 1 : 0), Path(std::move(path)), Text(std::move(text))
        {
        }
        Esito List(const std::string& folder, std::vector<VoceCartella>& entries) override
        {
            if (folder == RecordsFolderName() && ++Listings == 2)
                WriteFileBytes(Path, Text);
            return ShownEmpty::List(folder, entries);
        }

    private:
        const std::filesystem::path Path;
        const std::string Text;
        int Listings = 0;
    };
    for (const bool emptyAtFirst : {false, true}) {
        SCOPED_TRACE(emptyAtFirst ? "the record empty at first" : "the record whole");
        Empty();
        WriteFileBytes(Path(name), "");
        RecordAtTheSecondListing files(Files(), record, Path(record), RecordText(elsewhere), emptyAtFirst);
        Osservatore watch;
        RichiesteInCorso records;
        ASSERT_TRUE(ReadRecords(files, Me(), watch, records).ok());
        EXPECT_TRUE(records.DeadTemporaries.empty());
    }
}

// A record made since a listing that began moments ago is its writer's,
// just made, and is not read: a dead writer's is taken over once the
// moment has passed, by the reader's own clock. A file on its way, the
// same.
TEST_F(ClaimOwners, RecordsJustMadeAreTakenForAliveForAMoment)
{
    using namespace std::chrono_literals;
    WriteFileBytes(Path("ultimo.txt"), std::to_string(5 * IntervalSize));
    MovedClock clock(Files());
    Prenotazioni claims(clock);
    Prenotazione first;
    ASSERT_TRUE(ClaimNext(claims, first).ok());
    EXPECT_EQ(first.Interval.marker(), Number(5 * IntervalSize));
    // Left, and a dead writer's file beside it, since that listing.
    const Intervallo left = Intervallo::afterMarker(2 * IntervalSize);
    WriteFileBytes(Path(left.record()), LeftRecordText());
    const std::string file =
        TemporaryName(ListFileName(left.first(), false), WriterMark(ParseRecord(EndedProcessRecord()).Owner));
    WriteFileBytes(Path(file), "");
    clock.Steady += 100ms;
    Prenotazione next;
    ASSERT_TRUE(ClaimNext(claims, next).ok());
    EXPECT_EQ(next.Interval.marker(), Number(6 * IntervalSize));
    EXPECT_TRUE(std::filesystem::exists(Path(file)));
    clock.Steady += 1s;
    Prenotazione redo;
    ASSERT_TRUE(ClaimNext(claims, redo).ok());
    EXPECT_EQ(redo.Interval, left);
    EXPECT_TRUE(redo.Redone);
    EXPECT_FALSE(std::filesystem::exists(Path(file)));
}

// A run moves its record's count on every ten seconds of its monotonic
// clock, and a record so moved on stays its run's on every machine, however
// far apart the machines' clocks; once it stands still for the lease,
// another machine takes it over.
TEST_F(ClaimOwners, LiveRunsMoveTheirRecordsOnAndKeepThem)
{
    MovedClock clock(Files());
    Prenotazioni claims(clock);
    Prenotazione live;
    ASSERT_TRUE(ClaimNext(claims, live).ok());
    const std::string record = Intervallo().record();
    const std::string first = FileBytes(Path(record));
    EXPECT_EQ(ParseRecord(first).Owner.Pid, Me().Pid);

    clock.Steady += 9s;
    live.KeepAlive();
    EXPECT_EQ(FileBytes(Path(record)), first);
    clock.Steady += 2s;
    live.KeepAlive();
    const std::string moved = FileBytes(Path(record));
    EXPECT_NE(moved, first);
    EXPECT_EQ(moved.size(), first.size());
    EXPECT_TRUE(ParseRecord(moved).Named);

    // Ten minutes ahead, on a mount whose locks reach nobody.
    UnsharedElsewhere elsewhere(Files());
    elsewhere.Time += 10min;
    Prenotazioni other(elsewhere);
    std::vector<Prenotazione> claimed;
    for (int look = 0; look < 3; ++look) {
        if (look > 0) {
            elsewhere.Steady += Lease / 2 + 1s;
            clock.Steady += StampEvery;
            live.KeepAlive();
        }
        Prenotazione next;
        ASSERT_TRUE(ClaimNext(other, next).ok());
        EXPECT_EQ(next.Interval.marker(), numero((look + 1) * IntervalSize));
        EXPECT_FALSE(next.Redone);
        claimed.push_back(std::move(next));
    }
    // Stopped: a lease later, the other machine takes it over.
    elsewhere.Steady += Lease + 1s;
    Prenotazione taken;
    ASSERT_TRUE(ClaimNext(other, taken).ok());
    EXPECT_EQ(taken.Interval, Intervallo());
    EXPECT_TRUE(taken.Redone);
}

// A claim let go without finishing leaves its record marked in place, for
// the next claim of any process to take up at once.
TEST_F(ClaimOwners, ClaimLetGoIsTakenUpAtOnce)
{
    Prenotazioni claims(Files());
    {
        Prenotazione claim;
        ASSERT_TRUE(ClaimNext(claims, claim).ok());
        EXPECT_EQ(FileBytes(Path(ClaimRecordName(numero(0)))), RecordText(Me()));
    }
    EXPECT_EQ(ParseRecord(FileBytes(Path(ClaimRecordName(numero(0))))).Left, true);
    Prenotazione again;
    ASSERT_TRUE(ClaimNext(claims, again).ok());
    EXPECT_EQ(again.Interval, Intervallo());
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
    // The count moved on keeps the record's length and its owner; a record
    // of an earlier version, without a count, names its owner too.
    const std::string text = RecordText(owner);
    const std::string moved = text.substr(0, text.size() - CountLine(0).size()) + CountLine(123456789);
    EXPECT_EQ(moved.size(), text.size());
    EXPECT_TRUE(ParseRecord(moved).Named);
    EXPECT_TRUE(ParseRecord(text.substr(0, text.size() - CountLine(0).size())).Named);
    const std::size_t identity = text.size() - CountLine(0).size();
    for (const std::string& cut : {text.substr(0, identity - 1), text.substr(0, text.find('\n') + 1), std::string(),
                                   std::string("in corso\nm1\nboot\nspazio\n12 x\n"),
                                   text.substr(0, text.size() - CountLine(0).size()) + "0000000000000000000x\n"})
        EXPECT_FALSE(ParseRecord(cut).Named) << cut;
}

}  // namespace
