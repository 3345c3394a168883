#include "run/crivello.h"

#include "run/far_primes.h"
#include "run/posto_esecuzione.h"
#include "sizes/sizes.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>

void Crivello::Complain(const std::string& text) const
{
    if (Owner != nullptr)
        Owner->ReportFailure(("Errore: " + text).c_str());
}

void Crivello::Unfinished(const Esito& failure) const
{
    Complain(failure.text() + "; l'intervallo " + Intervallo(LastClaimed).label() +
             " verrà rifatto da una prossima esecuzione.");
}

bool Crivello::Run()
{
    FileNuovo file;
    return Start(file) && Complete(file);
}

bool Crivello::Start(FileNuovo& file)
{
    const PostoEsecuzione slot;
    try {
        return ClaimAndSieve(file);
    } catch (const std::bad_alloc&) {
        OutOfMemory(file);
        return false;
    }
}

bool Crivello::ClaimAndSieve(FileNuovo& file)
{
    std::vector<VoceEstranea> strays;
    const Esito claimed = Claims.Claim({Highest, RedoOnly}, Claimed, strays);
    for (const RigaEstranee& line : StrayLines(strays))
        if (Owner != nullptr)
            Owner->ReportNotice(("Attenzione: " + line.Text +
                                 (line.Count == 1 ? "; nessuna esecuzione l'ha fatto, va tolto a mano."
                                                  : "; nessuna esecuzione le ha fatte, vanno tolte a mano."))
                                    .c_str());
    GoalReached = claimed.code() == Esito::Codice::Reached && (Highest < LastSievableMarker() || RedoOnly);
    Pending = claimed.code() == Esito::Codice::Pending;
    if (GoalReached || Pending)
        return false;
    if (!claimed.ok()) {
        Complain(claimed.text() + "; nessun intervallo richiesto.");
        return false;
    }
    LastClaimed = Claimed.Interval.marker();
    Esito status = PrimesReady ? Esito() : Bootstrap();
    // The bootstrap has done the first interval.
    if (status.ok() && !(LastClaimed == numero(0))) {
        TakeFarPrimes();
        _myElement* first = nullptr;
        _myElement* last = nullptr;
        SieveInterval(first, last);
        Claimed.KeepAlive();
        status = WorkFolder.BeginListFile(IntervalStart, first, false, file);
        FreeList(first, last);
    }
    ReleaseLists();
    if (status.ok())
        return true;
    // Let go at once, so that the next run may take the interval up again.
    Claimed = Prenotazione();
    Unfinished(status);
    return false;
}

bool Crivello::Complete(FileNuovo& file)
{
    try {
        Esito status = WorkFolder.PutInPlace(file);
        if (status.ok())
            status = Claims.Finish(Claimed);
        if (status.ok())
            return true;
        Claimed = Prenotazione();
        Unfinished(status);
    } catch (const std::bad_alloc&) {
        OutOfMemory(file);
    }
    return false;
}

void Crivello::OutOfMemory(FileNuovo& file)
{
    // What the run holds goes first, so that saying why has room.
    file = FileNuovo();
    ReleaseLists();
    const bool held = Claimed.Held();
    Claimed = Prenotazione();
    // Saying why takes memory too, which the other runs of the process may
    // hold meanwhile: then the shortest line, and failing that none, as the
    // run's failure is told anyway by how the batch ends.
    try {
        const Esito failure = Esito::failure("memoria insufficiente");
        if (held)
            Unfinished(failure);
        else
            Complain(failure.text() + "; nessun intervallo richiesto.");
    } catch (const std::bad_alloc&) {
        try {
            Complain("memoria insufficiente");
        } catch (const std::bad_alloc&) {
        }
    }
}

Esito Crivello::Bootstrap()
{
    PrimesReady = true;
    if (LastClaimed >= numero(IntervalSize)) {
        WorkFolder.ReadPrimeFile(numero(0), Primes, PrimesTail);
        // A missing, short or damaged file must not make a page sieve with
        // too few primes, nor the run wait for another that may be stopped
        // while it computes the first million: the primes are then computed
        // here, and stored whole unless a run holds the first million and
        // stores them itself.
        // Past the list's reach, the far primes sieve.
        const numero needed =
            std::min((LastClaimed + numero(RunReach)).squareRoot(), numero(static_cast<int>(PrimiLontani::From)));
        if (!PrimesCover(needed)) {
            FreeList(Primes);
            Primes = PrimesTail = nullptr;
            ComputePrimes(numero(IntervalSize), false);
            VoceCartella record;
            const bool owed = Claims.Files().Look(Intervallo().record(), record).code() != Esito::Codice::NotFound;
            if (const Esito stored = owed ? Esito() : WorkFolder.WriteListFile(numero(0), Primes, true); !stored.ok())
                Complain(stored.text() + "; i numeri primi sono stati calcolati di nuovo.");
        }
        return Esito();
    }
    IntervalEnd = LastClaimed + numero(IntervalSize);
    ComputePrimes(numero(IntervalSize), true);
    Esito written = WorkFolder.WriteListFile(numero(0), Primes, true);
    if (written.ok())
        written = WorkFolder.WriteListFile(numero(0), NonPrimes, false);
    return written;
}

void Crivello::TakeFarPrimes()
{
    const numero root = (LastClaimed + numero(RunReach)).squareRoot();
    if (root > numero(static_cast<int>(PrimiLontani::From)))
        Far = FarPrimesUpTo(static_cast<std::uint32_t>(root.toInt()), Primes);
}

void Crivello::ReleaseLists()
{
    Far.reset();
    FreeList(Primes, PrimesTail);
    FreeList(NonPrimes, NonPrimesTail);
    Primes = PrimesTail = NonPrimes = NonPrimesTail = nullptr;
}

Esito StartFolder(Prenotazioni*& claims)
{
    // Never destroyed: runs may still work in it while the process ends.
    static Prenotazioni* opened = nullptr;
    static Esito status;
    static std::once_flag once;
    std::call_once(once, [] {
        std::unique_ptr<SistemaFile> files;
        status = OpenFolder(".", files);
        if (status.ok())
            opened = new Prenotazioni(*files.release());
    });
    claims = opened;
    return status.ok() ? status : Esito::failure("impossibile aprire la cartella di lavoro", status);
}

void WorkerEntry(void* owner)
{
    Proprietario* const runOwner = static_cast<Proprietario*>(owner);
    const auto failed = [&](const std::string& why) {
        if (runOwner != nullptr)
            runOwner->ReportFailure(("Errore: " + why + "; nessun intervallo richiesto.").c_str());
    };
    Prenotazioni* claims = nullptr;
    Crivello* engine = nullptr;
    try {
        if (const Esito opened = StartFolder(claims); !opened.ok()) {
            failed(opened.text());
            return;
        }
        engine = new Crivello(*claims);
    } catch (const std::bad_alloc&) {
        failed("memoria insufficiente");
        return;
    }
    engine->SetOwner(runOwner);
    engine->Run();
    delete engine;
}
