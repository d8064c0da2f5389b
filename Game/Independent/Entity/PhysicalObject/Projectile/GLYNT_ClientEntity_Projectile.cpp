/*
 * Runs the part of a thrown or fired object that a player's machine shows. CreateFromMessage reads
 * the create record, makes the right kind and gives it its first state; after that HandleMessage
 * applies the host's updates. Each frame Update works out the drawing scale that Render later
 * uses, listens for bounces by comparing velocities, and keeps one trail effect going while the
 * object moves. Kinds differ through virtual hooks: ApplyCreateExtra, ApplyKindUpdate and
 * UpdateKind, and questions such as ScalesWithDistance.
 */
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ClientEntity_Projectile.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ClientEntity_BazookaShell.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ClientEntity_Grenade.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ClientEntity_Projectiles.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ProjectileRecords.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Independent/Sound/Tevra_Sound_System.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Entity_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"

#include <cmath>

namespace
{
Tevra_EntityKindList<GLYNT_ClientEntity_Projectile, GLYNT_ClientEntity_Projectile::LIST_LOG2_BUCKETS>
    s_xClientProjectiles;

constexpr f32 NEAR_DISTANCE = 7.0f;
constexpr f32 SCALE_PER_METRE = 0.1f;
constexpr f32 MAX_SCALE = 2.5f;
constexpr f32 SPLIT_SCREEN_SCALE = 1.5f;
// Squared, to spare a square root: 0.1 is a speed of about 0.32, and the 1.0 below is a speed of
// 1. The gap between them keeps a slow roll from counting as a hit.
constexpr f32 STOPPED_SPEED_SQUARED = 0.1f;
constexpr f32 MOVING_SPEED_SQUARED = 1.0f;
// About 8 degrees of turn; TURN_COSINE below is about 45 degrees.
constexpr f32 STRAIGHT_COSINE = 0.99f;
constexpr f32 FALLING_SPEED = 2.0f;
constexpr f32 TURN_COSINE = 0.707f;

// A new kind needs a case here as well as acceptance by IsProjectile; without the case
// CreateFromMessage returns null.
GLYNT_ClientEntity_Projectile* MakeKind(u16 uClassification)
{
    switch (uClassification)
    {
    case GLYNTEntityClass_Grenade: return TEVRA_NEW GLYNT_ClientEntity_Grenade();
    case GLYNTEntityClass_BazookaShell: return TEVRA_NEW GLYNT_ClientEntity_BazookaShell();
    case GLYNTEntityClass_SatchelCharge: return TEVRA_NEW GLYNT_ClientEntity_SatchelCharge();
    case GLYNTEntityClass_Claymore: return TEVRA_NEW GLYNT_ClientEntity_Claymore();
    case GLYNTEntityClass_M203Grenade: return TEVRA_NEW GLYNT_ClientEntity_M203Grenade();
    case GLYNTEntityClass_AmmoPack: return TEVRA_NEW GLYNT_ClientEntity_AmmoPack();
    case GLYNTEntityClass_Medipack: return TEVRA_NEW GLYNT_ClientEntity_Medipack();
    default: return nullptr;
    }
}

// Height is dropped and the length made 1, so that the dot product of two results is the cosine of
// the turn seen from above.
Tevra_Vector_3 Horizontal(const Tevra_Vector_3& xVector)
{
    Tevra_Vector_3 xResult(xVector.x, 0.0f, xVector.z);
    xResult.Normalise();
    return xResult;
}
} // namespace

GLYNT_ClientEntity_Projectile::GLYNT_ClientEntity_Projectile(u16 uClassification)
{
    SetClassification(uClassification);
    SetTimeLagType(TIME_LAG_TYPE);
    // Its frame's work (drawing scale, impact sounds, trail) runs with the other client updates.
    Tevra_Entity_System::AddClientUpdateable(this);
    if (TEVRA_VERIFY(!s_xClientProjectiles.GetList().FindObject(GetGuid()), "object already exists in list"))
    {
        s_xClientProjectiles.Add(this);
        // Remembers that the list really took this object, so that the destructor removes it only
        // then.
        m_bListed = true;
    }
}

GLYNT_ClientEntity_Projectile::~GLYNT_ClientEntity_Projectile()
{
    Tevra_Entity_System::RemoveClientUpdateable(this);
    if (m_bListed)
        s_xClientProjectiles.Remove(this);
    // The handle may outlive its effect, so the effect is looked up before it is stopped.
    if (m_uTrailEffect != 0 && Tevra_PFX_System::IsInitialised() && Tevra_PFX_System::GetEffect(m_uTrailEffect))
        Tevra_PFX_System::SetEffectStopped(m_uTrailEffect, true);
}

GLYNT_ClientEntity_Projectile* GLYNT_ClientEntity_Projectile::FindProjectile(Tevra_Guid uGuid)
{
    return s_xClientProjectiles.Find(uGuid);
}

const Tevra_HashedList<GLYNT_ClientEntity_Projectile>& GLYNT_ClientEntity_Projectile::GetList()
{
    return s_xClientProjectiles.GetList();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_Projectile::CreateFromMessage
//   The record is read whole before anything is made: a create message that is not one of the kind's is refused.
// ---------------------------------------------------------------------------------------------------------------
Tevra_Entity_Client* GLYNT_ClientEntity_Projectile::CreateFromMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage || pxMessage->GetMessageId() != GLYNT_MSG_CLIENTCREATE)
        return nullptr;
    const u16 uClassification = pxMessage->GetClassification();
    if (!GLYNT_ClientUpdateMessage_Projectile::IsProjectile(uClassification))
    {
        Tevra_Network_SenderCheck::Refuse(*pxMessage, "projectile create message of another classification");
        return nullptr;
    }
    GLYNT_Projectile_CreateData xData(uClassification);
    // A create message without data is allowed: the projectile is made with its defaults and waits
    // for an update to place it.
    const bool bHasData = pxMessage->GetDataSize() != 0;
    if (bHasData && !Tevra_ReadMessageData(*pxMessage, xData))
    {
        Tevra_Network_SenderCheck::Refuse(*pxMessage, "projectile create data of the wrong size");
        return nullptr;
    }
    GLYNT_ClientEntity_Projectile* pxProjectile = MakeKind(uClassification);
    if (!pxProjectile || !bHasData)
        return pxProjectile;
    const f32 fTime = pxMessage->GetSentTime();
    // The kind's extras go in before the first state is applied. ApplyUpdate also runs
    // ApplyKindUpdate, so a grenade whose record says its smoke burns starts the smoke here, at
    // age zero.
    pxProjectile->ApplyCreateExtra(xData);
    pxProjectile->ApplyUpdate(xData.m_xState, fTime);
    pxProjectile->SetPositionAndVelocity(xData.m_xState.m_xObject.m_xPosition, xData.m_xState.m_xObject.m_xOrientation,
                                         xData.m_xVelocity, fTime);
    return pxProjectile;
}

bool GLYNT_ClientEntity_Projectile::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    const u16 uId = pxMessage->GetMessageId();
    // CreateFromMessage has already applied the create record, so nothing is left to do.
    if (uId == GLYNT_MSG_CLIENTCREATE)
        return true;
    if (uId != TEVRA_MSG_CLIENTUPDATE)
        return Tevra_ClientEntity_PhysicalObject::HandleMessage(pxMessage);
    // A stale or empty update is dropped but still counts as handled.
    if (!GLYNT_Entity_System::CheckMessageTimeStamp(*pxMessage, GetMessageTimeStamp(uId)) || pxMessage->GetDataSize() == 0)
        return true;
    GLYNT_Projectile_UpdateData xData;
    // Must be set before the read: only a grenade's record has the smoke word, and the reader
    // needs to know whether to expect it.
    xData.m_bHasSmokeWord = GetClassification() == GLYNTEntityClass_Grenade;
    if (!Tevra_ReadMessageData(*pxMessage, xData))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "projectile update of the wrong size"), true;
    ApplyUpdate(xData, pxMessage->GetSentTime());
    // Only an update that was accepted brings a hidden projectile back into view.
    SetHidden(false);
    return true;
}

void GLYNT_ClientEntity_Projectile::ApplyUpdate(const GLYNT_Projectile_UpdateData& rxData, f32 fTime)
{
    // The common state goes first because the kind's part may depend on it: a grenade starts its
    // smoke at GetPosition().
    ApplyClientUpdate(rxData.m_xObject, fTime, true);
    ApplyKindUpdate(rxData);
}

Tevra_Vector_3 GLYNT_ClientEntity_Projectile::GetEffectPosition()
{
    return GetPosition();
}

f32 GLYNT_ClientEntity_Projectile::GetDistanceScale(u32 uActiveCameras, f32 fDistance)
{
    // The distance is measured from camera 0 alone, which says nothing about the other views, so
    // several cameras share one fixed scale.
    if (uActiveCameras > 1)
        return SPLIT_SCREEN_SCALE;
    // Enlarges far projectiles so they stay visible: 1 up to 7 units away, 1.5 at 12, and 2.5 from
    // 22 onwards.
    const f32 fScale = 1.0f + (fDistance - NEAR_DISTANCE) * SCALE_PER_METRE;
    return fScale < 1.0f ? 1.0f : (fScale > MAX_SCALE ? MAX_SCALE : fScale);
}

// ---------------------------------------------------------------------------------------------------------------
// IsImpact
//   A projectile that nearly stopped hit something; one that turned in x and z (or, falling or rising fast, in
//   its whole path) by more than a little bounced.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ClientEntity_Projectile::IsImpact(const Tevra_Vector_3& xNow, const Tevra_Vector_3& xBefore, f32& rfCosine)
{
    // Stays 1 for a projectile that simply stopped, which GetImpactVolume turns into its lowest
    // volume, 0.5.
    rfCosine = 1.0f;
    // Something that was hardly moving cannot hit anything; this also keeps a resting projectile
    // silent. Written with a negation so that a NaN speed is turned away too.
    if (!(xBefore.MagnitudeSquared() > MOVING_SPEED_SQUARED))
        return false;
    if (xNow.MagnitudeSquared() < STOPPED_SPEED_SQUARED)
        return true;
    Tevra_Vector_3 xNowFlat = Horizontal(xNow);
    Tevra_Vector_3 xBeforeFlat = Horizontal(xBefore);
    rfCosine = xNowFlat.DotProduct(xBeforeFlat);
    // A turn of 10 degrees seen from above has a cosine of about 0.985 and counts as a bounce; one
    // of 5 degrees, about 0.996, does not.
    if (rfCosine < STRAIGHT_COSINE)
        return true;
    if (std::fabs(xNow.y) > FALLING_SPEED || std::fabs(xBefore.y) > FALLING_SPEED)
    {
        // The flat parts have length 1 by now while y is the real speed, so height weighs heavily.
        // Going straight on, from y -5 to y 3 gives a cosine of about -0.87, a bounce; from -5 to
        // -6 gives nearly 1, plain falling.
        xNowFlat.y = xNow.y;
        xBeforeFlat.y = xBefore.y;
        xNowFlat.Normalise();
        xBeforeFlat.Normalise();
        rfCosine = xNowFlat.DotProduct(xBeforeFlat);
        return rfCosine < TURN_COSINE;
    }
    return false;
}

f32 GLYNT_ClientEntity_Projectile::GetImpactVolume(f32 fCosine, const Tevra_Vector_3& xBefore)
{
    const f32 fSpeedSquared = xBefore.MagnitudeSquared();
    // Rises from 0.5 at rest to 1 at speed 10, where both branches meet.
    const f32 fBySpeed = fSpeedSquared < 100.0f ? fSpeedSquared * 0.005f + 0.5f : 1.0f;
    // Straight on gives 0.5, a right angle 0.75, a full reversal 1. The smaller of the two values
    // wins: a reversal at speed 4 has 0.58 by speed and 1 by turn, so it plays at 0.58.
    const f32 fByTurn = 1.0f - (fCosine + 1.0f) * 0.25f;
    const f32 fVolume = fByTurn < fBySpeed ? fByTurn : fBySpeed;
    return fVolume < 0.5f ? 0.5f : (fVolume > 1.0f ? 1.0f : fVolume);
}

void GLYNT_ClientEntity_Projectile::PlayImpactSound(u32 uSoundID, f32 fVolume)
{
    if (!Tevra_Sound_System::IsInitialised())
        return;
    const Tevra_Vector_3 xPosition = GetPosition();
    Tevra_Sound_System::PlayOneShotSound3D(static_cast<s32>(uSoundID), &xPosition, -1.0f, -1.0f, fVolume, 1.0f);
}

void GLYNT_ClientEntity_Projectile::Update()
{
    const f32 fFrameTime = Tevra_Timers::GetFrameTime();
    AddRenderFlags(IsLiveOrdnance() ? static_cast<u8>(RENDER_FLAG_2 | RENDER_FLAG_40) : static_cast<u8>(RENDER_FLAG_2));
    Tevra_EntityShape& rxShape = GetEntityShape();
    // The look is passed on only when the flags differ, and the shape's own opacity is handed back
    // so that it is kept.
    if (rxShape.GetRenderFlags() != GetRenderFlags())
        rxShape.SetLook(GetRenderFlags(), GetColour(), rxShape.GetOpacity());
    // Reset each frame, so a projectile that is hidden or does not scale has no old value left
    // over.
    m_fDrawScale = 1.0f;
    if (!IsHidden() && ScalesWithDistance())
    {
        const u32 uCameras = Tevra_Camera::GetNumberOfCameras();
        // With no camera the distance is 0, which GetDistanceScale clamps to a scale of 1.
        const f32 fDistance = uCameras > 0 ? (GetPosition() - Tevra_Camera::GetCamera(0).m_xPosition).Magnitude() : 0.0f;
        m_fDrawScale = GetDistanceScale(uCameras, fDistance);
    }
    m_fTimeAlive += fFrameTime;
    const Tevra_Vector_3 xVelocity = GetVelocity();
    if (PlaysBounceSounds())
        UpdateImpactSounds(fFrameTime, xVelocity);
    UpdateTrail(xVelocity);
    UpdateKind(fFrameTime);
}

void GLYNT_ClientEntity_Projectile::Render()
{
    Tevra_EntityShape& rxShape = GetEntityShape();
    if (!ScalesWithDistance() || IsHidden() || !rxShape.HasSomethingToShow())
    {
        GLYNT_ClientEntity_PhysicalObject::Render();
        return;
    }
    // A copy is scaled, so the object's own orientation, which the trail also uses, stays a pure
    // rotation.
    Tevra_Matrix xScaled = GetOrientation();
    for (f32& rfElement : xScaled.m)
        rfElement *= m_fDrawScale;
    rxShape.SetTransform(GetPosition(), xScaled);
    rxShape.Render();
}

void GLYNT_ClientEntity_Projectile::UpdateImpactSounds(f32 fFrameTime, const Tevra_Vector_3& xVelocity)
{
    // Velocities are compared once per interval rather than every frame, which lets a bounce
    // spread over several frames show as one clear change.
    m_fImpactCheckTimer -= fFrameTime;
    if (!(m_fImpactCheckTimer < 0.0f))
        return;
    f32 fCosine = 1.0f;
    // The gap stops a rattling projectile from playing a burst of sounds. A bounce inside it is
    // lost, not delayed, since the previous velocity is replaced below either way.
    if (IsImpact(xVelocity, m_xPreviousVelocity, fCosine) && m_fTimeSinceImpactSound > MIN_SOUND_GAP)
    {
        const u32 uSound = (Tevra_Random::Next() & 1u) ? IMPACT_SOUND_B : IMPACT_SOUND_A;
        PlayImpactSound(uSound, GetImpactVolume(fCosine, m_xPreviousVelocity));
        m_fTimeSinceImpactSound = 0.0f;
    }
    m_fImpactCheckTimer = IMPACT_CHECK_INTERVAL;
    // The time since the last sound advances in whole check intervals, not by frame time, so it
    // must be added to at each check, including the one that has just played a sound.
    m_fTimeSinceImpactSound += IMPACT_CHECK_INTERVAL;
    m_xPreviousVelocity = xVelocity;
}

void GLYNT_ClientEntity_Projectile::UpdateTrail(const Tevra_Vector_3& xVelocity)
{
    if (!Tevra_PFX_System::IsInitialised())
        return;
    const bool bMoving = xVelocity.MagnitudeSquared() > MOVING_SPEED_SQUARED;
    // One trail at a time: this branch follows or ends the present one and returns, so a new one
    // can start no earlier than the next frame.
    if (m_uTrailEffect != 0)
    {
        if (!Tevra_PFX_System::GetEffect(m_uTrailEffect))
            m_uTrailEffect = 0;
        else if (bMoving)
        {
            const Tevra_Matrix& xOrientation = GetOrientation();
            Tevra_PFX_System::SetEffectPosition(m_uTrailEffect, GetEffectPosition(), &xOrientation);
        }
        else
        {
            // Left to run out where it is.
            Tevra_PFX_System::SetEffectStopped(m_uTrailEffect, false);
            // Once the handle is forgotten, a projectile that is knocked into motion again gets a
            // fresh trail.
            m_uTrailEffect = 0;
        }
        return;
    }
    u32 uTemplate = 0;
    // Asked only when moving; a kind that returns false has no trail.
    if (bMoving && GetTrailEffectTemplate(uTemplate))
        m_uTrailEffect = Tevra_PFX_Entity_Effect::CreateEffect(GetEffectPosition(), GetOrientation(), uTemplate, nullptr,
                                                               IsLiveOrdnance() ? LIVE_TRAIL_FLAGS : TRAIL_FLAGS);
}
