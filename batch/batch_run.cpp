#include "batch_run.h"

#include "claims/prenotazioni.h"
#include "folder/disk_room.h"
#include "folder/file_names.h"
#include "indicatore_avanzamento.h"
#include "interruzioni.h"
#include "piano_lotto.h"
#include "proprietario_lotto.h"
#include "run/crivello.h"
#include "run/posto_esecuzione.h"
#include "terminal.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <system_error>
#include <string>
#include <thread>
#include <vector>

namespace {

// As a shell tells a program that a signal ended: 129 for SIGHUP, 130 for
// Ctrl+C, 141 for SIGPIPE, 143 for SIGTERM.
int InterruptedStatus(int signal)
{
    return 128 + signal;
}

// What the user sends again to end the batch at once.
std::string Again(int signal)
{
    return signal == SIGINT ? "un altro Ctrl+C" : std::string("un altro SIG") + sigabbrev_np(signal);
}

struct Lotto {
    // The runs start at most this many intervals, and claim none past the
    // highest marker; with RedoOnly, only intervals left to do again.
    const std::uint64_t Intervals;
    const numero Highest;
    const bool RedoOnly;
    Prenotazioni& Claims;
    IndicatoreAvanzamento Display;
    Interruzioni& Events;
    std::atomic<std::uint64_t> Started{0};
    std::atomic<bool> Stop{false};
    std::atomic<bool> Failed{false};
    std::atomic<bool> GoalReached{false};
    std::atomic<std::size_t> Working{0};
};

// How long a run waits before it claims again where intervals are pending.
constexpr auto PendingPause = std::chrono::milliseconds(50);
constexpr int PendingPauses = 20;

// What failed would most likely fail again on the next interval.
void Fail(Lotto& batch, std::size_t run)
{
    batch.Display.Ended(run);
    batch.Failed = true;
    batch.Stop = true;
}

// A run's file put in place and its claim let go, while the thread that ran
// it goes on with the next run.
void Complete(Lotto& batch, std::size_t run, Crivello& engine, FileNuovo& file)
{
    if (engine.Complete(file))
        batch.Display.Written(run, Intervallo(engine.LastClaimed));
    else
        Fail(batch, run);
}

// One thread's runs, one after another, while intervals are left to start.
// Each run's file goes to the disk while the next run claims and sieves: the
// disk and the processor work at once.
void Runs(Lotto& batch, std::size_t run)
{
    ProprietarioLotto owner(batch.Display, run);
    // The run whose file goes to the disk, and the thread that sees to it.
    std::unique_ptr<Crivello> completed;
    FileNuovo completedFile;
    std::thread completing;
    while (!batch.Stop && batch.Started++ < batch.Intervals) {
        std::unique_ptr<Crivello> engine;
        try {
            engine = std::make_unique<Crivello>(batch.Claims);
        } catch (const std::bad_alloc&) {
            owner.ReportFailure("Errore: memoria insufficiente; nessun intervallo richiesto.");
            Fail(batch, run);
            break;
        }
        engine->SetOwner(&owner);
        engine->Highest = batch.Highest;
        engine->RedoOnly = batch.RedoOnly;
        FileNuovo file;
        const bool started = engine->Start(file);
        if (completing.joinable())
            completing.join();
        // Intervals up to the goal that runs nobody can tell alive or gone
        // yet hold: claimed again a while later, when they are told.
        if (!started && engine->Pending) {
            --batch.Started;
            for (int wait = 0; wait < PendingPauses && !batch.Stop; ++wait)
                std::this_thread::sleep_for(PendingPause);
            continue;
        }
        if (!started && engine->GoalReached) {
            batch.Display.Ended(run);
            batch.GoalReached = true;
            batch.Stop = true;
            break;
        }
        if (!started) {
            Fail(batch, run);
            break;
        }
        completed = std::move(engine);
        completedFile = std::move(file);
        try {
            completing = std::thread(Complete, std::ref(batch), run, std::ref(*completed), std::ref(completedFile));
        } catch (const std::system_error&) {
            // Without a thread of its own, the file is put in place here.
            Complete(batch, run, *completed, completedFile);
        } catch (const std::bad_alloc&) {
            Complete(batch, run, *completed, completedFile);
        }
    }
    if (completing.joinable())
        completing.join();
    // The batch ends with its last run, not at the next redraw.
    if (--batch.Working == 0)
        batch.Events.Wake();
}

// What the batch writes at most, and whether the disk has room for it. True
// when the runs may start.
bool Planned(const RichiestaLotto& request, Prenotazioni& claims, PianoLotto& plan, int& status)
{
    const auto say = [](const std::string& line) { std::fputs((line + "\n").c_str(), stderr); };
    status = EXIT_FAILURE;
    if (const Esito planned = PlanBatch(claims.Files(), request, plan); !planned.ok()) {
        say("Errore: " + planned.text() + "; nessun intervallo richiesto.");
        return false;
    }
    const std::string goal = request.Goal > 0 ? std::to_string(request.Goal) : "";
    if (plan.Intervals == 0 && request.Goal > 0) {
        say("Obiettivo già raggiunto: " + MarkerFileName() + " segna " + std::to_string(plan.Marker) +
            ", nessun intervallo da fare fino a " + goal + ".");
        status = EXIT_SUCCESS;
        return false;
    }
    // Where nothing is left up to the sieve's reach, the runs say so.
    if (plan.Intervals == 0)
        return true;
    const std::string intervals = std::to_string(plan.Intervals) + (plan.Intervals == 1 ? " intervallo" : " intervalli");
    say("Da scrivere: " + intervals + (request.Goal > 0 ? " fino a " + goal : "") + ", al più " +
        ByteText(plan.Bytes) + ".");
    if (const Esito room = CheckRoom(claims.Files(), plan.Bytes, intervals); !room.ok()) {
        say("Errore: " + room.text() + "; nessun intervallo richiesto.");
        return false;
    }
    return true;
}

}  // namespace

int RunBatch(const RichiestaLotto& request, SistemaFile& files)
{
    Prenotazioni claims(files);
    return RunBatch(request, claims);
}

int RunBatch(const RichiestaLotto& request, Prenotazioni& claims)
{
    PianoLotto plan;
    if (int status = 0; !Planned(request, claims, plan, status))
        return status;
    Interruzioni interrupts;
    // With a goal, the runs go on until it is reached; the plan's count is
    // what the progress line counts towards.
    const std::uint64_t limit = request.Intervals > 0 ? request.Intervals : std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t shown = request.Goal > 0 ? plan.Intervals : request.Intervals;
    const numero highest = request.Goal > 0 ? numero::fromUnsigned(request.Goal - 1) : LastSievableMarker();
    // Runs beyond the slots would wait inside the engine and could claim
    // after an interrupt has stopped the batch.
    const std::size_t threads = std::min<std::uint64_t>({request.Parallel, shown, RunSlotCount()});
    Lotto batch{limit, highest, request.RedoOnly, claims, IndicatoreAvanzamento(shown, threads, RedrawingTerminal()),
                interrupts};
    batch.Display.Redraw();

    std::vector<std::thread> workers;
    for (std::size_t run = 0; run < threads; ++run) {
        ++batch.Working;
        const auto refused = [&] {
            --batch.Working;
            batch.Display.Say("Errore: impossibile avviare un altro thread (memoria o risorse del sistema "
                              "insufficienti); non si iniziano altri intervalli.");
            batch.Failed = true;
            batch.Stop = true;
        };
        try {
            workers.emplace_back(Runs, std::ref(batch), run);
        } catch (const std::system_error&) {
            refused();
            break;
        } catch (const std::bad_alloc&) {
            refused();
            break;
        }
    }

    int interrupted = 0;
    bool outputGone = false;
    while (batch.Working > 0) {
        int signal = interrupts.Arrived(std::chrono::milliseconds(250));
        // Standard error gone, as a closed pipe leaves it: the writes fail
        // without ending the process, and the batch stops as the signal
        // stops it, once.
        if (signal == 0 && !outputGone && batch.Display.OutputGone()) {
            outputGone = true;
            signal = SIGPIPE;
        }
        if (signal != 0) {
            if (interrupted != 0) {
                batch.Display.Finish();
                batch.Display.Say("Interrotto subito: gli intervalli in corso saranno rifatti da una prossima "
                                  "esecuzione.");
                Prenotazioni::StopMakingRecords();
                std::_Exit(InterruptedStatus(signal));
            }
            interrupted = signal;
            batch.Stop = true;
            batch.Display.Stopping();
            batch.Display.Say("Interruzione: non si iniziano altri intervalli e si finiscono quelli in corso; " +
                              Again(signal) + " fa uscire subito.");
        }
        batch.Display.Redraw();
    }
    for (std::thread& worker : workers)
        worker.join();
    batch.Display.Finish();
    // One ending, whatever the runs reached meanwhile: an interrupted batch
    // says so, in its summary, and ends with the signal's status.
    if (interrupted != 0)
        return InterruptedStatus(interrupted);
    if (batch.Failed)
        return EXIT_FAILURE;
    if (batch.GoalReached && !request.RedoOnly)
        batch.Display.Say("Obiettivo raggiunto: nessun intervallo da fare fino a " + std::to_string(request.Goal) + ".");
    return EXIT_SUCCESS;
}
