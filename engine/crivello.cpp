#include "crivello.h"

#include "page_sieve.h"
#include "run_slots.h"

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

void Crivello::Unfinished(const Status& failure) const
{
    // Named as the progress window names it: the first million from 0.
    const numero first = LastClaimed == numero(0) ? numero(0) : LastClaimed + numero(1);
    Complain(failure.Text() + "; l'intervallo " + Text(first) + "  -  " + Text(LastClaimed + numero(IntervalSize)) +
             " verra' rifatto da una prossima esecuzione.");
}

numero LastSievableMarker()
{
    // The primes of the first million, up to 1,000,999, sieve every page up
    // to this end; the last page of an interval ends 1,001,000 after its
    // marker.
    return numero(IntervalSize + PageSize - 1) * numero(IntervalSize + PageSize - 1) - numero(IntervalSize + PageSize);
}

bool Crivello::Run()
{
    NewFile file;
    return Start(file) && Complete(file);
}

bool Crivello::Start(NewFile& file)
{
    const RunSlot slot;
    if (const Status claimed = WorkFolder.ClaimInterval(LastSievableMarker(), Claimed); !claimed.ok()) {
        Complain(claimed.Text() + "; nessun intervallo richiesto.");
        return false;
    }
    LastClaimed = Claimed.Marker;
    Status status = PrimesReady ? Status() : Bootstrap();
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
    Claimed = Claim();
    Unfinished(status);
    return false;
}

bool Crivello::Complete(NewFile& file)
{
    Status status = WorkFolder.PutInPlace(file);
    if (status.ok())
        status = WorkFolder.Finish(Claimed);
    if (status.ok())
        return true;
    Claimed = Claim();
    Unfinished(status);
    return false;
}

void Crivello::ReleaseLists()
{
    FreeList(Primes, PrimesTail);
    FreeList(NonPrimes, NonPrimesTail);
    Primes = PrimesTail = NonPrimes = NonPrimesTail = nullptr;
}

void WorkerEntry(void* owner)
{
    auto* engine = new Crivello(PosixFileSystem());
    engine->SetOwner(static_cast<Proprietario*>(owner));
    engine->Run();
    delete engine;
}
