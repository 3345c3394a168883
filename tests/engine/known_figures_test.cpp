// The figures and names the program is known by, written out. Every other
// test counts in the program's own sizes, so that this is where a wrong
// constant fails.

#include "engine_lists.h"
#include "folder/file_formats.h"
#include "folder/file_names.h"
#include "oracle.h"
#include "sizes/sizes.h"

#include <gtest/gtest.h>

namespace {

TEST(KnownFigures, AreThoseOfTheProgram)
{
    EXPECT_EQ(IntervalSize, 1000000);
    EXPECT_EQ(PageSize, 1000);
    // The last page of an interval ends a page past it.
    EXPECT_EQ(RunReach, 1001000);
    // The last interval's last page ends at the largest number the type
    // holds, 10^16 - 1.
    EXPECT_EQ(Exact(LastSievableMarker()), 9999999998998999u);
    EXPECT_EQ(LineBound, 2000);
    // The first million's files as the oracle makes them, up to the reach.
    EXPECT_EQ(PrimesBetween(2, RunReach - 1).size(), 78573u);
    EXPECT_EQ(PrimesBetween(2, RunReach - 1).back(), 1000999u);
    EXPECT_EQ(NonPrimesBetween(4, RunReach - 1).size(), 922425u);
    // The second interval's file, from its marker up to its reach.
    EXPECT_EQ(NonPrimesBetween(1000000, 2000999).size(), 930496u);
}

TEST(KnownFigures, NamesOfTheFiles)
{
    EXPECT_EQ(MarkerFileName(), "ultimo.txt");
    EXPECT_EQ(ListFileName(numero(0), true), "numeriPrimi0.txt");
    EXPECT_EQ(CapitalPrimeFileName(numero(0)), "NumeriPrimi0.txt");
    EXPECT_EQ(ListFileName(numero(0), false), "Zorlanda0.txt");
    EXPECT_EQ(ListFileName(numero(1000001), false), "Zorlanda1000001.txt");
    EXPECT_EQ(ListFileName(numero(10, 1), false), "Zorlanda1000000001.txt");
    EXPECT_EQ(MarkerLockFileName(), "ultimo.txt.lock");
    EXPECT_EQ(RecordsFolderName(), "in-corso");
    EXPECT_EQ(ClaimRecordName(numero(0)), "in-corso/intervallo-1-1000000.in-corso");
    EXPECT_EQ(ClaimRecordName(numero(1000000)), "in-corso/intervallo-1000001-2000000.in-corso");
    EXPECT_EQ(ClaimRecordName(numero(1000000), 1), "in-corso/intervallo-1000001-2000000.1.in-corso");
    EXPECT_EQ(Intervallo().label(), "0  -  1000000");
    EXPECT_EQ(Intervallo(numero(1000000)).label(), "1000001  -  2000000");
    EXPECT_EQ(Intervallo().listFile(), "Zorlanda0.txt");
    EXPECT_EQ(Intervallo(numero(1000000)).listFile(), "Zorlanda1000001.txt");
}

}  // namespace
