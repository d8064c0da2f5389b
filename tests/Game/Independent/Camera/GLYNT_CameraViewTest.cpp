/*
 * Checks the starting values of a camera view, that mode 1 doubles its range from 20 to 40, and
 * that a copy reports the longer range too.
 */
#include "Game/Independent/Camera/GLYNT_CameraView.h"

#include <gtest/gtest.h>

TEST(CameraView, StartsEmptyAndTheFullScreenViewReachesFarther)
{
    GLYNT_CameraView xView;
    EXPECT_EQ(xView.m_uTarget, 999u);
    EXPECT_EQ(xView.m_iMode, 0);
    EXPECT_FLOAT_EQ(xView.m_fFieldOfView, 0.7853982f);
    EXPECT_EQ(xView.m_fZoom, 1.0f);
    EXPECT_EQ(xView.GetMaxRange(), 20.0f);
    xView.m_iMode = 1;
    EXPECT_TRUE(xView.IsModeOne());
    EXPECT_EQ(xView.GetMaxRange(), 40.0f);

    GLYNT_CameraView xCopy;
    xCopy.Copy(xView);
    EXPECT_EQ(xCopy.GetMaxRange(), 40.0f);
}
