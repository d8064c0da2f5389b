/*
 * Runs the client's copy of a helicopter from network records and per-frame updates. A create
 * record picks the type and builds the body, and the same update path then serves create and later
 * records, feeding motion, the exit prompt, rotor sound and actor bits. Each frame the downwash,
 * sound pitch and shot count are worked out afresh from velocity, position and the muzzle effects.
 * The type chosen at creation indexes the sound and animation tables, so it has to be set before
 * an update is applied. Effects are held as handles, with 0 for none, and looked up again at each
 * use.
 */
#include "Game/Independent/Vehicle/Helicopter/GLYNT_ClientEntity_Helicopter.h"

#include "Game/Independent/Animation/GLYNT_SkinNames.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Sound/GLYNT_SoundController.h"
#include "Game/Independent/Sound/GLYNT_SoundLoopTransitionHandler.h"
#include "Game/Independent/SpecialFX/GLYNT_Weapon_Fire_Effect.h"
#include "Game/Independent/Vehicle/GLYNT_ServerEntity_Vehicle.h"
#include "Game/Independent/Vehicle/GLYNT_Vehicle_Assembler.h"
#include "Game/Independent/Vehicle/Helicopter/GLYNT_HelicopterRecords.h"
#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Entity_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/Sound/Tevra_Sound_System.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// Holds the client helicopters that FindEntity and GetList serve; constructors add to it and
// destructors remove from it.
Tevra_EntityKindList<GLYNT_ClientEntity_Helicopter, 3> s_xClientHelicopters;

// Rows are types and columns the indices of GetSoundID. Type 1 switching on plays transition 3023
// into loop 3005, and switching off plays 3021 into 3022. Types 0 and 2 sound alike.
constexpr s32 s_aaiHelicopterSounds[GLYNT_HelicopterTypes::NUM_TYPES][5] = {
    {3000, 3002, 3018, 3019, 3020},
    {3004, 3005, 3021, 3022, 3023},
    {3000, 3002, 3018, 3019, 3020},
};
// Spool length by type, handed to ChangeLoopingSound by SetEngineSound, so type 1 takes a second
// longer than the others.
constexpr f32 s_afSpoolSeconds[GLYNT_HelicopterTypes::NUM_TYPES] = {5.0f, 6.0f, 5.0f};
const char* const s_apcFlying[GLYNT_HelicopterTypes::NUM_TYPES] = {"littlebird_rest", "blackhawk_rest",
                                                                   "littlebird_rest"};
const char* const s_apcSecondFlying[GLYNT_HelicopterTypes::NUM_TYPES] = {"littlebird_2nd_fly", "blackhawk_2nd_fly",
                                                                         "littlebird_2nd_fly"};
const char* const s_apcRopeSkins[GLYNT_ClientEntity_Helicopter::NUM_ROPE_SEGMENTS] = {"rope_top", "rope_middle",
                                                                                      "rope_bottom"};
const char* const s_apcRopeMarkers[GLYNT_ClientEntity_Helicopter::NUM_ROPES] = {"rope1", "rope2", "rope3", "rope4"};
// The first two ropes use the side 0 animations and the last two those of side 1; SetRopeState
// passes this to GetRopeAnimation.
constexpr s32 s_aiRopeSide[GLYNT_ClientEntity_Helicopter::NUM_ROPES] = {0, 0, 1, 1};

// A draw in [0, 1).
f32 Helicopter_ClientDraw()
{
    return static_cast<f32>(Tevra_Random::Next() >> 1) * (1.0f / 2147483648.0f);
}

bool Helicopter_HasAnimation(const char* pcName)
{
    return Tevra_Hierarchy_System::FindAnimationByName(pcName) != nullptr;
}

// Ends an effect's emission and lets its particles run out (or ends it at once).
void Helicopter_StopEffect(u32& ruEffect, Tevra_PFX_Effect::eState eState)
{
    if (Tevra_PFX_Effect* pxEffect = ruEffect ? Tevra_PFX_System::GetEffect(ruEffect) : nullptr)
        pxEffect->SetState(eState);
    // Clearing the caller's handle makes a second call harmless, which matters because both
    // Destroy and the destructor release the effects.
    ruEffect = 0;
}

// Moves a living effect there (restarting one that was suspended) or makes it when the level has its template.
void Helicopter_PlaceEffect(u32& ruEffect, u32 uTemplate, const Tevra_Vector_3& xPosition)
{
    Tevra_PFX_Effect* pxEffect = ruEffect ? Tevra_PFX_System::GetEffect(ruEffect) : nullptr;
    // A handle whose effect has ended no longer resolves, so it is dropped here and a new effect
    // can be made below.
    if (!pxEffect)
        ruEffect = 0;
    const Tevra_Matrix xIdentity;
    if (pxEffect)
    {
        Tevra_PFX_System::SetEffectPosition(ruEffect, xPosition, &xIdentity);
        // An effect stopped by Helicopter_SuspendEffect is no longer active, so coming back into
        // range restarts it under the same handle instead of creating another.
        if (pxEffect->GetState() != Tevra_PFX_Effect::STATE_ACTIVE)
            if (auto* pxEntityEffect = dynamic_cast<Tevra_PFX_Entity_Effect*>(pxEffect))
                pxEntityEffect->Restart();
        return;
    }
    // Without a template the handle stays 0, and the next call simply tries again.
    if (Tevra_PFX_System::GetEffectTemplate(uTemplate))
        ruEffect = Tevra_PFX_Entity_Effect::CreateEffect(xPosition, xIdentity, uTemplate, nullptr, 15);
}

// Stops an effect's emission and keeps it for a later restart.
void Helicopter_SuspendEffect(u32 uEffect)
{
    // The handle comes by value and the caller keeps it, which is what lets Helicopter_PlaceEffect
    // find and restart the effect later. One that is already inactive is left alone, so this can
    // be called every frame.
    if (auto* pxEffect = dynamic_cast<Tevra_PFX_Entity_Effect*>(uEffect ? Tevra_PFX_System::GetEffect(uEffect) : nullptr))
        if (pxEffect->GetState() == Tevra_PFX_Effect::STATE_ACTIVE)
            pxEffect->SetStopped(false);
}
} // namespace

GLYNT_ClientEntity_Helicopter::GLYNT_ClientEntity_Helicopter()
{
    SetClassification(GLYNTEntityClass_Helicopter);
    // A second helicopter with a GUID already in the list stays unlisted. m_bListed remembers
    // which case applied, so the destructor of the unlisted one does not touch the list.
    if (!s_xClientHelicopters.GetList().FindObject(GetGuid(), false))
    {
        s_xClientHelicopters.Add(this);
        m_bListed = true;
    }
    m_pxRotorSound = TEVRA_NEW GLYNT_SoundLoopTransitionHandler(10.0f, 120.0f);
}

GLYNT_ClientEntity_Helicopter::~GLYNT_ClientEntity_Helicopter()
{
    if (m_bListed)
        s_xClientHelicopters.Remove(this);
    // This repeats the work of Destroy for a helicopter deleted without it. The sounds are stopped
    // before the handler that controls them is deleted.
    if (m_pxRotorSound)
        m_pxRotorSound->StopSounds();
    TEVRA_DELETE(m_pxRotorSound);
    ReleaseEffects();
    // The ropes belong to the helicopter's animation, which goes with the vehicle.
}

void GLYNT_ClientEntity_Helicopter::ReleaseEffects()
{
    Helicopter_StopEffect(m_uDustEffect, Tevra_PFX_Effect::STATE_DEAD);
    for (u32& ruEffect : m_auSprayEffects)
        Helicopter_StopEffect(ruEffect, Tevra_PFX_Effect::STATE_DEAD);
}

void GLYNT_ClientEntity_Helicopter::Destroy()
{
    if (m_pxRotorSound)
        m_pxRotorSound->StopSounds();
    // The helicopter's own sounds and effects end before the base class takes over its part of the
    // destruction.
    ReleaseEffects();
    GLYNT_ClientEntity_Vehicle::Destroy();
}

GLYNT_ClientEntity_Helicopter* GLYNT_ClientEntity_Helicopter::FindEntity(Tevra_Guid uGuid)
{
    return s_xClientHelicopters.Find(uGuid);
}

const Tevra_HashedList<GLYNT_ClientEntity_Helicopter>& GLYNT_ClientEntity_Helicopter::GetList()
{
    return s_xClientHelicopters.GetList();
}

s32 GLYNT_ClientEntity_Helicopter::GetSoundID(s32 iType, s32 iIndex)
{
    if (!GLYNT_HelicopterTypes::IsType(iType) || iIndex < 0 || iIndex >= 5)
        return -1;
    return s_aaiHelicopterSounds[iType][iIndex];
}

// Gives a factor that scales both the dust and the spray reach. At 5 m/s the squared speed is 25,
// so the result is (100 - 25 - 1) * 0.010101, about 0.75. The ramp starts at about 0.99 for a
// squared speed of 1 and reaches 0 at 99.
f32 GLYNT_ClientEntity_Helicopter::DownwashStrength(f32 fSpeedSquared)
{
    if (fSpeedSquared < 1.0f)
        return 1.0f;
    if (fSpeedSquared >= 100.0f)
        return 0.0f;
    return (100.0f - fSpeedSquared - 1.0f) * 0.010101f;
}

// Builds the animation's name and hashes it: side 1, segment 2, state 0 gives
// "rope_side1_segment2_state0". Arguments out of range give 0.
u32 GLYNT_ClientEntity_Helicopter::GetRopeAnimation(s32 iSide, s32 iSegment, s32 iState)
{
    if (iSide < 0 || iSide > 1 || iSegment < 0 || iSegment >= NUM_ROPE_SEGMENTS || iState < 0 ||
        iState >= NUM_ROPE_STATES)
        return 0;
    const std::string xName = "rope_side" + std::to_string(iSide) + "_segment" + std::to_string(iSegment) + "_state" +
                              std::to_string(iState);
    return Tevra_HashName(xName.c_str());
}

Tevra_Entity_Client* GLYNT_ClientEntity_Helicopter::CreateFromMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return nullptr;
    if (pxMessage->GetMessageId() != GLYNT_MSG_CLIENTCREATE ||
        pxMessage->GetClassification() != GLYNTEntityClass_Helicopter)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "helicopter create message of another kind"), nullptr;
    // An empty create message is accepted as well as a full one. It makes a helicopter without a
    // body, and a later create message with data can still supply one.
    if (pxMessage->GetDataSize() != 0 && pxMessage->GetDataSize() != GLYNT_Helicopter_CreateData::SIZE)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "helicopter create data of the wrong size"), nullptr;
    GLYNT_ClientEntity_Helicopter* pxHelicopter = TEVRA_NEW GLYNT_ClientEntity_Helicopter();
    if (!TEVRA_VERIFY(pxHelicopter, "Failed to create client-side object"))
        return nullptr;
    // The result is not consulted: the helicopter is returned even when its data was refused, so
    // the other methods have to cope with a null animation.
    pxHelicopter->HandleMessage(pxMessage);
    return pxHelicopter;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_Helicopter::SetUpSkin
//   The body, its flying animations and its parts (rotors, glass, pilot). The gun little bird wears the little
//   bird's parts.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_Helicopter::SetUpSkin(s32 iType)
{
    if (!TEVRA_VERIFY(!GetAnimation(), "Skin should never change and should only be set up from the create message!"))
        return;
    // The type is stored before the skin is looked up, so a helicopter whose skin is not loaded
    // still chooses its sounds by the right type. It must be a valid type, since it indexes
    // s_apcSecondFlying directly.
    m_eHelicopterType = iType;
    const u32 uSkin = GLYNT_SkinNames::GetHelicopterSkin(iType);
    if (uSkin == 0)
        return;
    if (!Tevra_Hierarchy_System::FindSkin(uSkin))
    {
        Tevra_InputRefusal::Report("Helicopter %u: no skin for helicopter type %d", static_cast<unsigned>(GetGuid()),
                                   static_cast<int>(iType));
        return;
    }
    Tevra_Animation* pxAnimation = TEVRA_NEW Tevra_Animation(uSkin);
    if (!pxAnimation)
        return;
    pxAnimation->SetOwnerGuid(GetGuid());
    SetAnimation(pxAnimation);
    // m_bMoving starts out true, so this call gets past the early return in SetStopping and gives
    // the new body its first primary animation, unlooped. It has to follow SetAnimation, because
    // SetFlyingAnimation does nothing without one.
    SetStopping();
    if (Helicopter_HasAnimation(s_apcSecondFlying[iType]))
        pxAnimation->AddSecondaryAnimationByName(s_apcSecondFlying[iType], 1.0f, TevraAnimationFlag_Loop | TevraAnimationFlag_Tween, 0.0f);
    GLYNT_Vehicle_Assembler::AssembleHelicopter(*pxAnimation, iType == 1 ? 1 : 0);
    // The gun little bird's muzzle flashes: one effect per gun.
    if (iType == 2)
        CreateFireEffects();
}

// For the other types the marker lookup is skipped and both output arguments keep their old
// values.
bool GLYNT_ClientEntity_Helicopter::GetWeaponTransform(bool bPrimaryFire, Tevra_Vector_3& rxPosition,
                                                       Tevra_Matrix& rxOrientation)
{
    return m_eHelicopterType == 2 &&
           GetMarkerWorld(bPrimaryFire ? GUN_MARKER_PRIMARY : GUN_MARKER_SECONDARY, rxPosition, rxOrientation);
}

void GLYNT_ClientEntity_Helicopter::SetFlyingAnimation(bool bLoop)
{
    Tevra_Animation* pxAnimation = GetAnimation();
    if (!pxAnimation || !GLYNT_HelicopterTypes::IsType(m_eHelicopterType))
        return;
    const char* pcName = s_apcFlying[m_eHelicopterType];
    // If the level lacks the animation, whatever is playing carries on.
    if (Helicopter_HasAnimation(pcName))
        pxAnimation->SetPrimaryAnimationByName(pcName, bLoop, true, false);
}

void GLYNT_ClientEntity_Helicopter::SetMoving()
{
    // UpdateAnimationState calls this repeatedly while the helicopter moves; acting on the change
    // alone keeps the animation from being restarted each time.
    if (m_bMoving)
        return;
    m_bMoving = true;
    SetFlyingAnimation(true);
}

void GLYNT_ClientEntity_Helicopter::SetStopping()
{
    if (!m_bMoving)
        return;
    m_bMoving = false;
    SetFlyingAnimation(false);
}

// ---------------------------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_Helicopter::ApplyUpdate(const GLYNT_Helicopter_UpdateData& xData, f32 fTime)
{
    ApplyClientUpdate(xData.m_xObject, fTime, true);
    SetExitAllowed((xData.m_uBits & GLYNT_Helicopter_UpdateData::BIT_EXIT_ALLOWED) != 0);
    SetEngineSound((xData.m_uBits & GLYNT_Helicopter_UpdateData::BIT_ENGINE_ON) != 0);
    ApplyActorBits(xData.m_uActorBits);
}

void GLYNT_ClientEntity_Helicopter::SetExitAllowed(bool bAllowed)
{
    // Records repeat this flag, so the prompt's time is set on a change and not pushed forward by
    // each record. m_bExitAllowed starts true, so a first record that allows exit shows no prompt;
    // it takes a change from false to true. Allowed at game time 20, the prompt shows until 23.
    if (bAllowed == m_bExitAllowed)
        return;
    m_bExitAllowed = bAllowed;
    m_fPromptUntil = bAllowed ? Tevra_Timers::GetGameTime() + PROMPT_SECONDS : 0.0f;
}

bool GLYNT_ClientEntity_Helicopter::IsExitPromptShown() const
{
    return m_bExitAllowed && Tevra_Timers::GetGameTime() < m_fPromptUntil;
}

// The rotor spools up into its running loop, or down into its idle one; a change while a spool runs is refused by
// the handler (and taken again by the next record once it has finished).
void GLYNT_ClientEntity_Helicopter::SetEngineSound(bool bOn)
{
    if (!m_pxRotorSound || !GLYNT_HelicopterTypes::IsType(m_eHelicopterType))
        return;
    const s32 iLoop = GetSoundID(m_eHelicopterType, bOn ? 1 : 3);
    // The sound is left alone once the state is known, unchanged and its loop is the one playing.
    // The loop test is what brings about a retry: after a refused change the flag already matches
    // but the current sound does not, so the next record asks again. m_bEngineKnown lets the first
    // record through even when it says the engine is off.
    if (m_bEngineKnown && m_bEngineOn == bOn && m_pxRotorSound->GetCurrentSoundID() == iLoop)
        return;
    const s32 iTransition = GetSoundID(m_eHelicopterType, bOn ? 4 : 2);
    // Stored before the loaded test, so IsEngineOn follows the host even where the level has no
    // rotor sounds.
    m_bEngineOn = bOn;
    m_bEngineKnown = true;
    // A level whose sounds lack the rotor's stays silent.
    if (!Tevra_Sound_System::IsSoundLoaded(iTransition) || !Tevra_Sound_System::IsSoundLoaded(iLoop))
        return;
    m_pxRotorSound->ChangeLoopingSound(GetPosition(), iTransition, iLoop, 0.5f, s_afSpoolSeconds[m_eHelicopterType],
                                       3.5f);
}

bool GLYNT_ClientEntity_Helicopter::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    const u16 uId = pxMessage->GetMessageId();
    if (uId != GLYNT_MSG_CLIENTCREATE && uId != TEVRA_MSG_CLIENTUPDATE)
        return GLYNT_ClientEntity_Vehicle::HandleMessage(pxMessage);
    // Time stamps are looked up by message id, and a message that fails the check changes nothing.
    if (!GLYNT_Entity_System::CheckMessageTimeStamp(*pxMessage, GetMessageTimeStamp(uId)))
        return false;
    if (pxMessage->GetDataSize() == 0)
        return true;
    Tevra_RecordReader xReader(static_cast<const u8*>(pxMessage->GetConstData()), pxMessage->GetDataSize());
    if (uId == TEVRA_MSG_CLIENTUPDATE)
    {
        GLYNT_Helicopter_UpdateData xData;
        // The record must parse and also use up the whole message; leftover bytes are refused like
        // bad values. Nothing reaches the helicopter until both tests pass.
        if (!xData.Read(xReader) || !xReader.IsAtEnd())
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "helicopter update refused"), true;
        ApplyUpdate(xData, pxMessage->GetSentTime());
        // Starts the engine loop, index 0 of the type's sounds, and leaves it alone once it has a
        // sound. The rotor loop is separate and is driven by SetEngineSound.
        if (!IsFirstUpdate() && !GetEngineSound().HasSound())
            PlayEngineSound(GetSoundID(m_eHelicopterType, 0), 2.0f, 10.0f, 1.0f);
        return true;
    }
    if (GetAnimation())
        return true; // the helicopter is made once
    GLYNT_Helicopter_CreateData xData;
    if (!xData.Read(xReader, GetGuid()) || !xReader.IsAtEnd())
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "helicopter create data refused"), true;
    // The skin comes first because it sets m_eHelicopterType, which ApplyUpdate needs to choose
    // the rotor sounds. The other way round, every type would begin with the sounds of type 0, the
    // member's initial value.
    SetUpSkin(xData.m_iType);
    ApplyUpdate(xData.m_xUpdate, pxMessage->GetSentTime());
    ApplyCreatePart(xData.m_xVehicle);
    return true;
}

s32 GLYNT_ClientEntity_Helicopter::GetTeam()
{
    return GLYNT_HelicopterTypes::IsType(m_eHelicopterType) ? 1 : 0;
}

void GLYNT_ClientEntity_Helicopter::ClampAim(f32& /*rfElevation*/, f32& rfHeading) const
{
    // Type 0 has its heading held to the limit on either side, so 2.5 becomes 1.9477875. Other
    // types turn freely, and elevation is left as it came.
    if (m_eHelicopterType == 0)
        rfHeading = std::clamp(rfHeading, -AIM_HEADING_LIMIT, AIM_HEADING_LIMIT);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_Helicopter::GetInteraction
//   Only a transport little bird takes players: within 10 m of it, 2.5 m of a free seat's marker, looking within
//   45 degrees of it (the first such seat, nearer than the best so far).
// ---------------------------------------------------------------------------------------------------------------
GLYNT_ClientEntity_PhysicalObject::eInteraction
GLYNT_ClientEntity_Helicopter::GetInteraction(const Tevra_Vector_3& xEye, const Tevra_Vector_3& xView,
                                              f32& rfBestDistance)
{
    if (m_eHelicopterType != 0 || IsHidden() || !GetAnimation())
        return 0;
    if ((GetPosition() - xEye).Magnitude() > USE_RANGE)
        return 0;
    for (s32 i = 0; i < MAX_SEATS; ++i)
    {
        // A seat with an actor attached is skipped, so a full helicopter offers no interaction.
        if (GetAttachedActorGuid(i) != TEVRA_GUID_UNREGISTERED)
            continue;
        Tevra_Vector_3 xMarker;
        Tevra_Matrix xMarkerOrientation;
        if (!GetAnimation()->GetMarkerPoint(GLYNT_ServerEntity_Vehicle::GetSeatMarker(i), xMarker, xMarkerOrientation,
                                            false))
            continue;
        // The marker is in the model's space; turning it by the orientation and adding the
        // position puts it in the world, and subtracting the eye gives the way from the player to
        // the seat.
        Tevra_Vector_3 xTo = GetPosition() + GetOrientation().Transform(xMarker) - xEye;
        // Normalise returns the old length and leaves a unit vector, so with a unit view vector
        // the dot product below is the cosine of the angle. At 30 degrees off it is 0.87 and
        // passes; at 50 degrees it is 0.64 and fails.
        const f32 fLength = xTo.Normalise();
        if (fLength < USE_REACH && fLength < rfBestDistance && xView.DotProduct(xTo) > USE_CONE_DOT)
        {
            // The caller's best distance is lowered, so a later candidate tested with the same
            // value has to be nearer than this seat.
            rfBestDistance = fLength;
            return USE_KIND;
        }
    }
    return 0;
}

bool GLYNT_ClientEntity_Helicopter::UseTarget::GetUseBox(Tevra_BoundingBox& rxBox) const
{
    const Tevra_Vector_3& xAt = m_rxOwner.GetPosition();
    // Y grows downwards here, as in UpdateDownwash, so the box reaches 4 m above the helicopter's
    // position and 1 m below it.
    rxBox = Tevra_BoundingBox(xAt.x - USE_BOX_HALF_SIZE, xAt.x + USE_BOX_HALF_SIZE, xAt.y - 4.0f, xAt.y + 1.0f,
                              xAt.z - USE_BOX_HALF_SIZE, xAt.z + USE_BOX_HALF_SIZE);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Ropes
// ---------------------------------------------------------------------------------------------------------------
Tevra_Animation* GLYNT_ClientEntity_Helicopter::GetRope(s32 iRope, s32 iSegment) const
{
    if (iRope < 0 || iRope >= NUM_ROPES || iSegment < 0 || iSegment >= NUM_ROPE_SEGMENTS)
        return nullptr;
    return m_aapxRopes[iRope][iSegment];
}

// Each segment hangs from the one above (the top one from its rope marker); a rope the model cannot hold is left
// incomplete and reported.
void GLYNT_ClientEntity_Helicopter::CreateRopes()
{
    Tevra_Animation* pxHelicopter = GetAnimation();
    if (!pxHelicopter)
        return;
    for (s32 r = 0; r < NUM_ROPES; ++r)
        for (s32 k = 0; k < NUM_ROPE_SEGMENTS; ++k)
        {
            if (!TEVRA_VERIFY(!m_aapxRopes[r][k], "Rope already exists"))
                continue;
            if (k > 0 && !m_aapxRopes[r][k - 1])
                break;
            Tevra_Animation* pxSegment = TEVRA_NEW Tevra_Animation(s_apcRopeSkins[k]);
            if (!pxSegment || !pxSegment->GetSkin())
            {
                Tevra_InputRefusal::Report("Helicopter %u: failed to create rope", static_cast<unsigned>(GetGuid()));
                // The segment has not been attached to anything yet, so it is still this method's
                // to delete.
                TEVRA_DELETE(pxSegment);
                break;
            }
            Tevra_Animation* pxParent = k == 0 ? pxHelicopter : m_aapxRopes[r][k - 1];
            const char* pcMarker = k == 0 ? s_apcRopeMarkers[r] : "attach";
            if (!pxParent->AttachChildAnimationByName(pxSegment, pcMarker, true, 0))
            {
                // The failed attachment took the segment, which it owned, with it.
                Tevra_InputRefusal::Report("Helicopter %u: failed to link rope %d", static_cast<unsigned>(GetGuid()),
                                           static_cast<int>(r));
                break;
            }
            // Recorded after the attachment has succeeded, so a non-null entry is a segment that
            // hangs from its parent. The pointer does not own the segment.
            m_aapxRopes[r][k] = pxSegment;
        }
}

s32 GLYNT_ClientEntity_Helicopter::CountRopeSegments() const
{
    s32 iCount = 0;
    for (const auto& rapxRope : m_aapxRopes)
        for (const Tevra_Animation* pxSegment : rapxRope)
            iCount += pxSegment ? 1 : 0;
    return iCount;
}

void GLYNT_ClientEntity_Helicopter::SetRopeState(u32 uState)
{
    if (m_eHelicopterType != GLYNT_HelicopterTypes::BLACK_HAWK || uState >= static_cast<u32>(NUM_ROPE_STATES))
        return;
    m_iRopeState = static_cast<s32>(uState);
    bool bAny = false;
    for (s32 r = 0; r < NUM_ROPES; ++r)
        bAny = bAny || m_aapxRopes[r][0];
    // One top segment is enough to count the ropes as made, so incomplete ropes are not built
    // again. If none could be made, the next state change tries afresh.
    if (!bAny)
        CreateRopes();
    for (s32 r = 0; r < NUM_ROPES; ++r)
    {
        // One draw per rope, shared by its three segments so that they stay in step, while
        // separate ropes start at different points. In state 2 all of them start at 0.
        const f32 fStart = uState == 2 ? 0.0f : 0.15f * Helicopter_ClientDraw();
        m_afRopeStart[r] = fStart;
        for (s32 k = 0; k < NUM_ROPE_SEGMENTS; ++k)
        {
            const u32 uAnimation = GetRopeAnimation(s_aiRopeSide[r], k, static_cast<s32>(uState));
            // A segment whose animation is not loaded keeps the one it has.
            if (m_aapxRopes[r][k] && Tevra_Hierarchy_System::FindAnimation(uAnimation))
                m_aapxRopes[r][k]->SetPrimaryAnimation(uAnimation, false, 0.0f, false, fStart);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_Helicopter::UpdateAnimationState()
{
    // Squared speeds are compared, which saves a square root: the limit of 3 is about 1.73 m/s.
    if (GetVelocity().MagnitudeSquared() > MOVING_SPEED_SQUARED)
        SetMoving();
    else
        SetStopping();
}

// Finds the ground below and compares its distance with a reach that shrinks as speed rises, then
// places or suspends the effects accordingly.
void GLYNT_ClientEntity_Helicopter::UpdateDownwash()
{
    const f32 fSpeedSquared = GetVelocity().MagnitudeSquared();
    const Tevra_Vector_3 xHere = GetPosition();
    // 61 means no ground found. It lies beyond DOWNWASH_REACH even at full strength, so both tests
    // below fail and the effects are suspended without a special case. From 10 m/s the line test
    // is skipped and this value stands.
    f32 fGround = 61.0f;
    f32 fStrength = 1.0f;
    if (fSpeedSquared < 100.0f)
    {
        Tevra_LOS_Query xQuery;
        // The ray runs along positive Y, which is down, so a ground height is the helicopter's Y
        // plus the distance; subtracting 0.5 or 0.3 from it lifts an effect just clear of the
        // ground.
        xQuery.SetWithDistance(xHere, Tevra_Vector_3(0.0f, 1.0f, 0.0f), TEVRA_GUID_UNREGISTERED, DOWNWASH_REACH);
        const Tevra_LOS_Result& rxResult = Tevra_LOS::TestEnvironment(xQuery);
        if (rxResult.m_fDistance <= DOWNWASH_REACH)
            fGround = rxResult.m_fDistance;
        fStrength = DownwashStrength(fSpeedSquared);
    }
    m_fGroundDistance = fGround;
    // At 5 m/s the strength of about 0.75 cuts the dust's reach to about 45 m and the spray's to
    // about 22 m, so over ground 30 m below there is dust but no spray.
    if (fGround < DOWNWASH_REACH * fStrength)
        Helicopter_PlaceEffect(m_uDustEffect, DUST_EFFECT, Tevra_Vector_3(xHere.x, xHere.y + fGround - 0.5f, xHere.z));
    else
        Helicopter_SuspendEffect(m_uDustEffect);
    if (fGround < SPRAY_REACH * fStrength)
    {
        // The phase counts seconds of game time and wraps after 1, so the ring makes one full turn
        // a second. It stands still while the sprays are out of reach.
        m_fSprayPhase += Tevra_Timers::GetGameFrameTime();
        while (m_fSprayPhase > 1.0f)
            m_fSprayPhase -= 1.0f;
        for (s32 i = 0; i < NUM_SPRAYS; ++i)
        {
            // Sprays sit 45 degrees apart and turn together. With i = 2 and a phase of 0.25 the
            // angle is a quarter turn plus a quarter turn, which puts that spray 9 m along
            // negative Z.
            const f32 fAngle = static_cast<f32>(i) * Tevra_Maths::PI * 0.25f + Tevra_Maths::TWO_PI * m_fSprayPhase;
            Helicopter_PlaceEffect(m_auSprayEffects[i], SPRAY_EFFECT,
                                   Tevra_Vector_3(xHere.x + SPRAY_RADIUS * std::sin(fAngle), xHere.y + fGround - 0.3f,
                                                  xHere.z + SPRAY_RADIUS * std::cos(fAngle)));
        }
    }
    else
    {
        for (const u32 uEffect : m_auSprayEffects)
            Helicopter_SuspendEffect(uEffect);
    }
}

void GLYNT_ClientEntity_Helicopter::Update()
{
    // With the time scale at 0 the pitch and the rotor handler stay as they are; the downwash, the
    // base update and the shot count still run.
    if (Tevra_Timers::GetGameTimeScale() != 0.0f)
    {
        const f32 fSpeed = GetVelocity().Magnitude();
        const f32 fPitch = SetEnginePitch(50.0f, fSpeed, 0.003f, false);
        if (m_pxRotorSound)
        {
            m_pxRotorSound->Update(GetPosition());
            m_pxRotorSound->m_fPitch = fPitch;
        }
    }
    UpdateDownwash();
    GLYNT_ClientEntity_Vehicle::Update();
    // Runs after the base update, so it compares the muzzle effects as that update left them.
    CountShots();
}

// Every shot starts a fresh effect at its muzzle: a new effect on either gun is a shot shown.
void GLYNT_ClientEntity_Helicopter::CountShots()
{
    for (u32 u = 0; u < 2; ++u)
    {
        const GLYNT_Weapon_Fire_Effect* pxEffect = GetWeaponFireEffects(u == 0);
        const u32 uEffect = pxEffect ? pxEffect->GetEffectID() : 0;
        // A shot is recognised by a changed effect id, so each gun adds at most one per call. Ids
        // of 0, 7, 7, 9 on successive calls count two shots.
        if (uEffect != 0 && uEffect != m_auMuzzleEffects[u])
            ++m_uShotsShown;
        // Zero is stored too, so once an effect has gone the next one counts even if it has the
        // same id.
        m_auMuzzleEffects[u] = uEffect;
    }
}
