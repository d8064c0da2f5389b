/*
 * Keeps the outcome of the mission and passes on the events that lead to it. Five static flags
 * hold the outcome, and any one of them means the mission is over. Fired conditions and the host's
 * condition message meet in OnConditionTriggered, which sets a flag, tells the hooks and shows the
 * text; timers and SetMissionResult set their flags directly. OnActorKilled marks a dead player,
 * or sorts an NPC's death by team into condition countdowns and credit for a player. A failure
 * during a cutscene is ignored on each of these paths, while a success still counts.
 */
#include "Game/Independent/Entity/Objective/GLYNT_Objective_System.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/Objective/GLYNT_ServerEntity_Condition.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Interface/Tevra_LocalisedText.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

u8 GLYNT_Objective_System::s_bFailed = 0;
u8 GLYNT_Objective_System::s_bSuccess = 0;
u8 GLYNT_Objective_System::s_bPlayerKilled = 0;
u8 GLYNT_Objective_System::s_bPlayerTimerFailed = 0;
u8 GLYNT_Objective_System::s_bCoopTimerFailed = 0;
u8 GLYNT_Objective_System::s_bSpare = 0;
s32 GLYNT_Objective_System::s_uOutcomeTextID = 0;
GLYNT_SortedGuidList GLYNT_Objective_System::s_xObjectives;
GLYNT_SortedGuidList GLYNT_Objective_System::s_xWayMarkers;

namespace
{
GLYNT_Objective_System::Hooks s_xObjectiveHooks;

bool IsObjectiveServerPlayer(Tevra_Guid uGuid)
{
    // The lookup finds physical objects of other kinds too, so the classification is what tells a
    // player.
    const GLYNT_ServerEntity_PhysicalObject* pxObject = GLYNT_ServerEntity_PhysicalObject::FindEntity(uGuid);
    return pxObject && pxObject->GetClassification() == GLYNTEntityClass_Player;
}
} // namespace

void GLYNT_ConditionMessage::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU16(m_uTextID);
    rxWriter.WriteU8(m_uFlags);
    rxWriter.WriteU8(0);
}

// Checks only the size; OnConditionMessage judges the text and the flags.
bool GLYNT_ConditionMessage::Read(Tevra_RecordReader& rxReader)
{
    m_uTextID = rxReader.ReadU16();
    m_uFlags = rxReader.ReadU8();
    rxReader.ReadU8();
    return !rxReader.Failed() && rxReader.IsAtEnd();
}

void GLYNT_Objective_System::SetHooks(const Hooks& xHooks)
{
    // Replaces the whole set, so a hook left null in xHooks is switched off. Callers must test a
    // hook before using it.
    s_xObjectiveHooks = xHooks;
}

const GLYNT_Objective_System::Hooks& GLYNT_Objective_System::GetHooks()
{
    return s_xObjectiveHooks;
}

bool GLYNT_Objective_System::IsCutscenePlaying()
{
    return GLYNT_GameContext::GetRuleState() == GLYNT_GAME_RULE_STATE_CUTSCENE;
}

void GLYNT_Objective_System::ClearOutcome()
{
    s_bFailed = s_bSuccess = s_bPlayerKilled = s_bPlayerTimerFailed = s_bCoopTimerFailed = s_bSpare = 0;
    s_uOutcomeTextID = 0;
}

// Unlike Restart, this also empties both sorted lists.
void GLYNT_Objective_System::Reset()
{
    ClearOutcome();
    s_xObjectives.Reset();
    s_xWayMarkers.Reset();
}

// Rebuilds the outcome from the conditions that have already fired. The flags must be cleared
// first, because OnConditionTriggered accepts an outcome only while there is none. Deaths and
// timer failures have no condition to repeat them, so they are gone afterwards.
void GLYNT_Objective_System::Restart()
{
    ClearOutcome();
    for (Tevra_HashedList<GLYNT_ServerEntity_Condition>::Iterator xIterator(&GLYNT_ServerEntity_Condition::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ServerEntity_Condition* pxCondition = xIterator.GetCurrent();
        if (pxCondition->HasFired())
            OnConditionTriggered(pxCondition->IsSuccess(), pxCondition->GetMessageText());
    }
}

bool GLYNT_Objective_System::IsMissionOver()
{
    return s_bFailed || s_bSuccess || s_bPlayerKilled || s_bPlayerTimerFailed || s_bCoopTimerFailed;
}

// Leaves out success, so false means either undecided or won; IsMissionOver tells the two apart.
bool GLYNT_Objective_System::IsMissionFailed()
{
    return s_bFailed || s_bPlayerKilled || s_bPlayerTimerFailed || s_bCoopTimerFailed;
}

void GLYNT_Objective_System::OnConditionTriggered(bool bSuccess, s32 iTextID)
{
    // Callers that can meet a decided mission have to test IsMissionOver themselves, as
    // OnConditionMessage does.
    if (!TEVRA_VERIFY(!IsMissionOver(), "More than one mission condition triggered"))
        return;
    // The failure is dropped before anything is stored or a hook is called; it is not queued for
    // the end of the cutscene.
    if (IsCutscenePlaying() && !bSuccess)
        return;
    if (bSuccess)
        s_bSuccess = 1;
    else
        s_bFailed = 1;
    s_uOutcomeTextID = iTextID;
    // Called after the flag is set, so the hook already sees the mission as over, and before the
    // text is looked up, so a text of 0 or a missing page does not hold it back.
    if (s_xObjectiveHooks.pfnOutcomeDecided)
        s_xObjectiveHooks.pfnOutcomeDecided(bSuccess, iTextID);
    if (iTextID == 0)
        return;
    const Tevra_LocalisedText_Page* pxPage = Tevra_LocalisedText::FindPage(Tevra_HashName(TEXT_PAGE_NAME));
    // The page is the content's: a missing one is a refused file, not this program's fault.
    if (!Tevra_InputRefusal::Verify(pxPage != nullptr, "Couldn't find GLYNT_OBJECT text page"))
        return;
    const char16_t* pwcText = pxPage->GetText(iTextID);
    if (pwcText && s_xObjectiveHooks.pfnShowText)
        s_xObjectiveHooks.pfnShowText(pwcText);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Objective_System::OnConditionMessage
//   The message comes from another machine: a bad one is refused with the rate-limited report, never asserted.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Objective_System::OnConditionMessage(const Tevra_Message& xMessage)
{
    GLYNT_ConditionMessage xCondition;
    if (!Tevra_ReadMessageData(xMessage, xCondition))
        return Tevra_Network_SenderCheck::Refuse(xMessage, "condition message of the wrong size");
    // The value was read as 16 unsigned bits, so only the upper limit needs a test. A text of 0
    // passes and later shows nothing.
    if (xCondition.m_uTextID > MAX_TEXT_ID)
        return Tevra_Network_SenderCheck::Refuse(xMessage, "Invalid Text ID");
    const bool bSuccess = (xCondition.m_uFlags & GLYNT_ConditionMessage::FLAG_SUCCESS) != 0;
    const bool bFailure = (xCondition.m_uFlags & GLYNT_ConditionMessage::FLAG_FAILURE) != 0;
    // Exactly one of the two flags must be set; both or neither make the values equal.
    if (bSuccess == bFailure)
        return Tevra_Network_SenderCheck::Refuse(xMessage, "Invalid combination of flags");
    // A second word of the host's (a restored checkpoint repeats it) is not a fault of the sender.
    if (IsMissionOver())
        return true;
    OnConditionTriggered(bSuccess, xCondition.m_uTextID);
    return true;
}

// Sets the flag alone, with no hook and no text. A mission already decided keeps its outcome
// without an assert, unlike in OnConditionTriggered.
void GLYNT_Objective_System::SetMissionResult(bool bSuccess)
{
    if (IsMissionOver())
        return;
    if (bSuccess)
        s_bSuccess = 1;
    else if (!IsCutscenePlaying())
        s_bFailed = 1;
}

void GLYNT_Objective_System::OnPlayerTimerFailed()
{
    if (!IsCutscenePlaying())
        s_bPlayerTimerFailed = 1;
}

void GLYNT_Objective_System::OnCoopTimerFailed()
{
    if (!IsCutscenePlaying())
        s_bCoopTimerFailed = 1;
}

void GLYNT_Objective_System::NotifyConditions(s32 iKind)
{
    for (Tevra_HashedList<GLYNT_ServerEntity_Condition>::Iterator xIterator(&GLYNT_ServerEntity_Condition::GetList(), true);
         !xIterator.Done();)
    {
        GLYNT_ServerEntity_Condition* pxCondition = xIterator.GetCurrent();
        // Steps on before the call, so the iterator no longer stands on this condition if its
        // countdown takes it out of the list.
        xIterator.Next();
        pxCondition->CountDownEvent(iKind);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Objective_System::ChooseCreditedPlayer
//   The NPC's squad leader, else (for a squad member only) one of the two campaign players at random.
// ---------------------------------------------------------------------------------------------------------------
Tevra_Guid GLYNT_Objective_System::ChooseCreditedPlayer(Tevra_Guid uNpc, bool& rbFound)
{
    // rbFound tells whether the returned GUID may be used; it is false only for an NPC that has no
    // leader and is no squad member.
    rbFound = false;
    const Tevra_Guid uLeader = s_xObjectiveHooks.pfnGetSquadLeader ? s_xObjectiveHooks.pfnGetSquadLeader(uNpc) : TEVRA_GUID_UNREGISTERED;
    if (uLeader != TEVRA_GUID_UNREGISTERED)
    {
        if (TEVRA_VERIFY(IsObjectiveServerPlayer(uLeader), "Failed to find squad leader"))
        {
            rbFound = true;
            return uLeader;
        }
    }
    else if (!s_xObjectiveHooks.pfnIsSquadMember || !s_xObjectiveHooks.pfnIsSquadMember(uNpc))
        return TEVRA_GUID_UNREGISTERED;
    // Reached for a squad member without a leader, and also when the named leader turns out not to
    // be a player.
    rbFound = true;
    return ChooseRandomPlayer();
}

Tevra_Guid GLYNT_Objective_System::ChooseRandomPlayer()
{
    // An odd draw takes the second player, but only if that player exists; with one player in the
    // game both odd and even draws give the first.
    if ((Tevra_Random::Next() & 1u) == 1u && IsObjectiveServerPlayer(TEVRA_GUID_FIRST_PLAYER + 1))
        return TEVRA_GUID_FIRST_PLAYER + 1;
    return TEVRA_GUID_FIRST_PLAYER;
}

void GLYNT_Objective_System::OnActorKilled(Tevra_Guid uKilled, Tevra_Guid uKiller)
{
    const GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(uKilled);
    // Whatever is not found as an NPC must be a player; other victims are reported and change
    // nothing.
    if (!pxNPC)
    {
        if (!TEVRA_VERIFY(IsObjectiveServerPlayer(uKilled), "Not a player, not an NPC, who has died?"))
            return;
        if (IsCutscenePlaying())
            return;
        TEVRA_ASSERT(!s_bSuccess, "Player shouldn't be allowed to die after mission success");
        s_bPlayerKilled = 1;
        return;
    }
    const bool bByPlayer = IsObjectiveServerPlayer(uKiller);
    bool bFound = false;
    switch (pxNPC->GetTeam())
    {
    case GLYNT_TEAM_USARMY:
    {
        // A friendly killed by a player counts down two kinds, first the one for players and then
        // the general one. Killed by anyone else, it counts down only the general one.
        if (bByPlayer)
            NotifyConditions(KILL_FRIENDLY_BY_PLAYER);
        NotifyConditions(KILL_FRIENDLY);
        const Tevra_Guid uPlayer = ChooseCreditedPlayer(uKilled, bFound);
        // The second argument is false for the loss of a friendly and true for a killed militia
        // member. An NPC outside any squad credits nobody here.
        if (bFound && s_xObjectiveHooks.pfnCreditPlayer)
            s_xObjectiveHooks.pfnCreditPlayer(uPlayer, false);
        return;
    }
    case GLYNT_TEAM_NEUTRAL:
        if (bByPlayer)
            NotifyConditions(KILL_NEUTRAL_BY_PLAYER);
        NotifyConditions(KILL_NEUTRAL);
        return;
    // Counts down no condition, unlike the two teams above; a militia death only gives credit.
    case GLYNT_TEAM_MILITIA:
    {
        // A player who made the kill keeps the credit; the choices below are for other killers.
        Tevra_Guid uPlayer = uKiller;
        if (!bByPlayer)
        {
            const GLYNT_ServerEntity_NPC* pxKiller = GLYNT_ServerEntity_NPC::FindEntity(uKiller);
            if (pxKiller && pxKiller->GetTeam() == GLYNT_TEAM_USARMY)
                uPlayer = ChooseCreditedPlayer(uKiller, bFound);
            // bFound is still false when the killer is no NPC, belongs to another team or is
            // outside any squad. A random player then gets the credit, so uPlayer never stays a
            // killer that is not a player.
            if (!bFound)
                uPlayer = ChooseRandomPlayer();
        }
        if (s_xObjectiveHooks.pfnCreditPlayer)
            s_xObjectiveHooks.pfnCreditPlayer(uPlayer, true);
        return;
    }
    default:
        return;
    }
}
