// The item tree: layer order and drawing order, moves and fades, the alpha chain, the flash highlight, edge points,
// the player index, and structural misuse (an item added twice, a script nobody understands).

#include "MenuTestSupport.h"

#include "Game/Independent/Camera/GLYNT_GameCamera.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

namespace
{
// Parents delete their children, so the tests keep only the root on the stack and allocate
// everything below it with TEVRA_NEW. The log is a fixture member and therefore outlives the items
// that write to it.
class HUDItem : public ::testing::Test
{
protected:
    MenuClock m_xClock;
    std::vector<std::string> m_xLog;
};

// Passing null to GetNextChild starts the walk at the first child. The cast demands that every
// child is a RecordingItem, so trees with plain items must not be passed in.
std::vector<std::string> ChildNames(const GLYNT_HUDItem& rxParent)
{
    std::vector<std::string> xNames;
    for (GLYNT_HUDItem::ChildNode* pxNode = rxParent.GetNextChild(nullptr); pxNode; pxNode = rxParent.GetNextChild(pxNode))
        xNames.push_back(static_cast<RecordingItem*>(pxNode->Data())->Name());
    return xNames;
}

// The constructor already hangs the item under its parent; SetLayer then sorts it into place. The
// parent owns the result, so callers must not delete it.
RecordingItem* AddChild(GLYNT_HUDItem& rxParent, const char* pcName, s32 iLayer, std::vector<std::string>* pxLog)
{
    RecordingItem* pxItem = TEVRA_NEW RecordingItem(&rxParent, pcName, pxLog);
    pxItem->SetLayer(iLayer);
    return pxItem;
}
} // namespace

TEST_F(HUDItem, ChildrenSortByLayerAndNegativeLayersDrawBeforeTheParent)
{
    RecordingItem xRoot(nullptr, "parent", &m_xLog);
    AddChild(xRoot, "5 first", 5, &m_xLog);
    AddChild(xRoot, "-1", -1, &m_xLog);
    AddChild(xRoot, "5 second", 5, &m_xLog);
    RecordingItem* pxZero = AddChild(xRoot, "0", 0, &m_xLog);
    EXPECT_EQ(ChildNames(xRoot), (std::vector<std::string>{"-1", "0", "5 first", "5 second"}));

    EXPECT_TRUE(xRoot.Draw());
    // The parent draws between the negative layers and layer 0, so a child that has to lie behind
    // its parent needs a layer below 0.
    EXPECT_EQ(m_xLog, (std::vector<std::string>{"-1", "parent", "0", "5 first", "5 second"}));

    // A new layer sorts the child again: after every sibling of that layer or lower.
    pxZero->SetLayer(5);
    EXPECT_EQ(ChildNames(xRoot), (std::vector<std::string>{"-1", "5 first", "5 second", "0"}));
    AddChild(xRoot, "10", 10, &m_xLog);
    pxZero->SetLayer(10);
    EXPECT_EQ(ChildNames(xRoot), (std::vector<std::string>{"-1", "5 first", "5 second", "10", "0"}));
}

TEST_F(HUDItem, AMoveStepsTowardItsTargetAtSixHundredUnitsASecond)
{
    GLYNT_HUDItem xRoot(nullptr);
    GLYNT_HUDItem* pxItem = TEVRA_NEW GLYNT_HUDItem(&xRoot);
    // The offset of the root must not show in the child's own rectangle, only in the absolute one:
    // 7 + 100 = 107 across and 9 + 0 = 9 down.
    xRoot.SetPosition(GLYNT_HUDPoint{7.0f, 9.0f});
    MenuClock::Frame(0.05f);

    const GLYNT_HUDRect xTarget = GLYNT_HUDRects::Make(100.0f, 0.0f, 10.0f, 10.0f);
    std::vector<f32> xSteps;
    // Each call covers 600 x 0.05 = 30 units, giving 30, 60 and 90; the last 10 are less than a
    // step, so the fourth call lands exactly on 100. The limit of ten keeps the loop finite if the
    // target is never reached.
    for (s32 i = 0; i < 10 && pxItem->GetRect().fX != 100.0f; ++i)
    {
        pxItem->MoveTo(xTarget, false);
        xSteps.push_back(pxItem->GetRect().fX);
    }
    ASSERT_EQ(xSteps.size(), 4u);
    EXPECT_NEAR(xSteps[0], 30.0f, 1e-4f);
    EXPECT_NEAR(xSteps[1], 60.0f, 1e-4f);
    EXPECT_NEAR(xSteps[2], 90.0f, 1e-4f);
    EXPECT_EQ(xSteps[3], 100.0f);
    // The absolute rectangle follows the parent's position.
    EXPECT_EQ(pxItem->GetAbsoluteRect().fX, 107.0f);
    EXPECT_EQ(pxItem->GetAbsoluteRect().fY, 9.0f);

    // The size moves at twice the rate.
    pxItem->MoveTo(GLYNT_HUDRects::Make(100.0f, 0.0f, 110.0f, 10.0f), false);
    // The width starts from 10 and gains 1200 x 0.05 = 60 in this frame, which makes 70.
    EXPECT_NEAR(pxItem->GetRect().fWidth, 70.0f, 1e-4f);

    // A target closer than a thousandth in every part is no move; a size of 0 is kept at the least size.
    const GLYNT_HUDRect xBefore = pxItem->GetRect();
    // The move is asked for at once, yet differences of 0.0005 are still ignored, so the rectangle
    // has to stay exactly as it was.
    pxItem->MoveTo(GLYNT_HUDRects::Make(xBefore.fX + 0.0005f, xBefore.fY - 0.0005f, xBefore.fWidth + 0.0005f,
                                        xBefore.fHeight),
                   true);
    EXPECT_EQ(pxItem->GetRect().fX, xBefore.fX);
    EXPECT_EQ(pxItem->GetRect().fWidth, xBefore.fWidth);
    // A negative size is raised to the least size in the same way as 0.
    pxItem->SetSize(GLYNT_HUDPoint{0.0f, -3.0f});
    EXPECT_EQ(pxItem->GetRect().fWidth, GLYNT_HUDRects::MIN_SIZE);
    EXPECT_EQ(pxItem->GetRect().fHeight, GLYNT_HUDRects::MIN_SIZE);
}

TEST_F(HUDItem, AFadeTakesAFifthOfASecondAndAHiddenItemStopsUpdating)
{
    RecordingItem xItem(nullptr, "item");
    // With false as the second argument the item fades; with true, as further down, the change is
    // immediate.
    xItem.SetVisible(false, false);
    for (s32 i = 0; i < 3; ++i)
    {
        MenuClock::Frame(0.05f);
        xItem.Update();
    }
    // A fifth of a second for the whole range is 0.25 for each frame of 0.05 s, so three frames
    // leave 1 - 0.75 = 0.25.
    EXPECT_NEAR(xItem.GetVisibility(), 0.25f, 1e-5f);
    EXPECT_TRUE(xItem.IsVisible());
    EXPECT_EQ(xItem.m_iUpdates, 3);

    // At 0.2 s the item is no longer visible and no longer updates; the fade ends at 0.
    MenuClock::Frame(0.05f);
    xItem.Update();
    EXPECT_NEAR(xItem.GetVisibility(), 0.0f, 1e-5f);
    EXPECT_FALSE(xItem.IsVisible());
    EXPECT_EQ(xItem.m_iUpdates, 3);
    // The fourth step is compared with a tolerance because the sum of float steps may miss 0
    // slightly. One more frame has to bring the visibility and the fade direction to exactly 0,
    // though the item's own update no longer runs.
    MenuClock::Frame(0.05f);
    xItem.Update();
    EXPECT_EQ(xItem.GetVisibility(), 0.0f);
    EXPECT_EQ(xItem.GetFadeDirection(), 0.0f);
    EXPECT_EQ(xItem.m_iUpdates, 3);
    EXPECT_FALSE(xItem.Draw());

    // Shown again at once, it is current without an update.
    xItem.SetVisible(true, true);
    EXPECT_EQ(xItem.GetAlpha(), 1.0f);
}

TEST_F(HUDItem, WhileTheInterfaceIsHiddenNoItemDrawsOrUpdates)
{
    // The hide flag is static, and a failed ASSERT leaves the test early, so a destructor resets
    // it on every way out.
    struct HideGuard
    {
        ~HideGuard() { GLYNT_GameCamera::SetHideHUD(false); }
    } xGuard;
    RecordingItem xRoot(nullptr, "root", &m_xLog);
    AddChild(xRoot, "child", 0, &m_xLog);
    xRoot.Update();
    ASSERT_EQ(xRoot.m_iUpdates, 1);

    GLYNT_GameCamera::SetHideHUD(true);
    EXPECT_FALSE(xRoot.IsVisible());
    MenuClock::Frame(0.05f);
    xRoot.Update();
    EXPECT_FALSE(xRoot.Draw());
    // Neither the update count nor the log may move while the flag is set. Once it is cleared,
    // both carry on without the item being shown again by hand.
    EXPECT_EQ(xRoot.m_iUpdates, 1);
    EXPECT_TRUE(m_xLog.empty());

    GLYNT_GameCamera::SetHideHUD(false);
    xRoot.Update();
    EXPECT_TRUE(xRoot.Draw());
    EXPECT_EQ(xRoot.m_iUpdates, 2);
    EXPECT_EQ(m_xLog, (std::vector<std::string>{"root", "child"}));
}

TEST_F(HUDItem, AlphaIsTheVisibilityTimesTheParentsAlpha)
{
    GLYNT_HUDItem xRoot(nullptr);
    GLYNT_HUDItem* pxChild = TEVRA_NEW GLYNT_HUDItem(&xRoot);
    xRoot.SetVisibility(0.5f);
    pxChild->SetVisibility(0.5f);
    // Only the root is updated, yet the child has to read 0.5 x 0.5 = 0.25. These values are exact
    // in binary, so a plain comparison is enough.
    xRoot.Update();
    EXPECT_EQ(xRoot.GetAlpha(), 0.5f);
    EXPECT_EQ(pxChild->GetAlpha(), 0.25f);
}

TEST_F(HUDItem, AFlashHoldsTheHighlightAtOneThenFallsWithIt)
{
    GLYNT_HUDItem xItem(nullptr);
    xItem.Flash();
    // The flash falls by 0.1 a frame: 3 x flash, at most 1, while it is above 0.05.
    const f32 afExpected[] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.9f, 0.6f, 0.3f, 0.0f};
    // The flash starts at 1 and falls before the highlight is read. After six frames it is 0.4,
    // and 3 x 0.4 is still cut to 1; then 0.3, 0.2 and 0.1 give 0.9, 0.6 and 0.3, and the tenth
    // frame gives 0.
    for (f32 fExpected : afExpected)
    {
        MenuClock::Frame(0.05f);
        xItem.Update();
        EXPECT_NEAR(xItem.GetHighlight(), fExpected, 1e-4f) << "flash " << xItem.GetFlash();
    }
    // The flash has run out by now, so focus alone has to hold the highlight at 1.
    xItem.SetFocused(true);
    EXPECT_EQ(xItem.GetHighlight(), 1.0f);
}

TEST_F(HUDItem, TheEdgePointFacesTheDirection)
{
    GLYNT_HUDItem xItem(nullptr);
    // The rectangle reaches from (100, 100) to (300, 150) with its centre at (200, 125); the
    // expected points below follow from these numbers.
    xItem.MoveTo(GLYNT_HUDRects::Make(100.0f, 100.0f, 200.0f, 50.0f), true);
    const struct
    {
        GLYNT_HUDPoint xDirection;
        GLYNT_HUDPoint xEdge;
    } axCases[] = {
        {{1.0f, 0.0f}, {300.0f, 125.0f}},
        {{0.0f, -1.0f}, {200.0f, 100.0f}},
        {{-1.0f, 0.0f}, {100.0f, 125.0f}},
        {{0.7f, 0.7f}, {300.0f, 150.0f}},
        {{0.0f, 0.0f}, {200.0f, 125.0f}},
    };
    for (const auto& rxCase : axCases)
    {
        // The point is not where a ray from the centre would leave the rectangle: for (0.7, 0.7)
        // that would be (225, 150), but the corner (300, 150) is expected. A direction of zero
        // gives the centre.
        const GLYNT_HUDPoint xEdge = xItem.GetEdgePoint(rxCase.xDirection);
        EXPECT_EQ(xEdge.fX, rxCase.xEdge.fX) << rxCase.xDirection.fX << ", " << rxCase.xDirection.fY;
        EXPECT_EQ(xEdge.fY, rxCase.xEdge.fY) << rxCase.xDirection.fX << ", " << rxCase.xDirection.fY;
    }
}

TEST_F(HUDItem, APlayerNumberGivesItsLocalPlayerIndex)
{
    GLYNT_HUDItem xItem(nullptr);
    // Player numbers count from 1 and indices from 0, held within 0 to 3: 3 gives 2, while 7 and
    // 999 both give 3, and 0 stays at 0.
    const std::pair<s32, s32> axCases[] = {{0, 0}, {1, 0}, {3, 2}, {7, 3}, {999, 3}};
    for (const auto& [iPlayer, iIndex] : axCases)
    {
        xItem.SetPlayer(iPlayer);
        EXPECT_EQ(xItem.GetLocalPlayerIndex(), iIndex) << iPlayer;
    }
    // A GUID that is no local player's.
    AssertCapture xCapture;
    // Unlike 999 above, this value is looked up as a GUID. The failed lookup is reported and the
    // index falls back to 0.
    xItem.SetPlayer(4321);
    EXPECT_EQ(xItem.GetLocalPlayerIndex(), 0);
    EXPECT_TRUE(xCapture.HasMessage("Can't find player"));
}

TEST_F(HUDItem, SetPlayerReachesEveryItemBelow)
{
    GLYNT_HUDItem xRoot(nullptr);
    GLYNT_HUDItem* pxChild = TEVRA_NEW GLYNT_HUDItem(&xRoot);
    GLYNT_HUDItem* pxGrandChild = TEVRA_NEW GLYNT_HUDItem(pxChild);
    // The player is set after the tree is built, so the value has to travel down through two
    // levels.
    xRoot.SetPlayer(3);
    EXPECT_EQ(pxGrandChild->GetPlayer(), 3);
}

TEST_F(HUDItem, AChildAddedTwiceIsReportedAndKeptOnce)
{
    std::vector<std::string> xLog;
    {
        RecordingItem xRoot(nullptr, "root", &xLog);
        RecordingItem* pxChild = AddChild(xRoot, "child", 0, &xLog);
        AssertCapture xCapture;
        // The constructor has already added the child, which makes this the second time.
        xRoot.AddChild(pxChild);
        EXPECT_TRUE(xCapture.HasMessage("Already in the list."));
        EXPECT_EQ(ChildNames(xRoot), (std::vector<std::string>{"child"}));
        EXPECT_EQ(pxChild->GetParent(), &xRoot);

        // Another parent takes it over.
        RecordingItem* pxOther = AddChild(xRoot, "other", 1, &xLog);
        // The move has to take the child out of the root's list as well, or both parents would
        // delete it. It is a legal move, so the count of reports stays at one.
        pxOther->AddChild(pxChild);
        EXPECT_EQ(ChildNames(xRoot), (std::vector<std::string>{"other"}));
        EXPECT_EQ(pxChild->GetParent(), pxOther);
        EXPECT_EQ(xCapture.Count(), 1u);
    }
    // The root deleted each item once (the sanitizer sees a second deletion).
}

TEST_F(HUDItem, ButtonAnswersClimbToTheRootAndDirectionsMoveTheFocus)
{
    GLYNT_HUDItem xRoot(nullptr);
    GLYNT_HUDItem* pxChild = TEVRA_NEW GLYNT_HUDItem(&xRoot);
    EXPECT_EQ(pxChild->OnAccept().iSound, GLYNT_HUDInputResult::SOUND_ACCEPT);
    EXPECT_EQ(pxChild->OnBack().iSound, GLYNT_HUDInputResult::SOUND_BACK);
    EXPECT_EQ(pxChild->OnTab().iOperation, GLYNT_HUDInputResult::OPERATION_NONE);
    EXPECT_EQ(pxChild->OnRight().iOperation, GLYNT_HUDInputResult::OPERATION_MOVE_RIGHT);
    EXPECT_EQ(pxChild->OnUp().iOperation, GLYNT_HUDInputResult::OPERATION_MOVE_UP);
}

TEST_F(HUDItem, AScriptTheItemDoesNotKnowIsReported)
{
    GLYNT_HUDItem xItem(nullptr);
    AssertCapture xCapture;
    // The failure shows twice: as false to the caller and as a report that quotes the script.
    EXPECT_FALSE(xItem.EvaluateScript(u"Jump high"));
    EXPECT_TRUE(xCapture.HasMessage("Cannot evaluate script \"Jump high\""));
}
