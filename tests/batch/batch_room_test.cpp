// A batch says at its start how much its files take at most, and claims
// nothing where the disk lacks room for that; a run that finds no room
// later ends the batch with a line and status 1. The disk's free space is
// the test's own answer, through the seam; the batch runs in this process.

#include "batch_run.h"
#include "expected_folder.h"
#include "folder/disk_room.h"
#include "forwarding_file_system.h"
#include "free_space_file_system.h"
#include "oracle.h"
#include "sizes/sizes.h"
#include "working_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace {

using BatchRoom = WorkingFolder;

// What the batch writes to standard error while it runs, and its status.
struct Outcome {
    int Status = -1;
    std::string Err;
};

Outcome RunBatchHere(const RichiestaLotto& request, SistemaFile& files)
{
    std::fflush(stderr);
    FILE* captured = std::tmpfile();
    const int saved = dup(STDERR_FILENO);
    dup2(fileno(captured), STDERR_FILENO);
    Outcome outcome;
    outcome.Status = RunBatch(request, files);
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::rewind(captured);
    char block[4096];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, captured)) > 0;)
        outcome.Err.append(block, n);
    std::fclose(captured);
    return outcome;
}

// Each case: the request, and the free space against what its intervals'
// files take at most and the margin.
TEST_F(BatchRoom, ABatchClaimsNothingWhereItsFilesHaveNoRoom)
{
    const struct {
        const char* what;
        RichiestaLotto request;
        std::uint64_t intervals;
        std::int64_t spare;
    } cases[] = {
        {"N intervals, room to the byte", {3, 2}, 3, 0},
        {"N intervals, a byte short", {3, 2}, 3, -1},
        {"a goal, room to the byte", {0, 2, Compito::Runs, 2 * IntervalSize}, 2, 0},
        {"a goal, a byte short", {0, 2, Compito::Runs, 2 * IntervalSize}, 2, -1},
        {"N before the goal, a byte short", {1, 2, Compito::Runs, 9 * IntervalSize}, 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Empty();
        const std::uint64_t bytes = ListFilesBound(0, c.intervals);
        FreeSpaceFileSystem files(Files(), bytes + RoomMargin + c.spare);
        const Outcome batch = RunBatchHere(c.request, files);
        const std::string intervals = std::to_string(c.intervals) + (c.intervals == 1 ? " intervallo" : " intervalli");
        const std::string goal = c.request.Goal > 0 ? " fino a " + std::to_string(c.request.Goal) : "";
        EXPECT_TRUE(batch.Err.starts_with("Da scrivere: " + intervals + goal + ", al più " + ByteText(bytes) + ".\n"))
            << batch.Err;
        if (c.spare >= 0) {
            EXPECT_EQ(batch.Status, 0) << batch.Err;
            ExpectFolderComplete(folder_, c.intervals * IntervalSize);
            continue;
        }
        EXPECT_EQ(batch.Status, 1) << batch.Err;
        EXPECT_TRUE(batch.Err.ends_with("Errore: spazio insufficiente per " + intervals + ": servono " +
                                        ByteText(bytes + RoomMargin) + " (" + ByteText(bytes) +
                                        " e 100 MB di margine), liberi " + ByteText(bytes + RoomMargin - 1) +
                                        "; nessun intervallo richiesto.\n"))
            << batch.Err;
        EXPECT_EQ(FileNames(), std::vector<std::string>()) << "nothing claimed";
    }
}

// Room for the batch at its start, and none once its first run claims: as
// another writer fills the disk meanwhile.
class FillingDisk : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    Esito FreeSpace(std::uint64_t& bytes) override
    {
        bytes = Asked++ == 0 ? ~std::uint64_t{0} : RoomMargin;
        return Esito();
    }

    std::atomic<int> Asked{0};
};

TEST_F(BatchRoom, ARunThatFindsNoRoomEndsTheBatchWithALine)
{
    WriteCompleteFolder(folder_, IntervalSize);
    FillingDisk files(Files());
    const Outcome batch = RunBatchHere({3, 1}, files);
    EXPECT_EQ(batch.Status, 1) << batch.Err;
    EXPECT_NE(batch.Err.find("\nErrore: spazio insufficiente per i file dell'intervallo 1000001  -  2000000: servono "),
              std::string::npos)
        << batch.Err;
    EXPECT_NE(batch.Err.find("Intervalli scritti: 0 su 3."), std::string::npos) << batch.Err;
    EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(IntervalSize)) << "nothing claimed";
}

}  // namespace
