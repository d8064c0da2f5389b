/*
 * Fires bullet weapons: it picks the rounds for the current fire mode, bends each round's
 * direction by spread, traces it through the world and buffers the hits for sending. Attack leads
 * to FireVolley, which calls FireRound once per round and then adds recoil to the inventory's
 * spread. Each trace leaves its results in Tevra_LOS_Penetration, shared by all guns, so they must
 * be copied out before the next trace. A frame-wide round count, also shared, thins out NPC fire.
 * The sniper rifle replaces the state machine to add a bolt cycle, while the twin gun replaces
 * Attack to choose between two muzzles.
 */
#include "Game/Independent/Inventory/GLYNT_Weapon_BulletFiringGun.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_LOS_Penetration.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Inventory/GLYNT_Attack_Data.h"
#include "Game/Independent/Inventory/GLYNT_ControlledInventory_System.h"
#include "Game/Independent/Inventory/GLYNT_Weapon_Availability.h"
#include "Independent/Core/Tevra_LOS_Penetration.h"
#include "Independent/Core/Tevra_MathsRandom.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_NetTransport_System.h"

#include <cmath>

namespace
{
// Counts the rounds traced since ResetFrameRoundCount, for players and NPCs together. Without a
// reset each frame, NPC fire would stay throttled once three rounds had been traced.
u32 s_uFrameRounds = 0;
// Rounds of NPCs beyond the third of a frame: every other one is traced (the flag alternates per frame, shared).
bool s_bSkipNext = false;
constexpr u32 UNTHROTTLED_ROUNDS = 3;
// Bone numbers from here up mark pieces of broken objects rather than bones of an entity.
constexpr s32 FRAGMENT_BONE_BASE = 1000000;

// A hit copied out of the shared trace results, so that it outlives the second trace TryAimAssist
// may run.
struct PendingHit
{
    GLYNT_Attack_Hit xHit;
    bool bFirst;
};

// The hits of the last penetration test as records, in distance order.
u32 CollectHits(GLYNT_Weapon& rxWeapon, const Tevra_Vector_3& xStart, const Tevra_Vector_3& xDirection, f32 fRange,
                PendingHit* pxOut)
{
    const u32 uHits = Tevra_LOS_Penetration::GetNumberOfHits();
    // A round that hits nothing still yields one record, placed at the end of the range with
    // entity 0, so the shot is still buffered.
    if (uHits == 0)
    {
        PendingHit& rxMiss = pxOut[0];
        rxMiss.xHit = GLYNT_Attack_Hit();
        rxMiss.xHit.m_xNormal = {0.0f, -1.0f, 0.0f};
        rxMiss.xHit.m_xPosition = xStart + xDirection * fRange;
        rxMiss.xHit.m_uHitEntity = 0;
        rxMiss.xHit.m_fDamageFactor = 1.0f;
        rxMiss.xHit.m_iHitBoneID = 0;
        rxMiss.xHit.m_bHasSourcePosition = true;
        rxMiss.xHit.m_xSourcePosition = xStart;
        rxMiss.bFirst = true;
        return 1;
    }
    GLYNT_Inventory_Owner* pxOwner = rxWeapon.GetInventory() ? &rxWeapon.GetInventory()->GetOwnerInterface() : nullptr;
    u32 uCount = 0;
    // The limit on uCount protects pxOut, which must have room for MAX_HITS records.
    for (u32 u = 0; u < uHits && uCount < Tevra_LOS_Penetration::MAX_HITS; ++u)
    {
        const Tevra_LOS_Result* pxResult = Tevra_LOS_Penetration::GetHit(static_cast<s32>(u));
        if (!TEVRA_VERIFY(pxResult, "Null LOS output data"))
            continue;
        TEVRA_ASSERT(pxResult->m_bLevelHit || pxResult->m_uEntity, "LOS result didn't hit anything!");
        GLYNT_Attack_Hit xHit;
        const s32 iMaterial = GLYNT_LOS_Penetration::GetMaterialType(pxResult->m_uMaterial);
        const s32 iMaterialType = iMaterial >= 0 && iMaterial < GLYNT_LOS_Penetration::NUM_MATERIAL_TYPES ? iMaterial : 0;
        if (pxResult->m_bLevelHit || pxResult->m_uEntity == 0)
        {
            // For a hit on the level the bone field carries the material type instead, with 0 for
            // a material outside the known range. The unregistered GUID tells this apart from
            // entity 0.
            xHit.m_uHitEntity = TEVRA_GUID_UNREGISTERED;
            xHit.m_iHitBoneID = iMaterialType;
        }
        else if (pxResult->m_iBone >= FRAGMENT_BONE_BASE)
        {
            // A piece of a broken object: nothing on the server to damage.
            xHit.m_uHitEntity = 0;
            xHit.m_iHitBoneID = iMaterialType;
        }
        else if (pxOwner && pxOwner->PushCorpse(pxResult->m_uEntity, pxResult->m_iBone, xDirection))
        {
            // When PushCorpse returns true the record names no entity, so it carries no damage
            // target. Fragments were sorted out above, so their large bone numbers are not passed
            // to it.
            xHit.m_uHitEntity = 0;
            xHit.m_iHitBoneID = 0;
        }
        else
        {
            xHit.m_uHitEntity = pxResult->m_uEntity;
            // An entity hit without a usable bone falls back to the material type, as level hits
            // do.
            if (pxResult->m_iBone >= 0 && pxResult->m_iBone < GLYNT_Attack_Hit::NUM_BONES)
            {
                TEVRA_ASSERT(std::fabs(pxResult->m_xNormal.MagnitudeSquared() - 1.0f) < 0.01f, "Normal not calculated");
                xHit.m_iHitBoneID = pxResult->m_iBone;
                const s32 iAttachment = pxResult->m_iAttachment;
                xHit.m_iHitAttachmentID =
                    iAttachment >= 0 && iAttachment < GLYNT_Attack_Hit::NUM_ATTACHMENTS ? iAttachment : 0;
            }
            else
            {
                xHit.m_iHitBoneID = iMaterialType;
            }
        }
        // The weight asked for is that of everything in front of this hit. For the first hit the
        // index is -1, but GetDamageFactor ignores the weight when uHit is 0.
        xHit.m_fDamageFactor = GLYNT_Weapon_BulletFiringGun::GetDamageFactor(
            u, Tevra_LOS_Penetration::GetCumulativeWeight(static_cast<s32>(u) - 1));
        Tevra_Vector_3 xNormal = pxResult->m_xNormal;
        // Written as a negated "less than" so that a NaN normal also fails the test and is
        // replaced by the direction facing back along the shot.
        if (!(std::fabs(xNormal.MagnitudeSquared() - 1.0f) < 0.01f))
            xNormal = xDirection * -1.0f;
        xHit.m_xNormal = xNormal;
        // The distance is measured along the ray, so xDirection must have unit length for this
        // point to be right.
        xHit.m_xPosition = xStart + xDirection * pxResult->m_fDistance;
        xHit.m_bHasSourcePosition = true;
        xHit.m_xSourcePosition = xStart;
        // The server checks a reported hit on an entity against where it has that entity, so the record carries
        // where this machine saw it.
        xHit.m_bHasEntityPosition =
            xHit.m_uHitEntity != 0 && xHit.m_uHitEntity != TEVRA_GUID_UNREGISTERED &&
            GLYNT_Attack_Entities::Get().GetRelativeBase(xHit.m_uHitEntity, xHit.m_xEntityPosition);
        pxOut[uCount].xHit = xHit;
        // Tested on uCount rather than u, so if a null result is skipped the first stored record
        // still gets the flag.
        pxOut[uCount].bFirst = uCount == 0;
        ++uCount;
    }
    return uCount;
}

void RunTest(GLYNT_Weapon& rxWeapon, const Tevra_Vector_3& xStart, const Tevra_Vector_3& xDirection, f32 fRange,
             const Tevra_LOS_Penetration_Material& rxProfile)
{
    // The results are not returned: callers read them through the static getters of
    // Tevra_LOS_Penetration, before another test replaces them.
    Tevra_LOS_Query xQuery;
    xQuery.SetWithDistance(xStart, xDirection, rxWeapon.GetOwnerGuid(), fRange);
    Tevra_LOS_Penetration::Test(&xQuery, rxProfile);
}

} // namespace

// The factor on the holder's recoil (bSpread false) or base spread (true): the accuracy modifier for players; for
// a friendly server NPC its AI modifier (campaign games only), else 1.
f32 GLYNT_Weapon_BulletFiringGun::GetAccuracyFactor(const GLYNT_Weapon& rxWeapon, bool bSpread)
{
    if (rxWeapon.IsPlayerOwner())
        return GLYNT_Weapon_Availability::GetPlayerAccuracyModifier();
    const GLYNT_ControlledInventory_System* pxInventory = rxWeapon.GetInventory();
    if (pxInventory && pxInventory->GetOwnerInterface().IsServerNPC() &&
        pxInventory->GetOwnerInterface().GetTeam() == GLYNT_TEAM_USARMY)
    {
        // Asking for the campaign first keeps GetAIModifier from reporting a failure in other
        // games. With fAI = 0.5 the spread factor is 1 and the recoil factor 0.75; with fAI = 0
        // they are 1.5 and 1.
        const f32 fAI = GLYNT_GameContext::GetIsCampaign() ? GLYNT_Weapon_Availability::GetAIModifier() : 0.0f;
        return bSpread ? 1.5f - fAI : 1.0f - 0.5f * fAI;
    }
    return 1.0f;
}

// ---------------------------------------------------------------------------------------------------------------
// Construction and fire modes
// ---------------------------------------------------------------------------------------------------------------
GLYNT_Weapon_BulletFiringGun::GLYNT_Weapon_BulletFiringGun(GLYNT_Weapon_Type eType,
                                                           GLYNT_ControlledInventory_System* pxInventory,
                                                           s32 iLoadedAmmo)
    : GLYNT_Weapon(eType, pxInventory, 0)
{
    // A gun without fire properties gets a magazine of 0, so it starts empty whatever iLoadedAmmo
    // says. A negative iLoadedAmmo asks for a full magazine, while 0 is kept as an empty gun.
    const u32 uMagazine = m_pxProperties && m_pxProperties->m_pxFireProperties
                              ? m_pxProperties->m_pxFireProperties->m_uMagazineSize
                              : 0;
    // The loaded rounds are the host's (a collection, a pick-up, a snapshot): more than a magazine is reported
    // and a full magazine taken.
    if (iLoadedAmmo < 0)
        m_uLoadedAmmo = uMagazine;
    else if (static_cast<u32>(iLoadedAmmo) <= uMagazine)
        m_uLoadedAmmo = static_cast<u32>(iLoadedAmmo);
    else
    {
        Tevra_NetTransport_System::LogRemote("weapon: Tried to load too much ammo (%d of %u)",
                                             static_cast<int>(iLoadedAmmo), static_cast<unsigned>(uMagazine));
        m_uLoadedAmmo = uMagazine;
    }
    m_uNumHeld = 1;
    // WeaponAction moves on from this mode to the next one the gun offers. A gun offering only
    // SINGLE wraps round to it; one that also offers another mode starts in the other.
    m_eCurrentFireMode = GLYNT_WEAPON_FIREMODE_SINGLE;
    WeaponAction();
}

// Steps to the next fire mode whose bit is set in the gun's mask, wrapping at the end. With mask
// 0x6, mode 1 goes to mode 2, and mode 2 wraps round past the unset bits to mode 1.
void GLYNT_Weapon_BulletFiringGun::WeaponAction()
{
    if (!TEVRA_VERIFY(m_pxProperties && m_pxProperties->m_pxFireProperties,
                      "m_pxProperties && m_pxProperties->m_pxFireProperties"))
        return;
    const u32 uModes = m_pxProperties->m_pxFireProperties->m_uAvailableFireModes;
    if (!TEVRA_VERIFY(uModes, "No valid fire modes for this gun"))
        return;
    const s32 eOld = m_eCurrentFireMode;
    for (u32 u = 0; u < NUM_GLYNT_WEAPON_FIREMODE; ++u)
    {
        m_eCurrentFireMode = (m_eCurrentFireMode + 1) % NUM_GLYNT_WEAPON_FIREMODE;
        if (uModes & (1u << m_eCurrentFireMode))
            break;
    }
    // The search came back to where it began, so there is no other mode and the spread selection
    // must not flip.
    if (m_eCurrentFireMode == eOld)
        return;
    m_bModeSelection = !m_bModeSelection;
    // For masks with modes 0 and 1, or 1 and 2, the selection is computed from the spreads and
    // replaces the toggle above. Other masks keep the plain toggle.
    if (uModes == 0x3u || uModes == 0x6u)
    {
        // The single-shot mode always uses the smaller of the two base spreads.
        const GLYNT_Weapon_AccuracyProperties& rxAccuracy = *m_pxProperties->m_pxAccuracyProperties;
        // If m_fSpreadB is the larger, mode 1 gives false and the other mode true; otherwise the
        // two are swapped.
        m_bModeSelection = (rxAccuracy.m_fSpreadB > rxAccuracy.m_fSpreadA) != (m_eCurrentFireMode == 1);
    }
}

// Goes through WeaponAction instead of assigning the mode, so that m_bModeSelection follows along.
// If the gun does not offer eMode, both values are put back as they were.
void GLYNT_Weapon_BulletFiringGun::SetFireMode(s32 eMode)
{
    const s32 eOld = m_eCurrentFireMode;
    const bool bOldSelection = m_bModeSelection;
    for (u32 u = 0; u < NUM_GLYNT_WEAPON_FIREMODE && m_eCurrentFireMode != eMode; ++u)
        WeaponAction();
    if (m_eCurrentFireMode != eMode)
    {
        m_eCurrentFireMode = eOld;
        m_bModeSelection = bOldSelection;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Attack
// ---------------------------------------------------------------------------------------------------------------
u32 GLYNT_Weapon_BulletFiringGun::Attack(const GLYNT_WeaponControlData& xControl, bool bPrimary)
{
    if (!bPrimary)
    {
        if (m_pxProperties && m_pxProperties->m_pxFireProperties &&
            m_pxProperties->m_pxFireProperties->m_bHasSecondaryFire)
            Launch(xControl, m_eType, false, 0.02f, 0.05f, 0.8f, 50.0f, GetProjectileTarget(xControl));
        // The return value counts rounds taken from the magazine, which the sniper rifle's
        // UpdateState subtracts from m_uLoadedAmmo. A secondary launch takes none.
        return 0;
    }
    // Now and then a soldier's AK47 jams: the shot is lost while he clears it.
    if (((Tevra_Random::Next() >> 1) % JAM_ODDS) == 0 && m_eType == GLYNT_WEAPON_AK47 && m_pxParentInventory &&
        m_pxParentInventory->GetOwnerInterface().IsServerNPC() &&
        m_pxParentInventory->GetOwnerInterface().StartWeaponJam())
        return 0;
    // True when the pressed bit is set, alone or together with the other low bit. That other bit
    // on its own does not count as a new press.
    const bool bFreshPress = (xControl.m_uFlags & 3) == GLYNT_WeaponControlData::PRIMARY_PRESSED ||
                             (xControl.m_uFlags & 3) == 3;
    // Burst and single fire need a fresh press, so a held trigger gives nothing more. Automatic
    // and shotgun modes make no such check here.
    switch (m_eCurrentFireMode)
    {
    case GLYNT_WEAPON_FIREMODE_BURST:
        if (!bFreshPress)
            return 0;
        return FireVolley(xControl, m_uLoadedAmmo < BURST_ROUNDS ? m_uLoadedAmmo : BURST_ROUNDS);
    case GLYNT_WEAPON_FIREMODE_SINGLE: return bFreshPress ? FireVolley(xControl, 1) : 0;
    // Heat is raised in FireVolley for the fifty-cal; above the limit the trigger yields no
    // rounds.
    case GLYNT_WEAPON_FIREMODE_AUTOMATIC: return m_fHeat <= MAX_AUTOMATIC_HEAT ? FireVolley(xControl, 1) : 0;
    case GLYNT_WEAPON_FIREMODE_SHOTGUN: return FireVolley(xControl, SHOTGUN_PELLETS);
    default: TEVRA_FAIL("Invalid weapon fire mode"); return 0;
    }
}

u32 GLYNT_Weapon_BulletFiringGun::FireVolley(const GLYNT_WeaponControlData& xControl, u32 uRounds)
{
    for (u32 u = 0; u < uRounds; ++u)
        FireRound(xControl, uRounds > 1, xControl.m_xEyePosition, xControl.m_xAimDirection);
    if (m_pxParentInventory && m_pxProperties)
    {
        // Recoil is added after the loop, so all rounds of a volley are aimed with the spread from
        // before it. For example, a factor of 0.5, a recoil of 2 and 3 rounds add 0.3.
        const f32 fModifier = GetAccuracyFactor(*this, false);
        m_pxParentInventory->AddSpread(fModifier * m_pxProperties->m_pxAccuracyProperties->m_fRecoilPerRound *
                                       static_cast<f32>(uRounds) * 0.1f);
    }
    if (m_eType == GLYNT_WEAPON_FIFTYCAL)
    {
        // Heat climbs faster once it is above 0.8: from 0.79 one volley leads to 0.822 and the
        // next, without cooling, to 0.862.
        m_fHeat += m_fHeat > 0.8f ? 0.04f : 0.032f;
        m_fHeatTimeStamp = Tevra_Timers::GetGameTime();
    }
    // Rounds that FireRound skipped for an NPC are included, so throttling saves traces without
    // changing recoil or the reported round count.
    return uRounds;
}

void GLYNT_Weapon_BulletFiringGun::FireRound(const GLYNT_WeaponControlData& xControl, bool bDelay,
                                             const Tevra_Vector_3& xEye, const Tevra_Vector_3& xAim)
{
    // NPCs beyond the frame's first rounds trace only every other round.
    const bool bNPC = m_pxParentInventory && m_pxParentInventory->GetOwnerInterface().IsServerNPC();
    // Player rounds raise the count but are never skipped themselves. If two players and one NPC
    // have each had a round traced this frame, the next NPC round already falls under the
    // alternation.
    if (bNPC && s_uFrameRounds >= UNTHROTTLED_ROUNDS)
    {
        // The flag flips before it is tested, so starting from false the first throttled round is
        // skipped and the next one traced. A skipped round does not raise the frame count.
        s_bSkipNext = !s_bSkipNext;
        if (s_bSkipNext)
            return;
    }
    ++s_uFrameRounds;

    if (IsPlayerOwner())
        TEVRA_ASSERT(std::fabs(xAim.MagnitudeSquared() - 1.0f) < 0.01f, "Input direction not normalised");
    const Tevra_Vector_3 xDirection = GetRoundDirection(xControl, xEye, xAim);

    GLYNT_Attack_Data xWord;
    xWord.SetWeaponUsed(m_eType);
    xWord.SetPrimaryFire(IsPrimaryFire());
    xWord.SetDelayBetweenShots(bDelay);
    xWord.SetRoundsUsed(1);
    xWord.SetAttacksMade(1);
    xWord.SetAppendedDataType(GLYNT_ATTACKUPDATE_APPENDEDDATA_HITS);

    const f32 fRange = m_pxProperties->m_pxBulletProperties ? m_pxProperties->m_pxBulletProperties->m_fRange : 0.0f;
    RunTest(*this, xEye, xDirection, fRange, GLYNT_LOS_Penetration::GetPenetrationProfile(m_eType));
    PendingHit axHits[Tevra_LOS_Penetration::MAX_HITS];
    // The hits must be copied now: TryAimAssist first reads the results of this trace and may then
    // replace them with its own.
    const u32 uHits = CollectHits(*this, xEye, xDirection, fRange, axHits);
    // On success the assisted hit has been buffered in place of this round's own hits, which are
    // dropped.
    if (TryAimAssist(xControl, xWord, xEye, xAim))
        return;
    for (u32 u = 0; u < uHits; ++u)
        GLYNT_Inventory_Messages::BufferHit(*this, xWord, axHits[u].xHit, xControl.m_uTarget, axHits[u].bFirst);
}

// Traces and buffers one shot in a direction the caller has already settled. Unlike FireRound it
// adds no spread, no aim assist and no NPC throttling, and it leaves the frame count alone.
void GLYNT_Weapon_BulletFiringGun::TraceAndBuffer(GLYNT_Weapon& rxWeapon, const GLYNT_WeaponControlData& xControl,
                                                  const GLYNT_Attack_Data& xWord, const Tevra_Vector_3& xStart,
                                                  const Tevra_Vector_3& xDirection, f32 fRange,
                                                  const Tevra_LOS_Penetration_Material& rxProfile)
{
    RunTest(rxWeapon, xStart, xDirection, fRange, rxProfile);
    PendingHit axHits[Tevra_LOS_Penetration::MAX_HITS];
    const u32 uHits = CollectHits(rxWeapon, xStart, xDirection, fRange, axHits);
    for (u32 u = 0; u < uHits; ++u)
        GLYNT_Inventory_Messages::BufferHit(rxWeapon, xWord, axHits[u].xHit, xControl.m_uTarget, axHits[u].bFirst);
}

// The first thing hit takes full damage. Anything behind it loses the weight already passed
// through: 0.3 leaves 0.7, unless the cap is lower, and 1.2 leaves 0 rather than a negative
// factor.
f32 GLYNT_Weapon_BulletFiringGun::GetDamageFactor(u32 uHit, f32 fWeightBefore)
{
    if (uHit == 0)
        return 1.0f;
    const f32 fFactor = 1.0f - fWeightBefore;
    return fFactor < MAX_DAMAGE_FACTOR_BEHIND ? (fFactor > 0.0f ? fFactor : 0.0f) : MAX_DAMAGE_FACTOR_BEHIND;
}

void GLYNT_Weapon_BulletFiringGun::ResetFrameRoundCount()
{
    s_uFrameRounds = 0;
}

u32 GLYNT_Weapon_BulletFiringGun::GetFrameRoundCount()
{
    return s_uFrameRounds;
}

Tevra_Vector_3 GLYNT_Weapon_BulletFiringGun::GetRoundDirection(const GLYNT_WeaponControlData& xControl,
                                                               const Tevra_Vector_3& xEye,
                                                               const Tevra_Vector_3& xAim) const
{
    const f32 fSpread = m_pxParentInventory ? m_pxParentInventory->GetSpread() : 0.0f;
    // A spread of 5 gives 0.1, or 0.2 for the fifty-cal. All cone angles and the hit odds below
    // scale with this value.
    const f32 fS = fSpread * 0.02f * (m_eType == GLYNT_WEAPON_FIFTYCAL ? 2.0f : 1.0f);

    Tevra_Vector_3 xPosition;
    f32 fDiagonal = 0.0f, fExtentX = 0.0f, fExtentZ = 0.0f, fHeight = 0.0f;
    const bool bTarget = xControl.m_uTarget != TEVRA_GUID_UNREGISTERED && m_pxParentInventory &&
                         m_pxParentInventory->GetOwnerInterface().GetTargetInfo(xControl.m_uTarget, xPosition,
                                                                                fDiagonal, fExtentX, fExtentZ, fHeight);
    if (!bTarget)
    {
        // A player's shot: most rounds land in the outer ring of the cone.
        const f32 fAngle = Tevra_Random::GetFloat() < 0.2832f ? Tevra_Random::GetFloatInRange(0.2f * fS, 0.93f * fS)
                                                               : Tevra_Random::GetFloatInRange(0.93f * fS, 1.93f * fS);
        // With fS = 0.1, about 28% of rounds deviate by 0.02 to 0.093 and the rest by 0.093 to
        // 0.193.
        return Tevra_Maths::RandomDirectionInCone(xAim, fAngle, 0.0f);
    }

    // A shot at a target: the firer turns its aim onto the target, then hits or misses by the odds, then a small
    // cone. (Its aim may lag its body by a frame or more, or not follow it at all, so a hit never keeps it.)
    Tevra_Vector_3 xToTarget = xPosition - xEye;
    const f32 fDistance = xToTarget.Magnitude();
    // When the eye is exactly at the target there is no line to follow, so the given aim is kept
    // and the division by zero avoided.
    const Tevra_Vector_3 xAimed = fDistance > 0.0f ? xToTarget * (1.0f / fDistance) : xAim;
    // For example, a diagonal of 2, fS = 0.02 and a distance of 40 give 0.2 + 1 - 0.1 - 0.5 = 0.6.
    // At distance 10 the same target gives 1.225 with the close-range bonus, which the clamp cuts
    // to 0.95.
    f32 fChance = 0.1f * fDiagonal + 1.0f - 5.0f * fS;
    fChance -= 0.0125f * fDistance;
    if (fDistance < 15.0f)
        fChance += 0.25f;
    // One whole step of m_iNPCSkill shifts the odds by 1.0, so higher values mean fewer hits:
    // 1.225 becomes 0.225 with a value of 1.
    fChance -= static_cast<f32>(xControl.m_iNPCSkill);
    // Neither a hit nor a miss is ever certain: the odds stay between 5% and 95%.
    fChance = fChance < 0.05f ? 0.05f : (fChance > 0.95f ? 0.95f : fChance);
    Tevra_Vector_3 xDirection = xAimed;
    if (!(Tevra_Random::GetFloat() < fChance))
    {
        // Beside the target: across the line of fire, to a random side, and up or down within its height.
        Tevra_Vector_3 xSide(xToTarget.z, 0.0f, -xToTarget.x);
        xSide.Normalise();
        // The side is flipped unless both tested bits are 0, which is three of the four
        // combinations.
        if ((Tevra_Random::Next() & 6) != 0)
            xSide = xSide * -1.0f;
        // Extents of 1 and 0.6 put the point 0.8 to the side of the target's position, and a
        // height of 2 then moves it up or down by at most 1.5.
        Tevra_Vector_3 xPoint = xPosition + xSide * (0.5f * (fExtentX + fExtentZ));
        xPoint.y += Tevra_Random::GetFloatInRange(-0.75f * fHeight, 0.75f * fHeight);
        xDirection = xPoint - xEye;
        xDirection.Normalise();
    }
    // Hits and misses both get this narrow cone, a tenth of fS. The odds choose just the
    // direction; what is struck is still settled by the trace.
    return Tevra_Maths::RandomDirectionInCone(xDirection, fS * 0.1f, 0.0f);
}

// Tries to replace a player's near miss with a hit on the entity aimed at. It returns true once it
// has buffered that hit, and false to make FireRound buffer the hits it collected. It relies on
// the results of FireRound's trace still being the current ones.
bool GLYNT_Weapon_BulletFiringGun::TryAimAssist(const GLYNT_WeaponControlData& xControl,
                                                const GLYNT_Attack_Data& xWord, const Tevra_Vector_3& xEye,
                                                const Tevra_Vector_3& xAim)
{
    if (!IsAimAssistReady() || !m_pxParentInventory || xControl.m_uAimedAt == TEVRA_GUID_UNREGISTERED)
        return false;
    // The round already strikes the entity aimed at, so its real hits are kept.
    if (Tevra_LOS_Penetration::ContainsEntity(xControl.m_uAimedAt))
        return false;
    GLYNT_Inventory_Owner& rxOwner = m_pxParentInventory->GetOwnerInterface();
    for (u32 u = 0; u < Tevra_LOS_Penetration::GetNumberOfHits(); ++u)
    {
        const Tevra_LOS_Result* pxHit = Tevra_LOS_Penetration::GetHit(static_cast<s32>(u));
        if (!pxHit || !pxHit->m_uEntity)
            continue;
        const s32 iTeam = rxOwner.GetEntityTeam(pxHit->m_uEntity);
        // A friendly anywhere along the traced line rules out the assist. A negative team means
        // the entity has none and is passed over.
        if (iTeam >= 0 && GLYNT_Teams::AreFriendly(rxOwner.GetTeam(), iTeam))
            return false;
    }
    Tevra_Vector_3 xPoint;
    if (!rxOwner.GetAimAssistPoint(xControl.m_uAimedAt, xPoint))
        return false;
    const GLYNT_Weapon_BulletProperties& rxBullet = *m_pxProperties->m_pxBulletProperties;
    const f32 fDistance = (xPoint - xEye).Magnitude();
    f32 fFactor = 1.0f;
    // Beyond the full-accuracy distance the factor falls off linearly: with 50 for that distance,
    // a range of 100 and a target at 75, it is 0.5. The second condition keeps the divisor above
    // zero.
    if (fDistance >= rxBullet.m_fFullAccuracyDistance && rxBullet.m_fRange > rxBullet.m_fFullAccuracyDistance)
        fFactor = 1.0f - (fDistance - rxBullet.m_fFullAccuracyDistance) /
                             (rxBullet.m_fRange - rxBullet.m_fFullAccuracyDistance);
    // The shot goes to the assist point, pushed up to 0.5 * fFactor units along the player's own
    // aim.
    Tevra_Vector_3 xShot = (xPoint - xEye) + xAim * (Tevra_Random::GetFloat() * 0.5f * fFactor);
    // Normalise also turns xShot into the unit direction that the trace and the hit position below
    // depend on. A length of 0 leaves no direction to fire in.
    if (xShot.Normalise() == 0.0f)
        return false;
    // This replaces the results of the round's own trace, so nothing after this point may read
    // those. The profile is the one for -1, not for this gun.
    RunTest(*this, xEye, xShot, rxBullet.m_fRange, GLYNT_LOS_Penetration::GetPenetrationProfile(-1));
    const Tevra_LOS_Result* pxFirst =
        Tevra_LOS_Penetration::GetNumberOfHits() > 0 ? Tevra_LOS_Penetration::GetHit(0) : nullptr;
    // The assist counts only if the target is the first thing struck. Cover in front of it, or a
    // broken piece, leaves the round as originally traced.
    if (!pxFirst || pxFirst->m_uEntity != xControl.m_uAimedAt || pxFirst->m_iBone >= FRAGMENT_BONE_BASE)
        return false;
    GLYNT_Attack_Hit xHit;
    xHit.m_uHitEntity = pxFirst->m_uEntity;
    if (pxFirst->m_iBone >= 0 && pxFirst->m_iBone < GLYNT_Attack_Hit::NUM_BONES)
    {
        xHit.m_iHitBoneID = pxFirst->m_iBone;
        xHit.m_iHitAttachmentID = pxFirst->m_iAttachment >= 0 && pxFirst->m_iAttachment < 4 ? pxFirst->m_iAttachment : 0;
    }
    else
    {
        const s32 iMaterial = GLYNT_LOS_Penetration::GetMaterialType(pxFirst->m_uMaterial);
        xHit.m_iHitBoneID = iMaterial >= 0 && iMaterial < 16 ? iMaterial : 0;
    }
    xHit.m_fDamageFactor = 1.0f;
    xHit.m_xNormal = std::fabs(pxFirst->m_xNormal.MagnitudeSquared() - 1.0f) < 0.01f ? pxFirst->m_xNormal : xShot * -1.0f;
    xHit.m_xPosition = xEye + xShot * pxFirst->m_fDistance;
    xHit.m_bHasSourcePosition = true;
    xHit.m_xSourcePosition = xEye;
    GLYNT_Inventory_Messages::BufferHit(*this, xWord, xHit, xControl.m_uTarget, true);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The sniper rifle
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Weapon_SniperRifle::UpdateState(const GLYNT_WeaponControlData& xControl, f32& rfTime)
{
    // A shot runs from idle through firing and the bolt cycle back to idle. rfTime is the time
    // still to spend: a finished state leaves the surplus in it, and an unfinished one sets it to
    // 0.
    switch (m_eCurrentState)
    {
    case GLYNT_WEAPONSTATE_IDLE:
    {
        // Firing is held back until the weapon change is acknowledged; the base class handles the
        // state meanwhile.
        if (m_pxParentInventory && m_pxParentInventory->IsWaitingForChangeWeaponAck())
            break;
        if (xControl.Has(GLYNT_WeaponControlData::PRIMARY_PRESSED))
        {
            // Set before the ammunition check because the empty state waits for this cooldown too.
            m_fCooldown = m_pxProperties->m_pxFireProperties->m_fFireInterval;
            if (m_uLoadedAmmo > 0)
            {
                const u32 uRounds = Attack(xControl, true);
                SetState(GLYNT_WEAPONSTATE_FIRING_PRIMARY);
                m_uLoadedAmmo = uRounds < m_uLoadedAmmo ? m_uLoadedAmmo - uRounds : 0;
                // After the last round no bolt cycle follows, so the wait is cut to a quarter: an
                // interval of 1.2 becomes 0.3.
                if (m_uLoadedAmmo == 0)
                    m_fCooldown *= 0.25f;
                // Cleared for each shot so that the bolt cycle that follows ejects one case.
                m_bShellEjected = false;
                return;
            }
            SetState(GLYNT_WEAPONSTATE_EMPTY);
            OnEmpty(xControl, true);
            rfTime = 0.0f;
            return;
        }
        // Holding the trigger does nothing.
        GLYNT_WeaponControlData xCopy = xControl;
        // The trigger bits are removed from a copy, so the base class can still handle other input
        // while idle without firing from a held trigger.
        xCopy.m_uFlags &= ~GLYNT_WeaponControlData::TRIGGER_BITS;
        GLYNT_Weapon::UpdateState(xCopy, rfTime);
        return;
    }
    case GLYNT_WEAPONSTATE_EMPTY:
    case GLYNT_WEAPONSTATE_FIRING_PRIMARY:
    case GLYNT_WEAPONSTATE_FIRING_SECONDARY:
        m_fStateTimer += rfTime;
        if (m_fStateTimer >= m_fCooldown)
        {
            // With 0.9 on the timer, 0.2 passing and a cooldown of 1, a remainder of 0.1 is left
            // over.
            rfTime = m_fStateTimer - m_fCooldown;
            SetState(m_uLoadedAmmo > 0 ? GLYNT_WEAPONSTATE_CYCLING : GLYNT_WEAPONSTATE_IDLE);
        }
        else
        {
            rfTime = 0.0f;
        }
        return;
    case GLYNT_WEAPONSTATE_RELOADING:
    {
        const f32 fModifier = IsPlayerOwner() ? GLYNT_Weapon_Availability::GetHandlingModifier() : 1.0f;
        const GLYNT_Weapon_FireProperties& rxFire = *m_pxProperties->m_pxFireProperties;
        // Up to the reload time the base class runs the reload; only the tail after it is handled
        // here.
        if (m_fStateTimer > GetReloadTime())
        {
            // The sniper rifle does not wait for the reload acknowledgement.
            const f32 fEnd = (rxFire.m_fReloadTime + rxFire.m_fReloadTail) * fModifier;
            // A reload of 3, a tail of 1 and a modifier of 1.125 end at 4.5. From 4.4, a step of
            // 0.3 finishes the reload and leaves 0.2.
            if (m_fStateTimer + rfTime >= fEnd)
            {
                rfTime = m_fStateTimer + rfTime - fEnd;
                SetState(GLYNT_WEAPONSTATE_IDLE);
                m_bChambered = true;
            }
            else
            {
                m_fStateTimer += rfTime;
                rfTime = 0.0f;
            }
            return;
        }
        break;
    }
    case GLYNT_WEAPONSTATE_CYCLING:
    {
        // The Barret has no bolt cycle: a length of 0 ends the state at once, hands back the whole
        // time and also blocks the case ejection below.
        const f32 fCycle = m_eType == GLYNT_WEAPON_BARRET ? 0.0f : BOLT_CYCLE_SECONDS;
        m_fStateTimer += rfTime;
        if (!m_bShellEjected && m_fStateTimer > SHELL_EJECT_SECONDS && fCycle > 0.0f && m_pxParentInventory)
        {
            m_bShellEjected = true;
            m_pxParentInventory->GetOwnerInterface().EjectShellCase(
                m_pxProperties->m_pxModelProperties->m_uShellCaseModel);
        }
        if (m_fStateTimer >= fCycle)
        {
            rfTime = m_fStateTimer - fCycle;
            SetState(GLYNT_WEAPONSTATE_IDLE);
        }
        else
        {
            rfTime = 0.0f;
        }
        return;
    }
    default: break;
    }
    GLYNT_Weapon::UpdateState(xControl, rfTime);
}

// ---------------------------------------------------------------------------------------------------------------
// The twin mounted gun
// ---------------------------------------------------------------------------------------------------------------
u32 GLYNT_Weapon_TwinGun::Attack(const GLYNT_WeaponControlData& xControl, bool bPrimary)
{
    // The muzzle follows IsPrimaryFire; bPrimary is not consulted.
    const bool bFirstMuzzle = IsPrimaryFire();
    const Tevra_Vector_3& xEye = bFirstMuzzle ? xControl.m_xEyePosition : xControl.m_xSecondPosition;
    const Tevra_Vector_3& xAim = bFirstMuzzle ? xControl.m_xAimDirection : xControl.m_xSecondDirection;
    // Calling FireRound directly bypasses the fire modes, and with them FireVolley's recoil and
    // heat.
    FireRound(xControl, false, xEye, xAim);
    // Sent before the launch below, so that the bullet and the shell go out as separate messages.
    GLYNT_Inventory_Messages::SendAttackMessage(*this);
    // Tested before the counter is raised, so a shell goes out whenever the count so far is a
    // multiple of SHELL_EVERY_ROUNDS, zero included.
    if (m_uRoundsFired % SHELL_EVERY_ROUNDS == 0)
    {
        // The copy carries the chosen muzzle's position and direction, so the shell leaves from
        // the same barrel as the bullet.
        GLYNT_WeaponControlData xCopy = xControl;
        xCopy.m_xEyePosition = xEye;
        xCopy.m_xAimDirection = xAim;
        xCopy.m_xVelocity = xControl.m_xVelocity;
        Launch(xCopy, GLYNT_WEAPON_TWIN_GUN, bFirstMuzzle, 0.0f, 0.0f, 0.0f, 40.0f, GetOwnerGuid());
        GLYNT_Inventory_Messages::SendAttackMessage(*this);
    }
    ++m_uRoundsFired;
    return 1;
}
