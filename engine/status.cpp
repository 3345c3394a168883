#include "status.h"

#include <locale.h>
#include <string.h>

Status Status::Failure(std::string what, int error)
{
    Status status;
    status.What = std::move(what);
    status.ErrorNumber = error;
    return status;
}

Status Status::Failure(std::string what, const Status& cause)
{
    return cause.ErrorNumber != 0 ? Failure(std::move(what), cause.ErrorNumber)
                                  : Failure(std::move(what) + ": " + cause.What);
}

std::string Status::Text() const
{
    return ErrorNumber == 0 ? What : What + " (" + Reason(ErrorNumber) + ")";
}

std::string Reason(int error)
{
    // The C library's own Italian texts, which need the Italian locale.
    static const locale_t italian = newlocale(LC_ALL_MASK, "it_IT.UTF-8", locale_t{});
    if (italian != locale_t{})
        return strerror_l(error, italian);
    // Without it the library speaks English only; the error's name reads
    // the same in any language.
    const char* const name = strerrorname_np(error);
    return "errore di sistema " + (name != nullptr ? std::string(name) : std::to_string(error));
}
