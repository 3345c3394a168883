#include "folder/cartella.h"
#include "folder/file_names.h"
#include "folder/scheda_prenotazione.h"

Esito Cartella::MarkForRedo(numero marker)
{
    IdProcesso me;
    if (const Esito known = Me(me); !known.ok())
        return known;
    const std::string name = ClaimRecordName(marker);
    std::unique_ptr<FileAperto> record;
    // Made whole, as a claim makes its record, so that no record is ever
    // seen half written.
    const Esito made = NewRecord(name, LeftRecordText(me), record);
    // A record already there: a run holds the interval, or one left it and
    // the next claims take it up anyway.
    if (made.code() == Esito::Codice::Exists)
        return Esito();
    if (!made.ok())
        return made;
    Esito status = record->Sync();
    if (status.ok())
        status = Files->SyncFolder("");
    if (!status.ok()) {
        Files->Remove(name);
        return Esito::failure("impossibile scrivere " + name, status);
    }
    return Esito();
}

Esito Cartella::RestoreMarker(numero value)
{
    std::unique_ptr<FileAperto> lock;
    if (const Esito locked = LockClaims(lock); !locked.ok())
        return locked;
    // Claims may have moved it on meanwhile; it never goes back.
    numero marker;
    if (const Esito read = ReadMarker(marker); !read.ok() || marker >= value)
        return read;
    const Esito written = WriteMarker(value);
    return written.ok() ? Files->SyncFolder("") : written;
}
