/*
 * Turns a log of tab-separated lines into RecordedCalls, in the log's order. ReadCallLog splits
 * each line and throws on one without ten fields. It also numbers the inodes, which works only in
 * line order, as each creation raises the count that later lines use.
 */
#include "call_log.h"

#include <fcntl.h>

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace {

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream text(line);
    for (std::string field; std::getline(text, field, '\t');)
        fields.push_back(field);
    return fields;
}

// The shim's \xHH back into bytes.
std::string Unescaped(const std::string& text)
{
    std::string bytes;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\\' && at + 3 < text.size() && text[at + 1] == 'x') {
            bytes.push_back(static_cast<char>(std::stoi(text.substr(at + 2, 2), nullptr, 16)));
            at += 3;
        } else {
            bytes.push_back(text[at]);
        }
    }
    return bytes;
}

}  // namespace

std::vector<RecordedCall> ReadCallLog(const std::string& path)
{
    std::ifstream log(path);
    if (!log)
        throw std::runtime_error("no log of the program's calls at " + path);
    std::vector<RecordedCall> calls;
    // How many files each inode has stood for so far.
    std::map<std::string, int> files;
    for (std::string line; std::getline(log, line);) {
        const std::vector<std::string> f = Fields(line);
        if (f.size() != 10)
            throw std::runtime_error("a line of the log of the program's calls without its ten fields: " + line);
        RecordedCall call{std::stoull(f[0]), std::stoull(f[1]), f[2], f[3], std::stoll(f[4]), std::stoi(f[5]),
                          f[7], f[8], f[9] == "-" ? "" : f[9]};
        const unsigned long flags = call.Name == "open" && call.Succeeded() ? std::stoul(call.Other, nullptr, 16) : 0;
        // O_TMPFILE includes the bit of O_DIRECTORY, so all its bits must match, or opening a
        // folder would count as making a file.
        const bool created = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
        if (call.File == "-") {
            call.File.clear();
        } else {
            // Inode 77 becomes 77#0 until an open creates a file on it, then 77#1, and 77#2 after
            // the next such open.
            const int made = created ? ++files[call.File] : files[call.File];
            call.File += "#" + std::to_string(made);
        }
        // Done after the split into fields, so that an escaped tab among the bytes cannot divide
        // the line.
        if (call.Name == "write" || call.Name == "pwrite")
            call.Other = Unescaped(call.Other);
        calls.push_back(std::move(call));
    }
    return calls;
}
