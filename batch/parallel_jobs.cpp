#include "parallel_jobs.h"

#include "run/posto_esecuzione.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

struct Lavori {
    Lavori(std::size_t jobs, const std::function<void(std::size_t, std::size_t)>& job) : Jobs(jobs), Job(job) {}

    const std::size_t Jobs;
    const std::function<void(std::size_t, std::size_t)>& Job;
    std::atomic<std::size_t> Next{0};
    std::mutex Mutex;
    std::condition_variable Done;
    std::size_t Working = 0;
    std::atomic<bool> OutOfMemory{false};
};

void Work(Lavori& work, std::size_t worker)
{
    try {
        for (std::size_t job; (job = work.Next++) < work.Jobs;)
            work.Job(worker, job);
    } catch (const std::bad_alloc&) {
        // The others stop too: work short of memory would be done by halves.
        work.OutOfMemory = true;
        work.Next = work.Jobs;
    }
    const std::lock_guard lock(work.Mutex);
    --work.Working;
    work.Done.notify_one();
}

}  // namespace

std::size_t JobWorkers(std::uint64_t parallel, std::size_t jobs)
{
    return std::min<std::uint64_t>({parallel, jobs, RunSlotCount()});
}

bool RunJobs(std::size_t jobs, std::size_t workers, IndicatoreVerifica& display,
             const std::function<void(std::size_t worker, std::size_t job)>& job)
{
    Lavori work{jobs, job};
    std::vector<std::thread> threads;
    for (std::size_t worker = 0; worker < workers; ++worker) {
        const std::lock_guard lock(work.Mutex);
        try {
            threads.emplace_back(Work, std::ref(work), worker);
            ++work.Working;
        } catch (const std::system_error&) {
            break;
        } catch (const std::bad_alloc&) {
            break;
        }
    }
    // Where no thread could start, the calling one does the work alone.
    if (threads.empty() && jobs > 0) {
        ++work.Working;
        Work(work, 0);
    }
    for (std::unique_lock lock(work.Mutex); work.Working > 0;) {
        work.Done.wait_for(lock, std::chrono::milliseconds(250));
        lock.unlock();
        display.Redraw();
        lock.lock();
    }
    for (std::thread& thread : threads)
        thread.join();
    display.Finish();
    return !work.OutOfMemory;
}
