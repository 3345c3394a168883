#include "stringa.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int roomFor(int n)
{
    return n > 50 ? n : 50;
}

char* copyOf(const char* t)
{
    const std::size_t n = std::strlen(t);
    char* b = new char[n + 1];
    std::memcpy(b, t, n + 1);
    return b;
}

int lengthOf(const char* t)
{
    return static_cast<int>(std::strlen(t));
}

}  // namespace

stringa::stringa() : buf(new char[1]{'\0'}), num(0), cap(50) {}

stringa::stringa(int n) : buf(new char[n + 1]{'\0'}), num(n), cap(n) {}

stringa::stringa(const stringa& s) : buf(copyOf(s.buf)), num(s.num), cap(s.cap) {}

stringa::stringa(const char* t) : buf(copyOf(t)), num(lengthOf(t)), cap(roomFor(num)) {}

stringa::stringa(char ch) : buf(new char[2]{ch, '\0'}), num(1), cap(50) {}

stringa::~stringa()
{
    delete[] buf;
}

stringa& stringa::operator=(const stringa& s)
{
    if (this == &s)
        return *this;
    char* b = copyOf(s.buf);
    delete[] buf;
    buf = b;
    num = s.num;
    cap = s.cap;
    return *this;
}

stringa operator+(const stringa& a, const stringa& b)
{
    const int lengthA = lengthOf(a.buf);
    stringa joined(lengthA + lengthOf(b.buf));
    std::strcpy(joined.buf, a.buf);
    std::strcpy(joined.buf + lengthA, b.buf);
    return joined;
}

stringa& stringa::operator+=(const stringa& b)
{
    *this = *this + b;
    return *this;
}

char* stringa::text()
{
    reserve(cap);
    return buf;
}

void stringa::reserve(int n)
{
    if (n < num)
        return;
    // The recorded length can exceed the text (a copy of a reserved string),
    // so copy no more than the text and no more than the new room.
    const int kept = std::min(lengthOf(buf), n);
    char* b = new char[n + 1];
    std::memcpy(b, buf, static_cast<std::size_t>(kept));
    b[kept] = '\0';
    delete[] buf;
    buf = b;
    num = n;
    cap = roomFor(n);
}

char* stringa::at(int ind)
{
    num = lengthOf(buf);
    assert(ind>=0 && ind<=num);
    return buf + ind;
}

int stringa::compareAt(const stringa& other, int from, int count) const
{
    const char* mine = buf + std::min(std::max(from, 0), lengthOf(buf));
    for (int i = 0; i < count; ++i) {
        const unsigned char a = static_cast<unsigned char>(mine[i]);
        const unsigned char b = static_cast<unsigned char>(other.buf[i]);
        if (a == '\0' && b == '\0')
            return 0;
        if (a == '\0' || (b != '\0' && a < b))
            return -1;
        if (b == '\0' || a > b)
            return 1;
    }
    return 0;
}

bool stringa::contains(char ch) const
{
    return ch != '\0' && std::strchr(buf, ch) != nullptr;
}

double stringa::asDouble(bool& leftover) const
{
    char* end = nullptr;
    const double value = std::strtod(buf, &end);
    leftover = *end != '\0';
    return value;
}

void stringa::replaceAll(stringa old, stringa by)
{
    const std::string from = old.buf;
    if (from.empty())
        return;
    std::string t = buf;
    // The search resumes after each replacement, so a replacement that holds
    // the old text is not replaced again.
    for (std::size_t at = t.find(from); at != std::string::npos; at = t.find(from, at + std::strlen(by.buf))) {
        t.replace(at, from.size(), by.buf);
    }
    *this = stringa(t.c_str());
}

void stringa::resize(int n)
{
    const int length = lengthOf(buf);
    if (n <= num) {
        if (n >= 0 && n < length)
            buf[n] = '\0';
    } else {
        const int kept = std::min(num, length);
        char* b = new char[n + 1];
        std::memcpy(b, buf, static_cast<std::size_t>(kept));
        std::memset(b + kept, ' ', static_cast<std::size_t>(n - kept));
        b[n] = '\0';
        delete[] buf;
        buf = b;
    }
    num = n;
    cap = roomFor(n);
}

bool stringa::find(stringa pattern, int* where) const
{
    if (pattern.buf[0] == '\0')
        return false;
    const char* found = std::strstr(buf, pattern.buf);
    if (found == nullptr)
        return false;
    if (where != nullptr)
        *where = static_cast<int>(found - buf);
    return true;
}

char* stringa::toUpper()
{
    for (char* c = buf; *c != '\0'; ++c)
        *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    return buf;
}

char* stringa::toLower()
{
    for (char* c = buf; *c != '\0'; ++c)
        *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return buf;
}

void stringa::assignSubstring(const stringa& src, int from, int to)
{
    const int length = lengthOf(src.buf);
    from = std::max(from, 0);
    to = std::min(to, length - 1);
    if (from > to) {
        *this = stringa();
        return;
    }
    *this = stringa(std::string(src.buf + from, static_cast<std::size_t>(to - from + 1)).c_str());
}

void stringa::assignUpTo(const stringa& src, int from, char delimiter)
{
    const int length = lengthOf(src.buf);
    if (from < 0 || from >= length) {
        *this = stringa();
        return;
    }
    // Without the delimiter the rest of the text is taken.
    const char* start = src.buf + from;
    const char* end = std::strchr(start, delimiter);
    const std::size_t n = end != nullptr ? static_cast<std::size_t>(end - start) + 1 : std::strlen(start);
    *this = stringa(std::string(start, n).c_str());
}

bool operator<(const stringa& a, const stringa& b)
{
    return std::strcmp(a.buf, b.buf) < 0;
}

bool operator>(const stringa& a, const stringa& b)
{
    return std::strcmp(a.buf, b.buf) > 0;
}

bool operator==(const stringa& a, const stringa& b)
{
    return std::strcmp(a.buf, b.buf) == 0;
}
