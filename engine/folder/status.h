#pragma once

#include <string>

// The outcome of an operation on the working folder: success, or what
// failed, said for the user, with what kind of failure it was and the
// system's error number when there is one.
class Status {
public:
    // The kinds of failure that callers tell apart; any other is `failed`.
    // `stale` is an open file that another client of a shared file system
    // removed or replaced meanwhile: its name, opened again, holds whatever
    // is there now.
    enum class Code { ok, notFound, exists, busy, notRegular, noSpace, stale, failed };

    Status() = default;
    // `what` says what could not be done: "impossibile scrivere ultimo.txt".
    static Status Failure(std::string what, Code code = Code::failed, int error = 0);
    // The failure of a call, said in terms of what could not be done.
    static Status Failure(std::string what, const Status& cause);

    bool ok() const { return Kind == Code::ok; }
    Code code() const { return Kind; }
    // What failed and why, in one line.
    std::string Text() const;

private:
    std::string What;
    Code Kind = Code::ok;
    int ErrorNumber = 0;
};

// Whether an open file went before it was read: removed or replaced by
// another client, as the file system may say either way.
inline bool Went(const Status& status)
{
    return status.code() == Status::Code::stale || status.code() == Status::Code::notFound;
}

// The system's error number as the program's users read it: the C
// library's Italian text.
std::string Reason(int error);
