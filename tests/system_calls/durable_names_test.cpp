// The program's own calls on its files, written down by a shim as a batch
// and a repair make them: every name it gives a file is durable in the
// order it promises (durable_names.h), whatever moment a power cut takes,
// and the files are primesieve's.

#include "call_log.h"
#include "claims/scheda_prenotazione.h"
#include "durable_names.h"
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
#include <string>
#include <vector>

namespace {

using RecordedCalls = WorkingFolder;

// A digit of the file's second line changed.
void ChangeADigit(const std::filesystem::path& file)
{
    std::string bytes = FileBytes(file);
    const std::size_t digit = bytes.find_first_of("0123456789", bytes.find('\n') + 5);
    bytes[digit] = bytes[digit] == '7' ? '8' : '7';
    WriteFileBytes(file, bytes);
}

TEST_F(RecordedCalls, EveryNameIsDurableInTheOrderPromised)
{
    constexpr std::uint64_t Complete = 5 * IntervalSize;
    const struct {
        const char* what;
        std::function<void()> make;
        std::vector<std::string> arguments;
        // The folder's marker afterwards, complete up to it.
        std::uint64_t marker;
        // How many of each the program names: list files, records of new
        // claims, records that a repair leaves for redo.
        int listFiles;
        int claimRecords;
        int redoRecords;
    } cases[] = {
        {"a batch in an empty folder", [] {}, {"--intervalli", "4", "--paralleli", "2"}, 4 * IntervalSize, 5, 4, 0},
        // Runs that move the marker past each other's claims.
        {"many runs at once", [] {}, {"--intervalli", "16", "--paralleli", "4"}, 16 * IntervalSize, 17, 16, 0},
        // The first million redone writes its two files again; the record
        // left and the damage of each kind give runs to take over.
        {"a repair",
         [this] {
             WriteCompleteFolder(folder_, Complete);
             ChangeADigit(Path("Zorlanda0.txt"));
             ChangeADigit(Path("Zorlanda2000001.txt"));
             std::filesystem::remove(Path("Zorlanda3000001.txt"));
             std::filesystem::remove(Path("Zorlanda4000001.txt"));
             WriteFileBytes(Path(ClaimRecordName(numero(4 * IntervalSize))), LeftRecordText());
             std::filesystem::remove(Path("ultimo.txt"));
         },
         {"--ripara", "--paralleli", "2"}, Complete, 5, 0, 3},
    };
    // Files on their way made without a name, where the system makes them,
    // and under names of their own.
    for (const bool named : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (named ? ", files on their way under names of their own" : ""));
            Empty();
            c.make();
            const std::filesystem::path log = folder_.parent_path() / (folder_.filename().string() + ".calls");
            std::filesystem::remove(log);
            {
                std::vector<std::pair<std::string, std::string>> settings = {{"ZORLANDA_CALL_LOG", log.string()}};
                if (named)
                    settings.emplace_back("ZORLANDA_NAMED_FILES", "1");
                const PreloadedShim recorded(RECORDED_CALLS_PATH, settings);
                ProgramChild run(folder_, c.arguments);
                ASSERT_EQ(run.Wait(), 0) << run.Out << run.Err;
            }
            ExpectFolderComplete(folder_, c.marker);
            const NamesChecked checked = CheckNames(ReadCallLog(log), std::filesystem::canonical(folder_).string());
            std::filesystem::remove(log);
            EXPECT_EQ(checked.ListFiles, c.listFiles);
            EXPECT_GE(checked.Markers, 1);
            EXPECT_EQ(checked.ClaimRecords, c.claimRecords);
            EXPECT_EQ(checked.RedoRecords, c.redoRecords);
            for (const std::string& broken : checked.Broken)
                ADD_FAILURE() << broken;
        }
}

}  // namespace
