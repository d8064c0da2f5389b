/*
 * Decides from two sources of lookers whether enough are looking at a point, and for how long.
 * Messages from the machines only fill the table of reports; Update turns that table and the walk
 * over the actors into m_iLookers at each check, and runs the dwell timer from that number every
 * frame. ShouldFire and ShouldUnFire then judge the number and the timer, with m_bFired keeping
 * them alternating. The setup and activity updates go the other way, to the client halves. What a
 * report may count depends on GetWho, which also goes out in the setup, so both sides use one
 * rule.
 */
#include "Independent/Entity/Triggers/Tevra_ServerEntity_LookAtTrigger.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Triggers/Tevra_LookAtConditions.h"
#include "Independent/Entity/Triggers/Tevra_LookAtMessages.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <cstring>

namespace
{
// Shared by every look-at trigger. While it is null CountActors gives 0, so only players count.
Tevra_ServerEntity_LookAtTrigger::ActorWalker s_pfnActorWalker = nullptr;

// GUIDs of actors placed in the level or made in the game; players are counted by their own machines.
constexpr Tevra_Guid FIRST_NON_PLAYER_ACTOR = TEVRA_GUID_FIRST_ENTITY_FILE;

// To the client halves of the entity on the machine of uPlayer, or on every machine for 999.
void SendToClientHalves(Tevra_Guid uGuid, u16 uClassification, u16 uMessageId, const void* pData, u32 uBytes,
                        Tevra_Guid uPlayer = TEVRA_GUID_UNREGISTERED)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, uBytes, uClassification);
    if (!pxMessage)
        return;
    if (uBytes > 0)
        std::memcpy(pxMessage->GetData(), pData, uBytes);
    pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
    pxMessage->SetFrom(uGuid);
    pxMessage->SetGuaranteed(true);
    Tevra_Network::SendToClient(pxMessage, uPlayer);
}
} // namespace

void Tevra_ServerEntity_LookAtTrigger::SetActorWalker(ActorWalker pfnWalker)
{
    s_pfnActorWalker = pfnWalker;
}

Tevra_ServerEntity_LookAtTrigger::Tevra_ServerEntity_LookAtTrigger(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_LookAtTrigger), Tevra_ServerEntity_Trigger(rxRecord)
{
    s32 iVersion = 0;
    rxRecord >> iVersion;
    // A record of another version keeps the defaults.
    if (Tevra_InputRefusal::Verify(iVersion == CURRENT_VERSION || Tevra_EntityRecord::IsRefused(rxRecord),
                                   "Unexpected look-at trigger chunk (version %d)", static_cast<int>(iVersion)))
    {
        u32 uFlags = 0;
        rxRecord >> m_fMaxDistance >> m_fMinDistance >> m_fCosMaxAngle >> m_fCosMinAngle >> m_fScreenEdgeDeadzone >>
            m_fScreenCentreDeadzone >> m_fDwellTime >> m_fFacingCosine >> m_uTriggeringTypes >> m_uSpecificPlayer >>
            m_uRequiredLookers >> m_xPosition >> m_xFacingDirection >> uFlags;
        m_bUseScreenArea = (uFlags & FLAG_USE_SCREEN_AREA) != 0;
        m_bLineOfSight = (uFlags & FLAG_LINE_OF_SIGHT) != 0;
        m_bResetDwell = (uFlags & FLAG_RESET_DWELL) != 0;
        m_bZoomScaling = (uFlags & FLAG_ZOOM_SCALING) != 0;
        m_bFired = (uFlags & FLAG_FIRED) != 0;
        ReportOddSettings();
    }
    // The timer starts full and runs down, so a dwell time of 0 lets the trigger fire as soon as
    // enough lookers are counted.
    m_fDwellTimer = m_fDwellTime;
    m_iLookers = 0;
    // A random part of the interval as the first delay spreads the checks of triggers loaded
    // together over different frames.
    m_fCheckTimer = Tevra_Random::ToUnitFloat(Tevra_Random::NextSecondary()) * CHECK_SECONDS;
}

// The specific player counts only when it is the sole type set. Types 5 (players and specific
// player) give any player, and types 6 (other actors and specific player) give no players.
s32 Tevra_ServerEntity_LookAtTrigger::GetWho() const
{
    if (m_uTriggeringTypes == TYPE_SPECIFICPLAYER)
        return static_cast<s32>(m_uSpecificPlayer);
    return (m_uTriggeringTypes & TYPE_PLAYERS) ? Tevra_LookAtSetupMessage::WHO_ANY_PLAYER
                                                : Tevra_LookAtSetupMessage::WHO_NO_PLAYERS;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_LookAtTrigger::HandleMessage
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_ServerEntity_LookAtTrigger::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    if (IsDestroyPending())
        return true;
    switch (pxMessage->GetMessageId())
    {
    case TEVRA_MSG_ACTIVATE:
        // The sender is checked first, and an ACTIVATE for a trigger that is already active does
        // nothing, so OnActivate and the burst happen once per change. OnActivate is called before
        // the active flag is set.
        if (AcceptsSender(*pxMessage) && !IsActive())
        {
            OnActivate();
            SetActive(true);
            RequestBurstUpdate();
        }
        return true;
    case TEVRA_MSG_DEACTIVATE:
        if (AcceptsSender(*pxMessage) && IsActive())
        {
            OnDeactivate();
            SetActive(false);
            RequestBurstUpdate();
        }
        return true;
    case TEVRA_MSG_REQUESTCREATE:
        // The recipient comes from the sender check; when that gives none, the request is taken
        // without an answer.
        if (Tevra_Guid uPlayer = TEVRA_GUID_UNREGISTERED;
            Tevra_Network_SenderCheck::GetAnswerRecipient(*pxMessage, uPlayer))
            SendSetup(uPlayer);
        return true;
    case TEVRA_MSG_LOOKAT_COUNTCHANGE:
        TakeReport(*pxMessage);
        return true;
    default:
        return Tevra_ServerEntity_Trigger::HandleMessage(pxMessage);
    }
}

void Tevra_ServerEntity_LookAtTrigger::SendSetup(Tevra_Guid uPlayer) const
{
    Tevra_LookAtSetupMessage xSetup;
    xSetup.m_bActive = IsActive();
    xSetup.m_fMaxDistance = m_fMaxDistance;
    xSetup.m_fMinDistance = m_fMinDistance;
    xSetup.m_bUseScreenArea = m_bUseScreenArea;
    // The two values carry either the screen deadzones or the angle cosines; m_bUseScreenArea
    // tells the client half which pair it got.
    xSetup.m_fValueA = m_bUseScreenArea ? m_fScreenEdgeDeadzone : m_fCosMaxAngle;
    xSetup.m_fValueB = m_bUseScreenArea ? m_fScreenCentreDeadzone : m_fCosMinAngle;
    xSetup.m_bLineOfSight = m_bLineOfSight;
    xSetup.m_fFacingCosine = m_fFacingCosine;
    xSetup.m_bZoomScaling = m_bZoomScaling;
    xSetup.m_iWho = GetWho();
    xSetup.m_xPosition = m_xPosition;
    xSetup.m_xFacingDirection = m_xFacingDirection;
    u8 aucData[Tevra_LookAtSetupMessage::DATA_BYTES];
    Tevra_RecordWriter xWriter(aucData, sizeof(aucData));
    xSetup.Write(xWriter);
    SendToClientHalves(GetGuid(), GetClassification(), TEVRA_MSG_LOOKAT_SETUP, aucData, sizeof(aucData), uPlayer);
}

void Tevra_ServerEntity_LookAtTrigger::SendClientUpdate()
{
    // The same condition under which GetWho gives WHO_NO_PLAYERS: no client half has lookers to
    // count, so none needs the active flag.
    if (m_uTriggeringTypes != TYPE_SPECIFICPLAYER && !(m_uTriggeringTypes & TYPE_PLAYERS))
        return;
    const u8 uActive = IsActive() ? 1 : 0;
    SendToClientHalves(GetGuid(), GetClassification(), TEVRA_MSG_CLIENTUPDATE, &uActive, 1);
}

// ---------------------------------------------------------------------------------------------------------------
// Reports of the machines
//   A report replaces what the same machine said before; it counts no more than the players of that machine the
//   setup lets look. One of the wrong size, or that counts more lookers than that, is refused and the machine's
//   last report stands: another machine's with the rate-limited report, never an assertion.
// ---------------------------------------------------------------------------------------------------------------
s32 Tevra_ServerEntity_LookAtTrigger::GetMachineBound(s32 iMachine) const
{
    const s32 iWho = GetWho();
    if (iWho == Tevra_LookAtSetupMessage::WHO_NO_PLAYERS)
        return 0;
    const u32 uPlayers = Tevra_Network::GetMachinePlayerCount(iMachine);
    s32 iBound = 0;
    for (u32 u = 0; u < uPlayers; ++u)
    {
        const Tevra_Guid uPlayer = Tevra_Network::GetMachinePlayer(iMachine, u);
        if (iWho == Tevra_LookAtSetupMessage::WHO_ANY_PLAYER ||
            static_cast<s64>(uPlayer) == static_cast<s64>(iWho) + TEVRA_GUID_FIRST_PLAYER)
            ++iBound;
    }
    return iBound;
}

// The first player stands for the identity of the machine: if the machine number now belongs to
// other players, the first GUID differs and the old count no longer holds. The test for a free
// entry comes first, so -1 is never passed to the network.
bool Tevra_ServerEntity_LookAtTrigger::IsReportCurrent(const MachineReport& xReport) const
{
    return xReport.m_iMachine >= 0 && Tevra_Network::GetMachinePlayerCount(xReport.m_iMachine) > 0 &&
           Tevra_Network::GetMachinePlayer(xReport.m_iMachine, 0) == xReport.m_uFirstPlayer;
}

// Everything that can be wrong with the message is tested before the table is touched, so a
// refused report leaves the machine's earlier one as it was.
void Tevra_ServerEntity_LookAtTrigger::TakeReport(const Tevra_Message& xMessage)
{
    Tevra_LookAtCountChangeMessage xChange;
    if (!xChange.ReadMessage(xMessage))
    {
        Tevra_Network_SenderCheck::Refuse(xMessage, "Invalid message size.");
        return;
    }
    const s32 iMachine = Tevra_Network_SenderCheck::GetSenderMachine(xMessage);
    const s32 iCount = xChange.m_iNewCount;
    // With two players allowed to look, 0 to 2 are accepted and 3 is refused; when no players may
    // look, only 0 passes.
    if (iCount < 0 || iCount > GetMachineBound(iMachine))
    {
        Tevra_Network_SenderCheck::Refuse(xMessage, "look-at report counts lookers the machine does not have");
        return;
    }

    MachineReport* pxEntry = nullptr;
    // The whole table is searched for the machine's own entry before a free one is taken. Taking
    // the first free entry straight away could give one machine two entries, and its lookers would
    // be added twice.
    for (MachineReport& rxReport : m_axReports)
    {
        if (rxReport.m_iMachine == iMachine)
            pxEntry = &rxReport;
    }
    // An entry whose machine has left can be taken over here without waiting for Update to clear
    // it.
    for (u32 u = 0; u < MAX_REPORTING_MACHINES && !pxEntry; ++u)
    {
        if (m_axReports[u].m_iMachine < 0 || !IsReportCurrent(m_axReports[u]))
            pxEntry = &m_axReports[u];
    }
    if (!pxEntry)
    {
        Tevra_Network_SenderCheck::Refuse(xMessage, "too many machines report lookers");
        return;
    }
    pxEntry->m_iMachine = iMachine;
    // Stored with the count because IsReportCurrent compares it with the machine's first player
    // later.
    pxEntry->m_uFirstPlayer = Tevra_Network::GetMachinePlayer(iMachine, 0);
    pxEntry->m_iCount = iCount;
}

s32 Tevra_ServerEntity_LookAtTrigger::GetPlayerLookers() const
{
    s32 iLookers = 0;
    for (const MachineReport& rxReport : m_axReports)
    {
        if (!IsReportCurrent(rxReport))
            continue;
        const s32 iBound = GetMachineBound(rxReport.m_iMachine);
        // The bound is applied again because players may have left since the report: a count of 2
        // from a machine that now has one player adds 1.
        iLookers += rxReport.m_iCount < iBound ? rxReport.m_iCount : iBound;
    }
    return iLookers;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_LookAtTrigger::Update
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_LookAtTrigger::Update()
{
    // While inactive both timers stand still and nothing is evaluated, though TakeReport goes on
    // storing counts for the next check.
    if (IsDestroyPending() || !IsActive())
        return;
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    m_fCheckTimer -= fFrameTime;
    // The interval is added to what is left instead of being set, so the overshoot is not lost: at
    // 0.01 s left a frame of 0.03 s gives -0.02, and the next check is due in 0.18 s. There is at
    // most one check per frame, even after a long one.
    if (m_fCheckTimer < 0.0f)
    {
        for (MachineReport& rxReport : m_axReports)
        {
            if (rxReport.m_iMachine >= 0 && !IsReportCurrent(rxReport))
                rxReport = MachineReport();
        }
        // This assignment starts the sum anew; the actors are added to it below, so the order
        // matters.
        m_iLookers = GetPlayerLookers();
        m_fCheckTimer += CHECK_SECONDS;
        if ((m_uTriggeringTypes & TYPE_ALLOTHERACTORS) && !m_bUseScreenArea)
            m_iLookers += CountActors();
    }
    // Runs every frame on the number from the last check. The 64-bit comparison keeps a signed
    // count and an unsigned requirement from being compared as unsigned. Without reset dwell the
    // timer keeps its value when lookers drop out: with a dwell time of 2 s, 1.5 s of looking, a
    // break and another 0.5 s are enough.
    if (m_iLookers >= static_cast<s64>(m_uRequiredLookers))
        m_fDwellTimer -= fFrameTime;
    else if (m_bResetDwell)
        m_fDwellTimer = m_fDwellTime;
    // The base update comes last, when this frame's lookers and dwell timer are already in place.
    Tevra_ServerEntity_Trigger::Update();
}

s32 Tevra_ServerEntity_LookAtTrigger::CountActors() const
{
    if (!s_pfnActorWalker)
        return 0;
    struct Walk
    {
        const Tevra_ServerEntity_LookAtTrigger* pxTrigger;
        s32 iCount;
    } xWalk = {this, 0};
    // The visitor is a plain function pointer, so the lambda can capture nothing; the trigger and
    // the count travel through pUser. They live on this stack frame, so the walker must make its
    // calls before it returns.
    s_pfnActorWalker(
        [](const Actor& xActor, void* pUser) {
            Walk& rxWalk = *static_cast<Walk*>(pUser);
            const Tevra_ServerEntity_LookAtTrigger& rxTrigger = *rxWalk.pxTrigger;
            if (xActor.m_uGuid < FIRST_NON_PLAYER_ACTOR || xActor.m_fHealth <= 0.0f)
                return;
            Tevra_Vector_3 xDirection;
            f32 fDistance = 0.0f;
            Tevra_LookAtConditions::ToPoint(xActor.m_xPosition, rxTrigger.m_xPosition, xDirection, fDistance);
            if (fDistance < rxTrigger.m_fMinDistance || fDistance > rxTrigger.m_fMaxDistance)
                return;
            // A larger angle has a smaller cosine, so the maximum angle is the lower limit. With
            // the defaults 0.866 and 1.0 a cosine of 0.9 passes and 0.5 does not.
            const f32 fCosine = xDirection.DotProduct(xActor.m_xLookDirection);
            if (fCosine < rxTrigger.m_fCosMaxAngle || fCosine > rxTrigger.m_fCosMinAngle)
                return;
            if (!Tevra_LookAtConditions::IsOnFacingSide(rxTrigger.m_fFacingCosine, xDirection, rxTrigger.m_xFacingDirection))
                return;
            // Placed last so that the line is tested only for actors that have passed all the
            // other conditions.
            if (rxTrigger.m_bLineOfSight && Tevra_LookAtConditions::IsLineBlocked(xActor.m_xPosition, xDirection, fDistance))
                return;
            ++rxWalk.iCount;
        },
        &xWalk);
    return xWalk.iCount;
}

// Asking changes the state: a true answer sets m_bFired, so it is given once and not again until
// ShouldUnFire has cleared the flag. Call it only where the answer is acted on.
bool Tevra_ServerEntity_LookAtTrigger::ShouldFire()
{
    if (m_bFired || m_iLookers < static_cast<s64>(m_uRequiredLookers) || m_fDwellTimer > 0.0f)
        return false;
    m_bFired = true;
    return true;
}

// The exact opposite of the firing condition, and it also changes the flag. Without reset dwell a
// timer that has run out stays at or below 0, so after un-firing the trigger can fire again as
// soon as enough lookers are back.
bool Tevra_ServerEntity_LookAtTrigger::ShouldUnFire()
{
    if (!m_bFired || (m_iLookers >= static_cast<s64>(m_uRequiredLookers) && m_fDwellTimer <= 0.0f))
        return false;
    m_bFired = false;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Saved state
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_LookAtTrigger::ReportOddSettings() const
{
    Tevra_InputRefusal::Verify(m_fMaxDistance >= m_fMinDistance,
                               "Look-at trigger %u: Max distance less than min distance, correcting...",
                               static_cast<unsigned>(GetGuid()));
    Tevra_InputRefusal::Verify(m_fCosMaxAngle <= m_fCosMinAngle,
                               "Look-at trigger %u: Max angle less than min angle, correcting...",
                               static_cast<unsigned>(GetGuid()));
    Tevra_InputRefusal::Verify((m_fScreenEdgeDeadzone + m_fScreenCentreDeadzone) < 1.0f,
                               "Look-at trigger %u: Screen deadzone totals at least 1, this leaves none of the "
                               "screen live.",
                               static_cast<unsigned>(GetGuid()));
    Tevra_InputRefusal::Verify(m_uTriggeringTypes != 0, "Look-at trigger %u has nothing able to trigger it",
                               static_cast<unsigned>(GetGuid()));
    Tevra_InputRefusal::Verify(!m_bUseScreenArea || (m_uTriggeringTypes != TYPE_ALLOTHERACTORS),
                               "Look-at trigger %u uses camera-only tests only on non-players, this means it can "
                               "never be triggered.",
                               static_cast<unsigned>(GetGuid()));
}

void Tevra_ServerEntity_LookAtTrigger::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    // The settings came from the record, where any odd ones were reported; the ranges are written in order.
    Tevra_ServerEntity_Trigger::WriteChunkBuffer(rxCursor);
    // The fired flag is left out, so a trigger read back starts unfired and can fire again.
    const u32 uFlags = (m_bUseScreenArea ? FLAG_USE_SCREEN_AREA : 0u) | (m_bLineOfSight ? FLAG_LINE_OF_SIGHT : 0u) |
                       (m_bResetDwell ? FLAG_RESET_DWELL : 0u) | (m_bZoomScaling ? FLAG_ZOOM_SCALING : 0u);
    rxCursor << CURRENT_VERSION;
    // Each pair is sorted on its own: a maximum distance of 5 with a minimum of 8 is written as 8,
    // then 5, and cosines 1.0 and 0.5 as 0.5, then 1.0.
    rxCursor << (m_fMaxDistance > m_fMinDistance ? m_fMaxDistance : m_fMinDistance)
             << (m_fMaxDistance > m_fMinDistance ? m_fMinDistance : m_fMaxDistance)
             << (m_fCosMaxAngle < m_fCosMinAngle ? m_fCosMaxAngle : m_fCosMinAngle)
             << (m_fCosMaxAngle < m_fCosMinAngle ? m_fCosMinAngle : m_fCosMaxAngle);
    // The order must stay that of the constructor's reads. The dwell time is saved but not the
    // running timer, so a restored trigger starts its dwell from the full time.
    rxCursor << m_fScreenEdgeDeadzone << m_fScreenCentreDeadzone << m_fDwellTime << m_fFacingCosine
             << m_uTriggeringTypes << m_uSpecificPlayer << m_uRequiredLookers << m_xPosition << m_xFacingDirection
             << uFlags;
}
