/*
 * Runs the host's side of a flag bay: it settles which team the bay serves, keeps the right number
 * of flags or balls in the world and turns what players carry into score. Update picks the work by
 * game type, upkeep first and scoring second. Upkeep goes through Converge, which compares a
 * world-wide count with a target and calls SpawnItem or RemoveItem. Bays share the work: in
 * flagball a bay of no team supplies the ball while the team bays watch for goals. Players are
 * read through ForEachPlayer, and scores and taken items go out through the zone hooks, each
 * tested for null first.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_ServerEntity_MPFlagBay.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_CreateFromRecord.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_FlagBayModels.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_ServerEntity_Pickup.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

#include <algorithm>
#include <cmath>

namespace
{
// Bays enter this list at the end of their constructor's team choice and leave it in the
// destructor. FindFlagBayOfTeam walks it, so a bay being built sees only the bays that came before
// it.
Tevra_EntityKindList<GLYNT_ServerEntity_MPFlagBay, GLYNT_MPZone::LIST_LOG2_BUCKETS> s_xServerFlagBays;

bool IsTeamBay(s32 eTeam)
{
    return eTeam == GLYNT_TEAM_MP_ALPHA || eTeam == GLYNT_TEAM_MP_BETA;
}

// A horizontal direction of length 1, drawn evenly round the circle.
Tevra_Vector_3 DrawDropVelocity()
{
    // Points are drawn in a square and kept only inside the unit circle, as the square's corners
    // would otherwise favour the diagonals. Points closer than 0.1 to the centre (0.01 squared)
    // are dropped too, which keeps the division below away from zero. For example (0.3, 0.4) has
    // length 0.5 and gives (0.6, 0.8).
    f32 fX = 0.0f;
    f32 fZ = 0.0f;
    f32 fLengthSquared = 0.0f;
    do
    {
        fX = Tevra_Random::GetFloatInRange(-1.0f, 1.0f);
        fZ = Tevra_Random::GetFloatInRange(-1.0f, 1.0f);
        fLengthSquared = fX * fX + fZ * fZ;
    } while (fLengthSquared > 1.0f || fLengthSquared < 0.01f);
    const f32 fLength = std::sqrt(fLengthSquared);
    // Only the x and z parts have length 1 together. The y part is fixed and negative, the same
    // sense as the offset SpawnItem applies to the bay's position.
    return Tevra_Vector_3(fX / fLength, -GLYNT_ServerEntity_MPFlagBay::ITEM_DROP_SPEED, fZ / fLength);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_MPFlagBay_CreateData
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_MPFlagBay_CreateData::Write(Tevra_RecordWriter& rxWriter) const
{
    m_xZone.Write(rxWriter);
    rxWriter.WriteU32(m_eTeam);
}

// Reads in the order Write uses. A record that is too short, has bytes left over or names a team
// other than 0, 4 or 5 gives false, and by then the fields may already be overwritten, so they
// count only when the result is true.
bool GLYNT_MPFlagBay_CreateData::Read(Tevra_RecordReader& rxReader)
{
    if (!m_xZone.ReadPart(rxReader))
        return false;
    m_eTeam = rxReader.ReadU32();
    return !rxReader.Failed() && rxReader.IsAtEnd() &&
           (m_eTeam == GLYNT_TEAM_NEUTRAL || IsTeamBay(static_cast<s32>(m_eTeam)));
}

// ---------------------------------------------------------------------------------------------------------------
// Construction: the first bay without records is alpha's, the second beta's, any further one no team's.
// ---------------------------------------------------------------------------------------------------------------
GLYNT_ServerEntity_MPFlagBay::GLYNT_ServerEntity_MPFlagBay(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, GLYNT_MPZone::GetClassificationForZoneType(GLYNT_MPZONE_TYPE_FLAGBAY)),
      Tevra_ServerEntity_StaticObject(true, uGuid), GLYNT_ServerEntity_MPZone(uGuid, GLYNT_MPZONE_TYPE_FLAGBAY)
{
    // The choice goes by the teams of the bays now listed, not by how many were ever made: if the
    // alpha bay has been destroyed, the next new bay becomes alpha's. With both teams present
    // m_eTeam keeps its default of 0. ReadChunkBuffer may replace the choice later.
    if (!FindFlagBayOfTeam(GLYNT_TEAM_MP_ALPHA))
        m_eTeam = GLYNT_TEAM_MP_ALPHA;
    else if (!FindFlagBayOfTeam(GLYNT_TEAM_MP_BETA))
        m_eTeam = GLYNT_TEAM_MP_BETA;
    // The two masks share one bit, 256, in line with flagball being the one game that uses both
    // kinds of bay.
    SetGameTypeMask(IsTeamBay(m_eTeam) ? TEAM_BAY_MASK : NEUTRAL_BAY_MASK);
    if (TEVRA_VERIFY(!s_xServerFlagBays.GetList().FindObject(GetGuid()), "object already exists in list"))
    {
        s_xServerFlagBays.Add(this);
        // Remembers that this very object was added. A bay whose guid was already listed stays
        // out, and its destructor then leaves the other bay's entry alone.
        m_bListed = true;
    }
    // Has to come after the team is chosen, as the skin is looked up from m_eTeam.
    SetModel();
    UpdateActive();
    StopClientUpdates();
}

GLYNT_ServerEntity_MPFlagBay::~GLYNT_ServerEntity_MPFlagBay()
{
    if (m_bListed)
        s_xServerFlagBays.Remove(this);
}

Tevra_Entity_Server* GLYNT_ServerEntity_MPFlagBay::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    return GLYNT_CreateFromRecord<GLYNT_ServerEntity_MPFlagBay>(uGuid, rxRecord);
}

GLYNT_ServerEntity_MPFlagBay* GLYNT_ServerEntity_MPFlagBay::FindEntity(Tevra_Guid uGuid)
{
    return s_xServerFlagBays.Find(uGuid);
}

const Tevra_HashedList<GLYNT_ServerEntity_MPFlagBay>& GLYNT_ServerEntity_MPFlagBay::GetList()
{
    return s_xServerFlagBays.GetList();
}

void GLYNT_ServerEntity_MPFlagBay::SendCreateMessages(Tevra_Guid uPlayer)
{
    for (Tevra_HashedList<GLYNT_ServerEntity_MPFlagBay>::Iterator xIt(&GetList(), true); !xIt.Done(); xIt.Next())
        xIt.GetCurrent()->WriteCreateMessage(uPlayer);
}

// Gives the first match in list order, since records may put several bays on one team, and null
// when there is none. The constructor relies on that null to tell that a team still lacks a bay.
GLYNT_ServerEntity_MPFlagBay* GLYNT_ServerEntity_MPFlagBay::FindFlagBayOfTeam(s32 iTeam)
{
    for (Tevra_HashedList<GLYNT_ServerEntity_MPFlagBay>::Iterator xIt(&GetList(), true); !xIt.Done(); xIt.Next())
    {
        if (xIt.GetCurrent()->m_eTeam == iTeam)
            return xIt.GetCurrent();
    }
    return nullptr;
}

// GLYNT_PICKUPITEM_NONE doubles as the sign of a bay without a team: MaintainFlags and
// CheckCaptures both stop on it.
s32 GLYNT_ServerEntity_MPFlagBay::GetOwnFlag() const
{
    if (m_eTeam == GLYNT_TEAM_MP_ALPHA)
        return GLYNT_PICKUPITEM_FLAG_BLUE;
    if (m_eTeam == GLYNT_TEAM_MP_BETA)
        return GLYNT_PICKUPITEM_FLAG_RED;
    return GLYNT_PICKUPITEM_NONE;
}

// Must be called again after m_eTeam changes, or the bay keeps the skin of its former team.
void GLYNT_ServerEntity_MPFlagBay::SetModel()
{
    SetSkinAndAnimation(GLYNT_FlagBayModels::GetSkinID(m_eTeam), GLYNT_FlagBayModels::GetAnimationID());
    UpdateCollisionObject();
}

bool GLYNT_ServerEntity_MPFlagBay::OnLevelRestart()
{
    SetModel();
    UpdateActive();
    // The team survives a restart, but the report is armed again, so a bay of no team in capture
    // the flag speaks up once more in the new round.
    m_bReportedNotFlagBay = false;
    return true;
}

bool GLYNT_ServerEntity_MPFlagBay::IsPlayerInBay(const GLYNT_MPZone::Player& rxPlayer) const
{
    const Tevra_Vector_3 xBay = GetPosition();
    const Tevra_Vector_3 xOffset(rxPlayer.m_xPosition.x - xBay.x, rxPlayer.m_xPosition.y - xBay.y,
                                 rxPlayer.m_xPosition.z - xBay.z);
    // The squared distance is held against 100, which spares a square root. A player without a
    // body is turned away here, before his box is read.
    if (xOffset.DotProduct(xOffset) > BAY_REACH_SQUARED || !rxPlayer.m_bHasBody)
        return false;
    const Tevra_BoundingBox& rxBox = rxPlayer.m_xWorldBox;
    // Two boxes overlap when they do so on all three axes, and touching edges count. With the bay
    // at x = 5 its box runs from 4.7 to 5.3: a body from 5.2 to 5.8 is in, one from 5.4 to 6.0 is
    // out. On y the box reaches from 1.5 less than the bay's value to 0.1 more.
    return rxBox.MaxX >= xBay.x - BAY_HALF_WIDTH && rxBox.MinX <= xBay.x + BAY_HALF_WIDTH &&
           rxBox.MaxY >= xBay.y - BAY_DEPTH_BELOW && rxBox.MinY <= xBay.y + BAY_HEIGHT_ABOVE &&
           rxBox.MaxZ >= xBay.z - BAY_HALF_WIDTH && rxBox.MinZ <= xBay.z + BAY_HALF_WIDTH;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_MPFlagBay::Update
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_MPFlagBay::Update()
{
    // The active state is brought up to date before it is asked for. An inactive bay skips the
    // base class's Update as well as its own work.
    UpdateActive();
    if (!IsActive())
        return;
    const u32 uRuleState = GLYNT_GameContext::GetRuleState();
    // The states are compared by value, so every state numbered from PLAYING up to SCOREBOARD
    // takes part. A new state placed between them would join in.
    if (uRuleState >= GLYNT_GAME_RULE_STATE_PLAYING && uRuleState <= GLYNT_GAME_RULE_STATE_SCOREBOARD)
    {
        switch (GLYNT_GameContext::GetGameTypeID())
        {
        case GLYNT_GAME_TYPE_CTF:
            // Upkeep runs before scoring, so a flag taken from its carrier by a capture is missed,
            // and made up for, by a later upkeep pass of the bay that owns it.
            MaintainFlags();
            CheckCaptures();
            break;
        case GLYNT_GAME_TYPE_FB:
            MaintainBall(false);
            CheckGoals();
            break;
        case GLYNT_GAME_TYPE_TAG:
        case GLYNT_GAME_TYPE_TTAG:
            MaintainBall(true);
            CheckTag(Tevra_Timers::GetGameFrameTime());
            break;
        default:
            break;
        }
    }
    GLYNT_ServerEntity_MPZone::Update();
}

// ---------------------------------------------------------------------------------------------------------------
// The item counts
// ---------------------------------------------------------------------------------------------------------------
s32 GLYNT_ServerEntity_MPFlagBay::CountPickups(s32 iItem)
{
    s32 iCount = 0;
    for (Tevra_HashedList<GLYNT_ServerEntity_Pickup>::Iterator xIt(&GLYNT_ServerEntity_Pickup::GetList(), true);
         !xIt.Done(); xIt.Next())
    {
        if (xIt.GetCurrent()->GetItemType() == iItem)
            ++iCount;
    }
    return iCount;
}

// Neither team nor health matters here: an item on a dead player still counts as carried.
s32 GLYNT_ServerEntity_MPFlagBay::CountCarriers(s32 iItem)
{
    s32 iCount = 0;
    GLYNT_MPZone::ForEachPlayer([&](const GLYNT_MPZone::Player& rxPlayer) {
        if (rxPlayer.m_iCarriedItem == iItem)
            ++iCount;
    });
    return iCount;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_MPFlagBay::MaintainFlags
//   A bay of no team holds no flags: a level that asks it to in capture the flag is told once, and nothing is
//   placed (asking for the placements every frame would only repeat the refusal).
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_MPFlagBay::MaintainFlags()
{
    const s32 iOwnFlag = GetOwnFlag();
    if (iOwnFlag == GLYNT_PICKUPITEM_NONE)
    {
        if (!m_bReportedNotFlagBay)
            Tevra_InputRefusal::Report("Flag bay %u: Not a flag bay. (no team, in capture the flag)",
                                       static_cast<unsigned>(GetGuid()));
        m_bReportedNotFlagBay = true;
        return;
    }
    const GLYNT_Core_Data_GameRules& rxRules = GLYNT_GetCurrentGameRules();
    // With a flag limit of 0 and a score limit of 3 in force this gives min(6, 3) = 3; with one
    // flag carried, two should lie in the world. The last min caps the lying flags alone: limits
    // of 10 and 20 with one carrier leave 9, cut to 6.
    const s32 iFlagLimit = rxRules.m_iFlagLimit > 0 ? rxRules.m_iFlagLimit : MAX_ITEMS;
    const s32 iScoreLimit = rxRules.m_bFlagLimitWithScore && rxRules.m_iScoreLimit > 0 ? rxRules.m_iScoreLimit : MAX_ITEMS;
    const s32 iLimit = std::min(iFlagLimit, iScoreLimit);
    Converge(iOwnFlag, std::min(iLimit - CountCarriers(iOwnFlag), MAX_ITEMS));
}

void GLYNT_ServerEntity_MPFlagBay::MaintainBall(bool bTagBall)
{
    if (m_eTeam != GLYNT_TEAM_NEUTRAL)
        return;
    const s32 iItem = bTagBall ? GLYNT_PICKUPITEM_FLAGBALL_B : GLYNT_PICKUPITEM_FLAGBALL_A;
    // One ball exists at a time, so while somebody carries it the wanted number of lying balls is
    // 0. Two carriers make it -1, which Converge turns into a removal.
    Converge(iItem, std::min(1 - CountCarriers(iItem), MAX_ITEMS));
}

// At most one of the two loops runs. With 1 present and 3 wanted, two are placed; with 3 present
// and 1 wanted, two go. A negative target works as well: 0 present and -1 wanted calls RemoveItem
// once, and with nothing lying it turns to a carrier.
void GLYNT_ServerEntity_MPFlagBay::Converge(s32 iItem, s32 iWanted)
{
    const s32 iPresent = CountPickups(iItem);
    for (s32 i = iPresent; i < iWanted; ++i)
        SpawnItem(iItem);
    for (s32 i = iWanted; i < iPresent; ++i)
        RemoveItem(iItem);
}

void GLYNT_ServerEntity_MPFlagBay::SpawnItem(s32 iItem)
{
    Tevra_Vector_3 xAt = GetPosition();
    xAt.y -= ITEM_RISE;
    // The endless lifetime is more than a convenience: CheckCaptures recognises a flag at home by
    // it. If no pickup comes back the hook is skipped, and the shortage shows up again in the next
    // count.
    GLYNT_ServerEntity_Pickup* pxPickup =
        GLYNT_ServerEntity_Pickup::CreatePickup(iItem, xAt, GLYNT_PICKUP_NEVER_EXPIRES, DrawDropVelocity());
    const GLYNT_MPZone::Hooks& rxHooks = GLYNT_MPZone::GetHooks();
    if (pxPickup && GLYNT_PickupItems::IsFlagBall(iItem) && rxHooks.pfnOnBallCreated)
        rxHooks.pfnOnBallCreated(pxPickup->GetGuid(), iItem == GLYNT_PICKUPITEM_FLAGBALL_B);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_MPFlagBay::RemoveItem
//   The lying item nearest the bay goes; with none lying, a living carrier loses his.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_MPFlagBay::RemoveItem(s32 iItem)
{
    const Tevra_Vector_3 xBay = GetPosition();
    GLYNT_ServerEntity_Pickup* pxNearest = nullptr;
    f32 fNearest = 0.0f;
    for (Tevra_HashedList<GLYNT_ServerEntity_Pickup>::Iterator xIt(&GLYNT_ServerEntity_Pickup::GetList(), true);
         !xIt.Done(); xIt.Next())
    {
        GLYNT_ServerEntity_Pickup* pxPickup = xIt.GetCurrent();
        if (pxPickup->GetItemType() != iItem)
            continue;
        const Tevra_Vector_3 xAt = pxPickup->GetPosition();
        const Tevra_Vector_3 xOffset(xAt.x - xBay.x, xAt.y - xBay.y, xAt.z - xBay.z);
        const f32 fDistance = xOffset.DotProduct(xOffset);
        // The first match is taken without a comparison, so the starting 0 in fNearest is never
        // mistaken for a distance. Squared distances order the items just as true ones would.
        if (!pxNearest || fDistance < fNearest)
        {
            pxNearest = pxPickup;
            fNearest = fDistance;
        }
    }
    if (pxNearest)
    {
        // Done after the walk has ended, so the pickup list is not changed under its own iterator.
        pxNearest->Take(TEVRA_GUID_UNREGISTERED, true);
        return;
    }
    Tevra_Guid uCarrier = TEVRA_GUID_UNREGISTERED;
    GLYNT_MPZone::ForEachPlayer([&](const GLYNT_MPZone::Player& rxPlayer) {
        // Keeps the first living carrier met and ignores the rest. CountCarriers includes the
        // dead, so if only dead players hold the item nothing is taken on this call.
        if (uCarrier == TEVRA_GUID_UNREGISTERED && rxPlayer.m_fHealth > 0.0f && rxPlayer.m_iCarriedItem == iItem)
            uCarrier = rxPlayer.m_uGuid;
    });
    const GLYNT_MPZone::Hooks& rxHooks = GLYNT_MPZone::GetHooks();
    if (uCarrier != TEVRA_GUID_UNREGISTERED && rxHooks.pfnTakeCarriedItem)
        rxHooks.pfnTakeCarriedItem(uCarrier);
}

// ---------------------------------------------------------------------------------------------------------------
// Scoring
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_MPFlagBay::CheckCaptures()
{
    const s32 iOwnFlag = GetOwnFlag();
    if (iOwnFlag == GLYNT_PICKUPITEM_NONE)
        return;
    if (GLYNT_GameContext::GetCoreData().GetCCTFScoringRule())
    {
        // The home test looks at the item's kind and its endless lifetime, not at its distance
        // from the bay. One such flag is enough, and the walk stops there.
        bool bFlagAtHome = false;
        for (Tevra_HashedList<GLYNT_ServerEntity_Pickup>::Iterator xIt(&GLYNT_ServerEntity_Pickup::GetList(), true);
             !xIt.Done() && !bFlagAtHome; xIt.Next())
            bFlagAtHome = xIt.GetCurrent()->GetItemType() == iOwnFlag &&
                          xIt.GetCurrent()->GetLifetime() == GLYNT_PICKUP_NEVER_EXPIRES;
        if (!bFlagAtHome)
            return;
    }
    const s32 iEnemyFlag = iOwnFlag == GLYNT_PICKUPITEM_FLAG_BLUE ? GLYNT_PICKUPITEM_FLAG_RED : GLYNT_PICKUPITEM_FLAG_BLUE;
    const GLYNT_MPZone::Hooks& rxHooks = GLYNT_MPZone::GetHooks();
    GLYNT_MPZone::ForEachPlayer([&](const GLYNT_MPZone::Player& rxPlayer) {
        if (rxPlayer.m_iCarriedItem != iEnemyFlag || !IsPlayerInBay(rxPlayer))
            return;
        // The flag is taken before the capture is told, and its kind is passed along because the
        // player no longer holds it. Left with the flag, he would score again on the next frame he
        // stood in the bay.
        if (rxHooks.pfnTakeCarriedItem)
            rxHooks.pfnTakeCarriedItem(rxPlayer.m_uGuid);
        if (rxHooks.pfnOnFlagCaptured)
            rxHooks.pfnOnFlagCaptured(rxPlayer.m_uGuid, iEnemyFlag);
    });
}

void GLYNT_ServerEntity_MPFlagBay::CheckGoals()
{
    if (!IsTeamBay(m_eTeam) || !GLYNT_GameContext::HasGameStarted() || GLYNT_GameContext::HasGameEnded())
        return;
    const s32 iOpponents = m_eTeam == GLYNT_TEAM_MP_ALPHA ? GLYNT_TEAM_MP_BETA : GLYNT_TEAM_MP_ALPHA;
    const GLYNT_MPZone::Hooks& rxHooks = GLYNT_MPZone::GetHooks();
    GLYNT_MPZone::ForEachPlayer([&](const GLYNT_MPZone::Player& rxPlayer) {
        // The ball counts only when brought in by the other team; a player who carries it into his
        // own team's bay keeps it and scores nothing.
        if (rxPlayer.m_iCarriedItem != GLYNT_PICKUPITEM_FLAGBALL_A || rxPlayer.m_iTeam != iOpponents ||
            !IsPlayerInBay(rxPlayer))
            return;
        if (rxHooks.pfnTakeCarriedItem)
            rxHooks.pfnTakeCarriedItem(rxPlayer.m_uGuid);
        if (rxHooks.pfnOnFlagballGoal)
            rxHooks.pfnOnFlagballGoal(rxPlayer.m_uGuid);
    });
}

void GLYNT_ServerEntity_MPFlagBay::CheckTag(f32 fFrameTime)
{
    if (m_eTeam != GLYNT_TEAM_NEUTRAL || !GLYNT_GameContext::HasGameStarted() || GLYNT_GameContext::HasGameEnded())
        return;
    const s32 iRate = GLYNT_GetCurrentGameRules().m_iTagScoreRate;
    // The rate is in hundredths of a point a second, and 0 or less counts as 100, one point a
    // second. At a rate of 50 a frame of 0.02 s yields 50 * 0.01 * 0.02 = 0.01 points.
    const f32 fPoints = static_cast<f32>(iRate > 0 ? iRate : 100) * 0.01f * fFrameTime;
    const GLYNT_MPZone::Hooks& rxHooks = GLYNT_MPZone::GetHooks();
    GLYNT_MPZone::ForEachPlayer([&](const GLYNT_MPZone::Player& rxPlayer) {
        // A dead carrier gains nothing. For the living, position is not tested: the points come
        // wherever the carrier is.
        if (rxPlayer.m_fHealth <= 0.0f)
            return;
        if (rxPlayer.m_iCarriedItem == GLYNT_PICKUPITEM_FLAGBALL_B)
        {
            if (rxHooks.pfnAddTagTime)
                rxHooks.pfnAddTagTime(rxPlayer.m_uGuid, fPoints);
        }
        else if (rxPlayer.m_iCarriedItem != GLYNT_PICKUPITEM_NONE && rxHooks.pfnTakeCarriedItem)
        {
            // In tag no other item may be carried, so a living player holding something else loses
            // it.
            rxHooks.pfnTakeCarriedItem(rxPlayer.m_uGuid);
        }
    });
}

// ---------------------------------------------------------------------------------------------------------------
// The create message and the record
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_MPFlagBay::WriteCreateMessage(Tevra_Guid uReceiver)
{
    GLYNT_MPFlagBay_CreateData xData;
    FillZoneCreateData(xData.m_xZone);
    xData.m_eTeam = static_cast<u32>(m_eTeam);
    SendCreateRecord(xData, uReceiver);
}

u32 GLYNT_ServerEntity_MPFlagBay::GetChunkBufferSize() const
{
    // The 8 bytes are the version and the team, 4 each. This sum has to change together with
    // WriteChunkBuffer.
    return 8 + GetZoneRecordSize();
}

void GLYNT_ServerEntity_MPFlagBay::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    rxCursor << CURRENT_VERSION << static_cast<u32>(m_eTeam);
    WriteZoneRecord(rxCursor);
}

void GLYNT_ServerEntity_MPFlagBay::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    u32 uVersion = 0;
    u32 uTeam = 0;
    rxCursor >> uVersion >> uTeam;
    // Asked before the values are looked at, so a record already refused is not reported a second
    // time for its version or team.
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    if (!Tevra_InputRefusal::Verify(uVersion == CURRENT_VERSION, "unrecognised chunk buffer version. (%u)",
                                    static_cast<unsigned>(uVersion)) ||
        !Tevra_InputRefusal::Verify(uTeam == GLYNT_TEAM_NEUTRAL || IsTeamBay(static_cast<s32>(uTeam)),
                                    "Invalid team. (%u)", static_cast<unsigned>(uTeam)))
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    if (!ReadZoneRecord(rxCursor))
        return;
    // Stored only once the zone part has been read too, so a refused record leaves the team the
    // constructor chose. The model is then set again, as the two teams may differ.
    m_eTeam = static_cast<s32>(uTeam);
    SetModel();
}
