#pragma once

#include <locale.h>

#include <string>

// The outcome of an operation on the working folder: success, or what
// failed, said for the user, with what kind of failure it was and the
// system's error number when there is one.
class Esito {
public:
    // The kinds of failure that callers tell apart; any other is `Failed`.
    // `Stale` is an open file that another client of a shared file system
    // removed or replaced meanwhile: its name, opened again, holds whatever
    // is there now. `NoMemory` is the process's lack of memory, never the
    // folder's fault. `Reached` is a claim that found no interval left up to
    // the highest marker it was given, `Pending` one that found none yet, as
    // runs that nobody can tell alive or gone so far hold those left.
    enum class Codice {
        Ok,
        NotFound,
        Exists,
        Busy,
        NotRegular,
        NoSpace,
        Stale,
        NoMemory,
        Unsupported,
        Reached,
        Pending,
        Failed
    };

    Esito() = default;
    // `what` says what could not be done: "impossibile scrivere ultimo.txt".
    static Esito failure(std::string what, Codice code = Codice::Failed, int error = 0);
    // The failure of a system call, named by the call: a name that says
    // nothing to the user, and gives way to the words of what failed by it.
    static Esito callFailure(std::string call, Codice code, int error = 0);
    // The failure of an operation by its cause, said in terms of what could
    // not be done, then of each cause's own words down the chain, the
    // innermost cause's kind and reason last: "impossibile scrivere
    // ultimo.txt: nessun nome libero per un file nuovo".
    static Esito failure(std::string what, const Esito& cause);

    bool ok() const { return kind == Codice::Ok; }
    Codice code() const { return kind; }
    // what failed and why, in one line.
    std::string text() const;

private:
    std::string what;
    Codice kind = Codice::Ok;
    int errorNumber = 0;
    // Whether `what` only names the system call that failed.
    bool ofCall = false;
};

// Whether an open file went before it was read: removed or replaced by
// another client, as the file system may say either way.
inline bool Went(const Esito& status)
{
    return status.code() == Esito::Codice::Stale || status.code() == Esito::Codice::NotFound;
}

// Tries again where a try found a file gone under it, removed or replaced by
// another client: the name then holds whatever stands there now. `attempt`
// is given the try's number; `tries` bounds them, for a file that others
// replace often.
template <class Attempt>
Esito RetryIfWent(Attempt attempt, int tries = 2)
{
    Esito status = attempt(0);
    for (int again = 1; again < tries && Went(status); ++again)
        status = attempt(again);
    return status;
}

// The system's error number as the program's users read it: the C
// library's Italian text.
std::string Reason(int error);
// The same in the C library's texts of `italian`, or by the error's name
// where there is no such locale (`locale_t{}`).
std::string Reason(int error, locale_t italian);
