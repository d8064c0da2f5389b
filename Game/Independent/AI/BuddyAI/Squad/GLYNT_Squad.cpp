/*
 * Turns a player's orders into one standing place per follower and keeps the stock of medipacks
 * and clips they bring. An order from the network passes HandleActionCommand and
 * HandleVoiceCommand to IssueOrder, which checks it, plans an anchor, places the targets and
 * starts it through GLYNT_Squad_Commands. Members are guids packed at the front of an array, and
 * targets share their slot index, so a change in number places everybody again. Update refreshes
 * heading and members before it touches orders, because planning reads the heading. A checkpoint's
 * order takes effect through ReissuePreviousOrder, after ApplyRecord.
 */
#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Squad.h"

#include "Game/Independent/AI/BuddyAI/GLYNT_BuddyAI_System.h"
#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Message_VoiceCommand.h"
#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Squad_Commands.h"
#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_System.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementHelpers.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementSystem.h"
#include "Game/Independent/AI/System/GLYNT_AI_SquadManagerLink.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"

#include <algorithm>
#include <cmath>

namespace
{
// Compared with a squared distance: a new trail point is stored once the player is about 1.45 m
// from the newest one.
constexpr f32 TRAIL_STEP_SQUARED = 2.1f;
constexpr f32 HEADING_TICK = 0.1f;
// Compared with a squared speed, so the player counts as moving above about 1.41 m/s. A step of
// 0.05 m in a frame of 1/30 s is 1.5 m/s, squared 2.25, and passes.
constexpr f32 MOVING_SPEED_SQUARED = 2.0f;
constexpr f32 ORDER_REACH_SQUARED = 10000.0f; // 100 m
constexpr f32 ORDER_REACH_HEIGHT = 20.0f;
constexpr f32 ORDER_POINT_WAYPOINT_SQUARED = 100.0f; // the order point within 10 m of its waypoint's centre
constexpr f32 BASE_WAYPOINT_SQUARED = 25.0f;         // the player within 5 m of his waypoint's centre
constexpr f32 SLOT_SPACING = 2.1f;
constexpr f32 PLAYER_COST_RADIUS = 4.41f;
constexpr f32 FALLBACK_INSET = 0.35f;
constexpr f32 HOLD_FIRE_LIMIT = 8.0f;
constexpr f32 WEAPON_UP_FIRE_SECONDS = 2.0f; // the player's weapon counts as up this long after a shot
// Shared by all squads. While it is null, UpdateCrosshair records an unregistered guid as the
// target.
GLYNT_Squad::CrosshairFinder s_pfnSquadCrosshairFinder = nullptr;
constexpr u32 ALERT_AFTER_REFUSALS = 5;
constexpr u32 REFUSAL_ALERT_LEVEL = 4;
constexpr f32 HEAL_STEP = 10.0f;
constexpr s32 MAX_ROUTE = 128;

// Formation offsets (x, z) by formation and slot: the follow table, then the order table.
constexpr f32 FOLLOW_OFFSETS[3][4][2] = {
    {{-2.1f, 0.0f}, {2.31f, 0.0f}, {-4.2f, 0.0f}, {4.41f, 0.0f}},
    {{0.25f, 2.1f}, {0.5f, 4.2f}, {0.75f, 6.3f}, {1.0f, 8.4f}},
    {{-2.1f, 2.1f}, {2.31f, 2.1f}, {-4.2f, 4.2f}, {4.41f, 4.2f}},
};
// PlaceFormationTargets subtracts these offsets, so a positive z lies behind the anchor and a
// positive x against the side vector. In line and wedge, slot 0 here is the anchor itself, the
// ordered point; the follow table keeps slot 0 clear of it, because there the player is the
// anchor.
constexpr f32 ORDER_OFFSETS[3][4][2] = {
    {{0.0f, 0.0f}, {2.1f, 0.0f}, {-2.31f, 0.0f}, {4.2f, 0.0f}},
    {{0.25f, 0.0f}, {0.5f, 2.1f}, {0.75f, 4.2f}, {1.0f, 6.3f}},
    {{0.0f, 0.0f}, {2.1f, 2.1f}, {-2.31f, 2.1f}, {4.2f, 4.2f}},
};

using GLYNT_FreeAI_MovementHelpers::FeetOf;

f32 SquadHorizontalDistanceSquared(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB)
{
    const f32 fX = xA.x - xB.x;
    const f32 fZ = xA.z - xB.z;
    return fX * fX + fZ * fZ;
}

// Both limits must hold: a point 30 m straight overhead is well inside the 100 m sphere but fails
// on the height of 20 m.
bool SquadIsWithinReach(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB)
{
    return (xA - xB).MagnitudeSquared() < ORDER_REACH_SQUARED && std::fabs(xA.y - xB.y) < ORDER_REACH_HEIGHT;
}

// Gives null both for an NPC without a free-AI system and for one without a buddy part, so callers
// need a single test.
GLYNT_BuddyAI_System* SquadBuddyOf(const GLYNT_ServerEntity_NPC& rxNPC)
{
    GLYNT_FreeAI_System* pxFreeAI = GLYNT_FreeAI_System::Of(rxNPC);
    return pxFreeAI ? pxFreeAI->GetBuddyAI() : nullptr;
}

// With four members the larger quota makes a stock of 8, which is exactly the most
// GLYNT_Squad_Record::Read accepts. A larger quota needs that limit raised with it, or saved
// squads would be refused.
u32 SquadQuotaPerBuddy()
{
    return GLYNT_GameContext::GetGameTypeID() == GLYNT_GAME_TYPE_COOP ? 2u : 1u;
}

// The fallback search's goal: a waypoint of the player's group clear of the player and of the targets placed.
struct SquadFallbackSearch
{
    Tevra_Vector_3 xPlayer;
    u8 ucGroup = 0;
    const Tevra_Vector_3* pxPlaced = nullptr;
    u32 uPlaced = 0;
};
// The search takes plain function pointers that receive no context, so the goal and the cost read
// it from here. PlaceFormationTargets fills it before each search. pxPlaced points into that
// method's local array, so it must not be read after the method has returned.
SquadFallbackSearch s_xSquadFallback;

// Ends the search at the first waypoint taken up that is in the wanted group and more than 2.1 m
// from the player and from the targets of the earlier slots. FindFallbackTarget relies on this:
// the centre of the waypoint found is a place it can return without testing it again.
bool SquadFallbackGoal(u16 usWaypoint)
{
    const Tevra_AI_Navigation_Waypoint* pxWaypoint =
        Tevra_AI_Navigation_System::GetCurrentHandler().GetWaypoint(usWaypoint);
    if (!pxWaypoint || pxWaypoint->m_ucGroup != s_xSquadFallback.ucGroup)
        return false;
    const f32 fClear = SLOT_SPACING * SLOT_SPACING;
    if ((pxWaypoint->m_xPosition - s_xSquadFallback.xPlayer).MagnitudeSquared() <= fClear)
        return false;
    for (u32 u = 0; u < s_xSquadFallback.uPlaced; ++u)
        if ((pxWaypoint->m_xPosition - s_xSquadFallback.pxPlaced[u]).MagnitudeSquared() <= fClear)
            return false;
    return true;
}

f32 SquadFallbackCost(u16 usWaypoint, u32 uConnection)
{
    const Tevra_AI_Navigation_System& rxNavigation = Tevra_AI_Navigation_System::GetCurrentHandler();
    // The extra cost grows evenly as the waypoint nears the player: at 4.41 m it is 0, at 1.41 m
    // it is 3. It is not negative, so it can only lengthen a route, which a least-cost search
    // needs.
    f32 fCost = Tevra_AI_Navigation_System::WeightedConnectionCost(usWaypoint, uConnection);
    // Walking close past the player costs more, so the slot found lies away from him.
    if (const Tevra_AI_Navigation_Waypoint* pxWaypoint = rxNavigation.GetWaypoint(usWaypoint))
    {
        const f32 fDistance = (pxWaypoint->m_xPosition - s_xSquadFallback.xPlayer).Magnitude();
        if (fDistance < PLAYER_COST_RADIUS)
            fCost += PLAYER_COST_RADIUS - fDistance;
    }
    return fCost;
}

// The goal is a condition and not a known waypoint, so there is no distance to estimate. With an
// estimate of 0 the A* search spreads out by cost alone and reaches the cheapest fitting waypoint
// first.
f32 SquadNoHeuristic(u16 /*usWaypoint*/)
{
    return 0.0f;
}

// Whether the point lies in the waypoint, one of its neighbours or a neighbour of theirs; the first found.
s32 SquadFindNearbyWaypointHolding(s32 iWaypoint, const Tevra_Vector_3& xPoint)
{
    const Tevra_AI_Navigation_System& rxNavigation = Tevra_AI_Navigation_System::GetCurrentHandler();
    // A caller without a start waypoint passes -1 and gets -1 back, which PlaceFormationTargets
    // treats as a slot that does not fit. The test also guards the narrowing to u16 further down.
    if (iWaypoint < 0 || iWaypoint >= rxNavigation.GetNumberOfWaypoints())
        return -1;
    if (rxNavigation.IsPointInWaypoint(xPoint, iWaypoint))
        return iWaypoint;
    const Tevra_AI_Navigation_Waypoint* pxWaypoint = rxNavigation.GetWaypoint(static_cast<u16>(iWaypoint));
    // Direct neighbours are all tried before the second ring, so a nearer waypoint wins where
    // areas overlap. Two steps are the limit: a point three connections away gives -1 even if it
    // lies on the graph.
    for (u32 u = 0; pxWaypoint && u < pxWaypoint->m_ucNumConnections; ++u)
    {
        const u16 usNeighbour = pxWaypoint->m_pxConnections[u].m_usTargetWaypoint;
        if (rxNavigation.IsPointInWaypoint(xPoint, usNeighbour))
            return usNeighbour;
    }
    for (u32 u = 0; pxWaypoint && u < pxWaypoint->m_ucNumConnections; ++u)
    {
        const Tevra_AI_Navigation_Waypoint* pxNeighbour = rxNavigation.GetWaypoint(pxWaypoint->m_pxConnections[u].m_usTargetWaypoint);
        for (u32 v = 0; pxNeighbour && v < pxNeighbour->m_ucNumConnections; ++v)
        {
            const u16 usSecond = pxNeighbour->m_pxConnections[v].m_usTargetWaypoint;
            if (rxNavigation.IsPointInWaypoint(xPoint, usSecond))
                return usSecond;
        }
    }
    return -1;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The checkpoint record
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Squad_Record::Read(const u8* pucData, u32 uSize)
{
    // Longer data is accepted and the rest of it ignored, since the reader is given just the first
    // SIZE bytes.
    if (!pucData || uSize < SIZE)
        return false;
    Tevra_RecordReader xReader(pucData, SIZE);
    // Filled on the side and copied over at the end, so a record refused by one of the checks
    // leaves this object as it was.
    GLYNT_Squad_Record xRecord;
    xRecord.m_xOrder.m_eFormation = xReader.ReadS32();
    xRecord.m_xOrder.m_eRulesOfEngagement = xReader.ReadS32();
    xRecord.m_xOrder.m_eCommandType = xReader.ReadS32();
    for (Tevra_Vector_3* pxPoint : {&xRecord.m_xOrderBasePoint, &xRecord.m_xOrderPosition, &xRecord.m_xFormationAnchor})
    {
        pxPoint->x = xReader.ReadF32();
        pxPoint->y = xReader.ReadF32();
        pxPoint->z = xReader.ReadF32();
    }
    // The order of this list is the layout of the data and must stay equal to the one in Write;
    // swapping two names in one place alone would exchange two counts without failing a check.
    for (u32* puValue : {&xRecord.m_uMediPacksUsed, &xRecord.m_uMediPacks, &xRecord.m_uMaxMediPacks,
                         &xRecord.m_uAmmoClipsGiven, &xRecord.m_uAmmoClips, &xRecord.m_uMaxAmmoClips})
        *puValue = xReader.ReadU32();
    if (xReader.Failed())
        return false;
    const GLYNT_BuddyAI_Command& rxOrder = xRecord.m_xOrder;
    // The formation later picks a row of the offset tables and the command type steers planning,
    // so values outside their enums stop here. -1 is let through, as it stands for an unknown
    // word.
    if (rxOrder.m_eFormation < GLYNT_BUDDYAI_FORMATION_UNKNOWN || rxOrder.m_eFormation > GLYNT_BUDDYAI_FORMATION_WEDGE ||
        rxOrder.m_eRulesOfEngagement < GLYNT_BUDDYAI_RULESOFENGAGEMENT_UNKNOWN ||
        rxOrder.m_eRulesOfEngagement > GLYNT_BUDDYAI_RULESOFENGAGEMENT_WEAPONSREADY ||
        rxOrder.m_eCommandType < GLYNT_BUDDYAI_STATE_NONE || rxOrder.m_eCommandType > GLYNT_BUDDYAI_STATE_SUPPRESSINGFIRE)
        return false;
    for (const Tevra_Vector_3* pxPoint :
         {&xRecord.m_xOrderBasePoint, &xRecord.m_xOrderPosition, &xRecord.m_xFormationAnchor})
        for (const f32 fValue : {pxPoint->x, pxPoint->y, pxPoint->z})
            if (!std::isfinite(fValue))
                return false;
    // Four buddies bring two of each at most; a stock beyond that is not one this game wrote.
    const u32 uMost = 2 * GLYNT_BUDDYAI_MAX_BUDDIES_IN_SINGLE_PLAYER;
    if (xRecord.m_uMediPacks > uMost || xRecord.m_uMaxMediPacks > uMost || xRecord.m_uAmmoClips > uMost ||
        xRecord.m_uMaxAmmoClips > uMost)
        return false;
    *this = xRecord;
    return true;
}

// The buffer must have room for SIZE bytes. The fields go out in the order Read takes them in.
void GLYNT_Squad_Record::Write(u8* pucData) const
{
    Tevra_RecordWriter xWriter(pucData, SIZE);
    xWriter.WriteS32(m_xOrder.m_eFormation);
    xWriter.WriteS32(m_xOrder.m_eRulesOfEngagement);
    xWriter.WriteS32(m_xOrder.m_eCommandType);
    for (const Tevra_Vector_3* pxPoint : {&m_xOrderBasePoint, &m_xOrderPosition, &m_xFormationAnchor})
    {
        xWriter.WriteF32(pxPoint->x);
        xWriter.WriteF32(pxPoint->y);
        xWriter.WriteF32(pxPoint->z);
    }
    for (const u32 uValue : {m_uMediPacksUsed, m_uMediPacks, m_uMaxMediPacks, m_uAmmoClipsGiven, m_uAmmoClips,
                             m_uMaxAmmoClips})
        xWriter.WriteU32(uValue);
}

// ---------------------------------------------------------------------------------------------------------------
// Construction and members
// ---------------------------------------------------------------------------------------------------------------
GLYNT_Squad::GLYNT_Squad(Tevra_Guid uPlayer) : m_uSquadLeader(uPlayer)
{
    const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uPlayer);
    TEVRA_ASSERT(pxPlayer, "Expecting valid player");
    m_xLeaderHeading = Tevra_Vector_3(0.0f, 0.0f, 1.0f);
    if (pxPlayer)
    {
        const Tevra_Matrix xOrientation = pxPlayer->GetOverallOrientation();
        // The third column of the orientation is the forward direction. Its height is dropped
        // because the heading is horizontal; a player who faces straight up or down leaves no
        // length, and the default heading along z stays.
        Tevra_Vector_3 xForward(xOrientation.Get(0, 2), 0.0f, xOrientation.Get(2, 2));
        if (xForward.Normalise() > 0.0f)
            m_xLeaderHeading = xForward;
        m_xLeaderLastPosition = FeetOf(*pxPlayer);
        // The whole trail starts at the player's feet, so its older entries hold a real place
        // before he has walked far enough to fill them.
        for (Tevra_Vector_3& rxPoint : m_axLeaderTrail)
            rxPoint = m_xLeaderLastPosition;
    }
}

// Looked up by guid at each call and not kept as a pointer, so a player who is gone gives null.
// Methods that use the result without a test depend on their caller having checked it, as Update
// and IssueOrder do.
GLYNT_ServerEntity_Player* GLYNT_Squad::GetLeader() const
{
    return GLYNT_ServerEntity_Player::FindPlayer(m_uSquadLeader);
}

Tevra_Guid GLYNT_Squad::GetSquadMemberGuid(s32 iMember) const
{
    // Four slots, 0..3: a fifth index would read past them.
    if (!TEVRA_VERIFY(iMember >= 0 && iMember < static_cast<s32>(MAX_MEMBERS), "Squad Member out of range"))
        return TEVRA_GUID_UNREGISTERED;
    return m_auSquad[iMember];
}

// Only the first m_uNumberInSquad slots are looked at; AddMember and RemoveMember keep the array
// free of gaps, so nobody can stand behind them.
bool GLYNT_Squad::HasMember(Tevra_Guid uNPC) const
{
    for (u32 u = 0; u < m_uNumberInSquad; ++u)
        if (m_auSquad[u] == uNPC)
            return true;
    return false;
}

// Returns true for an NPC that is already a member, without bringing stock again. An NPC without a
// buddy part still joins, but adds no medipacks or clips.
bool GLYNT_Squad::AddMember(Tevra_Guid uNPC)
{
    if (!TEVRA_VERIFY(uNPC >= TEVRA_GUID_FIRST_ENTITY_FILE, "Invalid NPC?"))
        return false;
    if (!TEVRA_VERIFY(m_uNumberInSquad < MAX_MEMBERS, "More people in squad than expecting - please increase "
                                                      "GLYNT_BUDDYAI_MAX_BUDDIES_IN_SINGLE_PLAYER"))
        return false;
    GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(uNPC);
    if (!TEVRA_VERIFY(pxNPC, "Cannot find NPC that we're trying to add to player's squad."))
        return false;
    if (HasMember(uNPC))
        return true;
    m_auSquad[m_uNumberInSquad++] = uNPC;
    GLYNT_BuddyAI_System* pxBuddy = SquadBuddyOf(*pxNPC);
    if (!pxBuddy)
        return true;
    // The buddy brings its quota; what it has already brought to some squad it does not bring twice.
    const u32 uQuota = SquadQuotaPerBuddy();
    // Only the difference is added. With a quota of 2 and one pack already brought, the stock
    // rises by 1 and the buddy's count becomes 2. The buddy carries this count with it, so leaving
    // one squad and joining another cannot multiply the stock.
    if (pxBuddy->GetMediPacksGivenToPlayer() < uQuota)
    {
        m_uMediPacks += uQuota - pxBuddy->GetMediPacksGivenToPlayer();
        pxBuddy->SetMediPacksGivenToPlayer(uQuota);
        // Records the highest stock reached. RemoveMember, UseMediPack and GiveAmmoClip do not
        // lower it.
        m_uMaxMediPacks = std::max(m_uMaxMediPacks, m_uMediPacks);
    }
    if (pxBuddy->GetAmmoClipsGivenToPlayer() < uQuota)
    {
        m_uAmmoClips += uQuota - pxBuddy->GetAmmoClipsGivenToPlayer();
        pxBuddy->SetAmmoClipsGivenToPlayer(uQuota);
        m_uMaxAmmoClips = std::max(m_uMaxAmmoClips, m_uAmmoClips);
    }
    return true;
}

// The guid is taken by value, and it must be: callers pass an element of m_auSquad, which the
// shift below overwrites while the guid is still needed to find the NPC.
bool GLYNT_Squad::RemoveMember(Tevra_Guid uNPC)
{
    if (!TEVRA_VERIFY(uNPC >= TEVRA_GUID_FIRST_ENTITY_FILE, "Invalid NPC?"))
        return false;
    if (!TEVRA_VERIFY(m_uNumberInSquad > 0, "Removing someone from a squad of size zero?!"))
        return false;
    u32 uSlot = 0;
    while (uSlot < m_uNumberInSquad && m_auSquad[uSlot] != uNPC)
        ++uSlot;
    if (!TEVRA_VERIFY(uSlot < m_uNumberInSquad, "Trying to remove NPC from squad but cannot find NPC in squad"))
        return false;
    // Later members move up one slot and keep their order. Their targets do not move with them
    // here; Update notices the new number and places the squad again.
    for (u32 u = uSlot; u + 1 < m_uNumberInSquad; ++u)
        m_auSquad[u] = m_auSquad[u + 1];
    m_auSquad[--m_uNumberInSquad] = TEVRA_GUID_UNREGISTERED;

    GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(uNPC);
    GLYNT_BuddyAI_System* pxBuddy = pxNPC ? SquadBuddyOf(*pxNPC) : nullptr;
    // A member whose entity or buddy part is gone has no count to take stock back against, so what
    // it brought stays with the squad.
    if (!pxBuddy)
        return true;
    // The stock the buddy brought goes with it, as far as the squad still holds more than the others brought.
    const u32 uQuota = SquadQuotaPerBuddy();
    // With a quota of 1 and three members holding 3 clips, one leaving makes this 2: 3 > 2, so one
    // clip goes and the buddy's count falls to 0. Had one clip been used, 2 > 2 fails, the squad
    // keeps both, and the buddy's count of 1 means that it brings no clip when it joins again.
    const u32 uKept = uQuota * m_uNumberInSquad;
    for (u32 uTake = 0; uTake < uQuota; ++uTake)
    {
        if (m_uAmmoClips > uKept && pxBuddy->GetAmmoClipsGivenToPlayer() > 0)
        {
            --m_uAmmoClips;
            pxBuddy->SetAmmoClipsGivenToPlayer(pxBuddy->GetAmmoClipsGivenToPlayer() - 1);
        }
    }
    for (u32 uTake = 0; uTake < uQuota; ++uTake)
    {
        if (m_uMediPacks > uKept && pxBuddy->GetMediPacksGivenToPlayer() > 0)
        {
            --m_uMediPacks;
            pxBuddy->SetMediPacksGivenToPlayer(pxBuddy->GetMediPacksGivenToPlayer() - 1);
        }
    }
    return true;
}

// The test for zero matters because the count is unsigned: 0 less 1 would become over four
// thousand million packs. A call with no stock also leaves the used count alone.
void GLYNT_Squad::UseMediPack()
{
    if (m_uMediPacks == 0)
        return;
    --m_uMediPacks;
    ++m_uMediPacksUsed;
}

void GLYNT_Squad::GiveAmmoClip()
{
    if (m_uAmmoClips == 0)
        return;
    --m_uAmmoClips;
    ++m_uAmmoClipsGiven;
}

// ---------------------------------------------------------------------------------------------------------------
// Orders from the player
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Squad::ReadActionCommand(const Tevra_Message& rxMessage, GLYNT_Message_VoiceCommand& rxCommand)
{
    if (rxMessage.GetMessageId() != GLYNT_MSG_ACTION_COMMAND)
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "unexpected command type");
    // Everything is checked before anything is used: the message comes from the player's machine.
    GLYNT_Message_VoiceCommand xCommand;
    // The copy out of the message comes first, since the checks that follow need its fields.
    // rxCommand is written only after the last check, so a refused message leaves the caller's
    // command alone.
    if (!xCommand.Read(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize()))
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "unexpected message size");
    // The point is checked for all commands, also those that do not use it, so a hold-fire order
    // with a NaN in its point is refused too.
    if (!xCommand.IsPointSound())
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "order point not finite or outside the world");
    // These ids must match the cases of HandleVoiceCommand. An id added in one switch alone is
    // either refused here or reported as unhandled there.
    switch (xCommand.m_uCommand)
    {
    case 1:
    case 2:
    case 6:
    case 9:
    case 11:
    case 12:
    case 13:
    case 16:
        break;
    default:
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Unhandled command");
    }
    rxCommand = xCommand;
    return true;
}

// The result says whether the message was acceptable, not whether the order was carried out: a
// sound message to an empty squad gives true, and so does one whose order IssueOrder refuses.
bool GLYNT_Squad::HandleActionCommand(const Tevra_Message& rxMessage)
{
    GLYNT_Message_VoiceCommand xCommand;
    if (!ReadActionCommand(rxMessage, xCommand))
        return false;
    if (m_uNumberInSquad == 0)
        return true;
    HandleVoiceCommand(xCommand.m_uCommand, xCommand.m_xPoint);
    return true;
}

// Each command sets one word of a fresh order and leaves the others at -1, so IssueOrder keeps
// what is in force for those. Hold fire, for example, becomes {-1, 0, -1}, and formation and
// movement go on as before.
s32 GLYNT_Squad::HandleVoiceCommand(u32 uCommand, const Tevra_Vector_3& xPoint)
{
    GLYNT_BuddyAI_Command xOrder;
    switch (uCommand)
    {
    case 1:
        xOrder.m_eRulesOfEngagement = GLYNT_BUDDYAI_RULESOFENGAGEMENT_HOLDFIRE;
        // Starts the hold-fire clock again, so repeating the order gives another full 8 seconds
        // before Update may lift it.
        m_fHoldFireTime = 0.0f;
        break;
    case 2:
        xOrder.m_eRulesOfEngagement = GLYNT_BUDDYAI_RULESOFENGAGEMENT_WEAPONSREADY;
        break;
    case 6:
    {
        // Checked here as well as on arrival, because a caller can reach this method without going
        // through ReadActionCommand. The coordinates go on into waypoint searches and distances,
        // where a NaN would spread.
        GLYNT_Message_VoiceCommand xCheck;
        xCheck.m_xPoint = xPoint;
        if (!xCheck.IsPointSound())
        {
            Tevra_InputRefusal::Report("Squad order point not finite or outside the world");
            return -1;
        }
        xOrder.m_eCommandType = GLYNT_BUDDYAI_STATE_GOTO_POSITION;
        m_xOrderPosition = xPoint;
        break;
    }
    case 9:
        xOrder.m_eCommandType = GLYNT_BUDDYAI_STATE_FOLLOW;
        break;
    case 11:
        xOrder.m_eCommandType = GLYNT_BUDDYAI_STATE_HEAL_PLAYER;
        break;
    case 12:
        xOrder.m_eCommandType = GLYNT_BUDDYAI_STATE_HEAL_TEAM;
        break;
    case 13:
        xOrder.m_eCommandType = GLYNT_BUDDYAI_STATE_GIVE_AMMO;
        break;
    case 16:
        // Command 16 only tidies the member list; it issues no order, so the order in force and
        // the refusal count stay as they are.
        RemoveMissing();
        return RESULT_OK;
    default:
        Tevra_InputRefusal::Report("Unhandled squad command %u", uCommand);
        return -1;
    }
    if (m_uNumberInSquad == 0)
        return RESULT_OK;
    // IssueOrder can refuse before or after it has changed the order in force. A heal order with
    // no medipacks changes nothing and needs no repair; a go-to point off the graph is refused in
    // planning, when the new type is already stored, and then the last movement order is issued
    // again. The caller still gets the first result.
    const GLYNT_BuddyAI_Command xBefore = m_xCurrentOrder;
    const s32 iResult = IssueOrder(xOrder, true);
    ReportOrderResult(iResult);
    // A refused order leaves the squad on what it last did as a movement order.
    if (iResult > RESULT_APPROXIMATE && !(m_xCurrentOrder == xBefore))
        IssueOrder(m_xLastMoveOrder, true);
    return iResult;
}

// Works in two halves. Up to the check for a giving member nothing is changed, so a refusal there
// has no effect. After it the new words are merged into the order in force, the squad is planned
// and placed, and the order is started; a refusal from there on leaves the merged order behind.
// With bReplan false the anchor and base point stay as they are.
s32 GLYNT_Squad::IssueOrder(const GLYNT_BuddyAI_Command& rxGiven, bool bReplan)
{
    // A copy: the order given may be one of the squad's own records (the previous order re-issued), which this
    // overwrites on its way.
    const GLYNT_BuddyAI_Command xOrder = rxGiven;
    if (!TEVRA_VERIFY(xOrder.m_eCommandType >= GLYNT_BUDDYAI_STATE_NONE &&
                          xOrder.m_eCommandType <= GLYNT_BUDDYAI_STATE_SUPPRESSINGFIRE,
                      "AI Error: Bad command type") ||
        !TEVRA_VERIFY(xOrder.m_eFormation >= GLYNT_BUDDYAI_FORMATION_UNKNOWN &&
                          xOrder.m_eFormation <= GLYNT_BUDDYAI_FORMATION_WEDGE,
                      "AI Error: Bad formation type") ||
        !TEVRA_VERIFY(xOrder.m_eRulesOfEngagement >= GLYNT_BUDDYAI_RULESOFENGAGEMENT_UNKNOWN &&
                          xOrder.m_eRulesOfEngagement <= GLYNT_BUDDYAI_RULESOFENGAGEMENT_WEAPONSREADY,
                      "AI Error: Bad rules of engagement type"))
        return RESULT_CANNOT_START;
    GLYNT_ServerEntity_Player* pxPlayer = GetLeader();
    if (!pxPlayer)
        return RESULT_CANNOT_START;

    // Refusals, in order.
    const s32 eType = xOrder.m_eCommandType;
    const bool bHeal = eType == GLYNT_BUDDYAI_STATE_HEAL_PLAYER || eType == GLYNT_BUDDYAI_STATE_HEAL_TEAM;
    const bool bGive = bHeal || eType == GLYNT_BUDDYAI_STATE_GIVE_AMMO;
    if (bHeal && m_uMediPacks == 0)
        return RESULT_NO_MEDIPACKS;
    if (eType == GLYNT_BUDDYAI_STATE_GIVE_AMMO && m_uAmmoClips == 0)
        return RESULT_NO_CLIPS;
    if (bGive && pxPlayer->GetVehicleAttachedTo() != TEVRA_GUID_UNREGISTERED)
        return RESULT_CANNOT_START;
    if (eType == GLYNT_BUDDYAI_STATE_HEAL_TEAM && !IsAnyoneHurt())
        return RESULT_NOBODY_HURT;
    if (eType == GLYNT_BUDDYAI_STATE_HEAL_PLAYER && !IsPlayerHurt())
        return RESULT_PLAYER_NOT_HURT;
    if (eType == GLYNT_BUDDYAI_STATE_GIVE_AMMO && !pxPlayer->GetInventory())
        return RESULT_CANNOT_TAKE_CLIP;
    // A heal already in force may be issued again in combat, as happens when the number of members
    // changes; only a switch to healing is refused.
    if (bHeal && eType != m_xCurrentOrder.m_eCommandType && HasFlags(FLAG_IN_COMBAT))
        return RESULT_IN_COMBAT;
    // Comes last of the refusals but covers all orders, even one that only changes the rules of
    // engagement, so a hand-over under way is not disturbed.
    if (IsAnyMemberGiving())
        return RESULT_BUSY_GIVING;

    // An order with unknown words differs from a complete one, so it too moves the order in force
    // to the previous one. With {0, 1, 1} in force, hold fire {-1, 0, -1} makes the previous order
    // {0, 1, 1} and the current one {0, 0, 1}.
    if (!(xOrder == m_xCurrentOrder))
        m_xPreviousOrder = m_xCurrentOrder;
    if (xOrder.m_eFormation != GLYNT_BUDDYAI_FORMATION_UNKNOWN)
        m_xCurrentOrder.m_eFormation = xOrder.m_eFormation;
    if (xOrder.m_eRulesOfEngagement != GLYNT_BUDDYAI_RULESOFENGAGEMENT_UNKNOWN)
        m_xCurrentOrder.m_eRulesOfEngagement = xOrder.m_eRulesOfEngagement;
    if (eType != GLYNT_BUDDYAI_STATE_NONE)
        m_xCurrentOrder.m_eCommandType = eType;
    // An order that only sets the rules of engagement moves nobody.
    if (xOrder.m_eFormation == GLYNT_BUDDYAI_FORMATION_UNKNOWN && eType == GLYNT_BUDDYAI_STATE_NONE)
        return RESULT_OK;

    // The merged type, not the one given: an order that names only a formation is planned and
    // placed for the movement already in force.
    const s32 eCurrent = m_xCurrentOrder.m_eCommandType;
    if (bReplan)
    {
        const s32 iPlan = Plan(eCurrent);
        if (iPlan > RESULT_APPROXIMATE)
            return iPlan;
    }
    else
    {
        // Without a new plan only the player's facing and place are taken afresh. The slots are
        // then turned to his present orientation around the old anchor.
        m_xOrderOrientation = pxPlayer->GetOverallOrientation();
        m_xLeaderPositionAtOrder = FeetOf(*pxPlayer);
    }

    s32 iResult = RESULT_OK;
    if (eCurrent == GLYNT_BUDDYAI_STATE_GOTO_POSITION || eCurrent == GLYNT_BUDDYAI_STATE_FOLLOW)
        iResult = PlaceFormationTargets();
    else if (eCurrent == GLYNT_BUDDYAI_STATE_HEAL_PLAYER || eCurrent == GLYNT_BUDDYAI_STATE_HEAL_TEAM ||
             eCurrent == GLYNT_BUDDYAI_STATE_GIVE_AMMO)
        iResult = PlaceGiverTargets();
    if (iResult > RESULT_APPROXIMATE)
        return iResult;

    const s32 iStart = GLYNT_Squad_Commands::StartOrder(*this);
    // A start that is not plain success replaces the result of the placing, including
    // RESULT_APPROXIMATE.
    if (iStart != RESULT_OK)
        iResult = iStart;
    // Only movement orders are kept here, and only once their targets have been placed. Healing
    // and giving ammo therefore leave the order to fall back to untouched.
    if (eCurrent == GLYNT_BUDDYAI_STATE_GOTO_POSITION || eCurrent == GLYNT_BUDDYAI_STATE_FOLLOW)
        m_xLastMoveOrder = m_xCurrentOrder;
    return iResult;
}

void GLYNT_Squad::ReportOrderResult(s32 iResult)
{
    if (iResult <= RESULT_APPROXIMATE)
    {
        m_uFailedOrders = 0;
        return;
    }
    // Counts refusals in a row. The fifth and each later one raise the alert of the first member
    // found, and a single accepted order sets the count back to 0.
    ++m_uFailedOrders;
    if (m_uFailedOrders < ALERT_AFTER_REFUSALS)
        return;
    // Orders refused again and again: the squad looks about it.
    for (u32 u = 0; u < m_uNumberInSquad; ++u)
        if (GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(m_auSquad[u]))
        {
            pxNPC->RaiseAlertLevel(REFUSAL_ALERT_LEVEL);
            return;
        }
    TEVRA_FAIL("Where is this squad member?");
}

// Runs from Update until its flag is set. An order that is already complete is started as it
// stands and is not tried again, whatever the result; otherwise the squad gets line, weapons ready
// and follow.
void GLYNT_Squad::GiveInitialOrder()
{
    if (m_xCurrentOrder.IsComplete())
    {
        // Set first because the order in force may be a heal or a hand-over, which would leave
        // nothing to fall back to. If it is a movement order, IssueOrder writes it over this one.
        m_xLastMoveOrder = {GLYNT_BUDDYAI_FORMATION_LINE, GLYNT_BUDDYAI_RULESOFENGAGEMENT_WEAPONSREADY,
                            GLYNT_BUDDYAI_STATE_FOLLOW};
        IssueOrder(m_xCurrentOrder, false);
        m_uSquadFlags |= FLAG_INITIAL_ORDER_GIVEN;
        return;
    }
    const s32 iResult = IssueOrder({GLYNT_BUDDYAI_FORMATION_LINE, GLYNT_BUDDYAI_RULESOFENGAGEMENT_WEAPONSREADY,
                                    GLYNT_BUDDYAI_STATE_FOLLOW},
                                   true);
    // A squad whose first order could not start tries again next frame.
    if (iResult <= RESULT_APPROXIMATE)
        m_uSquadFlags |= FLAG_INITIAL_ORDER_GIVEN;
}

// Issued without a new plan, so an anchor restored by ApplyRecord survives; planning a follow
// order would move it to the player. The order that was in force becomes the previous one, so a
// second accepted call goes back to it. An order with an unknown word is ignored.
void GLYNT_Squad::ReissuePreviousOrder()
{
    if (m_xPreviousOrder.IsComplete())
        IssueOrder(m_xPreviousOrder, false);
}

// ---------------------------------------------------------------------------------------------------------------
// Planning
// ---------------------------------------------------------------------------------------------------------------
s32 GLYNT_Squad::PlayerWaypoint() const
{
    const GLYNT_ServerEntity_Player* pxPlayer = GetLeader();
    Tevra_AI_Navigation_System& rxNavigation = Tevra_AI_Navigation_System::GetCurrentHandler();
    if (!pxPlayer || !rxNavigation.AreWaypointsValid())
        return -1;
    // The waypoint found need not contain the player, which is why Plan tests that separately. The
    // navigation system's own mark for no waypoint is turned into -1, so callers can test the
    // sign.
    const u16 usWaypoint = rxNavigation.FindWaypointAtPosition(FeetOf(*pxPlayer));
    return usWaypoint == TEVRA_AI_NAVIGATION_NO_WAYPOINT ? -1 : usWaypoint;
}

// Fixes the base point, the anchor and the orientation that PlaceFormationTargets builds on. The
// leader is used without a test, so the caller must have found him first. For orders other than
// movement only the base point and the player's place are set; their distance is checked in
// PlaceGiverTargets.
s32 GLYNT_Squad::Plan(s32 eCommandType)
{
    GLYNT_ServerEntity_Player* pxPlayer = GetLeader();
    Tevra_AI_Navigation_System& rxNavigation = Tevra_AI_Navigation_System::GetCurrentHandler();
    const Tevra_Vector_3 xPlayer = FeetOf(*pxPlayer);
    // The base point: the player, or the centre of his waypoint when he stands just outside it.
    Tevra_Vector_3 xBase = xPlayer;
    const s32 iWaypoint = PlayerWaypoint();
    if (iWaypoint >= 0 && !rxNavigation.IsPointInWaypoint(xPlayer, iWaypoint))
    {
        const Tevra_AI_Navigation_Waypoint* pxWaypoint = rxNavigation.GetWaypoint(static_cast<u16>(iWaypoint));
        // If the centre is 5 m away or farther, the base point stays at the player, so a distant
        // waypoint cannot pull the whole formation away from him.
        if (pxWaypoint && (pxWaypoint->m_xPosition - xPlayer).MagnitudeSquared() < BASE_WAYPOINT_SQUARED)
            xBase = pxWaypoint->m_xPosition;
    }
    m_xOrderBasePoint = xBase;
    m_xLeaderPositionAtOrder = xPlayer;

    // One member near enough is sufficient; stragglers do not stop an order for the rest.
    const auto AnyMemberWithin = [this](const Tevra_Vector_3& xPoint)
    {
        for (u32 u = 0; u < m_uNumberInSquad; ++u)
            if (const GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(m_auSquad[u]))
                if (SquadIsWithinReach(FeetOf(*pxNPC), xPoint))
                    return true;
        return false;
    };
    if (eCommandType == GLYNT_BUDDYAI_STATE_FOLLOW)
    {
        // The anchor is changed only after this test, so a refused follow order leaves the old one
        // in place.
        if (!AnyMemberWithin(xBase))
            return RESULT_TOO_FAR;
        m_xFormationAnchor = xBase;
        // Uses the smoothed walking direction and not the player's view, so the formation does not
        // swing round when he looks about. For a heading of (1, 0, 0) the side becomes (0, 0, -1)
        // and forward (1, 0, 0).
        const Tevra_Vector_3& xH = m_xLeaderHeading;
        // Columns: side (hz, 0, -hx), up, forward (hx, 0, hz).
        m_xOrderOrientation = Tevra_Matrix(xH.z, 0.0f, xH.x, 0.0f, 1.0f, 0.0f, -xH.x, 0.0f, xH.z);
    }
    else if (eCommandType == GLYNT_BUDDYAI_STATE_GOTO_POSITION)
    {
        const u16 usPoint = rxNavigation.AreWaypointsValid() ? rxNavigation.FindWaypointAtPosition(m_xOrderPosition)
                                                              : TEVRA_AI_NAVIGATION_NO_WAYPOINT;
        const Tevra_AI_Navigation_Waypoint* pxPoint =
            usPoint == TEVRA_AI_NAVIGATION_NO_WAYPOINT ? nullptr : rxNavigation.GetWaypoint(usPoint);
        // The search can return a waypoint that does not hold the point, so containment is asked
        // for as well; otherwise the squad would be sent to a spot off the graph.
        if (!pxPoint || !rxNavigation.IsPointInWaypoint(m_xOrderPosition, usPoint))
            return RESULT_NO_WAYPOINT;
        if ((pxPoint->m_xPosition - m_xOrderPosition).MagnitudeSquared() > ORDER_POINT_WAYPOINT_SQUARED)
            return RESULT_CANNOT_START;
        // Reach is measured to the waypoint's centre, from the player and from at least one
        // member. The formation itself is anchored on the exact point ordered.
        if (!SquadIsWithinReach(xPlayer, pxPoint->m_xPosition) || !AnyMemberWithin(pxPoint->m_xPosition))
            return RESULT_TOO_FAR;
        m_xFormationAnchor = m_xOrderPosition;
        m_xOrderOrientation = pxPlayer->GetOverallOrientation();
    }
    return RESULT_OK;
}

// Values out of range are replaced so that the tables are not read past their ends: a bad
// formation becomes file, and a slot beyond the last becomes slot 3.
void GLYNT_Squad::GetFormationOffset(s32 eFormation, s32 eCommandType, u32 uSlot, f32& rfX, f32& rfZ)
{
    if (!TEVRA_VERIFY(eFormation >= GLYNT_BUDDYAI_FORMATION_LINE && eFormation <= GLYNT_BUDDYAI_FORMATION_WEDGE,
                      "Unexpected Formation"))
        eFormation = GLYNT_BUDDYAI_FORMATION_FILE;
    if (!TEVRA_VERIFY(uSlot < MAX_MEMBERS, "Unexpected position"))
        uSlot = MAX_MEMBERS - 1;
    const f32(*pfTable)[4][2] = eCommandType == GLYNT_BUDDYAI_STATE_FOLLOW ? FOLLOW_OFFSETS : ORDER_OFFSETS;
    rfX = pfTable[eFormation][uSlot][0];
    rfZ = pfTable[eFormation][uSlot][1];
}

// First finds a candidate for each slot, then replaces those off the graph, and last deals the
// places out to the members. Gives RESULT_APPROXIMATE when a slot needed a replacement. Expects an
// anchor and an orientation already set and a leader who exists.
s32 GLYNT_Squad::PlaceFormationTargets()
{
    RemoveMissing();
    if (m_uNumberInSquad == 0)
        return RESULT_OK;
    GLYNT_ServerEntity_Player* pxPlayer = GetLeader();
    Tevra_AI_Navigation_System& rxNavigation = Tevra_AI_Navigation_System::GetCurrentHandler();
    const s32 eType = m_xCurrentOrder.m_eCommandType;
    const Tevra_Vector_3 xSide(m_xOrderOrientation.Get(0, 0), m_xOrderOrientation.Get(1, 0),
                               m_xOrderOrientation.Get(2, 0));
    const Tevra_Vector_3 xForward(m_xOrderOrientation.Get(0, 2), m_xOrderOrientation.Get(1, 2),
                                  m_xOrderOrientation.Get(2, 2));
    // The waypoint where looking for the slots starts. It stays -1 without usable waypoints, and
    // then no slot is found on the graph and the targets end up at the player's feet.
    s32 iSearch = -1;
    if (rxNavigation.AreWaypointsValid())
    {
        if (eType == GLYNT_BUDDYAI_STATE_GOTO_POSITION)
        {
            const u16 usAnchor = rxNavigation.FindWaypointAtPosition(m_xFormationAnchor);
            iSearch = usAnchor == TEVRA_AI_NAVIGATION_NO_WAYPOINT ? -1 : usAnchor;
        }
        else
            iSearch = PlayerWaypoint();
    }

    // A local copy: going in file because of a narrow place does not change the order, so the next
    // placement tries the ordered formation again.
    s32 eFormation = m_xCurrentOrder.m_eFormation;
    if (eFormation < GLYNT_BUDDYAI_FORMATION_LINE)
        eFormation = GLYNT_BUDDYAI_FORMATION_LINE;
    Tevra_Vector_3 axCandidate[MAX_MEMBERS];
    s32 aiWaypoint[MAX_MEMBERS];
    bool abFallback[MAX_MEMBERS];
    // Runs twice at most, because a slot in file that does not fit is marked for the fallback and
    // does not ask for a restart.
    for (;;)
    {
        m_uSquadFlags |= FLAG_PLACED_EXACTLY;
        bool bRestart = false;
        for (u32 u = 0; u < m_uNumberInSquad; ++u)
        {
            f32 fX = 0.0f;
            f32 fZ = 0.0f;
            GetFormationOffset(eFormation, eType, u, fX, fZ);
            // With the anchor (10, 0, 20), side (1, 0, 0) and forward (0, 0, 1), slot 1 of the
            // follow wedge has the offset (2.31, 2.1) and lands at (7.69, 0, 17.9), behind the
            // player.
            axCandidate[u] = m_xFormationAnchor - xSide * fX - xForward * fZ;
            aiWaypoint[u] = SquadFindNearbyWaypointHolding(iSearch, axCandidate[u]);
            abFallback[u] = aiWaypoint[u] < 0;
            if (abFallback[u] && eFormation != GLYNT_BUDDYAI_FORMATION_FILE)
            {
                // A formation that does not fit the graph here: the whole squad goes in file.
                bRestart = true;
                break;
            }
        }
        if (!bRestart)
            break;
        eFormation = GLYNT_BUDDYAI_FORMATION_FILE;
    }

    u32 uPlaced = 0;
    Tevra_Vector_3 axTargets[MAX_MEMBERS];
    for (u32 u = 0; u < m_uNumberInSquad; ++u)
    {
        axTargets[u] = axCandidate[u];
        if (!abFallback[u])
        {
            ++uPlaced;
            continue;
        }
        m_uSquadFlags &= ~FLAG_PLACED_EXACTLY;
        s_xSquadFallback.xPlayer = FeetOf(*pxPlayer);
        const s32 iPlayerWaypoint = PlayerWaypoint();
        const Tevra_AI_Navigation_Waypoint* pxPlayerWaypoint =
            iPlayerWaypoint >= 0 ? rxNavigation.GetWaypoint(static_cast<u16>(iPlayerWaypoint)) : nullptr;
        s_xSquadFallback.ucGroup = pxPlayerWaypoint ? pxPlayerWaypoint->m_ucGroup : 0;
        s_xSquadFallback.pxPlaced = axTargets;
        // Only the slots before this one are final, so the search keeps clear of those. The
        // entries of axTargets from here on are not yet filled and must not be read.
        s_xSquadFallback.uPlaced = u;
        Tevra_Vector_3 xTarget;
        if (iSearch >= 0 && FindFallbackTarget(u, iSearch, axCandidate[u], xTarget))
            axTargets[u] = xTarget;
        else
        {
            // Nowhere on the graph: the slot stays next to the player rather than nowhere.
            axTargets[u] = s_xSquadFallback.xPlayer;
            TEVRA_FAIL("Failed to find waypoint - we need to look deeper!");
        }
        ++uPlaced;
    }

    // From here slots and members are matched. A member that cannot be found is taken to stand on
    // its own target, so it has a defined cost in the sums.
    Tevra_Vector_3 axMembers[MAX_MEMBERS];
    for (u32 u = 0; u < m_uNumberInSquad; ++u)
    {
        const GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(m_auSquad[u]);
        axMembers[u] = pxNPC ? FeetOf(*pxNPC) : axTargets[u];
    }
    AssignTargets(axMembers, axTargets, m_uNumberInSquad);
    // Slots without a member are cleared, so a place from an earlier, larger squad does not
    // linger.
    for (u32 u = 0; u < MAX_MEMBERS; ++u)
        m_axTargetPosition[u] = u < m_uNumberInSquad ? axTargets[u] : Tevra_Vector_3();
    return HasFlags(FLAG_PLACED_EXACTLY) ? RESULT_OK : RESULT_APPROXIMATE;
}

// Searches from the given waypoint for one that SquadFallbackGoal accepts, then shifts the target
// from its centre towards the wanted slot. The caller must have filled s_xSquadFallback. Returns
// false, with rxTarget untouched, when there is no route.
bool GLYNT_Squad::FindFallbackTarget(u32 uSlot, s32 iSlotWaypoint, const Tevra_Vector_3& xCandidate,
                                     Tevra_Vector_3& rxTarget)
{
    (void)uSlot;
    Tevra_AI_Navigation_System& rxNavigation = Tevra_AI_Navigation_System::GetCurrentHandler();
    u16 ausRoute[MAX_ROUTE];
    s32 iLength = 0;
    rxNavigation.AStarSearch(ausRoute, &iLength, MAX_ROUTE, static_cast<u16>(iSlotWaypoint), 0, &SquadNoHeuristic,
                             &SquadFallbackCost, &SquadFallbackGoal, &Tevra_AI_Navigation_System::DefaultConnectionFilter);
    // A route that fills the buffer counts as none found; only with room to spare is its last
    // entry taken for the goal.
    if (iLength <= 0 || iLength >= MAX_ROUTE)
        return false;
    const Tevra_AI_Navigation_Waypoint* pxLast = rxNavigation.GetWaypoint(ausRoute[iLength - 1]);
    if (!pxLast)
        return false;
    rxTarget = pxLast->m_xPosition;
    if (pxLast->m_fRadius <= FALLBACK_INSET)
        return true;
    // Towards the wanted slot, as far as the waypoint goes, stepping back while too close to another.
    Tevra_Vector_3 xMove = xCandidate - pxLast->m_xPosition;
    if (xMove.Normalise() <= 0.0f)
        return true;
    // The candidate gives only the direction; the length comes from the radius, less 0.35 m to
    // stay off the edge. With a radius of 2.35 m the first point lies 2 m from the centre, and
    // four steps back of 0.4 m leave 0.4 m.
    xMove = xMove * (pxLast->m_fRadius - FALLBACK_INSET);
    Tevra_Vector_3 xPoint = pxLast->m_xPosition + xMove;
    const auto IsClear = [](const Tevra_Vector_3& xAt)
    {
        const f32 fClear = SLOT_SPACING * SLOT_SPACING;
        if ((xAt - s_xSquadFallback.xPlayer).MagnitudeSquared() < fClear)
            return false;
        for (u32 u = 0; u < s_xSquadFallback.uPlaced; ++u)
            if ((xAt - s_xSquadFallback.pxPlaced[u]).MagnitudeSquared() < fClear)
                return false;
        return true;
    };
    for (u32 uStep = 0; uStep < 4 && !IsClear(xPoint); ++uStep)
        xPoint = xPoint - xMove * 0.2f;
    // If even the last step is too close to somebody, the centre serves, which the goal test has
    // already found to be clear.
    rxTarget = IsClear(xPoint) ? xPoint : pxLast->m_xPosition;
    return true;
}

// Reorders the targets so that the sum of the members' costs is smallest, which keeps buddies from
// crossing over to far slots. Afterwards pxTargets[u] belongs to member u. Fewer than two have
// nothing to exchange.
void GLYNT_Squad::AssignTargets(const Tevra_Vector_3* pxMembers, Tevra_Vector_3* pxTargets, u32 uCount)
{
    if (uCount < 2 || uCount > MAX_MEMBERS)
        return;
    const auto Cost = [pxMembers](const Tevra_Vector_3& xTarget, u32 uMember)
    {
        const Tevra_Vector_3 xD = xTarget - pxMembers[uMember];
        // Height is weighted by 16, so 1 m up or down costs as much as 4 m on the flat, and a
        // member prefers a target on its own level.
        return xD.x * xD.x + xD.z * xD.z + 16.0f * xD.y * xD.y;
    };
    if (uCount == 2)
    {
        // The swap is kept when it is no worse.
        if (Cost(pxTargets[1], 0) + Cost(pxTargets[0], 1) <= Cost(pxTargets[0], 0) + Cost(pxTargets[1], 1))
            std::swap(pxTargets[0], pxTargets[1]);
        return;
    }
    // Must start in rising order, since next_permutation stops after the last arrangement and
    // would skip those before the start. Three members give 6 arrangements and four give 24, few
    // enough to try them all.
    u32 auOrder[MAX_MEMBERS] = {0, 1, 2, 3};
    u32 auBest[MAX_MEMBERS] = {0, 1, 2, 3};
    f32 fBest = -1.0f;
    do
    {
        f32 fSum = 0.0f;
        for (u32 u = 0; u < uCount; ++u)
            fSum += Cost(pxTargets[auOrder[u]], u);
        // The sums are never negative, so -1 marks that none has been taken yet. The strict
        // comparison keeps the earliest of equal arrangements, which leaves targets alone when
        // nothing is gained.
        if (fBest < 0.0f || fSum < fBest)
        {
            fBest = fSum;
            std::copy(auOrder, auOrder + uCount, auBest);
        }
    } while (std::next_permutation(auOrder, auOrder + uCount));
    // The targets are dealt out from a copy; writing in place would overwrite some that a later
    // slot still needs.
    Tevra_Vector_3 axCopy[MAX_MEMBERS];
    std::copy(pxTargets, pxTargets + uCount, axCopy);
    for (u32 u = 0; u < uCount; ++u)
        pxTargets[u] = axCopy[auBest[u]];
}

// Sends the member nearest the player to him and leaves the others to what they were doing.
// Targets are written only after the distance has been accepted.
s32 GLYNT_Squad::PlaceGiverTargets()
{
    RemoveMissing();
    const GLYNT_ServerEntity_Player* pxPlayer = GetLeader();
    const Tevra_Vector_3 xPlayer = FeetOf(*pxPlayer);
    s32 iNearest = -1;
    f32 fNearest = 0.0f;
    for (u32 u = 0; u < m_uNumberInSquad; ++u)
    {
        const GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(m_auSquad[u]);
        if (!pxNPC)
            continue;
        const f32 fDistance = (FeetOf(*pxNPC) - xPlayer).MagnitudeSquared();
        if (iNearest < 0 || fDistance < fNearest)
        {
            iNearest = static_cast<s32>(u);
            fNearest = fDistance;
        }
    }
    if (iNearest < 0)
        return RESULT_CANNOT_START;
    const GLYNT_ServerEntity_NPC* pxGiver = GLYNT_ServerEntity_NPC::FindEntity(m_auSquad[iNearest]);
    // Only the nearest member is tested, as nobody else could be within 100 m if he is not; it
    // also applies the height limit to him.
    if (!SquadIsWithinReach(FeetOf(*pxGiver), xPlayer))
        return RESULT_TOO_FAR;
    for (u32 u = 0; u < m_uNumberInSquad; ++u)
    {
        const GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(m_auSquad[u]);
        if (static_cast<s32>(u) == iNearest)
            m_axTargetPosition[u] = xPlayer;
        else if (pxNPC)
        {
            const GLYNT_FreeAI_System* pxFreeAI = GLYNT_FreeAI_System::Of(*pxNPC);
            // A member on its way keeps its destination and one standing still gets its own place,
            // so starting the order gives neither a new place to go to.
            m_axTargetPosition[u] = pxFreeAI && pxFreeAI->IsGoToUnderWay()
                                        ? pxFreeAI->GetMovementSystem()->GetGoToData().m_xDestination
                                        : FeetOf(*pxNPC);
        }
    }
    return RESULT_OK;
}

// ---------------------------------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Squad::RemoveMissing()
{
    // The index stays put after a removal, because the next member has moved into that slot. The
    // loop comes to an end since AddMember lets in only guids that RemoveMember accepts.
    for (u32 u = 0; u < m_uNumberInSquad;)
    {
        if (!GLYNT_ServerEntity_NPC::FindEntity(m_auSquad[u]))
            RemoveMember(m_auSquad[u]);
        else
            ++u;
    }
}

// Smooths the player's walking direction in fixed steps of 0.1 s, so it turns at the same pace at
// different frame rates. Needs a leader, whom Update has checked.
void GLYNT_Squad::UpdateHeading()
{
    const GLYNT_ServerEntity_Player* pxPlayer = GetLeader();
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    const Tevra_Vector_3 xHere = FeetOf(*pxPlayer);
    m_fHeadingTick += fFrameTime;
    // Time left over is carried on: after 0.25 s from zero there are two steps and 0.05 s remain.
    // Several steps in one frame use the same movement, that since the last frame.
    while (m_fHeadingTick >= HEADING_TICK)
    {
        m_fHeadingTick -= HEADING_TICK;
        Tevra_Vector_3 xMove(xHere.x - m_xLeaderLastPosition.x, 0.0f, xHere.z - m_xLeaderLastPosition.z);
        if (xMove.Normalise() <= 0.0f)
            continue;
        // For two directions of length 1 this limit means an angle below about 18 degrees, within
        // which the player counts as keeping his course.
        if ((xMove - m_xLeaderHeading).MagnitudeSquared() < 0.1f)
            m_fHeadingSteadyTime += HEADING_TICK;
        else
            m_fHeadingSteadyTime = 0.0f;
        if (m_fLeaderMovingTime > 0.1f)
        {
            // Each step takes 15 parts in 100 of the new direction. From (0, 0, 1) with a movement
            // along (1, 0, 0) the heading becomes about (0.17, 0, 0.98), a turn of 10 degrees, so
            // a short sidestep hardly moves the formation.
            Tevra_Vector_3 xBlend = xMove * 0.15f + m_xLeaderHeading * 0.85f;
            if (xBlend.Normalise() > 0.0f)
                m_xLeaderHeading = xBlend;
        }
    }
    // The player's speed from his movement this frame.
    if (fFrameTime > 0.0f)
    {
        const f32 fSpeedSquared = SquadHorizontalDistanceSquared(xHere, m_xLeaderLastPosition) / (fFrameTime * fFrameTime);
        m_fLeaderMovingTime = fSpeedSquared > MOVING_SPEED_SQUARED ? m_fLeaderMovingTime + fFrameTime : 0.0f;
    }
    // Stored last, since both the direction and the speed above are measured against the place of
    // the previous frame.
    m_xLeaderLastPosition = xHere;
}

// Drops members who no longer belong, then works out the squad's state for this frame from those
// who stay. The first loop must run before the others: they use the NPC and its free-AI system
// without testing them, which it has made sure of.
void GLYNT_Squad::RefreshMembers()
{
    const GLYNT_ServerEntity_Player* pxPlayer = GetLeader();
    // Members who died, left free AI, left the player's own squad or follow someone else leave.
    for (u32 u = 0; u < m_uNumberInSquad;)
    {
        GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(m_auSquad[u]);
        bool bLeaves = !pxNPC;
        if (pxNPC)
        {
            const GLYNT_FreeAI_System* pxFreeAI = GLYNT_FreeAI_System::Of(*pxNPC);
            const GLYNT_BuddyAI_System* pxBuddy = pxFreeAI ? pxFreeAI->GetBuddyAI() : nullptr;
            bLeaves = pxNPC->GetHealth() <= 0.0f || !pxFreeAI || !pxFreeAI->IsInFreeAI() ||
                      !pxFreeAI->IsInPlayersSquad() || !pxBuddy || pxBuddy->GetSquadLeader() != m_uSquadLeader;
        }
        if (bLeaves)
            RemoveMember(m_auSquad[u]);
        else
            ++u;
    }
    // The player's trail.
    const Tevra_Vector_3 xPlayer = FeetOf(*pxPlayer);
    if ((xPlayer - m_axLeaderTrail[0]).MagnitudeSquared() > TRAIL_STEP_SQUARED)
    {
        // Copied from the end towards the front, so no point is overwritten before it has been
        // passed on; the newest is at index 0.
        for (u32 u = TRAIL_LENGTH - 1; u > 0; --u)
            m_axLeaderTrail[u] = m_axLeaderTrail[u - 1];
        m_axLeaderTrail[0] = xPlayer;
    }
    // Centre, go-tos, front and back.
    m_uPreviousNumberWithGoTo = m_uNumberWithGoTo;
    m_uNumberWithGoTo = 0;
    m_uNumberInSquadMoving = 0;
    m_uAtFront = TEVRA_GUID_UNREGISTERED;
    m_uAtBack = TEVRA_GUID_UNREGISTERED;
    f32 fFront = 0.0f;
    f32 fBack = 0.0f;
    Tevra_Vector_3 xCentre;
    bool bInCombat = false;
    for (u32 u = 0; u < MAX_MEMBERS; ++u)
        m_auMovingMembers[u] = TEVRA_GUID_UNREGISTERED;
    for (u32 u = 0; u < m_uNumberInSquad; ++u)
    {
        const GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(m_auSquad[u]);
        const GLYNT_FreeAI_System* pxFreeAI = GLYNT_FreeAI_System::Of(*pxNPC);
        const Tevra_Vector_3 xPosition = FeetOf(*pxNPC);
        xCentre = xCentre + xPosition;
        // A threat counts as combat only while the squad may fire. Under hold fire the flag stays
        // off, so IssueOrder does not refuse a heal on that ground.
        if (pxFreeAI->GetThreat().IsValid() && IsWeaponsReady())
            bInCombat = true;
        if (!pxFreeAI->IsGoToUnderWay())
            continue;
        ++m_uNumberWithGoTo;
        const GLYNT_FreeAI_GoToData& rxGoTo = pxFreeAI->GetMovementSystem()->GetGoToData();
        // A paused go-to still counts as a go-to, and for front and back, but its member is not
        // listed as moving.
        if (rxGoTo.m_fPauseTime <= 0.0f)
            m_auMovingMembers[m_uNumberInSquadMoving++] = m_auSquad[u];
        // Front is the member nearest its own destination and back the one farthest from it, in a
        // straight line. A lone member under way is both.
        const f32 fDistance = (rxGoTo.m_xDestination - xPosition).MagnitudeSquared();
        if (m_uAtFront == TEVRA_GUID_UNREGISTERED || fDistance < fFront)
        {
            m_uAtFront = m_auSquad[u];
            fFront = fDistance;
        }
        if (m_uAtBack == TEVRA_GUID_UNREGISTERED || fDistance > fBack)
        {
            m_uAtBack = m_auSquad[u];
            fBack = fDistance;
        }
    }
    // Avoids dividing by zero when everybody has just left; the centre then keeps its last value.
    if (m_uNumberInSquad > 0)
        m_xSquadCentre = xCentre * (1.0f / static_cast<f32>(m_uNumberInSquad));
    m_uSquadFlags = bInCombat ? (m_uSquadFlags | FLAG_IN_COMBAT) : (m_uSquadFlags & ~FLAG_IN_COMBAT);
    // An enemy aiming at a member.
    bool bTargeted = false;
    for (u32 u = 0; u < m_uNumberInSquad && !bTargeted; ++u)
    {
        const GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(m_auSquad[u]);
        const GLYNT_FreeAI_System* pxFreeAI = GLYNT_FreeAI_System::Of(*pxNPC);
        const Tevra_Guid uThreat = pxFreeAI->GetThreat().IsValid() ? pxFreeAI->GetThreat().m_uGuid : TEVRA_GUID_UNREGISTERED;
        if (const GLYNT_ServerEntity_NPC* pxEnemy = GLYNT_ServerEntity_NPC::FindEntity(uThreat))
            if (const GLYNT_AI_System* pxAI = GLYNT_AI_System::Of(*pxEnemy))
                bTargeted = pxEnemy->GetHealth() > 0.0f && pxAI->GetTargetGuid() == m_auSquad[u];
    }
    m_uSquadFlags = bTargeted ? (m_uSquadFlags | FLAG_TARGETED) : (m_uSquadFlags & ~FLAG_TARGETED);
    // Measures unbroken time. One frame without an enemy aiming at a member sets it back to 0, so
    // the limit for lifting hold fire needs constant pressure.
    m_fTargetedTime = bTargeted ? m_fTargetedTime + Tevra_Timers::GetGameFrameTime() : 0.0f;
}

// Does nothing while the player is missing or dead, so the clocks stand still as well. Members are
// refreshed before orders, so that nobody who has left is given a target.
void GLYNT_Squad::Update()
{
    GLYNT_ServerEntity_Player* pxPlayer = GetLeader();
    if (!pxPlayer || pxPlayer->GetHealth() <= 0.0f)
        return;
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    m_fHoldFireTime += fFrameTime;
    UpdateHeading();
    // (Only buddies read these, so they are kept whether or not the squad has any.)
    UpdateWeaponUp(*pxPlayer);
    UpdateCrosshair(fFrameTime);
    if (m_uNumberInSquad == 0)
        return;
    RefreshMembers();
    if (m_uNumberInSquad == 0)
    {
        m_uLastNumberInSquad = 0;
        return;
    }
    if (!Tevra_AI_Navigation_System::GetCurrentHandler().AreWaypointsValid())
    {
        // A level without waypoints: the buddies stand where they are.
        return;
    }
    if (!HasFlags(FLAG_INITIAL_ORDER_GIVEN))
        GiveInitialOrder();
    // Joining or leaving changes who holds which slot, so the targets are placed again. The anchor
    // is kept, because the order itself has not changed.
    if (m_uNumberInSquad != m_uLastNumberInSquad)
        IssueOrder(m_xCurrentOrder, false);
    m_uLastNumberInSquad = m_uNumberInSquad;
    // Both clocks must pass 8 seconds. If an enemy starts aiming 3 seconds after the order, the
    // squad is free to fire after about 11. The word is changed directly and not through
    // IssueOrder, so nobody is moved.
    if (m_xCurrentOrder.m_eRulesOfEngagement == GLYNT_BUDDYAI_RULESOFENGAGEMENT_HOLDFIRE &&
        m_fHoldFireTime > HOLD_FIRE_LIMIT && m_fTargetedTime > HOLD_FIRE_LIMIT)
        m_xCurrentOrder.m_eRulesOfEngagement = GLYNT_BUDDYAI_RULESOFENGAGEMENT_WEAPONSREADY;
    if (m_xCurrentOrder.m_eCommandType != GLYNT_BUDDYAI_STATE_NONE)
        GLYNT_Squad_Commands::UpdateOrder(*this);
}

// Replaces the finder for all squads at once; passing null switches the lookup off.
void GLYNT_Squad::SetCrosshairFinder(CrosshairFinder pfnFinder)
{
    s_pfnSquadCrosshairFinder = pfnFinder;
}

// The entity under the player's crosshair; the same one as last frame adds to the time it has stayed there.
void GLYNT_Squad::UpdateCrosshair(f32 fFrameTime)
{
    const Tevra_Guid uTarget =
        s_pfnSquadCrosshairFinder ? s_pfnSquadCrosshairFinder(m_uSquadLeader) : TEVRA_GUID_UNREGISTERED;
    // The time also runs while nobody is under the crosshair, since an unregistered guid equals
    // itself. Readers have to look at the target before they use the time.
    if (uTarget == m_uCrosshairTarget)
        m_fCrosshairTime += fFrameTime;
    else
    {
        m_uCrosshairTarget = uTarget;
        m_fCrosshairTime = 0.0f;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Squad::UpdateWeaponUp
//   The player's weapon is up while he has fired within 2 s, while he aims with anything but binoculars, and
//   while he holds a grenade: the buddies then keep out of his line of fire and set off when he aims at them.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Squad::UpdateWeaponUp(const GLYNT_ServerEntity_Player& rxPlayer)
{
    const u32 uWeapon = rxPlayer.GetCurrentWeaponType();
    const GLYNT_ServerInventory_System* pxInventory = rxPlayer.GetInventory();
    // A player without an inventory counts as not having fired; the other two conditions can still
    // put the weapon up.
    const bool bFired = pxInventory && pxInventory->GetTimeSinceLastShot() <= WEAPON_UP_FIRE_SECONDS;
    const bool bAiming = rxPlayer.GetAimFlag() == 1 && uWeapon != GLYNT_WEAPON_BINOCULARS;
    // A range test, so it depends on the order of the weapon ids: whatever lies between the frag
    // and the smoke grenade counts as a grenade.
    const bool bGrenade = uWeapon >= GLYNT_WEAPON_FRAG_GRENADE && uWeapon <= GLYNT_WEAPON_SMOKE_GRENADE;
    m_uSquadFlags = (bFired || bAiming || bGrenade) ? (m_uSquadFlags | FLAG_WEAPON_UP) : (m_uSquadFlags & ~FLAG_WEAPON_UP);
}

// Shares out as many points as the player's full health, 10 at a time, to whoever is worst off at
// that moment. It takes no medipack from the stock; UseMediPack does that.
void GLYNT_Squad::HealTeam()
{
    GLYNT_ServerEntity_Player* pxPlayer = GetLeader();
    if (!pxPlayer)
        return;
    // With a full health of 100 there are 10 steps. A player at 50 and one buddy at 30 both end at
    // 90: the buddy gets two steps first, then they take turns.
    const u32 uSteps = static_cast<u32>(pxPlayer->GetMaxHealth() / HEAL_STEP);
    for (u32 uStep = 0; uStep < uSteps; ++uStep)
    {
        GLYNT_ServerEntity_NPC* pxLeast = nullptr;
        f32 fLeast = 1000.0f;
        for (u32 u = 0; u < m_uNumberInSquad; ++u)
        {
            GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(m_auSquad[u]);
            if (!pxNPC || pxNPC->GetHealth() <= 0.0f)
                continue;
            // Rounded for the comparison only. A buddy at 50.4 thus ties with a player at 50, and
            // the player wins a tie.
            const f32 fHealth = std::round(pxNPC->GetHealth());
            if (fHealth < fLeast)
            {
                fLeast = fHealth;
                pxLeast = pxNPC;
            }
        }
        const f32 fPlayer = pxPlayer->GetHealth();
        // A dead player is passed over, so healing does not revive him. Raising is capped at the
        // full value, and the part of a step beyond it is lost.
        if (fPlayer > 0.0f && fPlayer <= fLeast && fPlayer < pxPlayer->GetMaxHealth())
            pxPlayer->RaiseHealth(std::min(fPlayer + HEAL_STEP, pxPlayer->GetMaxHealth()));
        else if (pxLeast && pxLeast->GetHealth() < pxLeast->GetMaxHealth())
            pxLeast->SetHealth(std::min(pxLeast->GetHealth() + HEAL_STEP, pxLeast->GetMaxHealth()));
        else
            break;
    }
}

// Has no lower limit: a player at zero health counts as hurt. Without a leader the answer is
// false.
bool GLYNT_Squad::IsPlayerHurt() const
{
    const GLYNT_ServerEntity_Player* pxPlayer = GetLeader();
    return pxPlayer && pxPlayer->GetHealth() < pxPlayer->GetMaxHealth();
}

// Dead members are left out, in line with HealTeam, which skips them; otherwise a heal order could
// be accepted for somebody it cannot help.
bool GLYNT_Squad::IsAnyoneHurt() const
{
    if (IsPlayerHurt())
        return true;
    for (u32 u = 0; u < m_uNumberInSquad; ++u)
        if (const GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(m_auSquad[u]))
            if (pxNPC->GetHealth() > 0.0f && pxNPC->GetHealth() < pxNPC->GetMaxHealth())
                return true;
    return false;
}

// Living members only. A buddy who dies in the middle of a hand-over would otherwise keep
// IssueOrder refusing orders for as long as he is in the squad.
bool GLYNT_Squad::IsAnyMemberGiving() const
{
    for (u32 u = 0; u < m_uNumberInSquad; ++u)
        if (const GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(m_auSquad[u]))
            if (const GLYNT_BuddyAI_System* pxBuddy = SquadBuddyOf(*pxNPC))
                if (pxNPC->GetHealth() > 0.0f && pxBuddy->GetGiveState() != GLYNT_BuddyAI_System::GIVE_NONE)
                    return true;
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// Checkpoints
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Squad::FillRecord(GLYNT_Squad_Record& rxRecord) const
{
    // Members, their targets and the orientation are not saved. IssueOrder works out the targets
    // and the orientation again when the order is put back in force.
    rxRecord.m_xOrder = m_xCurrentOrder;
    rxRecord.m_xOrderBasePoint = m_xOrderBasePoint;
    rxRecord.m_xOrderPosition = m_xOrderPosition;
    rxRecord.m_xFormationAnchor = m_xFormationAnchor;
    rxRecord.m_uMediPacksUsed = m_uMediPacksUsed;
    rxRecord.m_uMediPacks = m_uMediPacks;
    rxRecord.m_uMaxMediPacks = m_uMaxMediPacks;
    rxRecord.m_uAmmoClipsGiven = m_uAmmoClipsGiven;
    rxRecord.m_uAmmoClips = m_uAmmoClips;
    rxRecord.m_uMaxAmmoClips = m_uMaxAmmoClips;
}

// Takes the values over without checks, as Read has made them. The order goes into the previous
// one and not into force, so ReissuePreviousOrder has to follow before the squad acts on it. The
// stock is replaced, not added to.
void GLYNT_Squad::ApplyRecord(const GLYNT_Squad_Record& rxRecord)
{
    m_xPreviousOrder = rxRecord.m_xOrder;
    m_xOrderBasePoint = rxRecord.m_xOrderBasePoint;
    m_xOrderPosition = rxRecord.m_xOrderPosition;
    m_xFormationAnchor = rxRecord.m_xFormationAnchor;
    m_uMediPacksUsed = rxRecord.m_uMediPacksUsed;
    m_uMediPacks = rxRecord.m_uMediPacks;
    m_uMaxMediPacks = rxRecord.m_uMaxMediPacks;
    m_uAmmoClipsGiven = rxRecord.m_uAmmoClipsGiven;
    m_uAmmoClips = rxRecord.m_uAmmoClips;
    m_uMaxAmmoClips = rxRecord.m_uMaxAmmoClips;
}
