#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

// The least a batch's runs can take to put their files on the disk: the same
// bytes, read into memory beforehand, written by as many threads as the
// batch's runs, each file the way a run writes it: in blocks of 64 KiB under
// a temporary name in the records' folder, started on its way to the disk
// every MiB, synced, its cache given back, renamed into place, and the
// folder synced. Prints the seconds that took.
// Usage: sync_floor FROM TO THREADS
// FROM holds the files (its Zorlanda*.txt files but the first million's);
// TO, on the disk to measure, gets their copies.

namespace {

struct File {
    std::string Name;
    std::string Bytes;
};

void Fail(const std::string& what)
{
    std::cerr << "sync_floor: " << what << ": " << std::strerror(errno) << '\n';
    std::exit(1);
}

std::vector<File> ReadFiles(const std::filesystem::path& from)
{
    std::vector<File> files;
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || !name.starts_with("Zorlanda") || name == "Zorlanda0.txt")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files.push_back({name, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
    return files;
}

void SyncFolder(const std::filesystem::path& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0 || fsync(fd) != 0 || close(fd) != 0)
        Fail("sync " + folder.string());
}

void Put(const std::filesystem::path& to, const File& file)
{
    const std::filesystem::path temporary = to / "in-corso" / (file.Name + ".tmp");
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        Fail("create " + temporary.string());
    constexpr std::size_t block = 64 * 1024;
    constexpr std::size_t writeBack = 1024 * 1024;
    for (std::size_t done = 0, started = 0; done < file.Bytes.size();) {
        const ssize_t wrote = write(fd, file.Bytes.data() + done, std::min(block, file.Bytes.size() - done));
        if (wrote <= 0)
            Fail("write " + temporary.string());
        done += static_cast<std::size_t>(wrote);
        if (done - started >= writeBack) {
            sync_file_range(fd, static_cast<off_t>(started), static_cast<off_t>(done - started), SYNC_FILE_RANGE_WRITE);
            started = done;
        }
    }
    if (fsync(fd) != 0)
        Fail("sync " + temporary.string());
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    if (close(fd) != 0)
        Fail("close " + temporary.string());
    if (std::rename(temporary.c_str(), (to / file.Name).c_str()) != 0)
        Fail("rename " + temporary.string());
    SyncFolder(to);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || std::atoi(argv[3]) < 1) {
        std::cerr << "usage: sync_floor FROM TO THREADS\n";
        return 2;
    }
    const std::vector<File> files = ReadFiles(argv[1]);
    const std::filesystem::path to = argv[2];
    std::filesystem::create_directories(to / "in-corso");
    std::atomic<std::size_t> next{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int k = 0; k < std::atoi(argv[3]); ++k)
        threads.emplace_back([&] {
            for (std::size_t i; (i = next++) < files.size();)
                Put(to, files[i]);
        });
    for (std::thread& thread : threads)
        thread.join();
    std::cout << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() << '\n';
    return 0;
}
