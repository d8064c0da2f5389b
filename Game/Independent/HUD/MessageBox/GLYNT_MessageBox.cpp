/*
 * Keeps timed text lines in on-screen boxes, one box per kind and player, and draws them from the
 * top down. AddLine queues a line, Update runs the timers and removes expired lines, and Draw
 * counts how many lines fit. That count feeds the next Update, which ticks only that many lines
 * and hurries the head when others are waiting. The derived kinds differ mainly in the style and
 * rectangle their constructors set, and FitLines then adjusts that rectangle to a whole number of
 * lines.
 */
#include "Game/Independent/HUD/MessageBox/GLYNT_MessageBox.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Interface/Tevra_LocalisedText.h"
#include "Independent/Rendering/Tevra_Font_System.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Rendering/Tevra_TiledTextureManagement.h"

namespace
{
// One hook serves all the boxes. While it is null no box is hidden.
GLYNT_MessageBox::OverlayRecentHook s_pfnOverlayRecent = nullptr;
// Shared by every game info box, so it holds the result of whichever one updated last.
bool s_bGameInfoShowingText = false;

// The backdrop drawn where the content has no picture for a tile: a dark band, so the text stays readable.
constexpr u32 PLAIN_BACKDROP_COLOUR = 0x80000000;

// Until the localised text is operational the language counts as 0, which gives the short-line
// layout. Callers use this both to size the box and to size its backdrop, so the two must agree.
bool IsLanguageWithLongLines()
{
    const u32 uLanguage = Tevra_LocalisedText::IsOperational() ? Tevra_LocalisedText::GetLanguage() : 0;
    return uLanguage >= 1 && uLanguage <= 4;
}

s32 FindTile(u32 uKey)
{
    return Tevra_TiledTextureManagement::FindTile(uKey);
}

// One backdrop quad in pixels: the tile's picture, or the plain band when the content has none.
void DrawBackdropQuad(s32 iTile, f32 fX, f32 fY, f32 fWidth, f32 fHeight)
{
    Tevra_Quad2D xQuad{};
    xQuad.m_iBlend = 1;
    xQuad.SetRectangle(fX, fY, fWidth, fHeight);
    // Either a negative index or a null tile leads to the plain band, so a failed lookup at
    // construction needs no handling by the callers.
    const Tevra_TextureTile* pxTile = iTile >= 0 ? Tevra_TiledTextureManagement::GetTile(iTile) : nullptr;
    if (pxTile)
    {
        xQuad.m_iTexture = pxTile->m_iTextureIndex;
        // The texture rectangle takes an extent, not a far corner: U from 0.25 to 0.75 is passed
        // as 0.25 and 0.5.
        xQuad.SetTextureRectangle(pxTile->m_fU0, pxTile->m_fV0, pxTile->m_fU1 - pxTile->m_fU0,
                                  pxTile->m_fV1 - pxTile->m_fV0);
        xQuad.m_auColour[0] = 0xFFFFFFFF;
    }
    else
    {
        xQuad.m_iTexture = Tevra_Quad2D::TEXTURE_NONE;
        xQuad.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
        xQuad.m_auColour[0] = PLAIN_BACKDROP_COLOUR;
    }
    xQuad.Render(true);
    Tevra_Platform_Render::FlushPrimitiveBatches();
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_MessageBox
// ---------------------------------------------------------------------------------------------------------------
GLYNT_MessageBox::GLYNT_MessageBox(s32 iKind, s32 iPlayer)
    : m_xStyle(GLYNT_MessageBox_TextStyle::Default()), m_iKind(iKind), m_iPlayer(iPlayer)
{
}

// The box owns its lines, so any still queued are deleted with it.
GLYNT_MessageBox::~GLYNT_MessageBox()
{
    Clear();
}

void GLYNT_MessageBox::SetOverlayRecentHook(OverlayRecentHook pfnHook)
{
    s_pfnOverlayRecent = pfnHook;
}

// With several local players only the box of TEVRA_GUID_CLIENT is heard, so a message sent to
// every player's box does not sound once for each.
bool GLYNT_MessageBox::PlaysSounds() const
{
    return GLYNT_GameContext::GetNumberLocalPlayers() == 1 || m_iPlayer == TEVRA_GUID_CLIENT;
}

// Null when the index is out of range. The box keeps ownership, and the pointer is good only until
// the line expires or Clear runs.
const GLYNT_MessageBox_TextDynamic* GLYNT_MessageBox::GetLine(s32 iIndex) const
{
    return iIndex >= 0 && iIndex < m_iLineCount ? m_apxLines[iIndex] : nullptr;
}

// The old pointers stay in the array, and the zero line count is what keeps them from being used
// again.
void GLYNT_MessageBox::Clear()
{
    for (s32 i = 0; i < m_iLineCount; ++i)
        TEVRA_DELETE(m_apxLines[i]);
    m_iLineCount = 0;
    m_iVisibleCount = 0;
    m_fNextLineY = 0.0f;
}

// Answers false, with nothing queued, when the box is full, the allocation fails or the entry
// yields no text. The minimum time can only lengthen the line's timer, never shorten it.
bool GLYNT_MessageBox::AddLine(const GLYNT_MessageBox_TextEntry& rxEntry, u32 uParameter, f32 fMinimumSeconds)
{
    if (!TEVRA_VERIFY(m_iLineCount < MAX_LINES, "Can't cache the messagebox text."))
        return false;
    GLYNT_MessageBox_TextDynamic* pxLine = TEVRA_NEW GLYNT_MessageBox_TextDynamic(rxEntry, m_xStyle, uParameter,
                                                                                 m_fNextLineY);
    if (!pxLine)
        return false;
    if (fMinimumSeconds > pxLine->GetTimer())
        pxLine->SetTime(fMinimumSeconds);
    // The text is known only once the line has been built, so a line without any is deleted here
    // before it takes a slot.
    if (!pxLine->GetText())
    {
        TEVRA_DELETE(pxLine);
        return false;
    }
    // Only a line that becomes the head sounds at once. A line queued behind others stays silent
    // until RemoveExpired moves it to the front.
    if (m_iLineCount == 0 && PlaysSounds())
        pxLine->PlaySound();
    m_apxLines[m_iLineCount++] = pxLine;
    // Counted as visible for now so that the next Update ticks it. Draw recounts from zero.
    ++m_iVisibleCount;
    return true;
}

// Relies on the visible count from the last Draw, and removes expired lines only after all the
// ticking is done, so the indices stay steady during the loop.
void GLYNT_MessageBox::Update(const GLYNT_MessageBox_FrameTimes& rxTimes)
{
    if (m_iLineCount == 0)
        return;
    GLYNT_MessageBox_TextDynamic* pxHead = m_apxLines[0];
    const f32 fLinger = pxHead->GetEntry().m_xStyle.m_fLingerTime;
    // Lines waiting behind the head cut it short, but never below its linger time.
    const bool bWaiting = m_iLineCount >= 2 && (pxHead->GetTimer() == 10000.0f || m_iLineCount > m_iVisibleCount);
    // A second line is enough to hurry a head whose timer is exactly 10000. Otherwise some line
    // must have failed to fit: with three lines, two of them visible, a head with 8 s left and a
    // linger time of 2 s is cut, but one with 1.5 s left is not touched.
    if (bWaiting && pxHead->GetTimer() > fLinger)
        pxHead->CutTimer(fLinger);
    // Lines beyond the visible count are not ticked, so their time does not run while they wait
    // for room. The linger time passed for the later lines is the head's, not their own.
    for (s32 i = 0; i < m_iLineCount && i < m_iVisibleCount; ++i)
        m_apxLines[i]->Tick(i == 0 ? 0.0f : fLinger, rxTimes);
    RemoveExpired();
}

void GLYNT_MessageBox::RemoveExpired()
{
    for (s32 i = 0; i < m_iLineCount; ++i)
    {
        // The same slot is tested again after each removal, because the next line has just moved
        // into it. With lines A, B and C where A and B have expired, a single test would step past
        // B and leave it in the queue.
        while (i < m_iLineCount && m_apxLines[i]->GetTimer() <= 0.0f)
        {
            TEVRA_DELETE(m_apxLines[i]);
            for (s32 j = i; j + 1 < m_iLineCount; ++j)
                m_apxLines[j] = m_apxLines[j + 1];
            m_apxLines[--m_iLineCount] = nullptr;
            // Kept in step with the removal, so that GetLineText and a further Update before the
            // next Draw do not count a line that is gone.
            if (m_iVisibleCount > 0)
                --m_iVisibleCount;
            if (i == 0 && m_iLineCount > 0 && PlaysSounds())
                m_apxLines[0]->PlaySound();
        }
    }
}

// Lays the lines out even when the box is hidden, since the visible count and the next line's
// position come from here.
void GLYNT_MessageBox::Draw(const GLYNT_MessageBox_FrameTimes& rxTimes)
{
    bool bHidden = false;
    // With one local player the hook is never asked. A player ID that has no local index leaves
    // the box shown.
    if (s_pfnOverlayRecent && GLYNT_GameContext::GetNumberLocalPlayers() > 1)
    {
        const s32 iIndex = GLYNT_GameContext::GetLocalPlayerIndex(static_cast<Tevra_Guid>(m_iPlayer));
        if (iIndex >= 0)
            bHidden = s_pfnOverlayRecent(iIndex);
    }
    m_iVisibleCount = 0;
    f32 fY = 0.0f;
    const f32 fHeight = m_afRect[3] - m_afRect[1];
    if (m_iLineCount > 0)
    {
        if (!bHidden)
            DrawBackdrop();
        for (s32 i = 0; i < m_iLineCount; ++i)
        {
            // A line is drawn if its start is inside the box, even when its end runs past the
            // bottom. The first that would start at or below the edge ends the loop, and it and
            // those after it stay uncounted.
            if (fY >= fHeight)
            {
                fY = fHeight;
                break;
            }
            // A hidden line is still passed through Draw, because its returned height places the
            // line after it.
            m_apxLines[i]->SetMeasureOnly(bHidden);
            // The line answers in screen space, while fY is measured from the top of the box: with
            // the top at 0.75, an answer of 0.8 gives 0.05.
            fY = m_apxLines[i]->Draw(0.0f, fY, m_afRect, rxTimes) - m_afRect[1];
            ++m_iVisibleCount;
        }
        // AddLine hands this to the next line as its starting height. An empty box uses its full
        // height instead, so a new line starts from the bottom edge.
        m_fNextLineY = fY;
    }
    else
        m_fNextLineY = fHeight;
}

// The order is left, top, right, bottom, in fractions of the safe area.
void GLYNT_MessageBox::SetRect(const f32* pfRect)
{
    for (u32 u = 0; u < 4; ++u)
        m_afRect[u] = pfRect[u];
}

// Measures with the current style and changes the current rectangle, so scale, line spacing, text
// format and SetRect must all come first. Changing any of them later leaves a box that may hold a
// different number of lines.
void GLYNT_MessageBox::FitLines(s32 iLines)
{
    m_iLinesToFit = iLines;
    // A machine without fonts (a dedicated host) has nothing to measure with and draws nothing.
    if (GLYNT_Font_System::GetFont(2) < 0)
        return;
    GLYNT_Font_System::SetFont(2);
    const GLYNT_Font_System::Rect xBox{m_afRect[0], m_afRect[1], m_afRect[2], m_afRect[3]};
    const GLYNT_Font_System::Rect& rxPixels = GLYNT_Font_System::SafeRectToPixels(xBox);
    const f32 afPixels[4] = {rxPixels.fLeft, rxPixels.fTop, rxPixels.fRight, rxPixels.fBottom};
    // One capital letter stands for the height of any line, so the fit does not depend on the text
    // that is shown later.
    const f32 fPixels = Tevra_Font_System::GetTextHeight(
        u"W", afPixels, m_xStyle.m_fLineSpacing, GLYNT_Font_System::SafeScaleToFontScale(m_xStyle.m_fScale),
        GLYNT_Font_System::CheckTextFormat(m_xStyle.m_uTextFormat) | Tevra_Font_System::FLAG_IN_RECT);
    // The step from one line to the next as a fraction of the safe area's height. The box ends just short of n
    // steps: lines are drawn while they start inside it, so n and no more are drawn whatever the font's size.
    const f32 fLine = (GLYNT_Font_System::PixelsToSafeY(fPixels) - GLYNT_Font_System::PixelsToSafeY(0.0f)) *
                      m_xStyle.m_fLineSpacing;
    // The growth needed, negative to shrink. With a step of 0.05, two lines and a box 0.25 high it
    // is 0.1 - 0.001 - 0.25 = -0.151, leaving a height of 0.099. Lines start at 0 and 0.05, and a
    // third at 0.1 falls outside.
    const f32 fD = fLine * static_cast<f32>(iLines) - 0.001f - (m_afRect[3] - m_afRect[1]);
    // The format bits choose which edge stays put: with 0x20 the bottom, with 0x40 the middle,
    // otherwise the top.
    if (m_xStyle.m_uTextFormat & 0x20)
        m_afRect[1] -= fD;
    else if (m_xStyle.m_uTextFormat & 0x40)
    {
        m_afRect[1] -= fD / 2.0f;
        m_afRect[3] += fD / 2.0f;
    }
    else
        m_afRect[3] += fD;
}

// Never null: a line that is out of range, not visible or without text gives an empty string.
const char16_t* GLYNT_MessageBox::GetLineText(s32 iIndex) const
{
    if (iIndex >= 0 && iIndex < m_iVisibleCount && iIndex < m_iLineCount && m_apxLines[iIndex]->GetText())
        return m_apxLines[iIndex]->GetText();
    return u"";
}

// Starts from the whole screen, which is also the answer for one player and for an ID that fails
// the check. Two players get the top and bottom halves, and three or four get quarters.
void GLYNT_MessageBox::GetPlayerViewRect(s32 iPlayer, f32* pfRect)
{
    pfRect[0] = 0.0f;
    pfRect[1] = 0.0f;
    pfRect[2] = 1.0f;
    pfRect[3] = 1.0f;
    const s32 iCount = static_cast<s32>(GLYNT_GameContext::GetNumberLocalPlayers());
    const s32 iIndex = GLYNT_GameContext::GetLocalPlayerIndex(static_cast<Tevra_Guid>(iPlayer));
    if (!TEVRA_VERIFY(iIndex >= 0 && iIndex < iCount, "Invalid player ID."))
        return;
    if (iCount == 2)
    {
        pfRect[1] = iIndex == 0 ? 0.0f : 0.5f;
        pfRect[3] = iIndex == 0 ? 0.5f : 1.0f;
    }
    else if (iCount == 3 || iCount == 4)
    {
        // Bit 0 of the index picks the column and bit 1 the row, so index 2 gets the bottom left
        // quarter: 0 to 0.5 across and 0.5 to 1 down.
        pfRect[0] = (iIndex & 1) ? 0.5f : 0.0f;
        pfRect[2] = pfRect[0] + 0.5f;
        pfRect[1] = (iIndex & 2) ? 0.5f : 0.0f;
        pfRect[3] = pfRect[1] + 0.5f;
    }
}

void GLYNT_MessageBox::MapToPlayerView(s32 iPlayer, f32 fLeft, f32 fTop, f32 fRight, f32 fBottom, f32* pfRect)
{
    f32 afView[4];
    GetPlayerViewRect(iPlayer, afView);
    pfRect[0] = afView[0] + fLeft * (afView[2] - afView[0]);
    pfRect[1] = afView[1] + fTop * (afView[3] - afView[1]);
    pfRect[2] = afView[0] + fRight * (afView[2] - afView[0]);
    pfRect[3] = afView[1] + fBottom * (afView[3] - afView[1]);
}

// ---------------------------------------------------------------------------------------------------------------
// The five kinds
// ---------------------------------------------------------------------------------------------------------------
GLYNT_MessageBox_GameInfo::GLYNT_MessageBox_GameInfo(s32 iPlayer, bool bCompetitive) : GLYNT_MessageBox(1, iPlayer)
{
    m_xStyle.m_fDisplayTime = 10.0f;
    m_xStyle.SetHorizontalAlignment(0);
    m_xStyle.m_uColour = 0xFFBBBBBB;
    m_xStyle.m_fScale = 1.0f;
    m_xStyle.m_uTextFormat &= ~0x2000u;
    m_xStyle.m_iSound = 4012;
    const bool bLong = IsLanguageWithLongLines();
    // The competitive rectangle lies below the 0 to 1 range that the other one is mapped into, and
    // it is the same for every player.
    if (bCompetitive)
    {
        const f32 afRect[4] = {0.25f, 1.75f, 0.75f, 2.0f};
        SetRect(afRect);
    }
    else
    {
        f32 afRect[4];
        // Languages with long lines get a narrower box, 0.4 of the view instead of 0.5, and two
        // lines instead of one.
        if (bLong)
        {
            m_xStyle.m_uTextFormat |= 0x80u;
            MapToPlayerView(iPlayer, 0.3f, 0.75f, 0.7f, 1.0f, afRect);
        }
        else
            MapToPlayerView(iPlayer, 0.25f, 0.75f, 0.75f, 1.0f, afRect);
        SetRect(afRect);
    }
    FitLines(bLong ? 2 : 1);
    m_iTile = FindTile(TILE_KEY);
}

// The flag is set after the base update, so a box whose last line has just expired already reports
// no text.
void GLYNT_MessageBox_GameInfo::Update(const GLYNT_MessageBox_FrameTimes& rxTimes)
{
    GLYNT_MessageBox::Update(rxTimes);
    s_bGameInfoShowingText = GetLineCount() > 0;
}

// Reflects the last Update, so a line added since then does not show here yet.
bool GLYNT_MessageBox_GameInfo::IsShowingText()
{
    return s_bGameInfoShowingText;
}

void GLYNT_MessageBox_GameInfo::DrawBackdrop()
{
    const f32 fW = static_cast<f32>(Tevra_Render::GetScreenWidth());
    const f32 fH = static_cast<f32>(Tevra_Render::GetScreenHeight());
    f32 fYFraction = m_afRect[1] - 0.04f;
    // Two stacked views need different nudges: the upper player's band moves down by 0.017 of the
    // screen, the lower player's up by 0.005.
    if (GLYNT_GameContext::GetNumberLocalPlayers() == 2)
        fYFraction += GLYNT_GameContext::GetLocalPlayerIndex(static_cast<Tevra_Guid>(GetPlayer())) == 0 ? 0.017f : -0.005f;
    // Both bands are centred on the box. For long lines a box from 0.3 to 0.7 gets a band from
    // 0.28 to 0.72, and otherwise a box from 0.25 to 0.75 gets one from 0.33 to 0.67.
    if (IsLanguageWithLongLines())
        DrawBackdropQuad(m_iTile, (m_afRect[0] - 0.02f) * fW, fYFraction * fH, 0.44f * fW, 0.15f * fH);
    else
        DrawBackdropQuad(m_iTile, (m_afRect[0] + 0.08f) * fW, fYFraction * fH, 0.34f * fW, 0.1f * fH);
}

GLYNT_MessageBox_Subtitles::GLYNT_MessageBox_Subtitles(s32 iPlayer) : GLYNT_MessageBox(2, iPlayer)
{
    // Added to the default display flags, whereas the notice and event feed boxes replace theirs.
    m_xStyle.m_uDisplayFlags |= GLYNT_MessageBox_TextStyle::FLAG_GAME_TIME;
    m_xStyle.SetHorizontalAlignment(1);
    m_xStyle.m_uColour = 0xEEEEEEEE;
    m_xStyle.m_iSound = 0;
    m_xStyle.m_fScale = 1.0f;
    m_xStyle.m_uTextFormat &= ~0x2000u;
    f32 afRect[4];
    MapToPlayerView(iPlayer, 0.2f, 0.05f, 0.95f, 1.0f, afRect);
    SetRect(afRect);
    FitLines(2);
    m_iTileLeft = FindTile(TILE_KEY_LEFT);
    m_iTileRight = FindTile(TILE_KEY_RIGHT);
}

void GLYNT_MessageBox_Subtitles::DrawBackdrop()
{
    const f32 fW = static_cast<f32>(Tevra_Render::GetScreenWidth());
    const f32 fH = static_cast<f32>(Tevra_Render::GetScreenHeight());
    // The band sticks to the top of the screen or of its lower half, whichever holds the box's top
    // edge, and not to the box itself.
    const f32 fY = m_afRect[1] >= 0.5f ? 0.5f * fH : 0.0f;
    const f32 fWidth = 0.1f * fW;
    f32 fHeight = 0.17f * fH;
    if (GLYNT_GameContext::GetNumberLocalPlayers() == 2)
        fHeight *= GLYNT_GameContext::GetLocalPlayerIndex(static_cast<Tevra_Guid>(GetPlayer())) == 0 ? 0.9f : 0.7f;
    DrawBackdropQuad(m_iTileLeft, (m_afRect[0] - 0.05f) * fW, fY, fWidth, fHeight);
    // Starts exactly where the left piece ends: that one begins 0.05 before the box and is 0.1
    // wide. Changing either offset or the width opens a gap or an overlap.
    DrawBackdropQuad(m_iTileRight, (m_afRect[0] + 0.05f) * fW, fY, 8.0f * fWidth, fHeight);
}

// The rectangle is not mapped to the player's view, so it is in the same place for every player. A
// bulletin may stay for 60 s, but is cut to 20 s once lines behind it are waiting for room.
GLYNT_MessageBox_Bulletin::GLYNT_MessageBox_Bulletin(s32 iPlayer) : GLYNT_MessageBox(3, iPlayer)
{
    m_xStyle.m_fLingerTime = 20.0f;
    m_xStyle.m_fDisplayTime = 60.0f;
    m_xStyle.SetHorizontalAlignment(0);
    m_xStyle.m_fScale = 1.0f;
    m_xStyle.m_uColour = GLYNT_Font_System::GetColour(10, 1.0f);
    m_xStyle.m_iSound = 4012;
    const f32 afRect[4] = {0.5f, 0.05f, 0.95f, 1.0f};
    SetRect(afRect);
    FitLines(3);
}

GLYNT_MessageBox_Notice::GLYNT_MessageBox_Notice(s32 iPlayer) : GLYNT_MessageBox(4, iPlayer)
{
    // Assigned, not added, so any other default display flag is dropped.
    m_xStyle.m_uDisplayFlags = GLYNT_MessageBox_TextStyle::FLAG_FADE_IN | GLYNT_MessageBox_TextStyle::FLAG_FADE_OUT;
    m_xStyle.SetHorizontalAlignment(-1);
    m_xStyle.m_uTextFormat &= ~0x80u;
    m_xStyle.m_fLingerTime = 1.25f;
    m_xStyle.m_fDisplayTime = 5.0f;
    m_xStyle.m_uColour = 0xDD17FF00;
    m_xStyle.m_fScale = 1.0f;
    f32 afRect[4];
    MapToPlayerView(iPlayer, 0.0f, 0.3f, 0.35f, 1.0f, afRect);
    SetRect(afRect);
    FitLines(2);
}

// With one local player the feed holds four lines at a fixed place. With more it holds a single
// line, and the player ID does not affect where it starts.
GLYNT_MessageBox_EventFeed::GLYNT_MessageBox_EventFeed(s32 iPlayer) : GLYNT_MessageBox(5, iPlayer)
{
    m_xStyle.m_fLingerTime = 1.2f;
    m_xStyle.m_fDisplayTime = 3.0f;
    m_xStyle.m_uDisplayFlags = 0;
    m_xStyle.SetHorizontalAlignment(-1);
    m_xStyle.m_fScale = 1.0f;
    m_xStyle.m_uColour = GLYNT_Font_System::GetColour(5, 1.0f);
    m_xStyle.m_iSound = 0;
    const bool bOne = GLYNT_GameContext::GetNumberLocalPlayers() <= 1;
    if (bOne)
    {
        const f32 afRect[4] = {0.05f, 0.1f, 0.7f, 0.25f};
        SetRect(afRect);
    }
    else
    {
        // Off the screen until the menu input router moves it.
        const f32 afRect[4] = {1.15f, 0.48f, 1.65f, 0.52f};
        SetRect(afRect);
    }
    FitLines(bOne ? 4 : 1);
}
