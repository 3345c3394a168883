#include "batch_main.h"

#include "arguments.h"
#include "batch_run.h"
#include "check_run.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

constexpr int invalidArgumentsStatus = 2;

}  // namespace

int BatchMain(int argc, char* argv[])
{
    const std::string program = std::filesystem::path(argv[0]).filename().string();
    BatchRequest request;
    std::string error;
    switch (ParseArguments(argc, argv, std::max(1u, std::thread::hardware_concurrency()), request, error)) {
    case Parsed::Help:
        std::fputs(UsageText(program.c_str()).c_str(), stdout);
        return 0;
    case Parsed::Version:
        std::fputs(VersionText().c_str(), stdout);
        return 0;
    case Parsed::Invalid:
        std::fprintf(stderr, "%s: %s (--help per l'uso)\n", program.c_str(), error.c_str());
        return invalidArgumentsStatus;
    case Parsed::Run:
        break;
    }
    switch (request.What) {
    case Task::Check:
        return RunCheck(request);
    case Task::Repair:
        return RunRepair(request);
    case Task::Runs:
        break;
    }
    return RunBatch(request);
}
