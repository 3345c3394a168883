#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

// The names a claim cannot do without, made by P processes at once with
// nothing else in the way: a record made without a name and linked into the
// records' folder, a list file linked into the working folder, the marker
// linked beside it and renamed over the old one, the record removed. What
// the file system's locks of a folder's names let such claims reach is the
// ceiling the program's claims are measured against. Prints claims per
// second for each P, and its ratio to the first P's.
// Usage: claim_floor FOLDER P... (FOLDER empty, on the store to measure)

namespace {

constexpr auto claiming = std::chrono::seconds(3);

void Fail(const std::string& what)
{
    std::cerr << "claim_floor: " << what << ": " << std::strerror(errno) << '\n';
    std::_Exit(1);
}

// Links a new file holding `text` into `folder` as `name`.
void LinkNew(int folder, const std::string& name, const std::string& text)
{
    const int file = openat(folder, ".", O_TMPFILE | O_RDWR, 0644);
    if (file < 0 || write(file, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        Fail("make " + name);
    const std::string path = "/proc/self/fd/" + std::to_string(file);
    if (linkat(AT_FDCWD, path.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) != 0)
        Fail("link " + name);
    close(file);
}

long Claims(int process, int working, int records)
{
    long claims = 0;
    const std::string marker = "marker-" + std::to_string(process);
    const auto end = std::chrono::steady_clock::now() + claiming;
    while (std::chrono::steady_clock::now() < end) {
        const std::string interval = std::to_string(process) + "-" + std::to_string(claims);
        LinkNew(records, "record-" + interval, "record");
        LinkNew(working, "list-" + interval, "");
        LinkNew(working, marker, "1000000");
        if (renameat(working, marker.c_str(), working, "marker") != 0)
            Fail("rename " + marker);
        if (unlinkat(records, ("record-" + interval).c_str(), 0) != 0)
            Fail("remove record-" + interval);
        ++claims;
    }
    return claims;
}

double ClaimsPerSecond(const std::string& folder, int processes)
{
    const std::string store = folder + "/" + std::to_string(processes);
    if (mkdir(store.c_str(), 0755) != 0 || mkdir((store + "/records").c_str(), 0755) != 0)
        Fail("make " + store);
    int counts[2];
    if (pipe(counts) != 0)
        Fail("pipe");
    const auto began = std::chrono::steady_clock::now();
    for (int p = 0; p < processes; ++p)
        if (fork() == 0) {
            const int working = open(store.c_str(), O_RDONLY | O_DIRECTORY);
            const int records = openat(working, "records", O_RDONLY | O_DIRECTORY);
            if (working < 0 || records < 0)
                Fail("open " + store);
            const long claims = Claims(p, working, records);
            if (write(counts[1], &claims, sizeof claims) != sizeof claims)
                Fail("report");
            std::_Exit(0);
        }
    long total = 0;
    for (int p = 0; p < processes; ++p) {
        long claims = 0;
        if (read(counts[0], &claims, sizeof claims) != sizeof claims)
            Fail("a process ended without its count");
        total += claims;
    }
    while (wait(nullptr) > 0) {
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
    return static_cast<double>(total) / took.count();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: claim_floor FOLDER P...\n";
        return 2;
    }
    double one = 0;
    for (int i = 2; i < argc; ++i) {
        const int processes = std::atoi(argv[i]);
        const double rate = ClaimsPerSecond(argv[1], processes);
        if (one == 0)
            one = rate;
        std::printf("P = %2d: %8.0f claims/s (%.2f)\n", processes, rate, rate / one);
    }
}
