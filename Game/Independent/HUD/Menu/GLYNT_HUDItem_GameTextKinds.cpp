/*
 * Fills three small text boxes from systems outside the menus: the name of a talking player, the
 * chat line being typed and the notice of a running vote. Each box fetches its text anew in
 * UpdateSelf and keeps little state of its own. The talker and the notice also answer through
 * IsShown whether they have anything to show, and the page that holds them uses that to set their
 * visibility. The talker's answer depends on the silence its own UpdateSelf has counted.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_GameTextKinds.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Interface/GLYNT_HUD_Settings.h"
#include "Game/Independent/Interface/GLYNT_Project_Font.h"
#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "Game/Independent/Multiplayer/Voice/GLYNT_Multiplayer_Voice_System.h"
#include "Game/Independent/Multiplayer/Voting/GLYNT_Multiplayer_Voting_System.h"
#include "Game/Independent/Player/Client/GLYNT_ClientEntity_Player.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_NetworkRole.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Input/Tevra_Input.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_Comms_System.h"

namespace HS = GLYNT_HUD_Settings;

// ---- Voice talker ---------------------------------------------------------------------------------------------

GLYNT_HUDItem_VoiceTalker::GLYNT_HUDItem_VoiceTalker(GLYNT_HUDItem* pxParent, s32 iClass, s32 iSlot)
    : GLYNT_HUDItem_BufferedTextBox(pxParent, CAPACITY), m_iSlot(iSlot)
{
    SetHAlign(-1);
    TakeClassSettings(iClass);
    m_uColour = GLYNT_Font_System::GetColour(3, 1.0f);
}

// Two cases give the unregistered guid: voice chat is switched off, or the voice system has no
// player at this slot's index. UpdateSelf and IsShown both treat that guid as silence.
Tevra_Guid GLYNT_HUDItem_VoiceTalker::GetShownPlayer() const
{
    if (!GLYNT_GameContext::GetShouldUseVoiceChat())
        return TEVRA_GUID_UNREGISTERED;
    s32 iSecond = 0;
    Tevra_Guid uPlayer = TEVRA_GUID_UNREGISTERED;
    if (!GLYNT_Multiplayer_Voice_System::GetPlayerByIndex(m_iSlot, iSecond, uPlayer))
        return TEVRA_GUID_UNREGISTERED;
    return uPlayer;
}

bool GLYNT_HUDItem_VoiceTalker::UpdateSelf()
{
    const Tevra_Guid uPlayer = GetShownPlayer();
    // Without a network the box goes on to the name branch even with no player, so it still has
    // content to show there.
    if (uPlayer == TEVRA_GUID_UNREGISTERED && GLYNT_NetworkRole::IsNetworkRunning())
    {
        SetText(u"%lc", static_cast<s32>(SPEAKER_GLYPH));
        SetFocused(false);
        // Silence is summed in frame time, so the delay before the box disappears does not depend
        // on the frame rate. It belongs to the slot, not to a player, and anyone who talks in the
        // slot resets it.
        m_fSilence += Tevra_Timers::GetFrameTime();
        return false;
    }
    SetFocused(true);
    m_fSilence = 0.0f;
    GLYNT_ClientEntity_Player* pxPlayer = GLYNT_ClientEntity_Player::FindEntity(uPlayer);
    // A talker whose player entity is not found still gets a name line, with the deathmatch team's
    // glyph and rank 0.
    const s32 iTeam = pxPlayer ? pxPlayer->GetTeam() : GLYNT_TEAM_DEATHMATCH;
    const s32 iRank = pxPlayer ? pxPlayer->GetStateInfo().m_iRank : 0;
    char16_t awcName[CAPACITY];
    GLYNT_GameContext::FormatPlayerName(uPlayer, awcName, CAPACITY, iRank, GLYNT_Project_Font::GetTeamGlyph(iTeam));
    SetText(u"%lc%ls", static_cast<s32>(SPEAKER_GLYPH), awcName);
    return false;
}

bool GLYNT_HUDItem_VoiceTalker::IsShown() const
{
    if (!GLYNT_NetworkRole::IsNetworkRunning())
        return true;
    if (!GLYNT_NetworkRole::IsExternalNetworkActive() || !GLYNT_GetCurrentGameRules().m_bMultiplayerRules)
        return false;
    // The box stays for a while after the last word, so short pauses in speech do not make it
    // blink.
    return GetShownPlayer() != TEVRA_GUID_UNREGISTERED || m_fSilence <= SHOW_AFTER_SILENCE_SECONDS;
}

// ---- Chat input -----------------------------------------------------------------------------------------------

GLYNT_HUDItem_ChatInput::GLYNT_HUDItem_ChatInput(GLYNT_HUDItem* pxParent, s32 iClass, u32 uCapacity)
    : GLYNT_HUDItem_BufferedTextBox(pxParent, uCapacity)
{
    SetHAlign(-1);
    SetVAlign(-1);
    m_uFlags |= FLAG_NO_FIT;
    m_uColour = GLYNT_Font_System::GetColour(3, 1.0f);
    const GLYNT_HUDPoint xUnit = HS::GetUnitSize(iClass);
    m_xMargins = {xUnit.fX * 0.5f, xUnit.fY * 0.5f};
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_ChatInput::UpdateSelf
//   The typed line is filtered in place only in a frame with a key down: the filter draws its masks at random, and
//   a line filtered every frame would flicker.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_HUDItem_ChatInput::UpdateSelf()
{
    m_bFocused = IsFocused();
    using Comms = Tevra_Multiplayer_Comms_System;
    if (!Comms::IsOpen())
    {
        // A null line clears the box, so the last message does not linger after the chat has
        // closed.
        ShowLine(nullptr, 0);
        return false;
    }
    if (Tevra_Input::IsAnyKeyDown())
        Comms::FilterOpenLine();
    // The line is read after the filter has run, so the masks show in the same frame.
    ShowLine(Comms::GetLine(), Comms::GetCursor());
    return false;
}

void GLYNT_HUDItem_ChatInput::ShowLine(const char16_t* pwcLine, u32 uCursor)
{
    if (!pwcLine)
    {
        ClearText();
        return;
    }
    u32 uLength = 0;
    while (pwcLine[uLength])
        ++uLength;
    const u32 uCapacity = GetCapacity();
    // The caret and the two colour codes need three places. With a capacity of 64, a line of 60
    // characters gets them and one of 61 is shown without a caret. Testing for a capacity below 3
    // first keeps the unsigned subtraction from wrapping round.
    if (uCapacity < 3 || uLength >= uCapacity - 3)
    {
        SetLiteralText(pwcLine);
        return;
    }
    if (uCursor >= uLength)
    {
        SetText(u"%ls%lc%lc%lc", pwcLine, static_cast<s32>(CARET), static_cast<s32>(COLOUR_BLACK),
                static_cast<s32>(COLOUR_END));
        return;
    }
    // The caret goes before the character under the cursor; the line is never read as a format.
    char16_t awcLine[256];
    // One place is held back for the closing zero, so text and caret together are cut at 255
    // characters.
    const u32 uRoom = static_cast<u32>(sizeof(awcLine) / sizeof(awcLine[0])) - 1;
    u32 uOut = 0;
    for (u32 u = 0; u < uLength && uOut < uRoom; ++u)
    {
        // With the line "abcd" and the cursor at 2, the caret goes in after "ab" and before "cd".
        if (u == uCursor && uOut < uRoom)
            awcLine[uOut++] = CARET;
        // The room is tested again because the caret may just have taken the last place.
        if (uOut < uRoom)
            awcLine[uOut++] = pwcLine[u];
    }
    awcLine[uOut] = 0;
    SetLiteralText(awcLine);
}

// ---- Vote notice ----------------------------------------------------------------------------------------------

GLYNT_HUDItem_VoteNotice::GLYNT_HUDItem_VoteNotice(GLYNT_HUDItem* pxParent)
    : GLYNT_HUDItem_BufferedTextBox(pxParent, CAPACITY)
{
}

// Static, so the page can ask without having a notice.
bool GLYNT_HUDItem_VoteNotice::IsShown()
{
    return GLYNT_Multiplayer_Voting_System::IsVoteInProgress(GLYNT_Multiplayer_Voting_System::ANY_VOTE_TYPE);
}

bool GLYNT_HUDItem_VoteNotice::UpdateSelf()
{
    if (!IsShown())
    {
        SetVisible(false, true);
        return false;
    }
    const char16_t* pwcText = GLYNT_Text_Enums::GetText(TEXT_VOTE);
    // A missing text becomes an empty line, so no null pointer is passed on.
    SetLiteralText(pwcText ? pwcText : u"");
    return false;
}
