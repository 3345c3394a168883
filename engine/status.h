#pragma once

#include <string>

// The outcome of an operation on the working folder: success, or what
// failed, said for the user, with the system's error number when there is
// one.
class Status {
public:
    Status() = default;
    // `what` says what could not be done: "impossibile scrivere ultimo.txt".
    static Status Failure(std::string what, int error = 0);
    // The failure of a call, said in terms of what could not be done.
    static Status Failure(std::string what, const Status& cause);

    bool ok() const { return What.empty(); }
    int Error() const { return ErrorNumber; }
    // What failed and why, in one line.
    std::string Text() const;

private:
    std::string What;
    int ErrorNumber = 0;
};

// The system's error number as the program's users read it: the C
// library's Italian text.
std::string Reason(int error);
