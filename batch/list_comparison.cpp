#include "list_comparison.h"

#include "lettore_lista.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

constexpr std::size_t BlockBytes = 1024 * 1024;

class ByteFile {
public:
    explicit ByteFile(FileAperto& file) : Read(file), Block(new char[BlockBytes]) {}

    // Empty at the end of the file.
    Esito Next(std::string_view& bytes)
    {
        std::size_t got = 0;
        const Esito read = Read.Read(Block.get(), BlockBytes, got);
        bytes = std::string_view(Block.get(), got);
        return read;
    }

private:
    FileAperto& Read;
    std::unique_ptr<char[]> Block;
};

std::string Bytes(std::uint64_t count)
{
    return std::to_string(count) + " byte";
}

// What the first comparison found.
struct Confronto {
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

Esito Compare(FileAperto& file, Setaccio& expected, const std::function<void(double)>& compared,
              const std::function<void(std::string_view)>& seen, Confronto& result)
{
    if (const Esito sized = file.Size(result.FileSize); !sized.ok())
        return sized;
    const auto fileSize = static_cast<double>(result.FileSize);
    ByteFile actual(file);
    std::string_view want;
    std::string_view have;
    std::uint64_t offset = 0;
    std::uint64_t copyStart = 0;
    for (;;) {
        if (want.empty() && (want = expected.Next()).empty()) {
            ++result.Copies;
            result.ListSize = offset - copyStart;
            if (have.empty())
                if (const Esito read = actual.Next(have); !read.ok())
                    return read;
            // An empty list would repeat for ever.
            if (have.empty() || result.ListSize == 0) {
                result.Difference = offset;
                result.Differs = !have.empty();
                return Esito();
            }
            expected.Restart();
            copyStart = offset;
            want = expected.Next();
        }
        if (have.empty()) {
            if (const Esito read = actual.Next(have); !read.ok())
                return read;
            compared(fileSize > 0 ? std::min(1.0, static_cast<double>(offset) / fileSize) : 1);
            if (have.empty())
                break;
            if (seen)
                seen(have);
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
    return Esito();
}

// The file read again from its start, for the first fault of its form and
// the line of the first difference.
Esito Scan(SistemaFile& files, const std::string& name, std::uint64_t difference, LettoreLista& scanner,
            std::uint64_t& differenceLine)
{
    std::unique_ptr<FileAperto> file;
    if (const Esito opened = files.OpenForReading(name, false, file); !opened.ok())
        return opened;
    ByteFile actual(*file);
    std::uint64_t offset = 0;
    differenceLine = 0;
    for (std::string_view have; !scanner.Faulty();) {
        if (const Esito read = actual.Next(have); !read.ok())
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
    return Esito();
}

}  // namespace

std::string ListFileFault(SistemaFile& files, const std::string& name, Setaccio& expected,
                          const std::function<void(double)>& compared,
                          const std::function<void(std::string_view)>& seen)
{
    std::unique_ptr<FileAperto> file;
    if (const Esito opened = files.OpenForReading(name, false, file); !opened.ok())
        return opened.code() == Esito::Codice::NotFound ? "manca" : Esito::failure("non si legge", opened).text();
    Confronto comparison;
    if (const Esito status = Compare(*file, expected, compared, seen, comparison); !status.ok())
        return Esito::failure("non si legge", status).text();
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

    LettoreLista scanner;
    std::uint64_t line = 0;
    if (const Esito read = Scan(files, name, comparison.Difference, scanner, line); !read.ok())
        return Esito::failure("non si legge", read).text();
    const std::string fault = scanner.Faulty() ? "; " + scanner.FaultText() : "";
    if (comparison.Copies > 0)
        return "troppo lungo: " + lengths + fault;
    // Where the form breaks at the first byte that differs, that byte is
    // named once.
    if (scanner.Faulty() && scanner.FaultOffset() == comparison.Difference)
        return "sbagliato " + scanner.FaultText();
    const std::string where = "dal byte " + std::to_string(comparison.Difference + 1) + " (riga " +
                              std::to_string(line) + ")";
    return "sbagliato " + where + (scanner.Faulty() ? fault : ": i numeri non sono quelli del crivello");
}
