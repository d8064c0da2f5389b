// The skin and animation of a shape that breaks as a whole, as the content writer makes them, loaded and played by
// the engine: the box stands as the shape stood, and at the end of the fall lies on its +x side on the ground.

#include "tools/ContentWriter/GLYNT_FragmentContent.h"

#include "Game/Independent/Animation/GLYNT_Project_AnimTable.h"
#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Animation/Tevra_Project_AnimTable.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
constexpr const char* FRAGMENTCONTENT_NAME = "test_drum";

class FragmentContentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_FileAccess::Initialise();
        Tevra_Timers::Initialise();
        Tevra_Project_AnimTable::Hooks xTableHooks;
        xTableHooks.pfnConvertState = &GLYNT_Project_AnimTable::ConvertState;
        Tevra_Project_AnimTable::SetHooks(xTableHooks);
        Tevra_Animation_System::Initialise();
        Tevra_ChunkWriter xWriter;
        // A drum 1 m across and 1.2 m tall (y down: its top at -1.2), falling over in a second.
        GLYNT_FragmentContent::WriteToppling(xWriter, FRAGMENTCONTENT_NAME,
                                             Tevra_BoundingBox(-0.5f, 0.5f, -1.2f, 0.0f, -0.5f, 0.5f), 1.0f);
        xWriter.WriteEndMarker();
        const std::string xPath = m_xFolder / "fragment.tvx";
        ASSERT_TRUE(xWriter.SaveToFile(xPath));
        ASSERT_TRUE(Tevra_Chunk_Loaders::LoadFile(xPath.c_str()));
    }
    void TearDown() override
    {
        Tevra_Animation_System::Shutdown();
        Tevra_Project_AnimTable::SetHooks({});
        Tevra_Timers::Shutdown();
        Tevra_FileAccess::Shutdown();
    }
    // Where the drum's top middle is after the time has run, placed at xAt.
    static Tevra_Vector_3 TopAfter(f32 fSeconds, const Tevra_Vector_3& xAt)
    {
        Tevra_Animation xDrum(Tevra_HashName(FRAGMENTCONTENT_NAME));
        EXPECT_NE(xDrum.GetSkin(), nullptr);
        xDrum.SetPrimaryAnimationByName(FRAGMENTCONTENT_NAME, false, false, false);
        // The clock first: the placement then builds the pose at that time.
        xDrum.AdvanceTime(fSeconds);
        xDrum.Update(xAt, Tevra_Matrix(), 0.0f,
                     Tevra_Hierarchy_System::RENDER_ALWAYS_BUILD | Tevra_Hierarchy_System::RENDER_BUILD_ONLY);
        Tevra_Vector_3 xHinge;
        Tevra_Matrix xTurn;
        EXPECT_TRUE(xDrum.GetBoneTransform(1, xHinge, xTurn, true));
        return xHinge + xTurn.Transform(Tevra_Vector_3(-0.5f, -1.2f, 0.0f));
    }

    TempFolder m_xFolder;
};
} // namespace

TEST_F(FragmentContentTest, TheBoxStandsWhereTheShapeStoodAndEndsLyingOnItsSide)
{
    // Under the shape's own name, with its box drawn on the hinge bone (a skin drawn on its root alone is never
    // seen).
    const Tevra_Hierarchy_Skin* pxSkin = Tevra_Hierarchy_System::FindSkin(Tevra_HashName(FRAGMENTCONTENT_NAME));
    ASSERT_NE(pxSkin, nullptr);
    EXPECT_GT(pxSkin->m_fBoundingRadius, 0.5f);
    const Tevra_Vector_3 xAt(10.0f, 0.0f, -4.0f);
    const Tevra_Vector_3 xStanding = TopAfter(0.0f, xAt);
    EXPECT_NEAR(xStanding.x, 10.0f, 1e-3f);
    EXPECT_NEAR(xStanding.y, -1.2f, 1e-3f);
    // Fallen east over its foot at x 10.5: the top 1.2 m beyond it, half the drum's width above the ground.
    const Tevra_Vector_3 xFallen = TopAfter(1.0f, xAt);
    EXPECT_NEAR(xFallen.x, 11.7f, 0.02f);
    EXPECT_NEAR(xFallen.y, -0.5f, 0.02f);
    EXPECT_NEAR(xFallen.z, -4.0f, 1e-3f);
}
