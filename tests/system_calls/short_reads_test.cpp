// The program's reads of its files cut short and interrupted by a shim, as
// POSIX lets a file system give them: the batch still writes primesieve's
// files, the check still tells a sound folder from a damaged one, and the
// claims still read each record whole and take the interval it leaves.

#include "claims/scheda_prenotazione.h"
#include "expected_folder.h"
#include "folder/file_names.h"
#include "oracle.h"
#include "preloaded_shim.h"
#include "program_child.h"
#include "sizes/sizes.h"
#include "working_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class ShortReads : public WorkingFolder {
protected:
    // The record of the interval after marker 2000000, of its next
    // generation once taken over.
    const std::string Record = ClaimRecordName(numero(2 * IntervalSize));

    // This test's process, which holds the record's lock where asked to: a
    // run that lives.
    IdProcesso Me()
    {
        IdProcesso me;
        EXPECT_TRUE(Files().ThisProcess(me).ok());
        return me;
    }

    // A process of this machine that has ended.
    IdProcesso Gone()
    {
        IdProcesso gone = Me();
        gone.Started += 1;
        return gone;
    }

private:
    const PreloadedShim Cut{SHORT_READS_PATH, {{"ZORLANDA_SHORT_READS", "1"}}};
};

TEST_F(ShortReads, BatchesWriteExactFiles)
{
    // The second reads the marker and the prime list file that the first
    // wrote.
    for (const std::uint64_t upTo : {3 * IntervalSize, 5 * IntervalSize}) {
        ProgramChild batch(folder_, {"--intervalli", upTo == 3 * IntervalSize ? "3" : "2", "--paralleli", "2"});
        ASSERT_EQ(batch.Wait(), 0) << batch.Err;
        ExpectFolderComplete(folder_, upTo);
    }
}

TEST_F(ShortReads, CheckTellsASoundFolderFromADamagedOne)
{
    const std::string file = "Zorlanda1000001.txt";
    const std::string list = IntervalFileBytes(IntervalSize);
    const std::size_t digit = list.find_first_of("0123456789", list.find('\n') + 5);
    const struct {
        const char* what;
        std::function<void()> make;
        int status;
        std::string said;
    } cases[] = {
        {"a sound folder", [] {}, 0, "La cartella è integra."},
        {"a byte changed",
         [&] {
             std::string bytes = list;
             bytes[digit] = bytes[digit] == '7' ? '8' : '7';
             WriteFileBytes(Path(file), bytes);
         },
         1, file + ": sbagliato dal byte " + std::to_string(digit + 1) + " (riga 2)"},
        {"cut short", [&] { WriteFileBytes(Path(file), list.substr(0, 5000)); }, 1,
         file + ": troppo corto: 5000 byte invece di " + std::to_string(list.size()) + " byte."},
        {"an interval left",
         [&] {
             std::filesystem::remove(Path("Zorlanda2000001.txt"));
             WriteFileBytes(Path(Record), LeftRecordText());
         },
         1, "Da rifare: l'intervallo 2000001  -  3000000 (" + Record + ")"},
    };
    for (const auto& c : cases) {
        Empty();
        WriteCompleteFolder(folder_, 3 * IntervalSize);
        c.make();
        ProgramChild check(folder_, {"--verifica", "--paralleli", "2"});
        EXPECT_EQ(check.Wait(), c.status) << c.what << "\n" << check.Out << check.Err;
        EXPECT_NE(check.Out.find(c.said), std::string::npos) << c.what << "\n" << check.Out;
    }
}

// The record of an interval whose file is missing: one left, or of a run
// that is gone, is taken over; one of a run that lives is passed by.
TEST_F(ShortReads, ClaimsTakeOverOnlyTheIntervalsLeft)
{
    const struct {
        const char* what;
        std::string text;
        bool held;
        // The marker of the interval the batch writes.
        std::uint64_t written;
    } cases[] = {
        {"left", LeftRecordText(), false, 2 * IntervalSize},
        {"of a run that is gone", RecordText(Gone()), false, 2 * IntervalSize},
        {"of a run that lives", RecordText(Me()), true, 4 * IntervalSize},
    };
    for (const auto& c : cases) {
        Empty();
        WriteCompleteFolder(folder_, 4 * IntervalSize);
        std::filesystem::remove(Path("Zorlanda2000001.txt"));
        WriteFileBytes(Path(Record), c.text);
        std::unique_ptr<FileAperto> holder;
        if (c.held) {
            ASSERT_TRUE(Files().OpenForUpdate(Record, false, holder).ok() && holder->Lock(false).ok()) << c.what;
        }
        ProgramChild batch(folder_, {"--intervalli", "1"});
        ASSERT_EQ(batch.Wait(), 0) << c.what << "\n" << batch.Err;
        ExpectIntervalFile(folder_, c.written);
        EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(c.held ? 5 * IntervalSize : 4 * IntervalSize)) << c.what;
        EXPECT_EQ(RecordNames(), c.held ? std::vector<std::string>{Record.substr(Record.find('/') + 1)}
                                        : std::vector<std::string>{})
            << c.what;
    }
}

}  // namespace
