#include "folder/esito.h"

#include <errno.h>
#include <locale.h>
#include <string.h>

Esito Esito::failure(std::string what, Codice code, int error)
{
    Esito status;
    status.what = std::move(what);
    status.kind = code == Codice::Ok ? Codice::Failed : code;
    status.errorNumber = error;
    return status;
}

Esito Esito::callFailure(std::string call, Codice code, int error)
{
    Esito status = failure(std::move(call), code, error);
    status.ofCall = true;
    return status;
}

Esito Esito::failure(std::string what, const Esito& cause)
{
    // A cause that says the same, or the same and more, is one operation
    // told again on the way up.
    const bool told = cause.what.starts_with(what) &&
                      (cause.what.size() == what.size() || cause.what.compare(what.size(), 2, ": ") == 0);
    if (!cause.ofCall)
        what = told ? cause.what : what + ": " + cause.what;
    return failure(std::move(what), cause.kind, cause.errorNumber);
}

std::string Esito::text() const
{
    // Said the same of a folder, a FIFO or a link: the system's own texts
    // for those speak of other things.
    if (kind == Codice::NotRegular)
        return what + " (non è un file regolare)";
    if (kind == Codice::NoMemory)
        return what + " (memoria insufficiente)";
    return errorNumber == 0 ? what : what + " (" + Reason(errorNumber) + ")";
}

std::string Reason(int error)
{
    // The C library's own Italian texts, which need the Italian locale.
    static const locale_t italian = newlocale(LC_ALL_MASK, "it_IT.UTF-8", locale_t{});
    return Reason(error, italian);
}

std::string Reason(int error, locale_t italian)
{
    // The system's words do not say which limit, nor how to raise it.
    const std::string limit = error == EFBIG ? ": il limite di dimensione dei file del processo, ulimit -f" : "";
    if (italian != locale_t{})
        return strerror_l(error, italian) + limit;
    // Without it the library speaks English only; the error's name reads
    // the same in any language, and the user learns how to get the texts.
    const char* const name = strerrorname_np(error);
    return "errore di sistema " + (name != nullptr ? std::string(name) : std::to_string(error)) + limit +
           "; per il testo in italiano: dpkg-reconfigure locales, it_IT.UTF-8";
}
