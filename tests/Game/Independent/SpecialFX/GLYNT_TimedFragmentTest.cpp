// A shape that breaks as a whole leaves a timed fragment through the fragment system's hook: its animated skin plays
// the shape's animation where the object stood, lingers 10 s, fades over its last second and goes.

#include "Game/Independent/SpecialFX/GLYNT_ClientEntity_TimedFragment.h"
#include "Game/Independent/SpecialFX/GLYNT_Fragment_Pieces.h"

#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/SpecialFX/Tevra_Project_Entity_Fragment.h"

#include "Support/CollisionTestSupport.h"
#include "tools/ContentWriter/Tevra_HierarchyChunks.h"

#include <gtest/gtest.h>

namespace
{
class GLYNT_TimedFragmentTest : public CollisionTest
{
protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        Tevra_ClassifiedList_System::Initialise();
        Tevra_Entity_System::Init();
        Tevra_Animation_System::Initialise();
        ASSERT_TRUE(LoadEnvironment(MakeLevel({})));
        GLYNT_Fragment_Pieces::Install();
    }
    void TearDown() override
    {
        GLYNT_Fragment_Pieces::Remove();
        Tevra_Entity_System::Shutdown();
        Tevra_Animation_System::Shutdown();
        Tevra_ClassifiedList_System::Shutdown();
        CollisionTest::TearDown();
    }
    void Frame(u32 uMilliseconds)
    {
        m_xClock.AdvanceMs(uMilliseconds);
        Tevra_Timers::UpdateFrameTime();
        Tevra_Entity_System::Update();
    }
    TestClock m_xClock;
};
} // namespace

TEST_F(GLYNT_TimedFragmentTest, AWholeObjectLeavesItsAnimatedSkinForTenSecondsAfterItsAnimation)
{
    // The shape "TimedCrate" is both the skin and its 0.5 s collapse, as a whole-object fragment type names them.
    Tevra_HierarchyChunks::Skin xSkin;
    xSkin.xName = "TimedCrate";
    xSkin.xBones.resize(1);
    Tevra_HierarchyChunks::Animation xAnimation;
    xAnimation.xName = "TimedCrate";
    xAnimation.fLength = 0.5f;
    xAnimation.xTracks.resize(1);
    xAnimation.xTracks[0].xKeys.push_back({Tevra_Quat(), Tevra_Vector_3(), 0.0f});
    xAnimation.xTracks[0].xKeys.push_back({Tevra_Quat(), Tevra_Vector_3(), 1.0f});
    Tevra_ChunkWriter xWriter(false);
    Tevra_HierarchyChunks::WriteSkin(xWriter, xSkin);
    Tevra_HierarchyChunks::WriteAnimation(xWriter, xAnimation);
    ASSERT_TRUE(LoadChunks(xWriter));

    const u32 uBefore = Tevra_Entity_System::GetNumberOfClientEntities();
    const u32 uCrate = Tevra_HashName("TimedCrate");
    Tevra_Project_Entity_Fragment::CreateFragmentObject(uCrate, uCrate, Tevra_Vector_3(1.0f, 0.0f, 2.0f), Tevra_Matrix());
    ASSERT_EQ(Tevra_Entity_System::GetNumberOfClientEntities(), uBefore + 1);

    // 0.2 s frames: the third ends the animation, fifty more the 10 s.
    u32 uFrames = 0;
    while (Tevra_Entity_System::GetNumberOfClientEntities() > uBefore && uFrames < 100)
    {
        Frame(200);
        ++uFrames;
    }
    EXPECT_NEAR(static_cast<f32>(uFrames), 53.0f, 1.0f);

    // It fades over its last second only.
    GLYNT_ClientEntity_TimedFragment* pxFragment =
        TEVRA_NEW GLYNT_ClientEntity_TimedFragment(uCrate, uCrate, Tevra_Vector_3(), Tevra_Matrix());
    ASSERT_NE(pxFragment->GetAnimation(), nullptr);
    EXPECT_EQ(pxFragment->GetFadeTime(), GLYNT_ClientEntity_TimedFragment::FADE_OUT_TIME);
    for (u32 u = 0; u < 47; ++u)
        Frame(200);
    EXPECT_NEAR(pxFragment->GetFadeTime(), 1.0f, 1e-3f);
    EXPECT_NEAR(pxFragment->GetAnimation()->GetFadeValue(), 1.0f, 1e-3f);
    Frame(200);
    EXPECT_NEAR(pxFragment->GetAnimation()->GetFadeValue(), 0.8f, 1e-3f);
}
