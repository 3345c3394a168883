#pragma once

#include "oracle.h"
#include "claims/prenotazioni.h"
#include "run/crivello.h"
#include "run/proprietario.h"

// What the engine's run tests start from, and a run in the working folder.

// The prime list file as the first run leaves it, from primesieve.
inline void PreparePrimeFile()
{
    WriteFileBytes("numeriPrimi0.txt", PrimeFileBytes());
}

// Both files of the first run.
inline void PrepareFirstMillion()
{
    PreparePrimeFile();
    WriteFileBytes("Zorlanda0.txt", FirstMillionFileBytes());
}

// One run through the given calls; true when its files are whole.
inline bool RunOnce(SistemaFile& files, Proprietario* owner = nullptr)
{
    Prenotazioni engineClaims(files);
    Crivello engine(engineClaims);
    engine.SetOwner(owner);
    return engine.Run();
}
