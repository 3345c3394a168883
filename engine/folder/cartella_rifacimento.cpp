#include "folder/cartella.h"
#include "folder/file_names.h"
#include "folder/scheda_prenotazione.h"

Esito Cartella::MarkForRedo(numero marker)
{
    const std::string name = ClaimRecordName(marker);
    std::unique_ptr<FileAperto> record;
    const Esito created = Files->CreateNew(name, record);
    // A record already there: a run holds the interval, or one left it and
    // the next claims take it up anyway.
    if (created.code() == Esito::Codice::Exists)
        return Esito();
    if (!created.ok())
        return Esito::failure("impossibile scrivere " + name, created);
    const std::string left = LeftRecordText();
    Esito status = record->Write(left.data(), left.size());
    if (status.ok())
        status = record->Sync();
    if (status.ok())
        status = record->Close();
    if (status.ok())
        status = Files->SyncFolder();
    if (!status.ok()) {
        Files->Remove(name);
        return Esito::failure("impossibile scrivere " + name, status);
    }
    return Esito();
}
