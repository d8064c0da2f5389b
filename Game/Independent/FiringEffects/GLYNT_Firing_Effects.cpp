/*
 * Turns attack messages into what local players see and hear. HandleAttackMessage and
 * HandleAttackMessageAs decode a message, and HandleAttack then picks a path: a message without
 * hit records leads at most to a notification and launch effects, while one with hits goes shot by
 * shot to CreateShotEffects, at once or by way of the s_axStoredShots pool. UpdateStoredShots must
 * run each frame to drain that pool. CreateShotEffects makes the firer's side of the shot and then
 * calls the near-miss and impact steps. Questions about actors, teams and weapons go through
 * GLYNT_Firing_World::Get(), and several steps change the engine's current camera without putting
 * it back.
 */
#include "Game/Independent/FiringEffects/GLYNT_Firing_Effects.h"

#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Inventory/GLYNT_Inventory_Messages.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Game/Independent/Network/GLYNT_Message_Compression.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/FiringEffects/GLYNT_Firing_World.h"
#include "Game/Independent/SpecialFX/GLYNT_Material_System.h"
#include "Game/Independent/SpecialFX/GLYNT_PFX_BloodSpurt.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_MathsRandom.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_NetTransport_System.h"

#include <cmath>

namespace
{
// One pool for the bursts of all firers. A slot is taken while its pending count is above 0, so no
// separate list of used slots has to be kept in step.
GLYNT_StoredShots s_axStoredShots[GLYNT_Firing_Effects::NUM_STORED_SHOTS];

constexpr f32 FIRER_EYE_HEIGHT = 1.5f;      // the impact direction starts this far above the firer's position
constexpr f32 MAP_BLIP_DISTANCE_SQUARED = 25.0f;
constexpr f32 CRACK_DISTANCE_SQUARED = 5.0f;
constexpr f32 NEAR_IMPACT_DISTANCE_SQUARED = 16.0f; // a level hit this close to a camera shows even behind it
constexpr f32 TRACER_LENGTH = 2.5f;
constexpr f32 TRACER_SPEED = 100.0f;
constexpr f32 MIN_SHAKE_SETTING = 0.0001f;
constexpr f32 MIN_SHAKE_STRENGTH = 5.0f;

// Maps a hit location to a group, which in turn indexes s_afGroupMultiplier; every entry must
// therefore stay below 10. Group 9 is the fallback for locations past the end of this table.
constexpr u8 s_aucBodyPartGroup[34] = {5, 4, 4, 5, 5, 5, 8, 8, 8, 8, 8, 8, 8, 8, 8, 6, 6,
                                       6, 6, 6, 7, 7, 7, 7, 7, 7, 2, 0, 0, 0, 3, 1, 1, 1};
constexpr f32 s_afGroupMultiplier[10] = {0.5f, 0.5f, 0.75f, 0.75f, 0.9f, 1.0f, 0.75f, 0.75f, 10.0f, 1.0f};

using Tevra_Maths::RandomBelow;

bool IsSpreadWeapon(u32 uWeapon)
{
    return uWeapon == GLYNT_WEAPON_SHOTGUN || uWeapon == GLYNT_WEAPON_NPC_SHOTGUN;
}

// Secondary fire of weapon types 30 to 32. Such shots get no third-person flash, no near-miss test
// and no mark on the level, and a firer who is not a local player gets no tracer, shell case or
// fire sound either. Hits on humans still show.
bool HasNoMuzzle(const GLYNT_StoredShots& rxRecord)
{
    return !rxRecord.m_bPrimaryFire && rxRecord.m_uWeaponType >= 30 && rxRecord.m_uWeaponType <= 32;
}

// An index with no camera leaves the current camera as it was. Nothing here restores the earlier
// camera, so code that reads the current one afterwards sees the last one set.
void MakeCameraCurrent(u32 uPlayer)
{
    if (uPlayer < Tevra_Camera::GetNumberOfCameras())
        Tevra_Camera::SetCurrentCamera(uPlayer);
}

// A firer who is a local player gets the sound and the first-person effect on their own view;
// anyone else is heard in 3D from the muzzle. The third-person effect runs in both cases. The RPG
// comes through here too and uses the same sound and the AT4's effect.
void CreateLaunchEffects(Tevra_Guid uFirer)
{
    GLYNT_Firing_World& rxWorld = GLYNT_Firing_World::Get();
    const s32 iLocal = rxWorld.GetLocalPlayerOf(uFirer);
    if (iLocal >= 0)
    {
        rxWorld.PlayLocalSound(static_cast<u32>(iLocal), GLYNT_Firing_Effects::LAUNCH_SOUND);
        MakeCameraCurrent(static_cast<u32>(iLocal));
        rxWorld.FireFirstPersonEffect(static_cast<u32>(iLocal), GLYNT_WEAPON_AT4);
    }
    else
    {
        Tevra_Vector_3 xMuzzle;
        // An actor without a muzzle position still has to be heard, so the sound falls back to
        // where the actor stands.
        if (!rxWorld.GetMuzzlePosition(uFirer, true, xMuzzle))
            xMuzzle = rxWorld.GetActorPosition(uFirer);
        rxWorld.PlaySound3D(GLYNT_Firing_Effects::LAUNCH_SOUND, xMuzzle, -1.0f, -1.0f, 1.0f, 1.0f);
    }
    rxWorld.FireWeaponEffect(uFirer, true, GLYNT_WEAPON_AT4);
}

void CreateTracer(const Tevra_Vector_3& xMuzzle, const Tevra_Vector_3& xHit, Tevra_Guid uHiddenFrom)
{
    const Tevra_Vector_3 xPath = xHit - xMuzzle;
    const f32 fLength = xPath.Magnitude();
    // A hit on the muzzle, or one so far off that the distance overflows, has no tracer to show.
    if (!(fLength > 0.0f) || !std::isfinite(fLength) || !std::isfinite(TRACER_SPEED / fLength))
        return;
    // One tracer in four takes the first template.
    const u32 uTemplate = RandomBelow(4) == 0 ? 0 : 1;
    // The beam covers the first 2.5 units of the path, and the rate falls with distance. For a hit
    // 50 away the end lies at 2.5 / 50 = 0.05 of the path and the rate is 100 / 50 = 2. The check
    // above also refuses lengths so tiny that this division overflows.
    GLYNT_Firing_World::Get().CreateTracer(uTemplate, xMuzzle, xMuzzle + xPath * (TRACER_LENGTH / fLength),
                                           TRACER_SPEED / fLength, uHiddenFrom);
}

// Whether some active camera has the point in front of it or close by.
bool IsSeenByACamera(const Tevra_Vector_3& xPoint)
{
    for (u32 uCamera = 0; uCamera < Tevra_Camera::GetNumberOfCameras(); ++uCamera)
    {
        const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCamera(uCamera);
        if (!rxCamera.m_bActive)
            continue;
        const Tevra_Vector_3 xToPoint = xPoint - rxCamera.m_xPosition;
        // The third column of the orientation matrix is the forward axis. Its dot product with the
        // vector to the point splits space into front and behind; field of view and walls play no
        // part.
        const Tevra_Vector_3 xForward(rxCamera.m_xOrientation.m[2], rxCamera.m_xOrientation.m[5],
                                      rxCamera.m_xOrientation.m[8]);
        if (xToPoint.DotProduct(xForward) > 0.0f || xToPoint.MagnitudeSquared() <= NEAR_IMPACT_DISTANCE_SQUARED)
            return true;
    }
    return false;
}

// Sorts the hit into nothing, level, human or unknown entity, in that order. m_iHitBoneID changes
// meaning with the result: a material type for the level, a hit location for a human.
void CreateImpact(const GLYNT_StoredShots& rxRecord, const GLYNT_ShotData& rxShot,
                  const GLYNT_Firing_World::WeaponEffects* pxEffects)
{
    // A shot that hit nothing (1) leaves no mark.
    if (rxShot.m_uHitEntity == GLYNT_Firing_Effects::HIT_NOTHING)
        return;
    GLYNT_Firing_World& rxWorld = GLYNT_Firing_World::Get();
    const u32 uWeapon = rxRecord.m_uWeaponType;
    const bool bKnife = uWeapon == GLYNT_WEAPON_KNIFE;

    // The position recorded with the shot is preferred, because the actor may have moved since,
    // above all when a stored burst plays late.
    const Tevra_Vector_3 xFirer =
        rxShot.HasSourcePosition() ? rxShot.m_xSourcePosition : rxWorld.GetActorPosition(rxRecord.m_uFirer);
    // Subtracting from Y raises the start point, as Y points down here. A hit exactly on that
    // point gives a zero vector, which is left unnormalised to avoid dividing by zero.
    Tevra_Vector_3 xDirection = rxShot.m_xPosition - (xFirer - Tevra_Vector_3(0.0f, FIRER_EYE_HEIGHT, 0.0f));
    if (xDirection.MagnitudeSquared() > 0.0f)
        xDirection.Normalise();

    // The weapons write a hit on the level as the unregistered GUID, the material type beside it, like 0.
    const bool bLevel =
        rxShot.m_uHitEntity == GLYNT_Firing_Effects::HIT_LEVEL || rxShot.m_uHitEntity == TEVRA_GUID_UNREGISTERED;
    if (!bLevel)
    {
        GLYNT_Firing_World::Human xHuman;
        // An entity that is not a known human still shows generic particles, except for the knife,
        // which leaves none.
        if (!rxWorld.FindHuman(rxShot.m_uHitEntity, xHuman))
        {
            if (!bKnife)
                GLYNT_Material_System::CreateHitParticles(GLYNT_Material_System::HIT_TYPE_UNKNOWN_ENTITY,
                                                          rxShot.m_xPosition, xDirection, rxShot.m_xNormal);
            return;
        }
        // Humans without a player state skip this test; a player in any state but playing shows no
        // reaction to the hit.
        if (xHuman.bHasPlayerState && xHuman.uPlayerState != GLYNT_Firing_Effects::PLAYER_STATE_PLAYING)
            return;
        const bool bHostile = GLYNT_Teams::AreHostile(rxWorld.GetTeam(rxRecord.m_uFirer), xHuman.iTeam);
        if (!bHostile && !rxWorld.IsFriendlyFireAllowed())
            return;
        // A local player sees no blood spurt from their own body; the hit indicator and the camera
        // shake stand in for it. The indicator is limited to hostile hits in single-player games.
        if (xHuman.iLocalPlayer >= 0)
        {
            const u32 uPlayer = static_cast<u32>(xHuman.iLocalPlayer);
            if (rxWorld.IsSinglePlayerGame() && bHostile)
                rxWorld.AddHitIndicator(uPlayer, xDirection);
            if (pxEffects && pxEffects->bHasBallistics && rxWorld.GetCameraShakeSetting(uPlayer) > MIN_SHAKE_SETTING)
            {
                // With impact and damage factors of 1, a multiplier of 1.0 gives strength 1 and no
                // shake, while 10.0 gives 10, which passes the threshold of 5. A negative location
                // becomes a huge unsigned value and takes the fallback group.
                const f32 fStrength = GLYNT_Firing_Effects::GetBodyPartShakeMultiplier(
                                          static_cast<u32>(rxShot.m_iHitBoneID)) *
                                      pxEffects->fImpactShakeFactor * rxShot.m_fDamageFactor;
                if (fStrength > MIN_SHAKE_STRENGTH)
                    rxWorld.ShakeCamera(uPlayer, fStrength);
            }
            // The controller's vibration has no PC counterpart.
        }
        else
            GLYNT_PFX_BloodSpurt::Create(rxShot.m_xPosition, rxShot.m_xNormal);
        // Picks one of three neighbouring sounds: 1512 to 1514 for the knife, 1503 to 1505 for the
        // rest. It plays at the human's position, not at the hit point.
        const s32 iSound = (bKnife ? 1512 : 1503) + static_cast<s32>(RandomBelow(3));
        rxWorld.PlaySound3D(iSound, xHuman.xPosition, -1.0f, -1.0f, 1.0f, 1.0f);
        rxWorld.PlayPainSound(rxShot.m_uHitEntity);
        return;
    }

    if (bKnife || HasNoMuzzle(rxRecord))
        return;
    // The material type comes from the shot record: only a type the tables have makes particles.
    const u32 uMaterial = static_cast<u32>(rxShot.m_iHitBoneID);
    // The cast turns a negative type into a huge number, so this one comparison refuses both ends
    // of the range.
    if (uMaterial >= GLYNT_Material_System::NUM_HIT_TYPES)
        return;
    if (IsSeenByACamera(rxShot.m_xPosition))
        GLYNT_Material_System::CreateHitParticles(uMaterial, rxShot.m_xPosition, xDirection, rxShot.m_xNormal);
}
} // namespace

// Clearing the pending count is what releases the slot. The weapon type and the shots stay behind:
// HandleAttack overwrites the type on reuse, and the pending count keeps old shots from being
// read.
void GLYNT_StoredShots::Free()
{
    m_fTimer = 0.0f;
    m_uPendingShots = 0;
    m_uNextShot = 0;
    m_uFirer = TEVRA_GUID_UNREGISTERED;
    m_bPrimaryFire = false;
}

f32 GLYNT_Firing_Effects::GetBodyPartShakeMultiplier(u32 uHitLocation)
{
    const u32 uGroup = uHitLocation < sizeof(s_aucBodyPartGroup) ? s_aucBodyPartGroup[uHitLocation] : 9;
    return s_afGroupMultiplier[uGroup];
}

bool GLYNT_Firing_Effects::HandleAttackMessage(const Tevra_Message* pxMessage, bool bUnpacked)
{
    if (!TEVRA_VERIFY(pxMessage && pxMessage->GetMessageId() == GLYNT_MSG_INVENTORY_ATTACK_MESSAGE,
                      "Invalid attack message"))
        return false;
    // The weapons' own messages come unpacked; relayed ones are packed while message compression is on.
    return HandleAttackMessageAs(*pxMessage, !bUnpacked && GLYNT_Message_Compression::IsEnabled());
}

// The sender of the message is taken as the firer, and its sent time as the time of the attack.
bool GLYNT_Firing_Effects::HandleAttackMessageAs(const Tevra_Message& xMessage, bool bCompressed)
{
    GLYNT_AttackMessage xAttack;
    if (!GLYNT_AttackMessage::ReadMessage(xMessage, xMessage.GetFrom(), bCompressed, xAttack))
        return false;
    HandleAttack(xAttack, xMessage.GetFrom(), xMessage.GetSentTime());
    return true;
}

void GLYNT_Firing_Effects::HandleAttack(const GLYNT_AttackMessage& xAttack, Tevra_Guid uFirer, f32 fTime)
{
    GLYNT_Firing_World& rxWorld = GLYNT_Firing_World::Get();
    const GLYNT_Attack_Data& rxWord = xAttack.m_xWord;
    const u32 uWeapon = rxWord.GetWeaponUsed();

    if (rxWord.GetAppendedDataType() != GLYNT_ATTACKUPDATE_APPENDEDDATA_HITS)
    {
        // Claymore attacks without hits, and those from actors unknown here, end without even a
        // notification.
        if (uWeapon == GLYNT_WEAPON_CLAYMORE || !rxWorld.IsKnownActor(uFirer))
            return;
        rxWorld.NotifyAttack(uFirer, uWeapon, rxWord.IsPrimaryFire(), fTime);
        if (uWeapon == GLYNT_WEAPON_AT4 || uWeapon == GLYNT_WEAPON_RPG)
            CreateLaunchEffects(uFirer);
        return;
    }

    // Hits a reader dropped (relative to an entity this machine cannot place) are not in the records.
    const u32 uShots = rxWord.GetAttacksMade() - xAttack.m_uDroppedHits;
    GLYNT_StoredShots* pxRecord = nullptr;
    // The first free slot is claimed. If the burst asks for no delay or all slots are taken,
    // pxRecord stays null and the shots play below without spacing.
    if (rxWord.IsDelayBetweenShots())
        for (GLYNT_StoredShots& rxStored : s_axStoredShots)
            if (rxStored.IsFree())
            {
                pxRecord = &rxStored;
                break;
            }
    GLYNT_StoredShots xAtOnce;
    GLYNT_StoredShots& rxRecord = pxRecord ? *pxRecord : xAtOnce;
    // Also zeroes the timer and the next-shot index, so a reused slot starts at shot 0 and is due
    // on the next update with a frame time above 0.
    rxRecord.Free();
    rxRecord.m_uWeaponType = uWeapon;
    rxRecord.m_uFirer = uFirer;
    rxRecord.m_bPrimaryFire = rxWord.IsPrimaryFire();
    TEVRA_ASSERT(uShots <= GLYNT_StoredShots::iNUM_SHOTS_PER_BURST_FIRE, "Insufficient space to store shots");

    // The second bound keeps writes inside the array whether or not the assertion stops the
    // program.
    for (u32 uShot = 0; uShot < uShots && uShot < GLYNT_StoredShots::iNUM_SHOTS_PER_BURST_FIRE; ++uShot)
    {
        if (pxRecord)
        {
            rxRecord.m_axShots[rxRecord.m_uPendingShots++] = xAttack.m_axHits[uShot];
            continue;
        }
        // Slot 0 is reused for each shot played at once, since CreateShotEffects reads just the
        // shot it is given. For a spread weapon the first record flashes and sounds, and the later
        // ones count as further pellets.
        rxRecord.m_axShots[0] = xAttack.m_axHits[uShot];
        CreateShotEffects(rxRecord, 0, fTime, uShot > 0 && IsSpreadWeapon(uWeapon));
    }
    if (pxRecord && pxRecord->m_uPendingShots == 0)
        pxRecord->Free();
}

void GLYNT_Firing_Effects::UpdateStoredShots()
{
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    for (GLYNT_StoredShots& rxRecord : s_axStoredShots)
    {
        if (rxRecord.IsFree())
            continue;
        // Example with 0.016 s frames: the timer goes from 0 to -0.016 and the first shot plays,
        // then 0.075 is added to give 0.059. Four frames later it reaches -0.005 and the next shot
        // plays.
        rxRecord.m_fTimer -= fFrameTime;
        if (rxRecord.m_fTimer >= 0.0f)
            continue;
        // Plays one bullet: its first hit, then the records after it whose damage factor differs
        // from 1.0. The next record with exactly 1.0 is a new bullet and waits for the timer.
        do
        {
            CreateShotEffects(rxRecord, rxRecord.m_uNextShot, Tevra_Timers::GetGameTime(), false);
            ++rxRecord.m_uNextShot;
            --rxRecord.m_uPendingShots;
        } while (rxRecord.m_uPendingShots > 0 && rxRecord.m_uNextShot < GLYNT_StoredShots::iNUM_SHOTS_PER_BURST_FIRE &&
                 rxRecord.m_axShots[rxRecord.m_uNextShot].m_fDamageFactor != 1.0f);
        // Adding the interval instead of setting it keeps the overshoot, so the average rate holds
        // at uneven frame times. After a long frame the debt is paid at one bullet per frame, not
        // all at once.
        rxRecord.m_fTimer += SHOT_INTERVAL;
        if (rxRecord.m_uPendingShots == 0)
            rxRecord.Free();
    }
}

void GLYNT_Firing_Effects::CreateShotEffects(const GLYNT_StoredShots& rxRecord, u32 uShot, f32 fTime,
                                             bool bSubsequentPellet)
{
    if (!TEVRA_VERIFY(uShot < GLYNT_StoredShots::iNUM_SHOTS_PER_BURST_FIRE, "shot index out of range"))
        return;
    GLYNT_Firing_World& rxWorld = GLYNT_Firing_World::Get();
    const GLYNT_ShotData& rxShot = rxRecord.m_axShots[uShot];
    const u32 uWeapon = rxRecord.m_uWeaponType;
    const bool bPrimary = rxRecord.m_bPrimaryFire;
    const Tevra_Guid uFirer = rxRecord.m_uFirer;
    const bool bNoMuzzle = HasNoMuzzle(rxRecord);
    // The comparison is exact: a factor of 1.0 marks a bullet's first hit, and any other value a
    // further hit.
    const bool bPenetration = rxShot.m_fDamageFactor != 1.0f;

    if (!rxWorld.IsKnownActor(uFirer))
        return;
    // Comes before the effects lookup, so the actor also learns of attacks with weapons that have
    // no effect records. It runs once per record, further hits and pellets included.
    rxWorld.NotifyAttack(uFirer, uWeapon, bPrimary, fTime);
    GLYNT_Firing_World::WeaponEffects xEffects;
    const bool bHasEffects = rxWorld.GetWeaponEffects(uWeapon, xEffects);
    if (!bHasEffects)
        return;

    // A bullet's further hits and a spread's further pellets belong to a shot that has flashed already.
    const bool bFlash = !bPenetration && !bSubsequentPellet;
    const s32 iLocal = rxWorld.GetLocalPlayerOf(uFirer);
    if (iLocal >= 0)
    {
        MakeCameraCurrent(static_cast<u32>(iLocal));
        if (bFlash)
            rxWorld.FireFirstPersonEffect(static_cast<u32>(iLocal), uWeapon);
        rxWorld.SetReticuleFired(static_cast<u32>(iLocal));
    }
    if (!bNoMuzzle && bFlash)
        rxWorld.FireWeaponEffect(uFirer, bPrimary, uWeapon);

    Tevra_Vector_3 xMuzzle;
    // Stays false for a bullet's further hits, so the near-miss test below runs at most once per
    // bullet.
    bool bMuzzle = false;
    if (iLocal >= 0 && !bPenetration)
    {
        const u32 uPlayer = static_cast<u32>(iLocal);
        if (!bSubsequentPellet)
        {
            TEVRA_ASSERT(rxWorld.HasHUDWeapon(uPlayer), "Sanity check");
            if (xEffects.uShellCaseKind != 0)
                rxWorld.EjectFirstPersonShellCase(uPlayer, uWeapon);
            // A vibration kind other than 9 would go to the controller's vibration, which the PC does not have.
            if (xEffects.uFireSoundCount != 0)
                rxWorld.PlayFireSound(uFirer, xEffects.iFireSoundBase, xEffects.uFireSoundCount, true,
                                      rxWorld.GetActorPosition(uFirer));
        }
        // The muzzle is fetched for the near-miss test too, tracers or not.
        bMuzzle = rxWorld.GetMuzzlePosition(uFirer, bPrimary, xMuzzle);
        // The tracer is hidden from the firer's own view; in the branch for other firers, the
        // unregistered GUID shows it to everyone.
        if (xEffects.bTracers && bMuzzle)
            CreateTracer(xMuzzle, rxShot.m_xPosition, uFirer);
    }
    else if (iLocal < 0 && !bPenetration && !bNoMuzzle)
    {
        bMuzzle = rxWorld.GetMuzzlePosition(uFirer, bPrimary, xMuzzle);
        if (bMuzzle)
        {
            if (xEffects.bTracers)
                CreateTracer(xMuzzle, rxShot.m_xPosition, TEVRA_GUID_UNREGISTERED);
            if (!bSubsequentPellet)
            {
                if (xEffects.uShellCaseKind != 0)
                    rxWorld.EjectShellCase(uFirer, uWeapon);
                if (xEffects.uFireSoundCount != 0)
                    rxWorld.PlayFireSound(uFirer, xEffects.iFireSoundBase, xEffects.uFireSoundCount, false, xMuzzle);
            }
        }
        else
        {
            // Another machine's actor may fire before its weapon is placed: a rate-limited line, not a dialog.
            if (uWeapon != GLYNT_WEAPON_KNIFE && rxWorld.GetFramesAlive(uFirer) > 10)
                Tevra_NetTransport_System::LogRemote("Actor without muzzle position trying to fire (%u)\n",
                                                     static_cast<unsigned>(uFirer));
            // Without a muzzle there is no tracer, shell case or near-miss test, but the shot is
            // still heard from the actor's position.
            if (!bSubsequentPellet && xEffects.uFireSoundCount != 0)
                rxWorld.PlayFireSound(uFirer, xEffects.iFireSoundBase, xEffects.uFireSoundCount, false,
                                      rxWorld.GetActorPosition(uFirer));
        }
    }

    // A weapon without ballistics records passes this test as well; the near-miss flag counts just
    // for weapons that have them.
    if ((!xEffects.bHasBallistics || xEffects.bNearMissEffects) && !bPenetration && !bNoMuzzle && bMuzzle)
        CreateNearMissEffects(xMuzzle, rxShot.m_xPosition, uFirer);

    CreateImpact(rxRecord, rxShot, &xEffects);
}

void GLYNT_Firing_Effects::CreateNearMissEffects(const Tevra_Vector_3& xMuzzle, const Tevra_Vector_3& xHit,
                                                 Tevra_Guid uFirer)
{
    GLYNT_Firing_World& rxWorld = GLYNT_Firing_World::Get();
    const s32 iFirerTeam = rxWorld.GetTeam(uFirer);
    const Tevra_Vector_3 xPath = xHit - xMuzzle;
    const f32 fPathSquared = xPath.MagnitudeSquared();
    const u32 uPlayers = rxWorld.GetNumLocalPlayers();
    for (u32 uPlayer = 0; uPlayer < uPlayers; ++uPlayer)
    {
        const Tevra_Guid uHuman = rxWorld.GetLocalPlayerHuman(uPlayer);
        // The firer is skipped, so nobody gets a blip or crack from their own bullet.
        if (uHuman == TEVRA_GUID_UNREGISTERED || uHuman == uFirer)
            continue;
        if (!GLYNT_IsHostileTeam(rxWorld.GetTeam(uHuman), iFirerTeam))
            continue;
        // Must come before the position is read, because GetCurrent returns whichever camera was
        // set last.
        MakeCameraCurrent(uPlayer);
        const Tevra_Vector_3& rxCamera = Tevra_Camera::GetCurrent().m_xPosition;
        // The closest point of the bullet's path to the camera, kept within the path's ends.
        f32 fAlong = fPathSquared > 0.0f ? (rxCamera - xMuzzle).DotProduct(xPath) / fPathSquared : 0.0f;
        fAlong = fAlong < 0.0f ? 0.0f : (fAlong > 1.0f ? 1.0f : fAlong);
        // Example: muzzle (0,0,0), hit (10,0,0), camera (4,3,0). The fraction is 40 / 100 = 0.4,
        // the closest point (4,0,0) and the squared distance 9: below 25, so a blip, but not below
        // 5, so no crack. A path of zero length measures from the muzzle.
        const f32 fDistanceSquared = (rxCamera - (xMuzzle + xPath * fAlong)).MagnitudeSquared();
        if (fDistanceSquared >= MAP_BLIP_DISTANCE_SQUARED)
            continue;
        rxWorld.AddMapBlip(uPlayer, rxCamera - xMuzzle);
        if (fDistanceSquared < CRACK_DISTANCE_SQUARED)
        {
            // One roll decides both whether a crack plays and which: 0 to 7 select sounds 1650 to
            // 1657, 8 to 20 stay silent. Each local player in range rolls separately.
            const u32 uRoll = RandomBelow(21);
            if (uRoll <= 7)
                rxWorld.PlaySound2D(FIRST_CRACK_SOUND + static_cast<s32>(uRoll), 3.0f);
        }
    }
}

// Shots still pending are discarded without being played.
void GLYNT_Firing_Effects::Reset()
{
    for (GLYNT_StoredShots& rxRecord : s_axStoredShots)
        rxRecord.Free();
}

const GLYNT_StoredShots& GLYNT_Firing_Effects::GetStoredShots(u32 uRecord)
{
    // An index out of range gives record 0, so the returned reference is valid for any argument.
    return s_axStoredShots[uRecord < NUM_STORED_SHOTS ? uRecord : 0];
}
