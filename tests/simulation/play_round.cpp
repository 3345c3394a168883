/*
 * Plays one planned round in a single loop: start the runs that are due, send the signals that are
 * due, wait a few milliseconds in poll, then take in the marker, the ends and the output. A
 * program has a record in the result and, while it runs, a live entry that points to that record
 * by index. Once the planned runs have settled, the cleanup batches, the final claim, the last
 * check and the status run follow in stages. Passing the time limit in a wait kills what still
 * runs, and the result so far is returned.
 */
#include "play_round.h"

#include "machine_run.h"
#include "marker_watch.h"
#include "sizes/sizes.h"

#include <poll.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// How often the marker is read between changes that the folder tells.
constexpr std::chrono::milliseconds MarkerEvery{10};
// For the programs to end once killed.
constexpr std::chrono::seconds EndWithin{10};

// Matches do not overlap, since the search goes on past the end of the last one; `what` must not
// be empty, or the search would never move on.
std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

RunRecord RecordOf(RunRecord::Kind kind, std::size_t machine, std::vector<std::string> arguments = {})
{
    RunRecord record;
    record.What = kind;
    record.Machine = machine;
    record.Arguments = std::move(arguments);
    return record;
}

// Holds the plan and the place by reference, so both must outlive it. Plan is declared before
// Begun, which takes its size from it, and Begin comes last, so the round's time starts once the
// folder is watched.
class Player {
public:
    Player(const RoundPlan& plan, const RoundPlace& place)
        : Plan(plan), Place(place), Begun(Plan.Runs.size(), false), Watch(place.View), Begin(Clock::now())
    {
    }

    RoundRecord Play()
    {
        // Returns early when the round gives up; the readings are copied either way.
        Steps();
        Result.Markers = Watch.Readings;
        Result.MarkerFaults = Watch.Faults;
        return Result;
    }

private:
    // Each step waits for the one before; a round that gives up takes none
    // after.
    void Steps()
    {
        // Both halves are needed: a round may have nothing running while a later run is still to
        // start.
        while (!std::all_of(Begun.begin(), Begun.end(), [](bool begun) { return begun; }) || !Settled()) {
            StartDue();
            Strike();
            if (!Wait())
                return;
        }
        // What has not come by now would come after the batches that redo
        // the killed runs' intervals.
        for (Live& live : Running)
            std::erase_if(live.Blows, [](const PendingBlow& blow) { return !blow.Due; });
        // Enough to take over every record there, and one interval more.
        const std::uint64_t intervals = Records() + 1;
        // No kill can join this set any more: the blows not yet due are gone, and Settled saw the
        // others sent.
        for (const std::size_t machine : KilledOn) {
            RunRecord cleanup = RecordOf(RunRecord::Kind::Cleanup, machine,
                                       {"--intervalli", std::to_string(intervals), "--paralleli", "2"});
            cleanup.Intervals = intervals;
            Start(std::move(cleanup));
        }
        // Waits for the batches by a goal too, which the cleanup may have freed to end.
        if (!WaitForAll())
            return;
        // Taken while nothing runs, so that the final batch must claim the interval that starts
        // right here.
        Result.ClaimedBeforeFinal = ClaimedEnd();
        Start(RecordOf(RunRecord::Kind::Final, Plan.FinalMachine, {"--intervalli", "1"}));
        if (!WaitForAll())
            return;
        Start(RecordOf(RunRecord::Kind::LastCheck, Plan.CheckMachine, {"--verifica", "--paralleli", "2"}));
        if (!WaitForAll())
            return;
        Start(RecordOf(RunRecord::Kind::Status, Plan.StatusMachine, {"--stato"}));
        WaitForAll();
    }

    // Goes through its states in order: waiting for output while Due is empty, then timed, then
    // Sent. A stop also has Continue set until its SIGCONT goes out.
    struct PendingBlow {
        Blow Planned;
        // Set once the batch has written enough.
        std::optional<Clock::time_point> Due;
        bool Sent = false;
        std::optional<Clock::time_point> Continue;
    };

    // Record is an index into Result.Runs and not a pointer, as that vector moves its elements
    // when it grows.
    struct Live {
        std::size_t Record = 0;
        std::unique_ptr<MachineRun> Run;
        // The file whose presence holds the run's calls.
        fs::path Release;
        std::optional<Clock::time_point> ReleaseAt;
        std::vector<PendingBlow> Blows;
    };

    // The record's index numbers its files too: the third run logs to calls-2. `planned` is null
    // for the runs that the round adds itself, which are neither held nor struck.
    void Start(RunRecord record, const PlannedRun* planned = nullptr)
    {
        const std::size_t id = Result.Runs.size();
        record.Calls = Place.Scratch / ("calls-" + std::to_string(id));
        const char* asan = std::getenv("ASAN_OPTIONS");
        // The sanitizer's runtime comes first in the program itself.
        std::vector<std::string> variables = {
            std::string("LD_PRELOAD=") + SHIM_PATH,
            "ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0",
            "ZORLANDA_CLOCK_SKEW=" + std::to_string(Plan.ClockSkew[record.Machine]),
            "ZORLANDA_CALLS=" + record.Calls.string(),
        };
        Live live;
        live.Record = id;
        if (planned != nullptr && planned->Held) {
            live.Release = Place.Scratch / ("held-" + std::to_string(id));
            // The temporary stream closes at the end of the statement, so the file is there before
            // the program starts and looks for it.
            std::ofstream(live.Release).put('\n');
            live.ReleaseAt = Clock::now() + planned->Held->For;
            variables.push_back("ZORLANDA_HOLD=" + planned->Held->Call + ":" + planned->Held->Pattern);
            variables.push_back("ZORLANDA_HOLD_WHILE=" + live.Release.string());
            // Adds one only when the held call is on the marker; other holds do not count as
            // stalls.
            Stalls += planned->Held->Pattern == "ultimo.txt";
        }
        if (planned != nullptr)
            for (const Blow& blow : planned->Blows) {
                PendingBlow pending;
                pending.Planned = blow;
                live.Blows.push_back(pending);
            }
        std::vector<std::string> command = {PROGRAM_PATH};
        command.insert(command.end(), record.Arguments.begin(), record.Arguments.end());
        // Only these two go through the fresh path, whatever machine they run on.
        const bool last = record.What == RunRecord::Kind::LastCheck || record.What == RunRecord::Kind::Status;
        live.Run = std::make_unique<MachineRun>(*Place.Machines[record.Machine], command, variables,
                                                last ? Place.Unread : Place.Folders[record.Machine]);
        // Moved only now, as the command and the folder above are taken from the record. Both
        // vectors are filled together, which keeps `id` the right index.
        Result.Runs.push_back(std::move(record));
        Running.push_back(std::move(live));
    }

    void StartDue()
    {
        // One reading of the clock for the whole pass, so runs due together start in the order of
        // the plan.
        const auto elapsed = Clock::now() - Begin;
        for (std::size_t r = 0; r < Plan.Runs.size(); ++r) {
            const PlannedRun& planned = Plan.Runs[r];
            if (Begun[r] || planned.At > elapsed)
                continue;
            const std::string parallel = std::to_string(planned.Parallel);
            RunRecord record = RecordOf(RunRecord::Kind::Count, planned.Machine);
            // The goal is fixed here and not in the plan, as it hangs on the marker at this
            // moment: with the marker at 3000000, two intervals more give 5000000. With no marker
            // and no intervals the sum is 0, and the goal is raised to 1000000.
            switch (planned.What) {
            case PlannedRun::Kind::Count:
                record.Intervals = planned.Intervals;
                record.Arguments = {"--intervalli", std::to_string(planned.Intervals), "--paralleli", parallel};
                break;
            case PlannedRun::Kind::Goal:
                record.What = RunRecord::Kind::Goal;
                // The least goal is the first million's end.
                record.Goal =
                    std::max<std::uint64_t>(Watch.Latest() + planned.Intervals * IntervalSize, IntervalSize);
                record.Arguments = {"--fino-a", std::to_string(record.Goal), "--paralleli", parallel};
                break;
            case PlannedRun::Kind::Check:
            // Until a marker has been read, the `continue` goes on to the next run and leaves
            // Begun false, so this one is tried again on each pass and starts late rather than
            // never.
            case PlannedRun::Kind::Repair:
                // An empty folder is one to complain of.
                if (!Watch.Seen())
                    continue;
                record.What =
                    planned.What == PlannedRun::Kind::Check ? RunRecord::Kind::Check : RunRecord::Kind::Repair;
                record.Arguments = {planned.What == PlannedRun::Kind::Check ? "--verifica" : "--ripara",
                                    "--paralleli", parallel};
                break;
            }
            // Set only for a run that really starts; Steps leaves its first loop only when all are
            // set.
            Begun[r] = true;
            Start(std::move(record), &planned);
        }
    }

    // Sends the signals and lets go the calls that are due.
    void Strike()
    {
        const Clock::time_point now = Clock::now();
        for (Live& live : Running) {
            // Removing the file lets the held call go on; the path itself is kept, since Collect
            // tests it when the run ends.
            if (live.ReleaseAt && now >= *live.ReleaseAt) {
                fs::remove(live.Release);
                live.ReleaseAt.reset();
            }
            // Counted anew over the whole of the output so far, as a message may reach the pipe in
            // pieces.
            const std::size_t written = Count(live.Run->Err, "Scritto l'intervallo ");
            for (PendingBlow& blow : live.Blows) {
                // The delay runs from the pass that first sees enough written, not from the write
                // itself. With AfterWritten 0 and a delay of 30 ms, the blow falls due 30 ms after
                // the first pass over the run.
                if (!blow.Due && written >= blow.Planned.AfterWritten)
                    blow.Due = now + blow.Planned.Delay;
                if (blow.Due && !blow.Sent && now >= *blow.Due) {
                    blow.Sent = true;
                    if (blow.Planned.What == Blow::Kind::Stop) {
                        live.Run->Signal(SIGSTOP);
                        blow.Continue = now + blow.Planned.For;
                        ++Stalls;
                    } else {
                        live.Run->Signal(SIGKILL);
                        RunRecord& record = Result.Runs[live.Record];
                        // Says that the signal was sent, not that it ended the run: the program
                        // may have finished with status 0 just before, its end not yet collected.
                        record.Killed = true;
                        ++Kills;
                        KilledOn.insert(record.Machine);
                    }
                }
                // Apart from the sending above, so that it is tried on each later pass until the
                // stop is over. A run left stopped would never end.
                if (blow.Continue && now >= *blow.Continue) {
                    live.Run->Signal(SIGCONT);
                    blow.Continue.reset();
                }
            }
        }
    }

    // Only batches by a goal at work, with no signal or release on its way.
    bool Settled() const
    {
        // True as well when nothing runs. A blow still waiting for output does not count, since a
        // batch waiting on a killed run's interval may never write enough to bring it on.
        return std::all_of(Running.begin(), Running.end(), [&](const Live& live) {
            return Result.Runs[live.Record].What == RunRecord::Kind::Goal && !live.ReleaseAt &&
                   std::all_of(live.Blows.begin(), live.Blows.end(), [](const PendingBlow& blow) {
                       return !blow.Due || (blow.Sent && !blow.Continue);
                   });
        });
    }

    // Waits a little for output, ends and changes of the folder, and takes
    // them in; false once the round has given up.
    bool Wait()
    {
        // Measured from the start of the round and not of this wait, so the limit covers all the
        // stages together.
        if (Clock::now() - Begin > RoundGiveUp) {
            GiveUp();
            return false;
        }
        // Built anew each time, as runs come and go and their pipes close one by one.
        std::vector<pollfd> watched = {{Watch.Descriptor(), POLLIN, 0}};
        for (const Machine* machine : Place.Machines)
            watched.push_back({machine->Descriptor(), POLLIN, 0});
        for (const Live& live : Running)
            live.Run->Watch(watched);
        // The result is not looked at: after an event, a timeout or an interruption the same reads
        // follow. The timeout also bounds how late a start or a signal can be.
        poll(watched.data(), watched.size(), static_cast<int>(MarkerEvery.count()));
        Watch.Look();
        Collect();
        return true;
    }

    // Strike stays in the loop for the blows and releases of runs still at work; StartDue is not
    // needed, as every planned run has begun.
    bool WaitForAll()
    {
        while (!Running.empty()) {
            Strike();
            if (!Wait())
                return false;
        }
        return true;
    }

    void Collect()
    {
        // The ends are taken before the pipes are read. A run whose status has come stays in the
        // list until both pipes are closed, so its last words are not lost.
        for (Machine* machine : Place.Machines)
            for (const auto& [id, status] : machine->Ended())
                for (Live& live : Running)
                    if (live.Run->Id() == id)
                        live.Run->Status = status;
        for (Live& live : Running)
            live.Run->Read();
        std::erase_if(Running, [&](Live& live) {
            if (!live.Run->Done())
                return false;
            RunRecord& record = Result.Runs[live.Record];
            record.Out = std::move(live.Run->Out);
            record.Err = std::move(live.Run->Err);
            record.Status = *live.Run->Status;
            record.Ended = true;
            // Counts over the whole round up to this end, not this run's own. The checks use them
            // to tell whether a kill or a stall could explain what a check found.
            record.KillsBefore = Kills;
            record.StallsBefore = Stalls;
            // A run killed while held ends before its release is due, and its file is still there;
            // removing one already gone does nothing.
            if (!live.Release.empty())
                fs::remove(live.Release);
            return true;
        });
    }

    std::uint64_t ClaimedEnd() const
    {
        // The marker can lag behind the list files, so the furthest end of the two is taken.
        // Zorlanda3000001.txt ends at 3000001 - 1 + 1000000 = 4000000; stoull stops at the dot.
        // Zorlanda0.txt is left out, as its 0 - 1 would wrap round.
        std::uint64_t end = Watch.Latest();
        for (const auto& entry : fs::directory_iterator(Place.View)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("Zorlanda") && name.ends_with(".txt") && name != "Zorlanda0.txt")
                end = std::max<std::uint64_t>(end, std::stoull(name.substr(8)) - 1 + IntervalSize);
        }
        return end;
    }

    std::size_t Records() const
    {
        std::size_t records = 0;
        // With the error code, a folder that is not there gives an empty walk and 0 records
        // instead of an exception.
        std::error_code missing;
        for (const auto& entry : fs::directory_iterator(Place.View / "in-corso", missing))
            records += entry.path().filename().string().ends_with(".in-corso");
        return records;
    }

    void GiveUp()
    {
        Result.GaveUp = "the round has not ended within " + std::to_string(RoundGiveUp.count()) +
                        " s; the marker stands at " + std::to_string(Watch.Latest()) + "; the runs at work:";
        for (Live& live : Running) {
            // Reads what still waits in the pipes, so that the report has the latest words. They
            // are copied, not moved, as Collect takes the output again when the run ends.
            live.Run->Read();
            RunRecord& record = Result.Runs[live.Record];
            record.Out = live.Run->Out;
            record.Err = live.Run->Err;
            Result.GaveUp += "\n" + record.Told();
            if (!live.Release.empty())
                fs::remove(live.Release);
            live.Run->Signal(SIGKILL);
        }
        const Clock::time_point deadline = Clock::now() + EndWithin;
        while (!Running.empty() && Clock::now() < deadline) {
            // With no descriptors, poll is only a short sleep between collections.
            poll(nullptr, 0, static_cast<int>(MarkerEvery.count()));
            Collect();
        }
        // Whatever outlived the deadline is dropped without a status; its record keeps the output
        // copied above.
        Running.clear();
    }

    const RoundPlan& Plan;
    const RoundPlace& Place;
    RoundRecord Result;
    std::vector<Live> Running;
    std::vector<bool> Begun;
    std::size_t Kills = 0;
    // Stops sent, and holds of the marker's rename counted from the start of their run.
    std::size_t Stalls = 0;
    std::set<std::size_t> KilledOn;
    MarkerWatch Watch;
    const Clock::time_point Begin;
};

}  // namespace

RoundRecord PlayRound(const RoundPlan& plan, const RoundPlace& place)
{
    return Player(plan, place).Play();
}
