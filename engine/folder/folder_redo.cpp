#include "folder/claim_record.h"
#include "folder/file_names.h"
#include "folder/folder.h"

Status Folder::MarkForRedo(numero marker)
{
    const std::string name = ClaimRecordName(marker);
    std::unique_ptr<File> record;
    const Status created = Files->CreateNew(name, record);
    // A record already there: a run holds the interval, or one left it and
    // the next claims take it up anyway.
    if (created.code() == Status::Code::exists)
        return Status();
    if (!created.ok())
        return Status::Failure("impossibile scrivere " + name, created);
    const std::string left = LeftRecordText();
    Status status = record->Write(left.data(), left.size());
    if (status.ok())
        status = record->Sync();
    if (status.ok())
        status = record->Close();
    if (status.ok())
        status = Files->SyncFolder();
    if (!status.ok()) {
        Files->Remove(name);
        return Status::Failure("impossibile scrivere " + name, status);
    }
    return Status();
}
