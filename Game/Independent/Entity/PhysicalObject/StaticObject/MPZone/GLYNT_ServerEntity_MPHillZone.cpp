/*
 * Runs the host's side of a hill: it counts the players of both teams standing in the zone and
 * turns the balance into score gained or drained. Update calls Score each active frame of its one
 * game type, and Score renews the two counts that the rest of the code draws on: the controlling
 * team, the model's skin, the messages to clients and the record. Score changes leave through the
 * zone hooks, while the capture and drain rates are shared by all hills. The code also numbers the
 * hills and finds free places round one for players to spawn.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPHillZone.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_CreateFromRecord.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_FlagBayModels.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_MessageIds.h"

#include <cmath>

namespace
{
Tevra_EntityKindList<GLYNT_ServerEntity_MPHillZone, GLYNT_MPZone::LIST_LOG2_BUCKETS> s_xServerHills;
// Both rates belong to the file, not to a hill: setting one changes it for all hills at once, and
// OnLevelRestart does not put it back.
f32 s_fHillCaptureRate = GLYNT_ServerEntity_MPHillZone::CAPTURE_RATE;
f32 s_fHillDrainRate = GLYNT_ServerEntity_MPHillZone::DRAIN_RATE;

constexpr f32 SPAWN_FIRST_RADIUS = 1.0f;
constexpr f32 SPAWN_RADIUS_STEP = 0.3f;
constexpr f32 SPAWN_LAST_RADIUS = 5.0f;
constexpr f32 SPAWN_FULL_TURN = 6.286327f;
// A tenth of pi is 18 degrees, so twenty steps go once round a ring.
constexpr f32 SPAWN_ANGLE_STEP = 3.14159265f / 10.0f;
constexpr f32 SPAWN_RISE = 0.75f;
} // namespace

GLYNT_ServerEntity_MPHillZone::GLYNT_ServerEntity_MPHillZone(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, GLYNT_MPZone::GetClassificationForZoneType(GLYNT_MPZONE_TYPE_HILL)),
      Tevra_ServerEntity_StaticObject(true, uGuid), GLYNT_ServerEntity_MPZone(uGuid, GLYNT_MPZONE_TYPE_HILL)
{
    SetRadius(DEFAULT_RADIUS);
    SetGameTypeMask(DEFAULT_GAME_TYPE_MASK);
    // Read before the hill is added, so the first hill gets 0 and the second 1. A record of the
    // current version replaces it.
    m_iHillIndex = static_cast<s32>(s_xServerHills.GetCount());
    if (TEVRA_VERIFY(!s_xServerHills.GetList().FindObject(GetGuid()), "object already exists in list"))
    {
        s_xServerHills.Add(this);
        // Set only if this object was really added; the destructor uses it to avoid removing an
        // entry that belongs to another hill with the same guid.
        m_bListed = true;
    }
    SetModel();
    UpdateActive();
}

GLYNT_ServerEntity_MPHillZone::~GLYNT_ServerEntity_MPHillZone()
{
    if (m_bListed)
        s_xServerHills.Remove(this);
}

Tevra_Entity_Server* GLYNT_ServerEntity_MPHillZone::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    return GLYNT_CreateFromRecord<GLYNT_ServerEntity_MPHillZone>(uGuid, rxRecord);
}

void GLYNT_ServerEntity_MPHillZone::SetCaptureRate(f32 fRate)
{
    s_fHillCaptureRate = fRate;
}

f32 GLYNT_ServerEntity_MPHillZone::GetCaptureRate()
{
    return s_fHillCaptureRate;
}

void GLYNT_ServerEntity_MPHillZone::SetDrainRate(f32 fRate)
{
    s_fHillDrainRate = fRate;
}

f32 GLYNT_ServerEntity_MPHillZone::GetDrainRate()
{
    return s_fHillDrainRate;
}

GLYNT_ServerEntity_MPHillZone* GLYNT_ServerEntity_MPHillZone::FindEntity(Tevra_Guid uGuid)
{
    return s_xServerHills.Find(uGuid);
}

const Tevra_HashedList<GLYNT_ServerEntity_MPHillZone>& GLYNT_ServerEntity_MPHillZone::GetList()
{
    return s_xServerHills.GetList();
}

// Matches the stored index, not the place in the list, and gives null when no hill bears it.
GLYNT_ServerEntity_MPHillZone* GLYNT_ServerEntity_MPHillZone::FindHillByIndex(s32 iIndex)
{
    for (Tevra_HashedList<GLYNT_ServerEntity_MPHillZone>::Iterator xIt(&GetList(), true); !xIt.Done(); xIt.Next())
    {
        if (xIt.GetCurrent()->m_iHillIndex == iIndex)
            return xIt.GetCurrent();
    }
    return nullptr;
}

bool GLYNT_ServerEntity_MPHillZone::IsPlayerInHillZone(Tevra_Guid uPlayer)
{
    bool bInside = false;
    GLYNT_MPZone::ForEachPlayer([&](const GLYNT_MPZone::Player& rxPlayer) {
        // ForEachPlayer offers no early exit here, so once a hill has matched, the remaining calls
        // return at once. A dead player or an unknown guid gives false.
        if (bInside || rxPlayer.m_uGuid != uPlayer || rxPlayer.m_fHealth <= 0.0f)
            return;
        for (Tevra_HashedList<GLYNT_ServerEntity_MPHillZone>::Iterator xIt(&GetList(), true); !xIt.Done() && !bInside;
             xIt.Next())
            bInside = xIt.GetCurrent()->IsPointInZone(rxPlayer.m_xPosition);
    });
    return bInside;
}

// The place in list order, so the third hill gets 2. WriteChunkBuffer saves this number, not
// m_iHillIndex, as the hill's index.
s32 GLYNT_ServerEntity_MPHillZone::CountHillsBefore() const
{
    s32 iBefore = 0;
    for (Tevra_HashedList<GLYNT_ServerEntity_MPHillZone>::Iterator xIt(&GetList()); !xIt.Done(); xIt.Next())
    {
        if (xIt.GetCurrent() == this)
            break;
        ++iBefore;
    }
    return iBefore;
}

// Control takes a strict majority: 3 against 2 is enough, while 2 against 2 and an empty hill are
// both neutral.
s32 GLYNT_ServerEntity_MPHillZone::GetControllingTeam() const
{
    if (m_iNumAlphaPlayers > m_iNumBetaPlayers)
        return GLYNT_TEAM_MP_ALPHA;
    if (m_iNumBetaPlayers > m_iNumAlphaPlayers)
        return GLYNT_TEAM_MP_BETA;
    return GLYNT_TEAM_NEUTRAL;
}

void GLYNT_ServerEntity_MPHillZone::SetModel()
{
    SetSkinAndAnimation(GLYNT_FlagBayModels::GetSkinID(GetControllingTeam()), GLYNT_FlagBayModels::GetAnimationID());
    UpdateCollisionObject();
}

bool GLYNT_ServerEntity_MPHillZone::OnLevelRestart()
{
    // Cleared before SetModel, which picks the skin from these counts; the hill thus restarts in
    // the neutral one.
    m_iNumAlphaPlayers = 0;
    m_iNumBetaPlayers = 0;
    SetModel();
    UpdateActive();
    return true;
}

void GLYNT_ServerEntity_MPHillZone::Update()
{
    UpdateActive();
    // In other game types the hill neither scores nor runs the base class's Update.
    if (!IsActive() || GLYNT_GameContext::GetGameTypeID() != GLYNT_GAME_TYPE_TKOTH)
        return;
    Score(Tevra_Timers::GetGameFrameTime());
    GLYNT_ServerEntity_MPZone::Update();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_MPHillZone::Score
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_MPHillZone::Score(f32 fFrameTime)
{
    // Leaves the counts as they were, so outside the running game SendClientUpdate goes on sending
    // the last ones.
    if (!GLYNT_GameContext::HasGameStarted() || GLYNT_GameContext::HasGameEnded())
        return;
    Tevra_Guid auAlpha[MAX_PLAYERS];
    Tevra_Guid auBeta[MAX_PLAYERS];
    m_iNumAlphaPlayers = 0;
    m_iNumBetaPlayers = 0;
    GLYNT_MPZone::ForEachPlayer([&](const GLYNT_MPZone::Player& rxPlayer) {
        if (!rxPlayer.m_bInPlay || !IsPointInZone(rxPlayer.m_xPosition))
            return;
        // Each count is also the next free slot of its array, and the bound keeps the write inside
        // it. The first m_iNumAlphaPlayers entries are therefore the valid ones, and the same
        // holds for beta.
        if (rxPlayer.m_iTeam == GLYNT_TEAM_MP_ALPHA && m_iNumAlphaPlayers < static_cast<s32>(MAX_PLAYERS))
            auAlpha[m_iNumAlphaPlayers++] = rxPlayer.m_uGuid;
        else if (rxPlayer.m_iTeam == GLYNT_TEAM_MP_BETA && m_iNumBetaPlayers < static_cast<s32>(MAX_PLAYERS))
            auBeta[m_iNumBetaPlayers++] = rxPlayer.m_uGuid;
    });
    const GLYNT_MPZone::Hooks& rxHooks = GLYNT_MPZone::GetHooks();
    // Rates are per second and scaled by the frame: a rate of 2 over 0.05 s gives 0.1. The amount
    // handed to the hook is the same for one player as for four; the hook gets the players' list
    // and count beside it.
    const f32 fGain = fFrameTime * s_fHillCaptureRate;
    const f32 fDrain = fFrameTime * s_fHillDrainRate;
    auto Drain = [&](s32 iTeam) {
        if (rxHooks.pfnDrainTeamScore)
            rxHooks.pfnDrainTeamScore(iTeam, fDrain);
    };
    auto Gain = [&](s32 iTeam, const Tevra_Guid* puPlayers, s32 iCount) {
        if (rxHooks.pfnAddHillScore)
            rxHooks.pfnAddHillScore(iTeam, puPlayers, static_cast<u32>(iCount), fGain);
    };
    // With 1 alpha against 3 beta, beta gains and alpha is spared the drain because one of its
    // players holds out. With 0 against 3, beta gains and alpha drains. An equal, occupied hill
    // such as 2 against 2 changes nothing, and an empty one drains both teams.
    if (m_iNumAlphaPlayers < m_iNumBetaPlayers)
    {
        Gain(GLYNT_TEAM_MP_BETA, auBeta, m_iNumBetaPlayers);
        if (m_iNumAlphaPlayers == 0)
            Drain(GLYNT_TEAM_MP_ALPHA);
    }
    else if (m_iNumAlphaPlayers > m_iNumBetaPlayers)
    {
        Gain(GLYNT_TEAM_MP_ALPHA, auAlpha, m_iNumAlphaPlayers);
        if (m_iNumBetaPlayers == 0)
            Drain(GLYNT_TEAM_MP_BETA);
    }
    else if (m_iNumAlphaPlayers == 0)
    {
        Drain(GLYNT_TEAM_MP_BETA);
        Drain(GLYNT_TEAM_MP_ALPHA);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_MPHillZone::FindSpawnPosition
//   Rings round the hill, nearest first; the spawned player looks out along the ring's radius.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_MPHillZone::FindSpawnPosition(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) const
{
    const GLYNT_MPZone::Hooks& rxHooks = GLYNT_MPZone::GetHooks();
    const Tevra_Vector_3 xHill = GetPosition();
    for (s32 iRing = 0;; ++iRing)
    {
        // The radii run 1.0, 1.3 and so on up to 4.9, fourteen rings; the next would be 5.2 and
        // ends the search.
        const f32 fRadius = SPAWN_FIRST_RADIUS + SPAWN_RADIUS_STEP * static_cast<f32>(iRing);
        if (fRadius >= SPAWN_LAST_RADIUS)
            return false;
        for (s32 iStep = 0;; ++iStep)
        {
            const f32 fAngle = SPAWN_ANGLE_STEP * static_cast<f32>(iStep);
            if (fAngle >= SPAWN_FULL_TURN)
                break;
            const f32 fCos = std::cos(fAngle);
            const f32 fSin = std::sin(fAngle);
            const Tevra_Vector_3 xCandidate(xHill.x + fRadius * fCos, xHill.y - SPAWN_RISE, xHill.z + fRadius * fSin);
            // Without the hook the first candidate is accepted unchecked: 1 to the +x side of the
            // hill, with y less by 0.75.
            if (rxHooks.pfnCanStandAt && !rxHooks.pfnCanStandAt(xCandidate))
                continue;
            rxPosition = xCandidate;
            // Rows (cos a, 0, sin a), (0, 1, 0), (-sin a, 0, cos a): a turn about the vertical by a.
            rxOrientation = Tevra_Matrix::Identity;
            // The first row equals the direction from the hill to the candidate. At 90 degrees the
            // candidate lies towards +z and that row is (0, 0, 1).
            rxOrientation.m[0] = fCos;
            rxOrientation.m[2] = fSin;
            rxOrientation.m[6] = -fSin;
            rxOrientation.m[8] = fCos;
            return true;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Messages and the record
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_MPHillZone::SendClientUpdate()
{
    if (!IsActive())
        return;
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, GLYNT_MPHillZone_UpdateData::SIZE, GetClassification());
    // With no message to fill, this update is dropped; the counts stay in the hill and go out with
    // a later one.
    if (!pxMessage)
        return;
    GLYNT_MPHillZone_UpdateData xData;
    xData.m_uAlpha = static_cast<u8>(m_iNumAlphaPlayers);
    xData.m_uBeta = static_cast<u8>(m_iNumBetaPlayers);
    Tevra_WriteMessageData(*pxMessage, xData);
    SendMessage(pxMessage, TEVRA_GUID_CLIENTENTITIES);
}

void GLYNT_ServerEntity_MPHillZone::WriteCreateMessage(Tevra_Guid uReceiver)
{
    GLYNT_MPHillZone_CreateData xData;
    FillZoneCreateData(xData.m_xZone);
    xData.m_uAlpha = static_cast<u8>(m_iNumAlphaPlayers);
    xData.m_uBeta = static_cast<u8>(m_iNumBetaPlayers);
    xData.m_iHillIndex = m_iHillIndex;
    xData.m_xBoxes = GetBoxes();
    // Cut before GetSize is called, so the message is made for the boxes that are really written.
    // The first MAX_BOXES are kept.
    if (xData.m_xBoxes.size() > GLYNT_MPHillZone_CreateData::MAX_BOXES)
        xData.m_xBoxes.resize(GLYNT_MPHillZone_CreateData::MAX_BOXES);
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_CLIENTCREATE, xData.GetSize(), GetClassification());
    if (!pxMessage)
        return;
    Tevra_WriteMessageData(*pxMessage, xData);
    // The hill index and the boxes are not among the data SendClientUpdate fills in, so a lost
    // create message would not be made good by later updates.
    pxMessage->SetGuaranteed(true);
    TEVRA_ASSERT(uReceiver != TEVRA_GUID_UNREGISTERED,
                 "sending guaranteed creation message to multiple clients - possible bandwidth wastage");
    SendToClientEntities(pxMessage, uReceiver);
}

u32 GLYNT_ServerEntity_MPHillZone::GetChunkBufferSize() const
{
    // Five fields of 4 bytes precede the zone record: version, two counts, index and hill value.
    // Keep this in step with WriteChunkBuffer.
    return 20 + GetZoneRecordSize();
}

void GLYNT_ServerEntity_MPHillZone::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    rxCursor << CURRENT_VERSION << m_iNumAlphaPlayers << m_iNumBetaPlayers << CountHillsBefore() << m_fHillValue;
    WriteZoneRecord(rxCursor);
}

void GLYNT_ServerEntity_MPHillZone::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    u32 uVersion = 0;
    rxCursor >> uVersion;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    if (!Tevra_InputRefusal::Verify(uVersion <= CURRENT_VERSION, "unrecognised chunk buffer version. (%u)",
                                    static_cast<unsigned>(uVersion)))
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    // What an older record does not supply: no players, the index given by the constructor and the
    // old hill value.
    s32 iAlpha = 0;
    s32 iBeta = 0;
    s32 iIndex = m_iHillIndex;
    f32 fValue = OLD_HILL_VALUE;
    if (uVersion == CURRENT_VERSION)
        rxCursor >> iAlpha >> iBeta >> iIndex >> fValue;
    else
    {
        u32 uIgnored = 0;
        // Older fields are read and thrown away so that the cursor stands at the zone record: 3 of
        // them in version 0 (16 bytes with the version), 5 in the later old ones (24 bytes).
        for (u32 u = uVersion == 0 ? 3 : 5; u > 0; --u)
            rxCursor >> uIgnored;
    }
    if (Tevra_EntityRecord::IsRefused(rxCursor) || !ReadZoneRecord(rxCursor))
        return;
    // The members change only after both parts of the record have been read, and SetModel comes
    // last because the skin follows the counts just stored.
    m_iNumAlphaPlayers = iAlpha;
    m_iNumBetaPlayers = iBeta;
    m_iHillIndex = iIndex;
    m_fHillValue = fValue;
    SetModel();
}
