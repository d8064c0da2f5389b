// The sorted render queue with animated skins: characters and other hierarchies keyed apart, faded ones drawn
// per camera by distance, and an extra view that keeps the current camera only.

#include "Independent/Animation/AnimationTestSupport.h"

#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_SortedRender.h"

#include <vector>

namespace HC = Tevra_HierarchyChunks;

namespace
{
struct DrawnAnimation
{
    const Tevra_Animation* pxAnimation;
    u32 uMask;
    bool operator==(const DrawnAnimation&) const = default;
};
std::vector<DrawnAnimation> s_xDrawnAnimations;

class Tevra_SortedRender_AnimationTest : public AnimationTest
{
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        s_xDrawnAnimations.clear();
        Tevra_SortedRender::Hooks xHooks;
        xHooks.pfnDrawAnimation = [](Tevra_Animation& rxAnimation, const Tevra_Vector_3&, const Tevra_Matrix&,
                                     u32 uMask, u32, const Tevra_Vector_3&, f32) {
            s_xDrawnAnimations.push_back({&rxAnimation, uMask});
        };
        Tevra_SortedRender::SetHooks(xHooks);
        HC::Skin xFigure = HC::MakeChainSkin("figure", 2);
        xFigure.iCharacterSections = 1;
        LoadSkin(xFigure);
        LoadSkin(HC::MakeChainSkin("crate", 1));
        Tevra_Camera::SetNumberOfCameras(2);
        Tevra_Camera::SetCurrentCamera(1);
        Tevra_Camera::SetPosition({0.0f, 0.0f, 100.0f});
        Tevra_Camera::SetCurrentCamera(0);
    }

    void TearDown() override
    {
        Tevra_Render::SetSingleView(false);
        Tevra_SortedRender::SetHooks({});
        AnimationTest::TearDown();
    }

    static void Add(Tevra_Animation& rxAnimation, f32 fZ)
    {
        const Tevra_Vector_3 xPosition{0.0f, 0.0f, fZ};
        Tevra_SortedRender::AddAnimation(rxAnimation, xPosition, Tevra_Matrix(), 3u, 0u, xPosition, 1.0f);
    }
};
} // namespace

TEST_F(Tevra_SortedRender_AnimationTest, OpaqueSkinsGroupByKindAndFadedOnesSortPerCamera)
{
    Tevra_Animation xCrate("crate");
    Tevra_Animation xFigure("figure");
    Tevra_Animation xGhost("figure");
    xGhost.SetFadeValue(0.4f, false);

    Tevra_SortedRender::Begin();
    Add(xCrate, 1.0f);
    Add(xGhost, 30.0f);
    Add(xFigure, 90.0f);
    Tevra_SortedRender::End();
    // Characters before other hierarchies; the faded figure once per camera, farther view first.
    const std::vector<DrawnAnimation> xExpected = {{&xFigure, 3u}, {&xCrate, 3u}, {&xGhost, 2u}, {&xGhost, 1u}};
    EXPECT_EQ(s_xDrawnAnimations, xExpected);

    // While an extra view is drawn for the current camera, a faded skin is queued for it alone.
    s_xDrawnAnimations.clear();
    Tevra_Camera::SetCurrentCamera(1);
    Tevra_Render::SetSingleView(true);
    Tevra_SortedRender::Begin();
    Add(xGhost, 30.0f);
    Tevra_SortedRender::End();
    EXPECT_EQ(s_xDrawnAnimations, (std::vector<DrawnAnimation>{{&xGhost, 2u}}));
}
