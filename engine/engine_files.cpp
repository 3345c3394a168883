/*
 * Turns text lines into numbers and number lists back into text. ReadLine delivers a line, which
 * ParseField walks field by field through a position the caller keeps. In the other direction
 * WriteListFile formats nodes with FormatNumber into a block and hands filled blocks to WriteAll.
 */
#include "engine_files.h"

#include "stringa.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

bool ReadLine(std::istream& in, char (&line)[LineBound])
{
    in.getline(line, LineBound);
    // A full buffer also sets failbit; clearing it lets the next call go on with the rest of the
    // line.
    if (in.fail() && !in.bad() && !in.eof() && in.gcount() == LineBound - 1)
        in.clear();
    else if (in.fail())
        return false;
    const std::size_t length = std::strlen(line);
    if (length > 0 && line[length - 1] == '\r')
        line[length - 1] = '\0';
    return true;
}

bool ParseField(const char* line, int& position, numero& number, char& ending)
{
    number = 0;
    bool fits = true;
    // After an overflow the remaining characters are still skipped, so the next field starts in
    // the right place. An empty field gives 0, and "1x3" gives 103.
    for (; line[position] != '\t' && line[position] != '\0'; ++position) {
        const char c = line[position];
        if (fits)
            fits = number.pushDigit(c >= '0' && c <= '9' ? c - '0' : 0);
    }
    ending = line[position];
    // Steps past a '\0' too, so the caller must stop once ending is '\0'.
    ++position;
    return fits;
}

char* FormatNumber(char* out, numero v)
{
    if (v.high == 0)
        return std::to_chars(out, out + 12, v.low).ptr;
    out = std::to_chars(out, out + 12, v.high).ptr;
    // The sign went out with high, so low is written without one.
    const int magnitude = v.low < 0 ? -v.low : v.low;
    // One zero per missing digit of low: with a limbBase of 100000000, a magnitude of 42 gets six
    // and 0 gets seven.
    for (int w = magnitude == 0 ? 1 : magnitude; w < numero::limbBase / 10; w *= 10)
        *out++ = '0';
    return std::to_chars(out, out + 12, magnitude).ptr;
}

namespace {

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

bool WriteListFile(numero n, const _myElement* list, bool primeList)
{
    stringa name = stringa(primeList ? "numeriPrimi" : "Zorlanda") + n.toText() + stringa(".txt");
    const int fd = open(name.text(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // Runs of this and other processes may append to the same file (a marker
    // set back, the first million computed again): one write at a time.
    flock(fd, LOCK_EX);

    char block[64 * 1024];
    constexpr std::size_t roomForOne = 32;
    std::size_t used = 0;
    bool ok = true;
    int count = 0;
    for (const _myElement* node = list; node != nullptr && ok; node = node->Next) {
        char* end = FormatNumber(block + used, node->Value);
        *end++ = '\t';
        if (++count % 10 == 0) {
            *end++ = '\r';
            *end++ = '\n';
        }
        used = static_cast<std::size_t>(end - block);
        // Flushing here leaves at least 32 bytes free for the next number and its separators.
        if (used > sizeof block - roomForOne) {
            ok = WriteAll(fd, block, used);
            used = 0;
        }
    }
    ok = ok && WriteAll(fd, block, used);
    // A failed close reports a write the system could not finish.
    return close(fd) == 0 && ok;
}
