// --stato on a folder written from primesieve, with a run in flight in this
// process and an interval left to do again: it says where the folder stands
// and leaves every entry as it was.

#include "expected_folder.h"
#include "engine_claims.h"
#include "folder/cartella.h"
#include "folder/disk_room.h"
#include "oracle.h"
#include "program_child.h"
#include "removed_folder.h"
#include "sizes/sizes.h"
#include "folder_snapshot.h"
#include "working_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>

namespace {

using StatusRuns = WorkingFolder;

bool Says(const ProgramChild& status, const std::string& text)
{
    return status.Out.find(text) != std::string::npos;
}

TEST_F(StatusRuns, SaysWhereTheFolderStandsAndWritesNothing)
{
    WriteCompleteFolder(folder_, 5 * IntervalSize);
    Prenotazioni folder(Files());
    Prenotazione live;
    ASSERT_TRUE(ClaimNext(folder, live, numero(9 * IntervalSize)).ok());
    ASSERT_TRUE(MarkAsFound(folder, Intervallo(numero(2 * IntervalSize))).ok());
    ASSERT_EQ(live.Interval.marker(), numero(5 * IntervalSize));
    IdProcesso me;
    ASSERT_TRUE(Files().ThisProcess(me).ok());
    std::uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        if (entry.path().extension() == ".txt" && entry.path().filename() != "ultimo.txt")
            bytes += entry.file_size();
    // The state stamps the marker's lock, by which it learns the folder's
    // clock, and writes nothing else.
    auto before = Snapshot(folder_);
    before.erase("ultimo.txt.lock");

    ProgramChild status(folder_, {"--stato", "--fino-a", "10000000"});
    EXPECT_EQ(status.Wait(), 0) << status.Err;
    EXPECT_EQ(status.Err, "");
    const struct {
        const char* what;
        std::string line;
    } lines[] = {
        {"the marker", "ultimo.txt: intervalli richiesti fino a 6000000.\n"},
        {"the last interval written", "Ultimo intervallo scritto: 4000001  -  5000000, il "},
        {"every list file", "File di lista: 6, " + ByteText(bytes) + " in tutto.\n"},
        {"the run in flight", "In corso: 1 intervallo.\n  5000001  -  6000000: macchina " + me.Host + ", processo " +
                                  std::to_string(me.Pid) + ", richiesta aggiornata il "},
        {"the interval to do again", "Da rifare: 1 intervallo: 2000001  -  3000000.\n"},
        {"the rate", "Ritmo: "},
        {"the free space", "Spazio libero: "},
        {"what is left to the goal", "Fino a 10000000: mancano 5 intervalli, al più "},
    };
    for (const auto& [what, line] : lines)
        EXPECT_TRUE(Says(status, line)) << what << ": " << line << "\n" << status.Out;
    auto after = Snapshot(folder_);
    after.erase("ultimo.txt.lock");
    EXPECT_EQ(after, before);
}

TEST_F(StatusRuns, OfAFolderThatIsGoneFails)
{
    const RemovedFolder removed(folder_);
    ASSERT_TRUE(removed.Opened());
    ProgramChild status(removed.Path(), {"--stato"});
    EXPECT_EQ(status.Wait(), 1);
    EXPECT_EQ(status.Err, "Errore: la cartella di lavoro non esiste più.\n");
    EXPECT_EQ(status.Out, "");
}

}  // namespace
