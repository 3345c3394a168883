#include "status.h"

#include <cerrno>
#include <cstring>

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
    switch (error) {
    case ENOSPC:
        return "spazio su disco esaurito";
    case EDQUOT:
        return "quota del disco esaurita";
    case EACCES:
    case EPERM:
        return "permesso negato";
    case EROFS:
        return "cartella di sola lettura";
    case ENOENT:
        return "file inesistente";
    case EISDIR:
        return "e' una cartella";
    case ELOOP:
        return "e' un collegamento simbolico";
    case EIO:
        return "errore di lettura o scrittura sul disco";
    case ENOLCK:
        return "blocchi non disponibili";
    case EMFILE:
    case ENFILE:
        return "troppi file aperti";
    default:
        return std::strerror(error);
    }
}
