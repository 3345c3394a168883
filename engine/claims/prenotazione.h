#pragma once

#include "folder/intervallo.h"
#include "folder/sistema_file.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// An interval held by a run. Its record in the records' folder, created
// only if no record of the interval is there yet, names the run's process
// and stays locked while the run works. A claim let go without
// Prenotazioni::Finish marks its record as left, and the next claim does
// the interval again.
class Prenotazione {
public:
    Intervallo Interval;
    // Taken over from a run that ended before finishing it.
    bool Redone = false;

    Prenotazione() = default;
    Prenotazione(Prenotazione&&) noexcept = default;
    Prenotazione& operator=(Prenotazione&& other) noexcept;
    ~Prenotazione() { Leave(); }

    bool Held() const { return Record != nullptr; }

    // Moves the record's count on now and then while the run works, by this
    // machine's monotonic clock: a reader anywhere that sees it move knows
    // the run lives, and one that sees it stand for the lease, its lock
    // free, knows it is gone.
    void KeepAlive();

private:
    friend class Prenotazioni;
    void Leave();

    std::uint64_t Generation = 0;
    // The generations below its own as the claim listed them, left by runs
    // that are gone: they go with the claim.
    std::vector<std::uint64_t> Below;
    std::string RecordName;
    std::unique_ptr<FileAperto> Record;
    // Whose clock tells when to move the count on, and where in the record
    // it stands.
    SistemaFile* Files = nullptr;
    std::chrono::steady_clock::time_point Stamped;
    std::uint64_t Count = 0;
    std::uint64_t CountAt = 0;
};
