// The client half of the explosions: what every machine shows of a blast the host announced (or that a client
// vehicle, a piece of scenery or a smoke trail sets off locally).

#include "Game/Independent/Camera/GLYNT_CameraShake.h"
#include "Game/Independent/Camera/GLYNT_Camera_Shake_System.h"
#include "Game/Independent/Damage/GLYNT_ExplosionMessage.h"
#include "Game/Independent/Damage/GLYNT_ExplosionType.h"
#include "Game/Independent/Damage/GLYNT_Explosion_System.h"
#include "Game/Independent/Damage/GLYNT_Explosion_World.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_MathsRandom.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Entity_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/Sound/Tevra_Sound_System.h"

#include <algorithm>

namespace
{
constexpr u32 ALL_CAMERAS = 15;
constexpr u32 FRAGMENT_FLAGS = 1;
// One shake per blast and player carries this level: the rumble when the type has a kick shake,
// otherwise the kick.
constexpr u8 SHAKE_LEVEL = 10;
using Tevra_Maths::HALF_PI;
constexpr u32 MAX_CLIENT_PLAYERS = 64;

// A row gives the inclusive range for the number of fragments and the four values SpawnDebris
// hands unchanged to each of them.
struct DebrisKind
{
    u32 uMinimum;
    u32 uMaximum;
    f32 afParameters[4];
};
// Indexed by a type's m_uDebrisKind, so the order of the rows is part of the explosion table's
// meaning; append new kinds at the end.
constexpr DebrisKind s_axDebris[] = {
    {0, 0, {0.0f, 0.0f, 0.0f, 0.0f}},    // none
    {0, 3, {4.0f, 10.0f, 0.1f, 0.4f}},
    {2, 6, {8.0f, 20.0f, 0.2f, 0.8f}},
    {4, 10, {10.0f, 40.0f, 0.3f, 1.4f}},
    {40, 50, {20.0f, 30.0f, 1.0f, 2.0f}},
};
constexpr u32 NUM_DEBRIS_KINDS = sizeof(s_axDebris) / sizeof(s_axDebris[0]);

// Surface bursts by size class (twice the triangle's area): below 0.3 none, then up to 3.8, 9.0, and above.
constexpr f32 SURFACE_MIN_SIZE = 0.3f;
// Both limits belong to the class above: a right triangle with legs of 3 and 3 has size 9.0 and
// counts as large.
constexpr f32 SURFACE_MIDDLE_SIZE = 3.8f;
constexpr f32 SURFACE_LARGE_SIZE = 9.0f;
// Limits for one call of SpawnSurfaceEffects, by size class, so a blast makes at most 42 bursts
// however many triangles lie around it.
constexpr u32 SURFACE_LIMITS[3] = {15, 15, 12};
// The first index is the type's surface set, the second the size class from small to large, in the
// same order as SURFACE_LIMITS.
constexpr u32 SURFACE_TEMPLATES[2][3] = {{0xF7D2B977u, 0xF7D2B971u, 0xF7D2B970u},
                                          {0x4DA74C3Cu, 0x4DA74C36u, 0x4DA74C35u}};

using Tevra_Maths::RandomBelow;

// Makes a particle effect at the point facing the direction (straight down when the direction is zero); 0 when
// the effect system cannot make one. A level whose effects lack the template shows none.
u32 CreateEffect(const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xDirection, u32 uTemplate)
{
    if (!Tevra_PFX_System::IsInitialised() || !Tevra_PFX_System::HasEffectTemplate(uTemplate))
        return 0;
    // Normalise works in place and returns the former length, so the direction is copied first,
    // and a length of 0 marks the case that needs the downward default.
    Tevra_Vector_3 xFacing = xDirection;
    if (xFacing.Normalise() == 0.0f)
        xFacing = Tevra_Vector_3(0.0f, -1.0f, 0.0f);
    const u32 uEffectID = Tevra_PFX_Entity_Effect::CreateEffect(xPosition, xFacing, uTemplate, nullptr, ALL_CAMERAS);
    // Callers know only 0 as "no effect", so the effect system's own invalid ID is translated
    // here.
    return uEffectID == TEVRA_PFX_INVALID_EFFECT_ID ? 0u : uEffectID;
}

// Shakes and flash for each local player near the blast.
void ShakeLocalPlayers(const Tevra_Vector_3& xPosition, u32 uType, const GLYNT_ExplosionType& rxType)
{
    GLYNT_Explosion_World& rxWorld = GLYNT_Explosion_World::Get();
    const u32 uPlayers = rxWorld.GetNumLocalPlayers();
    for (u32 uPlayer = 0; uPlayer < uPlayers; ++uPlayer)
    {
        GLYNT_Explosion_World::LocalPlayerView xView;
        if (!rxWorld.GetLocalPlayerView(uPlayer, xView))
            continue;
        // The flash comes before the shake's distance test on purpose of order: its reach comes
        // from GetDamageFactor alone, so a player beyond the shake radius, or without a shake
        // system, can still be flashed.
        if (rxType.m_ucFlash && xView.m_bMayBeFlashed)
        {
            const f32 fFlash = GLYNT_Explosion_System::GetDamageFactor(xView.m_xCameraPosition, xView.m_xViewAxis,
                                                                       xPosition, uType, false, xView.m_uBody);
            if (fFlash > 0.0f)
                rxWorld.SetLocalPlayerFlash(uPlayer, fFlash);
        }

        // After Normalise this is the unit vector from the blast to the camera, in world axes; the
        // kick below uses its components as directions, not distances.
        Tevra_Vector_3 xAway = xView.m_xCameraPosition - xPosition;
        const f32 fDistance = xAway.Normalise();
        if (fDistance > rxType.m_fShakeOuterRadius || !xView.m_pxShakes)
            continue;
        f32 fPower = 1.0f;
        // Full power up to the inner radius, then a linear fall to 0 at the outer one: with radii
        // 5 and 15, a camera at 10 gets (15 - 10) / 10 = 0.5. Equal radii cannot divide by zero,
        // because any distance beyond the inner one has then already been skipped above.
        if (fDistance > rxType.m_fShakeInnerRadius)
            fPower = (rxType.m_fShakeOuterRadius - fDistance) /
                     (rxType.m_fShakeOuterRadius - rxType.m_fShakeInnerRadius);
        TEVRA_ASSERT(fPower <= 1.0f, "Power fraction too high?");
        TEVRA_ASSERT(fPower >= 0.0f, "Power fraction too low?");
        const f32 fStrength = rxType.m_fShakeStrength * fPower;

        // The shake system owns its shakes and deletes them: plain new.
        if (rxType.m_ucKickShake)
        {
            auto* pxRumble = new GLYNT_CameraShake_Rumble(fStrength * 0.1f + 0.2f);
            pxRumble->m_uLevel = SHAKE_LEVEL;
            pxRumble->m_fScale = fStrength;
            // The pointer is used again after being handed over, so this relies on AddShake
            // keeping the shake alive at least until the fade is set.
            xView.m_pxShakes->AddShake(pxRumble);
            pxRumble->FadeIn(0.0f);
        }
        if (rxType.m_ucCameraShake)
        {
            auto* pxShudder = new GLYNT_CameraShake();
            pxShudder->m_fScale = fStrength;
            // Only close to the blast: with radii 5 and 15, power exceeds 0.9 at distances under
            // 6.
            pxShudder->m_bDeafens = fPower > 0.9f;
            xView.m_pxShakes->AddShake(pxShudder);
            pxShudder->FadeOut(fStrength + 0.5f);

            auto* pxKick = new GLYNT_CameraShake_Kick();
            // The rumble above already holds the level when the type has both shakes; the kick
            // takes it only when there is no rumble.
            if (!rxType.m_ucKickShake)
                pxKick->m_uLevel = SHAKE_LEVEL;
            xView.m_pxShakes->AddShake(pxKick);
            // The components lie within -1 to 1, so the factors overshoot and the clamp decides
            // most strong cases: a z of -0.5 gives 2.0, cut to about 1.57, while an x of 0.5 gives
            // a yaw of 1.0, which stays as it is.
            const f32 fPitch = std::clamp(-4.0f * xAway.z, -HALF_PI, HALF_PI);
            const f32 fYaw = std::clamp(2.0f * xAway.x, -HALF_PI, HALF_PI);
            pxKick->Start(xAway.x, xAway.y, xAway.z, fPitch, fYaw, fYaw, fStrength * 0.5f, 10.0f,
                          rxType.m_ucKickShake ? 0.0f : 1.0f);
        }
    }
}
} // namespace

u32 GLYNT_Explosion_System::PlayExplosionEffects(const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xDirection,
                                                 u32 uExplosionType)
{
    // Type 0 is tested first so that it returns silently; only a type outside the table reaches
    // the check that reports it.
    if (uExplosionType == GLYNT_EXPLOSION_NONE || !TEVRA_VERIFY(IsValidExplosionType(uExplosionType),
                                                                 "Invalid explosion type"))
        return 0;
    const GLYNT_ExplosionType& rxType = GLYNT_GetExplosionType(uExplosionType);
    u32 uEffectID = 0;
    if (rxType.m_uEffect != 0)
        uEffectID = CreateEffect(xPosition, xDirection, rxType.m_uEffect);

    // The kind is checked against the table before it is used as an index; a bad one costs only
    // the debris, and the sound, shakes and surface bursts still follow.
    if (TEVRA_VERIFY(rxType.m_uDebrisKind < NUM_DEBRIS_KINDS, "Unhandled case") && rxType.m_uDebrisKind != 0)
    {
        const DebrisKind& rxDebris = s_axDebris[rxType.m_uDebrisKind];
        SpawnDebris(xPosition, rxDebris.uMinimum, rxDebris.uMaximum, rxDebris.afParameters[0],
                    rxDebris.afParameters[1], rxDebris.afParameters[2], rxDebris.afParameters[3]);
    }
    PlayExplosionSound(xPosition, uExplosionType);
    if (rxType.m_ucKickShake || rxType.m_ucCameraShake || rxType.m_ucFlash)
        ShakeLocalPlayers(xPosition, uExplosionType, rxType);
    if (rxType.m_fSurfaceRadius > 0.0f)
        SpawnSurfaceEffects(xPosition, rxType.m_fSurfaceRadius, rxType.m_ucSurfaceSet != 0);
    return uEffectID;
}

u32 GLYNT_Explosion_System::PlayReceivedExplosionEffects(const Tevra_Vector_3& xPosition,
                                                         const Tevra_Vector_3& xDirection, u32 uExplosionType)
{
    // Checked here first so that a bad value from another machine is logged and never reaches the
    // assertion in PlayExplosionEffects.
    if (!IsValidExplosionType(uExplosionType))
    {
        Tevra_NetTransport_System::LogRemote("explosion type %u outside the table ignored", uExplosionType);
        return 0;
    }
    return PlayExplosionEffects(xPosition, xDirection, uExplosionType);
}

bool GLYNT_Explosion_System::HandleClientMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "NULL message ptr"))
        return false;
    // The checks run from cheap to specific: the ID, then the sender, then the size and data, and
    // only then is the record read. Nothing is shown until all have passed.
    if (pxMessage->GetMessageId() != GLYNT_MSG_EXPLOSION)
    {
        TEVRA_FAIL("Unhandled message");
        return false;
    }
    // Only the host announces explosions.
    if (!Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage))
        return false;
    if (pxMessage->GetDataSize() != GLYNT_ExplosionMessageRecord::SIZE || !pxMessage->GetConstData())
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Invalid message size.");
    GLYNT_ExplosionMessageRecord xRecord;
    if (!Tevra_ReadMessageData(*pxMessage, xRecord))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Invalid explosion message.");
    PlayExplosionEffects(xRecord.m_xPosition, xRecord.m_xDirection, static_cast<u32>(xRecord.m_iExplosionType));
    return true;
}

void GLYNT_Explosion_System::PlayExplosionSound(const Tevra_Vector_3& xPosition, u32 uExplosionType)
{
    if (!TEVRA_VERIFY(IsValidExplosionType(uExplosionType), "Invalid explosion type"))
        return;
    const GLYNT_ExplosionType& rxType = GLYNT_GetExplosionType(uExplosionType);
    if (rxType.m_uSound == 0 || !Tevra_Sound_System::IsInitialised())
        return;
    // The variants of a sound have consecutive IDs starting at m_uSound: with an ID of 100 and 3
    // choices, one of 100, 101 and 102 is played.
    u32 uSound = rxType.m_uSound;
    if (rxType.m_uSoundChoices > 1)
        uSound += RandomBelow(rxType.m_uSoundChoices);
    s32 iHandle = Tevra_Sound_System::CreateSound3D(static_cast<s32>(uSound), &xPosition, -1.0f, -1.0f);
    if (iHandle == TEVRA_INVALID_HANDLE)
        return;
    // The voice and volume are set before the sound starts, and the handle is given up last; it
    // must not be used after that.
    Tevra_Sound_System::SetSoundUseEQVoice(iHandle, false);
    Tevra_Sound_System::SetSoundVolume(iHandle, rxType.m_fSoundVolume);
    Tevra_Sound_System::PlaySound(iHandle, false);
    Tevra_Sound_System::FinishedWithSound(iHandle);
}

void GLYNT_Explosion_System::SpawnDebris(const Tevra_Vector_3& xPosition, u32 uMinimum, u32 uMaximum, f32 fA,
                                         f32 fB, f32 fC, f32 fD)
{
    if (!TEVRA_VERIFY(uMaximum >= uMinimum, "Invalid debris range"))
        return;
    // The + 1 makes the maximum reachable: for 2 to 6 this is 2 plus a random 0 to 4. The check
    // above keeps the unsigned subtraction from wrapping round.
    const u32 uCount = uMinimum + RandomBelow(uMaximum - uMinimum + 1);
    GLYNT_Explosion_World& rxWorld = GLYNT_Explosion_World::Get();
    for (u32 u = 0; u < uCount; ++u)
        rxWorld.SpawnFragment(xPosition, fA, fB, fC, fD, FRAGMENT_FLAGS);
}

void GLYNT_Explosion_System::SpawnSurfaceEffects(const Tevra_Vector_3& xPosition, f32 fRadius, bool bSet)
{
    // Written as a negated comparison so that a NaN radius is turned away as well as zero and
    // negative ones.
    if (!(fRadius > 0.0f) || !Tevra_Dynamics_System::IsInitialised())
        return;
    // The bursts lean towards the players who may see them.
    Tevra_Vector_3 axPlayers[MAX_CLIENT_PLAYERS];
    // The count is capped again here, so the loop stays inside the array even if an installed
    // world reports more than it was allowed to write.
    const u32 uPlayers =
        std::min(GLYNT_Explosion_World::Get().GetClientPlayerPositions(axPlayers, MAX_CLIENT_PLAYERS),
                 MAX_CLIENT_PLAYERS);
    Tevra_Vector_3 xTowards;
    for (u32 u = 0; u < uPlayers; ++u)
    {
        Tevra_Vector_3 xOffset = axPlayers[u] - xPosition;
        if (xOffset.MagnitudeSquared() > SURFACE_PLAYER_RADIUS * SURFACE_PLAYER_RADIUS)
            continue;
        // The range test above uses the full distance, but the lean is horizontal only; a player
        // straight above or below the blast therefore adds nothing.
        xOffset.y = 0.0f;
        // Each player in range adds a unit vector, so near and far ones weigh the same, and two on
        // opposite sides cancel out.
        if (xOffset.Normalise() != 0.0f)
            xTowards += xOffset;
    }
    Tevra_Vector_3 xCentre = xPosition;
    // Only the direction of the sum matters: the shift has the same length for one player or ten.
    // Without a direction the box stays centred on the blast.
    if (xTowards.Normalise() != 0.0f)
        xCentre += xTowards * SURFACE_CENTRE_SHIFT;

    // The box reaches further down than up, favouring the ground under the blast: a radius of 4
    // covers 6 below the centre and 2 above.
    const Tevra_BoundingBox xBox(xCentre.x - fRadius, xCentre.x + fRadius, xCentre.y - 1.5f * fRadius,
                                 xCentre.y + 0.5f * fRadius, xCentre.z - fRadius, xCentre.z + fRadius);
    const u32 uCount = Tevra_Dynamics_System::GatherEnvironmentPolygonsInBoxForExplosions(xBox);
    // These are the results of the gather call just before, so the two must stay in this order.
    const Tevra_CollisionPolygon* pxPolygons = Tevra_Dynamics_System::GetCandidates();
    if (!pxPolygons)
        return;
    u32 auMade[3] = {0, 0, 0};
    const u32* puTemplates = SURFACE_TEMPLATES[bSet ? 1 : 0];
    for (u32 u = 0; u < uCount; ++u)
    {
        const Tevra_CollisionPolygon& rxPolygon = pxPolygons[u];
        // The cross product of two edges is as long as twice the triangle's area, so legs of 2 and
        // 1 at a right angle give 2.0, a small burst.
        const f32 fSize = (rxPolygon.m_xB - rxPolygon.m_xA).CrossProduct(rxPolygon.m_xC - rxPolygon.m_xA).Magnitude();
        if (fSize < SURFACE_MIN_SIZE)
            continue;
        const u32 uClass = fSize < SURFACE_MIDDLE_SIZE ? 0u : (fSize < SURFACE_LARGE_SIZE ? 1u : 2u);
        // A full class skips only this triangle; the loop goes on because the other classes may
        // still have room.
        if (auMade[uClass] >= SURFACE_LIMITS[uClass])
            continue;
        // Counted before the effect is made and whatever CreateEffect answers, so a missing
        // template still uses up the limit.
        ++auMade[uClass];
        const Tevra_Vector_3 xCentroid = (rxPolygon.m_xA + rxPolygon.m_xB + rxPolygon.m_xC) * (1.0f / 3.0f);
        CreateEffect(xCentroid, rxPolygon.m_xNormal, puTemplates[uClass]);
    }
}
