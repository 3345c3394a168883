// A run given a goal claims only intervals that start before it, those left
// to do again included, and tells a goal reached apart from a failure; a
// run without one goes to the sieve's reach, and fails there.

#include "engine_runs.h"
#include "engine_claims.h"
#include "expected_folder.h"
#include "folder/cartella.h"
#include "folder/file_names.h"
#include "oracle.h"
#include "recording_owner.h"
#include "sizes/sizes.h"
#include "working_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>

namespace {

using ClaimGoal = WorkingFolder;

TEST_F(ClaimGoal, RunsClaimOnlyIntervalsThatStartBeforeTheGoal)
{
    constexpr std::uint64_t none = ~std::uint64_t{0};
    const struct {
        const char* what;
        std::uint64_t marker;
        std::uint64_t redo;
        std::uint64_t goal;
        // The interval the run writes, or none where the goal is reached.
        std::uint64_t written;
        // A folder under this name, which blocks an interval: the run passes
        // it by, and tells it.
        const char* blocking = nullptr;
    } cases[] = {
        {"the marker below the goal", IntervalSize, none, 3 * IntervalSize, IntervalSize},
        {"the marker at the goal", 3 * IntervalSize, none, 3 * IntervalSize, none},
        {"the marker past the goal", 4 * IntervalSize, none, 3 * IntervalSize, none},
        {"a goal within the interval after the marker", 2 * IntervalSize, none, 2 * IntervalSize + 500000,
         2 * IntervalSize},
        {"an interval to do again below the goal", 4 * IntervalSize, IntervalSize, 3 * IntervalSize, IntervalSize},
        {"an interval to do again at the goal", 4 * IntervalSize, 3 * IntervalSize, 3 * IntervalSize, none},
        // The last interval the goal leaves to claim: its marker is the
        // number before the goal.
        {"the marker just below the goal", 3 * IntervalSize, none, 3 * IntervalSize + 1, 3 * IntervalSize},
        {"an interval to do again just below the goal", 4 * IntervalSize, 3 * IntervalSize, 3 * IntervalSize + 1,
         3 * IntervalSize},
        {"an interval in the way just below the goal", 3 * IntervalSize, none, 3 * IntervalSize + 1, none,
         "Zorlanda3000001.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Empty();
        PrepareFirstMillion(folder_);
        WriteFileBytes(Path("ultimo.txt"), std::to_string(c.marker));
        if (c.redo != none) {
            ASSERT_TRUE(MarkAsFound(ProcessClaims(), Intervallo(numero::fromUnsigned(c.redo))).ok());
        }
        if (c.blocking != nullptr)
            std::filesystem::create_directory(Path(c.blocking));
        RecordingOwner owner;
        Prenotazioni engineClaims(Files());
        Crivello engine(engineClaims);
        engine.SetOwner(&owner);
        engine.Highest = numero::fromUnsigned(c.goal - 1);
        const bool written = engine.Run();
        EXPECT_TRUE(owner.Failures().empty()) << owner.Failures()[0];
        EXPECT_EQ(owner.Notices().size(), c.blocking != nullptr ? 1u : 0u);
        if (c.written == none) {
            EXPECT_FALSE(written);
            EXPECT_TRUE(engine.GoalReached);
            EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(c.marker));
            if (c.redo != none) {
                EXPECT_TRUE(std::filesystem::exists(Path(ClaimRecordName(numero::fromUnsigned(c.redo)))))
                    << "the interval past the goal stays to do again";
            }
            continue;
        }
        EXPECT_TRUE(written);
        EXPECT_FALSE(engine.GoalReached);
        ExpectIntervalFile(folder_, c.written);
        const std::uint64_t moved = c.redo == none ? c.marker + IntervalSize : c.marker;
        EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(moved));
    }
}

// The window's runs have no goal: past the sieve's reach is a failure,
// said as before.
TEST_F(ClaimGoal, WithoutOneTheSievesReachIsAFailure)
{
    PrepareFirstMillion(folder_);
    numero remainder;
    const numero last = LastSievableMarker().divide(numero(IntervalSize), remainder) * numero(IntervalSize);
    const std::string marker = (last + numero(IntervalSize)).toText().text();
    WriteFileBytes(Path("ultimo.txt"), marker);
    RecordingOwner owner;
    Prenotazioni engineClaims(Files());
    Crivello engine(engineClaims);
    engine.SetOwner(&owner);
    EXPECT_FALSE(engine.Run());
    EXPECT_FALSE(engine.GoalReached);
    EXPECT_EQ(owner.Failures(),
              std::vector<std::string>{"Errore: ultimo.txt segna " + marker +
                                       ": l'intervallo successivo è oltre la portata del crivello; nessun intervallo "
                                       "richiesto."});
}

// Every interval up to the last within the sieve's reach taken: a claim
// finds none free, whatever the steps of its search meet there.
TEST_F(ClaimGoal, PastTheLastIntervalWithinReachNoneIsFree)
{
    numero remainder;
    const std::uint64_t last =
        (LastSievableMarker().divide(numero(IntervalSize), remainder) * numero(IntervalSize)).toUnsigned();
    for (const std::uint64_t taken : {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{3}, std::uint64_t{5}}) {
        Empty();
        const std::uint64_t marker = last - (taken - 1) * IntervalSize;
        WriteFileBytes(Path("ultimo.txt"), std::to_string(marker));
        for (std::uint64_t m = marker; m <= last; m += IntervalSize)
            WriteFileBytes(Path(Intervallo::afterMarker(m).listFile()), "");
        auto claimed = std::async(std::launch::async, [&] {
            Prenotazioni claims(Files());
            Prenotazione claim;
            const Esito status = ClaimNext(claims, claim);
            return (status.ok() || status.code() == Esito::Codice::Reached) && !claim.Held();
        });
        if (claimed.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
            ADD_FAILURE() << "the claim past " << taken << " taken intervals has not ended within a minute";
            std::_Exit(1);
        }
        EXPECT_TRUE(claimed.get()) << taken;
    }
}

// A marker set back, as a writer that read it before another wrote it sets it
// where locks do not keep writers apart, below intervals all taken up to the
// goal: the claim that finds none left to take moves it past them, but not
// past an entry that blocks an interval.
TEST_F(ClaimGoal, GoalReachedMovesAMarkerSetBackPastTheIntervalsTaken)
{
    const struct {
        const char* what;
        int written;
        bool blocked;
        std::uint64_t marker;
    } cases[] = {
        {"every interval up to the goal written", 3, false, 6 * IntervalSize},
        {"the last one blocked by a folder under its name", 2, true, 5 * IntervalSize},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Empty();
        WriteFileBytes(Path("ultimo.txt"), std::to_string(3 * IntervalSize));
        for (int k = 0; k < c.written; ++k)
            WriteFileBytes(Path(Intervallo::afterMarker((3 + k) * IntervalSize).listFile()), "");
        if (c.blocked)
            std::filesystem::create_directory(Path(Intervallo::afterMarker(5 * IntervalSize).listFile()));
        Prenotazioni claims(Files());
        Prenotazione claim;
        const Esito status = ClaimNext(claims, claim, numero(5 * IntervalSize));
        EXPECT_EQ(status.code(), Esito::Codice::Reached) << status.text();
        EXPECT_FALSE(claim.Held());
        EXPECT_EQ(FileBytes(Path("ultimo.txt")), std::to_string(c.marker));
    }
}

}  // namespace
