// A check made while runs claim intervals in the same folder: an interval
// claimed while the folder is read is in flight, never a gap.

#include "engine_claims.h"
#include "faulty_file_system.h"
#include "folder/cartella.h"
#include "folder_check.h"
#include "oracle.h"
#include "run/crivello.h"
#include "sizes/sizes.h"
#include "working_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using CheckWhileRuns = WorkingFolder;

// A run of another process claims the next interval just after the check
// has listed the folder.
class ClaimAfterListing : public FaultyFileSystem {
public:
    explicit ClaimAfterListing(SistemaFile& target) : FaultyFileSystem(target, {}) {}

    Esito ListWithSizes(const std::string& folder, std::vector<VoceCartella>& entries) override
    {
        const Esito listed = FaultyFileSystem::ListWithSizes(folder, entries);
        if (!Claimed) {
            Claimed = true;
            EXPECT_TRUE(ClaimNext(Claims, Live).ok());
        }
        return listed;
    }

    bool Claimed = false;
    Prenotazioni Claims{Real()};
    Prenotazione Live;
};

TEST_F(CheckWhileRuns, IntervalClaimedWhileTheFolderIsReadIsNoGap)
{
    WriteFileBytes("numeriPrimi0.txt", PrimeFileBytes());
    WriteFileBytes("Zorlanda0.txt", FirstMillionFileBytes());
    WriteFileBytes("ultimo.txt", std::to_string(IntervalSize));
    ClaimAfterListing files(Files());
    RapportoCartella report;
    ASSERT_TRUE(CheckFolder(files, 1, report).ok());
    ASSERT_TRUE(files.Claimed);
    EXPECT_TRUE(report.State.Gaps.empty()) << ReportText(report);
    // In flight, which the check says so: neither sound yet, nor faulty.
    EXPECT_TRUE(report.Busy()) << ReportText(report);
    EXPECT_EQ(report.State.InFlight.size(), 1u) << ReportText(report);
}

}  // namespace
