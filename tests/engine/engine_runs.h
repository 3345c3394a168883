#pragma once

#include "oracle.h"
#include "claims/prenotazioni.h"
#include "run/crivello.h"
#include "run/proprietario.h"

#include <filesystem>

// What the engine's run tests start from in a folder, and a run there.

// The prime list file as the first run leaves it, from primesieve.
inline void PreparePrimeFile(const std::filesystem::path& folder)
{
    WriteFileBytes(folder / "numeriPrimi0.txt", PrimeFileBytes());
}

// Both files of the first run.
inline void PrepareFirstMillion(const std::filesystem::path& folder)
{
    PreparePrimeFile(folder);
    WriteFileBytes(folder / "Zorlanda0.txt", FirstMillionFileBytes());
}

// One run through the given calls; true when its files are whole.
inline bool RunOnce(SistemaFile& files, Proprietario* owner = nullptr)
{
    Prenotazioni engineClaims(files);
    Crivello engine(engineClaims);
    engine.SetOwner(owner);
    return engine.Run();
}
