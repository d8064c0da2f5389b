#include "Independent/Debugging/Tevra_Assert.h"

#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

#include <string>

TEST(Tevra_Assert, Smoke)
{
    AssertCapture xCapture;
    TEVRA_ASSERT(1 + 1 == 3, "sums");
    EXPECT_EQ(xCapture.Count(), 1u);
}

TEST(Tevra_Assert, FormattedMessageAndReportUseTheEngineFormatter)
{
    AssertCapture xCapture;
    const char* volatile pcNull = nullptr;
    TEVRA_ASSERT_FORMATTED(1 + 1 == 3, ("%s has %d of %5s", pcNull, 3, "abc"));
    ASSERT_EQ(xCapture.Count(), 1u);
    EXPECT_EQ(xCapture.Entries()[0].xMessage, "[NULL] has 3 of   abc");

    char acReport[Tevra_Assert::MAX_REPORT_CHARS];
    const unsigned uWritten = Tevra_Assert::BuildReport(acReport, sizeof(acReport), "f.cpp", 12, "x > 0", "msg");
    EXPECT_EQ(std::string(acReport).rfind("Assertion failed: x > 0\r\n\r\nmsg\r\n\r\nIn file: \"f.cpp\"\r\nAt line: 12\r\n"
                                          "\r\nBuild timestamp: ",
                                          0),
              0u);
    EXPECT_EQ(uWritten, std::string(acReport).size());

    // A report cut by a small buffer is terminated and counts what it holds.
    char acSmall[10];
    EXPECT_EQ(Tevra_Assert::BuildReport(acSmall, sizeof(acSmall), "f.cpp", 12, "x > 0", "msg"), 9u);
    EXPECT_STREQ(acSmall, "Assertion");
}
