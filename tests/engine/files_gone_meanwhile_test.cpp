// A run meets files that another client of the shared folder removes or
// replaces after the claim listed the folder or opened them: the file system
// then answers that the open file is gone or stale, or its caches show a new
// file empty. A record gone counts as finished, its name opened again holds
// whatever replaced it, and a marker gone or shown empty never reads as a
// missing or a broken one.

#include "engine_lists.h"
#include "engine_claims.h"
#include "folder/cartella.h"
#include "folder/file_names.h"
#include "claims/scheda_prenotazione.h"
#include "forwarding_file_system.h"
#include "named_files_only.h"
#include "shown_empty.h"
#include "oracle.h"
#include "sizes/sizes.h"
#include "working_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

namespace {

using GoneMeanwhile = WorkingFolder;

// The system's own calls, but another client acts on one file as this
// process opens it: at once, or between the open and the first read, which
// then fails as that client's act leaves it.
class AnotherClient : public ForwardingFileSystem {
public:
    struct Act {
        std::string name;
        std::function<void()> act;
        bool beforeRead = false;
        int readError = 0;
        // How many opens meet the act.
        int opens = 1;
    };

    AnotherClient(SistemaFile& target, Act act) : ForwardingFileSystem(target), What(std::move(act)) {}

    Esito OpenForReading(const std::string& name, bool followLink, std::unique_ptr<FileAperto>& file) override
    {
        return Met(name, file, [&] { return Real().OpenForReading(name, followLink, file); });
    }
    Esito OpenForUpdate(const std::string& name, bool create, std::unique_ptr<FileAperto>& file) override
    {
        return Met(name, file, [&] { return Real().OpenForUpdate(name, create, file); });
    }

private:
    class GoneFile : public ForwardingFile {
    public:
        GoneFile(std::unique_ptr<FileAperto> real, const Act& act) : ForwardingFile(std::move(real)), What(act) {}
        Esito Read(char*, std::size_t, std::size_t& got) override
        {
            got = 0;
            What.act();
            return SystemFailure("read", What.readError);
        }

    private:
        const Act& What;
    };

    template <class Open>
    Esito Met(const std::string& name, std::unique_ptr<FileAperto>& file, Open open)
    {
        if (name != What.name || Opens >= What.opens)
            return open();
        ++Opens;
        if (!What.beforeRead) {
            What.act();
            return open();
        }
        const Esito opened = open();
        if (opened.ok())
            file = std::make_unique<GoneFile>(std::move(file), What);
        return opened;
    }

    const Act What;
    int Opens = 0;
};

// Replaces the file whole, as another client's rename does.
void Replace(const std::filesystem::path& file, const std::string& text)
{
    const std::filesystem::path other = file.string() + ".altro";
    WriteFileBytes(other, text);
    std::filesystem::rename(other, file);
}

TEST_F(GoneMeanwhile, RecordsCountAsFinishedAndTheMarkerIsReadAgain)
{
    IdProcesso me;
    ASSERT_TRUE(Files().ThisProcess(me).ok());
    // The marker, the interval a failed run left behind it, and where another
    // client moves the marker.
    const std::uint64_t marker = 5 * IntervalSize;
    const std::uint64_t left = 3 * IntervalSize;
    const std::uint64_t moved = 7 * IntervalSize;
    const std::string record = ClaimRecordName(numero(left));
    const auto remove = [&] { std::filesystem::remove(Path(record)); };
    const auto leftAgain = [&] { Replace(Path(record), LeftRecordText()); };
    const auto takenByALiveRun = [&] { Replace(Path(record), RecordText(me)); };
    const auto markerMoved = [&] { Replace(Path("ultimo.txt"), std::to_string(moved)); };
    const auto markerRewritten = [&] { Replace(Path("ultimo.txt"), std::to_string(marker)); };
    const struct {
        const char* what;
        AnotherClient::Act act;
        // The interval claimed, or 0 where the claim fails.
        std::uint64_t claimed;
        bool redone;
    } cases[] = {
        {"a record finished between the listing and its open", {record, remove}, marker, false},
        {"a record finished after its open, the read finding nothing", {record, remove, true, ENOENT}, marker, false},
        {"a record finished after its open, its handle stale", {record, remove, true, ESTALE}, marker, false},
        {"a record taken over and left again after its open", {record, leftAgain, true, ESTALE}, left, true},
        {"a record taken over by a live run after its open", {record, takenByALiveRun, true, ESTALE}, marker, false},
        {"a record stale at every open", {record, leftAgain, true, ESTALE, 1000}, marker, false},
        {"the marker moved after its open", {"ultimo.txt", markerMoved, true, ESTALE}, moved, false},
        {"the marker moved after its open, the read finding nothing", {"ultimo.txt", markerMoved, true, ENOENT}, moved, false},
        {"the marker gone at every read", {"ultimo.txt", markerRewritten, true, ENOENT, 1000}, 0, false},
    };
    for (const auto& c : cases) {
        Empty();
        WriteFileBytes(Path("ultimo.txt"), std::to_string(marker));
        // Left by a run that failed, for the claim to take up unless it goes.
        if (c.act.name == record)
            WriteFileBytes(Path(record), LeftRecordText());
        AnotherClient files(Files(), c.act);
        Prenotazioni folder(files);
        Prenotazione claim;
        const Esito claimed = ClaimNext(folder, claim, LastSievableMarker());
        if (c.claimed == 0) {
            EXPECT_FALSE(claimed.ok()) << c.what;
            EXPECT_NE(claimed.text().find("impossibile leggere ultimo.txt"), std::string::npos) << claimed.text();
            EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(marker)) << c.what;
            continue;
        }
        ASSERT_TRUE(claimed.ok()) << c.what << ": " << claimed.text();
        EXPECT_EQ(claim.Interval.marker(), numero(c.claimed)) << c.what;
        EXPECT_EQ(claim.Redone, c.redone) << c.what;
        // A record taken over names this process in its next generation.
        EXPECT_EQ(FileBytes(Path(ClaimRecordName(numero(c.claimed), c.redone ? 1 : 0))), RecordText(me)) << c.what;
    }
}

TEST_F(GoneMeanwhile, AMarkerThatACacheShowsEmptyForAMomentIsReadAgain)
{
    const std::uint64_t marker = 5 * IntervalSize;
    const struct {
        int staleReads;
        bool claimed;
    } cases[] = {{1, true}, {20, true}, {1000, false}};
    for (const auto& c : cases) {
        Empty();
        WriteFileBytes(Path("ultimo.txt"), std::to_string(marker));
        ShownEmpty files(Files(), "ultimo.txt", c.staleReads);
        Prenotazioni folder(files);
        Prenotazione claim;
        const Esito claimed = ClaimNext(folder, claim, LastSievableMarker());
        ASSERT_EQ(claimed.ok(), c.claimed) << c.staleReads << ": " << claimed.text();
        if (c.claimed)
            EXPECT_EQ(claim.Interval.marker(), numero(marker));
        else
            EXPECT_NE(claimed.text().find("ultimo.txt non contiene un numero valido"), std::string::npos)
                << claimed.text();
        EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(c.claimed ? marker + IntervalSize : marker));
    }
}

// Another run, through a mount that does not see the new file locked yet,
// takes it for a dead run's and removes it before its rename. The new file
// has a name of its own, as on a network file system that makes no file
// without one.
class NewFileRemoved : public AnotherClient {
public:
    NewFileRemoved(SistemaFile& target, std::filesystem::path folder)
        : AnotherClient(target, {}), Folder(std::move(folder))
    {
    }
    Esito Rename(const std::string& from, const std::string& to) override
    {
        if (Renames++ == 0)
            std::filesystem::remove(Folder / from);
        return AnotherClient::Rename(from, to);
    }

private:
    const std::filesystem::path Folder;
    int Renames = 0;
};

TEST_F(GoneMeanwhile, NewFileRemovedByAnotherRunIsWrittenAgain)
{
    NamedFilesOnly named(Files());
    {
        NewFileRemoved files(named, folder_);
        ASSERT_TRUE(Cartella(files, {}).WriteMarker(numero(3 * IntervalSize)).ok());
    }
    const std::uint64_t start = 5 * IntervalSize;
    const std::vector<std::uint64_t> nonPrimes = NonPrimesBetween(start, start + 100);
    const OwnedList list(nonPrimes);
    {
        NewFileRemoved files(named, folder_);
        ASSERT_TRUE(Cartella(files, {}).WriteListFile(numero(start + 1), list.first, false).ok());
    }
    EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(3 * IntervalSize));
    const std::string listFile = ListFileName(numero(start + 1), false);
    EXPECT_EQ(FileBytes(Path(listFile)), ListFileBytes(nonPrimes));
    EXPECT_EQ(FileNames(), (std::vector<std::string>{listFile, "in-corso", "ultimo.txt"}));
    EXPECT_TRUE(RecordNames().empty());
}

}  // namespace
