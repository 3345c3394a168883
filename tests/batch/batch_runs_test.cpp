// The program started with arguments: intervals without a window or a
// display, in the folder it is started in, checked against primesieve.

#include "expected_folder.h"
#include "engine_claims.h"
#include "folder/cartella.h"
#include "folder/file_names.h"
#include "folder_changes.h"
#include "oracle.h"
#include "program_child.h"
#include "removed_folder.h"
#include "sizes/sizes.h"
#include "working_folder.h"
#include "written_markers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using BatchRuns = WorkingFolder;

// The markers of the intervals whose runs were cut off.
std::vector<std::uint64_t> UnfinishedIntervals(const std::filesystem::path& folder)
{
    std::vector<std::uint64_t> markers;
    const std::regex record("intervallo-([0-9]+)-[0-9]+\\.in-corso");
    for (const auto& entry : std::filesystem::directory_iterator(folder / "in-corso")) {
        const std::string name = entry.path().filename().string();
        if (std::smatch match; std::regex_match(name, match, record))
            markers.push_back(std::stoull(match[1]) - 1);
    }
    return markers;
}

TEST_F(BatchRuns, WriteTheFirstIntervalsOfAnEmptyFolder)
{
    ProgramChild batch(folder_, {"--intervalli", "3", "--paralleli", "2"});
    EXPECT_EQ(batch.Wait(), 0) << batch.Err;
    ExpectFolderComplete(folder_, 3 * IntervalSize);
    // One line for each interval, as the output is no terminal.
    const std::vector<std::uint64_t> written = WrittenMarkers(batch.Err);
    EXPECT_EQ(std::multiset<std::uint64_t>(written.begin(), written.end()),
              (std::multiset<std::uint64_t>{0, IntervalSize, 2 * IntervalSize}))
        << batch.Err;
    EXPECT_EQ(batch.Err.find('\r'), std::string::npos) << batch.Err;
    EXPECT_EQ(batch.Out, "");
}

TEST_F(BatchRuns, TwoAtOnceInOneFolderShareTheIntervals)
{
    ProgramChild first(folder_, {"--intervalli", "3", "--paralleli", "2"});
    ProgramChild second(folder_, {"--intervalli", "3", "--paralleli", "2"});
    EXPECT_EQ(first.Wait(), 0) << first.Err;
    EXPECT_EQ(second.Wait(), 0) << second.Err;
    ExpectFolderComplete(folder_, 6 * IntervalSize);
    std::multiset<std::uint64_t> written;
    for (const std::uint64_t marker : WrittenMarkers(first.Err))
        written.insert(marker);
    for (const std::uint64_t marker : WrittenMarkers(second.Err))
        written.insert(marker);
    std::multiset<std::uint64_t> all;
    for (std::uint64_t m = 0; m < 6 * IntervalSize; m += IntervalSize)
        all.insert(m);
    EXPECT_EQ(written, all)
        << first.Err << second.Err;
}

// A working folder removed under the batch: it says so and ends with
// status 1, and starts nothing again anywhere.
TEST_F(BatchRuns, RemovedFolderStopsTheBatch)
{
    const RemovedFolder removed(folder_);
    ASSERT_TRUE(removed.Opened());
    ProgramChild batch(removed.Path(), {"--intervalli", "3"});
    EXPECT_EQ(batch.Wait(), 1) << batch.Err;
    EXPECT_NE(batch.Err.find("la cartella di lavoro non esiste più"), std::string::npos) << batch.Err;
    EXPECT_FALSE(std::filesystem::exists(folder_));
}

TEST_F(BatchRuns, BadArgumentsAreRefusedAndNothingIsTouched)
{
    ProgramChild batch(folder_, {"--intervalli", "3", "--paralleli", "due"});
    EXPECT_EQ(batch.Wait(), 2);
    EXPECT_EQ(batch.Err, "generatore_zorlanda: --paralleli vuole un numero intero positivo, non \"due\" (--help per "
                         "l'uso)\n");
    EXPECT_EQ(batch.Out, "");
    EXPECT_EQ(FileNames(), std::vector<std::string>());
}

// Past the most that the help states, the batch runs with the most and says
// so first.
TEST_F(BatchRuns, ParallelAboveTheMostIsCappedWithAWord)
{
    ProgramChild batch(folder_, {"--intervalli", "1", "--paralleli", "18446744073709551615"});
    EXPECT_EQ(batch.Wait(), 0) << batch.Err;
    const unsigned most = 2 * std::max(1u, std::thread::hardware_concurrency());
    EXPECT_TRUE(batch.Err.starts_with("generatore_zorlanda: --paralleli 18446744073709551615 supera il massimo, il "
                                      "doppio dei processori: si usa " + std::to_string(most) + "\n"))
        << batch.Err;
    ExpectFolderComplete(folder_, IntervalSize);
}

TEST_F(BatchRuns, HelpShowsTheUsageAndTouchesNothing)
{
    ProgramChild batch(folder_, {"--help"});
    EXPECT_EQ(batch.Wait(), 0);
    EXPECT_NE(batch.Out.find("--intervalli N [--paralleli K]"), std::string::npos) << batch.Out;
    EXPECT_EQ(batch.Err, "");
    EXPECT_EQ(FileNames(), std::vector<std::string>());
}

// The program's calls on names that match held while a file stands, as a
// file system that stops answering holds them, for as long as the object
// lives: ProgramChild preloads the calls' shim.
class HeldCalls {
public:
    // `calls` split by commas.
    HeldCalls(const std::string& calls, const std::string& pattern)
        : Release(std::filesystem::temp_directory_path() / ("zorlanda-held-" + std::to_string(getpid())))
    {
        WriteFileBytes(Release, "");
        setenv("ZORLANDA_HOLD", (calls + ":" + pattern).c_str(), 1);
        setenv("ZORLANDA_HOLD_WHILE", Release.c_str(), 1);
    }
    ~HeldCalls()
    {
        Let();
        for (const char* name : {"ZORLANDA_HOLD", "ZORLANDA_HOLD_WHILE"})
            unsetenv(name);
    }
    // The calls held so far go on, and no other is held.
    void Let() { std::filesystem::remove(Release); }

private:
    const std::filesystem::path Release;
};

// Interrupted once, by Ctrl+C or by SIGTERM as a service stop or a
// scheduler's time limit sends it, a batch claims nothing more and lets the
// runs in flight finish; twice, it ends at once. Its runs here are held as
// they put their files in place, as a disk or a server that does not answer
// holds them, so that they are in flight for as long as the test needs: each
// of its threads has one file on its way and the next interval sieved. Every
// file is whole afterwards, and a later batch completes the folder.
TEST_F(BatchRuns, InterruptedLeaveNoTornFileAndALaterBatchCompletes)
{
    // The status a batch that each signal interrupted ends with, as a shell
    // tells a program that the signal ended, and what it then says to send.
    // Sent twice, the second signal ends the batch, and its status names
    // that one: a Ctrl+C and then a service stop end with SIGTERM's.
    constexpr int InterruptedBySighup = 129;
    constexpr int InterruptedBySigint = 130;
    constexpr int InterruptedBySigpipe = 141;
    constexpr int InterruptedBySigterm = 143;
    // More intervals than the runs claim before the interrupt, few enough
    // for the room a batch asks for at its start: as a count, or as a goal.
    const std::vector<std::string> count = {"--intervalli", "20"};
    const std::vector<std::string> goal = {"--fino-a", "20000000"};
    const struct {
        const char* name;
        int signal;
        int status;
        int interrupts;
        const char* again;
        const std::vector<std::string>& limit;
        // The signal sent the second time, where not the first one again.
        int then = 0;
    } cases[] = {
        {"SIGINT", SIGINT, InterruptedBySigint, 1, "un altro Ctrl+C fa uscire subito", count},
        {"SIGINT", SIGINT, InterruptedBySigint, 2, "un altro Ctrl+C fa uscire subito", count},
        {"SIGTERM", SIGTERM, InterruptedBySigterm, 1, "un altro SIGTERM fa uscire subito", count},
        {"SIGTERM", SIGTERM, InterruptedBySigterm, 2, "un altro SIGTERM fa uscire subito", count},
        {"SIGINT", SIGINT, InterruptedBySigint, 1, "un altro Ctrl+C fa uscire subito", goal},
        {"SIGTERM", SIGTERM, InterruptedBySigterm, 2, "un altro SIGTERM fa uscire subito", goal},
        {"SIGINT then SIGTERM", SIGINT, InterruptedBySigterm, 2, "un altro Ctrl+C fa uscire subito", count, SIGTERM},
        // A terminal closed or an ssh session dropped, and a pipe's reader
        // gone.
        {"SIGHUP", SIGHUP, InterruptedBySighup, 1, "un altro SIGHUP fa uscire subito", count},
        {"SIGHUP", SIGHUP, InterruptedBySighup, 2, "un altro SIGHUP fa uscire subito", goal},
        {"SIGPIPE", SIGPIPE, InterruptedBySigpipe, 1, "un altro SIGPIPE fa uscire subito", count},
        {"SIGPIPE", SIGPIPE, InterruptedBySigpipe, 2, "un altro SIGPIPE fa uscire subito", count},
    };
    const std::uint64_t runs = std::clamp(std::thread::hardware_concurrency(), 1u, 2u);
    // Two intervals in flight for each thread after the first million.
    const std::uint64_t marker = (2 * runs + 1) * IntervalSize;
    for (const auto& [name, signal, status, interrupts, again, limit, then] : cases) {
        SCOPED_TRACE(std::string(name) + " sent " + std::to_string(interrupts) + " time(s) to a batch given " +
                     limit[0]);
        Empty();
        WriteFileBytes(Path("numeriPrimi0.txt"), PrimeFileBytes());
        WriteFileBytes(Path("Zorlanda0.txt"), FirstMillionFileBytes());
        WriteFileBytes(Path("ultimo.txt"), std::to_string(IntervalSize));

        auto held = std::make_unique<HeldCalls>("rename,link", "Zorlanda*.txt");
        FolderChanges changes(folder_);
        ProgramChild batch(folder_, {limit[0], limit[1], "--paralleli", std::to_string(runs)});
        ASSERT_TRUE(changes.WaitUntil(
            [&] {
                return FileBytes(Path("ultimo.txt")) == std::to_string(marker) &&
                       UnfinishedIntervals(folder_).size() == 2 * runs;
            },
            ProgramChild::GiveUp))
            << "the batch's " << runs << " runs have not claimed the intervals up to " << marker << " within "
            << ProgramChild::GiveUp.count() << " s; the marker is at " << FileBytes(Path("ultimo.txt")) << "\n"
            << batch.Err;
        batch.Signal(signal);
        // A second signal before the first is taken would count as one.
        ASSERT_TRUE(batch.WaitForError("Interruzione"))
            << "the batch ended, or went on for " << ProgramChild::GiveUp.count()
            << " s, without saying that it was interrupted\n"
            << batch.Err;
        if (interrupts == 2)
            batch.Signal(then != 0 ? then : signal);
        else
            held->Let();
        EXPECT_EQ(batch.Wait(), status) << batch.Err;
        held.reset();
        EXPECT_NE(batch.Err.find(again), std::string::npos) << batch.Err;
        EXPECT_NE(batch.Err.find("Interrotto. Intervalli scritti: "), std::string::npos) << batch.Err;

        EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(marker)) << "nothing claimed after the interrupt";
        std::vector<std::uint64_t> unfinished = UnfinishedIntervals(folder_);
        if (interrupts == 1) {
            EXPECT_TRUE(unfinished.empty()) << "the runs in flight finish";
            ExpectFolderComplete(folder_, marker);
            continue;
        }
        EXPECT_EQ(unfinished.size(), 2 * runs) << "the runs in flight are cut off";
        EXPECT_NE(batch.Err.find("Interrotto subito"), std::string::npos) << batch.Err;
        for (std::uint64_t m = IntervalSize; m < marker; m += IntervalSize)
            EXPECT_FALSE(std::filesystem::exists(Path("Zorlanda" + std::to_string(m + 1) + ".txt")));
        ProgramChild later(folder_, {"--intervalli", std::to_string(unfinished.size() + 1)});
        EXPECT_EQ(later.Wait(), 0) << later.Err;
        ExpectFolderComplete(folder_, marker + IntervalSize);
    }
}

// On a terminal: one line redrawn in place, and a notice's or a failure's
// message on a line of its own, not glued to it.
TEST_F(BatchRuns, OnATerminalOneLineIsRedrawnAndMessagesStandApart)
{
    ProgramChild batch(folder_, {"--intervalli", "3", "--paralleli", "2"}, ProgramChild::Output::Terminal);
    EXPECT_EQ(batch.Wait(), 0) << batch.Err;
    ExpectFolderComplete(folder_, 3 * IntervalSize);
    std::vector<std::string> screen = Screen(batch.Err);
    ASSERT_EQ(screen.size(), 3u) << batch.Err;
    EXPECT_TRUE(screen[0].starts_with("Da scrivere: 3 intervalli, al più ")) << screen[0];
    EXPECT_TRUE(screen[1].starts_with("3/3 intervalli | ")) << screen[1];
    EXPECT_TRUE(screen[2].starts_with("Intervalli scritti: 3 su 3 in ")) << screen[2];

    // A folder under the next interval's file name: the runs pass it by,
    // say so, and write the intervals after it.
    const std::string next = ListFileName(numero(3 * IntervalSize + 1), false);
    std::filesystem::create_directory(Path(next));
    ProgramChild passing(folder_, {"--intervalli", "2", "--paralleli", "1"}, ProgramChild::Output::Terminal);
    EXPECT_EQ(passing.Wait(), 0) << passing.Err;
    screen = Screen(passing.Err);
    // Once, though both runs pass it by.
    ASSERT_EQ(screen.size(), 4u) << passing.Err;
    EXPECT_TRUE(screen[0].starts_with("Da scrivere: 2 intervalli, al più ")) << screen[0];
    EXPECT_EQ(screen[1], "Attenzione: " + next + ": non è un file regolare; nessuna esecuzione l'ha fatto, va tolto a "
                         "mano.");
    EXPECT_TRUE(screen[2].starts_with("2/2 intervalli | ")) << screen[2];
    EXPECT_TRUE(screen[3].starts_with("Intervalli scritti: 2 su 2 in ")) << screen[3];
    ExpectIntervalFile(folder_, 4 * IntervalSize);
    ExpectIntervalFile(folder_, 5 * IntervalSize);

    // A marker that cannot be read: the batch claims nothing and says why.
    std::filesystem::remove(Path(next));
    std::filesystem::remove(Path("ultimo.txt"));
    std::filesystem::create_directory(Path("ultimo.txt"));
    ProgramChild failing(folder_, {"--intervalli", "1", "--paralleli", "1"}, ProgramChild::Output::Terminal);
    EXPECT_EQ(failing.Wait(), 1) << failing.Err;
    screen = Screen(failing.Err);
    ASSERT_EQ(screen.size(), 1u) << failing.Err;
    EXPECT_TRUE(screen[0].starts_with("Errore: impossibile leggere ultimo.txt")) << screen[0];
    EXPECT_TRUE(screen[0].ends_with("; nessun intervallo richiesto.")) << screen[0];
}

// Short of memory, a batch, a check or a repair ends and says so in Italian,
// never with an abort, and what a batch cut short is done again later.
TEST_F(BatchRuns, MemoryRunningOutIsSaidNeverACrash)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limits leave";
#elif defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer reserves more address space than the limits leave";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limits leave";
#elif __has_feature(thread_sanitizer)
    GTEST_SKIP() << "the thread sanitizer reserves more address space than the limits leave";
#endif
#endif
    // The first million, which the first batch writes whole, is what the
    // lookup and the count read.
    const std::vector<std::vector<std::string>> tasks = {{"--intervalli", "2", "--paralleli", "2"},
                                                         {"--verifica", "--paralleli", "2"},
                                                         {"--ripara"},
                                                         {"--cerca", "999983"},
                                                         {"--conta", "0", "1000000", "--paralleli", "2"}};
    for (std::uint64_t megabytes = 300; megabytes >= 40; megabytes -= 20) {
        for (const auto& task : tasks) {
            ProgramChild child(folder_, task, ProgramChild::Output::Pipes, {.Memory = megabytes << 20});
            const int status = child.Wait();
            const std::string what = task[0] + " in " + std::to_string(megabytes) + " MB\n" + child.Out + child.Err;
            // The system's loader failed before the program began.
            if (status == 127 && child.Err.find("error while loading shared libraries") != std::string::npos)
                continue;
            EXPECT_TRUE(status == 0 || status == 1) << what;
            EXPECT_EQ(child.Err.find("terminate"), std::string::npos) << what;
            if (status == 1) {
                EXPECT_TRUE(child.Err.find("insufficient") != std::string::npos ||
                            child.Out.find("File controllati:") != std::string::npos)
                    << what;
            }
        }
    }
    ProgramChild repair(folder_, {"--ripara"});
    EXPECT_EQ(repair.Wait(), 0) << repair.Out << repair.Err;
    ExpectFolderComplete(folder_, std::stoull(FileBytes(Path("ultimo.txt"))));
}

}  // namespace
