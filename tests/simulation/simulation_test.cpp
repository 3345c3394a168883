// Machines that share one working folder, each played by a process in
// namespaces of its own, in rounds drawn from a seed: batches by a count
// and by a goal, stopped, killed and held in their calls, on clocks minutes
// off, with checks and repairs beside them. After each round every interval
// below the marker is written once and whole, the marker never went back,
// and the check, --stato and one more claim agree.

#include "environment.h"
#include "gluster_volume.h"
#include "machine.h"
#include "play_round.h"
#include "round_checks.h"
#include "round_plan.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Two share a host name: only their namespaces tell their processes apart.
const char* const HostNames[] = {"nodo-1", "nodo-1", "nodo-2", "nodo-3"};

constexpr std::uint64_t DefaultRounds = 3;

// How much a round does: a volume's mounts write more slowly than the local
// disk.
struct Scale {
    std::size_t Batches = 0;
    std::uint64_t MostIntervals = 0;
};
constexpr Scale OnTheLocalDisk{8, 15};
constexpr Scale OnAVolume{6, 6};

std::vector<std::unique_ptr<Machine>> StartMachines()
{
    std::vector<std::unique_ptr<Machine>> machines;
    std::set<std::string> told;
    for (const char* host : HostNames) {
        machines.push_back(std::make_unique<Machine>(host));
        if (told.insert(machines.back()->Isolation()).second)
            std::cout << "Machine " << host << " is " << machines.back()->Isolation() << ".\n";
    }
    return machines;
}

// The rounds that ZORLANDA_ROUNDS asks for, each in a folder of its own,
// which no mount has seen before: each machine reaches it in its base, the
// last check and --stato in `unread`, and the test in `view`. The test
// keeps its own files in `scratch`.
void PlayRounds(const std::vector<std::unique_ptr<Machine>>& machines, const std::vector<fs::path>& bases,
                const fs::path& unread, const fs::path& view, const fs::path& scratch, const Scale& scale)
{
    const std::uint64_t seed = FromEnvironment("ZORLANDA_SEED", std::random_device()());
    const std::uint64_t rounds = FromEnvironment("ZORLANDA_ROUNDS", DefaultRounds);
    SCOPED_TRACE("ZORLANDA_SEED=" + std::to_string(seed) + " makes these rounds again");
    RoundPlace place;
    for (const auto& machine : machines)
        place.Machines.push_back(machine.get());
    for (std::uint64_t round = 0; round < rounds; ++round) {
        std::seed_seq drawn{seed & 0xffffffff, seed >> 32, round};
        std::mt19937_64 random(drawn);
        const std::string name = "round-" + std::to_string(round);
        fs::create_directory(bases.front() / name);
        place.Folders.clear();
        for (const fs::path& base : bases)
            place.Folders.push_back(base / name);
        place.Unread = unread / name;
        place.View = view / name;
        place.Scratch = scratch / (name + "-calls");
        fs::create_directory(place.Scratch);

        const RoundPlan plan = DrawRound(random, machines.size(), scale.Batches, scale.MostIntervals);
        SCOPED_TRACE("round " + std::to_string(round) + plan.Said());
        const RoundRecord record = PlayRound(plan, place);
        EXPECT_TRUE(record.GaveUp.empty()) << record.GaveUp;
        if (record.GaveUp.empty())
            CheckRound(record, place.View, random);
        if (testing::Test::HasFailure())
            std::cout << "The round's runs:\n" << record.Summary();
        fs::remove_all(bases.front() / name);
        fs::remove_all(place.Scratch);
        if (testing::Test::HasFailure())
            return;
    }
}

TEST(Simulation, MachinesShareAFolderOnTheLocalDisk)
{
    const TemporaryFolder folder("simulation");
    const auto machines = StartMachines();
    const fs::path shared = folder.Path() / "shared";
    fs::create_directory(shared);
    PlayRounds(machines, std::vector<fs::path>(machines.size(), shared), shared, shared, folder.Path(),
               OnTheLocalDisk);
}

TEST(Simulation, MachinesShareAGlusterVolumeEachThroughItsOwnMount)
{
    const TemporaryFolder folder("simulation-gluster");
    if (const std::string why = WhyFuseCannotMount(folder.Path() / "probe"); !why.empty())
        GTEST_SKIP() << "FUSE cannot be mounted here: " << why;
    // One for each machine, and one more that only the last check and
    // --stato read through: a mount keeps for a second or so what it read
    // of a file that another mount has since replaced.
    const GlusterVolume volume(folder.Path(), std::size(HostNames) + 1);
    std::vector<fs::path> mounts = volume.MountPoints();
    const fs::path unread = mounts.back();
    mounts.pop_back();
    // Started after the mounts, which their namespaces then hold too, and
    // ended before them.
    const auto machines = StartMachines();
    PlayRounds(machines, mounts, unread, volume.Brick(), folder.Path(), OnAVolume);
}

}  // namespace
