#pragma once
// Shared by the animation tests: the animation system running over a temporary folder, hierarchy files written
// with the content writer and loaded through the chunk loader, and the frame counter stepped by hand.

#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Animation/Tevra_Hierarchy_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_HierarchyChunks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace AnimationTestSupport
{
// The render flags of a hierarchy built on every frame.
inline constexpr u32 BUILD = Tevra_Hierarchy_System::RENDER_ALWAYS_BUILD;

inline u32 Hash(const char* pcName)
{
    return Tevra_HashName(pcName);
}

inline Tevra_Quat AxisAngle(f32 fAngle, Tevra_Vector_3 xAxis)
{
    xAxis.Normalise();
    Tevra_Quat xQuat;
    xQuat.FromAxisAngle(fAngle, xAxis);
    return xQuat;
}

inline void ExpectVectorNear(const Tevra_Vector_3& xActual, const Tevra_Vector_3& xExpected, f32 fTolerance)
{
    EXPECT_NEAR(xActual.x, xExpected.x, fTolerance);
    EXPECT_NEAR(xActual.y, xExpected.y, fTolerance);
    EXPECT_NEAR(xActual.z, xExpected.z, fTolerance);
}

// A track of keys at the given times, each turning about y by the given angle and placed at (angle, 0, 0).
inline Tevra_HierarchyChunks::Track YawTrack(std::initializer_list<std::pair<f32, f32>> xTimesAndAngles)
{
    Tevra_HierarchyChunks::Track xTrack;
    for (const auto& [fTime, fAngle] : xTimesAndAngles)
        xTrack.xKeys.push_back({AxisAngle(fAngle, {0.0f, 1.0f, 0.0f}), {fAngle, 0.0f, 0.0f}, fTime});
    return xTrack;
}
} // namespace AnimationTestSupport

class AnimationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_FileAccess::Initialise();
        Tevra_Timers::Initialise();
        Tevra_Camera::ResetTable();
        Tevra_Animation_System::Initialise();
    }

    void TearDown() override
    {
        Tevra_Animation_System::Shutdown();
        Tevra_Timers::Shutdown();
        Tevra_FileAccess::Shutdown();
    }

    // Ends the file, writes it and loads it; the loader's answer.
    bool Load(Tevra_ChunkWriter& rxWriter)
    {
        rxWriter.WriteEndMarker();
        const std::string xPath = m_xFolder / ("hierarchy" + std::to_string(m_iFiles++) + ".tvx");
        EXPECT_TRUE(rxWriter.SaveToFile(xPath));
        return Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
    }

    // A skin with a section box per bone.
    void LoadSkin(const Tevra_HierarchyChunks::Skin& rxSkin)
    {
        Tevra_ChunkWriter xWriter;
        Tevra_HierarchyChunks::WriteSkin(xWriter, rxSkin);
        Tevra_HierarchyChunks::WriteSectionBoxes(xWriter, rxSkin.xName, Tevra_HierarchyChunks::MakeSectionBoxes(rxSkin));
        ASSERT_TRUE(Load(xWriter));
        ASSERT_TRUE(Tevra_Hierarchy_System::FindSkinByName(rxSkin.xName.c_str()));
    }

    void LoadAnimation(const Tevra_HierarchyChunks::Animation& rxAnimation)
    {
        Tevra_ChunkWriter xWriter;
        Tevra_HierarchyChunks::WriteAnimation(xWriter, rxAnimation);
        ASSERT_TRUE(Load(xWriter));
        ASSERT_TRUE(Tevra_Hierarchy_System::FindAnimationByName(rxAnimation.xName.c_str()));
    }

    // The next frame of the timers (the frame counter moves on).
    static void NextFrame() { Tevra_Timers::UpdateFrameTime(); }

    TempFolder m_xFolder;
    s32 m_iFiles = 0;
};
