/*
 * Draws the active objectives as wrapped lines of text, rebuilt from the objective system on each
 * draw. DrawSelf first gathers the texts, completion states and heights into arrays without gaps.
 * StackFromBottom then turns the heights into tops and tells which line is the first to print.
 * Measuring and printing share the same area, scale and wrap flags, and have to go on doing so, or
 * the lines would overlap or drift apart.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ListObjectives.h"

#include "Game/Independent/Entity/Objective/GLYNT_ClientEntity_Objective.h"
#include "Game/Independent/Entity/Objective/GLYNT_Objective_System.h"
#include "Game/Independent/HUD/GLYNT_HUD.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDLayout.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Interface/GLYNT_HUD_Settings.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Rendering/Tevra_Font_System.h"
#include "Independent/Interface/Tevra_LocalisedText.h"
#include "Independent/Core/Tevra_HashName.h"

namespace HS = GLYNT_HUD_Settings;

namespace
{
constexpr u32 OBJECTIVE_TEXT_FLAGS = Tevra_Font_System::FLAG_WRAP | Tevra_Font_System::FLAG_IN_RECT;
} // namespace

GLYNT_HUDItem_ListObjectives::GLYNT_HUDItem_ListObjectives(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem(pxParent), m_iClass(iClass)
{
}

u32 GLYNT_HUDItem_ListObjectives::StackFromBottom(const f32* afHeights, u32 uCount, f32 fSpace, f32 fGap,
                                                  f32* afTop)
{
    u32 uFirst = uCount;
    while (uFirst > 0)
    {
        const f32 fLeft = fSpace - (afHeights[uFirst - 1] + fGap);
        if (fLeft < 0.0f)
            break;
        fSpace = fLeft;
        afTop[--uFirst] = fSpace;
    }
    return uFirst;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_ListObjectives::DrawSelf
//   The shown objectives in list order, measured with the area's wrapping, stacked upward from the bottom edge.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_HUDItem_ListObjectives::DrawSelf()
{
    // Set before the early returns, so the time also advances on draws that print nothing.
    m_fLastDrawTime = Tevra_Timers::GetRealTime();
    MoveTo(GLYNT_HUDLayout::Get(GLYNT_HUDLayout::OBJECTIVES_LIST, m_iClass), true);

    f32 afArea[4];
    HS::ToScreenCorners(GetAbsoluteRect(), afArea);
    // Takes the distance either way round, since the corners may come with the top above or below
    // the bottom in value.
    const f32 fSpace = afArea[3] > afArea[1] ? afArea[3] - afArea[1] : afArea[1] - afArea[3];
    const f32 fScale = HS::ScaleX(HS::GetTextFactor(m_iClass));

    u32 uOpenColour = OPEN_COLOUR_WITHOUT_HUD;
    if (GLYNT_ControllerEntity* pxPlayer = GetLocalPlayer())
        if (const GLYNT_HUD* pxHUD = pxPlayer->GetHUD())
            uOpenColour = pxHUD->GetOpaqueHUDColour();

    const Tevra_LocalisedText_Page* pxPage =
        Tevra_LocalisedText::FindPage(Tevra_HashName(GLYNT_Objective_System::TEXT_PAGE_NAME));
    if (!TEVRA_VERIFY(pxPage, "Couldn't find text page"))
        return false;

    const char16_t* apwcTexts[NUM_SLOTS] = {};
    bool abCompleted[NUM_SLOTS] = {};
    f32 afHeights[NUM_SLOTS] = {};
    u32 uCount = 0;
    const GLYNT_SortedGuidList& rxList = GLYNT_Objective_System::GetObjectives();
    for (u32 uSlot = 0; uSlot < NUM_SLOTS; ++uSlot)
    {
        // Skipped slots do not advance uCount, so the three arrays stay in step and the stacking
        // sees no empty lines.
        const GLYNT_ClientEntity_Objective* pxObjective = GLYNT_ClientEntity_Objective::FindEntity(rxList.Get(uSlot));
        if (!pxObjective || !pxObjective->IsActive())
            continue;
        const char16_t* pwcText = pxPage->GetText(pxObjective->GetDescriptionText());
        if (!pwcText)
            continue;
        apwcTexts[uCount] = pwcText;
        abCompleted[uCount] = pxObjective->IsCompleted();
        afHeights[uCount] = Tevra_Font_System::GetTextHeight(pwcText, afArea, 1.01f, fScale, OBJECTIVE_TEXT_FLAGS);
        ++uCount;
    }
    if (uCount == 0)
        return false;
    // The gap follows the text scale through the height of one line: a height of 20 gives a gap of
    // 4.
    const f32 fGap =
        GAP_OF_LINE_HEIGHT * Tevra_Font_System::GetTextHeight(u"W", afArea, 1.01f, fScale, OBJECTIVE_TEXT_FLAGS);
    f32 afTop[NUM_SLOTS] = {};
    // Starts at the first line that fits, so the oldest places in the list give way and the last
    // ones stay.
    for (u32 u = StackFromBottom(afHeights, uCount, fSpace, fGap, afTop); u < uCount; ++u)
    {
        const u32 uFlags = OBJECTIVE_TEXT_FLAGS | (abCompleted[u] ? Tevra_Font_System::FLAG_SHADOW : 0u);
        GLYNT_Font_System::PrintWideInRect(afArea, 0.0f, afTop[u], 1.01f, fScale,
                                           abCompleted[u] ? COMPLETED_COLOUR : uOpenColour, uFlags, apwcTexts[u]);
    }
    Tevra_Platform_Render::FlushPrimitiveBatches();
    return false;
}
