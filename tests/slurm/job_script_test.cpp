// The package's Slurm job script under a real Slurm on this machine: an
// array of four tasks in one folder, on a GlusterFS volume where one can be
// mounted, one task cancelled midway and one told to stop as its time limit
// nears, then a second submission. Every interval is written once, none is
// missing, and every file is exact, as --verifica and primesieve find.

#include "expected_folder.h"
#include "gluster_volume.h"
#include "oracle.h"
#include "program_child.h"
#include "slurm_cluster.h"
#include "temporary_folder.h"
#include "written_markers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// The marker the tasks are to reach: enough intervals for tasks to be still
// at work well after their second one, when two are stopped, also on a fast
// machine; few enough to take seconds.
constexpr std::uint64_t goal = 60 * IntervalSize;
constexpr std::chrono::seconds giveUp{120};

std::string TextOf(const std::filesystem::path& file)
{
    return FileBytes(file.string());
}

// Waits until the file holds the text; false when `giveUp` passed first.
bool WaitForText(const std::filesystem::path& file, const std::string& text)
{
    const auto deadline = std::chrono::steady_clock::now() + giveUp;
    while (TextOf(file).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::filesystem::path Created(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    return folder;
}

TEST(SlurmJobScript, ArrayTasksStoppedMidwayAndSubmittedAgainWriteEveryIntervalOnce)
{
    TemporaryFolder folder("slurm");
    if (const std::string why = WhySlurmCannotRun(); !why.empty())
        GTEST_SKIP() << "Slurm cannot run here: " << why;
    // The job script runs the program that the PATH names, as on a cluster
    // where it is installed.
    const char* const inherited = std::getenv("PATH");
    const std::string path =
        std::filesystem::path(PROGRAM_PATH).parent_path().string() + ":" + (inherited ? inherited : "/usr/bin:/bin");
    setenv("PATH", path.c_str(), 1);
    std::unique_ptr<SlurmCluster> cluster;
    try {
        cluster = std::make_unique<SlurmCluster>(folder.Path() / "slurm");
    } catch (const SlurmUnavailable& failed) {
        GTEST_SKIP() << "Slurm's daemons did not start here: " << failed.what();
    }
    // The tasks share a folder on a GlusterFS volume, as on a cluster, where
    // one can be mounted here; the checks read it through a mount of their
    // own, whose caches the tasks have not filled. Declared after the
    // cluster, the volume goes first: a task a failure leaves in it ends.
    std::unique_ptr<GlusterVolume> volume;
    std::filesystem::path work;
    std::filesystem::path readBack;
    std::string onLocalDisk = WhyFuseCannotMount(folder.Path() / "probe");
    if (onLocalDisk.empty()) {
        try {
            volume = std::make_unique<GlusterVolume>(folder.Path() / "gluster", 2);
            work = volume->MountPoints()[0];
            readBack = volume->MountPoints()[1];
        } catch (const std::runtime_error& failed) {
            onLocalDisk = failed.what();
        }
    }
    if (!volume) {
        std::cout << "The folder is on the local disk, as no GlusterFS volume can be mounted here: " << onLocalDisk
                  << "\n";
        work = readBack = Created(folder.Path() / "cartella");
    }
    // Submitted from a folder of their own, where the tasks' logs go.
    const std::filesystem::path logs = Created(folder.Path() / "log");
    const auto submit = [&](const std::string& tasks) {
        // One processor a task, so that four share this machine's.
        return cluster->Submit(
            {"--array=" + tasks, "--cpus-per-task=1", JOB_SCRIPT_PATH, work.string(), std::to_string(goal)}, logs);
    };
    const auto log = [&](const std::string& job, int task) {
        return logs / ("zorlanda-" + job + "_" + std::to_string(task) + ".log");
    };

    const std::string first = submit("1-4");
    const std::string secondWritten = "(2 di ";
    ASSERT_TRUE(WaitForText(log(first, 2), secondWritten)) << "task 2 writes two intervals\n" << TextOf(log(first, 2));
    cluster->Command({"scancel", first + "_2"});
    ASSERT_TRUE(WaitForText(log(first, 3), secondWritten)) << "task 3 writes two intervals\n" << TextOf(log(first, 3));
    // What --signal=B:TERM@120 sends before the time limit: SIGTERM to the
    // job's script alone.
    cluster->Command({"scancel", "--batch", "--signal=TERM", first + "_3"});
    const std::map<int, TaskEnd> firstEnds = cluster->WaitForArray(first, 4, giveUp);
    EXPECT_EQ(firstEnds.at(1), (TaskEnd{"COMPLETED", 0})) << TextOf(log(first, 1));
    EXPECT_EQ(firstEnds.at(2).State, "CANCELLED") << TextOf(log(first, 2));
    EXPECT_EQ(firstEnds.at(3), (TaskEnd{"FAILED", 143})) << TextOf(log(first, 3));
    EXPECT_EQ(firstEnds.at(4), (TaskEnd{"COMPLETED", 0})) << TextOf(log(first, 4));
    // The stopped tasks finished what they had in flight, and said so; the
    // others went on to the goal.
    for (const int stopped : {2, 3})
        EXPECT_NE(TextOf(log(first, stopped)).find("Interrotto. Intervalli scritti: "), std::string::npos)
            << TextOf(log(first, stopped));
    EXPECT_EQ(FileBytes(work / "ultimo.txt"), std::to_string(goal));

    // Submitted again, the tasks find the goal reached and end at once.
    const std::string second = submit("1-2");
    const std::map<int, TaskEnd> secondEnds = cluster->WaitForArray(second, 2, giveUp);
    for (const int task : {1, 2}) {
        EXPECT_EQ(secondEnds.at(task), (TaskEnd{"COMPLETED", 0})) << TextOf(log(second, task));
        EXPECT_TRUE(WrittenMarkers(TextOf(log(second, task))).empty()) << TextOf(log(second, task));
    }

    std::map<std::uint64_t, int> writes;
    for (const auto& entry : std::filesystem::directory_iterator(logs))
        for (const std::uint64_t marker : WrittenMarkers(TextOf(entry.path())))
            ++writes[marker];
    const std::uint64_t marker = std::stoull(FileBytes(work / "ultimo.txt"));
    for (std::uint64_t m = 0; m < marker; m += IntervalSize)
        EXPECT_EQ(writes[m], 1) << "the interval from " << m + 1 << " was written " << writes[m] << " times";
    EXPECT_EQ(writes.size(), marker / IntervalSize) << "intervals past the marker were written";

    ProgramChild check(readBack, {"--verifica"});
    EXPECT_EQ(check.Wait(giveUp), 0) << check.Out << check.Err;
    const std::string files = std::to_string(marker / IntervalSize + 1);
    EXPECT_NE(check.Out.find("File controllati: " + files + ", integri: " + files +
                             ", danneggiati: 0, buchi: 0, in corso: 0, da rifare: 0.\nLa cartella è integra.\n"),
              std::string::npos)
        << check.Out;
    ExpectFolderComplete(readBack, marker);
}

}  // namespace
