// Runs cut off at any moment, as a crash, a kill or a power cut ends them:
// a later run does the interval again, and every file is whole.

#include "child_processes.h"
#include "engine_claims.h"
#include "engine_lists.h"
#include "engine_runs.h"
#include "expected_folder.h"
#include "faulty_file_system.h"
#include "forwarding_file_system.h"
#include "named_files_only.h"
#include "folder/file_names.h"
#include "claims/regola_titolare.h"
#include "claims/scheda_prenotazione.h"
#include "oracle.h"
#include "claims/prenotazioni.h"
#include "run/crivello.h"
#include "sizes/sizes.h"
#include "working_folder.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <future>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using InterruptedRuns = WorkingFolder;
using Fault = FaultyFileSystem::Fault;
using Call = FaultyFileSystem::Call;
using Effect = FaultyFileSystem::Effect;

// One run in a child process that the fault kills, its files on their way
// made without a name where the system makes them, or else, or `named`,
// under names of their own; true when it was killed.
bool KilledIn(const std::filesystem::path& folder, const Fault& fault, bool named = false)
{
    const pid_t child = fork();
    if (child == 0) {
        const std::unique_ptr<SistemaFile> here = FilesOf(folder);
        NamedFilesOnly namedOnly(*here);
        FaultyFileSystem faulty(named ? namedOnly : static_cast<SistemaFile&>(*here), {fault});
        Prenotazioni engineClaims(faulty);
        Crivello engine(engineClaims);
        engine.Run();
        _exit(0);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// One run in a child process, as a restarted program runs; true when its
// files are whole. This process runs no engine of its own, so that each
// child starts with nothing of earlier runs but the folder.
bool Restarted(const std::filesystem::path& folder)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(RunOnce(*FilesOf(folder)) ? 0 : 1);
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(InterruptedRuns, KilledAtAnyMomentAreRedoneWhole)
{
    struct Case {
        const char* moment;
        std::uint64_t marker;
        // The interval before the marker was left by its run, and the
        // killed run takes it over.
        bool left;
        Fault fault;
    };
    const std::uint64_t first = IntervalSize;
    const std::uint64_t second = 2 * IntervalSize;
    const std::string record = ClaimRecordName(Number(first));
    // The record that takes a left one over, next to it.
    const std::string next = ClaimRecordName(Number(first), 1);
    const std::string file = "Zorlanda" + std::to_string(first + 1) + ".txt";
    const Case cases[] = {
        // The file its record is made in names nobody yet, but its name names
        // the writer, which holds no record: it goes at once.
        {"after its record is made, before its owner is in it", first, false, {Call::Create, record, Effect::KillAfter}},
        {"after its record is locked, before its owner is in it", first, false, {Call::Lock, record, Effect::KillAfter}},
        {"after its record is written, before its name", first, false, {Call::Link, record, Effect::KillBefore}},
        {"after its record is named, before its first name goes", first, false, {Call::Link, record, Effect::KillAfter}},
        {"after its record, before the marker", first, false, {Call::Rename, "ultimo.txt", Effect::KillBefore}},
        {"right after its claim", first, false, {Call::Rename, "ultimo.txt", Effect::KillAfter}},
        {"while it writes its file", first, false, {Call::Write, file, Effect::KillBefore, 0, 65508}},
        {"after its file is written, before its sync", first, false, {Call::Sync, file, Effect::KillBefore}},
        {"after its file is synced, before its name", first, false, {Call::Sync, file, Effect::KillAfter}},
        {"after its file is in place", first, false, {Call::Rename, file, Effect::KillAfter}},
        {"while it writes the first million", 0, false,
         {Call::Write, "Zorlanda0.txt", Effect::KillBefore, 0, 100000}},
        {"between the first million's files", 0, false, {Call::Rename, "numeriPrimi0.txt", Effect::KillAfter}},
        {"before it takes a left record over", second, true, {Call::Create, next, Effect::KillBefore}},
        {"right after it takes a left record over", second, true, {Call::Link, next, Effect::KillAfter}},
        {"before it removes the left record, its file in place", second, true, {Call::Remove, record, Effect::KillBefore}},
        {"right after it removes the left record", second, true, {Call::Remove, record, Effect::KillAfter}},
    };
    for (const bool named : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.moment) + (named ? ", its files under names of their own" : ""));
            Empty();
            if (c.marker > 0) {
                PrepareFirstMillion(folder_);
                WriteFileBytes(Path("ultimo.txt"), std::to_string(c.marker));
            }
            if (c.left)
                WriteFileBytes(Path(record), LeftRecordText());
            ASSERT_TRUE(KilledIn(folder_, c.fault, named));
            // Restarted: the first run does the interval again, the second
            // takes the next one.
            EXPECT_TRUE(Restarted(folder_));
            EXPECT_TRUE(Restarted(folder_));
            ExpectFolderComplete(folder_, c.marker + (c.left ? first : second));
        }
}

// Two intervals cut off at different moments, in one folder: both are done
// again, the lower one first, before the marker moves on.
TEST_F(InterruptedRuns, EveryUnfinishedIntervalIsRedoneLowestFirst)
{
    PrepareFirstMillion(folder_);
    WriteFileBytes(Path("ultimo.txt"), std::to_string(IntervalSize));
    ASSERT_TRUE(KilledIn(folder_, {Call::Write, "Zorlanda" + std::to_string(IntervalSize + 1) + ".txt",
                          Effect::KillBefore, 0, 65508}));
    {
        // Held by a live run, the first interval is not taken again, so the
        // next child claims a new one.
        Prenotazioni folder(Files());
        Prenotazione live;
        ASSERT_TRUE(ClaimNext(folder, live, LastSievableMarker()).ok());
        ASSERT_TRUE(live.Redone);
        ASSERT_TRUE(KilledIn(folder_, {Call::Rename, "ultimo.txt", Effect::KillAfter}));
    }
    EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(3 * IntervalSize));

    std::vector<std::uint64_t> written;
    for (int run = 0; run < 3; ++run) {
        Prenotazioni engineClaims(Files());
        Crivello engine(engineClaims);
        ASSERT_TRUE(engine.Run());
        written.push_back(Exact(engine.LastClaimed));
    }
    EXPECT_EQ(written, (std::vector<std::uint64_t>{IntervalSize, 2 * IntervalSize, 3 * IntervalSize}));
    ExpectFolderComplete(folder_, 4 * IntervalSize);
}

// A process that ends while its runs work, as the window program's Esci
// ends it, lets the records they are making be made first: it leaves no new
// record without its text, which only the lease could tell from one on its
// way.
TEST_F(InterruptedRuns, EndingProcessLeavesNoRecordWithoutItsText)
{
    // No record is begun again in a process once it is ending.
    InChildProcesses(1, [this](int) {
        // The record's new file made, its text a moment away.
        class Slowed : public ForwardingFileSystem {
        public:
            using ForwardingFileSystem::ForwardingFileSystem;
            Esito CreateNew(const std::string& name, std::unique_ptr<FileAperto>& file) override
            {
                const Esito created = Real().CreateNew(name, file);
                const NomeVoce entry = ParseEntryName(std::filesystem::path(name).filename().string());
                if (entry.Kind == NomeVoce::Tipo::Temporary && entry.Final == NomeVoce::Tipo::Record && !Told) {
                    Told = true;
                    Made.set_value();
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                }
                return created;
            }
            std::promise<void> Made;

        private:
            bool Told = false;
        };
        // A record made without a name has its text before it has a name:
        // one of its own is what a process may leave blank.
        const std::unique_ptr<SistemaFile> here = FilesOf(folder_);
        NamedFilesOnly named(*here);
        Slowed slowed(named);
        std::future<void> made = slowed.Made.get_future();
        std::thread run([&] {
            Prenotazioni folder(slowed);
            Prenotazione claim;
            ClaimNext(folder, claim, LastSievableMarker());
        });
        made.wait();
        Prenotazioni::StopMakingRecords();
        // What the process would leave, were it to end now.
        bool blank = false;
        for (const auto& entry : std::filesystem::directory_iterator(Path("in-corso")))
            blank |= ParseEntryName(entry.path().filename().string()).Final == NomeVoce::Tipo::Record &&
                     FileBytes(entry.path()).empty();
        run.join();
        if (blank)
            _exit(1);
    });
}

}  // namespace
