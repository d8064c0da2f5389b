#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Debugging/Tevra_ReportLimiter.h"

#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"

#include <cstdarg>
#include <gtest/gtest.h>
#include <string>

namespace
{
void LimitedReport(Tevra_ReportLimiter& rxLimiter, u64 uNowMs, const char* pcFormat, ...)
{
    va_list xArgs;
    va_start(xArgs, pcFormat);
    rxLimiter.VReport(uNowMs, pcFormat, xArgs);
    va_end(xArgs);
}

size_t CountOf(const std::string& xText, const std::string& xPart)
{
    size_t uCount = 0;
    for (size_t uAt = xText.find(xPart); uAt != std::string::npos; uAt = xText.find(xPart, uAt + 1))
        ++uCount;
    return uCount;
}

// A counter the test moves by hand.
u64 s_uRefusalTestCounter = 0;
u64 RefusalTestCounter()
{
    return s_uRefusalTestCounter;
}
} // namespace

// A second shows its first lines only; the rest are counted out once, when the next second's first report comes,
// and that report is shown. Every report counts and leaves its text, shown or not.
TEST(Tevra_ReportLimiterTest, HoldsBackTheLinesOverASecondsShareAndCountsThemOut)
{
    DebugOutputCapture xOutput;
    Tevra_ReportLimiter xLimiter("files", "bad files", 3);
    for (u32 u = 0; u < 5; ++u)
        LimitedReport(xLimiter, 100 + u, "record %u", u);
    EXPECT_EQ(xOutput.Text(), "files: record 0\nfiles: record 1\nfiles: record 2\n");
    EXPECT_EQ(xLimiter.GetReportCount(), 5u);
    EXPECT_STREQ(xLimiter.GetLastReport(), "record 4");

    // Still inside the second that started at 100.
    LimitedReport(xLimiter, 1099, "late");
    EXPECT_EQ(CountOf(xOutput.Text(), "\n"), 3u);

    xOutput.Clear();
    LimitedReport(xLimiter, 1100, "next second");
    EXPECT_EQ(xOutput.Text(), "files: 3 more lines about bad files suppressed\nfiles: next second\n");

    // Ending the window with nothing held back writes nothing; the next report opens a new second at once.
    xOutput.Clear();
    xLimiter.EndWindow();
    EXPECT_EQ(xOutput.Text(), "");
    for (u32 u = 0; u < 4; ++u)
        LimitedReport(xLimiter, 1101, "again %u", u);
    xLimiter.EndWindow();
    EXPECT_EQ(CountOf(xOutput.Text(), "files: again"), 3u);
    EXPECT_NE(xOutput.Text().find("files: 1 more lines about bad files suppressed\n"), std::string::npos);
    EXPECT_EQ(xLimiter.GetReportCount(), 11u);
}

// A long report is cut to the kept size rather than overrunning it.
TEST(Tevra_ReportLimiterTest, CutsAnOverlongReport)
{
    DebugOutputCapture xOutput;
    Tevra_ReportLimiter xLimiter("files", "bad files", 3);
    const std::string xLong(2000, 'x');
    LimitedReport(xLimiter, 0, "%s", xLong.c_str());
    EXPECT_EQ(std::string(xLimiter.GetLastReport()).size(), size_t(Tevra_ReportLimiter::MAX_REPORT_CHARS));
}

// The file refusals run on the platform's counter (no frame advances during a load): a flood of refusals in one
// second shows only the first sixteen, and the next second counts the rest out.
TEST(Tevra_InputRefusalTest, ReportsAreCountedAndLimitedOnThePlatformClock)
{
    Tevra_PlatformClock::SetCounterOverride(&RefusalTestCounter);
    struct Restore
    {
        ~Restore() { Tevra_PlatformClock::SetCounterOverride(nullptr); }
    } xRestore;
    const u64 uFrequency = Tevra_PlatformClock::GetFrequency();
    s_uRefusalTestCounter = 5 * uFrequency;
    Tevra_InputRefusal::EndReportWindow();

    DebugOutputCapture xOutput;
    InputRefusalCapture xRefusals;
    for (u32 u = 0; u < 20; ++u)
        Tevra_InputRefusal::Report("record %u refused: cut short", u);
    EXPECT_EQ(xRefusals.Count(), 20u);
    EXPECT_EQ(xRefusals.Last(), "record 19 refused: cut short");
    EXPECT_NE(xOutput.Text().find("input: record 15 refused: cut short\n"), std::string::npos);
    EXPECT_EQ(xOutput.Text().find("record 16"), std::string::npos);

    // A check that holds reports nothing.
    EXPECT_TRUE(Tevra_InputRefusal::Verify(true, "never %d", 1));
    EXPECT_EQ(xRefusals.Count(), 20u);

    s_uRefusalTestCounter += uFrequency;
    xOutput.Clear();
    Tevra_InputRefusal::Report("later");
    EXPECT_EQ(xOutput.Text(), "input: 4 more lines about refused input suppressed\ninput: later\n");
    EXPECT_FALSE(Tevra_InputRefusal::Verify(false, "count %d does not fit", -3));
    EXPECT_EQ(xRefusals.Last(), "count -3 does not fit");
    Tevra_InputRefusal::EndReportWindow();
}
