#include "engine_lists.h"
#include "faulty_file_system.h"
#include "folder/cartella.h"
#include "folder/file_names.h"
#include "folder/scheda_prenotazione.h"
#include "oracle.h"
#include "process_identities.h"
#include "sizes/sizes.h"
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

TEST_F(FolderFiles, MarkerIsReplacedWholeAndAMissingOneCountsAsZero)
{
    Cartella folder(Files());
    numero value(77);
    ASSERT_TRUE(folder.ReadMarker(value).ok());
    EXPECT_EQ(value, numero(0));

    WriteFileBytes("ultimo.txt", "9999999999 and a long old content");
    ASSERT_TRUE(folder.WriteMarker(numero(3 * IntervalSize)).ok());
    EXPECT_EQ(FileBytes("ultimo.txt"), std::to_string(3 * IntervalSize));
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
        Cartella folder(Files());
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
    Cartella folder(Files());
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
    CountingReads files(Files());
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
    Cartella folder(Files());
    for (const std::string& before : std::vector<std::string>{"", "old\t", ListFileBytes(thirteen), ListFileBytes({4, 6, 8, 9})}) {
        Empty();
        if (!before.empty())
            WriteFileBytes("Zorlanda5.txt", before);
        ASSERT_TRUE(folder.WriteListFile(numero(5), list.first, false).ok());
        EXPECT_TRUE(SameFileBytes("Zorlanda5.txt", ListFileBytes(thirteen))) << before;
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
    Cartella folder(Files());
    const OwnedList list({4, 6});
    ASSERT_TRUE(folder.WriteListFile(numero(5), list.first, false).ok());
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status("Zorlanda5.txt")));
    EXPECT_EQ(FileBytes("Zorlanda5.txt"), ListFileBytes({4, 6}));
    EXPECT_EQ(FileBytes(outside), "outside\t");
    std::filesystem::remove(outside);
}

TEST_F(Claims, FollowTheMarkerWhileTheirRunsLive)
{
    Cartella folder(Files());
    Prenotazione first;
    ASSERT_TRUE(folder.ClaimInterval(LastSievableMarker(), first).ok());
    EXPECT_EQ(first.Marker, numero(0));
    EXPECT_EQ(FileBytes("ultimo.txt"), std::to_string(IntervalSize));
    EXPECT_TRUE(std::filesystem::exists(ClaimRecordName(numero(0))));

    Prenotazione second;
    ASSERT_TRUE(folder.ClaimInterval(LastSievableMarker(), second).ok());
    EXPECT_EQ(second.Marker, numero(IntervalSize));
    EXPECT_FALSE(second.Redone);
    ASSERT_TRUE(folder.Finish(first).ok());
    EXPECT_FALSE(std::filesystem::exists(ClaimRecordName(numero(0))));

    second = Prenotazione();
    Prenotazione again;
    ASSERT_TRUE(folder.ClaimInterval(LastSievableMarker(), again).ok());
    EXPECT_EQ(again.Marker, numero(IntervalSize));
    EXPECT_TRUE(again.Redone);
    EXPECT_EQ(FileBytes("ultimo.txt"), std::to_string(2 * IntervalSize));
    Prenotazione third;
    ASSERT_TRUE(folder.ClaimInterval(LastSievableMarker(), third).ok());
    EXPECT_EQ(third.Marker, numero(2 * IntervalSize));
    EXPECT_EQ(FileBytes("ultimo.txt"), std::to_string(3 * IntervalSize));
}

TEST_F(Claims, TakeTheLowestUnfinishedIntervalFirst)
{
    WriteFileBytes("ultimo.txt", std::to_string(9 * IntervalSize));
    WriteFileBytes(ClaimRecordName(numero(5 * IntervalSize)), LeftRecordText());
    WriteFileBytes(ClaimRecordName(numero(3 * IntervalSize)), LeftRecordText());
    Cartella folder(Files());
    std::vector<std::uint64_t> taken;
    std::vector<Prenotazione> held(3);
    for (Prenotazione& claim : held) {
        ASSERT_TRUE(folder.ClaimInterval(LastSievableMarker(), claim).ok());
        taken.push_back(Exact(claim.Marker));
    }
    EXPECT_EQ(taken, (std::vector<std::uint64_t>{3 * IntervalSize, 5 * IntervalSize, 9 * IntervalSize}));
    EXPECT_EQ(FileBytes("ultimo.txt"), std::to_string(10 * IntervalSize));
}

// A run that ended after writing its record, before the marker moved: its
// interval is taken, and the marker moves past it.
TEST_F(Claims, RecordAheadOfTheMarkerMovesTheMarker)
{
    WriteFileBytes("ultimo.txt", std::to_string(4 * IntervalSize));
    WriteFileBytes(ClaimRecordName(numero(4 * IntervalSize)), LeftRecordText());
    Cartella folder(Files());
    Prenotazione claim;
    ASSERT_TRUE(folder.ClaimInterval(LastSievableMarker(), claim).ok());
    EXPECT_EQ(claim.Marker, numero(4 * IntervalSize));
    EXPECT_EQ(FileBytes("ultimo.txt"), std::to_string(5 * IntervalSize));
    Prenotazione next;
    ASSERT_TRUE(folder.ClaimInterval(LastSievableMarker(), next).ok());
    EXPECT_EQ(next.Marker, numero(5 * IntervalSize));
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
        WriteFileBytes("ultimo.txt", std::to_string(4 * IntervalSize));
        FaultyFileSystem faulty(Files(), {{FaultyFileSystem::Call::Rename, "ultimo.txt", effect, EIO}});
        Cartella failing(faulty);
        Prenotazione lost;
        EXPECT_FALSE(failing.ClaimInterval(LastSievableMarker(), lost).ok());

        Cartella folder(Files());
        Prenotazione claim;
        ASSERT_TRUE(folder.ClaimInterval(LastSievableMarker(), claim).ok());
        EXPECT_EQ(claim.Marker, numero(4 * IntervalSize)) << moment;
        EXPECT_EQ(FileBytes("ultimo.txt"), std::to_string(5 * IntervalSize)) << moment;
    }
}

// A folder whose marker stands past an interval that a failed run left.
const std::uint64_t leftInterval = 3 * IntervalSize;
const std::uint64_t markerPastIt = 5 * IntervalSize;

void LeaveIntervalBehindTheMarker()
{
    WriteFileBytes("ultimo.txt", std::to_string(markerPastIt));
    WriteFileBytes(ClaimRecordName(numero(leftInterval)), LeftRecordText());
}

// Another claim acts once, around this one's naming the next generation of
// the left interval's record.
class AtTakeover : public ForwardingFileSystem {
public:
    AtTakeover(SistemaFile& target, std::function<void()> before, std::function<void()> after)
        : ForwardingFileSystem(target), Before(std::move(before)), After(std::move(after))
    {
    }

    Esito Link(const std::string& from, const std::string& to) override
    {
        if (to != ClaimRecordName(numero(leftInterval), 1) || Done)
            return ForwardingFileSystem::Link(from, to);
        Done = true;
        Before();
        const Esito linked = ForwardingFileSystem::Link(from, to);
        After();
        return linked;
    }

private:
    std::function<void()> Before;
    std::function<void()> After;
    bool Done = false;
};

// Where locks do not reach every run, another claim makes the next
// generation of a left interval's record just as this one takes it over, and
// drops it as too late: the interval is still done again.
TEST_F(Claims, RecordMadeMeanwhileByALateRunLosesNoInterval)
{
    const std::string next = ClaimRecordName(numero(leftInterval), 1);
    std::unique_ptr<FileAperto> late;
    AtTakeover files(Files(), [&] { EXPECT_TRUE(Files().CreateNew(next, late).ok()); },
                     [&] {
                         EXPECT_TRUE(Files().Remove(next).ok());
                         late.reset();
                     });
    LeaveIntervalBehindTheMarker();
    Cartella racing(files);
    Prenotazione first;
    ASSERT_TRUE(racing.ClaimInterval(LastSievableMarker(), first).ok());
    EXPECT_EQ(first.Marker, numero(markerPastIt));

    Cartella folder(Files());
    Prenotazione again;
    ASSERT_TRUE(folder.ClaimInterval(LastSievableMarker(), again).ok());
    EXPECT_EQ(again.Marker, numero(leftInterval));
    EXPECT_TRUE(again.Redone);
}

// A claim that judged a left record and is slow to take it over finds it
// taken over and finished by another claim meanwhile: it does not do the
// finished interval again, and leaves no record of it.
TEST_F(Claims, TakeoverOfAnIntervalFinishedMeanwhileMovesOn)
{
    AtTakeover files(Files(), [] { std::filesystem::remove(ClaimRecordName(numero(leftInterval))); }, [] {});
    LeaveIntervalBehindTheMarker();
    Cartella folder(files);
    Prenotazione claim;
    ASSERT_TRUE(folder.ClaimInterval(LastSievableMarker(), claim).ok());
    EXPECT_EQ(claim.Marker, numero(markerPastIt));
    EXPECT_FALSE(claim.Redone);
    EXPECT_FALSE(std::filesystem::exists(ClaimRecordName(numero(leftInterval), 1)));
}

// A marker behind a live run's interval holds the claims up, whether the
// live interval is the one after the marker or lies past intervals that an
// entry no run made blocks: the claim says that the marker stayed behind.
TEST_F(Claims, MarkerBehindALiveRunIsToldPastBlockedIntervals)
{
    const struct {
        const char* what;
        bool markerLost;
        std::uint64_t marker;
    } cases[] = {
        {"the marker set back", false, IntervalSize},
        {"the marker lost", true, 0},
    };
    for (const auto& c : cases) {
        Empty();
        if (!c.markerLost)
            WriteFileBytes("ultimo.txt", std::to_string(c.marker));
        std::filesystem::create_directory(ClaimRecordName(Number(c.marker)));
        WriteFileBytes(ClaimRecordName(Number(c.marker + IntervalSize)), RecordText(Me()));
        Cartella folder(Files());
        Prenotazione claim;
        const Esito claimed = folder.ClaimInterval(LastSievableMarker(), claim);
        EXPECT_FALSE(claimed.ok()) << c.what;
        EXPECT_NE(claimed.text().find("rimasto indietro"), std::string::npos) << c.what << ": " << claimed.text();
    }
}

TEST(EntryNames, SayWhatEachEntryIsAndBoundTheNumbersInThem)
{
    const auto name = [](const std::string& from, const std::string& to, const std::string& generation) {
        return "intervallo-" + from + "-" + to + generation + ".in-corso";
    };
    const std::string end = std::to_string(IntervalSize);
    EXPECT_EQ(ClaimRecordName(numero(0)), name("1", end, ""));
    const std::string second[] = {std::to_string(IntervalSize + 1), std::to_string(2 * IntervalSize)};
    EXPECT_EQ(ClaimRecordName(numero(IntervalSize)), name(second[0], second[1], ""));
    EXPECT_EQ(ClaimRecordName(numero(IntervalSize), 12), name(second[0], second[1], ".12"));
    for (const std::uint64_t marker : {std::uint64_t{0}, std::uint64_t{1234567}, Exact(LastSievableMarker())}) {
        for (const std::uint64_t generation : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{10}, HighestGeneration}) {
            const NomeVoce read = ParseEntryName(ClaimRecordName(Number(marker), generation));
            EXPECT_EQ(read.Kind, NomeVoce::Tipo::Record) << marker << " " << generation;
            EXPECT_EQ(read.Marker, marker);
            EXPECT_EQ(read.Generation, generation);
        }
    }

    using Tipo = NomeVoce::Tipo;
    const std::string first = ClaimRecordName(numero(0));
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
        {"ultimo.txt.lock", Tipo::ClaimLock, 0, ""},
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
        {ClaimRecordName(LastSievableMarker() + numero(1)), Tipo::Stray, 0, beyond},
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
        {ClaimRecordName(numero(0), 1) + ".1", Tipo::Other, 0, ""},
    };
    for (const auto& c : cases) {
        const NomeVoce read = ParseEntryName(c.name);
        EXPECT_EQ(read.Kind, c.kind) << c.name;
        EXPECT_EQ(read.Marker, c.marker) << c.name;
        EXPECT_NE(read.Why.find(c.why), std::string::npos) << c.name << ": " << read.Why;
        EXPECT_EQ(IsRunListFileName(c.name), c.kind == Tipo::NonPrimeList) << c.name;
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
        {second + ".nuovo-abc123", Tipo::NonPrimeList, ""},
    };
    for (const auto& c : ours) {
        const NomeVoce read = ParseEntryName(c.name);
        EXPECT_EQ(read.Kind, Tipo::Temporary) << c.name;
        EXPECT_EQ(read.Final, c.final) << c.name;
        EXPECT_EQ(read.Writer, c.writer) << c.name;
    }
    EXPECT_EQ(ParseEntryName(TemporaryName(second, mark)).Marker, IntervalSize);
    for (const std::string& notOurs : std::vector<std::string>{"appunti.nuovo-abc123", second + ".nuovo-abc", second + ".nuovo-abc123-",
                                       second + ".nuovo-ab_123-abc123", "ultimo.txt.nuovo", "Zorlanda01.txt.nuovo-abc123",
                                       "ultimo.txt.lock.nuovo-abc123"})
        EXPECT_EQ(ParseEntryName(notOurs).Kind, Tipo::Other) << notOurs;
}

}  // namespace
