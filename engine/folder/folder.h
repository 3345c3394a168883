#pragma once

#include "folder/claim.h"
#include "folder/file_system.h"
#include "folder/new_file.h"
#include "folder/status.h"
#include "lists/element.h"
#include "numero.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
    // The same in two steps, so that the writer may go on with other work
    // while the disk takes the file: the list written under a new name,
    // then put in place, durably. Nothing pending is put in place at once.
    Status BeginListFile(numero n, const _myElement* list, bool primeList, NewFile& file);
    Status PutInPlace(NewFile& file);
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
    // The first step: the file under a new name.
    template <class Fill>
    Status Begin(const std::string& name, Fill fill, NewFile& file);
    // The second: synced, then named.
    Status Name(NewFile& file);
    Status CreateTemporary(const std::string& finalName, std::string& name, std::unique_ptr<File>& file);
    // The record of the interval after `marker` in that generation, if no
    // record of that generation is there.
    Status NewClaim(numero marker, std::uint64_t generation, const ProcessId& me, Claim& claim);
    // Opens the file and locks it, waiting or not. Busy while a run works
    // with it; not found when its run is done with it, as it was removed
    // or renamed away meanwhile.
    Status LockLeftBehind(const std::string& name, bool wait, std::unique_ptr<File>& file);
    // Whether the process that the record names is provably gone. `lock`
    // is the claims' lock file, which tells the file system's time.
    Status OwnerGone(File& record, const ProcessId& me, File& lock, bool& gone);
    // Claims the interval whose highest generation is `generation` when
    // that record's owner is gone, by creating the next generation, which
    // only one claim can do. Nobody moves or replaces a record of another.
    Status TakeOver(numero marker, std::uint64_t generation, const ProcessId& me, File& lock, Claim& claim);
    // Claims the lowest interval left behind, if any.
    Status TakeOverLowest(const std::vector<std::string>& names, const ProcessId& me, File& lock, Claim& claim);
    // The records of the claim's interval below its generation, all dead.
    void RemoveLowerGenerations(const Claim& claim);
    void RemoveDeadTemporaries(const std::vector<std::string>& names);
    // Refuses a folder that was removed, or on a mount whose locks do not
    // reach the other machines that share it.
    Status CheckMount();

    FileSystem* Files;
};
