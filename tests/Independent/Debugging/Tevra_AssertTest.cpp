#include "Independent/Debugging/Tevra_Assert.h"

#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

TEST(Tevra_Assert, Smoke)
{
    AssertCapture xCapture;
    TEVRA_ASSERT(1 + 1 == 3, "sums");
    EXPECT_EQ(xCapture.Count(), 1u);
}
