#include "list_comparison.h"

#include "folder/file_formats.h"
#include "list_scanner.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

constexpr std::size_t blockBytes = 1024 * 1024;

// The bytes a run writes for the list, a block at a time, as many times
// over as asked for.
class ListBytes {
public:
    explicit ListBytes(const _myElement* list) : List(list), Node(list), Block(new char[blockBytes]) {}

    // Empty at the end of the list.
    std::string_view Next()
    {
        return {Block.get(), EncodeList(Node, Count, Block.get(), blockBytes)};
    }

    void Restart()
    {
        Node = List;
        Count = 0;
    }

private:
    const _myElement* const List;
    const _myElement* Node;
    int Count = 0;
    std::unique_ptr<char[]> Block;
};

class FileBytes {
public:
    explicit FileBytes(File& file) : Read(file), Block(new char[blockBytes]) {}

    // Empty at the end of the file.
    Status Next(std::string_view& bytes)
    {
        std::size_t got = 0;
        const Status read = Read.Read(Block.get(), blockBytes, got);
        bytes = std::string_view(Block.get(), got);
        return read;
    }

private:
    File& Read;
    std::unique_ptr<char[]> Block;
};

std::string Bytes(std::uint64_t count)
{
    return std::to_string(count) + " byte";
}

// What the first comparison found.
struct Comparison {
    // The file's first byte that differs from the list's bytes, or its size
    // when it is a run of whole copies of them, perhaps cut short.
    std::uint64_t Difference = 0;
    bool Differs = false;
    // Whole copies of the list's bytes that the file starts with.
    std::uint64_t Copies = 0;
    // The length of one copy.
    std::uint64_t ListSize = 0;
    std::uint64_t FileSize = 0;
};

Status Compare(File& file, const _myElement* list, const std::function<void(double)>& compared, Comparison& result)
{
    if (const Status sized = file.Size(result.FileSize); !sized.ok())
        return sized;
    const auto fileSize = static_cast<double>(result.FileSize);
    ListBytes expected(list);
    FileBytes actual(file);
    std::string_view want;
    std::string_view have;
    std::uint64_t offset = 0;
    std::uint64_t copyStart = 0;
    for (;;) {
        if (want.empty() && (want = expected.Next()).empty()) {
            ++result.Copies;
            result.ListSize = offset - copyStart;
            if (have.empty())
                if (const Status read = actual.Next(have); !read.ok())
                    return read;
            // An empty list would repeat for ever.
            if (have.empty() || result.ListSize == 0) {
                result.Difference = offset;
                result.Differs = !have.empty();
                return Status();
            }
            expected.Restart();
            copyStart = offset;
            want = expected.Next();
        }
        if (have.empty()) {
            if (const Status read = actual.Next(have); !read.ok())
                return read;
            compared(fileSize > 0 ? std::min(1.0, static_cast<double>(offset) / fileSize) : 1);
            if (have.empty())
                break;
        }
        const std::size_t length = std::min(want.size(), have.size());
        if (std::memcmp(want.data(), have.data(), length) != 0) {
            const auto first = std::mismatch(want.begin(), want.begin() + length, have.begin()).first;
            result.Difference = offset + static_cast<std::uint64_t>(first - want.begin());
            result.Differs = true;
            break;
        }
        want.remove_prefix(length);
        have.remove_prefix(length);
        offset += length;
    }
    // Cut short within a copy, or different: the length of a copy still counts.
    if (result.Copies == 0) {
        std::uint64_t size = offset - copyStart + want.size();
        while (!(want = expected.Next()).empty())
            size += want.size();
        result.ListSize = size;
    }
    if (!result.Differs)
        result.Difference = offset;
    return Status();
}

// The file read again from its start, for the first fault of its form and
// the line of the first difference.
Status Scan(FileSystem& files, const std::string& name, std::uint64_t difference, ListScanner& scanner,
            std::uint64_t& differenceLine)
{
    std::unique_ptr<File> file;
    if (const Status opened = files.OpenForReading(name, false, file); !opened.ok())
        return opened;
    FileBytes actual(*file);
    std::uint64_t offset = 0;
    differenceLine = 0;
    for (std::string_view have; !scanner.Faulty();) {
        if (const Status read = actual.Next(have); !read.ok())
            return read;
        if (have.empty())
            break;
        if (differenceLine == 0 && difference < offset + have.size()) {
            const auto before = static_cast<std::size_t>(difference - offset);
            scanner.Take(have.data(), before);
            differenceLine = scanner.Line();
            have.remove_prefix(before);
            offset += before;
        }
        scanner.Take(have.data(), have.size());
        offset += have.size();
    }
    if (differenceLine == 0)
        differenceLine = scanner.Line();
    scanner.End();
    return Status();
}

}  // namespace

std::string ListFileFault(FileSystem& files, const std::string& name, const _myElement* list,
                          const std::function<void(double)>& compared)
{
    std::unique_ptr<File> file;
    if (const Status opened = files.OpenForReading(name, false, file); !opened.ok())
        return opened.code() == Status::Code::notFound ? "manca" : Status::Failure("non si legge", opened).Text();
    Comparison comparison;
    if (const Status read = Compare(*file, list, compared, comparison); !read.ok())
        return Status::Failure("non si legge", read).Text();
    file.reset();
    compared(1);
    const std::string lengths = Bytes(comparison.FileSize) + " invece di " + Bytes(comparison.ListSize);
    const bool wholeCopies =
        !comparison.Differs && comparison.Difference == comparison.Copies * comparison.ListSize;
    if (wholeCopies && comparison.Copies == 1)
        return "";
    if (wholeCopies && comparison.Copies > 1)
        return "contiene la lista " + std::to_string(comparison.Copies) + " volte (" + lengths + ")";
    if (!comparison.Differs && comparison.Copies == 0)
        return "troppo corto: " + lengths;

    ListScanner scanner;
    std::uint64_t line = 0;
    if (const Status read = Scan(files, name, comparison.Difference, scanner, line); !read.ok())
        return Status::Failure("non si legge", read).Text();
    const std::string where = "dal byte " + std::to_string(comparison.Difference + 1) + " (riga " +
                              std::to_string(line) + ")";
    const std::string fault = scanner.Faulty() ? "; " + scanner.FaultText() : "";
    if (comparison.Copies > 0)
        return "troppo lungo: " + lengths + fault;
    return "sbagliato " + where + (scanner.Faulty() ? fault : ": i numeri non sono quelli del crivello");
}
