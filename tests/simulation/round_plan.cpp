/*
 * Draws a round at random and tells it in words. Batches come first, with their holds and blows,
 * then one of each disturbance is made sure of, then checks and repairs are strewn over the same
 * stretch of time and all is sorted by start. Everything comes from the one generator passed in,
 * so a seed gives its round again only while the draws keep their number and order.
 */
#include "round_plan.h"

#include <algorithm>
#include <iterator>

namespace {

using Milliseconds = std::chrono::milliseconds;

// From `low` to `high`, both included, the same for a seed with every
// standard library.
std::uint64_t Draw(std::mt19937_64& random, std::uint64_t low, std::uint64_t high)
{
    // `high` must not be below `low`. For 0 to 80 the remainder is taken by 81, which gives 0 to
    // 80. The standard fixes the generator's numbers but not how its distributions use them, hence
    // the plain remainder.
    return low + random() % (high - low + 1);
}

Milliseconds DrawWhile(std::mt19937_64& random, std::uint64_t low, std::uint64_t high)
{
    return Milliseconds(Draw(random, low, high));
}

bool Chance(std::mt19937_64& random, std::uint64_t percent)
{
    // For 25 percent, the draws 1 to 25 of 100 say yes; 0 is never and 100 always.
    return Draw(random, 1, 100) <= percent;
}

// The calls that put a batch's work on the disk: its list files into place,
// by a rename or by a link of a file made without a name, and the marker,
// its records made and removed, its temporaries removed.
const HeldCall Holdable[] = {
    {"rename,link", "Zorlanda*.txt"},    {"rename", "ultimo.txt"},   {"link", "intervallo-*.in-corso"},
    {"unlink", "intervallo-*.in-corso"}, {"unlink", "*.nuovo-*"},
};

// Longer than the two seconds for which a claim waits for the marker's lock,
// now and then, so that the others go on without it.
constexpr std::uint64_t LongestHold = 3000;
constexpr std::uint64_t LongestStop = 3000;

HeldCall DrawHold(std::mt19937_64& random)
{
    // A copy, so that setting the time leaves the table as it is.
    HeldCall held = Holdable[Draw(random, 0, std::size(Holdable) - 1)];
    held.For = DrawWhile(random, 100, LongestHold);
    return held;
}

Blow DrawBlow(std::mt19937_64& random, Blow::Kind kind, const PlannedRun& run)
{
    Blow blow;
    blow.What = kind;
    // Always less than the intervals asked for, so the blow can fall before the last is written: 3
    // intervals give 0 to 2. With 0 intervals the maximum keeps the subtraction from wrapping, and
    // the result is 0.
    blow.AfterWritten = Draw(random, 0, std::max<std::uint64_t>(run.Intervals, 1) - 1);
    blow.Delay = DrawWhile(random, 0, 80);
    if (kind == Blow::Kind::Stop)
        blow.For = DrawWhile(random, 100, LongestStop);
    return blow;
}

std::string Text(const PlannedRun& run)
{
    const std::string parallel = " --paralleli " + std::to_string(run.Parallel);
    switch (run.What) {
    case PlannedRun::Kind::Count:
        return "--intervalli " + std::to_string(run.Intervals) + parallel;
    case PlannedRun::Kind::Goal:
        // The goal's number is known only when the run starts, so the distance is told instead.
        return "--fino-a <marker + " + std::to_string(run.Intervals) + " intervals>" + parallel;
    case PlannedRun::Kind::Check:
        return "--verifica" + parallel;
    case PlannedRun::Kind::Repair:
        return "--ripara" + parallel;
    }
    return {};
}

}  // namespace

// Begins with a line break, to follow a heading of the caller's.
std::string RoundPlan::Said() const
{
    std::string text = "\nclocks off by";
    for (const long skew : ClockSkew)
        text += " " + std::to_string(skew) + " s";
    for (const PlannedRun& run : Runs) {
        text += "\n  at " + std::to_string(run.At.count()) + " ms, machine " + std::to_string(run.Machine) + ": " +
                Text(run);
        if (run.Held)
            text += "; " + run.Held->Call + " of " + run.Held->Pattern + " held for " +
                    std::to_string(run.Held->For.count()) + " ms";
        for (const Blow& blow : run.Blows) {
            text += blow.What == Blow::Kind::Stop ? "; SIGSTOP" : "; SIGKILL";
            text += " " + std::to_string(blow.Delay.count()) + " ms after " + std::to_string(blow.AfterWritten) +
                    " written";
            if (blow.What == Blow::Kind::Stop)
                text += ", SIGCONT " + std::to_string(blow.For.count()) + " ms later";
        }
    }
    return text + "\n  then a batch on each machine that had a batch killed, --intervalli 1 on machine " +
           std::to_string(FinalMachine) + ", --verifica on machine " + std::to_string(CheckMachine) +
           ", --stato on machine " + std::to_string(StatusMachine);
}

// Needs at least one machine, one batch and one interval: with zero, the upper ends of the draws
// would wrap or fall below the lower ones.
RoundPlan DrawRound(std::mt19937_64& random, std::size_t machines, std::size_t batches, std::uint64_t mostIntervals)
{
    RoundPlan plan;
    // Minutes ahead or behind.
    for (std::size_t m = 0; m < machines; ++m)
        plan.ClockSkew.push_back((Chance(random, 50) ? 1 : -1) * static_cast<long>(Draw(random, 60, 900)));
    // Adds up over the batches, so each starts 0 to 250 ms after the one before, and it ends as
    // the start of the last.
    Milliseconds at{0};
    for (std::size_t b = 0; b < batches; ++b) {
        PlannedRun run;
        run.What = Chance(random, 65) ? PlannedRun::Kind::Count : PlannedRun::Kind::Goal;
        run.Machine = Draw(random, 0, machines - 1);
        at += DrawWhile(random, 0, 250);
        run.At = at;
        // A goal at the marker has nothing to do but what was left below.
        run.Intervals = Draw(random, run.What == PlannedRun::Kind::Count ? 1 : 0, mostIntervals);
        run.Parallel = Draw(random, 1, 3);
        if (Chance(random, 25))
            run.Held = DrawHold(random);
        // Drawn apart from the kill below, so a batch may get both, in either order of time.
        if (Chance(random, 20))
            run.Blows.push_back(DrawBlow(random, Blow::Kind::Stop, run));
        if (Chance(random, 20))
            run.Blows.push_back(DrawBlow(random, Blow::Kind::Kill, run));
        plan.Runs.push_back(run);
    }
    // Each round has each of them at least once.
    const auto has = [](const PlannedRun& run, Blow::Kind kind) {
        return std::any_of(run.Blows.begin(), run.Blows.end(), [&](const Blow& blow) { return blow.What == kind; });
    };
    // Looks at one batch drawn for each kind: either it has such a blow already or it gets one
    // now, and both ways the round has it. Done while the plan holds only batches, so that no
    // check or repair is picked.
    for (const Blow::Kind kind : {Blow::Kind::Kill, Blow::Kind::Stop})
        if (PlannedRun& run = plan.Runs[Draw(random, 0, batches - 1)]; !has(run, kind))
            run.Blows.push_back(DrawBlow(random, kind, run));
    if (PlannedRun& run = plan.Runs[Draw(random, 0, batches - 1)]; !run.Held)
        run.Held = DrawHold(random);

    const auto beside = [&](PlannedRun::Kind kind, std::uint64_t least, std::uint64_t most) {
        for (std::uint64_t c = Draw(random, least, most); c > 0; --c) {
            PlannedRun run;
            run.What = kind;
            run.Machine = Draw(random, 0, machines - 1);
            // Anywhere from the round's start to half a second past the last batch's: if that
            // starts at 900 ms, from 0 to 1400.
            run.At = DrawWhile(random, 0, at.count() + 500);
            run.Parallel = Draw(random, 1, 3);
            plan.Runs.push_back(run);
        }
    };
    beside(PlannedRun::Kind::Check, 1, 3);
    beside(PlannedRun::Kind::Repair, 0, 2);
    // Stable, so that runs with the same start keep the order they were drawn in and a seed gives
    // the same plan everywhere.
    std::stable_sort(plan.Runs.begin(), plan.Runs.end(),
                     [](const PlannedRun& a, const PlannedRun& b) { return a.At < b.At; });
    plan.FinalMachine = Draw(random, 0, machines - 1);
    plan.CheckMachine = Draw(random, 0, machines - 1);
    plan.StatusMachine = Draw(random, 0, machines - 1);
    return plan;
}
