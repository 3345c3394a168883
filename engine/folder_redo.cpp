#include "file_names.h"
#include "folder.h"
#include "page_sieve.h"

#include <cerrno>

Status Folder::MarkForRedo(numero marker)
{
    const std::string name = ClaimRecordName(marker);
    int fd = -1;
    const Status created = Files->CreateNew(name, fd);
    // A record already there: a run holds the interval, or one left it and
    // the next claims take it up anyway.
    if (!created.ok() && created.Error() == EEXIST)
        return Status();
    if (!created.ok())
        return Status::Failure("impossibile scrivere " + name, created);
    File record(*Files, fd);
    // The run that takes it over writes each of its files from the first
    // byte, not after what a damaged file holds.
    std::string lines;
    if (marker < numero(IntervalSize))
        lines += ListFileName(numero(0), true) + "\t0\n" + ListFileName(numero(0), false) + "\t0\n";
    if (!(marker == numero(0)))
        lines += ListFileName(marker + numero(1), false) + "\t0\n";
    Status status = Files->Write(fd, lines.data(), lines.size());
    if (status.ok())
        status = Files->Sync(fd);
    if (status.ok())
        status = record.Close();
    if (status.ok())
        status = Files->SyncFolder();
    if (!status.ok()) {
        Files->Remove(name);
        return Status::Failure("impossibile scrivere " + name, status);
    }
    return Status();
}
