// --stato on a folder written from primesieve, with a run in flight in this
// process and an interval left to do again: it says where the folder stands
// and leaves every entry as it was.

#include "expected_folder.h"
#include "folder/cartella.h"
#include "folder/disk_room.h"
#include "oracle.h"
#include "program_child.h"
#include "sizes/sizes.h"
#include "working_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>

namespace {

using StatusRuns = WorkingFolder;

// Each entry's size and time: what a reading that writes nothing leaves as
// it was.
std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> Entries()
{
    std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> entries;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        entries[entry.path().filename().string()] = {entry.file_size(), entry.last_write_time()};
    return entries;
}

bool Says(const ProgramChild& status, const std::string& text)
{
    return status.Out.find(text) != std::string::npos;
}

TEST_F(StatusRuns, SaysWhereTheFolderStandsAndWritesNothing)
{
    WriteCompleteFolder(5 * IntervalSize);
    Cartella folder(Files());
    Prenotazione live;
    ASSERT_TRUE(folder.ClaimInterval(numero(9 * IntervalSize), live).ok());
    ASSERT_TRUE(folder.MarkForRedo(numero(2 * IntervalSize)).ok());
    ASSERT_EQ(live.Marker, numero(5 * IntervalSize));
    IdProcesso me;
    ASSERT_TRUE(Files().ThisProcess(me).ok());
    std::uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().extension() == ".txt" && entry.path().filename() != "ultimo.txt")
            bytes += entry.file_size();
    const auto before = Entries();

    ProgramChild status({"--stato", "--fino-a", "10000000"});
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
                                  std::to_string(me.Pid) + ", record aggiornato il "},
        {"the interval to do again", "Da rifare: 1 intervallo: 2000001  -  3000000.\n"},
        {"the rate", "Ritmo: "},
        {"the free space", "Spazio libero: "},
        {"what is left to the goal", "Fino a 10000000: mancano 5 intervalli, al più "},
    };
    for (const auto& [what, line] : lines)
        EXPECT_TRUE(Says(status, line)) << what << ": " << line << "\n" << status.Out;
    EXPECT_EQ(Entries(), before);
}

TEST_F(StatusRuns, OfAFolderThatIsGoneFails)
{
    std::filesystem::remove_all(folder_);
    ProgramChild status({"--stato"});
    EXPECT_EQ(status.Wait(), 1);
    EXPECT_EQ(status.Err, "Errore: la cartella di lavoro non esiste più.\n");
    EXPECT_EQ(status.Out, "");
}

}  // namespace
