/*
 * Takes one attack message from arrival to its effects on the host and its relay to the other
 * clients. HandleAttack drives the rest: it orders and reads the message, tests it against the
 * held weapon, the firer's surroundings and the ammunition, and only then writes the new count and
 * hands each record to ApplyBullet, CreateProjectile, DetonateSatchels or ApplyMedikit. The checks
 * come before the count because a refused attack must leave the ammunition as it was. The helpers
 * share the inventory's counters, attack credit, shot timer and syringe timer, and the current
 * weapon has to be set before an attack with it arrives. Relay runs last, since cutting surplus
 * hits changes the records the other clients should see.
 */
#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"

#include "Game/Independent/DamageRules/GLYNT_BulletHitHook.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ServerPlayerLink.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Inventory/GLYNT_Weapon_Availability.h"
#include "Game/Independent/Inventory/GLYNT_NetworkSecurity.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Network/GLYNT_Message_Compression.h"
#include "Independent/Core/Tevra_BitPacker.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <cmath>

namespace
{
// The two syringe modes borrow weapon numbers, and ApplyMedikit accepts no other value.
constexpr s32 MEDIKIT_FINAL_DOSE = GLYNT_WEAPON_SYRINGE;  // 33
constexpr s32 MEDIKIT_STEP = GLYNT_WEAPON_MEDIPACK;       // 35
// These state numbers are compared with GetPlayerStateValue and passed to RequestPlayerState as
// plain integers, so they must stay in step with the player's own state numbering.
constexpr s32 PLAYERSTATE_RESPAWNING = 2;
constexpr s32 PLAYERSTATE_PLAYING = 4;
constexpr s32 PLAYERSTATE_DYING = 5;
constexpr s32 PLAYERSTATE_CALLMEDIC = 6;
constexpr s32 SPAWN_TARGET_REVIVE = 3;
constexpr s32 PLAYER_SKILL_MEDIC = 0;
// How much earlier than the syringe's use time the host lets a step or the final dose arrive (frame and network
// jitter between the client's clock and the host's).
constexpr f32 USE_TIME_SLACK = 0.25f;

// The secondary fire of this weapon range is a blow that uses no round. The test relies on the
// order of the weapon enumeration: a type inserted between the two ends becomes melee on its
// secondary fire too.
bool IsMelee(GLYNT_Weapon_Type eWeapon, bool bPrimary)
{
    return !bPrimary && eWeapon >= GLYNT_WEAPON_AK47 && eWeapon <= GLYNT_WEAPON_NPC_M21;
}

// These may be thrown while another weapon is held, so HandleAttack exempts them from its
// current-weapon check. This too is a range over the enumeration order.
bool IsThrownBySpecialAttack(GLYNT_Weapon_Type eWeapon)
{
    return (eWeapon >= GLYNT_WEAPON_FRAG_GRENADE && eWeapon <= GLYNT_WEAPON_SMOKE_GRENADE) ||
           eWeapon == GLYNT_WEAPON_ROCK || eWeapon == GLYNT_WEAPON_AMMO_BAG;
}

// A weapon mounted on a vehicle or a stand: its muzzle may be metres from the gunner.
bool IsMountedGun(GLYNT_Weapon_Type eWeapon)
{
    return eWeapon == GLYNT_WEAPON_FIFTYCAL || eWeapon == GLYNT_WEAPON_MINIGUN || eWeapon == GLYNT_WEAPON_TWIN_GUN;
}

// The projectile a weapon launches; 0 for a weapon that launches none.
u16 GetProjectileClass(GLYNT_Weapon_Type eWeapon)
{
    // Several weapons share one class, such as the rock and the three grenades, which is why
    // CreateProjectile also hands the weapon type to the world. The 0 of the default case doubles
    // as the test for "cannot launch" in AreLaunchesPossible.
    switch (eWeapon)
    {
    case GLYNT_WEAPON_M16_M203:
    case GLYNT_WEAPON_CAR15_M203: return GLYNTEntityClass_M203Grenade;
    case GLYNT_WEAPON_SATCHEL: return GLYNTEntityClass_SatchelCharge;
    case GLYNT_WEAPON_CLAYMORE: return GLYNTEntityClass_Claymore;
    case GLYNT_WEAPON_AT4:
    case GLYNT_WEAPON_RPG:
    case GLYNT_WEAPON_TWIN_GUN: return GLYNTEntityClass_BazookaShell;
    case GLYNT_WEAPON_MEDIPACK: return GLYNTEntityClass_Medipack;
    case GLYNT_WEAPON_AMMO_BAG: return GLYNTEntityClass_AmmoPack;
    case GLYNT_WEAPON_FRAG_GRENADE:
    case GLYNT_WEAPON_FLASH_GRENADE:
    case GLYNT_WEAPON_SMOKE_GRENADE:
    case GLYNT_WEAPON_ROCK: return GLYNTEntityClass_Grenade;
    default: return 0;
    }
}

// A hit that lands on something the host can damage (0 is a piece of a broken object, 999 nothing).
bool IsVictim(Tevra_Guid uEntity)
{
    return uEntity != 0 && uEntity != TEVRA_GUID_UNREGISTERED;
}

// One round hits one victim once: of the first uHits records, those naming a victim already hit as often as rounds
// were used are taken out, and the rest close up in their order. Returns the hits kept.
u32 KeepHitsOfRounds(GLYNT_AttackMessage& rxAttack, u32 uHits)
{
    // With one round used and hits on A, A and B, the second A is dropped and 2 is returned. With
    // two rounds both hits on A would stay.
    const u32 uRounds = rxAttack.m_xWord.GetRoundsUsed();
    u32 uKept = 0;
    for (u32 u = 0; u < uHits; ++u)
    {
        // Taken by value because the kept records are written back into the same array. The write
        // index never passes the read index, so records still to be read are not overwritten.
        const GLYNT_Attack_Hit xHit = rxAttack.m_axHits[u];
        // Hits on no victim skip the count and are kept however many there are.
        if (IsVictim(xHit.m_uHitEntity))
        {
            u32 uEarlier = 0;
            // Only the records already kept are searched, so a dropped hit does not count against
            // later ones.
            for (u32 v = 0; v < uKept; ++v)
                uEarlier += rxAttack.m_axHits[v].m_uHitEntity == xHit.m_uHitEntity ? 1 : 0;
            if (uEarlier >= uRounds)
                continue;
        }
        rxAttack.m_axHits[uKept++] = xHit;
    }
    return uKept;
}

// The syringe's use time on the host: the fire record's, scaled by the handling modifier as the client scales it.
f32 GetSyringeUseTime()
{
    const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(GLYNT_WEAPON_SYRINGE);
    // Without a fire record the syringe takes 1.25 seconds before scaling.
    const f32 fUseTime =
        pxProperties && pxProperties->m_pxFireProperties ? pxProperties->m_pxFireProperties->m_fUseTime : 1.25f;
    return fUseTime * GLYNT_Weapon_Availability::GetHandlingModifier();
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The attack message
// ---------------------------------------------------------------------------------------------------------------

u16* GLYNT_ServerInventory_System::GetAttackCounter(const GLYNT_AttackMessage& xAttack)
{
    // Returns a pointer into the inventory, so HandleAttack can check the count first and write
    // the new one through the same pointer later. The order of the tests matters: the array is
    // indexed only after the weapon is known to be a real one, and the properties are known to
    // exist once the ammunition type is not NONE.
    const GLYNT_Weapon_Type eWeapon = xAttack.m_xWord.GetWeaponUsed();
    const bool bPrimary = xAttack.m_xWord.IsPrimaryFire();
    const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(eWeapon);
    const s32 eAmmo = pxProperties ? pxProperties->GetAmmoType() : GLYNT_AMMO_NONE;
    if (IsMelee(eWeapon, bPrimary) || eAmmo == GLYNT_AMMO_NONE || !GLYNT_IsRealWeapon(eWeapon))
        return nullptr;
    WeaponCount& rxWeapon = m_axWeaponsInventory[eWeapon];
    // A weapon that is its own ammunition has no magazine: using one lowers the number held.
    if (eAmmo == GLYNT_AMMO_SELF)
        return &rxWeapon.usNumHeld;
    // Under-barrel grenades are not loaded into the weapon entry; they are drawn straight from
    // their shared pool, so both launcher rifles use up the same count.
    const bool bSecondaryGrenade = !bPrimary && pxProperties->m_pxFireProperties &&
                                   pxProperties->m_pxFireProperties->m_bHasSecondaryFire;
    if (bSecondaryGrenade || eAmmo == GLYNT_AMMO_UNDERBARREL_GRENADE)
        return &m_ausAmmosInventory[GLYNT_AMMO_UNDERBARREL_GRENADE];
    return bPrimary ? &rxWeapon.usPrimaryLoadedAmmo : &rxWeapon.usSecondaryLoadedAmmo;
}

// Asked only for messages from an untrusted source. A single launch that fails refuses the whole
// message, before any projectile is created or any round is taken.
bool GLYNT_ServerInventory_System::AreLaunchesPossible(const GLYNT_AttackMessage& xAttack) const
{
    const GLYNT_Weapon_Type eWeapon = xAttack.m_xWord.GetWeaponUsed();
    if (GetProjectileClass(eWeapon) == 0)
        return false;
    // The under-barrel launchers launch with their secondary fire; their primary fires bullets.
    if ((eWeapon == GLYNT_WEAPON_M16_M203 || eWeapon == GLYNT_WEAPON_CAR15_M203) && xAttack.m_xWord.IsPrimaryFire())
        return false;
    // One launch for each round used.
    if (xAttack.GetRecordCount() > xAttack.m_xWord.GetRoundsUsed())
        return false;
    // The player's network position is preferred, and an owner without a player link is looked up
    // as an actor. With neither there is nothing to measure from, so the launch is refused.
    Tevra_Vector_3 xFirer;
    if (const GLYNT_ServerPlayerLink* pxPlayer = GLYNT_ServerPlayerLink::Find(m_uOwner))
        xFirer = pxPlayer->GetNetworkPosition();
    else if (const GLYNT_ServerEntity_Actor* pxActor = GLYNT_ServerEntity_Actor::FindActor(m_uOwner))
        xFirer = pxActor->GetPosition();
    else
        return false;
    // Squared distances are compared below. For a hand-held weapon a start 3 m to the side and 4 m
    // up gives 9 + 16 = 25, exactly the limit of 5 m, and passes; a mounted gun's limit is 144.
    const f32 fReach = IsMountedGun(eWeapon) ? MOUNTED_LAUNCH_REACH : LAUNCH_REACH;
    for (u32 u = 0; u < xAttack.GetRecordCount(); ++u)
    {
        const Tevra_Vector_3& xStart = xAttack.m_axLaunches[u].m_xStart;
        const Tevra_Vector_3 xD(xStart.x - xFirer.x, xStart.y - xFirer.y, xStart.z - xFirer.z);
        // A position that is not finite fails the comparison and counts as out of reach.
        if (!(xD.DotProduct(xD) <= fReach * fReach))
            return false;
    }
    return true;
}

// Works as a time budget: rounds are paid for in seconds, so a short burst passes while a
// sustained higher rate runs dry. The whole message is paid for or none of it.
bool GLYNT_ServerInventory_System::TakeAttackRate(GLYNT_Weapon_Type eWeapon, bool bLaunch, u32 uRounds)
{
    const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(eWeapon);
    if (!pxProperties)
        return false;
    // A missing fire record, or an interval of zero or less, falls back to half a second; a zero
    // interval would make rounds cost nothing.
    const f32 fInterval = pxProperties->m_pxFireProperties && pxProperties->m_pxFireProperties->m_fFireInterval > 0.0f
                              ? pxProperties->m_pxFireProperties->m_fFireInterval
                              : SPECIAL_ATTACK_SECONDS;
    f32& rfCredit = m_afAttackCredit[bLaunch ? 1 : 0][eWeapon];
    // For an interval of 0.1 s the cap is 0.35 s, which pays for three rounds at once. For the
    // half-second fallback it is 0.75 s: one round leaves 0.25 s, and a message claiming two
    // rounds costs 1.0 s and can never pass.
    const f32 fCapacity = fInterval + ATTACK_RATE_WINDOW;
    // The cap is applied here, on use, so a long pause cannot be saved up into a long burst.
    if (rfCredit > fCapacity)
        rfCredit = fCapacity;
    const f32 fCost = fInterval * static_cast<f32>(uRounds);
    if (rfCredit < fCost)
        return false;
    rfCredit -= fCost;
    return true;
}

// The numbered steps depend on their order: the reader must succeed before the word is trusted for
// anything, the counter is written only after the last refusal that concerns ammunition or rate,
// and the relay follows any cut of the records. A return from inside the record loop skips both
// statistics and relay.
bool GLYNT_ServerInventory_System::HandleAttack(Tevra_Message* pxMessage)
{
    const Tevra_Message& rxMessage = *pxMessage;
    // 1. Order. Only a finite time can be ordered: a NaN would pass this check and every later one.
    const f32 fSentTime = rxMessage.GetSentTime();
    if (!std::isfinite(fSentTime))
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Attack sent at a time that is not finite.");
    // Equal times pass, so several attacks stamped with the same time are all taken; only an older
    // one is refused.
    if (fSentTime < m_fLastAttackTime)
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "GLYNT_ServerInventory_System::HandleMessage() Out Of Sync.");
    m_fLastAttackTime = fSentTime;
    // 2. The word and its records (checked whole by the reader).
    const bool bCompressed = GLYNT_Message_Compression::IsEnabled();
    if (rxMessage.GetDataSize() == 0)
    {
        // Relayed as it came, so only by the machine that may speak for the firer.
        if (!Tevra_Network_SenderCheck::Check(rxMessage, m_uOwner))
            return false;
        Tevra_Network::ForwardMessage(pxMessage, TEVRA_GUID_ALLOTHERCLIENTS, rxMessage.GetFrom(), false);
        return true;
    }
    // One static buffer serves every inventory and is cleared before each read, so no record of an
    // earlier attack remains. A nested call would overwrite the attack still being handled.
    static GLYNT_AttackMessage s_xAttack;
    s_xAttack = GLYNT_AttackMessage();
    if (!GLYNT_AttackMessage::ReadMessage(rxMessage, m_uOwner, bCompressed, s_xAttack))
        return false;
    GLYNT_Attack_Data& rxWord = s_xAttack.m_xWord;
    const GLYNT_Weapon_Type eWeapon = rxWord.GetWeaponUsed();
    const u32 eDataType = rxWord.GetAppendedDataType();
    const bool bRemote = !Tevra_Network_SenderCheck::IsTrustedSource(rxMessage);
    // 3. The weapon.
    if (eWeapon != m_eCurrentWeapon && !IsThrownBySpecialAttack(eWeapon))
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Shots fired from an invalid weapon - cheating?");
    const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(eWeapon);
    if (!pxProperties)
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "No weapon properties");
    // A mounted gun fires only while its gunner sits at it (the host takes it back as he leaves).
    if (IsMountedGun(eWeapon) && m_axWeaponsInventory[eWeapon].usNumHeld == 0)
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Shots fired from a mounted gun nobody mans - cheating?");
    // 4. Under water.
    f32 fSeaLevel = 0.0f;
    // May be null, in which case the water check is skipped, as it also is in a level without sea.
    const GLYNT_ServerEntity_Actor* pxFirer = GLYNT_ServerEntity_Actor::FindActor(m_uOwner);
    // Height is measured downwards here, so a larger y is deeper. With the sea level at 10, a
    // firer at y = 12 may still shoot and one at 12.1 is refused: the 2 units of tolerance cover
    // someone at the surface.
    if (Tevra_Network::IsExternalNetworkActive() && pxProperties->m_pxFireProperties &&
        !pxProperties->m_pxFireProperties->m_bUsableUnderWater && pxFirer &&
        GLYNT_ServerInventory_World::Get().GetSeaLevel(fSeaLevel) && pxFirer->GetPosition().y > fSeaLevel + 2.0f)
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Shots illegally fired underwater - cheating?");
    // 5. Ammunition: c the host's count, u the rounds used, a the client's count before the attack.
    u16* pusCounter = GetAttackCounter(s_xAttack);
    const u32 uU = rxWord.GetRoundsUsed();
    if (pusCounter)
    {
        const u32 uC = *pusCounter;
        const u32 uA = rxWord.GetAmmoCount();
        // Together the three tests guarantee u <= a <= c, so the subtraction that follows cannot
        // wrap below zero and the count can never rise. With c = 30, a = 28 and u = 3 the attack
        // passes and leaves 25; with a = 2 it is refused.
        if (uU > uC)
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "fired more rounds that we hold - cheating?");
        if (uA > uC)
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "client has more rounds than server - cheating?");
        if (uA < uU)
            return Tevra_Network_SenderCheck::Refuse(rxMessage,
                                                     "client has less rounds than he claims to be firing - cheating?");
    }
    // What another machine's firer can have done: launches from where he stands, and uncounted rounds no faster
    // than the weapon fires.
    if (bRemote)
    {
        if (eDataType == GLYNT_ATTACKUPDATE_APPENDEDDATA_LAUNCH && !AreLaunchesPossible(s_xAttack))
            return Tevra_Network_SenderCheck::Refuse(rxMessage,
                                                     "Projectile launched out of the firer's reach - cheating?");
        const bool bRecords =
            eDataType == GLYNT_ATTACKUPDATE_APPENDEDDATA_HITS || eDataType == GLYNT_ATTACKUPDATE_APPENDEDDATA_LAUNCH;
        // Only attacks that carry hits or launches spend credit, and only when no counter limits
        // them. This test is last because it changes the credit: an attack refused earlier has
        // spent none.
        if (bRecords && !pusCounter &&
            !TakeAttackRate(eWeapon, eDataType == GLYNT_ATTACKUPDATE_APPENDEDDATA_LAUNCH, uU))
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "Attacks faster than the weapon fires - cheating?");
    }
    // The new count starts from the client's figure, not the host's. If the client is already
    // lower, for example after an attack message was lost, the host comes down to it.
    if (pusCounter)
        *pusCounter = static_cast<u16>(rxWord.GetAmmoCount() - uU);
    // 6. The records. The statistics count the attacks the firer made, whatever of them is applied.
    const bool bPrimary = rxWord.IsPrimaryFire();
    // Read before the records are cut, because the cut overwrites this number in the word.
    const u32 uAttacksMade = rxWord.GetAttacksMade();
    bool bRecordsCut = false;
    switch (eDataType)
    {
    case GLYNT_ATTACKUPDATE_APPENDEDDATA_HITS:
    {
        // Hits the reader could not place are gone; another machine's hits on one victim count once per round.
        const u32 uRead = s_xAttack.GetRecordCount() - s_xAttack.m_uDroppedHits;
        const u32 uHits = bRemote ? KeepHitsOfRounds(s_xAttack, uRead) : uRead;
        // The word has to state the number of hits left, or the relayed message would announce
        // records it no longer holds. The flag makes Relay write the message anew.
        if (uHits != s_xAttack.GetRecordCount())
        {
            rxWord.SetAttacksMade(uHits);
            bRecordsCut = true;
        }
        // Reported only: the result is not returned, and the hits that were kept are still
        // applied.
        if (uHits != uRead)
            Tevra_Network_SenderCheck::Refuse(rxMessage, "More hits on a victim than rounds fired - cheating?");
        for (u32 u = 0; u < uHits; ++u)
        {
            const GLYNT_Attack_Hit& xHit = s_xAttack.m_axHits[u];
            // Such a hit on a player ends the whole attack, though the message still counts as
            // handled. Hits applied before it stand, the rounds stay spent, and neither statistics
            // nor relay follow.
            if (GLYNT_NetworkSecurity::IsActive() && Tevra_Network::FindMachineOfPlayer(m_uOwner, true) == 0 &&
                GLYNT_ServerPlayerLink::Find(xHit.m_uHitEntity))
                return true;
            // Each hit is validated just before it is applied, so a failure at the third hit
            // leaves the first two in effect.
            if (!GLYNT_NetworkSecurity::ValidateBullet(m_uOwner, xHit))
                return Tevra_Network_SenderCheck::Refuse(rxMessage, "ignoring bullets");
            ApplyBullet(xHit, bPrimary);
        }
        break;
    }
    case GLYNT_ATTACKUPDATE_APPENDEDDATA_LAUNCH:
        for (u32 u = 0; u < s_xAttack.GetRecordCount(); ++u)
            CreateProjectile(s_xAttack.m_axLaunches[u], eWeapon);
        break;
    case GLYNT_ATTACKUPDATE_APPENDEDDATA_NONE:
        // The detonator fires without any record, so the bare attack is the signal.
        if (eWeapon == GLYNT_WEAPON_DETONATOR)
            DetonateSatchels();
        break;
    case GLYNT_ATTACKUPDATE_APPENDEDDATA_GUID:
        // The fire button chooses the mode: primary gives the final dose, secondary a step. GUID
        // records sent with another weapon have no effect here.
        if (eWeapon == GLYNT_WEAPON_SYRINGE)
            for (u32 u = 0; u < s_xAttack.GetRecordCount(); ++u)
                ApplyMedikit(s_xAttack.m_auGuids[u], bPrimary ? MEDIKIT_FINAL_DOSE : MEDIKIT_STEP);
        break;
    default:
        break;
    }
    // 7. Statistics.
    if (GLYNT_ServerPlayerLink::Find(m_uOwner))
        GLYNT_ServerInventory_World::Get().RecordShotStats(m_uOwner, eWeapon, uAttacksMade, !bPrimary);
    // 8. The other clients see the firing.
    Relay(rxMessage, s_xAttack, bCompressed, bRecordsCut);
    return true;
}

// By now the attack has been applied on the host, so a failure in here only means the other
// clients do not see it.
void GLYNT_ServerInventory_System::Relay(const Tevra_Message& rxMessage, GLYNT_AttackMessage& rxAttack,
                                         bool bCompressed, bool bRewrite)
{
    // A plain message whose records are whole can go out exactly as it arrived; a compressed one
    // is always rewritten, to leave the positions out.
    if (!bCompressed && !bRewrite)
    {
        Tevra_Network::ForwardMessage(&rxMessage, TEVRA_GUID_ALLOTHERCLIENTS, rxMessage.GetFrom(), false);
        return;
    }
    // Positions are for the host's check only: the other clients get the records without them.
    Tevra_BitPacker xPacker(rxMessage.GetDataSize() + 64);
    // Sized for the word and a full set of hits. The size test before WritePlain covers record
    // kinds that might need more.
    u8 auPlain[4 + GLYNT_AttackMessage::MAX_RECORDS * GLYNT_Attack_Hit::PLAIN_SIZE];
    const u8* pData = auPlain;
    u32 uSize = rxAttack.GetPlainSize();
    if (bCompressed)
    {
        if (!rxAttack.WriteCompressed(xPacker, false) || !xPacker.GetPackedData(&pData, &uSize))
            return;
    }
    else if (uSize > sizeof(auPlain) || !rxAttack.WritePlain(auPlain, uSize))
        return;
    Tevra_Message* pxRelay =
        Tevra_Network::CreateMessage(GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, uSize, rxMessage.GetClassification());
    if (!pxRelay)
        return;
    u8* pDestination = static_cast<u8*>(pxRelay->GetData());
    for (u32 u = 0; u < uSize; ++u)
        pDestination[u] = pData[u];
    pxRelay->SetTo(TEVRA_GUID_ALLOTHERCLIENTS);
    // Sender and sent time are copied from the original, so the relay still carries the firing
    // machine's identity and the time of the shot instead of the host's.
    pxRelay->SetFrom(rxMessage.GetFrom());
    pxRelay->SetSentTime(rxMessage.GetSentTime());
    pxRelay->SetGuaranteed(false);
    Tevra_Network::SendToServer(pxRelay, true, false);
}

// ---------------------------------------------------------------------------------------------------------------
// Applying what an attack did
// ---------------------------------------------------------------------------------------------------------------

void GLYNT_ServerInventory_System::ApplyBullet(const GLYNT_Attack_Hit& xHit, bool bPrimary)
{
    // The knife counts as no shot: it leaves the time since the last shot and the refill flag
    // alone.
    if (m_eCurrentWeapon != GLYNT_WEAPON_KNIFE)
    {
        m_fTimeSinceLastShot = 0.0f;
        m_iRefillFlag = 0;
    }
    GLYNT_ServerEntity_Actor* pxFirer = GLYNT_ServerEntity_Actor::FindActor(m_uOwner);
    if (!TEVRA_VERIFY(pxFirer, "Failed to find person who fired bullet."))
        return;
    GLYNT_ServerInventory_World& rxWorld = GLYNT_ServerInventory_World::Get();
    const s32 iFirerTeam = pxFirer->GetTeam();
    GLYNT_ServerPlayerLink* pxPlayer = GLYNT_ServerPlayerLink::Find(m_uOwner);
    // The hook deals with the hit itself. Its result, whether an enemy was hit, then steers the
    // shot count and the visibility below.
    const bool bEnemyHit = GLYNT_BulletHitHook::Apply(*pxFirer, m_uOwner, m_eCurrentWeapon,
                                                      IsMelee(m_eCurrentWeapon, bPrimary), pxPlayer != nullptr, xHit);

    if (pxPlayer)
    {
        bool bCount = true;
        // Hits on an enemy are always counted, but the misses of fast or many-pelleted weapons are
        // thinned at random: about one in 51 for the two mounted guns and one in four for the
        // shotgun. Of 510 missed minigun rounds roughly ten are counted, which keeps them from
        // swamping the player's accuracy.
        if (!bEnemyHit)
        {
            if (m_eCurrentWeapon == GLYNT_WEAPON_FIFTYCAL || m_eCurrentWeapon == GLYNT_WEAPON_MINIGUN)
                bCount = ((Tevra_Random::Next() >> 1) % 51) == 1;
            else if (m_eCurrentWeapon == GLYNT_WEAPON_SHOTGUN)
                bCount = (Tevra_Random::Next() % 4) == 1;
        }
        if (bCount)
            pxPlayer->CountShot(bEnemyHit);
        if (!bEnemyHit && m_eCurrentWeapon != GLYNT_WEAPON_KNIFE)
            pxPlayer->RaiseVisibility(1.0f, 1.0f);
    }
    // The sound list depends on the firer's side: 5 for the US Army and 2 for every other team.
    rxWorld.AddBulletSound(iFirerTeam == GLYNT_TEAM_USARMY ? 5u : 2u, m_uOwner, pxFirer->GetPosition(), xHit.m_xPosition);
}

// Takes no ammunition itself; HandleAttack has already written the count for all launches of the
// message.
void GLYNT_ServerInventory_System::CreateProjectile(const GLYNT_Attack_Launch& xLaunch, GLYNT_Weapon_Type eWeapon)
{
    u16 uClassification = GetProjectileClass(eWeapon);
    // A launch from another machine with such a weapon is refused in AreLaunchesPossible, so this
    // fallback serves callers that skip that check.
    if (uClassification == 0)
    {
        TEVRA_FAIL("Don't know what kind of projectile to create for this weapon. Will make frag grenade");
        uClassification = GLYNTEntityClass_Grenade;
    }
    GLYNT_ServerInventory_World::Get().CreateProjectile(uClassification, xLaunch.m_xStart, xLaunch.m_xDirection,
                                                       xLaunch.m_fSpeed, m_uOwner, xLaunch.m_uTarget, eWeapon);
    // Only these weapons restart the time since the last shot. Placed charges, thrown packs, the
    // rock and the twin gun's shell leave it running, and unlike ApplyBullet nothing here touches
    // the refill flag.
    switch (eWeapon)
    {
    case GLYNT_WEAPON_M16_M203:
    case GLYNT_WEAPON_CAR15_M203:
    case GLYNT_WEAPON_AT4:
    case GLYNT_WEAPON_FRAG_GRENADE:
    case GLYNT_WEAPON_FLASH_GRENADE:
    case GLYNT_WEAPON_SMOKE_GRENADE:
    case GLYNT_WEAPON_RPG: m_fTimeSinceLastShot = 0.0f; break;
    default: break;
    }
}

// The world finds the charges by their owner, so no list of them is kept here.
void GLYNT_ServerInventory_System::DetonateSatchels()
{
    GLYNT_ServerInventory_World::Get().DetonateSatchels(m_uOwner);
}

// Runs from the cheapest refusals to the effect: mode, both players, skill, states, distance, then
// the syringe's timing. Nothing changes until the timing test is passed.
void GLYNT_ServerInventory_System::ApplyMedikit(Tevra_Guid uPatient, s32 iMode)
{
    if (!TEVRA_VERIFY(iMode == MEDIKIT_FINAL_DOSE || iMode == MEDIKIT_STEP,
                      "Oupsy daisy. Applyuing medikit with something else than a medikit."))
        return;
    GLYNT_ServerPlayerLink* pxMedic = GLYNT_ServerPlayerLink::Find(m_uOwner);
    GLYNT_ServerPlayerLink* pxPatient = GLYNT_ServerPlayerLink::Find(uPatient);
    if (!pxMedic || !pxPatient)
    {
        Tevra_NetTransport_System::LogRemote("%s\n", "Invalid victim or medic.");
        return;
    }
    if (pxMedic->GetPlayerSkill() != PLAYER_SKILL_MEDIC)
    {
        Tevra_NetTransport_System::LogRemote("%s\n", "Someone other than a medic try to use a medikit. Cheating???");
        return;
    }
    // A patient must be playing, who is healed, or calling for a medic, who is revived or finished
    // off. Any other state ends the call.
    const s32 iState = pxPatient->GetPlayerStateValue();
    if (!pxMedic->IsPlayerInPlay(false) || (iState != PLAYERSTATE_PLAYING && iState != PLAYERSTATE_CALLMEDIC))
        return;
    const Tevra_Vector_3 xMedic = pxMedic->GetNetworkPosition();
    const Tevra_Vector_3 xPatient = pxPatient->GetNetworkPosition();
    const Tevra_Vector_3 xD(xMedic.x - xPatient.x, xMedic.y - xPatient.y, xMedic.z - xPatient.z);
    // Written as a negated "within range" so that a position that is not a number fails it. The
    // limit of 36 is the square of 6 m.
    if (!(xD.DotProduct(xD) <= MEDIC_RANGE_SQUARED))
    {
        Tevra_NetTransport_System::LogRemote("%s\n", "Player and Medic too far apart. Cheating?");
        return;
    }
    // The host times the syringe: steps only while it is in use, one for each tenth of the use time passed, and
    // the final dose once the whole use time has passed.
    const f32 fUseTime = GetSyringeUseTime();
    if (!(m_fUseElapsed < NEVER))
    {
        Tevra_NetTransport_System::LogRemote("%s\n", "Syringe used without being started. Cheating?");
        return;
    }
    // The slack is added to the elapsed time, so it helps steps and final dose alike. With a use
    // time of 1.25 s the final dose is accepted from 1.0 s after the start.
    const f32 fElapsed = m_fUseElapsed + USE_TIME_SLACK;
    if (iMode == MEDIKIT_STEP)
    {
        // Steps are allowed in proportion to the time passed. At 0.25 s into a use time of 1.25 s
        // this gives (0.25 + 0.25) * 10 / 1.25 = 4 steps. The separate limit of ten holds however
        // long the syringe stays in use, and a use time of zero allows all ten at once.
        const u32 uAllowed = fUseTime > 0.0f ? static_cast<u32>(fElapsed * 10.0f / fUseTime) : 10u;
        if (m_uMedicSteps >= uAllowed || m_uMedicSteps >= 10)
        {
            Tevra_NetTransport_System::LogRemote("%s\n", "Syringe steps faster than its use time. Cheating?");
            return;
        }
        // Counted before the patient's side and state are weighed, so a step that turns out to
        // have no effect still uses up one of the ten.
        ++m_uMedicSteps;
    }
    else if (fElapsed < fUseTime)
    {
        Tevra_NetTransport_System::LogRemote("%s\n", "Syringe finished before its use time. Cheating?");
        return;
    }

    const bool bHostile = GLYNT_Teams::AreHostile(pxMedic->GetPlayerTeam(), pxPatient->GetPlayerTeam());
    f32 fAmount = 0.0f;
    bool bHealed = false;
    bool bRevived = false;
    bool bFinishedOff = false;
    if (iState == PLAYERSTATE_PLAYING)
    {
        if (bHostile)
        {
            // The client never sends a dose for an enemy; killing him with it would be a free silent kill.
            Tevra_NetTransport_System::LogRemote("%s\n", "Silent kill should have been prevented on client");
            return;
        }
        const f32 fHealth = pxPatient->GetPlayerHealth();
        const f32 fMax = pxPatient->GetPlayerMaxHealth();
        // The dose is cut off at the patient's maximum, and the amount recorded is the real gain.
        // A final dose at health 85 of 100 aims for 185, sets 100 and records 15. At full health
        // nothing is raised and an amount of 0 is recorded.
        const f32 fRaised = fHealth + (iMode == MEDIKIT_FINAL_DOSE ? 100.0f : 10.0f);
        const f32 fNew = fRaised < fMax ? fRaised : fMax;
        if (fNew > fHealth)
        {
            pxPatient->RaisePlayerHealth(fNew);
            fAmount = fNew - fHealth;
        }
        bHealed = true;
    }
    else
    {
        // Steps do nothing for a patient who is down; only the final dose decides his fate.
        if (iMode != MEDIKIT_FINAL_DOSE)
            return;
        if (bHostile)
        {
            // For a downed enemy the same dose means death instead of revival, unlike the refusal
            // for an enemy still on his feet.
            pxPatient->RequestPlayerState(PLAYERSTATE_DYING, 0);
            bFinishedOff = true;
        }
        else
        {
            pxPatient->RequestPlayerState(PLAYERSTATE_RESPAWNING, SPAWN_TARGET_REVIVE);
            bRevived = true;
        }
        fAmount = 100.0f;
    }
    // The syringe returns to "not in use", so the next step or dose needs a new start. The
    // refusals above return before this and leave the current use running.
    if (iMode == MEDIKIT_FINAL_DOSE)
    {
        m_fUseElapsed = NEVER;
        m_uMedicSteps = 0;
    }
    // Successful steps are recorded as well as the final dose, each with its own amount. The
    // silent-kill flag is always false, because a dose on a playing enemy has already returned.
    GLYNT_ServerInventory_World::Get().RecordItemStats(m_uOwner, uPatient, fAmount, bHealed, bRevived, false,
                                                      bFinishedOff);
}
