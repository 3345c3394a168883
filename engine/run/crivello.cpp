#include "run/crivello.h"

#include "run/posto_esecuzione.h"
#include "sizes/sizes.h"

#include <memory>
#include <mutex>
#include <new>

namespace {

std::string Text(numero n)
{
    return n.toText().text();
}

}  // namespace

void Crivello::Complain(const std::string& text) const
{
    if (Owner != nullptr)
        Owner->ReportFailure(("Errore: " + text).c_str());
}

void Crivello::Unfinished(const Esito& failure) const
{
    // Named as the progress window names it: the first million from 0.
    const numero first = LastClaimed == numero(0) ? numero(0) : LastClaimed + numero(1);
    Complain(failure.text() + "; l'intervallo " + Text(first) + "  -  " + Text(LastClaimed + numero(IntervalSize)) +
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
    const Esito claimed = WorkFolder.ClaimInterval(Highest, Claimed);
    for (const std::string& entry : WorkFolder.PassedBy())
        if (Owner != nullptr)
            Owner->ReportNotice(("Attenzione: " + entry + "; nessuna esecuzione l'ha fatto, va tolto a mano.").c_str());
    GoalReached = claimed.code() == Esito::Codice::Reached && Highest < LastSievableMarker();
    if (GoalReached)
        return false;
    if (!claimed.ok()) {
        Complain(claimed.text() + "; nessun intervallo richiesto.");
        return false;
    }
    LastClaimed = Claimed.Marker;
    Esito status = PrimesReady ? Esito() : Bootstrap();
    // The bootstrap has done the first interval.
    if (status.ok() && !(LastClaimed == numero(0))) {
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
            status = WorkFolder.Finish(Claimed);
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
    const Esito failure = Esito::failure("memoria insufficiente");
    if (held)
        Unfinished(failure);
    else
        Complain(failure.text() + "; nessun intervallo richiesto.");
}

Esito Crivello::Bootstrap()
{
    PrimesReady = true;
    if (LastClaimed >= numero(IntervalSize)) {
        const bool firstMillionOwed = WorkFolder.WaitForFirstMillion();
        WorkFolder.ReadPrimeFile(numero(0), Primes, PrimesTail);
        // A missing, short or damaged file must not make a page sieve with
        // too few primes: the primes are then computed here, and stored
        // whole unless the run that owes the first million will store them.
        const numero needed = (LastClaimed + numero(RunReach)).squareRoot();
        if (!PrimesCover(needed)) {
            FreeList(Primes);
            Primes = PrimesTail = nullptr;
            ComputePrimes(numero(IntervalSize), false);
            if (const Esito stored = firstMillionOwed ? Esito() : WorkFolder.WriteListFile(numero(0), Primes, true);
                !stored.ok())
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

void Crivello::ReleaseLists()
{
    FreeList(Primes, PrimesTail);
    FreeList(NonPrimes, NonPrimesTail);
    Primes = PrimesTail = NonPrimes = NonPrimesTail = nullptr;
}

Esito StartFolder(SistemaFile*& files)
{
    static std::unique_ptr<SistemaFile> opened;
    static Esito status;
    static std::once_flag once;
    std::call_once(once, [] { status = OpenFolder(".", opened); });
    files = opened.get();
    return status.ok() ? status : Esito::failure("impossibile aprire la cartella di lavoro", status);
}

void WorkerEntry(void* owner)
{
    Proprietario* const runOwner = static_cast<Proprietario*>(owner);
    const auto failed = [&](const std::string& why) {
        if (runOwner != nullptr)
            runOwner->ReportFailure(("Errore: " + why + "; nessun intervallo richiesto.").c_str());
    };
    SistemaFile* files = nullptr;
    Crivello* engine = nullptr;
    try {
        if (const Esito opened = StartFolder(files); !opened.ok()) {
            failed(opened.text());
            return;
        }
        engine = new Crivello(*files);
    } catch (const std::bad_alloc&) {
        failed("memoria insufficiente");
        return;
    }
    engine->SetOwner(runOwner);
    engine->Run();
    delete engine;
}
