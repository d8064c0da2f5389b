/*
 * Runs a gun turret as the client sees it: its skin, aim, firing pose and sound, and whether the
 * viewer may take its seat. CreateFromMessage builds the object and passes the message to
 * HandleMessage, which sets up the skin and applies the first state; later updates go through
 * ApplyUpdate. That only stores the aim, and OnFire only sets a timer and may start the spin
 * sound. UpdateAnimationState turns both into animation and counts the timer down by the frame
 * time, so it belongs once in each frame. Type 1 is the minigun.
 */
#include "Game/Independent/Vehicle/GunTurret/GLYNT_ClientEntity_GunTurret.h"

#include "Game/Independent/Animation/GLYNT_SkinNames.h"
#include "Game/Independent/Vehicle/GLYNT_ServerEntity_Vehicle.h"
#include "Game/Independent/Vehicle/GLYNT_Vehicle_Assembler.h"
#include "Game/Independent/Vehicle/GunTurret/GLYNT_GunTurretRecords.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Animation/GLYNT_Attachments.h"
#include "Game/Independent/Sound/GLYNT_SoundController.h"
#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <algorithm>
#include <cmath>

namespace
{
// Serves FindEntity by guid. The constructor adds a turret and the destructor removes it, so an
// entry does not outlive its object.
Tevra_EntityKindList<GLYNT_ClientEntity_GunTurret, 3> s_xClientTurrets;
// The minigun's barrels: the spin loop while it fires, and the spin-down as they slow.
constexpr s32 GUNTURRET_SPIN_SOUND = 1033;
constexpr s32 GUNTURRET_SPIN_DOWN_SOUND = 1034;

// The animation of each state per type: rest and fire are primaries, pan and tilt secondaries.
constexpr u32 s_aauTurretAnims[3][GLYNT_ClientEntity_GunTurret::NUM_ANIMSTATES] = {
    {0x1028B9C3u, 0x7E2B1AC1u, 0x24FB411Au, 0xBF1C551Cu},
    {0xDA0828CAu, 0x6AC6E888u, 0x245B1E73u, 0x9E0EE8A3u},
    {0xF40F6A89u, 0x905F9F07u, 0x67A21C14u, 0xFB1132E2u},
};
// A gun whose level lacks one of its animations (content the level's resources hold) shows that pose no more.
bool GunTurret_HasAnimation(u32 uHash)
{
    return uHash != 0 && Tevra_Hierarchy_System::FindAnimation(uHash) != nullptr;
}
} // namespace

GLYNT_ClientEntity_GunTurret::GLYNT_ClientEntity_GunTurret()
{
    SetClassification(GLYNTEntityClass_GunTurret);
    // A second turret under a guid already listed stays out, and m_bListed then keeps its
    // destructor from removing anything.
    if (!s_xClientTurrets.GetList().FindObject(GetGuid(), false))
    {
        s_xClientTurrets.Add(this);
        m_bListed = true;
    }
}

GLYNT_ClientEntity_GunTurret::~GLYNT_ClientEntity_GunTurret()
{
    TEVRA_DELETE(m_pxSpinSound);
    if (m_bListed)
        s_xClientTurrets.Remove(this);
}

// Stops the sound but keeps its controller, which the destructor deletes.
void GLYNT_ClientEntity_GunTurret::Destroy()
{
    if (m_pxSpinSound && m_pxSpinSound->HasSound())
        m_pxSpinSound->DestroySound();
    m_bSpinPlaying = false;
    GLYNT_ClientEntity_Vehicle::Destroy();
}

GLYNT_ClientEntity_GunTurret* GLYNT_ClientEntity_GunTurret::FindEntity(Tevra_Guid uGuid)
{
    return s_xClientTurrets.Find(uGuid);
}

// The type arrives in the create message, so it is checked here before it indexes the table; 0
// means no animation, and GunTurret_HasAnimation turns it away.
u32 GLYNT_ClientEntity_GunTurret::GetAnimHash(s32 iType, s32 iState)
{
    if (iType < 0 || iType >= NUM_TYPES || iState < 0 || iState >= NUM_ANIMSTATES)
        return 0;
    return s_aauTurretAnims[iType][iState];
}

Tevra_Entity_Client* GLYNT_ClientEntity_GunTurret::CreateFromMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return nullptr;
    if (pxMessage->GetMessageId() != GLYNT_MSG_CLIENTCREATE ||
        pxMessage->GetClassification() != GLYNTEntityClass_GunTurret)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "gun turret create message of another kind"), nullptr;
    // An empty create message is accepted and gives a turret without a skin; a later one with data
    // can still fill it in, since HandleMessage goes by the missing animation.
    if (pxMessage->GetDataSize() != 0 && pxMessage->GetDataSize() != GLYNT_GunTurret_CreateData::SIZE)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "gun turret create data of the wrong size"), nullptr;
    GLYNT_ClientEntity_GunTurret* pxTurret = TEVRA_NEW GLYNT_ClientEntity_GunTurret();
    if (!TEVRA_VERIFY(pxTurret, "Failed to create client-side object"))
        return nullptr;
    // The result is not looked at: a turret whose data is refused is still returned, without its
    // skin.
    pxTurret->HandleMessage(pxMessage);
    return pxTurret;
}

void GLYNT_ClientEntity_GunTurret::SetUpSkin(s32 iType)
{
    if (!TEVRA_VERIFY(!GetAnimation(), "Skin should never change and should only be set up from the create message!"))
        return;
    // Stored before the skin is looked up, so the type is known even when the skin is missing.
    m_eTurretType = iType;
    const u32 uSkin = GLYNT_SkinNames::GetGunTurretSkin(iType);
    if (uSkin == 0)
        return;
    if (!Tevra_Hierarchy_System::FindSkin(uSkin))
    {
        // The level's resources lack the gun's model: the turret works unseen.
        Tevra_InputRefusal::Report("Gun turret %u: no skin for turret type %d", static_cast<unsigned>(GetGuid()),
                                   static_cast<int>(iType));
        return;
    }
    Tevra_Animation* pxAnimation = TEVRA_NEW Tevra_Animation(uSkin);
    if (!pxAnimation)
        return;
    pxAnimation->SetOwnerGuid(GetGuid());
    GLYNT_Vehicle_Assembler::AssembleGunTurret(*pxAnimation, iType);
    SetAnimation(pxAnimation);
    // Only type 1 gets a controller, so m_pxSpinSound is null for the others and must be tested
    // before use.
    if (iType == 1 && !m_pxSpinSound)
        m_pxSpinSound = TEVRA_NEW GLYNT_SoundController(true);
}

void GLYNT_ClientEntity_GunTurret::ApplyUpdate(const GLYNT_GunTurret_UpdateData& xData, f32 fTime)
{
    ApplyClientUpdate(xData.m_xObject, fTime, true);
    m_fTurretHeading = xData.m_fHeading;
    m_fTurretElevation = xData.m_fElevation;
    ApplyActorBits(xData.m_uActorBits);
}

// Takes the create and update messages itself and leaves the rest to the vehicle class. A null
// message or a failed time stamp check gives false; a refused record still gives true, since the
// message has been dealt with.
bool GLYNT_ClientEntity_GunTurret::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    const u16 uId = pxMessage->GetMessageId();
    if (uId != GLYNT_MSG_CLIENTCREATE && uId != TEVRA_MSG_CLIENTUPDATE)
        return GLYNT_ClientEntity_Vehicle::HandleMessage(pxMessage);
    if (!GLYNT_Entity_System::CheckMessageTimeStamp(*pxMessage, GetMessageTimeStamp(uId)))
        return false;
    if (pxMessage->GetDataSize() == 0)
        return true;
    Tevra_RecordReader xReader(static_cast<const u8*>(pxMessage->GetConstData()), pxMessage->GetDataSize());
    if (uId == TEVRA_MSG_CLIENTUPDATE)
    {
        GLYNT_GunTurret_UpdateData xData;
        // The record must read in full and use up the data, or nothing of it is applied.
        if (!xData.Read(xReader) || !xReader.IsAtEnd())
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "gun turret update of the wrong size"), true;
        ApplyUpdate(xData, pxMessage->GetSentTime());
        return true;
    }
    if (GetAnimation())
        return true; // the turret is made once
    GLYNT_GunTurret_CreateData xData;
    if (!xData.Read(xReader, GetGuid()) || !xReader.IsAtEnd())
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "gun turret create data refused"), true;
    SetUpSkin(xData.m_iType);
    for (u32 u = 0; u < 4; ++u)
        m_afLimits[u] = xData.m_afLimits[u];
    // The create record carries a whole update, so the turret has its aim and actors without
    // waiting for an update message.
    ApplyUpdate(xData.m_xUpdate, pxMessage->GetSentTime());
    ApplyCreatePart(xData.m_xVehicle);
    return true;
}

// The gun has no side of its own and takes that of a human gunner. An empty seat, a gunner that is
// not found (dynamic_cast of null gives null) or one that is not human gives 0.
s32 GLYNT_ClientEntity_GunTurret::GetTeam()
{
    const Tevra_Guid uGunner = GetAttachedActorGuid(0);
    if (uGunner == TEVRA_GUID_UNREGISTERED)
        return 0;
    GLYNT_ClientEntity_Actor* pxGunner =
        dynamic_cast<GLYNT_ClientEntity_Actor*>(GLYNT_ClientEntity_PhysicalObject::FindEntity(uGunner));
    return pxGunner && pxGunner->IsHuman() ? pxGunner->GetTeam() : 0;
}

// m_afLimits holds amounts to each side, not signed bounds. With {0.5, 1.0, 0.3, 0.2} the heading
// stays within -0.5 to 1.0 and the elevation within -0.2 to 0.3. std::clamp needs low <= high, so
// neither pair may add up to less than zero.
void GLYNT_ClientEntity_GunTurret::ClampAim(f32& rfElevation, f32& rfHeading) const
{
    rfElevation = std::clamp(rfElevation, -m_afLimits[3], m_afLimits[2]);
    rfHeading = std::clamp(rfHeading, -m_afLimits[0], m_afLimits[1]);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_GunTurret::GetInteraction
//   A free seat within reach of the viewer, looked at (or under a metre away): 2 m for a free-standing gun, 3.5 m
//   for one on a truck, measured to a point a little under the seat marker.
// ---------------------------------------------------------------------------------------------------------------
GLYNT_ClientEntity_PhysicalObject::eInteraction
GLYNT_ClientEntity_GunTurret::GetInteraction(const Tevra_Vector_3& xEye, const Tevra_Vector_3& xView,
                                             f32& rfBestDistance)
{
    if (GetAttachedActorGuid(0) != TEVRA_GUID_UNREGISTERED || IsHidden() || !GetAnimation())
        return 0;
    // Measured to the gun's own position, this spares distant guns the marker lookup.
    if ((GetPosition() - xEye).Magnitude() > USE_RANGE)
        return 0;
    const GLYNT_ClientEntity_Vehicle* pxCarrier = GLYNT_ClientEntity_Vehicle::FindEntity(GetVehicleAttachedTo());
    Tevra_Vector_3 xMarker;
    Tevra_Matrix xMarkerOrientation;
    if (!GetAnimation()->GetMarkerPoint(GLYNT_ServerEntity_Vehicle::GetSeatMarker(0), xMarker, xMarkerOrientation,
                                        false))
        return 0;
    const Tevra_Vector_3 xSeat = GetPosition() + GetOrientation().Transform(xMarker);
    Tevra_Vector_3 xTo = xSeat - xEye;
    // With y growing downward, this raises the point to look at: 0.8 m above the marker on a
    // carrier, 1.5 m above it otherwise.
    xTo.y -= pxCarrier ? 0.8f : 1.5f;
    const f32 fLength = xTo.Normalise();
    // rfBestDistance carries the nearest candidate so far from call to call. If it holds 3.0, a
    // free-standing gun at 1.8 can pass and lower it to 1.8, after which one at 1.9 is turned
    // away.
    if (fLength > rfBestDistance)
        return 0;
    // A carrier that is not a wheeled vehicle gets the shorter reach of a free-standing gun.
    const bool bOnTruck = pxCarrier && pxCarrier->GetClassification() == GLYNTEntityClass_WheeledVehicle;
    if (fLength > (bOnTruck ? USE_REACH_ON_TRUCK : USE_REACH))
        return 0;
    if (pxCarrier && !pxCarrier->AllowsMountedTurretUse())
        return 0;
    // xTo is unit length by now, so with a unit xView the dot product is the cosine of the angle
    // off the view. Within a metre the angle is not asked for, since a small step there swings it
    // widely.
    if (!(xView.DotProduct(xTo) > USE_CONE_DOT || fLength < 1.0f))
        return 0;
    rfBestDistance = fLength;
    return bOnTruck ? USE_KIND_ON_TRUCK : USE_KIND;
}

const Tevra_HashedList<GLYNT_ClientEntity_GunTurret>& GLYNT_ClientEntity_GunTurret::GetList()
{
    return s_xClientTurrets.GetList();
}

bool GLYNT_ClientEntity_GunTurret::UseTarget::IsUsable() const
{
    return m_rxTurret.GetHealth() > 0.0f && !m_rxTurret.IsDestroyPending();
}

bool GLYNT_ClientEntity_GunTurret::UseTarget::GetUseBox(Tevra_BoundingBox& rxBox) const
{
    const Tevra_Vector_3& xAt = m_rxTurret.GetPosition();
    // A cube standing on the turret's position: with y downward, it reaches two half sizes up from
    // there.
    rxBox = Tevra_BoundingBox(xAt.x - USE_BOX_HALF_SIZE, xAt.x + USE_BOX_HALF_SIZE, xAt.y - 2.0f * USE_BOX_HALF_SIZE,
                              xAt.y, xAt.z - USE_BOX_HALF_SIZE, xAt.z + USE_BOX_HALF_SIZE);
    return true;
}

void GLYNT_ClientEntity_GunTurret::OnFire(s32 /*iWeaponType*/, bool /*bPrimaryFire*/)
{
    ++m_uShotsShown;
    // Each shot refills the timer instead of adding to it, so the other types keep firing until
    // FIRE_SECONDS after the last shot.
    m_fFireTimer = m_eTurretType == 1 ? MINIGUN_SPIN_SECONDS : FIRE_SECONDS;
    if (m_eTurretType != 1 || !m_pxSpinSound || m_bSpinPlaying)
        return;
    // A sound still held here can be the spin-down of an earlier burst; it gives way to the loop.
    if (m_pxSpinSound->HasSound())
        m_pxSpinSound->DestroySound();
    m_pxSpinSound->PlaySound3D(GUNTURRET_SPIN_SOUND, GetPosition(), true, -1.0f, -1.0f, 0.0f);
    m_bSpinPlaying = true;
}

bool GLYNT_ClientEntity_GunTurret::GetWeaponTransform(bool /*bPrimaryFire*/, Tevra_Vector_3& rxPosition,
                                                      Tevra_Matrix& rxOrientation)
{
    // The skin is posed at the carrier's seat when the gun is mounted, so the marker is found the same way.
    const u32 uMuzzle = GLYNT_Attachments::GetAttachmentHash(GLYNT_Attachments::GLYNT_ATTACHMENT_MUZZLE);
    // Without a muzzle hash the lookup is skipped and both outputs stay as they were.
    return uMuzzle != 0 && GetMarkerWorld(uMuzzle, rxPosition, rxOrientation);
}

// True only when the primary animation changed. UpdateAnimationState asks for a state on each
// call, and the early return for the current one keeps its loop from restarting. A missing
// animation leaves m_iCurrentState alone, so the old pose goes on.
bool GLYNT_ClientEntity_GunTurret::SetAnimState(s32 iState)
{
    if (!TEVRA_VERIFY(iState >= 0 && iState < NUM_ANIMSTATES, "Invalid anim"))
        return false;
    Tevra_Animation* pxAnimation = GetAnimation();
    if (!pxAnimation || iState == m_iCurrentState)
        return false;
    const u32 uHash = GetAnimHash(m_eTurretType, iState);
    if (!GunTurret_HasAnimation(uHash))
        return false;
    pxAnimation->SetPrimaryAnimationWithFlags(uHash, TevraAnimationFlag_Loop | TevraAnimationFlag_Tween, 0.2f, 0.0f);
    m_iCurrentState = iState;
    return true;
}

// Turns a heading in radians into a place from 0 to 1 on the pan animation, whose two ends are the
// same direction. When the last and new places lie more than half a turn apart, the result stops
// at the near end instead of running back through the middle. From 0.95, a heading of 0.05 of a
// turn gives 1.0; called again from 1.0, the last place is read as 0 and the result is 0.05.
f32 GLYNT_ClientEntity_GunTurret::PanTarget(f32 fHeading, f32 fLastPan, bool bFirst, s32 iType)
{
    f32 h = fHeading / Tevra_Maths::TWO_PI;
    f32 p = fLastPan;
    if (p == 0.0f && h > 0.5f)
        p = 1.0f;
    else if (p == 1.0f && h < 0.5f)
        p = 0.0f;
    if (p - h > 0.5f)
        h = 1.0f;
    else if (p - h < -0.5f)
        h = 0.0f;
    else
        h = std::clamp(h, 0.0f, 1.0f);
    // On the first update there is no earlier place to come from, so the rule for the ends is
    // overridden.
    if (bFirst)
        h = std::clamp(fHeading / Tevra_Maths::TWO_PI, 0.0f, 1.0f);
    if (iType == 1)
    {
        // A place from MINIGUN_PAN_LOW up to half a turn is held at the low limit, and one past
        // half a turn up to MINIGUN_PAN_HIGH at the high one.
        if (h >= MINIGUN_PAN_LOW && h < 0.5f)
            h = MINIGUN_PAN_LOW;
        else if (h > 0.5f && h <= MINIGUN_PAN_HIGH)
            h = MINIGUN_PAN_HIGH;
    }
    return h;
}

// The tilt animation spans an eighth of a turn to each side of level. Elevation 0 gives 0.5, PI /
// 8 gives 1 - 0.75 = 0.25, PI / 4 gives 0 and -PI / 4 gives 1; steeper aim is held at the ends.
f32 GLYNT_ClientEntity_GunTurret::TiltTarget(f32 fElevation)
{
    return std::clamp(1.0f - (fElevation / (Tevra_Maths::PI * 0.5f) + 0.5f), 0.0f, 1.0f);
}

// Plays a piece of the pan or tilt animation from the stored position to the target. rfPosition is
// the end of the last piece started, not where the gun is at the moment, and riHandle is -1 when
// no piece is held. While a piece still runs no other is started: only its duration is set anew,
// and a newer target waits for a call after it has finished.
void GLYNT_ClientEntity_GunTurret::DriveSecondary(s32& riHandle, u32 uHash, f32& rfPosition, f32 fTarget)
{
    Tevra_Animation* pxAnimation = GetAnimation();
    if (!pxAnimation || !GunTurret_HasAnimation(uHash))
        return;
    // An equal target needs no piece, except on the first update, when the pose must be set once
    // although start and target agree.
    if (fTarget == rfPosition && !m_bIsFirstAnimationUpdate)
        return;
    const f32 fFrom = rfPosition;
    if (riHandle >= 0)
    {
        const Tevra_AnimStatus* pxStatus = pxAnimation->FindStatus(riHandle);
        if (!pxStatus || pxStatus->m_bFinished)
        {
            // A finished piece is taken off before the next is added; a handle without a status
            // has nothing to remove and is just dropped.
            if (pxStatus)
                pxAnimation->RemoveSecondaryAnimation(riHandle);
            riHandle = -1;
        }
    }
    if (riHandle < 0)
    {
        riHandle = pxAnimation->AddSecondaryAnimationAtTime(uHash, 1.0f, fFrom, fTarget, 0);
        // Stored even if the add failed, so the same target is not tried again on the next call.
        rfPosition = fTarget;
        if (riHandle < 0)
            return;
    }
    // The change takes a tenth of a second, however far it goes.
    f32 fChange = std::fabs(fFrom - fTarget);
    // Start and target agree here only on the first update; this keeps the division below off zero
    // and makes it give 1.
    if (fChange == 0.0f)
        fChange = PAN_CHANGE_SECONDS;
    // With PAN_CHANGE_SECONDS at 0.1, a change of 0.05 gives 2 and one of 0.01 gives 10; from 0.1
    // up the quotient is 1 or less and is held at 1.
    pxAnimation->SetDuration(std::clamp(PAN_CHANGE_SECONDS / fChange, 1.0f, 1999.9f), riHandle);
}

void GLYNT_ClientEntity_GunTurret::UpdateAnimationState()
{
    if (!GetAnimation() || GetHealth() <= 0.0f)
        return;
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    if (m_eTurretType != 1)
    {
        if (m_fFireTimer > 0.0f)
        {
            // The call that brings the timer to 0 still asks for the fire pose; the next one goes
            // to rest.
            m_fFireTimer = std::max(m_fFireTimer - fFrameTime, 0.0f);
            SetAnimState(ANIMSTATE_FIRE);
        }
        else
        {
            SetAnimState(ANIMSTATE_REST);
        }
    }
    else
    {
        // The minigun stays in its rest animation; firing shows in the duration set on it further
        // down.
        SetAnimState(ANIMSTATE_REST);
        if (m_pxSpinSound && m_pxSpinSound->HasSound())
            m_pxSpinSound->SetPosition(GetPosition());
        if (m_fFireTimer > 0.0f && m_fFireTimer < MINIGUN_SPIN_SECONDS && m_bSpinPlaying && m_pxSpinSound)
        {
            // The last shot was two seconds ago: the barrels run down.
            m_pxSpinSound->DestroySound();
            m_pxSpinSound->PlaySound3D(GUNTURRET_SPIN_DOWN_SOUND, GetPosition(), false, -1.0f, -1.0f, 0.0f);
            m_bSpinPlaying = false;
        }
        if (m_fFireTimer > 0.0f)
        {
            GetAnimation()->SetDuration(m_fFireTimer < MINIGUN_SPIN_SECONDS ? m_fFireTimer * 15.0f + 0.1f : 0.1f, 0);
            m_fFireTimer -= fFrameTime;
        }
        else
        {
            m_fFireTimer = 0.0f;
            GetAnimation()->SetDuration(20000.0f, 0); // the barrels stand still
        }
    }
    const f32 fPan = PanTarget(m_fTurretHeading, m_fPanPosition, m_bIsFirstAnimationUpdate, m_eTurretType);
    // Start is made equal to target, so the gun appears at its heading instead of swinging there
    // from its initial place.
    if (m_bIsFirstAnimationUpdate)
        m_fPanPosition = fPan;
    DriveSecondary(m_iPanHandle, GetAnimHash(m_eTurretType, ANIMSTATE_PAN), m_fPanPosition, fPan);
    const f32 fTilt = TiltTarget(m_fTurretElevation);
    if (m_bIsFirstAnimationUpdate)
        m_fTiltPosition = fTilt;
    DriveSecondary(m_iTiltHandle, GetAnimHash(m_eTurretType, ANIMSTATE_TILT), m_fTiltPosition, fTilt);
    // Cleared only here, because both the pan and the tilt above depend on it.
    m_bIsFirstAnimationUpdate = false;
}
