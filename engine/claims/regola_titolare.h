#pragma once

#include "claims/scheda_prenotazione.h"
#include "folder/esito.h"
#include "folder/sistema_file.h"

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A run takes well under a second, seldom more than a few: while it works it
// moves its record's count on every ten seconds. A record seen unchanged for
// two minutes by a reader's own clock, its lock free, belongs to a run that
// is gone; that leaves time for a client stalled on its server.
constexpr std::chrono::seconds StampEvery{10};
constexpr std::chrono::minutes Lease{2};

// How the process that holds a record stands, as a reader can tell it.
enum class Titolare {
    // It holds the record's lock, runs on this machine, or has moved the
    // record on within the lease.
    Alive,
    // It left the record, ended on this machine, or let the record stand
    // unchanged for the lease.
    Gone,
    // Neither yet: a reader has to watch the record longer to tell.
    Unknown,
};

// What a reader saw of the records it judges, by its own monotonic clock:
// each record's state when it last saw it change. Only how long a record
// has stood unchanged counts, never another machine's time. One object
// serves every thread of a process.
class Osservatore {
public:
    // What the reader sees of the record now: its text and which file it
    // is, with its size and time, compared only with what it saw before.
    struct Vista {
        std::string Text;
        ImprontaFile Stamp;
        bool operator==(const Vista&) const = default;
    };

    // Alive where the record changed within the lease since it was first
    // seen, Gone where it has stood unchanged for the lease, else Unknown.
    Titolare Watch(const std::string& name, const Vista& seen, std::chrono::steady_clock::time_point now);
    // A record judged alive is taken for alive, with the holder it names,
    // for a second after, without reading it again: the claims of many
    // processes at once would otherwise each read every other's record.
    void SawAlive(const std::string& name, const IdProcesso& holder, std::chrono::steady_clock::time_point now);
    bool RecentlyAlive(const std::string& name, std::chrono::steady_clock::time_point now, IdProcesso& holder);
    // Forgets the records not among `present`, which are gone from the
    // folder.
    void KeepOnly(const std::vector<std::string>& present);
    // The names a listing of the records' folder gave, the listing begun at
    // `began`; one begun before the last one given tells nothing new.
    void Listed(const std::vector<std::string>& names, std::chrono::steady_clock::time_point began);
    // Made since a listing that began moments ago lacked it: its writer has
    // just made it, and is taken for alive without reading it, so that the
    // claims of many processes at once do not each read the records and
    // files that the others make all the time. A dead writer's is judged a
    // moment later.
    bool Young(const std::string& name, std::chrono::steady_clock::time_point now);
    // A record this process made, which it may have left meanwhile: never
    // taken for young.
    void Made(const std::string& name, std::chrono::steady_clock::time_point now);

private:
    struct Osservazione {
        Vista Seen;
        // Since when it has stood as seen, and whether it was ever seen to
        // change.
        std::chrono::steady_clock::time_point Since;
        bool Changed = false;
    };

    struct Vivo {
        IdProcesso Holder;
        std::chrono::steady_clock::time_point When;
    };

    std::mutex Guard;
    std::map<std::string, Osservazione> Records;
    std::map<std::string, Vivo> Alive;
    // Each name of the last listing, with the start of the listing before
    // it that lacked it, where one did; and when the last one began.
    std::map<std::string, std::optional<std::chrono::steady_clock::time_point>> Appeared;
    std::optional<std::chrono::steady_clock::time_point> LastListing;
    // The records this process made, and when.
    std::map<std::string, std::chrono::steady_clock::time_point> Own;
};

// The one rule by which the claims, the check and the cleaning of
// temporaries judge the process that a record names; `file` is the record,
// or a file its process writes, and `seen` what the reader sees of it now.
// A record marked left is gone whatever it names; a garbled one is never
// judged. A process that holds the file's lock is alive. One of this
// machine's boot and process namespace is alive while it runs and gone once
// it has ended, as the system tells; any other, or none named (what a power
// cut leaves blank), by what `watch` has seen of the record: on some mounts
// a lock seen free proves nothing.
Esito JudgeHolder(SistemaFile& files, FileAperto& file, const SchedaPrenotazione& record, const IdProcesso& me,
                  Osservatore& watch, const std::string& name, const Osservatore::Vista& seen, Titolare& holder);
