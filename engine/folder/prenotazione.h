#pragma once

#include "folder/sistema_file.h"
#include "numero.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// An interval held by a run. Its record in the folder, created only if no
// record of the interval is there yet, names the run's process and stays
// locked while the run works. A claim let go without Finish marks its
// record as left, and the next claim does the interval again.
class Prenotazione {
public:
    // The interval runs from Marker + 1 to Marker + IntervalSize.
    numero Marker;
    // Taken over from a run that ended before finishing it.
    bool Redone = false;

    Prenotazione() = default;
    Prenotazione(Prenotazione&&) noexcept = default;
    Prenotazione& operator=(Prenotazione&& other) noexcept;
    ~Prenotazione() { Leave(); }

    bool Held() const { return Record != nullptr; }

    // Stamps the record now and then while the run works: on another
    // machine, a record left unstamped for a while and unlocked is a run
    // that is gone.
    void KeepAlive();

private:
    friend class Cartella;
    void Leave();

    std::uint64_t Generation = 0;
    // The generations below its own as the claim listed them, left by runs
    // that are gone: they go with the claim.
    std::vector<std::uint64_t> Below;
    std::string RecordName;
    std::unique_ptr<FileAperto> Record;
    // Whose clock tells when to stamp again.
    SistemaFile* Files = nullptr;
    std::chrono::system_clock::time_point Stamped;
};
