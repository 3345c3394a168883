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

// A run of another process claims the next interval just before the
// check's listing of the records' folder, or of the working folder, which
// it reads in that order.
class ClaimBeforeListing : public FaultyFileSystem {
public:
    ClaimBeforeListing(SistemaFile& target, int listing) : FaultyFileSystem(target, {}), Listing(listing) {}

    Esito List(const std::string& folder, std::vector<VoceCartella>& entries) override
    {
        Listed();
        return FaultyFileSystem::List(folder, entries);
    }
    Esito ListWithSizes(const std::string& folder, std::vector<VoceCartella>& entries) override
    {
        Listed();
        return FaultyFileSystem::ListWithSizes(folder, entries);
    }

    bool Claimed = false;

private:
    void Listed()
    {
        if (++Listings == Listing) {
            Claimed = true;
            EXPECT_TRUE(ClaimNext(Claims, Live).ok());
        }
    }

    const int Listing;
    int Listings = 0;
    Prenotazioni Claims{Real()};
    Prenotazione Live;
};

TEST_F(CheckWhileRuns, IntervalClaimedWhileTheFolderIsReadIsNoGap)
{
    for (const int listing : {1, 2}) {
        SCOPED_TRACE("claimed before listing " + std::to_string(listing));
        Empty();
        WriteFileBytes(Path("numeriPrimi0.txt"), PrimeFileBytes());
        WriteFileBytes(Path("Zorlanda0.txt"), FirstMillionFileBytes());
        WriteFileBytes(Path("ultimo.txt"), std::to_string(IntervalSize));
        RapportoCartella report;
        {
            ClaimBeforeListing files(Files(), listing);
            ASSERT_TRUE(CheckFolder(files, 1, report).ok());
            ASSERT_TRUE(files.Claimed);
        }
        EXPECT_TRUE(report.State.Gaps.empty()) << ReportText(report);
        EXPECT_FALSE(report.State.Faulty()) << ReportText(report);
        // Seen in flight, which the check says so: neither sound yet, nor
        // faulty; claimed once the records were read, past what it saw.
        EXPECT_EQ(report.Busy(), listing == 1) << ReportText(report);
        EXPECT_EQ(report.State.InFlight.size(), listing == 1 ? 1u : 0u) << ReportText(report);
    }
}

}  // namespace
