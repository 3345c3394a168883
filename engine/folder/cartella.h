#pragma once

#include "folder/esito.h"
#include "folder/file_nuovo.h"
#include "folder/prenotazione.h"
#include "folder/sistema_file.h"
#include "lists/element.h"
#include "numero.h"

#include <chrono>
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
    // after the marker, of those whose marker is at most `highest`: where
    // none is left, it fails as Reached. It claims nothing either, and fails
    // as NoSpace, where the folder's file system lacks room for the
    // interval's files and the margin. Entries that no run made are passed
    // by: an interval they block is left as it is, and PassedBy says what
    // they are.
    Esito ClaimInterval(numero highest, Prenotazione& claim);
    // What the last claim passed by, one line each.
    const std::vector<std::string>& PassedBy() const { return InTheWay; }
    // The run has written all its files: the claim goes.
    Esito Finish(Prenotazione& claim);
    // Leaves the interval after `marker` as a run that ended before finishing
    // it leaves it: the next claims take it up again, the lowest first, and
    // write its files whole.
    Esito MarkForRedo(numero marker);
    // Moves the marker up to `value` where it stands lower or is missing.
    Esito RestoreMarker(numero value);
    // Removes what writers that are provably gone left on its way to a
    // final name.
    Esito RemoveDeadTemporaries();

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
    // Lets the records that runs of this process are making be made, for up
    // to a second, and lets no run begin another: a process about to end
    // while its runs work calls it, so as to leave no new record without
    // its text, which only the lease could tell from one a run is making.
    static void StopMakingRecords();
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
    // A record under its name whole, its text written and its lock held, if
    // nothing is under that name yet.
    Esito NewRecord(const std::string& name, const std::string& text, std::unique_ptr<FileAperto>& record);
    // The record of the interval after `marker` in that generation, if no
    // record of that generation is there.
    Esito NewClaim(numero marker, std::uint64_t generation, const IdProcesso& me, Prenotazione& claim);
    // Opens the file and locks it, waiting or not. Busy while a run works
    // with it; not found when its run is done with it, as it was removed
    // or renamed away meanwhile.
    Esito LockLeftBehind(const std::string& name, bool wait, std::unique_ptr<FileAperto>& file);
    // Claims the interval after `marker` when the run of its highest record
    // is gone, by creating the next generation, which only one claim can
    // do. Nobody moves or replaces a record of another.
    Esito TakeOver(numero marker, const std::vector<std::uint64_t>& generations, const IdProcesso& me,
                   std::chrono::system_clock::time_point now, Prenotazione& claim);
    // The records of the claim's interval below its generation, all dead.
    void RemoveLowerGenerations(const Prenotazione& claim);
    // Refuses a folder that was removed, or on a mount whose locks do not
    // reach the other machines that share it.
    Esito CheckMount();
    // The claims' lock file, open and locked; none where an entry that is
    // no regular file stands under its name.
    Esito LockClaims(std::unique_ptr<FileAperto>& lock);
    // This process, and the mark it gives the files it writes.
    Esito Me(IdProcesso& me);

    SistemaFile* Files;
    std::vector<std::string> InTheWay;
    std::string Writer;
};
