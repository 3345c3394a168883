#pragma once

#include "claims/prenotazioni.h"
#include "folder/cartella.h"
#include "lists/element.h"
#include "numero.h"
#include "run/proprietario.h"
#include "sieve/primi_lontani.h"
#include "sizes/sizes.h"

#include <memory>
#include <string>

// The engine of one worker run: claims an interval through the working
// folder, puts the primes of the first million in place, sieves the interval
// page by page and writes its non-primes.
class Crivello {
public:
    bool PrimesReady = false;
    _myElement* Primes = nullptr;
    _myElement* PrimesTail = nullptr;
    _myElement* NonPrimes = nullptr;
    _myElement* NonPrimesTail = nullptr;
    // The primes past the list's, for an interval beyond its reach: the
    // process's table, as long as the run needed when it got it.
    std::shared_ptr<const PrimiLontani> Far;
    numero LastClaimed;
    numero PageStart;
    numero PageEnd;
    numero IntervalStart;
    numero IntervalEnd;
    Proprietario* Owner = nullptr;
    numero Progress;
    // The claims of the process's runs in the folder, and its files.
    Prenotazioni& Claims;
    Cartella& WorkFolder;
    // The interval this run holds while it works.
    Prenotazione Claimed;
    // The highest marker whose next interval the run may claim: the sieve's
    // reach, or a goal that a batch sets lower.
    numero Highest = LastSievableMarker();
    // Only an interval left to do again, as a repair asks.
    bool RedoOnly = false;
    // The run claimed nothing, as no interval is left up to a goal below the
    // sieve's reach, or none to do again: no failure, and nothing said to
    // the owner.
    bool GoalReached = false;
    // The run claimed nothing yet: intervals up to the goal are held by runs
    // that nobody can tell alive or gone so far. A claim a while later
    // tells.
    bool Pending = false;

    explicit Crivello(Prenotazioni& claims) : Claims(claims), WorkFolder(claims.Folder()) {}
    ~Crivello() { ReleaseLists(); }
    Crivello(const Crivello&) = delete;
    Crivello& operator=(const Crivello&) = delete;

    void SetOwner(Proprietario* owner) { Owner = owner; }
    numero GetIntervalStart() const { return IntervalStart; }
    numero GetIntervalEnd() const { return IntervalEnd; }
    numero GetProgress() const { return Progress; }

    // True when the interval's files are written whole. A run that fails
    // says why, and its interval is done again by a later run; a run that
    // finds its goal reached says nothing.
    bool Run();
    // The same in two steps, so that the caller may start the next run
    // while the disk takes this one's file: the interval claimed, sieved and
    // written under a new name; then the file put in place and the claim
    // let go. A run that fails in either step says why.
    bool Start(FileNuovo& file);
    bool Complete(FileNuovo& file);
    // Fails when the first million's files could not be written.
    Esito Bootstrap();

private:
    bool ClaimAndSieve(FileNuovo& file);
    // Lets everything go and says that memory ran out.
    void OutOfMemory(FileNuovo& file);
    // The run's interval, page by page: its non-primes go to first..last.
    void SieveInterval(_myElement*& first, _myElement*& last);
    void ComputePrimes(numero limit, bool firstMillion);
    bool PrimesCover(numero limit) const;
    // Takes the far primes up to the root of the run's reach, if the list
    // falls short of it.
    void TakeFarPrimes();
    bool IsComposite(numero value) const;
    void Complain(const std::string& text) const;
    void Unfinished(const Esito& failure) const;
    void ReleaseLists();
};

// The claims of the process's runs in the folder it was started in, opened
// at the first call for all of them, wherever the process's current folder
// goes afterwards.
Esito StartFolder(Prenotazioni*& claims);

// Thread entry of a worker run in the folder the process was started in;
// the argument is the run's Proprietario.
void WorkerEntry(void* owner);
