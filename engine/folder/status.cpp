#include "folder/status.h"

#include <locale.h>
#include <string.h>

Status Status::Failure(std::string what, Code code, int error)
{
    Status status;
    status.What = std::move(what);
    status.Kind = code == Code::ok ? Code::failed : code;
    status.ErrorNumber = error;
    return status;
}

Status Status::Failure(std::string what, const Status& cause)
{
    if (cause.ErrorNumber != 0 || cause.Kind == Code::notRegular)
        return Failure(std::move(what), cause.Kind, cause.ErrorNumber);
    return Failure(std::move(what) + ": " + cause.What, cause.Kind);
}

std::string Status::Text() const
{
    // Said the same of a folder, a FIFO or a link: the system's own texts
    // for those speak of other things.
    if (Kind == Code::notRegular)
        return What + " (non e' un file regolare)";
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
