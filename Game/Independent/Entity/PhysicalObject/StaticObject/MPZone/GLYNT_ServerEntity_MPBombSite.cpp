/*
 * Runs a bomb site on the host: a zone tied to one target object, whose destruction by a hostile
 * player's explosion is passed on for scoring. The site looks its target up by GUID and keeps a
 * copy of the target's level record, from which a level restart can build it again. A target
 * spawned by a start point is instead removed and brought back by messages to that start point.
 * Explosion damage enters through a static method that finds the site by its target and hands over
 * to DestroyTarget. Until a target is prepared, the site sends neither create message nor update.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPBombSite.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/DamageRules/GLYNT_DamageRecord.h"
#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_CreateFromRecord.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_Chunk_Entity.h"
#include "Independent/Entity/Tevra_EntityChunkFormat.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"

namespace
{
// Filled by the constructor and emptied by the destructor; the lookup by GUID, the explosion check
// and the count of intact targets depend on it.
Tevra_EntityKindList<GLYNT_ServerEntity_MPBombSite, GLYNT_MPZone::LIST_LOG2_BUCKETS> s_xServerBombSites;
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The owner and the create data
// ---------------------------------------------------------------------------------------------------------------
s32 GLYNT_MPBombSite::GetOwningTeam(u32 uGameTypeMask, s32 iGameType)
{
    switch (iGameType)
    {
    case GLYNT_GAME_TYPE_SAD: {
        // Without the bit of this game type the site is nobody's, whatever its owner bits say.
        if ((uGameTypeMask & (1u << GLYNT_GAME_TYPE_SAD)) == 0)
            return GLYNT_TEAM_NEUTRAL;
        const bool bAlpha = (uGameTypeMask & OWNER_ALPHA_BIT) != 0;
        const bool bBeta = (uGameTypeMask & OWNER_BETA_BIT) != 0;
        // Exactly one owner bit names the owner. With both or neither set the site gets the
        // deathmatch team, so it counts for neither alpha nor beta in CountIntactTargets.
        if (bAlpha != bBeta)
            return bAlpha ? GLYNT_TEAM_MP_ALPHA : GLYNT_TEAM_MP_BETA;
        return GLYNT_TEAM_DEATHMATCH;
    }
    case GLYNT_GAME_TYPE_AAD:
        // The owner bits are not read in this game type: a site that takes part is alpha's, which
        // is why beta gets a fixed count in CountIntactTargets.
        return (uGameTypeMask & (1u << GLYNT_GAME_TYPE_AAD)) != 0 ? GLYNT_TEAM_MP_ALPHA : GLYNT_TEAM_NEUTRAL;
    default:
        return GLYNT_TEAM_NEUTRAL;
    }
}

s32 GLYNT_MPBombSite::GetOwningTeam(u32 uGameTypeMask)
{
    return GetOwningTeam(uGameTypeMask, GLYNT_GameContext::GetGameTypeID());
}

void GLYNT_MPBombSite_CreateData::Write(Tevra_RecordWriter& rxWriter) const
{
    m_xZone.Write(rxWriter);
    rxWriter.WriteU32(m_uTargetGuid);
}

bool GLYNT_MPBombSite_CreateData::Read(Tevra_RecordReader& rxReader)
{
    if (!m_xZone.ReadPart(rxReader))
        return false;
    m_uTargetGuid = rxReader.ReadU32();
    // Bytes left over are refused as well as missing ones, so the data must be exactly the zone's
    // 84 bytes and the 4 of the target GUID, 88 in all.
    return !rxReader.Failed() && rxReader.IsAtEnd();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_MPBombSite
// ---------------------------------------------------------------------------------------------------------------
GLYNT_ServerEntity_MPBombSite::GLYNT_ServerEntity_MPBombSite(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, GLYNT_MPZone::GetClassificationForZoneType(GLYNT_MPZONE_TYPE_BOMBSITE)),
      Tevra_ServerEntity_StaticObject(true, uGuid), GLYNT_ServerEntity_MPZone(uGuid, GLYNT_MPZONE_TYPE_BOMBSITE)
{
    SetGameTypeMask(0);
    SetRadius(0.0f);
    // A site whose GUID is already in the list stays out of it, and m_bListed records that, so its
    // destructor does not try to remove an entry it never added.
    if (TEVRA_VERIFY(!s_xServerBombSites.GetList().FindObject(GetGuid()), "object already exists in list"))
    {
        s_xServerBombSites.Add(this);
        m_bListed = true;
    }
    UpdateActive();
}

GLYNT_ServerEntity_MPBombSite::~GLYNT_ServerEntity_MPBombSite()
{
    if (m_bListed)
        s_xServerBombSites.Remove(this);
}

Tevra_Entity_Server* GLYNT_ServerEntity_MPBombSite::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    return GLYNT_CreateFromRecord<GLYNT_ServerEntity_MPBombSite>(uGuid, rxRecord);
}

GLYNT_ServerEntity_MPBombSite* GLYNT_ServerEntity_MPBombSite::FindEntity(Tevra_Guid uGuid)
{
    return s_xServerBombSites.Find(uGuid);
}

const Tevra_HashedList<GLYNT_ServerEntity_MPBombSite>& GLYNT_ServerEntity_MPBombSite::GetList()
{
    return s_xServerBombSites.GetList();
}

void GLYNT_ServerEntity_MPBombSite::Update()
{
    // Tried again on each update until it succeeds, because the target, or the actor of its start
    // point, may not exist yet when the site is first updated.
    if (!m_bHasTarget)
        PrepareTarget();
    // Taken from a fresh lookup, so a target that went by some way other than DestroyTarget also
    // counts as destroyed, and one that is back under the same GUID counts as intact.
    m_bTargetDestroyed = GLYNT_ServerEntity_PhysicalObject::FindEntity(m_uTargetGuid) == nullptr;
    UpdateActive();
    if (IsActive())
        GLYNT_ServerEntity_MPZone::Update();
}

bool GLYNT_ServerEntity_MPBombSite::OnLevelRestart()
{
    // Zero is below the 0.01 from which the shared point test uses the sphere, so a radius from
    // the level record does not outlast a restart.
    SetRadius(0.0f);
    // Has to come before RespawnTarget, which does nothing while the site has no target.
    if (!m_bHasTarget)
        PrepareTarget();
    RespawnTarget();
    return true;
}

// The start point makes its actor again (activate) or removes it (deactivate).
void GLYNT_ServerEntity_MPBombSite::SendToStartPoint(u16 uMessageId)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, 0, GetClassification());
    if (!pxMessage)
        return;
    // Sent guaranteed because the message goes out once; if it were lost, nothing here would
    // repeat it and the actor would stay as it was.
    pxMessage->SetGuaranteed(true);
    SendMessage(pxMessage, m_uStartPointGuid);
}

// Forgets the prepared target but keeps m_uLevelTargetGuid, the level's own reference, from which
// PrepareTarget starts its next search.
void GLYNT_ServerEntity_MPBombSite::ResetTarget()
{
    m_xTargetSnapshot.clear();
    m_uTargetGuid = TEVRA_GUID_UNREGISTERED;
    m_uStartPointGuid = TEVRA_GUID_UNREGISTERED;
    m_bHasTarget = false;
    m_bTargetDestroyed = true;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_MPBombSite::PrepareTarget
//   The level's object of the target GUID, or the actor its start point has spawned; its record is kept whole.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_MPBombSite::PrepareTarget()
{
    // Cleared first, so an attempt that fails leaves m_bHasTarget false and no snapshot of an
    // earlier target.
    ResetTarget();
    GLYNT_ServerEntity_PhysicalObject* pxTarget = GLYNT_ServerEntity_PhysicalObject::FindEntity(m_uLevelTargetGuid);
    if (!pxTarget)
    {
        const GLYNT_MPZone::Hooks& rxHooks = GLYNT_MPZone::GetHooks();
        Tevra_Guid uSpawned = TEVRA_GUID_UNREGISTERED;
        // The level's GUID may name a start point instead of an object. The target is then the
        // actor it spawned, and a set m_uStartPointGuid is what later sends DestroyTarget and
        // RespawnTarget down the message path.
        if (!rxHooks.pfnFindStartPoint || !rxHooks.pfnFindStartPoint(m_uLevelTargetGuid, uSpawned))
            return false;
        m_uStartPointGuid = m_uLevelTargetGuid;
        pxTarget = GLYNT_ServerEntity_PhysicalObject::FindEntity(uSpawned);
        if (!pxTarget)
            return false;
    }
    const u32 uSize = pxTarget->GetChunkBufferSize();
    std::vector<u8> xSnapshot(uSize);
    Tevra_Chunk_MemoryStream xCursor(uSize, static_cast<void*>(xSnapshot.data()));
    pxTarget->WriteChunkBuffer(xCursor);
    // The target must write exactly as many bytes as it announced. If it announced 200 and wrote
    // 196, the snapshot would end in 4 bytes that are no part of the record, and a rebuild would
    // read from a wrong record.
    if (!TEVRA_VERIFY(!xCursor.HasFailed() && static_cast<u32>(xCursor.Tell()) == uSize, "Invalid chunk buffer"))
    {
        m_uStartPointGuid = TEVRA_GUID_UNREGISTERED;
        return false;
    }
    m_xTargetSnapshot = std::move(xSnapshot);
    m_uTargetGuid = pxTarget->GetGuid();
    // Kept beside the snapshot because the object can no longer be asked for it when RespawnTarget
    // has to build it again.
    m_usTargetClassification = pxTarget->GetClassification();
    m_bHasTarget = true;
    m_bTargetDestroyed = false;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_MPBombSite::RespawnTarget
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_MPBombSite::RespawnTarget()
{
    if (!m_bHasTarget)
        return;
    // A target that still stands is reset in place; building it again would put a second object
    // under the same GUID.
    if (GLYNT_ServerEntity_PhysicalObject* pxTarget = GLYNT_ServerEntity_PhysicalObject::FindEntity(m_uTargetGuid))
    {
        pxTarget->OnLevelRestart();
        return;
    }
    if (m_uStartPointGuid != TEVRA_GUID_UNREGISTERED)
    {
        // The start point does the work here and the snapshot is not used. The destroyed flag is
        // left as it is until the next Update looks the target up.
        SendToStartPoint(TEVRA_MSG_ACTIVATE);
        return;
    }
    // The target's level record, made again under its own GUID and classification.
    Tevra_Chunk_Header xHeader;
    xHeader.m_uType = TEVRA_CHUNK_ENTI;
    // This size counts the header bytes as well as the record: a snapshot of 300 bytes gives the
    // header bytes plus 300, while CreateEntity below is told just the 300.
    xHeader.m_iSize = static_cast<s32>(TEVRA_CHUNK_ENTI_HEADER_BYTES + m_xTargetSnapshot.size());
    xHeader.m_iVersion = 0;
    xHeader.m_iFlags = 0;
    // With its old GUID the new object is still found through m_uTargetGuid, and it matches the
    // GUID that the create message gave to the clients.
    xHeader.m_auExtension[0] = m_uTargetGuid;
    xHeader.m_auExtension[1] = Tevra_MakeEntityClassWord(m_usTargetClassification, false);
    xHeader.m_uHeaderBytes = TEVRA_CHUNK_ENTI_HEADER_BYTES;
    Tevra_Chunk_Entity::CreateEntity(xHeader, m_xTargetSnapshot.data(), static_cast<u32>(m_xTargetSnapshot.size()));
    // Success is judged by looking the object up, not by anything CreateEntity reports.
    m_bTargetDestroyed = GLYNT_ServerEntity_PhysicalObject::FindEntity(m_uTargetGuid) == nullptr;
    TEVRA_ASSERT(!m_bTargetDestroyed, "Falied to create bombsite target.");
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_MPBombSite::DestroyTarget
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_MPBombSite::DestroyTarget(Tevra_Guid uAttacker)
{
    if (m_uStartPointGuid == TEVRA_GUID_UNREGISTERED)
    {
        if (GLYNT_ServerEntity_PhysicalObject* pxTarget = GLYNT_ServerEntity_PhysicalObject::FindEntity(m_uTargetGuid))
        {
            Tevra_PlatformLogfile::DebugPrintf("Bomb site %u: target %u destroyed\n", static_cast<unsigned>(GetGuid()),
                                               static_cast<unsigned>(m_uTargetGuid));
            // Runs before the removal, while the object is still there to react to its
            // destruction.
            pxTarget->OnDestroyed();
            pxTarget->DestroyAndNotifyClients();
        }
    }
    else
        SendToStartPoint(TEVRA_MSG_DEACTIVATE);
    // Set at once, so a count taken before the next Update already leaves this target out.
    m_bTargetDestroyed = true;
    const GLYNT_MPZone::Hooks& rxHooks = GLYNT_MPZone::GetHooks();
    // The target goes in any case, but without a known attacker nobody is reported for the score.
    if (uAttacker != TEVRA_GUID_UNREGISTERED && rxHooks.pfnOnBombSiteDestroyed)
        rxHooks.pfnOnBombSiteDestroyed(GetGuid(), uAttacker);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_MPBombSite::OnExplosionDamage
//   Only the first site that watches the object is asked; it needs a hostile attacker that still lives.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_MPBombSite::OnExplosionDamage(Tevra_Guid uDamaged, const GLYNT_DamageRecord& rxRecord)
{
    // The amount is tested as a negated >= so that a NaN is turned away too; a plain < would let
    // it through. Damage before the game starts or after it ends never destroys a target.
    if (rxRecord.m_uDamageType != GLYNT_DAMAGE_TYPE_EXPLOSION ||
        (rxRecord.m_uSubType != GLYNT_MPBombSite::EXPLOSION_SATCHEL_CHARGE &&
         rxRecord.m_uSubType != GLYNT_MPBombSite::EXPLOSION_BAZOOKA_SHELL) ||
        !(rxRecord.m_fAmount >= GLYNT_MPBombSite::DESTROY_DAMAGE) || !GLYNT_GameContext::HasGameStarted() ||
        GLYNT_GameContext::HasGameEnded())
        return false;
    for (Tevra_HashedList<GLYNT_ServerEntity_MPBombSite>::Iterator xIt(&GetList(), true); !xIt.Done(); xIt.Next())
    {
        GLYNT_ServerEntity_MPBombSite* pxSite = xIt.GetCurrent();
        if (pxSite->GetTargetGuid() != uDamaged)
            continue;
        const GLYNT_ServerEntity_Actor* pxAttacker = GLYNT_ServerEntity_Actor::FindActor(rxRecord.m_uAttacker);
        // Requiring the object to exist keeps a blast that arrives after the target's removal from
        // scoring again. Any failed condition ends the search, so a later site with the same
        // target is not tried.
        if (!GLYNT_ServerEntity_PhysicalObject::FindEntity(uDamaged) || !pxSite->IsActive() || !pxAttacker ||
            !GLYNT_Teams::AreHostile(pxAttacker->GetTeam(), pxSite->GetOwningTeam()))
            return false;
        pxSite->DestroyTarget(rxRecord.m_uAttacker);
        return true;
    }
    return false;
}

// Gives 0 outside the two game types with bomb sites, and in them for any team other than alpha
// and beta.
s32 GLYNT_ServerEntity_MPBombSite::CountIntactTargets(s32 iTeam)
{
    const s32 iGameType = GLYNT_GameContext::GetGameTypeID();
    if (iGameType != GLYNT_GAME_TYPE_SAD && iGameType != GLYNT_GAME_TYPE_AAD)
        return 0;
    // No site is owned by beta in this game type, so the walk below would give 0; the fixed number
    // stands in for it.
    if (iGameType == GLYNT_GAME_TYPE_AAD && iTeam == GLYNT_TEAM_MP_BETA)
        return ATTACK_AND_DEFEND_BETA_TARGETS;
    if (iTeam != GLYNT_TEAM_MP_ALPHA && iTeam != GLYNT_TEAM_MP_BETA)
        return 0;
    s32 iCount = 0;
    for (Tevra_HashedList<GLYNT_ServerEntity_MPBombSite>::Iterator xIt(&GetList(), true); !xIt.Done(); xIt.Next())
    {
        const GLYNT_ServerEntity_MPBombSite* pxSite = xIt.GetCurrent();
        // A site that has not found its target yet is not counted. Three alpha sites, one
        // destroyed and one still without a target, give 1.
        if (pxSite->GetOwningTeam() == iTeam && pxSite->HasTarget() && !pxSite->IsTargetDestroyed())
            ++iCount;
    }
    return iCount;
}

// ---------------------------------------------------------------------------------------------------------------
// Messages and the record
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_MPBombSite::SendClientUpdate()
{
    if (!m_bHasTarget || !IsActive())
        return;
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, 0, GetClassification());
    if (!pxMessage)
        return;
    // Goes out without any fields of its own; the target's GUID travels in the create message.
    SendMessage(pxMessage, TEVRA_GUID_CLIENTENTITIES);
}

void GLYNT_ServerEntity_MPBombSite::WriteCreateMessage(Tevra_Guid uReceiver)
{
    // Without a prepared target there is no GUID to send, so the receiver hears nothing of the
    // site from this call.
    if (!m_bHasTarget)
        return;
    GLYNT_MPBombSite_CreateData xData;
    FillZoneCreateData(xData.m_xZone);
    xData.m_uTargetGuid = m_uTargetGuid;
    SendCreateRecord(xData, uReceiver);
}

u32 GLYNT_ServerEntity_MPBombSite::GetChunkBufferSize() const
{
    // The 12 bytes are the three words ahead of the zone part: version, target GUID and reserved
    // word. A zone part of 200 bytes gives 212. The sum must follow any change to
    // WriteChunkBuffer.
    return 12 + GetZoneRecordSize();
}

void GLYNT_ServerEntity_MPBombSite::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    // The level's GUID is written, not m_uTargetGuid, because with a start point the latter is the
    // spawned actor and the record has to go on naming the start point.
    rxCursor << CURRENT_VERSION << m_uLevelTargetGuid << m_uReserved;
    WriteZoneRecord(rxCursor);
}

void GLYNT_ServerEntity_MPBombSite::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    u32 uVersion = 0;
    rxCursor >> uVersion;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    // Only the current version is taken here, while the zone part that follows also accepts its
    // own version 0.
    if (!Tevra_InputRefusal::Verify(uVersion == CURRENT_VERSION, "unrecognised chunk buffer version. (%u)",
                                    static_cast<unsigned>(uVersion)))
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    // Read into locals and stored after the zone part has been read too, so a refused record
    // leaves the site's level target as it was.
    Tevra_Guid uTarget = TEVRA_GUID_UNREGISTERED;
    u32 uReserved = 0;
    rxCursor >> uTarget >> uReserved;
    if (Tevra_EntityRecord::IsRefused(rxCursor) || !ReadZoneRecord(rxCursor))
        return;
    m_uLevelTargetGuid = uTarget;
    m_uReserved = uReserved;
}
