#pragma once

#include "claims/prenotazioni.h"
#include "sizes/sizes.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A claim as a run makes it, up to the sieve's reach or a goal; `strays`,
// where given, receives what it passed by, a line "name: why" each.
inline Esito ClaimNext(Prenotazioni& claims, Prenotazione& claim, numero highest = LastSievableMarker(),
                       std::vector<std::string>* strays = nullptr)
{
    std::vector<VoceEstranea> passed;
    const Esito claimed = claims.Claim({highest}, claim, passed);
    if (strays != nullptr) {
        strays->clear();
        for (const VoceEstranea& stray : passed)
            strays->push_back(stray.Name + ": " + stray.Why);
    }
    return claimed;
}

// The interval left to do again whatever its list file holds now, as a
// repair leaves what it has just found damaged or missing.
inline Esito MarkAsFound(Prenotazioni& claims, const Intervallo& interval)
{
    std::unique_ptr<FileAperto> file;
    std::optional<ImprontaFile> found;
    if (ImprontaFile stamp; claims.Files().OpenForReading(interval.listFile(), false, file).ok() && file->Stamp(stamp).ok())
        found = stamp;
    return claims.MarkForRedo(interval, interval.listFile(), found);
}
