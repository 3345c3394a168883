// Machines that share one folder, played on this one by FUSE mounts of a
// GlusterFS volume: batches through three mounts at once, one of them killed
// midway, and one more batch to finish. No interval is written twice, none is
// missing, and every file is exact, as --verifica and primesieve find through
// a fourth mount.

#include "expected_folder.h"
#include "gluster_volume.h"
#include "oracle.h"
#include "program_child.h"
#include "temporary_folder.h"
#include "written_markers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Enough for the marker to grow from seven digits to eight while the mounts
// share it, and for runs to finish records that others have just listed or
// opened; few enough to take seconds.
constexpr int intervalsPerBatch = 12;
constexpr std::chrono::seconds giveUp{60};

TEST(SharedFolder, BatchesOnThreeGlusterMountsWriteEveryIntervalOnce)
{
    TemporaryFolder folder("gluster");
    if (const std::string why = WhyFuseCannotMount(folder.Path() / "probe"); !why.empty())
        GTEST_SKIP() << "FUSE cannot be mounted here: " << why;
    // Declared before the volume, which then goes first: a batch a failure
    // leaves working in a mount ends once the mount is gone.
    std::vector<std::unique_ptr<ProgramChild>> batches;
    const GlusterVolume volume(folder.Path(), 4);
    const std::vector<std::filesystem::path> mounts = volume.MountPoints();

    const std::string perBatch = std::to_string(intervalsPerBatch);
    for (const auto& mount : {mounts[0], mounts[1], mounts[2]})
        batches.push_back(std::make_unique<ProgramChild>(
            mount, std::vector<std::string>{"--intervalli", perBatch, "--paralleli", "2"}));
    ProgramChild& killed = *batches[0];
    ASSERT_TRUE(killed.WaitForError("(2 di " + perBatch + ")", giveUp))
        << "the batch to kill writes two intervals first\n"
        << killed.Err;
    killed.Signal(SIGKILL);
    EXPECT_EQ(killed.Wait(giveUp), -1) << killed.Err;
    for (std::size_t i = 1; i < batches.size(); ++i)
        EXPECT_EQ(batches[i]->Wait(giveUp), 0) << batches[i]->Err;

    // What the killed batch cut off and the others did not take up, then one
    // interval more: up to a goal, so that the batch waits for the killed
    // one's intervals until it can tell them left, rather than pass them by
    // while their records are too young to judge.
    const std::string goal = std::to_string(std::stoull(FileBytes(mounts[2] / "ultimo.txt")) + IntervalSize);
    batches.push_back(
        std::make_unique<ProgramChild>(mounts[2], std::vector<std::string>{"--fino-a", goal}));
    EXPECT_EQ(batches.back()->Wait(giveUp), 0) << batches.back()->Err;

    std::map<std::uint64_t, int> writes;
    for (const auto& batch : batches)
        for (const std::uint64_t marker : WrittenMarkers(batch->Err))
            ++writes[marker];
    for (const auto& [marker, times] : writes)
        EXPECT_EQ(times, 1) << "the interval from " << marker + 1 << " was written " << times << " times";

    // Read through a mount that nothing has read through yet: a mount's
    // caches may show a file for about a second as it was before another
    // mount replaced it.
    const std::uint64_t marker = std::stoull(FileBytes(mounts[3] / "ultimo.txt"));
    ProgramChild check(mounts[3], {"--verifica"});
    EXPECT_EQ(check.Wait(giveUp), 0) << check.Out << check.Err;
    const std::string files = std::to_string(marker / IntervalSize + 1);
    EXPECT_NE(check.Out.find("File controllati: " + files + ", integri: " + files +
                             ", danneggiati: 0, buchi: 0, in corso: 0, da rifare: 0.\nLa cartella è integra.\n"),
              std::string::npos)
        << check.Out;
    ExpectFolderComplete(mounts[3], marker);
}

}  // namespace
