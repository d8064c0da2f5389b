#pragma once
// GLYNT_HUDItem_ListObjectives: the mission's objectives as a column of lines on the in-play page of a campaign
// game. Each draw walks the objective system's sorted list and prints every shown objective, completed ones in
// grey, the column resting on the bottom edge of its area; when they do not all fit, the first ones are left out.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem.h"

class GLYNT_HUDItem_ListObjectives : public GLYNT_HUDItem
{
public:
    static constexpr u32 COMPLETED_COLOUR = 0xFF666666u;
    static constexpr u32 OPEN_COLOUR_WITHOUT_HUD = 0xFFFFFFFFu;
    static constexpr f32 GAP_OF_LINE_HEIGHT = 0.2f;
    static constexpr u32 NUM_SLOTS = 30;

    GLYNT_HUDItem_ListObjectives(GLYNT_HUDItem* pxParent, s32 iClass);

    bool DrawSelf() override;

    // The column: lines 0..n-1 in list order with their heights; the space of the area and the gap below each
    // line. Fills afTop with each line's top within the area (from its top edge), stacked upward from the bottom,
    // and answers the first line that fits (n when none does): the lines before it are left out.
    static u32 StackFromBottom(const f32* afHeights, u32 uCount, f32 fSpace, f32 fGap, f32* afTop);

    // The time of the last draw (the game's real time): the in-play page was just showing the list.
    f32 GetLastDrawTime() const { return m_fLastDrawTime; }

private:
    f32 m_fLastDrawTime = 0.0f;
    s32 m_iClass;
};
