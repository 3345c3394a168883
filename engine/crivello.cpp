#include "crivello.h"

#include "bootstrap_state.h"
#include "engine_files.h"
#include "page_sieve.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>

namespace {

std::mutex claimMutex;

// The primes of the first million, up to 1,000,999, sieve every page up to
// this end; the last page of an interval ends 1,001,000 after its marker.
const numero lastSievableMarker = numero(1000999) * numero(1000999) - numero(1001000);

void Complain(const std::string& text)
{
    std::cerr << ("Errore: " + text + "\n") << std::flush;
}

// The working folder, locked against the runs of other processes for as long
// as this object lives.
class FolderLock {
public:
    FolderLock() : fd_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (fd_ >= 0)
            flock(fd_, LOCK_EX);
    }
    ~FolderLock()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

}  // namespace

bool Crivello::Claim()
{
    const std::lock_guard processLock(claimMutex);
    const FolderLock folderLock;
    if (!ReadMarker()) {
        Complain("ultimo.txt contiene un numero troppo grande; nessun intervallo richiesto.");
        return false;
    }
    if (LastClaimed > lastSievableMarker) {
        Complain(std::string("l'intervallo dopo ") + LastClaimed.toText().buf +
                 " e' oltre la portata del crivello; nessun intervallo richiesto.");
        return false;
    }
    if (!WriteMarker(LastClaimed + numero(1000000))) {
        Complain(std::string("impossibile scrivere ultimo.txt (") + std::strerror(errno) +
                 "); nessun intervallo richiesto.");
        return false;
    }
    if (LastClaimed < numero(1000000))
        BootstrapStarting();
    return true;
}

void Crivello::Run()
{
    if (!Claim())
        return;
    if (LastClaimed < numero(1000000)) {
        Bootstrap();
        BootstrapFinished();
    } else if (!PrimesReady) {
        Bootstrap();
    }
    if (LastClaimed == numero(0)) {
        ReleaseLists();
        return;
    }

    _myElement* first = nullptr;
    _myElement* last = nullptr;
    SieveInterval(first, last);

    if (!WriteListFile(IntervalStart, first, false))
        Complain(std::string("impossibile scrivere Zorlanda") + IntervalStart.toText().buf + ".txt (" +
                 std::strerror(errno) + ").");
    FreeList(first);
    ReleaseLists();
}

void Crivello::ReadPrimeFile(numero n)
{
    // Written as "numeriPrimi", read as "NumeriPrimi": on a file system that
    // tells the two apart, the writer's name is the one to open.
    const stringa text = n.toText();
    std::ifstream in((stringa("numeriPrimi") + text + stringa(".txt")).text());
    if (!in)
        in.open((stringa("NumeriPrimi") + text + stringa(".txt")).text());
    char line[LineBound];
    while (in && ReadLine(in, line)) {
        int position = 0;
        numero number;
        char ending = '\t';
        while (true) {
            const bool fits = ParseField(line, position, number, ending);
            if (ending != '\t')
                break;
            if (fits)
                AppendPrime(Primes, PrimesTail, NewElement(number));
        }
    }
}

void Crivello::ReleaseLists()
{
    FreeList(Primes);
    FreeList(NonPrimes);
    Primes = PrimesTail = NonPrimes = NonPrimesTail = nullptr;
}

void WorkerEntry(void* owner)
{
    auto* engine = new Crivello;
    engine->SetOwner(static_cast<Proprietario*>(owner));
    engine->Run();
    delete engine;
}
