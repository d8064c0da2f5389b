/*
 * Keeps three kinds of text box up to date from their UpdateSelf: a clock, a queue of
 * announcements and a timed pop-up. The clock and the ticker rewrite their buffer at each update,
 * while the pop-up shows a fixed text and only runs a timer. In the ticker, Post sorts each text
 * ID by GroupOf into the event feed or the queue, and UpdateSelf times the front entry, drops it
 * when its time is up and formats whatever is now in front. An empty queue falls back to the
 * persistent text.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextKinds.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerInfo.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Interface/GLYNT_HUD_Settings.h"
#include "Game/Independent/Interface/GLYNT_Project_Font.h"
#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "Game/Independent/Player/Client/GLYNT_ClientEntity_Player.h"
#include "Game/Independent/Rules/GLYNT_NetworkRole.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace HS = GLYNT_HUD_Settings;

// ---- Game clock -----------------------------------------------------------------------------------------------

GLYNT_HUDItem_GameClock::GLYNT_HUDItem_GameClock(GLYNT_HUDItem* pxParent)
    : GLYNT_HUDItem_BufferedTextBox(pxParent, CAPACITY)
{
    SetHAlign(-1);
    m_fTextScale = HS::GetTextFactor(0);
    m_xMargins = {0.0f, 0.0f};
    m_uColour = GLYNT_Font_System::GetColour(3, 1.0f);
}

bool GLYNT_HUDItem_GameClock::UpdateSelf()
{
    // Outside a network game the clock shows real time and never warns, as no limit is passed.
    if (GLYNT_NetworkRole::IsNetworkRunning())
        ShowClock(GLYNT_GameContext::GetClockSeconds(), GLYNT_GameContext::HasTimeLimit());
    else
        ShowClock(Tevra_Timers::GetRealTime(), false);
    return false;
}

void GLYNT_HUDItem_GameClock::ShowClock(f32 fSeconds, bool bTimeLimit)
{
    // Strictly below the limit: at exactly 30 s there is no warning yet.
    const bool bWarning = bTimeLimit && fSeconds < WARNING_SECONDS;
    SetFocused(bWarning);
    m_uColour = bWarning ? 0xFFFFFFFFu : GLYNT_Font_System::GetColour(5, 1.0f);
    // A clock that has run past zero shows 0:00:00 instead of negative parts.
    const f32 fClamped = std::max(fSeconds, 0.0f);
    // The casts cut fractions off. 3725.5 s gives 1 hour with 125.5 left, then 2 minutes with 5.5
    // left, shown as 1:02:05.
    const s32 iHours = static_cast<s32>(fClamped * (1.0f / 3600.0f));
    const f32 fRest = fClamped - static_cast<f32>(iHours) * 3600.0f;
    const s32 iMinutes = static_cast<s32>(fRest * (1.0f / 60.0f));
    const s32 iSeconds = static_cast<s32>(fRest - static_cast<f32>(iMinutes) * 60.0f);
    // Glyph, space and h:mm:ss take 9 characters with a one-digit hour, which fits the capacity of
    // 15.
    SetText(u"%lc %d:%02d:%02d", static_cast<s32>(CLOCK_GLYPH), iHours, iMinutes, iSeconds);
}

// ---- Announcement ticker --------------------------------------------------------------------------------------

namespace
{
// How a posted announcement is queued.
enum eGroup : s32
{
    GROUP_NONE = -2,    // ignored
    GROUP_MESSAGE = -1, // a line of the message boxes
    GROUP_APPENDED = 0,
    // 1.. a replacing group: a posted announcement takes the place of a queued one of its group
};

// These two IDs get a team's colour in UpdateSelf. They also share group 4, so one replaces the
// other in the queue.
constexpr s32 TEXT_TEAM_ONE_COLOUR = 1288;
constexpr s32 TEXT_TEAM_TWO_COLOUR = 1289;

// Tries the ranges, then the two lists of scattered IDs. Post also calls it on entries already
// queued, so an ID must give the same group every time.
s32 GroupOf(s32 iTextID)
{
    struct Range
    {
        s32 iFirst;
        s32 iLast;
        s32 iGroup;
    };
    // Both ends are inclusive and the ranges do not overlap, so their order does not matter: 580
    // gives group 2. The last two rows give 0, which appends those texts without the report made
    // for unknown IDs.
    static constexpr Range RANGES[] = {{524, 527, 1},   {579, 583, 2},   {584, 590, 3},   {1288, 1289, 4},
                                       {1290, 1298, 5}, {1316, 1317, 6}, {1299, 1300, 0}, {1302, 1303, 0}};
    // Must differ from the group numbers in RANGES, or unrelated texts would replace each other.
    static constexpr s32 SHARED_GROUP = 7;
    static constexpr s32 SHARED[] = {591, 594, 597, 600, 603, 606, 609, 612, 616, 619, 622, 625, 1218};
    static constexpr s32 MESSAGES[] = {592, 595, 598, 601, 604, 607, 617, 620};
    if (iTextID == 0)
        return GROUP_NONE;
    for (const Range& rxRange : RANGES)
        if (iTextID >= rxRange.iFirst && iTextID <= rxRange.iLast)
            return rxRange.iGroup;
    if (std::find(std::begin(SHARED), std::end(SHARED), iTextID) != std::end(SHARED))
        return SHARED_GROUP;
    if (std::find(std::begin(MESSAGES), std::end(MESSAGES), iTextID) != std::end(MESSAGES))
        return GROUP_MESSAGE;
    // An ID listed nowhere is reported but still queued at the back.
    const char16_t* pwcText = GLYNT_Text_Enums::GetText(iTextID);
    char acText[64];
    Tevra_String::WideToUTF8(pwcText ? pwcText : u"", acText, sizeof(acText));
    Tevra_InputRefusal::Report("Unhandled text [%d]-[\"%s\"].", iTextID, acText);
    return GROUP_APPENDED;
}
} // namespace

GLYNT_HUDItem_AnnouncementTicker::GLYNT_HUDItem_AnnouncementTicker(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem_BufferedTextBox(pxParent, CAPACITY), m_iClass(iClass)
{
    TakeClassSettings(iClass);
    SetHAlign(iClass == 2 ? -1 : 0);
    SetVAlign(0);
    m_uColour = GLYNT_Font_System::GetColour(3, 1.0f);
    m_uFlags |= FLAG_SHRINK;
}

bool GLYNT_HUDItem_AnnouncementTicker::NamesPlayer(s32 iTextID)
{
    // Contains every ID in GroupOf's MESSAGES and four more. A message left out here would be
    // written without the player's name put in.
    static constexpr s32 NAMING[] = {592, 595, 598, 601, 604, 607, 610, 613, 617, 620, 623, 626};
    return std::find(std::begin(NAMING), std::end(NAMING), iTextID) != std::end(NAMING);
}

Tevra_Guid GLYNT_HUDItem_AnnouncementTicker::UnpackPlayer(u32 uParameter)
{
    // The low half is an offset from TEVRA_GUID_UNREGISTERED: 0x00020005 names the player 5 above
    // it, and UnpackTeam gives team 2.
    return (uParameter & 0xFFFFu) + TEVRA_GUID_UNREGISTERED;
}

s32 GLYNT_HUDItem_AnnouncementTicker::UnpackTeam(u32 uParameter)
{
    return static_cast<s32>(uParameter >> 16);
}

void GLYNT_HUDItem_AnnouncementTicker::Format(s32 iTextID, u32 uParameter, char16_t* pwcOut, u32 uCapacity)
{
    if (!uCapacity)
        return;
    // Written before the early returns, so ID 0, a missing text or an absent player leaves an
    // empty string, which Post tests for.
    pwcOut[0] = 0;
    if (iTextID == 0)
        return;
    const char16_t* pwcText = GLYNT_Text_Enums::GetText(iTextID);
    if (!pwcText)
        return;
    if (!NamesPlayer(iTextID))
    {
        // The text goes in as an argument, so percent signs in it are not read as a format.
        Tevra_String::PrintfWide(pwcOut, u"%ls", uCapacity, true, pwcText);
        return;
    }
    const Tevra_Guid uPlayer = UnpackPlayer(uParameter);
    GLYNT_ClientEntity_Player* pxPlayer = GLYNT_ClientEntity_Player::FindEntity(uPlayer);
    if (!pxPlayer)
        return;
    char16_t awcName[NAME_CHARS];
    GLYNT_GameContext::FormatPlayerName(uPlayer, awcName, NAME_CHARS, pxPlayer->GetStateInfo().m_iRank,
                                        GLYNT_Project_Font::GetTeamGlyph(UnpackTeam(uParameter)));
    GLYNT_GameContext::FormatTextWithName(pwcText, awcName, pwcOut, uCapacity);
}

void GLYNT_HUDItem_AnnouncementTicker::Post(s32 iTextID, u32 uParameter)
{
    const s32 iGroup = GroupOf(iTextID);
    if (iGroup == GROUP_NONE)
        return;
    // Handled before the network check below, so feed lines do not depend on an external network.
    if (iGroup == GROUP_MESSAGE)
    {
        // A line of the shared event feed, never queued here.
        char16_t awcLine[FORMAT_CHARS];
        Format(iTextID, uParameter, awcLine, FORMAT_CHARS);
        // Empty when the player is no longer present; no blank line is sent to the feed.
        if (awcLine[0])
            GLYNT_GameContext::ShowEventFeedText(awcLine);
        return;
    }
    if (!GLYNT_NetworkRole::IsExternalNetworkActive())
        return;
    bool bPlaced = false;
    // The replaced entry keeps its place in the queue, and the search stops at the first match.
    // Because each replacing group goes through here, it has at most one entry queued.
    if (iGroup > 0)
        for (u32 u = 0; u < m_uCount && !bPlaced; ++u)
            if (GroupOf(m_axQueue[u].iTextID) == iGroup)
            {
                m_axQueue[u] = {iTextID, uParameter};
                bPlaced = true;
            }
    if (!bPlaced)
    {
        // Only a new entry can be refused; a replacement still works with the queue full.
        if (m_uCount >= MAX_QUEUED)
        {
            Tevra_InputRefusal::Report("Too many announcements: text %d dropped.", iTextID);
            return;
        }
        m_axQueue[m_uCount++] = {iTextID, uParameter};
    }
    // A sole entry is the one on show and gets the full time, also when it has just replaced
    // another. With more queued, the front one's timer runs on, even if its text was replaced.
    if (m_uCount < 2)
        m_fTimer = SHOW_SECONDS;
}

void GLYNT_HUDItem_AnnouncementTicker::SetPersistentText(s32 iTextID)
{
    // Without an external network any requested text is turned into none.
    if (!GLYNT_NetworkRole::IsExternalNetworkActive())
        iTextID = 0;
    if (iTextID != m_iPersistentText)
        m_bPersistentChanged = true;
    m_iPersistentText = iTextID;
}

bool GLYNT_HUDItem_AnnouncementTicker::IsActive() const
{
    return m_iPersistentText != 0 || m_uCount > 0;
}

void GLYNT_HUDItem_AnnouncementTicker::ClearText()
{
    // Old entries stay in the array; the count alone decides which are valid.
    m_uCount = 0;
    m_iPersistentText = 0;
    m_fTimer = 0.0f;
    GLYNT_HUDItem_BufferedTextBox::ClearText();
}

bool GLYNT_HUDItem_AnnouncementTicker::UpdateSelf()
{
    if (m_uCount)
    {
        // With others waiting the front one shows no longer than the queued time, counting this frame.
        if (m_uCount > 1)
            m_fTimer = std::min(m_fTimer, QUEUED_SHOW_SECONDS);
        m_fTimer -= Tevra_Timers::GetFrameTime();
        if (m_fTimer <= 0.0f)
        {
            // Moves the rest one place forward. The ranges overlap, which std::copy allows when
            // copying towards the front, and with a single entry there is nothing to copy.
            std::copy(m_axQueue + 1, m_axQueue + m_uCount, m_axQueue);
            --m_uCount;
            // Uses the count after the removal: three waiting entries show for 2, 2 and 4 s. At
            // most one is dropped per update, however long the frame.
            m_fTimer = m_uCount > 1 ? QUEUED_SHOW_SECONDS : (m_uCount ? SHOW_SECONDS : 0.0f);
        }
    }
    // Picked after the removal, so the next entry or the persistent text appears in the same
    // frame.
    const Announcement xShown = m_uCount ? m_axQueue[0] : Announcement{m_iPersistentText, 0};
    m_bPersistentChanged = false;
    char16_t awcLine[CAPACITY];
    Format(xShown.iTextID, xShown.uParameter, awcLine, CAPACITY);
    if (xShown.iTextID == TEXT_TEAM_ONE_COLOUR)
        m_uColour = GLYNT_Font_System::GetTextTypeColour(5, 1.0f);
    else if (xShown.iTextID == TEXT_TEAM_TWO_COLOUR)
        m_uColour = GLYNT_Font_System::GetTextTypeColour(4, 1.0f);
    else
        m_uColour = GLYNT_Font_System::GetColour(5, 1.0f);
    // The line can hold a player's name, so it must not be used as a format.
    SetLiteralText(awcLine);
    return false;
}

// ---- Announcement pop-up --------------------------------------------------------------------------------------

GLYNT_HUDItem_AnnouncementPopup::GLYNT_HUDItem_AnnouncementPopup(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem_LocalisedTextBox(pxParent, TEXT, 0)
{
    TakeClassSettings(iClass);
    SetHAlign(0);
    SetVAlign(0);
    // Must follow TakeClassSettings, which sets the text scale to the plain factor.
    m_fTextScale = 2.0f * HS::GetTextFactor(iClass);
    m_uColour = GLYNT_Font_System::GetColour(4, 1.0f);
    SetFocused(true);
}

// A call while the pop-up is showing starts its time afresh.
void GLYNT_HUDItem_AnnouncementPopup::Show(f32 fSeconds)
{
    if (fSeconds <= 0.0f)
    {
        SetVisible(false, true);
        m_fTimer = 0.0f;
        return;
    }
    m_fTimer = fSeconds;
    m_fDuration = fSeconds;
    SetVisible(true, false);
}

bool GLYNT_HUDItem_AnnouncementPopup::UpdateSelf()
{
    // Tested before the subtraction, so the pop-up goes on the update after its time ran out: 1 s
    // at 0.5 s a frame hides it on the third. As the timer starts at 0, a pop-up never shown is
    // hidden by its first update.
    if (m_fTimer <= 0.0f)
        SetVisible(false, true);
    // Has no lower limit, so GetTimer can return a negative value.
    m_fTimer -= Tevra_Timers::GetFrameTime();
    return false;
}
