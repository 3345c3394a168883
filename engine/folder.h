#pragma once

#include "element.h"
#include "file_system.h"
#include "numero.h"
#include "status.h"

#include <memory>
#include <string>
#include <vector>

// An interval held by a run. Its record in the folder stays locked for as
// long as the run lives; a record that nobody locks is an interval that a
// run left unfinished, to be done again.
class Claim {
public:
    // The interval runs from Marker + 1 to Marker + IntervalSize.
    numero Marker;
    // Taken over from a run that ended before finishing it.
    bool Redone = false;

private:
    friend class Folder;
    std::string RecordName;
    std::unique_ptr<File> Record;
};

// The working folder: the marker, the list files, and the claims of the runs
// that work in it, in this process, in others and on other machines that
// share the folder. A file under its final name is always whole.
class Folder {
public:
    explicit Folder(FileSystem& files) : Files(&files) {}

    // Claims the lowest interval that a run left unfinished, or else the one
    // after the marker, provided the marker is at most `highest`.
    Status ClaimInterval(numero highest, Claim& claim);
    // The run has written all its files: the claim goes.
    Status Finish(Claim& claim);
    // Leaves the interval after `marker` as a run that ended before finishing
    // it leaves it: the next claims take it up again, the lowest first, and
    // write its files whole.
    Status MarkForRedo(numero marker);

    // Replaces the list file, whatever it held, by the list: a run done
    // again writes the same file.
    Status WriteListFile(numero n, const _myElement* list, bool primeList);
    // Appends the numbers of the prime list file to the list.
    Status ReadPrimeFile(numero n, _myElement*& primes, _myElement*& primesTail);
    // Waits while a run of any process computes the first million. True when
    // that run ended unfinished: the first million is then still to store.
    bool WaitForFirstMillion();

    // A missing marker counts as 0.
    Status ReadMarker(numero& value);
    Status WriteMarker(numero value);

private:
    // Writes the file under a new name, syncs it and gives it its final
    // name in one step.
    template <class Fill>
    Status Replace(const std::string& name, Fill fill);
    // And syncs the folder, so that the new file outlasts a power cut.
    template <class Fill>
    Status ReplaceDurably(const std::string& name, Fill fill);
    Status CreateTemporary(const std::string& finalName, std::string& name, std::unique_ptr<File>& file);
    Status NewClaim(numero marker, Claim& claim);
    // Opens the file and locks it, waiting or not. Busy while a run works
    // with it; not found when its run is done with it, as it was removed
    // or renamed away meanwhile.
    Status LockLeftBehind(const std::string& name, bool wait, std::unique_ptr<File>& file);
    bool TakeOver(numero marker, Claim& claim);
    void RemoveDeadTemporaries(const std::vector<std::string>& names);

    FileSystem* Files;
};
