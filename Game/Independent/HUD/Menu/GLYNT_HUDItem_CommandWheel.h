#pragma once
// GLYNT_HUDItem_CommandWheel: the squad's orders on the in-play page of a campaign game. A cross of four arms (left,
// right, up, down) around a centre mark, each a row of up to five command pieces counted from the centre. While the
// wheel has the menu focus the directions walk from piece to piece (and from arm to arm past the ends); when it
// loses the focus the selected piece's command goes to the local player's controller, which gives it to the squad.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem.h"

class GLYNT_HUDItem_BufferedTextBox;
class GLYNT_HUDItem_LocalisedTextBox;
class GLYNT_HUDItem_SimpleTileRect;

constexpr u32 uGLYNT_COMMANDWHEEL_MAX_PIECES_PER_DIRECTION = 5;

class GLYNT_HUDItem_CommandWheel : public GLYNT_HUDItem
{
public:
    enum eArm : s32
    {
        ARM_LEFT = 0,
        ARM_RIGHT = 1,
        ARM_UP = 2,
        ARM_DOWN = 3,
        NUM_ARMS = 4,
    };
    enum ePieceSize : s32
    {
        PIECE_SMALL = 0, // 30 x 30
        PIECE_MEDIUM = 1, // 60 x 54
        PIECE_LARGE = 2, // 72 x 54
    };

    GLYNT_HUDItem_CommandWheel(GLYNT_HUDItem* pxParent, s32 iClass);

    // Adds a piece at the outer end of an arm; a sixth on one arm is refused (reported).
    bool AddPiece(s32 iArm, u32 uNormalTile, u32 uSelectedTile, s32 iSize, s32 iLabelText, s32 iCommand);
    // The ten pieces of the in-play page, in their order.
    void AddSquadPieces();

    bool UpdateSelf() override;
    void SetVisible(bool bVisible, bool bInstant) override;
    bool CanFocus() const override;
    bool OnFocusGained() override;
    bool OnFocusLost() override;
    GLYNT_HUDInputResult OnBack() override;
    GLYNT_HUDInputResult OnUp() override;
    GLYNT_HUDInputResult OnDown() override;
    GLYNT_HUDInputResult OnLeft() override;
    GLYNT_HUDInputResult OnRight() override;

    s32 GetArm() const { return m_iArm; }
    s32 GetSelection() const { return m_iSelection; }
    u32 GetNumPieces(s32 iArm) const { return iArm >= 0 && iArm < NUM_ARMS ? m_auNumIcons[iArm] : 0; }
    // The command of the selected piece of the current arm; 0 with nothing selected.
    s32 GetSelectedCommand() const;
    const GLYNT_HUDItem_SimpleTileRect* GetPieceRect(s32 iArm, u32 uPiece) const;

private:
    struct Piece
    {
        GLYNT_HUDItem_SimpleTileRect* pxRect = nullptr;
        u32 uNormalTile = 0;
        u32 uSelectedTile = 0;
        s32 iSize = 0;
        s32 iLabelText = 0;
        s32 iCommand = 0;
    };

    void Refresh(bool bInstant);
    void Select(s32 iArm, s32 iSelection);
    GLYNT_HUDPoint RunningPosition() const;

    s32 m_iClass;
    GLYNT_HUDItem_SimpleTileRect* m_pxCentre;
    GLYNT_HUDItem_LocalisedTextBox* m_apxLabels[NUM_ARMS] = {};
    GLYNT_HUDItem_SimpleTileRect* m_apxBackgrounds[NUM_ARMS] = {};
    GLYNT_HUDItem_SimpleTileRect* m_apxArrows[NUM_ARMS] = {};
    GLYNT_HUDItem_BufferedTextBox* m_apxCounts[2] = {};
    Piece m_axPieces[NUM_ARMS][uGLYNT_COMMANDWHEEL_MAX_PIECES_PER_DIRECTION];
    u32 m_auNumIcons[NUM_ARMS] = {};
    s32 m_iSelection = 0;
    s32 m_iArm = ARM_UP;
};
