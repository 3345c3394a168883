/*
 * Tells whether the process behind a record is alive, gone or not yet known. JudgeHolder goes from
 * the strongest evidence to the weakest: the record's own mark, its lock, the system's word on the
 * process, and last how long the record has stood unchanged. For that last step Osservatore
 * remembers earlier looks by name, in maps that one mutex guards. Its methods read no clock:
 * callers pass the times in.
 */
#include "claims/regola_titolare.h"

#include <algorithm>

Titolare Osservatore::Watch(const std::string& name, const Vista& seen, std::chrono::steady_clock::time_point now)
{
    const std::lock_guard lock(Guard);
    // An existing entry is left untouched, so a later look still finds the old state to compare
    // with.
    const auto [at, first] = Records.try_emplace(name, Osservazione{seen, now, false});
    Osservazione& record = at->second;
    if (!first && !(record.Seen == seen)) {
        // Any change restarts the lease from this look.
        record = Osservazione{seen, now, true};
        return Titolare::Alive;
    }
    // A clock is monotonic; a time before the first look means none passed.
    const auto still = now > record.Since ? now - record.Since : std::chrono::steady_clock::duration::zero();
    // First seen at 0 s and never changed, a record is Unknown at 119 s and Gone at 120 s; had it
    // changed at 60 s, it would be Alive until 180 s.
    if (still >= Lease)
        return Titolare::Gone;
    return record.Changed ? Titolare::Alive : Titolare::Unknown;
}

void Osservatore::SawAlive(const std::string& name, const IdProcesso& holder,
                           std::chrono::steady_clock::time_point now)
{
    const std::lock_guard lock(Guard);
    Alive[name] = {holder, now};
}

bool Osservatore::RecentlyAlive(const std::string& name, std::chrono::steady_clock::time_point now,
                                IdProcesso& holder)
{
    constexpr auto aliveFor = std::chrono::seconds(1);
    const std::lock_guard lock(Guard);
    const auto seen = Alive.find(name);
    // Exactly one second is already too old, and `holder` is then left as it was.
    if (seen == Alive.end() || now < seen->second.When || now - seen->second.When >= aliveFor)
        return false;
    holder = seen->second.Holder;
    return true;
}

void Osservatore::KeepOnly(const std::vector<std::string>& present)
{
    const std::lock_guard lock(Guard);
    const auto gone = [&](const auto& record) {
        return std::find(present.begin(), present.end(), record.first) == present.end();
    };
    // A forgotten name that returns counts as a first look, with a new lease.
    std::erase_if(Records, gone);
    std::erase_if(Alive, gone);
}

void Osservatore::Listed(const std::vector<std::string>& names, std::chrono::steady_clock::time_point began)
{
    const std::lock_guard lock(Guard);
    if (LastListing && began < *LastListing)
        return;
    // A name that the last listing lacked was not there all the while it
    // went: what stands under it now was made since that listing began.
    std::map<std::string, std::optional<std::chrono::steady_clock::time_point>> next;
    for (const std::string& name : names) {
        const auto known = Appeared.find(name);
        // On the first listing this is empty, so names found then never count as young.
        next.emplace(name, known != Appeared.end() ? known->second : LastListing);
    }
    Appeared = std::move(next);
    // Set only after the loop, which needs the previous listing's start.
    LastListing = began;
    // Gone from a listing that began after it was made.
    std::erase_if(Own, [&](const auto& made) { return made.second < began && !Appeared.contains(made.first); });
}

void Osservatore::Made(const std::string& name, std::chrono::steady_clock::time_point now)
{
    const std::lock_guard lock(Guard);
    Own[name] = now;
}

bool Osservatore::Young(const std::string& name, std::chrono::steady_clock::time_point now)
{
    constexpr auto youngFor = std::chrono::milliseconds(200);
    const std::lock_guard lock(Guard);
    const auto known = Appeared.find(name);
    // Counted from the listing that lacked the name: with listings begun at 0 and 50 ms, a name
    // new in the second is young until 200 ms.
    return !Own.contains(name) && known != Appeared.end() && known->second && now >= *known->second && now - *known->second < youngFor;
}

Esito JudgeHolder(SistemaFile& files, FileAperto& file, const SchedaPrenotazione& record, const IdProcesso& me,
                  Osservatore& watch, const std::string& name, const Osservatore::Vista& seen, Titolare& holder)
{
    // Set before any return, so a garbled record or a failed query leaves Unknown unless the
    // record was left.
    holder = record.Left ? Titolare::Gone : Titolare::Unknown;
    if (record.Left || record.Garbled())
        return Esito();
    bool locked = false;
    if (const Esito asked = file.LockedElsewhere(locked); !asked.ok())
        return asked;
    if (locked) {
        holder = Titolare::Alive;
        return Esito();
    }
    // A process of another user may be hidden from this one's view, but it
    // holds its lock, which is seen.
    const IdProcesso& owner = record.Owner;
    // A process id means something only within the same boot and namespace.
    if (record.Named && owner.Boot == me.Boot && owner.PidSpace == me.PidSpace) {
        bool running = false;
        if (const Esito asked = files.Running(owner, running); !asked.ok())
            return asked;
        holder = running ? Titolare::Alive : Titolare::Gone;
        return Esito();
    }
    holder = watch.Watch(name, seen, files.Monotonic());
    return Esito();
}
