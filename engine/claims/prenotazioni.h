#pragma once

#include "claims/prenotazione.h"
#include "claims/regola_titolare.h"
#include "claims/richieste_in_corso.h"
#include "folder/cartella.h"
#include "folder/esito.h"
#include "folder/intervallo.h"
#include "folder/sistema_file.h"
#include "numero.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What a claim may take.
struct RichiestaIntervallo {
    // The highest marker whose next interval it takes: the sieve's reach,
    // or a goal set lower.
    numero Highest;
    // Only an interval left to do again, never a new one: a repair redoes
    // what it found and no more.
    bool RedoOnly = false;
};

// The claims of this process's runs in one working folder, which runs of
// other processes and machines share. A claim holds its interval by a
// record that only one claim can create, whatever the file system's locks
// do; it reads the marker and the records' folder, never the list files,
// and waits for no other run. One object serves all the process's runs in
// the folder, from any thread, and remembers what it has seen of other
// processes' records, which the holder rule needs.
class Prenotazioni {
public:
    explicit Prenotazioni(SistemaFile& files);

    SistemaFile& Files() { return *Seam; }
    // The folder's files, written under this process's mark.
    Cartella& Folder() { return WorkFolder; }

    // Claims the lowest interval left to do again, or else the first one
    // after the marker that no run holds or wrote, of those whose marker is
    // at most the highest asked for, and moves the marker on past it. Where
    // none is left, it fails as Reached; where intervals up to the highest
    // are held by runs that nobody can tell alive or gone yet, as Pending:
    // a while later they are judged. It claims nothing either, and fails as
    // NoSpace, where the disk lacks room for the interval's files and the
    // margin. Entries that no run made are passed by: an interval they
    // block stays as it is, and `strays` says what they are.
    Esito Claim(const RichiestaIntervallo& request, Prenotazione& claim, std::vector<VoceEstranea>& strays);
    // The run has written all its files: the claim goes.
    Esito Finish(Prenotazione& claim);
    // Leaves the interval as a run that ended before finishing it leaves it,
    // so that the next claims take it up again, the lowest first, and write
    // its files whole; unless its `file` is no longer as the check found it
    // (`found`, or none), which a run that did it again meanwhile made.
    Esito MarkForRedo(const Intervallo& interval, const std::string& file, const std::optional<ImprontaFile>& found);
    // Moves the marker up to `value`, and past every interval claimed
    // beyond it, where it stands lower or is missing; it never goes back.
    // Where another process is moving it and does not let go within a few
    // seconds, it is left to that one, and Busy says so.
    Esito AdvanceMarker(numero value);
    // Removes files on their way to a final name whose writers are
    // provably gone; `left` names those that could not be removed, each
    // with why.
    Esito RemoveDeadTemporaries(const std::vector<std::string>& names, std::vector<std::string>& left);

    // Lets the records that runs of this process are making be made, for up
    // to a second, and lets no run begin another: a process about to end
    // while its runs work calls it, so as to leave no new record without
    // its text, which only the lease could tell from one a run is making.
    static void StopMakingRecords();

private:
    // The steps of a claim.
    Esito ClaimInFolder(const RichiestaIntervallo& request, Prenotazione& claim, std::vector<VoceEstranea>& strays);
    Esito Ready();
    Esito ReadMarkerToClaim(numero& marker);
    Esito TakeOverLowest(const RichiesteInCorso& records, const Intervallo& highest, Prenotazione& claim);
    Esito TakeOver(const Intervallo& interval, const RichiesteInCorso& records, const IntervalloRichiesto& claimed,
                   Prenotazione& claim);
    Esito ClaimNext(numero marker, const RichiesteInCorso& records, const Intervallo& highest, Prenotazione& claim,
                    std::vector<VoceEstranea>& strays);
    Esito ClaimNew(const Intervallo& interval, const RichiesteInCorso& records, Prenotazione& claim);
    Esito PassTaken(numero marker, const RichiesteInCorso& records);
    // The record of the interval in that generation, where none is there.
    Esito NewClaim(const Intervallo& interval, std::uint64_t generation, Prenotazione& claim);
    // Whether a run holds or wrote the interval, or a stray blocks it,
    // which `stray` then names; by the records as a claim just listed
    // them, where given, and a record made since, which a run just made.
    Esito Taken(const Intervallo& interval, const RichiesteInCorso* records, bool& taken, VoceEstranea& stray);
    // The lowest interval from `from` on that nobody holds or wrote, found
    // in steps that double while the intervals are taken, up to the one
    // after the sieve's reach; past those that strays block, where asked
    // to, which a claim passes by.
    Esito FirstFree(const Intervallo& from, const RichiesteInCorso* records, bool passStrays, Intervallo& free,
                    std::vector<VoceEstranea>& strays);
    // A record under its name, its lock held and its text written, where
    // nothing stands under that name yet.
    Esito NewRecord(const std::string& name, const std::string& text, std::unique_ptr<FileAperto>& record);
    // As AdvanceMarker, by the records a claim just listed, where given.
    Esito MoveMarker(numero value, const RichiesteInCorso* records);
    Esito CheckRoom(const Intervallo& interval);
    Esito CheckMount();
    void RemoveRecords(const Prenotazione& claim);

    SistemaFile* Seam;
    // Who this process is, and whether it could tell.
    IdProcesso Me;
    Esito Known;
    Cartella WorkFolder;
    Osservatore Watch;
    // Whether the folder's mount was found fit for claims.
    std::once_flag MountChecked;
    // Whether the records' folder was there at a claim, or made by one.
    std::atomic<bool> RecordsFolderMade{false};
    Esito MountFit;
    // Since when, by the monotonic clock, the marker's lock has been seen
    // held by another without a pause: past a few seconds nobody here waits
    // for it any longer.
    std::atomic<std::chrono::steady_clock::rep> LockBusySince{0};
};
