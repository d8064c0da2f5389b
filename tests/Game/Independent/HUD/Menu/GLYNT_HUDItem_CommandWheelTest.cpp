// The squad's command wheel with the in-play page's ten pieces: walking the arms with the directions, where its
// pieces sit, the order it gives, and the five pieces an arm holds.

#include "MenuWidgetFixture.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_CommandWheel.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TileRect.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Support/AssertCapture.h"

#include <string>
#include <utility>
#include <vector>

namespace
{
using Wheel = GLYNT_HUDItem_CommandWheel;

class CommandWheel : public MenuWidgetFixture
{
protected:
    Wheel* MakeWheel(s32 iClass = 0)
    {
        auto* pxWheel = TEVRA_NEW Wheel(m_pxRoot.get(), iClass);
        pxWheel->AddSquadPieces();
        return pxWheel;
    }
    // Where the wheel stands after each action: the arm and the selection.
    static std::vector<std::pair<s32, s32>> Walk(Wheel& rxWheel, const std::string& xActions)
    {
        std::vector<std::pair<s32, s32>> xSteps;
        for (char c : xActions)
        {
            switch (c)
            {
            case 'U': rxWheel.OnUp(); break;
            case 'D': rxWheel.OnDown(); break;
            case 'L': rxWheel.OnLeft(); break;
            default: rxWheel.OnRight(); break;
            }
            xSteps.push_back({rxWheel.GetArm(), rxWheel.GetSelection()});
        }
        return xSteps;
    }
};
} // namespace

TEST_F(CommandWheel, TheDirectionsWalkThePiecesAndWrapToTheOtherArm)
{
    const struct
    {
        const char* pcActions;
        std::vector<std::pair<s32, s32>> xSteps;
    } axCases[] = {
        // Up four times: up 1, up 2, then the outermost down piece, then inward.
        {"UUUU", {{Wheel::ARM_UP, 1}, {Wheel::ARM_UP, 2}, {Wheel::ARM_DOWN, 3}, {Wheel::ARM_DOWN, 2}}},
        // Left from the up arm, with nothing on the left: the outermost right piece.
        {"L", {{Wheel::ARM_RIGHT, 5}}},
        // Right walks out along the right arm; past its end, with nothing on the left, it stays with none.
        {"RRRRRR", {{Wheel::ARM_RIGHT, 1}, {Wheel::ARM_RIGHT, 2}, {Wheel::ARM_RIGHT, 3}, {Wheel::ARM_RIGHT, 4},
                    {Wheel::ARM_RIGHT, 5}, {Wheel::ARM_RIGHT, 0}}},
        // Down from nothing: the first down piece; down past the end wraps to the outermost up piece.
        {"DDDD", {{Wheel::ARM_DOWN, 1}, {Wheel::ARM_DOWN, 2}, {Wheel::ARM_DOWN, 3}, {Wheel::ARM_UP, 2}}},
    };
    for (const auto& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcActions);
        Wheel* pxWheel = MakeWheel();
        EXPECT_EQ(Walk(*pxWheel, rxCase.pcActions), rxCase.xSteps);
    }
}

TEST_F(CommandWheel, TheSelectedPieceGivesItsOrderAndHidingClearsIt)
{
    Wheel* pxWheel = MakeWheel();
    EXPECT_EQ(pxWheel->GetSelectedCommand(), 0);
    Walk(*pxWheel, "UU");
    EXPECT_EQ(pxWheel->GetSelectedCommand(), 12);
    Walk(*pxWheel, "L");
    EXPECT_EQ(pxWheel->GetSelectedCommand(), 8); // the outermost right piece
    for (u32 u = 0; u < 20; ++u)
        Frame();
    EXPECT_EQ(pxWheel->GetPieceRect(Wheel::ARM_RIGHT, 4)->GetTileKey(), 0xFDE33892u); // its selected tile
    EXPECT_EQ(pxWheel->GetPieceRect(Wheel::ARM_RIGHT, 3)->GetTileKey(), 0xD0B23318u);
    EXPECT_FALSE(pxWheel->GetPieceRect(Wheel::ARM_UP, 0)->IsVisible()); // only the current arm shows

    pxWheel->SetVisible(false, true);
    pxWheel->OnFocusGained();
    EXPECT_EQ(pxWheel->GetArm(), Wheel::ARM_UP);
    EXPECT_EQ(pxWheel->GetSelection(), 0);
    EXPECT_EQ(pxWheel->GetSelectedCommand(), 0);
}

TEST_F(CommandWheel, PiecesStackOutwardFromTheCentreAndASixthIsRefused)
{
    Wheel* pxWheel = MakeWheel();
    // The up arm's first large piece (72 x 54) sits above its anchor (512, 339), centred across; the second above it.
    const GLYNT_HUDRect xFirst = pxWheel->GetPieceRect(Wheel::ARM_UP, 0)->GetRect();
    const GLYNT_HUDRect xSecond = pxWheel->GetPieceRect(Wheel::ARM_UP, 1)->GetRect();
    EXPECT_FLOAT_EQ(xFirst.fX, 512.0f - 36.0f);
    EXPECT_FLOAT_EQ(xFirst.fY, 339.0f - 54.0f);
    EXPECT_FLOAT_EQ(xSecond.fY, 339.0f - 108.0f);
    // The right arm: past the three large pieces, the small ones.
    const GLYNT_HUDRect xFourth = pxWheel->GetPieceRect(Wheel::ARM_RIGHT, 3)->GetRect();
    EXPECT_FLOAT_EQ(xFourth.fX, 557.0f + 3.0f * 72.0f);
    EXPECT_FLOAT_EQ(xFourth.fY, 384.0f - 15.0f);

    AssertCapture xAsserts;
    EXPECT_FALSE(pxWheel->AddPiece(Wheel::ARM_RIGHT, 1, 2, 0, 1, 1));
    EXPECT_TRUE(xAsserts.HasMessage("m_auNumIcons[eDirection] < uGLYNT_COMMANDWHEEL_MAX_PIECES_PER_DIRECTION"));
    EXPECT_EQ(pxWheel->GetNumPieces(Wheel::ARM_RIGHT), 5u);
    EXPECT_TRUE(pxWheel->AddPiece(Wheel::ARM_LEFT, 1, 2, 0, 1, 1));
}

TEST_F(CommandWheel, InTheHalfScreenClassTheWheelRisesWhileTheDownArmIsCurrent)
{
    Wheel* pxWheel = MakeWheel(1);
    Frame();
    EXPECT_FLOAT_EQ(pxWheel->GetRect().fY, -150.0f);
    Walk(*pxWheel, "D");
    for (u32 u = 0; u < 20; ++u)
        Frame();
    EXPECT_FLOAT_EQ(pxWheel->GetRect().fY, -250.0f);
}
