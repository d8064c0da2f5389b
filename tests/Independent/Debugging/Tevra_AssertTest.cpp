#include "Independent/Debugging/Tevra_Assert.h"

#include "Support/AssertCapture.h"
#include "Support/TextShape.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{
// Lets assertions reach the platform dialog, with a scripted dialog in place of the real one.
class FakeDialog
{
public:
    FakeDialog()
    {
        s_pxActive = this;
        m_pfnPreviousHook = Tevra_Assert::GetReportHook(&m_pPreviousUser);
        Tevra_Assert::SetReportHook(nullptr, nullptr);
        Tevra_PlatformDebug::DialogServices xServices;
        xServices.pfnShowAssertDialog = &ShowAssertDialog;
        xServices.pfnAskYesNo = &AskYesNo;
        xServices.pfnSetClipboardText = &SetClipboardText;
        Tevra_PlatformDebug::SetDialogServices(&xServices);
    }
    ~FakeDialog()
    {
        Tevra_PlatformDebug::SetDialogServices(nullptr);
        Tevra_Assert::SetReportHook(m_pfnPreviousHook, m_pPreviousUser);
        s_pxActive = nullptr;
    }

    Tevra_PlatformDebug::eDialogResult m_eAnswer = Tevra_PlatformDebug::eDialogResult::IgnoreOnce;
    int m_iShown = 0;
    std::string m_xDialogText;
    std::string m_xClipboard;
    std::string m_xQuestion;

private:
    static Tevra_PlatformDebug::eDialogResult ShowAssertDialog(const char* pcText)
    {
        ++s_pxActive->m_iShown;
        s_pxActive->m_xDialogText = pcText;
        return s_pxActive->m_eAnswer;
    }
    static Tevra_PlatformDebug::eYesNo AskYesNo(const char* pcText, const char* pcCaption)
    {
        s_pxActive->m_xQuestion = std::string(pcCaption) + ": " + pcText;
        return Tevra_PlatformDebug::eYesNo::No;
    }
    static bool SetClipboardText(const char* pcText)
    {
        s_pxActive->m_xClipboard = pcText;
        return true;
    }

    static inline FakeDialog* s_pxActive = nullptr;
    Tevra_Assert::ReportHook m_pfnPreviousHook;
    void* m_pPreviousUser;
};

// The assertion sites, one for each test that fails a site repeatedly: a silenced site stays silenced for the
// rest of the process, so no two tests share one.
enum class eSite
{
    Dialog,
    IgnoreAlways,
    IgnoreAll,
};

// One assertion site per eSite value, called repeatedly; returns whether the failure path ran.
template <eSite> bool FailingSite(int iValue)
{
    if (!TEVRA_VERIFY(iValue > 10, "value too small"))
        return true;
    return false;
}
} // namespace

TEST(Tevra_Assert, ReportTextNamesEverything)
{
    char acReport[Tevra_Assert::MAX_REPORT_CHARS];
    Tevra_Assert::BuildReport(acReport, sizeof(acReport), "Source/Thing.cpp", 42, "pxThing != 0", "no thing");
    EXPECT_TRUE(MatchesShape(acReport, "Assertion failed: pxThing != 0\r\n\r\nno thing\r\n\r\n"
                                       "In file: \"Source/Thing.cpp\"\r\nAt line: 42\r\n\r\n"
                                       "Build timestamp: ##:##:##, ~ ?# ####\r\n"
                                       "Error timestamp: ##:##:##, ~, ~ ##, ####.\r\n"))
        << acReport;

    // An assertion that always fails prints an empty expression.
    Tevra_Assert::BuildReport(acReport, sizeof(acReport), "f.cpp", 1, "0", "always");
    EXPECT_EQ(std::strncmp(acReport, "Assertion failed: \r\n\r\nalways\r\n", 30), 0) << acReport;

    // The report is cut to 999 characters and its terminator.
    const std::string xLong(2000, 'm');
    EXPECT_EQ(Tevra_Assert::BuildReport(acReport, sizeof(acReport), "f.cpp", 1, "x", xLong.c_str()), 999u);
    EXPECT_EQ(std::strlen(acReport), 999u);
}

TEST(Tevra_Assert, DialogTextUsesCrLfAndIsCutAfter996)
{
    char acText[Tevra_Assert::MAX_REPORT_CHARS];
    Tevra_Assert::BuildDialogText(acText, sizeof(acText), "one\r\ntwo\nthree\r");
    EXPECT_STREQ(acText, "one\r\ntwo\r\nthree");

    // Stops once more than 996 characters are written: 997, or 998 when the last was a line break.
    const std::string xPlain(1200, 'a');
    EXPECT_EQ(Tevra_Assert::BuildDialogText(acText, sizeof(acText), xPlain.c_str()), 997u);
    const std::string xBreakAtEnd = std::string(995, 'a') + "\n\n\nbbb";
    EXPECT_EQ(Tevra_Assert::BuildDialogText(acText, sizeof(acText), xBreakAtEnd.c_str()), 997u);
    const std::string xBreakAcross = std::string(996, 'a') + "\nbbb";
    EXPECT_EQ(Tevra_Assert::BuildDialogText(acText, sizeof(acText), xBreakAcross.c_str()), 998u);
    EXPECT_EQ(std::string(acText + 996), "\r\n");
}

TEST(Tevra_Assert, DialogShowsTheReportAndBreakCopiesItWhole)
{
    FakeDialog xDialog;
    DebugOutputCapture xOutput;
    const std::string xLong(1100, 'z');
    TEVRA_ASSERT(xLong.empty(), xLong.c_str());
    EXPECT_EQ(xDialog.m_iShown, 1);
    EXPECT_EQ(xDialog.m_xDialogText.rfind("Assertion failed: xLong.empty()\r\n\r\nzzz", 0), 0u);
    EXPECT_EQ(xDialog.m_xDialogText.size(), 997u);
    EXPECT_TRUE(xDialog.m_xClipboard.empty()); // Ignore Once copies nothing
    EXPECT_NE(xOutput.Text().find("Assertion failed: xLong.empty()"), std::string::npos);

    // Break without a debugger: the whole report goes to the clipboard and the recovery question is asked; No
    // carries on.
    xDialog.m_eAnswer = Tevra_PlatformDebug::eDialogResult::Break;
    EXPECT_TRUE(FailingSite<eSite::Dialog>(1));
    EXPECT_EQ(xDialog.m_xQuestion, "Assertion recovery: Would you like to quit now?");
    EXPECT_NE(xDialog.m_xClipboard.find("value too small\r\n"), std::string::npos);
    EXPECT_NE(xDialog.m_xClipboard.find("\r\nError timestamp: "), std::string::npos);

    // No dialog at all is handled as Break.
    xDialog.m_xClipboard.clear();
    xDialog.m_eAnswer = Tevra_PlatformDebug::eDialogResult::NotShown;
    EXPECT_TRUE(FailingSite<eSite::Dialog>(2));
    EXPECT_NE(xDialog.m_xClipboard.find("value too small"), std::string::npos);
}

TEST(Tevra_Assert, IgnoreAlwaysSilencesOneSite)
{
    AssertCapture xCapture;
    xCapture.SetAnswer(Tevra_Assert::eChoice::IgnoreAlways);
    EXPECT_TRUE(FailingSite<eSite::IgnoreAlways>(1));
    EXPECT_TRUE(FailingSite<eSite::IgnoreAlways>(2)); // the failure path still runs
    EXPECT_FALSE(FailingSite<eSite::IgnoreAlways>(20));
    EXPECT_EQ(xCapture.Count(), 1u);

    // Another site is not silenced.
    TEVRA_ASSERT(false, "other site");
    EXPECT_EQ(xCapture.Count(), 2u);
}

TEST(Tevra_Assert, IgnoreOnceAsksAgain)
{
    AssertCapture xCapture;
    for (int i = 0; i < 3; ++i)
        TEVRA_ASSERT(i < 0, "each time");
    EXPECT_EQ(xCapture.Count(), 3u);
    EXPECT_EQ(xCapture.Entries()[0].xExpression, "i < 0");
    EXPECT_EQ(xCapture.Entries()[0].xFile, __FILE__);
}

TEST(Tevra_Assert, IgnoreAllSilencesEachSiteAfterItsFirstFailure)
{
    AssertCapture xCapture;
    DebugOutputCapture xOutput;
    Tevra_Assert::SetIgnoreAll(true);
    EXPECT_TRUE(FailingSite<eSite::IgnoreAll>(1));
    EXPECT_TRUE(FailingSite<eSite::IgnoreAll>(2));
    EXPECT_EQ(xCapture.Count(), 0u); // no dialog
    // The first failure still leaves its report on the debugger output; the site is silenced after it.
    EXPECT_NE(xOutput.Text().find("value too small"), std::string::npos);
    const std::size_t uOutput = xOutput.Text().size();
    FailingSite<eSite::IgnoreAll>(3);
    EXPECT_EQ(xOutput.Text().size(), uOutput);

    // Clearing the switch does not give a silenced site its dialog back; other sites report again.
    Tevra_Assert::SetIgnoreAll(false);
    EXPECT_TRUE(FailingSite<eSite::IgnoreAll>(4));
    EXPECT_EQ(xCapture.Count(), 0u);
    TEVRA_FAIL("fresh site");
    EXPECT_EQ(xCapture.Count(), 1u);
}

TEST(Tevra_Assert, FormattedAssertionCarriesItsSite)
{
    AssertCapture xCapture;
    const int iCount = 7;
    const int iLine = __LINE__ + 1;
    TEVRA_ASSERT_FORMATTED(iCount == 3, ("expected %d items in %s, found %d", 3, "the list", iCount));
    ASSERT_EQ(xCapture.Count(), 1u);
    const AssertCapture::Entry& xEntry = xCapture.Entries()[0];
    EXPECT_EQ(xEntry.xMessage, "expected 3 items in the list, found 7");
    EXPECT_EQ(xEntry.xExpression, "iCount == 3");
    EXPECT_EQ(xEntry.iLine, iLine);
    EXPECT_NE(xEntry.xReport.find("expected 3 items in the list, found 7\r\n"), std::string::npos);

    // A true condition formats nothing; a long message is cut to the buffer.
    TEVRA_ASSERT_FORMATTED(iCount == 7, ("%s", "unused"));
    const std::string xLong(3000, 'q');
    TEVRA_ASSERT_FORMATTED(false, ("%s", xLong.c_str()));
    ASSERT_EQ(xCapture.Count(), 2u);
    EXPECT_EQ(xCapture.Entries()[1].xMessage.size(), Tevra_Assert::MAX_FORMATTED_CHARS - 1);
    EXPECT_EQ(xCapture.Entries()[1].xExpression, "false");
}

TEST(Tevra_Assert, FormattedMessageUsesTheEngineFormatter)
{
    AssertCapture xCapture;
    const char* volatile pcNull = nullptr;
    TEVRA_ASSERT_FORMATTED(1 + 1 == 3, ("%s has %d of %5s", pcNull, 3, "abc"));
    ASSERT_EQ(xCapture.Count(), 1u);
    EXPECT_EQ(xCapture.Entries()[0].xMessage, "[NULL] has 3 of   abc");
}
