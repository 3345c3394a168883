#pragma once

#include "background_process.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Why a Slurm cluster cannot be stood up here by this process; empty when
// it can.
std::string WhySlurmCannotRun();

// Thrown when a daemon of the cluster ends or does not get ready, with the
// end of its log.
class SlurmUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How a task of an array job ended, as the controller logs it.
struct TaskEnd {
    std::string State;  // COMPLETED, CANCELLED, FAILED, ...
    int ExitCode = 0;
    bool operator==(const TaskEnd&) const = default;
};

// A Slurm cluster of one node stood up on this machine inside `folder`, as
// a site runs one: munged, slurmctld and slurmd, each in the foreground,
// with a configuration of their own on ports nobody uses, their logs and
// their state in the folder. Slurm's commands run by this process reach it
// alone. Everything ends with the object, jobs first, also when a test
// fails: the process takes up the job steps that slurmd leaves behind, and
// ends them too.
class SlurmCluster {
public:
    explicit SlurmCluster(const std::filesystem::path& folder);
    ~SlurmCluster();
    SlurmCluster(const SlurmCluster&) = delete;
    SlurmCluster& operator=(const SlurmCluster&) = delete;

    // A command of Slurm's (sbatch, scancel, squeue, ...) run in `folder`;
    // its standard output. Throws when it fails, with what it said.
    std::string Command(const std::vector<std::string>& words, const std::filesystem::path& folder = {}) const;
    // Submits a job from `folder`; the job's id.
    std::string Submit(const std::vector<std::string>& arguments, const std::filesystem::path& folder) const;
    // How each task of an array job ended, by its index, once all `tasks`
    // have; throws when they have not within `giveUp`.
    std::map<int, TaskEnd> WaitForArray(const std::string& job, int tasks, std::chrono::seconds giveUp) const;

private:
    void CancelEveryJob();

    // Takes up the processes that the daemons leave behind, and ends them
    // once the daemons have ended: the last member to go, also when the
    // cluster fails to start.
    struct Subreaper {
        Subreaper();
        ~Subreaper();
        Subreaper(const Subreaper&) = delete;
        Subreaper& operator=(const Subreaper&) = delete;
    };

    Subreaper Orphans;
    std::filesystem::path Folder;
    // Started in this order, each once the one before it is ready, and
    // ended the other way round.
    std::unique_ptr<BackgroundProcess> Munge;
    std::unique_ptr<BackgroundProcess> Controller;
    std::unique_ptr<BackgroundProcess> Node;
};
