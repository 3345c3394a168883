#pragma once

#include "call_log.h"

#include <string>
#include <vector>

// What the log of a run of the program shows of the orderings by which it
// leaves, after a power cut at any moment, no name in the working folder
// that stands for less than it says. The program keeps these, and no more:
//
// - A list file, the prime list file and the marker are written under a
//   temporary name and synced, by a descriptor of their own, after their
//   last write and before the rename that gives them their name.
// - A list file's and the prime list file's folder is synced after that
//   rename, before the claim of their interval goes, by the removal of its
//   records.
// - A record that a claim makes for a new interval is linked under its
//   name, and the records' folder synced after the link, before any thread
//   or process names a marker past the interval. Its text is not synced:
//   what a power cut leaves blank, the holder rule judges by the lease. A
//   takeover's record needs no sync, as the generations below it stand for
//   the interval until its list file is in place.
// - A record that a repair makes to leave an interval for redo has its text
//   and the records' folder synced after the link, before the interval is
//   taken over.
struct NamesChecked {
    // How many of each the log showed given a name: the list files with
    // the prime list file, the markers, the records of new claims, the
    // records of a repair.
    int ListFiles = 0;
    int Markers = 0;
    int ClaimRecords = 0;
    int RedoRecords = 0;
    // One line for each ordering broken.
    std::vector<std::string> Broken;
};

// `folder` is the working folder's absolute path, without links, as the
// log names it.
NamesChecked CheckNames(const std::vector<RecordedCall>& calls, const std::string& folder);
