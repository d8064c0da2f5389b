/*
 * Deals damage to the players and NPCs found in two kinds of volume. The damage volume looks on
 * certain frames and tests a victim's position; the multi damage volume normally looks on a timer
 * and tests the victim's body box. Both take lists of guids from GLYNT_Hazard, look each one up
 * again and apply a record built by MakeRecord. Their saved forms differ in where the version word
 * stands: before the engine's data in the first, after it in the second.
 */
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_DamageVolume.h"

#include "Game/Independent/Entity/Intangible/GLYNT_Hazard.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

#include <vector>

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_DamageVolume
// ---------------------------------------------------------------------------------------------------------------
GLYNT_ServerEntity_DamageVolume::GLYNT_ServerEntity_DamageVolume(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_DamageVolume), Tevra_ServerEntity_DamageVolume(uGuid)
{
    // During construction this call runs this class's own version, which takes the version word
    // first and then the engine's data.
    ReadChunkBuffer(rxRecord);
}

// Used by both kinds of volume. The volume itself is named as the attacker, while the origin is
// the victim's own position, so the record gives no direction the damage came from.
GLYNT_DamageRecord GLYNT_ServerEntity_DamageVolume::MakeRecord(f32 fAmount, Tevra_Guid uVolume,
                                                               const Tevra_Vector_3& xVictim)
{
    GLYNT_DamageRecord xRecord;
    xRecord.m_fAmount = fAmount;
    xRecord.m_iHitLocation = GLYNT_HIT_LOCATION_NONE;
    xRecord.m_iHitDetail = -1;
    xRecord.m_xOrigin = xVictim;
    xRecord.m_uAttacker = uVolume;
    xRecord.m_uDamageType = GLYNT_DAMAGE_TYPE_ENVIRONMENT;
    xRecord.m_uSubType = 0;
    xRecord.m_uWeaponType = GLYNT_Hazard::WEAPON_NONE;
    return xRecord;
}

void GLYNT_ServerEntity_DamageVolume::Update()
{
    if (IsDestroyPending() || !IsEnabled())
        return;
    // Passes only when the masked bits of the frame count equal those of the guid, so volumes
    // whose guids differ in these bits work on different frames. Were the mask 3, a guid ending in
    // binary 10 would act on frames 2, 6 and 10.
    if (((Tevra_Timers::GetFrameCount() ^ GetGuid()) & FRAME_PHASE_MASK) != 0)
        return;
    // This is the amount for one look. Frame time plays no part, so the damage per second follows
    // the frame rate.
    const f32 fAmount = GetDamage() * DAMAGE_SCALE;
    std::vector<Tevra_Guid> xVictims;
    if (GetListBits() & TARGET_PLAYERS)
    {
        GLYNT_Hazard::GetPlayers(xVictims);
        for (Tevra_Guid uGuid : xVictims)
        {
            // The list holds guids, not pointers, and each is looked up just before use, so an
            // entity that can no longer be found is skipped.
            GLYNT_ServerEntity_PhysicalObject* pxPlayer = GLYNT_Hazard::Find(uGuid);
            if (!pxPlayer || !Contains(pxPlayer->GetPosition()) || !GLYNT_Hazard::IsPlaced(*pxPlayer))
                continue;
            GLYNT_Hazard::NoteFired("damagevolume", GetGuid());
            pxPlayer->ApplyDamage(MakeRecord(fAmount, GetGuid(), pxPlayer->GetPosition()));
        }
    }
    // Not an alternative to the players' bit: with both bits set, one look hurts both groups. NPCs
    // need not pass the placed test.
    if (GetListBits() & TARGET_NPCS)
    {
        GLYNT_Hazard::GetNPCs(xVictims);
        for (Tevra_Guid uGuid : xVictims)
        {
            GLYNT_ServerEntity_PhysicalObject* pxNPC = GLYNT_Hazard::Find(uGuid);
            if (!pxNPC || !Contains(pxNPC->GetPosition()))
                continue;
            GLYNT_Hazard::NoteFired("damagevolume", GetGuid());
            pxNPC->ApplyDamage(MakeRecord(fAmount, GetGuid(), pxNPC->GetPosition()));
        }
    }
}

void GLYNT_ServerEntity_DamageVolume::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    u32 uVersion = 0;
    rxCursor >> uVersion;
    // A stream already refused passes this check whatever its version word reads as, so an earlier
    // refusal is not reported again as a wrong version.
    Tevra_InputRefusal::Verify(uVersion == CURRENT_VERSION || Tevra_EntityRecord::IsRefused(rxCursor),
                               "GLYNT_ServerEntity_DamageVolume - wrong chunk version (%u)",
                               static_cast<unsigned>(uVersion));
    Tevra_ServerEntity_DamageVolume::ReadChunkBuffer(rxCursor);
}

void GLYNT_ServerEntity_DamageVolume::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    // The version has to come first because ReadChunkBuffer takes it before the engine's data.
    rxCursor << CURRENT_VERSION;
    Tevra_ServerEntity_DamageVolume::WriteChunkBuffer(rxCursor);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_MultiDamageVolume
// ---------------------------------------------------------------------------------------------------------------
GLYNT_ServerEntity_MultiDamageVolume::GLYNT_ServerEntity_MultiDamageVolume(Tevra_Guid uGuid,
                                                                           Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_MultiDamageVolume),
      Tevra_ServerEntity_MultiDamageVolume(uGuid, rxRecord)
{
    // The game's version word follows the engine's record; nothing reads it.
    if (!Tevra_EntityRecord::IsRefused(rxRecord) && Tevra_EntityRecord::GetBytesLeft(rxRecord) >= 4)
        rxRecord.Skip(4);
}

bool GLYNT_ServerEntity_MultiDamageVolume::Meets(GLYNT_ServerEntity_PhysicalObject& rxVictim)
{
    // A victim with a body is met as soon as its world box meets the volume, even if its position
    // is still outside.
    if (const Tevra_Dynamic_Object* pxBody = rxVictim.GetDynamicsBlock())
        return IntersectsBox(pxBody->GetWorldBox());
    const Tevra_Vector_3 xPosition = rxVictim.GetPosition();
    // Without a body the victim becomes a box of no size, with lowest and highest value equal on
    // each axis, so the same box test serves as a point test.
    return IntersectsBox(Tevra_BoundingBox(xPosition.x, xPosition.x, xPosition.y, xPosition.y, xPosition.z,
                                           xPosition.z));
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_MultiDamageVolume::ApplyDamage
//   An instant-death volume for players looks five times a second, so nobody runs through it between two looks.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_MultiDamageVolume::ApplyDamage()
{
    const u32 uFlags = GetFlags();
    const bool bInstantDeath = (uFlags & FLAG_INSTANT_DEATH) != 0;
    // With this flag set the timer is left out, and each call looks for victims and applies the
    // full amount.
    if (!(uFlags & FLAG_USES_DYNAMICS_WHEN_ACTIVE))
    {
        m_fIntervalTimer -= Tevra_Timers::GetGameFrameTime();
        if (m_fIntervalTimer > 0.0f)
            return;
        // The timer is set afresh, not added to, so time past zero is dropped: 0.01 left and a
        // frame of 0.03 still give a whole interval. If the volume also lists NPCs, the shorter
        // interval holds for them too; an instant-death volume for NPCs alone keeps the normal
        // one.
        m_fIntervalTimer =
            bInstantDeath && (GetListBits() & GLYNT_ServerEntity_DamageVolume::TARGET_PLAYERS) ? INSTANT_DEATH_INTERVAL
                                                                                              : INTERVAL;
    }
    // An instant-death volume ignores its own damage value. Otherwise the value is used as it is,
    // without the scale the plain damage volume applies.
    const f32 fAmount = bInstantDeath ? INSTANT_DEATH_DAMAGE : GetDamage();
    std::vector<Tevra_Guid> xVictims;
    if (GetListBits() & GLYNT_ServerEntity_DamageVolume::TARGET_PLAYERS)
    {
        GLYNT_Hazard::GetPlayers(xVictims);
        for (Tevra_Guid uGuid : xVictims)
        {
            GLYNT_ServerEntity_PhysicalObject* pxPlayer = GLYNT_Hazard::Find(uGuid);
            // The dead are passed over, so a body lying in the volume is not hit again at each
            // look. Written as not above zero, the test also skips a health that is not a number.
            if (!pxPlayer || !(pxPlayer->GetHealth() > 0.0f) || !GLYNT_Hazard::IsPlaced(*pxPlayer) || !Meets(*pxPlayer))
                continue;
            GLYNT_Hazard::NoteFired("multidamagevolume", GetGuid());
            pxPlayer->ApplyDamage(
                GLYNT_ServerEntity_DamageVolume::MakeRecord(fAmount, GetGuid(), pxPlayer->GetPosition()));
        }
    }
    if (GetListBits() & GLYNT_ServerEntity_DamageVolume::TARGET_NPCS)
    {
        GLYNT_Hazard::GetNPCs(xVictims);
        for (Tevra_Guid uGuid : xVictims)
        {
            GLYNT_ServerEntity_PhysicalObject* pxNPC = GLYNT_Hazard::Find(uGuid);
            // As for players, but without the placed test.
            if (!pxNPC || !(pxNPC->GetHealth() > 0.0f) || !Meets(*pxNPC))
                continue;
            GLYNT_Hazard::NoteFired("multidamagevolume", GetGuid());
            pxNPC->ApplyDamage(GLYNT_ServerEntity_DamageVolume::MakeRecord(fAmount, GetGuid(), pxNPC->GetPosition()));
        }
    }
}

void GLYNT_ServerEntity_MultiDamageVolume::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    Tevra_ServerEntity_MultiDamageVolume::WriteChunkBuffer(rxCursor);
    // Written after the engine's record, where the constructor skips four bytes if that many are
    // left.
    rxCursor << CURRENT_VERSION;
}
