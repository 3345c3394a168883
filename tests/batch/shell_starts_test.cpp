// The program as cron, a script, a pipe or a limit start it: closed standard
// streams, a full or closed standard output, a reader that goes away and a
// file-size limit give exact files and an exit status that tells the truth.

#include "expected_folder.h"
#include "folder/esito.h"
#include "folder_changes.h"
#include "oracle.h"
#include "program_child.h"
#include "sizes/sizes.h"
#include "working_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using ShellStarts = WorkingFolder;

// Every list file's temporary is gone, and every record says left.
void ExpectOnlyLeftRecords(const std::filesystem::path& folder, std::size_t count)
{
    std::size_t records = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "in-corso")) {
        ++records;
        EXPECT_TRUE(FileBytes(entry.path()).starts_with("lasciato\n")) << entry.path();
    }
    EXPECT_EQ(records, count);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".nuovo-"), std::string::npos) << entry.path();
}

// Started with all three closed, the files the program opens must not take
// their numbers: a progress line would land in a list file.
TEST_F(ShellStarts, ClosedStandardStreamsLeaveEveryFileExact)
{
    {
        ProgramChild batch(folder_, {"--intervalli", "3000", "--paralleli", "2"}, ProgramChild::Output::Closed);
        const std::filesystem::path fds = "/proc/" + std::to_string(batch.Id()) + "/fd";
        const auto stream = [&](int fd) { return fds / std::to_string(fd); };
        FolderChanges changes(folder_);
        ASSERT_TRUE(
            changes.WaitUntil([&] { return std::filesystem::exists(Path("Zorlanda0.txt")); }, ProgramChild::GiveUp));
        for (int fd = 0; fd <= 2; ++fd)
            EXPECT_EQ(std::filesystem::read_symlink(stream(fd)), "/dev/null") << fd;
        batch.Signal(SIGTERM);
        EXPECT_EQ(batch.Wait(), 128 + SIGTERM);
        ExpectFolderComplete(folder_, std::stoull(FileBytes(Path("ultimo.txt"))));
        Empty();
    }
    ProgramChild batch(folder_, {"--intervalli", "12", "--paralleli", "6"}, ProgramChild::Output::Closed);
    EXPECT_EQ(batch.Wait(), 0);
    ExpectFolderComplete(folder_, 12 * IntervalSize);

    std::string damaged = IntervalFileBytes(5 * IntervalSize);
    damaged[0] = '9';
    WriteFileBytes(Path("Zorlanda5000001.txt"), damaged);
    std::filesystem::remove(Path("Zorlanda8000001.txt"));
    ProgramChild repair(folder_, {"--ripara", "--paralleli", "6"}, ProgramChild::Output::Closed);
    // What it did is its result, which has nowhere to go.
    EXPECT_EQ(repair.Wait(), 1);
    ExpectFolderComplete(folder_, 12 * IntervalSize);
}

// As coreutils say "write error": one line on standard error and a status
// other than 0, for every command that has a result to give.
TEST_F(ShellStarts, AResultThatCannotBeWrittenIsAnError)
{
    WriteCompleteFolder(folder_, 3 * IntervalSize);
    std::filesystem::create_directory(Path("in-corso"));
    const std::vector<std::vector<std::string>> commands = {
        {"--conta", "1", "3000000"}, {"--conta", "1", "3000000", "--per-intervallo"},
        {"--cerca", "1000003"},      {"--verifica"},
        {"--stato"},                 {"--ripara"},
        {"--version"},               {"--help"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0] + (command.size() > 3 ? " " + command[3] : ""));
        ProgramChild full(folder_, command, ProgramChild::Output::Full);
        EXPECT_EQ(full.Wait(), 1) << full.Err;
        EXPECT_TRUE(full.Err.ends_with("Errore: impossibile scrivere il risultato (" + Reason(ENOSPC) + ").\n"))
            << full.Err;
        ProgramChild closed(folder_, command, ProgramChild::Output::Closed);
        EXPECT_EQ(closed.Wait(), 1);
    }
    ExpectFolderComplete(folder_, 3 * IntervalSize);
}

// A reader of standard error that goes away, as `2>&1 | head -1` leaves a
// batch: it stops as a SIGPIPE stops it, the runs in flight finish, and
// nothing is left behind.
TEST_F(ShellStarts, AReaderThatGoesAwayStopsTheBatchCleanly)
{
    WriteCompleteFolder(folder_, IntervalSize);
    ProgramChild batch(folder_, {"--intervalli", "3000", "--paralleli", "2"});
    ASSERT_TRUE(batch.WaitForError("Scritto l'intervallo")) << batch.Err;
    batch.CloseError();
    EXPECT_EQ(batch.Wait(), 128 + SIGPIPE);
    const std::uint64_t marker = std::stoull(FileBytes(Path("ultimo.txt")));
    EXPECT_LT(marker, std::uint64_t{3001} * IntervalSize) << "nothing claimed after the reader went";
    ExpectFolderComplete(folder_, marker);
}

// A file-size limit fails the write that meets it, as a full disk does: the
// runs say which limit, leave their intervals to be done again and remove
// their temporaries, and a later batch does them.
TEST_F(ShellStarts, AFileSizeLimitIsARunsFailure)
{
    WriteCompleteFolder(folder_, 2 * IntervalSize);
    ProgramChild limited(folder_, {"--intervalli", "2", "--paralleli", "2"}, ProgramChild::Output::Pipes,
                         {.FileSize = 4'000'000});
    EXPECT_EQ(limited.Wait(), 1) << limited.Err;
    EXPECT_NE(limited.Err.find("ulimit -f); l'intervallo 2000001  -  3000000 verrà rifatto da una prossima esecuzione."),
              std::string::npos)
        << limited.Err;
    ExpectOnlyLeftRecords(folder_, 2);

    ProgramChild later(folder_, {"--intervalli", "2"});
    EXPECT_EQ(later.Wait(), 0) << later.Err;
    ExpectFolderComplete(folder_, 4 * IntervalSize);
}

}  // namespace
