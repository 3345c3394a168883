#pragma once

#include "folder/esito.h"
#include "folder/file_nuovo.h"
#include "folder/prenotazione.h"
#include "folder/sistema_file.h"
#include "lists/element.h"
#include "numero.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The working folder: the marker, the list files, and the claims of the runs
// that work in it, in this process, in others and on other machines that
// share the folder. A file under its final name is always whole.
class Cartella {
public:
    explicit Cartella(SistemaFile& files) : Files(&files) {}

    // Claims the lowest interval that a run left unfinished, or else the one
    // after the marker, provided the marker is at most `highest`.
    Esito ClaimInterval(numero highest, Prenotazione& claim);
    // The run has written all its files: the claim goes.
    Esito Finish(Prenotazione& claim);
    // Leaves the interval after `marker` as a run that ended before finishing
    // it leaves it: the next claims take it up again, the lowest first, and
    // write its files whole.
    Esito MarkForRedo(numero marker);

    // Replaces the list file, whatever it held, by the list: a run done
    // again writes the same file.
    Esito WriteListFile(numero n, const _myElement* list, bool primeList);
    // The same in two steps, so that the writer may go on with other work
    // while the disk takes the file: the list written under a new name,
    // then put in place, durably. Nothing pending is put in place at once.
    Esito BeginListFile(numero n, const _myElement* list, bool primeList, FileNuovo& file);
    Esito PutInPlace(FileNuovo& file);
    // Appends the numbers of the prime list file to the list.
    Esito ReadPrimeFile(numero n, _myElement*& primes, _myElement*& primesTail);
    // Waits while a run of any process computes the first million. True when
    // that run ended unfinished: the first million is then still to store.
    bool WaitForFirstMillion();

    // A missing marker counts as 0.
    Esito ReadMarker(numero& value);
    Esito WriteMarker(numero value);

private:
    // Writes the file under a new name, syncs it and gives it its final
    // name in one step.
    template <class Fill>
    Esito Replace(const std::string& name, Fill fill);
    // The first step: the file under a new name.
    template <class Fill>
    Esito Begin(const std::string& name, Fill fill, FileNuovo& file);
    // The second: synced, then named.
    Esito Name(FileNuovo& file);
    Esito CreateTemporary(const std::string& finalName, std::string& name, std::unique_ptr<FileAperto>& file);
    // The record of the interval after `marker` in that generation, if no
    // record of that generation is there.
    Esito NewClaim(numero marker, std::uint64_t generation, const IdProcesso& me, Prenotazione& claim);
    // Opens the file and locks it, waiting or not. Busy while a run works
    // with it; not found when its run is done with it, as it was removed
    // or renamed away meanwhile.
    Esito LockLeftBehind(const std::string& name, bool wait, std::unique_ptr<FileAperto>& file);
    // Whether the process that the record names is provably gone. `lock`
    // is the claims' lock file, which tells the file system's time.
    Esito OwnerGone(FileAperto& record, const IdProcesso& me, FileAperto& lock, bool& gone);
    // Claims the interval whose highest generation is `generation` when
    // that record's owner is gone, by creating the next generation, which
    // only one claim can do. Nobody moves or replaces a record of another.
    Esito TakeOver(numero marker, std::uint64_t generation, const IdProcesso& me, FileAperto& lock,
                   Prenotazione& claim);
    // Claims the lowest interval left behind, if any.
    Esito TakeOverLowest(const std::vector<std::string>& names, const IdProcesso& me, FileAperto& lock,
                         Prenotazione& claim);
    // The records of the claim's interval below its generation, all dead.
    void RemoveLowerGenerations(const Prenotazione& claim);
    void RemoveDeadTemporaries(const std::vector<std::string>& names);
    // Refuses a folder that was removed, or on a mount whose locks do not
    // reach the other machines that share it.
    Esito CheckMount();

    SistemaFile* Files;
};
