#include "folder/regola_proprietario.h"

Esito OwnerGone(SistemaFile& files, FileAperto& file, const SchedaPrenotazione& record, const IdProcesso& me,
                std::chrono::system_clock::time_point now, bool& gone)
{
    gone = record.Left;
    if (gone || record.Garbled())
        return Esito();
    const IdProcesso& owner = record.Owner;
    const bool here =
        record.Named && owner.Host == me.Host && owner.Boot == me.Boot && owner.PidSpace == me.PidSpace;
    if (here) {
        bool running = false;
        if (const Esito asked = files.Running(owner, running); !asked.ok() || running)
            return asked;
    }
    // Where the mount carries locks, a live owner holds its lock; where it
    // does not, a lock seen free proves nothing, and the process or the
    // lease decides.
    bool locked = false;
    if (const Esito asked = file.LockedElsewhere(locked); !asked.ok() || locked)
        return asked;
    if (here) {
        gone = true;
        return Esito();
    }
    std::chrono::system_clock::time_point stamped;
    if (const Esito asked = file.Modified(stamped); !asked.ok())
        return asked;
    gone = now - stamped > Lease;
    return Esito();
}
