#include "crivello.h"
#include "engine_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

namespace {

const char* const markerName = "ultimo.txt";
const char* const markerDraft = "ultimo.txt.nuovo";

}  // namespace

bool Crivello::ReadMarker()
{
    LastClaimed = 0;
    std::ifstream in(markerName);
    if (!in)
        return true;
    char line[LineBound] = "";
    ReadLine(in, line);
    int position = 0;
    char ending = '\0';
    return ParseField(line, position, LastClaimed, ending);
}

bool Crivello::WriteMarker(numero value)
{
    // A new file renamed over the old one: a process stopped at any moment
    // leaves either the old marker or the new one, never a part of it.
    const int fd = open(markerDraft, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    char text[32];
    const char* end = FormatNumber(text, value);
    const auto size = static_cast<ssize_t>(end - text);
    bool ok = write(fd, text, static_cast<std::size_t>(size)) == size;
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(markerDraft, markerName) == 0;
    if (!ok) {
        const int failure = errno;
        std::remove(markerDraft);
        errno = failure;
    }
    return ok;
}
