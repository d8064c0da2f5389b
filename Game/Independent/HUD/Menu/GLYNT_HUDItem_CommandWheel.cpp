/*
 * Draws a cross of command pieces from two numbers, the current arm and a one-based selection on
 * it, where 0 means that no piece is chosen. The constructor builds the fixed parts, and AddPiece
 * hangs pieces on the arms. The direction handlers change only the two numbers; the next
 * UpdateSelf calls Refresh, which sets tiles, labels and visibility to match. Losing the focus
 * hands the selected command to the controller. Hiding the wheel clears the selection, so the
 * focus has to go first if the command is to arrive.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_CommandWheel.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextButton.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TileRect.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDLayout.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
using Wheel = GLYNT_HUDItem_CommandWheel;

constexpr u32 WHEEL_WHITE = 0xFFFFFFFFu;
constexpr s32 WHEEL_LABEL_COLOUR = 7;
constexpr u32 WHEEL_LABEL_FLAGS = 0x22144;
constexpr u32 WHEEL_CENTRE_TILES[Wheel::NUM_ARMS] = {0x3D518EC4u, 0x3DA61BCAu, 0x3DD0624Du, 0x3CE0D2BCu};
constexpr u32 WHEEL_CENTRE_NONE = 0x3CD2BB3Bu;
constexpr u32 WHEEL_BACKGROUND_TILES[Wheel::NUM_ARMS] = {0x3DB38AEBu, 0x3E0817F1u, 0x3E325E74u, 0x3D42CEE3u};
constexpr u32 WHEEL_ARROW_TILE = 0x197860A5u;
// One anchor per arm in eArm order, each 45 units from the point 512, 384. An arm's first piece
// starts here and the others follow outward.
constexpr GLYNT_HUDPoint WHEEL_ANCHORS[Wheel::NUM_ARMS] = {{467.0f, 384.0f}, {557.0f, 384.0f}, {512.0f, 339.0f},
                                                           {512.0f, 429.0f}};
// Indexed by ePieceSize. AddPiece refuses other values, so the sizes stored in the pieces can
// index this table again without a check.
constexpr GLYNT_HUDPoint WHEEL_PIECE_SIZES[3] = {{30.0f, 30.0f}, {60.0f, 54.0f}, {72.0f, 54.0f}};
// The first index is the part (0 label, 1 background, 2 arrow), the second the arm. The
// constructor relies on both orders.
constexpr s32 WHEEL_LAYOUT[3][Wheel::NUM_ARMS] = {
    {GLYNT_HUDLayout::WHEEL_LABEL_LEFT, GLYNT_HUDLayout::WHEEL_LABEL_RIGHT, GLYNT_HUDLayout::WHEEL_LABEL_UP,
     GLYNT_HUDLayout::WHEEL_LABEL_DOWN},
    {GLYNT_HUDLayout::WHEEL_BACK_LEFT, GLYNT_HUDLayout::WHEEL_BACK_RIGHT, GLYNT_HUDLayout::WHEEL_BACK_UP,
     GLYNT_HUDLayout::WHEEL_BACK_DOWN},
    {GLYNT_HUDLayout::WHEEL_ARROW_LEFT, GLYNT_HUDLayout::WHEEL_ARROW_RIGHT, GLYNT_HUDLayout::WHEEL_ARROW_UP,
     GLYNT_HUDLayout::WHEEL_ARROW_DOWN},
};

// The ten pieces of the in-play page: arm, normal tile, selected tile, size, label text, command.
struct WheelPiece
{
    s32 iArm;
    u32 uNormal;
    u32 uSelected;
    s32 iSize;
    s32 iLabel;
    s32 iCommand;
};
// The order of the rows within an arm is the order outward from the centre and so gives the
// selection number: the fourth right row is selection 4 and carries command 7. Up gets two pieces,
// down three, right five and left none. The right arm is then at its limit, so AddPiece would
// refuse another row for it.
constexpr WheelPiece WHEEL_SQUAD_PIECES[] = {
    {Wheel::ARM_UP, 0x41805412u, 0xEEA2EC20u, 2, 485, 11},    {Wheel::ARM_UP, 0x457EA45Au, 0x6A6EA4D8u, 2, 487, 12},
    {Wheel::ARM_DOWN, 0x4BACA337u, 0x2A00819Bu, 2, 486, 13},  {Wheel::ARM_DOWN, 0x0448142Au, 0x84D32F08u, 2, 494, 2},
    {Wheel::ARM_DOWN, 0x7A093044u, 0xC735962Eu, 2, 493, 1},   {Wheel::ARM_RIGHT, 0x19189241u, 0x0A1273D1u, 2, 488, 6},
    {Wheel::ARM_RIGHT, 0x15429859u, 0x932930B9u, 2, 489, 10}, {Wheel::ARM_RIGHT, 0x6E1629CEu, 0x54C7CDE4u, 2, 490, 9},
    {Wheel::ARM_RIGHT, 0xD0B23318u, 0x45ACEDDAu, 0, 492, 7},  {Wheel::ARM_RIGHT, 0xF7ABB160u, 0xFDE33892u, 0, 491, 8},
};

// Every answer keeps the focus on the wheel, without a sound.
GLYNT_HUDInputResult WheelKeeps()
{
    return GLYNT_HUDInputResult{GLYNT_HUDInputResult::OPERATION_NONE, nullptr, GLYNT_HUDInputResult::SOUND_NONE};
}

// The selection for entering an arm at its inner end: the first piece, or 0 when the arm is empty.
s32 Min1(u32 uCount)
{
    return uCount > 0 ? 1 : 0;
}

// Gives null when no rect could be created. Callers store the pointer as it is and test it before
// use.
GLYNT_HUDItem_SimpleTileRect* WheelTile(GLYNT_HUDItem* pxParent, u32 uTile, bool bKeepAspect)
{
    GLYNT_HUDItem_SimpleTileRect* pxRect = TEVRA_NEW GLYNT_HUDItem_SimpleTileRect(pxParent);
    if (pxRect)
    {
        pxRect->SetTile(uTile);
        pxRect->SetKeepAspect(bKeepAspect);
    }
    return pxRect;
}
} // namespace

// The class is clamped to 0..2 before the layout look-ups use it. A part that could not be created
// stays null and is skipped both here and in Refresh.
GLYNT_HUDItem_CommandWheel::GLYNT_HUDItem_CommandWheel(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem(pxParent), m_iClass(iClass < 0 ? 0 : iClass > 2 ? 2 : iClass)
{
    m_pxCentre = WheelTile(this, WHEEL_CENTRE_NONE, true);
    if (m_pxCentre)
    {
        m_pxCentre->SetColour(WHEEL_WHITE);
        m_pxCentre->SetAnchors(0, 0);
        m_pxCentre->SetLayer(1);
        m_pxCentre->MoveTo(GLYNT_HUDLayout::Get(GLYNT_HUDLayout::WHEEL_CENTRE, m_iClass), true);
    }
    for (s32 iArm = 0; iArm < NUM_ARMS; ++iArm)
    {
        // Text 1 is what a label carries with no piece selected; Refresh goes back to the same
        // number.
        m_apxLabels[iArm] = TEVRA_NEW GLYNT_HUDItem_LocalisedTextBox(this, 1, 0);
        if (m_apxLabels[iArm])
        {
            m_apxLabels[iArm]->m_uFlags = WHEEL_LABEL_FLAGS;
            m_apxLabels[iArm]->m_uColour = GLYNT_Font_System::GetColour(WHEEL_LABEL_COLOUR, 1.0f);
            m_apxLabels[iArm]->MoveTo(GLYNT_HUDLayout::Get(WHEEL_LAYOUT[0][iArm], m_iClass), true);
        }
        m_apxBackgrounds[iArm] = WheelTile(this, WHEEL_BACKGROUND_TILES[iArm], true);
        if (m_apxBackgrounds[iArm])
            m_apxBackgrounds[iArm]->MoveTo(GLYNT_HUDLayout::Get(WHEEL_LAYOUT[1][iArm], m_iClass), true);
        m_apxArrows[iArm] = WheelTile(this, WHEEL_ARROW_TILE, false);
        if (m_apxArrows[iArm])
            m_apxArrows[iArm]->MoveTo(GLYNT_HUDLayout::Get(WHEEL_LAYOUT[2][iArm], m_iClass), true);
    }
    const s32 aiCounts[2] = {GLYNT_HUDLayout::WHEEL_COUNT_1, GLYNT_HUDLayout::WHEEL_COUNT_2};
    for (s32 i = 0; i < 2; ++i)
    {
        m_apxCounts[i] = TEVRA_NEW GLYNT_HUDItem_BufferedTextBox(this, 2);
        if (m_apxCounts[i])
        {
            m_apxCounts[i]->SetLayer(1);
            m_apxCounts[i]->MoveTo(GLYNT_HUDLayout::Get(aiCounts[i], m_iClass), true);
        }
    }
    const GLYNT_HUDRect xRect = GetRect();
    const f32 fX = m_iClass == 0 ? -400.0f : -220.0f;
    MoveTo({fX, -150.0f, xRect.fWidth, xRect.fHeight}, true);
}

// Works out the rect once, from the anchor, the pieces already on the arm and the new piece's
// size, so the order of the calls fixes the positions. The second up piece of the squad gets x =
// 512 - 36 = 476 and y = 339 - 54 - 54 = 231, next to the first one at y = 285.
bool GLYNT_HUDItem_CommandWheel::AddPiece(s32 iArm, u32 uNormalTile, u32 uSelectedTile, s32 iSize, s32 iLabelText,
                                          s32 iCommand)
{
    // Arm and size both index arrays below, so they are checked before anything else.
    if (iArm < 0 || iArm >= NUM_ARMS || iSize < PIECE_SMALL || iSize > PIECE_LARGE)
        return TEVRA_VERIFY(false, "invalid command wheel piece");
    // The count is also the index of the next free slot. At 5 that slot would lie past the end of
    // the arm's row.
    if (!TEVRA_VERIFY(m_auNumIcons[iArm] < uGLYNT_COMMANDWHEEL_MAX_PIECES_PER_DIRECTION,
                      "m_auNumIcons[eDirection] < uGLYNT_COMMANDWHEEL_MAX_PIECES_PER_DIRECTION"))
        return false;
    const GLYNT_HUDPoint xSize = WHEEL_PIECE_SIZES[iSize];
    GLYNT_HUDRect xRect = {WHEEL_ANCHORS[iArm].fX, WHEEL_ANCHORS[iArm].fY, xSize.fX, xSize.fY};
    // Centred across the arm, then outward past the pieces already on it (and by its own size on the arms that
    // grow towards smaller coordinates).
    const bool bAcross = iArm == ARM_LEFT || iArm == ARM_RIGHT;
    if (bAcross)
        xRect.fY -= 0.5f * xSize.fY;
    else
        xRect.fX -= 0.5f * xSize.fX;
    // Steps by the size of each earlier piece, since an arm may mix sizes: the fifth right piece
    // of the squad starts at x = 557 + 3 * 72 + 30 = 803.
    for (u32 u = 0; u < m_auNumIcons[iArm]; ++u)
    {
        const GLYNT_HUDPoint xOther = WHEEL_PIECE_SIZES[m_axPieces[iArm][u].iSize];
        switch (iArm)
        {
        case ARM_LEFT: xRect.fX -= xOther.fX; break;
        case ARM_RIGHT: xRect.fX += xOther.fX; break;
        case ARM_UP: xRect.fY -= xOther.fY; break;
        default: xRect.fY += xOther.fY; break;
        }
    }
    if (iArm == ARM_LEFT)
        xRect.fX -= xSize.fX;
    else if (iArm == ARM_UP)
        xRect.fY -= xSize.fY;
    Piece& rxPiece = m_axPieces[iArm][m_auNumIcons[iArm]];
    rxPiece.pxRect = WheelTile(this, uNormalTile, true);
    if (rxPiece.pxRect)
    {
        rxPiece.pxRect->SetColour(WHEEL_WHITE);
        rxPiece.pxRect->SetAnchors(0, 0);
        rxPiece.pxRect->MoveTo(xRect, true);
    }
    rxPiece.uNormalTile = uNormalTile;
    rxPiece.uSelectedTile = uSelectedTile;
    rxPiece.iSize = iSize;
    rxPiece.iLabelText = iLabelText;
    rxPiece.iCommand = iCommand;
    // Counted even when the rect is null, so the command can still be selected and later pieces
    // keep their numbers.
    ++m_auNumIcons[iArm];
    return true;
}

void GLYNT_HUDItem_CommandWheel::AddSquadPieces()
{
    for (const WheelPiece& rxPiece : WHEEL_SQUAD_PIECES)
        AddPiece(rxPiece.iArm, rxPiece.uNormal, rxPiece.uSelected, rxPiece.iSize, rxPiece.iLabel, rxPiece.iCommand);
}

// uPiece counts from 0, unlike the selection. An arm out of range has 0 pieces by GetNumPieces, so
// it ends in null before the array is read.
const GLYNT_HUDItem_SimpleTileRect* GLYNT_HUDItem_CommandWheel::GetPieceRect(s32 iArm, u32 uPiece) const
{
    return uPiece < GetNumPieces(iArm) ? m_axPieces[iArm][uPiece].pxRect : nullptr;
}

s32 GLYNT_HUDItem_CommandWheel::GetSelectedCommand() const
{
    // The upper check matters after OnFocusGained, which changes the arm but not the selection: a
    // 5 brought over from the right arm matches nothing on an up arm with two pieces and gives 0.
    // Testing for 0 and below first keeps negative numbers out of the cast.
    if (m_iSelection <= 0 || static_cast<u32>(m_iSelection) > m_auNumIcons[m_iArm])
        return 0;
    return m_axPieces[m_iArm][m_iSelection - 1].iCommand;
}

// Class 1 has two positions, the one for the down arm 100 units further up, so there the whole
// wheel moves when the arm changes to or from down.
GLYNT_HUDPoint GLYNT_HUDItem_CommandWheel::RunningPosition() const
{
    if (m_iClass == 1)
        return {-220.0f, m_iArm == ARM_DOWN ? -250.0f : -150.0f};
    return {-400.0f, -150.0f};
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_CommandWheel::Refresh
//   The current arm's label, background and pieces show, the selected piece in its selected tile and its label
//   on the arm; the arrow while a piece is selected; the centre mark by arm.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUDItem_CommandWheel::Refresh(bool bInstant)
{
    const GLYNT_HUDPoint xPosition = RunningPosition();
    const GLYNT_HUDRect xRect = GetRect();
    // A change of position overrides the caller's wish and makes the visibility changes of this
    // pass instant.
    if (xRect.fX != xPosition.fX || xRect.fY != xPosition.fY)
    {
        MoveTo({xPosition.fX, xPosition.fY, xRect.fWidth, xRect.fHeight}, false);
        bInstant = true;
    }
    for (s32 iArm = 0; iArm < NUM_ARMS; ++iArm)
    {
        const bool bActive = iArm == m_iArm;
        if (m_apxLabels[iArm])
        {
            m_apxLabels[iArm]->SetVisible(bActive, bInstant);
            // The default text has to be set before the loop below, which replaces it with the
            // selected piece's own.
            m_apxLabels[iArm]->SetTextID(1, 0);
        }
        if (m_apxBackgrounds[iArm])
            m_apxBackgrounds[iArm]->SetVisible(bActive, bInstant);
        bool bSelected = false;
        for (u32 u = 0; u < m_auNumIcons[iArm]; ++u)
        {
            Piece& rxPiece = m_axPieces[iArm][u];
            if (!rxPiece.pxRect)
                continue;
            rxPiece.pxRect->SetVisible(bActive, bInstant);
            // Index u stands for selection u + 1, so selection 0 matches no piece and the arm
            // shows normal tiles only.
            const bool bThis = bActive && static_cast<s32>(u) + 1 == m_iSelection;
            rxPiece.pxRect->SetTile(bThis ? rxPiece.uSelectedTile : rxPiece.uNormalTile);
            if (bThis)
            {
                bSelected = true;
                if (m_apxLabels[iArm])
                    m_apxLabels[iArm]->SetTextID(rxPiece.iLabelText, 0);
            }
        }
        // Decided after the loop, because bSelected is known only then.
        if (m_apxArrows[iArm])
            m_apxArrows[iArm]->SetVisible(bActive && bSelected, bInstant);
    }
    if (m_pxCentre)
        m_pxCentre->SetTile(m_iSelection > 0 ? WHEEL_CENTRE_TILES[m_iArm] : WHEEL_CENTRE_NONE);
    // The squad's health and ammunition counts beside the up and down arms.
    if (m_apxCounts[0])
        m_apxCounts[0]->SetVisible(m_iArm == ARM_UP, bInstant);
    if (m_apxCounts[1])
        m_apxCounts[1]->SetVisible(m_iArm == ARM_DOWN, bInstant);
}

// Stores the two numbers without a range check; callers pass a selection that fits the target
// arm's count.
void GLYNT_HUDItem_CommandWheel::Select(s32 iArm, s32 iSelection)
{
    m_iArm = iArm;
    m_iSelection = iSelection;
}

bool GLYNT_HUDItem_CommandWheel::UpdateSelf()
{
    Refresh(false);
    return GLYNT_HUDItem::UpdateSelf();
}

// The arm is left as it is, since OnFocusGained sets it back to up.
void GLYNT_HUDItem_CommandWheel::SetVisible(bool bVisible, bool bInstant)
{
    if (!bVisible)
        m_iSelection = 0;
    GLYNT_HUDItem::SetVisible(bVisible, bInstant);
}

bool GLYNT_HUDItem_CommandWheel::CanFocus() const
{
    const GLYNT_HUDItem* pxParent = GetParent();
    return pxParent && pxParent->CanFocus() && IsVisible();
}

bool GLYNT_HUDItem_CommandWheel::OnFocusGained()
{
    m_iArm = ARM_UP;
    // Shows the up arm at once instead of waiting for the next update.
    Refresh(true);
    return true;
}

// With nothing selected the controller is given command 0. The selection itself is kept here.
bool GLYNT_HUDItem_CommandWheel::OnFocusLost()
{
    if (GLYNT_ControllerEntity* pxController = GetLocalPlayer())
        pxController->SetSquadCommand(GetSelectedCommand(), true);
    return true;
}

GLYNT_HUDInputResult GLYNT_HUDItem_CommandWheel::OnBack()
{
    return WheelKeeps();
}

// Walks outward on the up arm and inward on the down arm, which together form a loop. With the
// squad pieces it runs up 1, up 2, down 3, down 2, down 1, down 0 (nothing selected) and up 1
// again. From the left or right arm it enters the up arm at its first piece.
GLYNT_HUDInputResult GLYNT_HUDItem_CommandWheel::OnUp()
{
    const s32 iU = static_cast<s32>(m_auNumIcons[ARM_UP]);
    const s32 iD = static_cast<s32>(m_auNumIcons[ARM_DOWN]);
    if (m_iArm == ARM_UP)
    {
        if (m_iSelection + 1 > iU)
            Select(ARM_DOWN, iD);
        else
            ++m_iSelection;
    }
    else if (m_iArm == ARM_DOWN && m_iSelection > 0)
        --m_iSelection;
    else
        Select(ARM_UP, Min1(m_auNumIcons[ARM_UP]));
    return WheelKeeps();
}

// The same loop as OnUp the other way round: down 1, 2, 3, then up 2, 1, 0, then down 1.
GLYNT_HUDInputResult GLYNT_HUDItem_CommandWheel::OnDown()
{
    const s32 iU = static_cast<s32>(m_auNumIcons[ARM_UP]);
    const s32 iD = static_cast<s32>(m_auNumIcons[ARM_DOWN]);
    if (m_iArm == ARM_UP && m_iSelection > 0)
        --m_iSelection;
    else if (m_iArm == ARM_DOWN)
    {
        if (m_iSelection + 1 > iD)
            Select(ARM_UP, iU);
        else
            ++m_iSelection;
    }
    else
        Select(ARM_DOWN, Min1(m_auNumIcons[ARM_DOWN]));
    return WheelKeeps();
}

// Walks outward on the left arm and inward on the right one, but must also work with an empty left
// arm, as the squad pieces leave it. The right arm then loops on itself: 5, 4, 3, 2, 1, 0 and 5
// again.
GLYNT_HUDInputResult GLYNT_HUDItem_CommandWheel::OnLeft()
{
    const s32 iL = static_cast<s32>(m_auNumIcons[ARM_LEFT]);
    const s32 iR = static_cast<s32>(m_auNumIcons[ARM_RIGHT]);
    if (m_iArm == ARM_LEFT)
    {
        if (m_iSelection + 1 > iL)
            Select(ARM_RIGHT, iR);
        else
            ++m_iSelection;
    }
    else if (m_iArm == ARM_RIGHT && m_iSelection > 0)
        --m_iSelection;
    else if (m_iArm == ARM_RIGHT)
    {
        if (iL == 0)
            Select(ARM_RIGHT, iR);
        else
            Select(ARM_LEFT, 1);
    }
    else if (iL > 0)
        Select(ARM_LEFT, 1);
    else
        Select(ARM_RIGHT, iR);
    return WheelKeeps();
}

// The reverse of OnLeft. With an empty left arm it runs 1 to 5 on the right arm, then 0, then 1.
GLYNT_HUDInputResult GLYNT_HUDItem_CommandWheel::OnRight()
{
    const s32 iL = static_cast<s32>(m_auNumIcons[ARM_LEFT]);
    const s32 iR = static_cast<s32>(m_auNumIcons[ARM_RIGHT]);
    if (m_iArm == ARM_LEFT && m_iSelection > 0)
        --m_iSelection;
    else if (m_iArm == ARM_RIGHT)
    {
        if (m_iSelection + 1 > iR)
        {
            // Past the right arm's end the walk enters the left arm at its outer end. Without left
            // pieces it stays on the right arm with nothing selected, so the next press starts at
            // 1.
            if (iL > 0)
                Select(ARM_LEFT, iL);
            else
                Select(ARM_RIGHT, 0);
        }
        else
            ++m_iSelection;
    }
    else
        Select(ARM_RIGHT, Min1(m_auNumIcons[ARM_RIGHT]));
    return WheelKeeps();
}
