/*
 * Keeps this machine's picture of who sits in which vehicle and, from it, poses the skin, the
 * seated actors, the engine loop and the exhaust. Seatings from a message or a creation record
 * both end in AttachActor, which fills the seat and sets the actor's link back to the vehicle.
 * Render starts the animation pass on a vehicle with no carrier here, and that pass goes down into
 * vehicles held in its seats. The pass also saves the transform it used, and marker queries answer
 * false until it has run once. The GUID list at the top is what tells a seated vehicle from a
 * seated person.
 */
#include "Game/Independent/Vehicle/GLYNT_ClientEntity_Vehicle.h"

#include "Game/Independent/Vehicle/GLYNT_ServerEntity_Vehicle.h"
#include "Game/Independent/Animation/GLYNT_Attachments.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Sound/GLYNT_SoundController.h"
#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Entity_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"

#include <algorithm>

namespace
{
Tevra_EntityKindList<GLYNT_ClientEntity_Vehicle, GLYNT_ClientEntity_Vehicle::LIST_LOG2_BUCKETS> s_xClientVehicles;

// Null when the lookup gives nothing or gives an object that is not an actor. Every caller here
// tests for that, since a seat may name an actor before he exists on this machine.
GLYNT_ClientEntity_Actor* ClientVehicle_FindActor(Tevra_Guid uGuid)
{
    return dynamic_cast<GLYNT_ClientEntity_Actor*>(GLYNT_ClientEntity_PhysicalObject::FindEntity(uGuid));
}
} // namespace

// The word order is the format: Read takes the words back in the same order. Two words and six
// seats of 4 bytes each make the 32 bytes of SIZE.
void GLYNT_VehicleCreatePart::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(m_uActorWord);
    rxWriter.WriteU32(m_uAttachedTo);
    for (const Tevra_Guid uSeat : m_auSeats)
        rxWriter.WriteU32(uSeat);
}

// The words go into a local part that is copied over this one only after every check, so a refused
// record leaves the object as it was. With TEVRA_GUID_UNREGISTERED as uVehicle the self checks are
// skipped, because there is no vehicle to compare with.
bool GLYNT_VehicleCreatePart::Read(Tevra_RecordReader& rxReader, Tevra_Guid uVehicle)
{
    GLYNT_VehicleCreatePart xPart;
    xPart.m_uActorWord = rxReader.ReadU32();
    xPart.m_uAttachedTo = rxReader.ReadU32();
    for (Tevra_Guid& ruSeat : xPart.m_auSeats)
        ruSeat = rxReader.ReadU32();
    // Asked once after all eight reads, so a record cut short at any word is refused whole.
    if (rxReader.Failed())
        return false;
    // A vehicle in its own seat, or mounted in itself, would be followed round for ever.
    if (uVehicle != TEVRA_GUID_UNREGISTERED)
    {
        if (xPart.m_uAttachedTo == uVehicle)
            return false;
        for (const Tevra_Guid uSeat : xPart.m_auSeats)
            if (uSeat == uVehicle)
                return false;
    }
    *this = xPart;
    return true;
}

GLYNT_ClientEntity_Vehicle::GLYNT_ClientEntity_Vehicle()
{
    // Made before anything can ask for the engine sound: PlayEngineSound, SetEnginePitch and
    // GetEngineSound use the pointer without testing it.
    m_pxEngineSound = TEVRA_NEW GLYNT_SoundController(true);
    // Vehicles of one type should not sound alike.
    m_fEnginePitchBase = 0.95f + 0.1f * static_cast<f32>(Tevra_Random::NextSecondary() % 10000u) / 10000.0f;
    // The seat array has no initial value in the class, so every seat must be marked empty here
    // before anything reads it.
    for (Tevra_Guid& ruSeat : m_auAttachedActors)
        ruSeat = TEVRA_GUID_UNREGISTERED;
    // If the GUID is already listed, the earlier entry stays and m_bListed remains false, so this
    // vehicle's destructor will not remove an entry that belongs to the other one.
    if (!s_xClientVehicles.GetList().FindObject(GetGuid(), false))
    {
        s_xClientVehicles.Add(this);
        m_bListed = true;
    }
}

// Effects still held here are ended at once with STATE_DEAD, unlike in Destroy, which uses
// STATE_STOPPING. After Destroy the handles are 0, so this loop only acts on a vehicle deleted
// without it.
GLYNT_ClientEntity_Vehicle::~GLYNT_ClientEntity_Vehicle()
{
    if (m_bListed)
        s_xClientVehicles.Remove(this);
    for (u32& ruEffect : m_auExhaustEffects)
        if (Tevra_PFX_Effect* pxEffect = ruEffect ? Tevra_PFX_System::GetEffect(ruEffect) : nullptr)
            pxEffect->SetState(Tevra_PFX_Effect::STATE_DEAD);
    TEVRA_DELETE(m_pxEngineSound);
    TEVRA_DELETE(m_pxAnimation);
}

void GLYNT_ClientEntity_Vehicle::Destroy()
{
    if (m_pxEngineSound && m_pxEngineSound->HasSound())
        m_pxEngineSound->DestroySound();
    for (u32& ruEffect : m_auExhaustEffects)
    {
        // The effect is looked up again by its handle, as it may have ended by itself since the
        // last frame.
        if (Tevra_PFX_Effect* pxEffect = ruEffect ? Tevra_PFX_System::GetEffect(ruEffect) : nullptr)
            pxEffect->SetState(Tevra_PFX_Effect::STATE_STOPPING);
        // Forgetting the handle keeps the destructor from marking the same effect dead while it is
        // still stopping.
        ruEffect = 0;
    }
    GLYNT_ClientEntity_Actor::Destroy();
}

void GLYNT_ClientEntity_Vehicle::Update()
{
    // The base update runs first, so the sound below takes the position and the hidden state this
    // frame ends up with.
    GLYNT_ClientEntity_Actor::Update();
    if (m_pxEngineSound && m_pxEngineSound->HasSound())
    {
        m_pxEngineSound->SetPosition(GetPosition());
        // Set anew on each update from the hidden state, so a pause made elsewhere lasts only
        // until the next call; a kind that wants its own pause must set it after this.
        m_pxEngineSound->SetPaused(IsHidden());
    }
}

void GLYNT_ClientEntity_Vehicle::PlayEngineSound(s32 eSoundID, f32 fInnerRadius, f32 fOuterRadius, f32 fVolume)
{
    m_pxEngineSound->m_fPitchVariation = ENGINE_PITCH_VARIATION;
    m_pxEngineSound->PlaySound3D(eSoundID, GetPosition(), true, fInnerRadius, fOuterRadius, fVolume);
}

f32 GLYNT_ClientEntity_Vehicle::SetEnginePitch(f32 fLow, f32 fValue, f32 fFactor, bool bClamp)
{
    f32 fPitch = (fValue - fLow) * fFactor + m_fEnginePitchBase;
    if (bClamp)
        fPitch = std::clamp(fPitch, 0.75f * m_fEnginePitchBase, 1.25f * m_fEnginePitchBase);
    m_pxEngineSound->SetPitch(fPitch);
    return fPitch;
}

bool GLYNT_ClientEntity_Vehicle::GetMarkerWorld(u32 uMarkerHash, Tevra_Vector_3& rxPosition,
                                                Tevra_Matrix& rxOrientation) const
{
    // Until the first animation pass neither the pose nor the saved transform has been set. On
    // false the outputs are left untouched.
    if (!m_pxAnimation || m_bFirstUpdate)
        return false;
    Tevra_Vector_3 xMarker;
    Tevra_Matrix xMarkerOrientation;
    if (!m_pxAnimation->GetMarkerPoint(uMarkerHash, xMarker, xMarkerOrientation, false))
        return false;
    // The marker is given in the skin's own space, so it is turned by the vehicle's orientation
    // and then moved. The saved transform is used instead of GetPosition so that a mounted
    // vehicle's markers follow the seat it was drawn in.
    rxPosition = m_xAnimatedPosition + m_xAnimatedOrientation.Transform(xMarker);
    m_xAnimatedOrientation.Multiply(xMarkerOrientation, rxOrientation);
    return true;
}

// Each marker has its own effect handle, 0 meaning none. A call forgets an ended effect, finds the
// marker and then does one of three things: stops the effect, moves it, or starts a new one.
void GLYNT_ClientEntity_Vehicle::UpdateExhaust()
{
    // Hashed once, on the first call. The second marker is the enumerator after
    // GLYNT_ATTACHMENT_EXHAUST_1, so the two must stay next to each other.
    static const u32 s_auMarkers[2] = {
        GLYNT_Attachments::GetAttachmentHash(GLYNT_Attachments::GLYNT_ATTACHMENT_EXHAUST_1),
        GLYNT_Attachments::GetAttachmentHash(GLYNT_Attachments::GLYNT_ATTACHMENT_EXHAUST_1 + 1)};
    const bool bStopped = GetHealth() <= 0.0f || IsHidden();
    for (s32 i = 0; i < 2; ++i)
    {
        u32& ruEffect = m_auExhaustEffects[i];
        // An effect that has ended leaves a stale handle; clearing it lets a new effect be started
        // below.
        if (ruEffect && !Tevra_PFX_System::GetEffect(ruEffect))
            ruEffect = 0;
        Tevra_Vector_3 xPosition;
        Tevra_Matrix xOrientation;
        if (!GetMarkerWorld(s_auMarkers[i], xPosition, xOrientation))
            continue;
        if (bStopped)
        {
            if (Tevra_PFX_Effect* pxEffect = ruEffect ? Tevra_PFX_System::GetEffect(ruEffect) : nullptr)
                pxEffect->SetState(Tevra_PFX_Effect::STATE_STOPPING);
            // The stopping effect is left to itself. When the vehicle is shown again, a fresh one
            // is started.
            ruEffect = 0;
            continue;
        }
        if (ruEffect)
        {
            Tevra_PFX_System::SetEffectPosition(ruEffect, xPosition, &xOrientation);
            continue;
        }
        // The effect is the level's content: a level without it shows no exhaust.
        if (Tevra_PFX_System::GetEffectTemplate(EXHAUST_EFFECT))
            ruEffect = Tevra_PFX_Entity_Effect::CreateEffect(xPosition, xOrientation, EXHAUST_EFFECT, nullptr, 15);
    }
}

// Finds vehicles only, so a null answer for an occupied seat means a person, or a vehicle not
// present here.
GLYNT_ClientEntity_Vehicle* GLYNT_ClientEntity_Vehicle::FindEntity(Tevra_Guid uGuid)
{
    return s_xClientVehicles.Find(uGuid);
}

// Takes ownership and deletes the animation held before, so the new pointer must not be the one
// already held.
void GLYNT_ClientEntity_Vehicle::SetAnimation(Tevra_Animation* pxAnimation)
{
    TEVRA_DELETE(m_pxAnimation);
    m_pxAnimation = pxAnimation;
}

// Attach and detach have a stamp each, so a message is compared only with the last of its own kind
// and never with the opposite one.
f32* GLYNT_ClientEntity_Vehicle::GetMessageTimeStamp(u16 uMessageId)
{
    switch (uMessageId)
    {
    case GLYNT_MSG_VEHICLE_ATTACHACTOR:
        return &m_fAttachStamp;
    case GLYNT_MSG_VEHICLE_DETACHACTOR:
        return &m_fDetachStamp;
    default:
        return GLYNT_ClientEntity_Actor::GetMessageTimeStamp(uMessageId);
    }
}

bool GLYNT_ClientEntity_Vehicle::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    const u16 uId = pxMessage->GetMessageId();
    if (uId != GLYNT_MSG_VEHICLE_ATTACHACTOR && uId != GLYNT_MSG_VEHICLE_DETACHACTOR)
        return GLYNT_ClientEntity_Actor::HandleMessage(pxMessage);
    // An attach carries the actor and the seat, 4 bytes each; a detach carries only the actor.
    const u32 uWanted = uId == GLYNT_MSG_VEHICLE_ATTACHACTOR ? ATTACH_DATA_BYTES : DETACH_DATA_BYTES;
    if (pxMessage->GetDataSize() != uWanted)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "vehicle seat message of the wrong size");
    if (!GLYNT_Entity_System::CheckMessageTimeStamp(*pxMessage, GetMessageTimeStamp(uId)))
        return false;
    Tevra_RecordReader xReader(static_cast<const u8*>(pxMessage->GetConstData()), pxMessage->GetDataSize());
    const Tevra_Guid uActor = xReader.ReadU32();
    if (uId == GLYNT_MSG_VEHICLE_DETACHACTOR)
    {
        DetachActor(uActor);
        return true;
    }
    const u32 uSeat = xReader.ReadU32();
    // The seat is compared unsigned, so a sent -1 arrives as 0xFFFFFFFF and fails as well. A
    // vehicle in its own seat would make UpdateAnimation call itself without end.
    if (uSeat >= static_cast<u32>(MAX_SEATS) || uActor == GetGuid())
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "vehicle seat message names no seat");
    AttachActor(uActor, static_cast<s32>(uSeat));
    return true;
}

// The seat is filled even when the actor has no client half yet: UpdateAnimation looks the GUID up
// again every frame and places him once he is there. Any earlier occupant's GUID is simply
// overwritten.
void GLYNT_ClientEntity_Vehicle::AttachActor(Tevra_Guid uActor, s32 iSeat)
{
    if (iSeat < 0 || iSeat >= MAX_SEATS)
        return;
    m_auAttachedActors[iSeat] = uActor;
    if (GLYNT_ClientEntity_Actor* pxActor = ClientVehicle_FindActor(uActor))
        pxActor->SetVehicleAttachedTo(GetGuid());
}

// Clears every seat that holds the GUID, not just the first. The actor's own link is cleared only
// if he was found here, so late news from this vehicle cannot undo his seat in another one.
void GLYNT_ClientEntity_Vehicle::DetachActor(Tevra_Guid uActor)
{
    bool bFound = false;
    // Without the second test an unregistered GUID would match the empty seats and count as found.
    for (Tevra_Guid& ruSeat : m_auAttachedActors)
        if (ruSeat == uActor && uActor != TEVRA_GUID_UNREGISTERED)
        {
            ruSeat = TEVRA_GUID_UNREGISTERED;
            bFound = true;
        }
    // The host's word may name an actor whose seating this machine never heard of (it joined late): no fault.
    if (!bFound)
        return;
    if (GLYNT_ClientEntity_Actor* pxActor = ClientVehicle_FindActor(uActor))
        pxActor->SetVehicleAttachedTo(TEVRA_GUID_UNREGISTERED);
}

// Only the seat is cleared; the actor is going away, so his link back is left alone. An empty GUID
// matches no seat and ends in the failure report.
void GLYNT_ClientEntity_Vehicle::DetachDeletedActor(Tevra_Guid uActor)
{
    for (Tevra_Guid& ruSeat : m_auAttachedActors)
        if (ruSeat == uActor && uActor != TEVRA_GUID_UNREGISTERED)
        {
            ruSeat = TEVRA_GUID_UNREGISTERED;
            return;
        }
    TEVRA_FAIL("Cannot detach deleted actor - he is not attached");
}

Tevra_Guid GLYNT_ClientEntity_Vehicle::GetAttachedActorGuid(s32 iSeat) const
{
    if (!TEVRA_VERIFY(iSeat >= 0 && iSeat < MAX_SEATS, "Invalid index to vehicle attached actors"))
        return TEVRA_GUID_UNREGISTERED;
    return m_auAttachedActors[iSeat];
}

// Looks through mounted vehicles by calling itself. If player 3 mans a turret in seat 2, that seat
// holds the turret's GUID, and the turret's own seat then gives the match.
bool GLYNT_ClientEntity_Vehicle::IsActorInside(Tevra_Guid uGuid) const
{
    if (uGuid == TEVRA_GUID_UNREGISTERED)
        return false;
    for (const Tevra_Guid uSeat : m_auAttachedActors)
    {
        if (uSeat == TEVRA_GUID_UNREGISTERED)
            continue;
        if (uSeat == uGuid)
            return true;
        const GLYNT_ClientEntity_Vehicle* pxMounted = FindEntity(uSeat);
        if (pxMounted && pxMounted != this && pxMounted->IsActorInside(uGuid))
            return true;
    }
    return false;
}

// Only fills seats: an empty entry in the record leaves the seat here as it is.
void GLYNT_ClientEntity_Vehicle::ApplyCreatePart(const GLYNT_VehicleCreatePart& xPart)
{
    SetVehicleAttachedTo(xPart.m_uAttachedTo);
    for (s32 i = 0; i < MAX_SEATS; ++i)
        if (xPart.m_auSeats[i] != TEVRA_GUID_UNREGISTERED)
            AttachActor(xPart.m_auSeats[i], i);
}

// The caller supplies the vehicle's transform, so the same marker code serves the drawing pass and
// a camera query. The hash comes from the server class, which keeps both halves on the same marker
// names.
bool GLYNT_ClientEntity_Vehicle::GetSeatMarkerWorld(s32 iSeat, const Tevra_Vector_3& xPosition,
                                                    const Tevra_Matrix& xOrientation, Tevra_Vector_3& rxSeat,
                                                    Tevra_Matrix& rxSeatOrientation) const
{
    if (!m_pxAnimation)
        return false;
    Tevra_Vector_3 xMarker;
    Tevra_Matrix xMarkerOrientation;
    if (!m_pxAnimation->GetMarkerPoint(GLYNT_ServerEntity_Vehicle::GetSeatMarker(iSeat), xMarker, xMarkerOrientation,
                                       false))
        return false;
    rxSeat = xPosition + xOrientation.Transform(xMarker);
    xOrientation.Multiply(xMarkerOrientation, rxSeatOrientation);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_Vehicle::UpdateAnimation
//   The skin takes a full update on its first frame and on one frame in ten (spread by GUID); the seated actors
//   then stand on their seat markers.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_Vehicle::UpdateAnimation(const Tevra_Vector_3* pxPosition, const Tevra_Matrix* pxOrientation,
                                                 u32 uFlags)
{
    if (!m_pxAnimation)
        return;
    UpdateAnimationState();
    // The bits added below are for this skin alone; the seated actors and mounted vehicles get
    // uFlags as it came in.
    u32 uAnimationFlags = uFlags;
    if (GetClassification() == GLYNTEntityClass_Helicopter)
        uAnimationFlags |= 0x20000000u;
    // A vehicle with GUID 1237 takes its full update on frames 7, 17, 27 and so on.
    if (m_bFirstUpdate || Tevra_Timers::GetFrameCount() % 10 == GetGuid() % 10)
        uAnimationFlags |= FULL_UPDATE_FLAG;
    m_bFirstUpdate = false;
    const Tevra_Vector_3 xPosition = pxPosition ? *pxPosition : GetPosition();
    const Tevra_Matrix xOrientation = pxOrientation ? *pxOrientation : GetOrientation();
    // Kept for GetMarkerWorld. For a mounted vehicle this is the seat on its carrier, not the
    // entity's own position.
    m_xAnimatedPosition = xPosition;
    m_xAnimatedOrientation = xOrientation;
    m_pxAnimation->Update(xPosition, xOrientation, -1.0f, IsHidden() ? 0u : uAnimationFlags);
    // The seats come after the skin's update because their markers are read from its pose; the
    // other way round the actors would sit where the last pose had them.
    for (s32 i = 0; i < MAX_SEATS; ++i)
    {
        if (m_auAttachedActors[i] == TEVRA_GUID_UNREGISTERED)
            continue;
        GLYNT_ClientEntity_Actor* pxActor = ClientVehicle_FindActor(m_auAttachedActors[i]);
        if (!pxActor)
            continue; // its client half may come a frame later
        Tevra_Vector_3 xSeat;
        Tevra_Matrix xSeatOrientation;
        if (!GetSeatMarkerWorld(i, xPosition, xOrientation, xSeat, xSeatOrientation))
            continue;
        // A mounted vehicle must be animated directly, since its SetTemplateTransform does
        // nothing. Its own pass then seats its occupants from the transform given here.
        if (GLYNT_ClientEntity_Vehicle* pxMounted = FindEntity(m_auAttachedActors[i]))
            pxMounted->UpdateAnimation(&xSeat, &xSeatOrientation, uFlags);
        else
            pxActor->SetTemplateTransform(&xSeat, &xSeatOrientation, uFlags);
    }
}

void GLYNT_ClientEntity_Vehicle::SetTemplateTransform(const Tevra_Vector_3* /*pxPosition*/,
                                                      const Tevra_Matrix* /*pxOrientation*/, u32 /*uFlags*/)
{
    // A vehicle is drawn where its updates put it; a mounted one is placed by its carrier's own pass.
}

void GLYNT_ClientEntity_Vehicle::Render()
{
    // A mounted vehicle whose carrier is present is posed by the carrier's pass; posing it here as
    // well would put it back at its own entity position. If the carrier is not on this machine, it
    // poses itself.
    if (GetVehicleAttachedTo() == TEVRA_GUID_UNREGISTERED || !FindEntity(GetVehicleAttachedTo()))
        UpdateAnimation(nullptr, nullptr, 0);
    RenderFireEffects();
}

// Works up the chain of carriers from their current transforms. For the gunner of a turret on a
// truck, the turret first asks the truck for the turret's seat and then applies the gunner's
// marker to that result.
bool GLYNT_ClientEntity_Vehicle::GetSeatTransform(Tevra_Guid uActor, Tevra_Vector_3& rxPosition,
                                                  Tevra_Matrix& rxOrientation, bool bVehicleBase)
{
    if (!TEVRA_VERIFY(uActor != TEVRA_GUID_UNREGISTERED, "uGuid != TEVRA_GUID_UNREGISTERED"))
        return false;
    Tevra_Vector_3 xPosition = GetPosition();
    Tevra_Matrix xOrientation = GetOrientation();
    // An unmounted vehicle finds no carrier and keeps its own transform. If the carrier cannot
    // place this vehicle, the whole query fails instead of answering from the wrong base.
    if (GLYNT_ClientEntity_Vehicle* pxCarrier = FindEntity(GetVehicleAttachedTo()))
        if (!pxCarrier->GetSeatTransform(GetGuid(), xPosition, xOrientation, false))
            return false;
    if (bVehicleBase)
    {
        if (!TEVRA_VERIFY(GetClassification() == GLYNTEntityClass_GunTurret, "Not a gun turret"))
            return false;
        rxPosition = xPosition;
        rxOrientation = xOrientation;
        return true;
    }
    s32 iSeat = -1;
    for (s32 i = 0; i < MAX_SEATS && iSeat < 0; ++i)
        if (m_auAttachedActors[i] == uActor)
            iSeat = i;
    // Before the first animation pass the skin has no pose to read a seat marker from.
    if (iSeat < 0 || m_bFirstUpdate)
        return false;
    return GetSeatMarkerWorld(iSeat, xPosition, xOrientation, rxPosition, rxOrientation);
}

bool GLYNT_ClientEntity_Vehicle::TestLineOfSight(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult)
{
    // A line drawn for one of the vehicle's own occupants passes through it.
    if (IsHidden() || IsActorInside(xQuery.m_uEntityToIgnore))
        return false;
    return GLYNT_ClientEntity_Actor::TestLineOfSight(xQuery, rxResult);
}
