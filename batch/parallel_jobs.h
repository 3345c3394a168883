#pragma once

#include "indicatore_verifica.h"

#include <cstddef>
#include <cstdint>
#include <functional>

// How many workers take `jobs` jobs with at most `parallel` at a time: no
// more than the jobs, nor than the runs that may work at once.
std::size_t JobWorkers(std::uint64_t parallel, std::size_t jobs);

// Does jobs 0 to jobs - 1, each once, on `workers` threads, and redraws the
// display on the calling thread meanwhile. `job` is given the worker's
// number, below `workers`, and the job's. Gives false when memory ran out,
// which stops every worker at its next job.
bool RunJobs(std::size_t jobs, std::size_t workers, IndicatoreVerifica& display,
             const std::function<void(std::size_t worker, std::size_t job)>& job);
