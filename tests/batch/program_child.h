#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// In bytes; 0 for none.
struct ChildLimits {
    // Of the program's address space.
    std::uint64_t Memory = 0;
    // Of any file it writes.
    std::uint64_t FileSize = 0;
};

// The program run as a child process that works in a folder, with no
// display in its environment, its output collected as it comes.
class ProgramChild {
public:
    // On a terminal, standard output and standard error share it. Closed:
    // standard input, output and error, as cron or a careless script may
    // start a program, and nothing to read. Full: standard output on
    // /dev/full, standard error read.
    enum class Output { Pipes, Terminal, Closed, Full };
    using Limits = ChildLimits;

    ProgramChild(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                 Output output = Output::Pipes, Limits limits = {});
    ~ProgramChild();
    ProgramChild(const ProgramChild&) = delete;
    ProgramChild& operator=(const ProgramChild&) = delete;

    // Enough for a few intervals in the slowest build on a busy machine, and
    // well within the time ctest gives a test: a program that hangs fails
    // the test with a message that says what it waited for.
    static constexpr std::chrono::seconds GiveUp{120};

    // Reads standard error until it holds the text; false when the program
    // ended or `giveUp` passed first.
    bool WaitForError(const std::string& text, std::chrono::seconds giveUp = GiveUp);
    void Signal(int signal);
    pid_t Id() const { return Pid; }
    // Stops reading standard error, as a pipe's reader that goes away.
    void CloseError();
    // Reads the rest of the output; the exit status, or -1 when the program
    // did not exit by itself. Throws when it has not ended within `giveUp`.
    int Wait(std::chrono::seconds giveUp = GiveUp);

    std::string Out;
    std::string Err;

private:
    // False once there is nothing more to read.
    bool ReadSome(int timeoutMilliseconds);

    // The command line, for the messages.
    std::string Command;
    pid_t Pid = -1;
    int OutPipe = -1;
    int ErrPipe = -1;
};

// What a terminal shows after the bytes: carriage returns go back to the
// line's start and overwrite, line feeds start a new line, ESC [ K clears to
// the line's end; trailing blanks dropped.
std::vector<std::string> Screen(const std::string& bytes);
