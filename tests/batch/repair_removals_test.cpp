// --ripara says what it removed and what it could not, and why; an entry
// under a temporary's name that no run could have left is the user's to
// remove, and the repair ends in error while any of them stands. The repair
// runs in this process, through a file system that refuses one removal.

#include "check_run.h"
#include "expected_folder.h"
#include "faulty_file_system.h"
#include "folder/file_names.h"
#include "oracle.h"
#include "process_identities.h"
#include "sizes/sizes.h"
#include "working_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using RepairRemovals = WorkingFolder;

// What the repair writes, and its status.
struct Outcome {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Standard output or error, sent to a file while the object lives.
class Captured {
public:
    explicit Captured(FILE* stream) : Stream(stream), Fd(fileno(stream)), Saved(dup(Fd)), File(std::tmpfile())
    {
        std::fflush(Stream);
        dup2(fileno(File), Fd);
    }
    ~Captured()
    {
        if (File != nullptr)
            Text();
    }
    Captured(const Captured&) = delete;
    Captured& operator=(const Captured&) = delete;

    std::string Text()
    {
        std::fflush(Stream);
        dup2(Saved, Fd);
        close(Saved);
        std::rewind(File);
        std::string text;
        char block[4096];
        for (std::size_t n; (n = std::fread(block, 1, sizeof block, File)) > 0;)
            text.append(block, n);
        std::fclose(File);
        File = nullptr;
        return text;
    }

private:
    FILE* const Stream;
    const int Fd;
    const int Saved;
    FILE* File;
};

Outcome Repair(SistemaFile& files)
{
    Captured out(stdout);
    Captured err(stderr);
    Outcome outcome;
    outcome.Status = RunRepair(RichiestaLotto{0, 1}, files);
    outcome.Err = err.Text();
    outcome.Out = out.Text();
    return outcome;
}

TEST_F(RepairRemovals, SayWhatWentAndWhatStays)
{
    WriteCompleteFolder(folder_, 3 * IntervalSize);
    const std::string mark = WriterMark(ParseRecord(EndedProcessRecord()).Owner);
    const std::string gone = TemporaryName(ListFileName(numero(IntervalSize + 1), false), mark);
    const std::string refused = TemporaryName(ListFileName(numero(2 * IntervalSize + 1), false), mark);
    const std::string folder = ListFileName(numero(3 * IntervalSize + 1), false) + ".nuovo-abcdef-ghijkl";
    WriteFileBytes(Path(gone), "torn");
    WriteFileBytes(Path(refused), "torn");
    std::filesystem::create_directory(Path(folder));

    FaultyFileSystem faulty(Files(), {{FaultyFileSystem::Call::Remove, refused, FaultyFileSystem::Effect::Fail, EPERM}});
    Outcome first = Repair(faulty);
    EXPECT_EQ(first.Status, 1) << first.Out << first.Err;
    EXPECT_NE(first.Out.find("Tolto 1 file lasciato a metà.\n"), std::string::npos) << first.Out;
    EXPECT_NE(first.Err.find("Errore: impossibile togliere " + refused + " (" + Reason(EPERM) + ").\n"),
              std::string::npos)
        << first.Err;
    EXPECT_NE(first.Out.find(folder + ": non è un file regolare"), std::string::npos) << first.Out;
    EXPECT_FALSE(std::filesystem::exists(Path(gone)));
    EXPECT_TRUE(std::filesystem::exists(Path(refused)));

    Outcome second = Repair(Files());
    EXPECT_EQ(second.Status, 1) << second.Out << second.Err;
    EXPECT_NE(second.Out.find("Tolto 1 file lasciato a metà.\n"), std::string::npos) << second.Out;
    EXPECT_NE(second.Out.find("Le voci che nessuna esecuzione ha fatto vanno tolte a mano.\n"), std::string::npos)
        << second.Out;
    EXPECT_EQ(second.Err, "");
    EXPECT_FALSE(std::filesystem::exists(Path(refused)));
    EXPECT_TRUE(std::filesystem::is_directory(Path(folder)));

    std::filesystem::remove(Path(folder));
    Outcome third = Repair(Files());
    EXPECT_EQ(third.Status, 0) << third.Out << third.Err;
    ExpectFolderComplete(folder_, 3 * IntervalSize);
}

}  // namespace
