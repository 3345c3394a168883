#pragma once

#include <string>

// Where the program's results go, and whether they got there.

// Opens standard input, output and error on /dev/null where they were closed
// when the process started, before the program opens anything else, so that
// no file it opens later takes their numbers and receives what is meant for
// them; remembers which ones were closed.
void OpenStandardStreams();

// Part of a command's result, on standard output, at once.
void WriteResult(const std::string& text);

// The command's exit status once its result is out: where any of it could
// not be written (standard output closed when the program started, a full
// disk, a reader gone), one line on standard error says so and the status
// is not 0. A command with no result to write needs no standard output.
int ResultStatus(int status);
