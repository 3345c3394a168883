// What the folder's state tells besides what each entry means: the list
// files' sizes and times, and the process and time of each record, against
// what the standard library reads of the same files.

#include "engine_lists.h"
#include "engine_claims.h"
#include "engine_runs.h"
#include "forwarding_file_system.h"
#include "folder/cartella.h"
#include "folder/file_names.h"
#include "survey/stato_cartella.h"
#include "oracle.h"
#include "sizes/sizes.h"
#include "working_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>

namespace {

using FolderState = WorkingFolder;

std::chrono::system_clock::time_point Modified(const std::filesystem::path& file)
{
    struct stat info {};
    EXPECT_EQ(stat(file.c_str(), &info), 0) << file;
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
}

void SetModified(const std::filesystem::path& file, std::time_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
}

TEST_F(FolderState, TellsTheListFilesBytesAndTheRecordsOwnersAndTimes)
{
    PrepareFirstMillion(folder_);
    WriteFileBytes(Path("Zorlanda3000001.txt"), "half");
    WriteFileBytes(Path("Zorlanda1000001.txt"), std::string(1000, 'a'));
    WriteFileBytes(Path("Zorlanda2000001.txt"), std::string(2000, 'b'));
    WriteFileBytes(Path("ultimo.txt"), std::to_string(4 * IntervalSize));
    SetModified(Path("Zorlanda1000001.txt"), 1700000000);
    SetModified(Path("Zorlanda2000001.txt"), 1700000060);
    // A run that failed left the interval after 3,000,000; this process
    // holds the one after the marker.
    Prenotazioni folder(Files());
    ASSERT_TRUE(MarkAsFound(folder, Intervallo(numero(3 * IntervalSize))).ok());
    Prenotazione live;
    ASSERT_TRUE(ClaimNext(folder, live, LastSievableMarker()).ok());
    ASSERT_EQ(live.Interval.marker(), numero(3 * IntervalSize)) << "the interval left to do again is taken up first";
    ASSERT_TRUE(MarkAsFound(folder, Intervallo(numero(4 * IntervalSize))).ok());

    StatoCartella state;
    ASSERT_TRUE(JudgeFolder(Files(), state).ok());
    ASSERT_EQ(state.ListFiles.size(), 2u);
    for (const FileLista& file : state.ListFiles) {
        const std::string name = file.Interval.listFile();
        EXPECT_EQ(file.Bytes, std::filesystem::file_size(Path(name))) << name;
        EXPECT_EQ(file.Written, Modified(Path(name))) << name;
    }
    // Every list file, the one of the interval left to do again too.
    EXPECT_EQ(state.ListFileCount, 5u);
    EXPECT_EQ(state.ListBytes, 3000 + std::filesystem::file_size(Path("numeriPrimi0.txt")) +
                                   std::filesystem::file_size(Path("Zorlanda0.txt")) +
                                   std::filesystem::file_size(Path("Zorlanda3000001.txt")));

    IdProcesso me;
    ASSERT_TRUE(Files().ThisProcess(me).ok());
    ASSERT_EQ(state.InFlight.size(), 1u);
    ASSERT_EQ(state.ToRedo.size(), 1u);
    for (const IntervalloRegistrato* record : {&state.InFlight[0], &state.ToRedo[0]}) {
        EXPECT_EQ(record->Owner.Host, me.Host) << record->Record;
        EXPECT_EQ(record->Owner.Pid, me.Pid) << record->Record;
        EXPECT_EQ(record->Stamped, Modified(Path(record->Record))) << record->Record;
    }
    EXPECT_EQ(state.InFlight[0].Interval.marker(), 3 * IntervalSize);
    EXPECT_EQ(state.ToRedo[0].Interval.marker(), 4 * IntervalSize);
}

// The last interval a run claims starts at the last million within the
// sieve's reach: the marker it leaves, a million on, lies past that reach
// and is no fault; one a million further is.
TEST_F(FolderState, MarkerMayStandWhereTheLastIntervalEnds)
{
    const std::uint64_t last = Exact(LastSievableMarker()) / IntervalSize * IntervalSize;
    const std::string beyond = std::to_string(last + 2 * IntervalSize);
    const struct {
        std::uint64_t marker;
        std::string fault;
    } cases[] = {
        {last + IntervalSize, ""},
        {last + 2 * IntervalSize, "ultimo.txt segna " + beyond + ", oltre l'ultimo intervallo che il crivello calcola"},
    };
    for (const auto& [marker, fault] : cases) {
        WriteFileBytes(Path("ultimo.txt"), std::to_string(marker));
        StatoCartella state;
        ASSERT_TRUE(JudgeFolder(Files(), state).ok());
        EXPECT_EQ(state.MarkerFault, fault) << marker;
    }
}

// A run that puts its file in place and lets its claim go between the
// state's two listings, of the records and of the folder, in whichever
// order it takes them: the interval is in one of them, never a gap.
TEST_F(FolderState, ARunThatFinishesWhileTheFolderIsReadLeavesNoGap)
{
    class FinishesBetweenListings : public ForwardingFileSystem {
    public:
        using ForwardingFileSystem::ForwardingFileSystem;
        std::function<void()> Meanwhile;
        Esito List(const std::string& folder, std::vector<VoceCartella>& entries) override
        {
            Listing();
            return ForwardingFileSystem::List(folder, entries);
        }
        Esito ListWithSizes(const std::string& folder, std::vector<VoceCartella>& entries) override
        {
            Listing();
            return ForwardingFileSystem::ListWithSizes(folder, entries);
        }

    private:
        void Listing()
        {
            if (++Listings == 2)
                Meanwhile();
        }
        int Listings = 0;
    };
    PrepareFirstMillion(folder_);
    WriteFileBytes(Path("ultimo.txt"), std::to_string(IntervalSize));
    Prenotazioni claims(Files());
    Prenotazione claim;
    ASSERT_TRUE(ClaimNext(claims, claim).ok());
    FinishesBetweenListings seam(Files());
    seam.Meanwhile = [&] {
        ASSERT_TRUE(claims.Folder().WriteListFile(claim.Interval.first(), nullptr, false).ok());
        ASSERT_TRUE(claims.Finish(claim).ok());
    };
    StatoCartella state;
    ASSERT_TRUE(JudgeFolder(seam, state).ok());
    EXPECT_EQ(state.Marker, 2u * IntervalSize);
    EXPECT_TRUE(state.Gaps.empty());
}

}  // namespace
