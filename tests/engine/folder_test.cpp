#include "engine_lists.h"
#include "faulty_file_system.h"
#include "folder/cartella.h"
#include "folder/file_names.h"
#include "folder/scheda_prenotazione.h"
#include "oracle.h"
#include "working_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

using FolderFiles = WorkingFolder;
using Claims = WorkingFolder;

const numero noLimit = numero(2000000000, 0);

TEST_F(FolderFiles, MarkerIsReplacedWholeAndAMissingOneCountsAsZero)
{
    Cartella folder(PosixFileSystem());
    numero value(77);
    ASSERT_TRUE(folder.ReadMarker(value).ok());
    EXPECT_EQ(value, numero(0));

    WriteFileBytes("ultimo.txt", "9999999999 and a long old content");
    ASSERT_TRUE(folder.WriteMarker(numero(3000000)).ok());
    EXPECT_EQ(FileBytes("ultimo.txt"), "3000000");
    ASSERT_TRUE(folder.WriteMarker(numero(12, 5)).ok());
    EXPECT_EQ(FileBytes("ultimo.txt"), "1200000005");
    ASSERT_TRUE(folder.ReadMarker(value).ok());
    EXPECT_EQ(value, numero(12, 5));
    EXPECT_EQ(FileNames(), std::vector<std::string>{"ultimo.txt"});
}

// Special files are refused at once instead of blocking a run or reading
// forever.
TEST_F(FolderFiles, SpecialFilesAreRefusedWithoutWaiting)
{
    const auto makeFifo = [](const char* name) { ASSERT_EQ(mkfifo(name, 0666), 0); };
    const auto makeFolder = [](const char* name) { std::filesystem::create_directory(name); };
    const auto linkToZero = [](const char* name) { std::filesystem::create_symlink("/dev/zero", name); };
    for (const auto& make : {+makeFifo, +makeFolder, +linkToZero}) {
        Empty();
        make("ultimo.txt");
        make("numeriPrimi0.txt");
        Cartella folder(PosixFileSystem());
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
    WriteFileBytes("NumeriPrimi0.txt", ListFileBytes(primes));
    Cartella folder(PosixFileSystem());
    OwnedList read;
    ASSERT_TRUE(folder.ReadPrimeFile(numero(0), read.first, read.last).ok());
    EXPECT_EQ(Values(read.first), primes);
}

// Counts the reads of open files.
class CountingReads : public ForwardingFileSystem {
public:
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
    WriteFileBytes(name, ListFileBytes(primes));
    const auto written = std::filesystem::last_write_time(name);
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
             WriteFileBytes(name, ListFileBytes(otherDigits));
             std::filesystem::last_write_time(name, written + 1s);
         },
         otherDigits, 1},
        {"written in place, another size, the same time",
         [&] {
             WriteFileBytes(name, ListFileBytes(longer));
             std::filesystem::last_write_time(name, written + 1s);
         },
         longer, 1},
        {"replaced by a file of the same size and time",
         [&] {
             WriteFileBytes("nuovo", ListFileBytes(longerOtherDigits));
             std::filesystem::last_write_time("nuovo", written + 1s);
             std::filesystem::rename("nuovo", name);
         },
         longerOtherDigits, 1},
        {"none after the changes", [] {}, longerOtherDigits, 0},
    };
    CountingReads files;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.change);
        step.make();
        const int before = files.Reads;
        Cartella folder(files);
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
TEST_F(FolderFiles, ListFileIsReplacedWhole)
{
    const std::vector<std::uint64_t> thirteen = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 100000000, 100000005, 1000999};
    const OwnedList list(thirteen);
    Cartella folder(PosixFileSystem());
    for (const std::string& before : std::vector<std::string>{"", "old\t", ListFileBytes(thirteen), ListFileBytes({4, 6, 8, 9})}) {
        Empty();
        if (!before.empty())
            WriteFileBytes("Zorlanda5.txt", before);
        ASSERT_TRUE(folder.WriteListFile(numero(5), list.first, false).ok());
        EXPECT_TRUE(SameBytes(FileBytes("Zorlanda5.txt"), ListFileBytes(thirteen))) << before;
        ASSERT_TRUE(folder.WriteListFile(numero(6), nullptr, false).ok());
        EXPECT_EQ(FileBytes("Zorlanda6.txt"), "");
        EXPECT_EQ(FileNames(), (std::vector<std::string>{"Zorlanda5.txt", "Zorlanda6.txt"}));
    }
}

TEST_F(FolderFiles, ListFileThatIsALinkIsReplacedAndItsTargetKept)
{
    const std::filesystem::path outside = folder_.string() + "-outside";
    WriteFileBytes(outside, "outside\t");
    std::filesystem::create_symlink(outside, "Zorlanda5.txt");
    Cartella folder(PosixFileSystem());
    const OwnedList list({4, 6});
    ASSERT_TRUE(folder.WriteListFile(numero(5), list.first, false).ok());
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status("Zorlanda5.txt")));
    EXPECT_EQ(FileBytes("Zorlanda5.txt"), ListFileBytes({4, 6}));
    EXPECT_EQ(FileBytes(outside), "outside\t");
    std::filesystem::remove(outside);
}

TEST_F(Claims, FollowTheMarkerWhileTheirRunsLive)
{
    Cartella folder(PosixFileSystem());
    Prenotazione first;
    ASSERT_TRUE(folder.ClaimInterval(noLimit, first).ok());
    EXPECT_EQ(first.Marker, numero(0));
    EXPECT_EQ(FileBytes("ultimo.txt"), "1000000");
    EXPECT_TRUE(std::filesystem::exists("intervallo-1-1000000.in-corso"));

    Prenotazione second;
    ASSERT_TRUE(folder.ClaimInterval(noLimit, second).ok());
    EXPECT_EQ(second.Marker, numero(1000000));
    EXPECT_FALSE(second.Redone);
    ASSERT_TRUE(folder.Finish(first).ok());
    EXPECT_FALSE(std::filesystem::exists("intervallo-1-1000000.in-corso"));

    second = Prenotazione();
    Prenotazione again;
    ASSERT_TRUE(folder.ClaimInterval(noLimit, again).ok());
    EXPECT_EQ(again.Marker, numero(1000000));
    EXPECT_TRUE(again.Redone);
    EXPECT_EQ(FileBytes("ultimo.txt"), "2000000");
    Prenotazione third;
    ASSERT_TRUE(folder.ClaimInterval(noLimit, third).ok());
    EXPECT_EQ(third.Marker, numero(2000000));
    EXPECT_EQ(FileBytes("ultimo.txt"), "3000000");
}

TEST_F(Claims, TakeTheLowestUnfinishedIntervalFirst)
{
    WriteFileBytes("ultimo.txt", "9000000");
    WriteFileBytes(ClaimRecordName(numero(5000000)), LeftRecordText());
    WriteFileBytes(ClaimRecordName(numero(3000000)), LeftRecordText());
    Cartella folder(PosixFileSystem());
    std::vector<std::uint64_t> taken;
    std::vector<Prenotazione> held(3);
    for (Prenotazione& claim : held) {
        ASSERT_TRUE(folder.ClaimInterval(noLimit, claim).ok());
        taken.push_back(Exact(claim.Marker));
    }
    EXPECT_EQ(taken, (std::vector<std::uint64_t>{3000000, 5000000, 9000000}));
    EXPECT_EQ(FileBytes("ultimo.txt"), "10000000");
}

// A run that ended after writing its record, before the marker moved: its
// interval is taken, and the marker moves past it.
TEST_F(Claims, RecordAheadOfTheMarkerMovesTheMarker)
{
    WriteFileBytes("ultimo.txt", "4000000");
    WriteFileBytes(ClaimRecordName(numero(4000000)), LeftRecordText());
    Cartella folder(PosixFileSystem());
    Prenotazione claim;
    ASSERT_TRUE(folder.ClaimInterval(noLimit, claim).ok());
    EXPECT_EQ(claim.Marker, numero(4000000));
    EXPECT_EQ(FileBytes("ultimo.txt"), "5000000");
    Prenotazione next;
    ASSERT_TRUE(folder.ClaimInterval(noLimit, next).ok());
    EXPECT_EQ(next.Marker, numero(5000000));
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
        WriteFileBytes("ultimo.txt", "4000000");
        FaultyFileSystem faulty({{FaultyFileSystem::Call::Rename, "ultimo.txt", effect, EIO}});
        Cartella failing(faulty);
        Prenotazione lost;
        EXPECT_FALSE(failing.ClaimInterval(noLimit, lost).ok());

        Cartella folder(PosixFileSystem());
        Prenotazione claim;
        ASSERT_TRUE(folder.ClaimInterval(noLimit, claim).ok());
        EXPECT_EQ(claim.Marker, numero(4000000)) << moment;
        EXPECT_EQ(FileBytes("ultimo.txt"), "5000000") << moment;
    }
}

// Where locks do not reach every run, another claim makes the next
// generation of a left interval's record just as this one takes it over, and
// drops it as too late: the interval is still done again.
TEST_F(Claims, RecordMadeMeanwhileByALateRunLosesNoInterval)
{
    class LateRun : public FaultyFileSystem {
    public:
        LateRun() : FaultyFileSystem({}) {}
        Esito CreateNew(const std::string& name, std::unique_ptr<FileAperto>& file) override
        {
            if (name != ClaimRecordName(numero(3000000), 1) || Done)
                return FaultyFileSystem::CreateNew(name, file);
            Done = true;
            std::unique_ptr<FileAperto> late;
            EXPECT_TRUE(PosixFileSystem().CreateNew(name, late).ok());
            const Esito created = FaultyFileSystem::CreateNew(name, file);
            EXPECT_TRUE(PosixFileSystem().Remove(name).ok());
            return created;
        }

    private:
        bool Done = false;
    };
    WriteFileBytes("ultimo.txt", "5000000");
    WriteFileBytes(ClaimRecordName(numero(3000000)), LeftRecordText());
    LateRun files;
    Cartella racing(files);
    Prenotazione first;
    ASSERT_TRUE(racing.ClaimInterval(noLimit, first).ok());
    EXPECT_EQ(first.Marker, numero(5000000));

    Cartella folder(PosixFileSystem());
    Prenotazione again;
    ASSERT_TRUE(folder.ClaimInterval(noLimit, again).ok());
    EXPECT_EQ(again.Marker, numero(3000000));
    EXPECT_TRUE(again.Redone);
}

// A claim that judged a left record and is slow to take it over finds it
// taken over and finished by another claim meanwhile: it does not do the
// finished interval again, and leaves no record of it.
TEST_F(Claims, TakeoverOfAnIntervalFinishedMeanwhileMovesOn)
{
    class FinishedMeanwhile : public FaultyFileSystem {
    public:
        FinishedMeanwhile() : FaultyFileSystem({}) {}
        Esito CreateNew(const std::string& name, std::unique_ptr<FileAperto>& file) override
        {
            if (name == ClaimRecordName(numero(3000000), 1))
                std::filesystem::remove(ClaimRecordName(numero(3000000)));
            return FaultyFileSystem::CreateNew(name, file);
        }
    };
    WriteFileBytes("ultimo.txt", "5000000");
    WriteFileBytes(ClaimRecordName(numero(3000000)), LeftRecordText());
    FinishedMeanwhile files;
    Cartella folder(files);
    Prenotazione claim;
    ASSERT_TRUE(folder.ClaimInterval(noLimit, claim).ok());
    EXPECT_EQ(claim.Marker, numero(5000000));
    EXPECT_FALSE(claim.Redone);
    EXPECT_FALSE(std::filesystem::exists(ClaimRecordName(numero(3000000), 1)));
}

TEST_F(Claims, RemoveTemporaryFilesOfDeadRunsOnly)
{
    const std::vector<std::string> dead = {"Zorlanda1000001.txt.nuovo-abc123", "ultimo.txt.nuovo-XYZ789"};
    const std::vector<std::string> notOurs = {"appunti.nuovo-abc123", "Zorlanda1000001.txt.nuovo-abc",
                                               "ultimo.txt.nuovo", "Zorlanda01.txt.nuovo-abc123"};
    for (const auto& name : dead)
        WriteFileBytes(name, "torn");
    for (const auto& name : notOurs)
        WriteFileBytes(name, "kept");
    // A live writer's file, locked as the engine locks it.
    const std::string live = "Zorlanda2000001.txt.nuovo-LIVE01";
    std::unique_ptr<FileAperto> writer;
    ASSERT_TRUE(PosixFileSystem().CreateNew(live, writer).ok());
    ASSERT_TRUE(writer->Lock(false).ok());

    Cartella folder(PosixFileSystem());
    Prenotazione claim;
    ASSERT_TRUE(folder.ClaimInterval(noLimit, claim).ok());
    for (const auto& name : dead)
        EXPECT_FALSE(std::filesystem::exists(name)) << name;
    for (const auto& name : notOurs)
        EXPECT_EQ(FileBytes(name), "kept") << name;
    EXPECT_TRUE(std::filesystem::exists(live));
}

TEST(ClaimRecordNames, SayTheIntervalAndReadBack)
{
    EXPECT_EQ(ClaimRecordName(numero(0)), "intervallo-1-1000000.in-corso");
    EXPECT_EQ(ClaimRecordName(numero(1000000)), "intervallo-1000001-2000000.in-corso");
    EXPECT_EQ(ClaimRecordName(numero(1000000), 12), "intervallo-1000001-2000000.12.in-corso");
    for (const numero& marker : {numero(0), numero(1234567), numero(10009, 99000000)}) {
        for (const std::uint64_t generation : {0ULL, 1ULL, 10ULL, 18446744073709551615ULL}) {
            numero read;
            std::uint64_t readGeneration = 7;
            ASSERT_TRUE(ParseClaimRecordName(ClaimRecordName(marker, generation), read, readGeneration));
            EXPECT_EQ(read, marker);
            EXPECT_EQ(readGeneration, generation);
        }
    }
    for (const char* name : {"intervallo-1-1000001.in-corso", "intervallo-01-1000000.in-corso",
                             "intervallo-0-999999.in-corso", "intervallo-1-1000000.in-corso.nuovo-abc123",
                             "intervallo--1000000.in-corso", "ultimo.txt", "intervallo-1-1000000.0.in-corso",
                             "intervallo-1-1000000.01.in-corso", "intervallo-1-1000000..in-corso",
                             "intervallo-1-1000000.+1.in-corso", "intervallo-1-1000000.1x.in-corso",
                             "intervallo-1-1000000.18446744073709551616.in-corso",
                             "intervallo-1-1000000.in-corso.1", "intervallo-1-1000000.1.in-corso.1"}) {
        numero read;
        EXPECT_FALSE(ParseClaimRecordName(name, read)) << name;
    }
}

}  // namespace
