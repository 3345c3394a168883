#include "engine_lists.h"
#include "faulty_file_system.h"
#include "engine_claims.h"
#include "folder/cartella.h"
#include "folder/file_names.h"
#include "claims/scheda_prenotazione.h"
#include "oracle.h"
#include "named_files_only.h"
#include "process_identities.h"
#include "sizes/sizes.h"
#include "working_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

using FolderFiles = WorkingFolder;
using Claims = WorkingFolder;

// The entries of the folder but the records' folder, which must be empty
// where files on their way took names of their own there.
std::vector<std::string> NamesBesideAnEmptyRecordsFolder(const std::filesystem::path& folder,
                                                         std::vector<std::string> names)
{
    if (std::erase(names, "in-corso") > 0) {
        EXPECT_TRUE(std::filesystem::is_empty(folder / "in-corso"));
    }
    return names;
}

// Each test of the folder's files, with files on their way made without a
// name where the system makes them, and with names of their own.
class FolderFilesBothWays : public WorkingFolder, public testing::WithParamInterface<bool> {
protected:
    SistemaFile& Seam() { return GetParam() ? static_cast<SistemaFile&>(Named) : Files(); }

private:
    NamedFilesOnly Named{Files()};
};

INSTANTIATE_TEST_SUITE_P(FolderFiles, FolderFilesBothWays, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "NamedOnTheirWay" : "AsTheSystemMakesThem";
                         });

TEST_P(FolderFilesBothWays, MarkerIsReplacedWholeAndAMissingOneCountsAsZero)
{
    Cartella folder(Seam(), {});
    numero value(77);
    ASSERT_TRUE(folder.ReadMarker(value).ok());
    EXPECT_EQ(value, numero(0));

    WriteFileBytes(Path("ultimo.txt"), "9999999999 and a long old content");
    ASSERT_TRUE(folder.WriteMarker(numero(3 * IntervalSize)).ok());
    EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(3 * IntervalSize));
    ASSERT_TRUE(folder.WriteMarker(numero(12, 5)).ok());
    EXPECT_EQ(FileBytes(Path("ultimo.txt")), "1200000005");
    ASSERT_TRUE(folder.ReadMarker(value).ok());
    EXPECT_EQ(value, numero(12, 5));
    EXPECT_EQ(NamesBesideAnEmptyRecordsFolder(folder_, FileNames()), std::vector<std::string>{"ultimo.txt"});
}

// Special files are refused at once instead of blocking a run or reading
// forever.
TEST_F(FolderFiles, SpecialFilesAreRefusedWithoutWaiting)
{
    const auto makeFifo = [](const std::filesystem::path& file) { ASSERT_EQ(mkfifo(file.c_str(), 0666), 0); };
    const auto makeFolder = [](const std::filesystem::path& file) { std::filesystem::create_directory(file); };
    const auto linkToZero = [](const std::filesystem::path& file) {
        std::filesystem::create_symlink("/dev/zero", file);
    };
    for (const auto& make : {+makeFifo, +makeFolder, +linkToZero}) {
        Empty();
        make(Path("ultimo.txt"));
        make(Path("numeriPrimi0.txt"));
        Cartella folder(Files(), {});
        numero value;
        const Esito marker = folder.ReadMarker(value);
        EXPECT_FALSE(marker.ok());
        EXPECT_NE(marker.text().find("ultimo.txt"), std::string::npos) << marker.text();
        OwnedList primes;
        EXPECT_FALSE(folder.ReadPrimeFile(numero(0), primes.first, primes.last).ok());
        EXPECT_EQ(primes.first, nullptr);
    }
}

TEST_F(FolderFiles, PrimeFileIsFoundUnderEitherFirstLetter)
{
    const auto primes = PrimesBetween(2, 1000);
    WriteFileBytes(Path("NumeriPrimi0.txt"), ListFileBytes(primes));
    Cartella folder(Files(), {});
    OwnedList read;
    ASSERT_TRUE(folder.ReadPrimeFile(numero(0), read.first, read.last).ok());
    EXPECT_EQ(Values(read.first), primes);
}

// Counts the reads of open files.
class CountingReads : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    int Reads = 0;

    Esito OpenForReading(const std::string& name, bool followLink, std::unique_ptr<FileAperto>& file) override
    {
        const Esito opened = Real().OpenForReading(name, followLink, file);
        if (opened.ok())
            file = std::make_unique<Counted>(std::move(file), Reads);
        return opened;
    }

private:
    class Counted : public ForwardingFile {
    public:
        Counted(std::unique_ptr<FileAperto> real, int& reads) : ForwardingFile(std::move(real)), Reads(reads) {}
        Esito Read(char* buffer, std::size_t size, std::size_t& got) override
        {
            ++Reads;
            return Real->Read(buffer, size, got);
        }

    private:
        int& Reads;
    };
};

// The runs of one process read the prime list file once, and again as soon
// as it changes: written in place with another size or time, or replaced.
TEST_F(FolderFiles, PrimeFileIsReadOnceUntilItChanges)
{
    using namespace std::chrono_literals;
    const std::string name = "numeriPrimi0.txt";
    const auto primes = PrimesBetween(2, 1000);
    // The same number of digits: the same size.
    auto otherDigits = primes;
    otherDigits.back() = 991;
    auto longer = primes;
    longer.push_back(1009);
    auto longerOtherDigits = longer;
    longerOtherDigits.front() = 7;
    WriteFileBytes(Path(name), ListFileBytes(primes));
    const auto written = std::filesystem::last_write_time(Path(name));
    const struct {
        const char* change;
        std::function<void()> make;
        std::vector<std::uint64_t> expected;
        int reads;
    } steps[] = {
        {"none yet", [] {}, primes, 1},
        {"none", [] {}, primes, 0},
        {"written in place, the same size, a later time",
         [&] {
             WriteFileBytes(Path(name), ListFileBytes(otherDigits));
             std::filesystem::last_write_time(Path(name), written + 1s);
         },
         otherDigits, 1},
        {"written in place, another size, the same time",
         [&] {
             WriteFileBytes(Path(name), ListFileBytes(longer));
             std::filesystem::last_write_time(Path(name), written + 1s);
         },
         longer, 1},
        {"replaced by a file of the same size and time",
         [&] {
             WriteFileBytes(Path("nuovo"), ListFileBytes(longerOtherDigits));
             std::filesystem::last_write_time(Path("nuovo"), written + 1s);
             std::filesystem::rename(Path("nuovo"), Path(name));
         },
         longerOtherDigits, 1},
        {"none after the changes", [] {}, longerOtherDigits, 0},
    };
    CountingReads files(Files());
    for (const auto& step : steps) {
        SCOPED_TRACE(step.change);
        step.make();
        const int before = files.Reads;
        Cartella folder(files, {});
        // Appended to a list that holds a number already.
        OwnedList read({1});
        ASSERT_TRUE(folder.ReadPrimeFile(numero(0), read.first, read.last).ok());
        auto expected = step.expected;
        expected.insert(expected.begin(), 1);
        EXPECT_EQ(Values(read.first), expected);
        EXPECT_EQ(Exact(read.last->Value), expected.back());
        EXPECT_EQ(files.Reads - before, step.reads);
    }
}

// A list file holds its list once, whatever was under its name before: a
// run done again, or one after a marker set back, writes the same bytes.
TEST_P(FolderFilesBothWays, ListFileIsReplacedWhole)
{
    const std::vector<std::uint64_t> thirteen = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 100000000, 100000005, 1000999};
    const OwnedList list(thirteen);
    Cartella folder(Seam(), {});
    for (const std::string& before : std::vector<std::string>{"", "old\t", ListFileBytes(thirteen), ListFileBytes({4, 6, 8, 9})}) {
        Empty();
        if (!before.empty())
            WriteFileBytes(Path("Zorlanda5.txt"), before);
        ASSERT_TRUE(folder.WriteListFile(numero(5), list.first, false).ok());
        EXPECT_TRUE(SameFileBytes(Path("Zorlanda5.txt"), ListFileBytes(thirteen))) << before;
        ASSERT_TRUE(folder.WriteListFile(numero(6), nullptr, false).ok());
        EXPECT_EQ(FileBytes(Path("Zorlanda6.txt")), "");
        EXPECT_EQ(NamesBesideAnEmptyRecordsFolder(folder_, FileNames()),
                  (std::vector<std::string>{"Zorlanda5.txt", "Zorlanda6.txt"}));
    }
}

TEST_F(FolderFiles, ListFileThatIsALinkIsReplacedAndItsTargetKept)
{
    const std::filesystem::path outside = folder_.string() + "-outside";
    WriteFileBytes(outside, "outside\t");
    std::filesystem::create_symlink(outside, Path("Zorlanda5.txt"));
    Cartella folder(Files(), {});
    const OwnedList list({4, 6});
    ASSERT_TRUE(folder.WriteListFile(numero(5), list.first, false).ok());
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(Path("Zorlanda5.txt"))));
    EXPECT_EQ(FileBytes(Path("Zorlanda5.txt")), ListFileBytes({4, 6}));
    EXPECT_EQ(FileBytes(outside), "outside\t");
    std::filesystem::remove(outside);
}

TEST_F(Claims, FollowTheMarkerWhileTheirRunsLive)
{
    Prenotazioni claims(Files());
    Prenotazione first;
    ASSERT_TRUE(ClaimNext(claims, first).ok());
    EXPECT_EQ(first.Interval, Intervallo());
    EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(IntervalSize));
    EXPECT_TRUE(std::filesystem::exists(Path(ClaimRecordName(numero(0)))));

    Prenotazione second;
    ASSERT_TRUE(ClaimNext(claims, second).ok());
    EXPECT_EQ(second.Interval.marker(), numero(IntervalSize));
    EXPECT_FALSE(second.Redone);
    ASSERT_TRUE(claims.Finish(first).ok());
    EXPECT_FALSE(std::filesystem::exists(Path(ClaimRecordName(numero(0)))));

    second = Prenotazione();
    Prenotazione again;
    ASSERT_TRUE(ClaimNext(claims, again).ok());
    EXPECT_EQ(again.Interval.marker(), numero(IntervalSize));
    EXPECT_TRUE(again.Redone);
    EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(2 * IntervalSize));
    Prenotazione third;
    ASSERT_TRUE(ClaimNext(claims, third).ok());
    EXPECT_EQ(third.Interval.marker(), numero(2 * IntervalSize));
    EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(3 * IntervalSize));
}

TEST_F(Claims, TakeTheLowestUnfinishedIntervalFirst)
{
    WriteFileBytes(Path("ultimo.txt"), std::to_string(9 * IntervalSize));
    WriteFileBytes(Path(ClaimRecordName(numero(5 * IntervalSize))), LeftRecordText());
    WriteFileBytes(Path(ClaimRecordName(numero(3 * IntervalSize))), LeftRecordText());
    Prenotazioni claims(Files());
    std::vector<std::uint64_t> taken;
    std::vector<Prenotazione> held(3);
    for (Prenotazione& claim : held) {
        ASSERT_TRUE(ClaimNext(claims, claim).ok());
        taken.push_back(Exact(claim.Interval.marker()));
    }
    EXPECT_EQ(taken, (std::vector<std::uint64_t>{3 * IntervalSize, 5 * IntervalSize, 9 * IntervalSize}));
    EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(10 * IntervalSize));
}

// A run that ended after writing its record, before the marker moved: its
// interval is taken, and the marker moves past it.
TEST_F(Claims, RecordAheadOfTheMarkerMovesTheMarker)
{
    WriteFileBytes(Path("ultimo.txt"), std::to_string(4 * IntervalSize));
    WriteFileBytes(Path(ClaimRecordName(numero(4 * IntervalSize))), LeftRecordText());
    Prenotazioni claims(Files());
    Prenotazione claim;
    ASSERT_TRUE(ClaimNext(claims, claim).ok());
    EXPECT_EQ(claim.Interval.marker(), numero(4 * IntervalSize));
    EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(5 * IntervalSize));
    Prenotazione next;
    ASSERT_TRUE(ClaimNext(claims, next).ok());
    EXPECT_EQ(next.Interval.marker(), numero(5 * IntervalSize));
}

// A claim whose marker could not be written fails, and the interval goes to
// the next claim, whether or not the marker moved before the failure.
TEST_F(Claims, MarkerThatFailsLeavesTheIntervalToTheNextClaim)
{
    using Effect = FaultyFileSystem::Effect;
    const struct {
        const char* moment;
        Effect effect;
    } cases[] = {{"before the marker moved", Effect::Fail}, {"after the marker moved", Effect::FailAfter}};
    for (const auto& [moment, effect] : cases) {
        Empty();
        WriteFileBytes(Path("ultimo.txt"), std::to_string(4 * IntervalSize));
        FaultyFileSystem faulty(Files(), {{FaultyFileSystem::Call::Rename, "ultimo.txt", effect, EIO}});
        Prenotazioni failing(faulty);
        Prenotazione lost;
        EXPECT_FALSE(ClaimNext(failing, lost).ok());

        Prenotazioni claims(Files());
        Prenotazione claim;
        ASSERT_TRUE(ClaimNext(claims, claim).ok());
        EXPECT_EQ(claim.Interval.marker(), numero(4 * IntervalSize)) << moment;
        EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(5 * IntervalSize)) << moment;
    }
}

// A folder whose marker stands past an interval that a failed run left.
const Intervallo leftInterval = Intervallo::afterMarker(3 * IntervalSize);
const std::uint64_t markerPastIt = 5 * IntervalSize;

void LeaveIntervalBehindTheMarker(const std::filesystem::path& folder)
{
    WriteFileBytes(folder / "ultimo.txt", std::to_string(markerPastIt));
    WriteFileBytes(folder / leftInterval.record(), LeftRecordText());
}

// Another claim acts once, around this one's making the next generation of
// the left interval's record.
class AtTakeover : public ForwardingFileSystem {
public:
    AtTakeover(SistemaFile& target, std::function<void()> before, std::function<void()> after)
        : ForwardingFileSystem(target), Before(std::move(before)), After(std::move(after))
    {
    }

    Esito Link(const std::string& from, const std::string& to) override
    {
        return Around(to, [&] { return ForwardingFileSystem::Link(from, to); });
    }
    Esito LinkUnnamed(FileAperto& file, const std::string& name) override
    {
        return Around(name, [&] { return ForwardingFileSystem::LinkUnnamed(file, name); });
    }

private:
    template <class Link>
    Esito Around(const std::string& to, Link link)
    {
        if (to != leftInterval.record(1) || Done)
            return link();
        Done = true;
        Before();
        const Esito linked = link();
        After();
        return linked;
    }

    std::function<void()> Before;
    std::function<void()> After;
    bool Done = false;
};

// Where locks do not reach every run, another claim makes the next
// generation of a left interval's record just as this one takes it over, and
// drops it as too late: the interval is still done again.
TEST_F(Claims, RecordMadeMeanwhileByALateRunLosesNoInterval)
{
    const std::string next = leftInterval.record(1);
    std::unique_ptr<FileAperto> late;
    AtTakeover files(Files(), [&] { EXPECT_TRUE(Files().CreateNew(next, late).ok()); },
                     [&] {
                         EXPECT_TRUE(Files().Remove(next).ok());
                         late.reset();
                     });
    LeaveIntervalBehindTheMarker(folder_);
    Prenotazioni racing(files);
    Prenotazione first;
    ASSERT_TRUE(ClaimNext(racing, first).ok());
    EXPECT_EQ(first.Interval.marker(), numero(markerPastIt));

    Prenotazioni claims(Files());
    Prenotazione again;
    ASSERT_TRUE(ClaimNext(claims, again).ok());
    EXPECT_EQ(again.Interval, leftInterval);
    EXPECT_TRUE(again.Redone);
}

// A mount whose caches still show, for a while, the names that another
// client removed: looked at, they seem there; opened, they are gone.
class CachedNames : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    Esito Look(const std::string& name, VoceCartella& entry) override
    {
        const Esito looked = Real().Look(name, entry);
        if (looked.code() != Esito::Codice::NotFound || name != leftInterval.record())
            return looked;
        entry = VoceCartella{};
        entry.Kind = VoceCartella::Tipo::Regular;
        return Esito();
    }
};

// A claim that judged a left record and is slow to take it over finds it
// taken over and finished by another claim meanwhile, even through a mount
// that still shows the record: it does not do the finished interval again,
// and leaves no record of it.
TEST_F(Claims, TakeoverOfAnIntervalFinishedMeanwhileMovesOn)
{
    for (const bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "the record still shown by the mount's caches" : "the record gone");
        Empty();
        CachedNames mount(Files());
        AtTakeover files(cached ? static_cast<SistemaFile&>(mount) : Files(),
                         [this] { std::filesystem::remove(Path(leftInterval.record())); }, [] {});
        LeaveIntervalBehindTheMarker(folder_);
        Prenotazioni claims(files);
        Prenotazione claim;
        ASSERT_TRUE(ClaimNext(claims, claim).ok());
        EXPECT_EQ(claim.Interval.marker(), numero(markerPastIt));
        EXPECT_FALSE(claim.Redone);
        EXPECT_FALSE(std::filesystem::exists(Path(leftInterval.record(1))));
    }
}

// A marker set back or lost below intervals that live runs hold and runs
// wrote holds no claim up: the claim finds the first interval nobody holds
// or wrote, past a stray that blocks one, in steps that double, takes it and
// moves the marker past it; no interval is claimed twice.
TEST_F(Claims, MarkerSetBackOrLostIsPassedToTheFirstFreeInterval)
{
    const IdProcesso me = Me();
    const struct {
        const char* what;
        bool markerLost;
        std::uint64_t marker;
    } cases[] = {
        {"the marker set back", false, IntervalSize},
        {"the marker lost", true, 0},
    };
    constexpr std::uint64_t frontier = 40 * IntervalSize;
    for (const auto& c : cases) {
        Empty();
        if (!c.markerLost)
            WriteFileBytes(Path("ultimo.txt"), std::to_string(c.marker));
        WriteFileBytes(Path("Zorlanda0.txt"), "");
        for (std::uint64_t m = IntervalSize; m < frontier; m += IntervalSize) {
            const Intervallo interval = Intervallo::afterMarker(m);
            if (m == 7 * IntervalSize)
                std::filesystem::create_directories(Path(interval.record()));
            else if (m % (3 * IntervalSize) == 0)
                WriteFileBytes(Path(interval.record()), RecordText(me));
            else
                WriteFileBytes(Path(interval.listFile()), "");
        }
        Prenotazioni claims(Files());
        Prenotazione claim;
        std::vector<std::string> strays;
        ASSERT_TRUE(ClaimNext(claims, claim, LastSievableMarker(), &strays).ok()) << c.what;
        EXPECT_EQ(claim.Interval.marker(), numero::fromUnsigned(frontier)) << c.what;
        EXPECT_FALSE(claim.Redone) << c.what;
        EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(frontier + IntervalSize)) << c.what;
    }
}

// The marker only moves forward: whoever moves it on reads it under its
// lock and writes it only higher, past every interval claimed beyond it,
// and a claim that finds the lock held past a few seconds claims without
// moving it, leaving it to the holder.
TEST_F(Claims, MarkerOnlyMovesForward)
{
    // Each look at the monotonic clock a second after the last, so that the
    // patience with a held lock runs out at once.
    class Hurried : public ForwardingFileSystem {
    public:
        using ForwardingFileSystem::ForwardingFileSystem;
        std::chrono::steady_clock::time_point Monotonic() override { return Time += std::chrono::seconds(1); }
        std::chrono::steady_clock::time_point Time = std::chrono::steady_clock::now();
    };
    Hurried clock(Files());
    Prenotazioni claims(clock);
    WriteFileBytes(Path("ultimo.txt"), std::to_string(8 * IntervalSize));
    ASSERT_TRUE(claims.AdvanceMarker(numero(3 * IntervalSize)).ok());
    EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(8 * IntervalSize));
    WriteFileBytes(Path(Intervallo::afterMarker(9 * IntervalSize).record()), RecordText(Me()));
    WriteFileBytes(Path(Intervallo::afterMarker(10 * IntervalSize).listFile()), "");
    ASSERT_TRUE(claims.AdvanceMarker(numero(9 * IntervalSize)).ok());
    EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(11 * IntervalSize));

    std::unique_ptr<FileAperto> holder;
    ASSERT_TRUE(Files().OpenForUpdate(MarkerLockFileName(), true, holder).ok());
    ASSERT_TRUE(holder->Lock(false).ok());
    Prenotazione claim;
    ASSERT_TRUE(ClaimNext(claims, claim).ok());
    EXPECT_EQ(claim.Interval.marker(), numero(11 * IntervalSize));
    EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(11 * IntervalSize));
    Prenotazione next;
    ASSERT_TRUE(ClaimNext(claims, next).ok());
    EXPECT_EQ(next.Interval.marker(), numero(12 * IntervalSize));
    holder.reset();
    ASSERT_TRUE(claims.Finish(claim).ok());
    EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(13 * IntervalSize));
}

// A seam over the folder's own through which a test plays, at a moment of
// its choosing, what other runs do in the folder.
class OtherRunsInFolder : public ForwardingFileSystem {
public:
    OtherRunsInFolder(SistemaFile& target, std::filesystem::path folder)
        : ForwardingFileSystem(target), Folder(std::move(folder))
    {
    }

protected:
    const std::filesystem::path Folder;
};

// Claims made since this one listed the records hold the interval it tries
// and those after it, and moved the marker past them: the claim goes on
// from the marker as they left it, rather than trying each of theirs.
TEST_F(Claims, AClaimThatMeetsClaimsMadeMeanwhileGoesOnFromTheMarker)
{
    class ClaimedMeanwhile : public OtherRunsInFolder {
    public:
        using OtherRunsInFolder::OtherRunsInFolder;
        Esito CreateUnnamed(const std::string& name, std::unique_ptr<FileAperto>& file) override
        {
            if (name.starts_with(RecordsFolderName() + "/") && Made++ == 0) {
                for (std::uint64_t m = 4; m < 9; ++m)
                    WriteFileBytes(Folder / Intervallo::afterMarker(m * IntervalSize).record(), RecordText(Me()));
                WriteFileBytes(Folder / MarkerFileName(), std::to_string(9 * IntervalSize));
            }
            return ForwardingFileSystem::CreateUnnamed(name, file);
        }
        // The records it makes.
        int Made = 0;
    };
    WriteFileBytes(Path("ultimo.txt"), std::to_string(4 * IntervalSize));
    ClaimedMeanwhile files(Files(), folder_);
    Prenotazioni claims(files);
    Prenotazione claim;
    ASSERT_TRUE(ClaimNext(claims, claim).ok());
    EXPECT_EQ(claim.Interval.marker(), numero(9 * IntervalSize));
    EXPECT_EQ(files.Made, 2);
    EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(10 * IntervalSize));
}

// A marker left behind a written interval, as a shared mount's caches may
// show one: the claim makes no record for that interval, which the next
// claims would take up and write again, should its run end before it looks
// once more.
TEST_F(Claims, NoRecordIsMadeForAnIntervalSeenWritten)
{
    class Records : public ForwardingFileSystem {
    public:
        using ForwardingFileSystem::ForwardingFileSystem;
        Esito CreateUnnamed(const std::string& name, std::unique_ptr<FileAperto>& file) override
        {
            Made.push_back(name);
            return ForwardingFileSystem::CreateUnnamed(name, file);
        }
        std::vector<std::string> Made;
    };
    WriteFileBytes(Path("ultimo.txt"), std::to_string(4 * IntervalSize));
    WriteFileBytes(Path(Intervallo::afterMarker(4 * IntervalSize).listFile()), "");
    Records files(Files());
    Prenotazioni claims(files);
    Prenotazione claim;
    ASSERT_TRUE(ClaimNext(claims, claim).ok());
    EXPECT_EQ(claim.Interval.marker(), numero(5 * IntervalSize));
    EXPECT_EQ(std::ranges::count(files.Made, Intervallo::afterMarker(4 * IntervalSize).record()), 0);
}

// The patience with a held lock runs from the last time its holder moved the
// marker: a writer that waits while others keep writing waits on, and its
// value is passed by them, however long that takes.
TEST_F(Claims, AWriterWaitsOnWhileTheLockHoldersMoveTheMarker)
{
    // A second passes at each look at the monotonic clock; at each read of
    // the marker, the lock's holders have moved it another interval on.
    class BusyHolders : public OtherRunsInFolder {
    public:
        using OtherRunsInFolder::OtherRunsInFolder;
        std::chrono::steady_clock::time_point Monotonic() override { return Time += std::chrono::seconds(1); }
        Esito OpenForReading(const std::string& name, bool followLink, std::unique_ptr<FileAperto>& file) override
        {
            if (name == MarkerFileName())
                WriteFileBytes(Folder / name, std::to_string(++Reads * IntervalSize));
            return ForwardingFileSystem::OpenForReading(name, followLink, file);
        }

    private:
        std::chrono::steady_clock::time_point Time = std::chrono::steady_clock::now();
        std::uint64_t Reads = 0;
    };
    std::unique_ptr<FileAperto> holder;
    ASSERT_TRUE(Files().OpenForUpdate(MarkerLockFileName(), true, holder).ok());
    ASSERT_TRUE(holder->Lock(false).ok());
    BusyHolders files(Files(), folder_);
    Prenotazioni claims(files);
    EXPECT_TRUE(claims.AdvanceMarker(numero(20 * IntervalSize)).ok());
    EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(20 * IntervalSize));
}

// A claim stopped for seconds while it moves the marker writes, once it goes
// on, the marker it worked out; the runs that gave up waiting for it claimed
// past that meanwhile, and it moves the marker past their intervals too.
TEST_F(Claims, AMarkerWriterStoppedMeanwhileMovesPastWhatWasClaimedMeanwhile)
{
    class StoppedAtTheMarker : public OtherRunsInFolder {
    public:
        using OtherRunsInFolder::OtherRunsInFolder;
        std::chrono::steady_clock::time_point Monotonic() override { return Time; }
        Esito Rename(const std::string& from, const std::string& to) override
        {
            if (to == MarkerFileName() && !Stopped) {
                Stopped = true;
                Time += std::chrono::seconds(3);
                for (const std::uint64_t m : {6 * IntervalSize, 7 * IntervalSize})
                    WriteFileBytes(Folder / Intervallo::afterMarker(m).record(), RecordText(Me()));
            }
            return ForwardingFileSystem::Rename(from, to);
        }

    private:
        std::chrono::steady_clock::time_point Time = std::chrono::steady_clock::now();
        bool Stopped = false;
    };
    WriteFileBytes(Path("ultimo.txt"), std::to_string(5 * IntervalSize));
    StoppedAtTheMarker files(Files(), folder_);
    Prenotazioni claims(files);
    Prenotazione claim;
    ASSERT_TRUE(ClaimNext(claims, claim).ok());
    EXPECT_EQ(claim.Interval.marker(), numero(5 * IntervalSize));
    EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(8 * IntervalSize));
}

// Another run links its record just as this claim takes the marker's lock,
// and has not yet synced the records' folder: the marker moves past that
// record only once a sync after it has made it outlast a power cut.
TEST_F(Claims, MarkerPassesARecordOnlyOnceItsFolderIsSynced)
{
    class LinkedAtTheLock : public OtherRunsInFolder {
    public:
        using OtherRunsInFolder::OtherRunsInFolder;
        Esito OpenForUpdate(const std::string& name, bool create, std::unique_ptr<FileAperto>& file) override
        {
            if (name == MarkerLockFileName() && !Linked) {
                Linked = true;
                WriteFileBytes(Folder / Intervallo::afterMarker(5 * IntervalSize).record(), RecordText(Me()));
                Log.push_back("linked by another run");
            }
            return ForwardingFileSystem::OpenForUpdate(name, create, file);
        }
        Esito SyncFolder(const std::string& folder) override
        {
            Log.push_back("sync " + folder);
            return ForwardingFileSystem::SyncFolder(folder);
        }
        Esito Rename(const std::string& from, const std::string& to) override
        {
            Log.push_back("rename to " + to);
            return ForwardingFileSystem::Rename(from, to);
        }
        bool Linked = false;
        std::vector<std::string> Log;
    };
    WriteFileBytes(Path("ultimo.txt"), std::to_string(4 * IntervalSize));
    LinkedAtTheLock files(Files(), folder_);
    Prenotazioni claims(files);
    Prenotazione claim;
    ASSERT_TRUE(ClaimNext(claims, claim).ok());
    EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(6 * IntervalSize));
    const auto at = [&](const std::string& entry) { return std::ranges::find(files.Log, entry) - files.Log.begin(); };
    EXPECT_LT(at("linked by another run"), at("sync " + RecordsFolderName()));
    EXPECT_LT(at("sync " + RecordsFolderName()), at("rename to " + MarkerFileName()));
}

// The name of an entry as the listing of its folder gives it.
std::string Leaf(const std::string& name)
{
    return std::filesystem::path(name).filename().string();
}

TEST(EntryNames, SayWhatEachEntryIsAndBoundTheNumbersInThem)
{
    const auto name = [](const std::string& from, const std::string& to, const std::string& generation) {
        return "intervallo-" + from + "-" + to + generation + ".in-corso";
    };
    const std::string end = std::to_string(IntervalSize);
    EXPECT_EQ(ClaimRecordName(numero(0)), "in-corso/" + name("1", end, ""));
    const std::string second[] = {std::to_string(IntervalSize + 1), std::to_string(2 * IntervalSize)};
    EXPECT_EQ(Leaf(ClaimRecordName(numero(IntervalSize))), name(second[0], second[1], ""));
    EXPECT_EQ(Leaf(ClaimRecordName(numero(IntervalSize), 12)), name(second[0], second[1], ".12"));
    for (const std::uint64_t marker : {std::uint64_t{0}, std::uint64_t{1234567}, Exact(LastSievableMarker())}) {
        for (const std::uint64_t generation : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{10}, HighestGeneration}) {
            const NomeVoce read = ParseEntryName(Leaf(ClaimRecordName(Number(marker), generation)));
            EXPECT_EQ(read.Kind, NomeVoce::Tipo::Record) << marker << " " << generation;
            EXPECT_EQ(read.Interval.marker(), Number(marker));
            EXPECT_EQ(read.Generation, generation);
        }
    }

    using Tipo = NomeVoce::Tipo;
    const std::string first = Leaf(ClaimRecordName(numero(0)));
    const std::string pastEnd = std::to_string(IntervalSize + 1);
    const std::string beforeEnd = std::to_string(IntervalSize - 1);
    const std::string beyond = "oltre l'ultimo intervallo";
    const std::string notAName = "non è un nome";
    const std::string tooHigh = "generazione oltre";
    const struct {
        std::string name;
        Tipo kind;
        std::uint64_t marker;
        // For a stray name, what it says.
        std::string why;
    } cases[] = {
        {"ultimo.txt", Tipo::Marker, 0, ""},
        {"ultimo.txt.lock", Tipo::MarkerLock, 0, ""},
        {"in-corso", Tipo::RecordsFolder, 0, ""},
        {"numeriPrimi0.txt", Tipo::PrimeList, 0, ""},
        {"NumeriPrimi0.txt", Tipo::PrimeList, 0, ""},
        {"Zorlanda0.txt", Tipo::NonPrimeList, 0, ""},
        {"Zorlanda1000001.txt", Tipo::NonPrimeList, IntervalSize, ""},
        {ListFileName(LastSievableMarker() + numero(1), false), Tipo::NonPrimeList, Exact(LastSievableMarker()), ""},
        {ListFileName(LastSievableMarker() + numero(2), false), Tipo::Stray, 0, beyond},
        {"Zorlanda99999999999999999999.txt", Tipo::Stray, 0, notAName},
        {"Zorlanda01.txt", Tipo::Stray, 0, notAName},
        {"Zorlanda1.txt", Tipo::Stray, 0, notAName},
        {"numeriPrimi5.txt", Tipo::Stray, 0, notAName},
        {"Zorlanda.txt", Tipo::Other, 0, ""},
        {"Zorlanda1.txt~", Tipo::Other, 0, ""},
        {"Zorlanda-appunti.txt", Tipo::Other, 0, ""},
        {"appunti.txt", Tipo::Other, 0, ""},
        {Leaf(ClaimRecordName(LastSievableMarker() + numero(1))), Tipo::Stray, 0, beyond},
        {name("1", pastEnd, ""), Tipo::Stray, 0, notAName},
        {name("01", end, ""), Tipo::Stray, 0, notAName},
        {name("0", beforeEnd, ""), Tipo::Stray, 0, notAName},
        {name("", end, ""), Tipo::Stray, 0, notAName},
        {name("1", end, ".0"), Tipo::Stray, 0, notAName},
        {name("1", end, ".01"), Tipo::Stray, 0, notAName},
        {name("1", end, "."), Tipo::Stray, 0, notAName},
        {name("1", end, ".+1"), Tipo::Stray, 0, notAName},
        {name("1", end, ".1x"), Tipo::Stray, 0, notAName},
        {name("1", end, "." + std::to_string(HighestGeneration + 1)), Tipo::Stray, 0, tooHigh},
        {name("1", end, ".18446744073709551615"), Tipo::Stray, 0, tooHigh},
        {name("1", end, ".18446744073709551616"), Tipo::Stray, 0, tooHigh},
        {first + ".1", Tipo::Other, 0, ""},
        {Leaf(ClaimRecordName(numero(0), 1)) + ".1", Tipo::Other, 0, ""},
    };
    for (const auto& c : cases) {
        const NomeVoce read = ParseEntryName(c.name);
        EXPECT_EQ(read.Kind, c.kind) << c.name;
        EXPECT_EQ(read.Interval.marker(), Number(c.marker)) << c.name;
        EXPECT_NE(read.Why.find(c.why), std::string::npos) << c.name << ": " << read.Why;
    }
}

// A file on its way to its name names its final name and its writer: the
// same process gives the same mark wherever it is read.
TEST(EntryNames, OfTemporariesTellTheFinalNameAndTheWriter)
{
    const IdProcesso writer{"m1.esempio", "ae483d9f-2ace-41b8-9b3f-0ad58163c445", "pid:[4026531836]", 4242, 987654321};
    IdProcesso other = writer;
    other.Pid += 1;
    const std::string mark = WriterMark(writer);
    EXPECT_EQ(mark.size(), 6u);
    EXPECT_EQ(WriterMark(writer), mark);
    EXPECT_NE(WriterMark(other), mark);

    using Tipo = NomeVoce::Tipo;
    const std::string second = ListFileName(numero(IntervalSize + 1), false);
    const struct {
        std::string name;
        Tipo final;
        std::string writer;
    } ours[] = {
        {TemporaryName(second, mark), Tipo::NonPrimeList, mark},
        {TemporaryName("ultimo.txt", mark), Tipo::Marker, mark},
        {TemporaryName("numeriPrimi0.txt", mark), Tipo::PrimeList, mark},
        {TemporaryName(ClaimRecordName(numero(IntervalSize), 3), mark), Tipo::Record, mark},
        // Of a writer that gave no mark.
        {TemporaryName(second, ""), Tipo::NonPrimeList, ""},
        {"in-corso/" + second + ".nuovo-abc123", Tipo::NonPrimeList, ""},
    };
    for (const auto& c : ours) {
        EXPECT_EQ(std::filesystem::path(c.name).parent_path(), "in-corso") << c.name;
        const NomeVoce read = ParseEntryName(Leaf(c.name));
        EXPECT_EQ(read.Kind, Tipo::Temporary) << c.name;
        EXPECT_EQ(read.Final, c.final) << c.name;
        EXPECT_EQ(read.Writer, c.writer) << c.name;
    }
    EXPECT_EQ(ParseEntryName(Leaf(TemporaryName(second, mark))).Interval.marker(), numero(IntervalSize));
    for (const std::string& notOurs : std::vector<std::string>{"appunti.nuovo-abc123", second + ".nuovo-abc", second + ".nuovo-abc123-",
                                       second + ".nuovo-ab_123-abc123", "ultimo.txt.nuovo", "Zorlanda01.txt.nuovo-abc123",
                                       "ultimo.txt.lock.nuovo-abc123"})
        EXPECT_EQ(ParseEntryName(notOurs).Kind, Tipo::Other) << notOurs;
}

}  // namespace
