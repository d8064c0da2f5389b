/*
 * Keeps the client's picture of a human character: messages and update records set its state, and
 * a per-frame pass turns that state into speech, sounds, animation and ragdolls. HandleMessage and
 * ApplyHumanUpdate write action state, posture, health and hand item. Tick then reacts to them,
 * and UpdateAnimation poses the body and passes its animation triggers to HandleTriggers. Render
 * depends on UpdateAnimation having placed the body in the same frame. The ragdoll key links the
 * parts: while it is zero or above, the ragdoll stands in for the hidden body, and Tick ends it
 * once the human is alive again.
 */
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientEntity_Human.h"

#include "Game/Independent/Animation/GLYNT_HumanPosableAnimation.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientHuman_Hooks.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_HumanAnimRules.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Properties.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <algorithm>
#include <cmath>

namespace
{
// Holds pointers that the constructor adds and the destructor removes; FindClientHuman looks them
// up by guid.
Tevra_EntityKindList<GLYNT_ClientEntity_Human, GLYNT_ClientEntity_Human::LIST_LOG2_BUCKETS> s_xClientHumans;
// Shared by all client humans. Minus one means no override; ApplyHumanUpdate honours only 0 to 48.
s32 s_iWeaponOverride = -1;

using Tevra_Maths::PI;
constexpr u32 TRIGGER_LEFT_FOOT = 0x1;
constexpr u32 TRIGGER_RIGHT_FOOT = 0x2;
constexpr u32 TRIGGER_DROP = 0x4;
constexpr u32 TRIGGER_REATTACH = 0x8;
constexpr u32 TRIGGER_AUTO_FIRE = 0x10;
// Two bits wide, so either 0x20 or 0x40 alone is enough to request this sound.
constexpr u32 TRIGGER_FOLEY_A = 0x60;
constexpr u32 TRIGGER_FOLEY_B = 0x80;
constexpr u32 TRIGGER_FOLEY_C = 0x100;
constexpr u32 TRIGGER_BODY_FALL = 0x200;
constexpr s32 LEFT_FOOT_BONE = 29;
constexpr s32 RIGHT_FOOT_BONE = 33;
constexpr f32 SPEECH_SOUND_HEIGHT = 1.2f;

// Index of a message's stamp in the human's table.
s32 StampIndex(u16 uMessageId)
{
    // The result also tells whether a message belongs to this class: minus one makes HandleMessage
    // and GetMessageTimeStamp fall back to the actor. A new human message needs a case here, a
    // slot in the stamp table and a case in HandleHumanMessage.
    switch (uMessageId)
    {
    case GLYNT_MSG_HUMAN_HIT_REACTION: return 0;
    case GLYNT_MSG_HUMAN_DEATH_ANIMATION: return 1;
    case GLYNT_MSG_HUMAN_SIGNAL: return 2;
    case GLYNT_MSG_HUMAN_REACTION_LEVEL: return 3;
    case GLYNT_MSG_HUMAN_SHELLSHOCK: return 4;
    default: return -1;
    }
}
} // namespace

GLYNT_ClientEntity_Human::GLYNT_ClientEntity_Human()
    : m_fHeadTolerance(0.3f * PI), m_fBlinkTimer(Tevra_Random::GetFloatInRange(2.2f, 3.4f))
{
    m_uPrimaryAnimType = GLYNT_HumanAnimRules::PRIMARY_UNSET;
    m_xSpeechRequest.m_uKind = GLYNT_SignalRecord::KIND_NONE;
    CreateFireEffects();
    // A second object with the same guid stays out of the list, and m_bListed then keeps its
    // destructor from removing an entry it never added.
    if (TEVRA_VERIFY(!s_xClientHumans.Find(GetGuid()), "object already exists in list"))
    {
        s_xClientHumans.Add(this);
        m_bListed = true;
    }
}

GLYNT_ClientEntity_Human::~GLYNT_ClientEntity_Human()
{
    if (m_iSpeechHandle >= 0)
        EndSpeech(3);
    if (m_iRagdollKey >= 0)
        EndRagdoll();
    // The weapon is unhooked before either model is deleted, so the body does not keep a child
    // pointer to freed memory. A weapon already detached is no longer a child and skips this.
    if (m_pxWeaponModel && m_pxBody && !m_bWeaponDetached)
        m_pxBody->DetachChildAnimation(m_pxWeaponModel);
    TEVRA_DELETE(m_pxWeaponModel);
    DeleteHelmet();
    TEVRA_DELETE(m_pxBody);
    if (m_bListed)
        s_xClientHumans.Remove(this);
}

GLYNT_ClientEntity_Human* GLYNT_ClientEntity_Human::FindClientHuman(Tevra_Guid uGuid)
{
    return s_xClientHumans.Find(uGuid);
}

void GLYNT_ClientEntity_Human::SetWeaponOverride(s32 iType)
{
    s_iWeaponOverride = iType;
}

s32* GLYNT_ClientEntity_Human::GetWeaponOverrideVariable()
{
    return &s_iWeaponOverride;
}

bool GLYNT_ClientEntity_Human::IsLocalPlayerHuman() const
{
    return GLYNT_ClientHuman_Hooks::IsLocalPlayer(GetGuid());
}

// ---------------------------------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------------------------------
f32* GLYNT_ClientEntity_Human::GetMessageTimeStamp(u16 uMessageId)
{
    const s32 iIndex = StampIndex(uMessageId);
    if (iIndex >= 0)
        return &m_afStamps[iIndex];
    return GLYNT_ClientEntity_Actor::GetMessageTimeStamp(uMessageId);
}

bool GLYNT_ClientEntity_Human::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "NULL message ptr"))
        return false;
    if (StampIndex(pxMessage->GetMessageId()) < 0)
        return GLYNT_ClientEntity_Actor::HandleMessage(pxMessage);
    // The stamp check comes before any parsing, so a message it rejects changes nothing in the
    // human.
    if (!GLYNT_Entity_System::CheckMessageTimeStamp(*pxMessage, GetMessageTimeStamp(pxMessage->GetMessageId())))
        return false;
    return HandleHumanMessage(*pxMessage);
}

bool GLYNT_ClientEntity_Human::HandleHumanMessage(Tevra_Message& rxMessage)
{
    Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize());
    switch (rxMessage.GetMessageId())
    {
    case GLYNT_MSG_HUMAN_HIT_REACTION:
    {
        GLYNT_ShoveRecord xShove;
        if (!xShove.ReadMessage(rxMessage))
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "hit reaction of the wrong size or out of range");
        StartRagdoll(xShove, rxMessage.GetSentTime());
        return true;
    }
    case GLYNT_MSG_HUMAN_DEATH_ANIMATION:
    {
        if (rxMessage.GetDataSize() != 4)
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "death animation of the wrong size");
        m_uDeathAnimation = xReader.ReadU32();
        // Set after m_uDeathAnimation, so the animation is already chosen when the state turns
        // dead. That state cannot be left through SetActionState.
        SetActionState(GLYNT_HUMAN_DEAD_ACTION_STATE);
        return true;
    }
    case GLYNT_MSG_HUMAN_SIGNAL:
    {
        GLYNT_SignalRecord xSignal;
        if (rxMessage.GetDataSize() != GLYNT_SignalRecord::SIZE)
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "speech request of the wrong size");
        xSignal.Read(xReader);
        // The reader's failure flag is tested only after the whole record is read, and before any
        // field is used.
        if (xReader.Failed())
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "speech request of an unknown kind");
        // A scripted line answers its partner when it ends: the partner is an entity, never a routing address.
        if (xSignal.m_uKind == 6 && Tevra_IsDestinationGuid(xSignal.m_uRequester))
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "speech request naming a routing address as partner");
        // A dead human drops the request but the message still counts as handled, because there is
        // nothing wrong with it. A later request overwrites one still waiting.
        if (m_uActionState != GLYNT_HUMAN_DEAD_ACTION_STATE && IsAlive())
            m_xSpeechRequest = xSignal;
        return true;
    }
    case GLYNT_MSG_HUMAN_REACTION_LEVEL:
    {
        if (rxMessage.GetDataSize() != 4)
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "reaction level of the wrong size");
        const u32 uLevel = xReader.ReadU32();
        if (uLevel < 1 || uLevel > 6)
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "reaction level out of range");
        // A level can only raise the expression: at 4, a level of 2 is accepted but ignored, while
        // 5 takes over. Lower levels get through again once Tick has reset the expression to 0.
        if (static_cast<s32>(uLevel) > m_iExpression)
            SetExpression(static_cast<s32>(uLevel));
        return true;
    }
    case GLYNT_MSG_HUMAN_SHELLSHOCK:
        if (rxMessage.GetDataSize() != 0)
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "shell shock with data");
        m_fShockTime = 0.0f;
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_Human::ApplyHumanUpdate(const GLYNT_HumanUpdateRecord& xRecord, f32 fTime)
{
    ApplyActorBits(xRecord.m_uActorBits);
    // A living local player in a network game keeps its own position and orientation, so the
    // record's placement is skipped. Health, posture, weapon and action state below still come
    // from the record.
    if (!(IsLocalPlayerHuman() && GLYNT_ClientHuman_Hooks::IsNetworkGame() && IsAlive()))
    {
        Tevra_Quat xOrientation = Tevra_Quat::FromEuler(0.0f, xRecord.m_fYaw, 0.0f);
        if (xRecord.m_fPitch != 0.0f)
            xOrientation = xOrientation.Multiply(Tevra_Quat::FromEuler(xRecord.m_fPitch, 0.0f, 0.0f));
        AddPositionSample(xRecord.m_xPosition, xOrientation, fTime);
    }
    // Health arrives as a fraction of the maximum, which depends on skin and game mode: 0.25 with
    // a maximum of 80 gives 20.
    SetHealthAt(xRecord.m_fHealthFraction * GetMaxHealth(), fTime);
    m_iPosture = static_cast<s32>(xRecord.m_uPosture);
    m_xHandItem.m_iRaiseRequest = static_cast<s32>(xRecord.m_uAimFlag);
    m_xHandItem.m_iServerType = static_cast<s32>(xRecord.m_uWeaponType);
    // Replaces the type just read from the record, so the override must come after that assignment
    // and is applied again with each update.
    if (s_iWeaponOverride >= 0 && s_iWeaponOverride <= 48)
        m_xHandItem.m_iServerType = s_iWeaponOverride;
    SetActionState(xRecord.m_uActionState);
    m_uHandAction = xRecord.m_uWeaponAction;
    // Taking the maximum keeps the time from running backwards when an older record is applied
    // after a newer one.
    m_fLastUpdateTime = std::max(m_fLastUpdateTime, fTime);
}

void GLYNT_ClientEntity_Human::ApplyCreateRecord(const GLYNT_HumanCreateRecord& xRecord)
{
    SetVehicleAttachedTo(xRecord.m_uVehicle);
    m_iHelmetType = xRecord.m_iHelmetType;
    SetSkin(xRecord.m_iSkin);
    // A non-zero death animation marks a human that was already dead when created, so it starts in
    // the dead state.
    if (xRecord.m_uDeathAnimation != 0)
    {
        m_uDeathAnimation = xRecord.m_uDeathAnimation;
        m_uActionState = GLYNT_HUMAN_DEAD_ACTION_STATE;
    }
}

void GLYNT_ClientEntity_Human::SetActionState(u32 uState)
{
    // Dead is final and also the highest state accepted, so a late update cannot bring a corpse
    // back to a living action. Repeating the current state does nothing, which keeps the sound
    // below to one per change.
    if (uState == m_uActionState || m_uActionState == GLYNT_HUMAN_DEAD_ACTION_STATE ||
        uState > GLYNT_HUMAN_DEAD_ACTION_STATE)
        return;
    if (m_uActionState == 38 && uState == 40)
    {
        const Tevra_Vector_3 xPosition = GetPosition();
        GLYNT_ClientHuman_Hooks::PlaySound(ACTION_CHANGE_SOUND, &xPosition, 1.0f, true);
    }
    m_uActionState = uState;
}

s32 GLYNT_ClientEntity_Human::GetTeam()
{
    return GLYNT_HumanRules::GetSkinTeam(static_cast<u32>(m_iSkin));
}

f32 GLYNT_ClientEntity_Human::GetMaxHealth()
{
    return GLYNT_HumanRules::GetMaxHealthFor(static_cast<u32>(m_iSkin), GetGuid(), 4, GetHealthInputs());
}

GLYNT_HumanRules::HealthInputs GLYNT_ClientEntity_Human::GetHealthInputs()
{
    GLYNT_HumanRules::HealthInputs xInputs;
    xInputs.bCampaign = !GLYNT_ClientHuman_Hooks::IsMultiplayerGame();
    return xInputs;
}

void GLYNT_ClientEntity_Human::UpdateLean()
{
    TEVRA_FAIL("Lean mode not handled for this entity type");
}

// ---------------------------------------------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_Human::Update()
{
    // Tick runs on game time and before the actor's own update.
    Tick(Tevra_Timers::GetGameFrameTime());
    GLYNT_ClientEntity_Actor::Update();
}

void GLYNT_ClientEntity_Human::Tick(f32 fFrameTime)
{
    // Being alive again while a ragdoll exists means the human was revived, so the ragdoll is
    // dropped and the body shown again.
    if (m_iRagdollKey >= 0 && IsAlive())
        EndRagdoll();
    if (!IsAlive())
    {
        if (m_iSpeechHandle >= 0)
            EndSpeech(3);
    }
    else
    {
        UpdateSpeech();
    }
    if (m_fPainCooldown > 0.0f)
        m_fPainCooldown -= fFrameTime;
    // Created on the first Tick after a type is known, and tried again in later frames for as long
    // as no model exists.
    if (m_iHelmetType != 0 && m_iHelmetType != NO_HELMET && !m_pxHelmet)
        CreateHelmet();
    if (m_iExpression != 0)
    {
        m_fExpressionTimer -= fFrameTime;
        if (m_fExpressionTimer < 0.0f)
            SetExpression(0);
    }
    UpdateFacial(fFrameTime);
    DecideDeathRagdoll();
    UpdateShock(fFrameTime);
    // Comparing with the previous posture gives one sound per change. The shift and mask yield 0
    // to 3, so one of four consecutive sounds is picked.
    if (m_iPosture != m_iPreviousPosture)
    {
        const s32 iSound = POSTURE_SOUND_BASE + static_cast<s32>((Tevra_Random::Next() >> 1) & 3);
        if (IsLocalPlayerHuman())
        {
            GLYNT_ClientHuman_Hooks::PlaySound(iSound, nullptr, 1.0f, true);
        }
        else
        {
            const Tevra_Vector_3 xPosition = GetPosition();
            GLYNT_ClientHuman_Hooks::PlaySound(iSound, &xPosition, 1.0f, true);
        }
        m_iPreviousPosture = m_iPosture;
    }
}

void GLYNT_ClientEntity_Human::SetTemplateTransform(const Tevra_Vector_3* pxPosition, const Tevra_Matrix* pxOrientation,
                                                    u32 uFlags)
{
    UpdateAnimation(pxPosition, pxOrientation, uFlags, Tevra_Timers::GetGameFrameTime());
}

void GLYNT_ClientEntity_Human::UpdateAnimation(const Tevra_Vector_3* pxPosition, const Tevra_Matrix* pxOrientation,
                                               u32 uFlags, f32 fFrameTime)
{
    if (IsHidden())
    {
        // A ragdoll shows the body: only the dropped weapon moves on.
        UpdateDetachedWeapon(fFrameTime);
        return;
    }
    UpdateDetachedWeapon(fFrameTime);
    if (!m_pxBody)
        return;
    UpdateActionStateAnimation(fFrameTime);
    // Without an orientation the last alignment stays in use. Render, the footsteps and the
    // body-fall point read the same matrix.
    if (pxOrientation)
        m_xBodyAlignment = *pxOrientation;
    const u32 uFrame = GLYNT_Entity_System::GetFrameCounter();
    // Spreads forced pose builds over ten frames by guid: guid 1234 gets its build when the frame
    // counter ends in 4, guid 1235 when it ends in 5.
    const bool bFullUpdate = GetGuid() % 10 == uFrame % 10;
    if (bFullUpdate)
        uFlags |= Tevra_Hierarchy_System::RENDER_ALWAYS_BUILD;
    const Tevra_Vector_3 xPosition = pxPosition ? *pxPosition : GetPosition();
    if (IsRidingVehicle())
        uFlags |= Tevra_Hierarchy_System::RENDER_PASS_TO_ATTACHMENTS;
    // RENDER_BUILD_ONLY is added for this call alone. The flags saved below leave it out, so
    // Render can reuse them to draw.
    m_pxBody->Update(xPosition, m_xBodyAlignment, fFrameTime, uFlags | Tevra_Hierarchy_System::RENDER_BUILD_ONLY);
    m_iBodyPlacedFrame = static_cast<s32>(Tevra_Timers::GetFrameCount());
    m_uBodyRenderFlags = uFlags;
    const u32 uTriggers = m_pxBody->GetAnimationTriggers(TEVRA_PRIMARY_ANIMATION_HANDLE);
    // A weapon drop needs a pose built in this very frame, and not merely because of the forced
    // build above. Otherwise the drop trigger is ignored for this frame.
    const bool bDropAllowed =
        m_pxBody->GetLastPoseFrame() == static_cast<s32>(Tevra_Timers::GetFrameCount()) && !bFullUpdate;
    HandleTriggers(uTriggers, bDropAllowed, fFrameTime);
}

// Strips RENDER_ALWAYS_BUILD from the saved flags so that a forced build is not repeated when
// drawing. The frame test skips a body that UpdateAnimation did not place this frame.
void GLYNT_ClientEntity_Human::Render()
{
    // Placed this frame and not hidden since: drawn where the update put it, the pose already built.
    if (m_pxBody && !IsHidden() && m_iBodyPlacedFrame == static_cast<s32>(Tevra_Timers::GetFrameCount()))
        m_pxBody->SetTransform(m_pxBody->GetPosition(), m_xBodyAlignment,
                               m_uBodyRenderFlags & ~Tevra_Hierarchy_System::RENDER_ALWAYS_BUILD);
    RenderFireEffects();
}

// Acts on the trigger bits of the primary animation; several may be set at once and are handled
// independently. Reattaching comes first and dropping last, so if both arrive together the weapon
// ends up dropped.
void GLYNT_ClientEntity_Human::HandleTriggers(u32 uBits, bool bDropAllowed, f32 fFrameTime)
{
    if (uBits & TRIGGER_REATTACH)
        ReattachWeapon();
    if (uBits & TRIGGER_AUTO_FIRE)
    {
        // The shot effects of animation-driven fire wait for the firing-effects system; the interval still runs.
        m_fFiringEffectTimer -= fFrameTime;
        // The timer is zero when the trigger first appears, so the first frame with any elapsed
        // time starts an interval at once. Each interval varies by about five percent: 0.1 becomes
        // roughly 0.095 to 0.105.
        if (m_fFiringEffectTimer < 0.0f)
        {
            const GLYNT_Weapon_Properties* pxProperties =
                GLYNT_Weapon_Properties::GetProperties(static_cast<GLYNT_Weapon_Type>(m_xHandItem.m_iShownType));
            const f32 fInterval =
                pxProperties && pxProperties->m_pxFireProperties ? pxProperties->m_pxFireProperties->m_fFireInterval : 0.1f;
            m_fFiringEffectTimer = fInterval * (0.95f + 0.1f * Tevra_Random::GetFloat());
        }
    }
    else
    {
        // Clearing the timer makes the next burst start without waiting for the rest of an old
        // interval.
        m_fFiringEffectTimer = 0.0f;
    }

    // Later tests overwrite earlier ones, so C wins over B and B over A, and at most one foley
    // sound plays per call.
    s32 iFoley = -1;
    bool bUseEQ = true;
    if (uBits & TRIGGER_FOLEY_A)
        iFoley = CLOTH_SOUND_BASE + static_cast<s32>(Tevra_Random::Next() & 3);
    if (uBits & TRIGGER_FOLEY_B)
    {
        iFoley = WADING_SOUND_BASE + static_cast<s32>(Tevra_Random::Next() & 3);
        bUseEQ = false;
    }
    if (uBits & TRIGGER_FOLEY_C)
        iFoley = GEAR_SOUND_BASE + static_cast<s32>(Tevra_Random::Next() & 3);
    // About half of the requests are dropped at random, which keeps the sounds from repeating at
    // every trigger.
    if (iFoley >= 0 && Tevra_Random::Next() % 2 == 0)
    {
        const f32 v = GetMovementVelocity().Magnitude() / 4.2f;
        // Volume lies between half of v and v, then is held to 0.5 to 1. At speed 4.2, v is 1 and
        // a random value of 0.5 gives 0.75; at speed 2.1, v is 0.5 and the result is 0.5 at any
        // random value.
        const f32 fVolume = std::clamp(v * 0.5f + Tevra_Random::GetFloat() * (v - v * 0.5f), 0.5f, 1.0f);
        const Tevra_Vector_3 xPosition = GetPosition();
        GLYNT_ClientHuman_Hooks::PlaySound(iFoley, IsLocalPlayerHuman() ? nullptr : &xPosition, fVolume, bUseEQ);
    }

    if ((uBits & (TRIGGER_LEFT_FOOT | TRIGGER_RIGHT_FOOT)) && !IsRidingVehicle() && !IsLocalPlayerHuman())
    {
        Tevra_Vector_3 xVelocity = GetMovementVelocity();
        const Tevra_Matrix& rxOrientation = GetOrientation();
        // Projects the horizontal velocity onto the facing axis, the matrix's third column. Facing
        // along +z with velocity (0, 0, -2) gives -2, which counts as backwards.
        const bool bBackwards = xVelocity.x * rxOrientation.Get(0, 2) + xVelocity.z * rxOrientation.Get(2, 2) < 0.0f;
        // If both foot bits are set, the left foot is used. The last argument is false, so these
        // steps are not reported to the server.
        UpdateFootstep((uBits & TRIGGER_LEFT_FOOT) != 0, bBackwards, false);
    }
    if (uBits & TRIGGER_BODY_FALL)
    {
        Tevra_Vector_3 xPoint = GetPosition();
        Tevra_Vector_3 xBone;
        Tevra_Matrix xRotation;
        // Only the bone's horizontal offset is added; the height stays that of the entity. Without
        // a body or bone the entity's position is used as it is.
        if (m_pxBody && m_pxBody->GetBoneTransform(3, xBone, xRotation, false))
        {
            const Tevra_Vector_3 xOffset = m_xBodyAlignment.Transform(xBone);
            xPoint.x += xOffset.x;
            xPoint.z += xOffset.z;
        }
        if (GLYNT_ClientHuman_Hooks::Get().pfnBodyFall)
            GLYNT_ClientHuman_Hooks::Get().pfnBodyFall(xPoint);
    }
    if ((uBits & TRIGGER_DROP) && bDropAllowed)
    {
        // A player's weapon stays in the hand: the player keeps its inventory after death.
        if (!GLYNT_HumanRules::IsPlayerGuid(GetGuid()))
        {
            DropWeapon();
            m_bWeaponDropped = true;
        }
    }
}

// Works out heading and foot position, lets the footstep hook place the step and name the ground
// material, then tracks changes of material.
void GLYNT_ClientEntity_Human::UpdateFootstep(bool bLeft, bool bBackwards, bool bReport)
{
    Tevra_Vector_3 xForward = m_xBodyAlignment.Transform({0.0f, 0.0f, 1.0f});
    xForward.y = 0.0f;
    f32 fHeading = 0.0f;
    // A body facing straight up or down has no horizontal direction, so the heading stays 0.
    if (xForward.Normalise() > 0.0f)
    {
        // Measures the heading from -z, signed by x: facing -z gives 0, +x gives half pi, -x minus
        // half pi. The clamp matters because rounding can push the value just past 1, where acos
        // returns NaN.
        fHeading = std::acos(std::clamp(-xForward.z, -1.0f, 1.0f));
        if (xForward.x < 0.0f)
            fHeading = -fHeading;
    }
    Tevra_Vector_3 xFoot = GetPosition();
    Tevra_Vector_3 xBone;
    Tevra_Matrix xRotation;
    if (m_pxBody && m_pxBody->GetBoneTransform(bLeft ? LEFT_FOOT_BONE : RIGHT_FOOT_BONE, xBone, xRotation, false))
    {
        const Tevra_Vector_3 xOffset = m_xBodyAlignment.Transform(xBone);
        xFoot.x += xOffset.x;
        xFoot.z += xOffset.z;
    }
    const auto pfnFootstep = GLYNT_ClientHuman_Hooks::Get().pfnFootstep;
    const s32 iMaterial =
        pfnFootstep ? pfnFootstep(xFoot, bLeft, fHeading, m_uFootstepCountdown, bBackwards, bReport) : 0;
    if (iMaterial != m_iFootstepMaterial)
    {
        // Stepping off material 1 starts a countdown that is handed to the hook with later steps.
        // It is lowered at the end of this same call, so the next step sees 9 and the tenth sees
        // 0.
        if (m_iFootstepMaterial == 1)
            m_uFootstepCountdown = 10;
        m_iFootstepMaterial = iMaterial;
        // Sent only when the material changes, not with each step, and only if the caller asked
        // for a report.
        if (bReport && Tevra_Network::IsNetworkInitialised())
        {
            Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_HUMAN_FOOTSTEP, 1, GetClassification());
            if (pxMessage)
            {
                static_cast<u8*>(pxMessage->GetData())[0] = static_cast<u8>(iMaterial);
                pxMessage->SetTo(GetGuid());
                pxMessage->SetFrom(GetGuid());
                Tevra_Network::SendToServer(pxMessage, true, true);
            }
        }
    }
    if (m_uFootstepCountdown > 0)
        --m_uFootstepCountdown;
}

void GLYNT_ClientEntity_Human::PlayPainSound(bool bLoud)
{
    // The cooldown holds back quiet sounds only. A loud one plays regardless, yet still restarts
    // the cooldown and so silences quiet ones after it.
    if (!bLoud && m_fPainCooldown > 0.0f)
        return;
    const bool bLocal = IsLocalPlayerHuman();
    // Order matters: the local player comes before any look at the skin, and a female skin before
    // the team. PAIN_SOLDIER is left for male skins of the remaining teams.
    ePainSpeaker eSpeaker = PAIN_SOLDIER;
    if (bLocal)
        eSpeaker = PAIN_LOCAL;
    else if (!GLYNT_HumanRules::IsSkinMale(static_cast<u32>(m_iSkin)))
        eSpeaker = PAIN_FEMALE;
    else if (GetTeam() == 0)
        eSpeaker = PAIN_CIVILIAN;
    else if (GetTeam() == 2)
        eSpeaker = PAIN_TEAM_2;
    const PainSoundSet& rxSet = PAIN_SOUNDS[eSpeaker][bLoud ? 1 : 0];
    // The remainder picks an offset within the set: base 100 with count 3 gives 100 to 102. Each
    // set needs a count above zero, or this divides by zero.
    const s32 iSound = rxSet.iBase + static_cast<s32>(Tevra_Random::Next() % static_cast<u32>(rxSet.iCount));
    if (bLocal)
    {
        GLYNT_ClientHuman_Hooks::PlaySound(iSound, nullptr, 1.0f, true);
    }
    else
    {
        const Tevra_Vector_3 xPosition = GetPosition() + Tevra_Vector_3(0.0f, SPEECH_SOUND_HEIGHT, 0.0f);
        GLYNT_ClientHuman_Hooks::PlaySound(iSound, &xPosition, 1.0f, true);
    }
    m_fPainCooldown = PAIN_COOLDOWN;
}

// ---------------------------------------------------------------------------------------------------------------
// Death, health and ragdolls
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_Human::OnDestroyed()
{
    RemoveAllSecondaries();
    if (m_iSpeechHandle >= 0)
        EndSpeech(3);
}

void GLYNT_ClientEntity_Human::OnHealthChanged(f32 fHealth)
{
    Flinch(fHealth);
}

// Swaps the animated body for a ragdoll. Nothing in the human changes until the hook has returned
// a valid key, so a refusal at any point leaves it as it was.
void GLYNT_ClientEntity_Human::StartRagdoll(const GLYNT_ShoveRecord& xShove, f32 fTime)
{
    const GLYNT_ClientHuman_Hooks& rxHooks = GLYNT_ClientHuman_Hooks::Get();
    if (GetRagdollVetoGuid() != TEVRA_GUID_UNREGISTERED)
        return;
    // A forced shove skips the permission hook. For others, a hook that is not installed counts as
    // a refusal.
    if (!xShove.m_bForce && !(rxHooks.pfnRagdollsAllowed && rxHooks.pfnRagdollsAllowed(true)))
        return;
    if (!rxHooks.pfnCreateRagdoll)
        return;
    // The ragdoll inherits the human's movement, except that one alive and playing a sequence
    // starts at rest.
    Tevra_Vector_3 xVelocity = GetMovementVelocity();
    if (IsAlive() && HasCurrentSequence())
        xVelocity = Tevra_Vector_3(0.0f, 0.0f, 0.0f);
    f32 fForce = 0.0f;
    // The skeleton's nodes are 0..33: a bone past them shoves the whole body.
    s32 iBone = -1;
    // Severity sets the strength of the push along the given direction. Only SHOVE_BONE names a
    // bone; the other cases leave iBone at -1, and SHOVE_NONE adds no push.
    switch (xShove.m_iSeverity)
    {
    case GLYNT_ShoveRecord::SHOVE_BONE:
        iBone = std::clamp(xShove.m_iHitLocation, 0, GLYNT_HUMAN_NUM_SKELETON_NODES - 1);
        fForce = 2.5f;
        break;
    case GLYNT_ShoveRecord::SHOVE_BODY: fForce = 2.5f; break;
    case GLYNT_ShoveRecord::SHOVE_BODY_HARD: fForce = 3.5f; break;
    case GLYNT_ShoveRecord::SHOVE_BODY_HARDER: fForce = 4.5f; break;
    case GLYNT_ShoveRecord::SHOVE_BODY_SOFT: fForce = 1.0f; break;
    case GLYNT_ShoveRecord::SHOVE_NONE: break;
    default:
        TEVRA_FAIL("Unhandled ragdoll shove type");
        break;
    }
    const s32 iKey = rxHooks.pfnCreateRagdoll(GetGuid(), GetPosition(), GetOrientation(), xVelocity,
                                              xShove.m_xDirection * fForce, iBone);
    if (iKey < 0)
        return;
    SetHidden(true);
    m_bRagdolled = true;
    m_iRagdollKey = iKey;
    // Health has to reach zero along with the key being set, because Tick ends the ragdoll of any
    // human that is still alive.
    SetHealthAt(0.0f, fTime);
}

void GLYNT_ClientEntity_Human::ShoveCorpse(s32 iBone, const Tevra_Vector_3& xDirection)
{
    // Only a corpse whose death animation has finished, and which is not already a ragdoll, can be
    // shoved.
    if (m_iRagdollKey >= 0 || IsAlive() || !PrimaryFinished())
        return;
    if (!((m_uActionState >= 5 && m_uActionState <= 8) || m_uActionState == GLYNT_HUMAN_DEAD_ACTION_STATE))
        return;
    GLYNT_ShoveRecord xShove;
    xShove.m_iSeverity = 2;
    xShove.m_iHitLocation = iBone;
    xShove.m_xDirection = xDirection;
    StartRagdoll(xShove, GetLastUpdateTime());
}

void GLYNT_ClientEntity_Human::EndRagdoll()
{
    if (m_iRagdollKey >= 0 && GLYNT_ClientHuman_Hooks::Get().pfnEndRagdoll)
        GLYNT_ClientHuman_Hooks::Get().pfnEndRagdoll(m_iRagdollKey);
    // The local state is reset even when no hook is installed, so the body becomes visible and a
    // new ragdoll can start.
    SetHidden(false);
    m_bRagdolled = false;
    m_iRagdollKey = -1;
}

// Called from each Tick, but settles once per death whether the animated body should turn into a
// ragdoll. m_bRagdollDecided stops further checks until the human is alive again.
void GLYNT_ClientEntity_Human::DecideDeathRagdoll()
{
    if (IsAlive())
    {
        m_bRagdolled = false;
        m_bRagdollDecided = false;
        return;
    }
    if (m_bRagdollDecided)
        return;
    const GLYNT_ClientHuman_Hooks& rxHooks = GLYNT_ClientHuman_Hooks::Get();
    // In multiplayer this local choice is not made, and an existing ragdoll leaves nothing to
    // choose.
    if (GLYNT_ClientHuman_Hooks::IsMultiplayerGame() || m_iRagdollKey >= 0)
    {
        m_bRagdollDecided = true;
        return;
    }
    // Returns without marking the matter decided, so a later Tick asks again once ragdolls are
    // allowed and a body exists.
    if (!(rxHooks.pfnRagdollsAllowed && rxHooks.pfnRagdollsAllowed(false)) || !m_pxBody)
        return;
    const u32 s = m_uActionState;
    if ((s >= 5 && s <= 8) || s == GLYNT_HUMAN_DEAD_ACTION_STATE)
    {
        // The animation has played out, so the corpse keeps its final pose.
        if (PrimaryFinished())
        {
            m_bRagdollDecided = true;
            return;
        }
        // At the moment the animation hits the ground, a downward probe checks that there is
        // ground to land on. Until this trigger or the end of the animation, the choice stays
        // open.
        if (m_pxBody->GetAnimationTriggers(TEVRA_PRIMARY_ANIMATION_HANDLE) & TRIGGER_BODY_FALL)
        {
            Tevra_Vector_3 xStart;
            if (GetBonePosition(4, &xStart))
            {
                xStart.y += 0.1f;
                Tevra_LOS_Query xQuery;
                xQuery.SetWithDistance(xStart, Tevra_Vector_3(0.0f, -1.0f, 0.0f), GetGuid(), 0.6f);
                Tevra_LOS_Result xResult;
                // The result starts at the full probe length, so a miss reads as 0.6 and fails the
                // test below. The start is raised by 0.1, so ground 0.3 under the bone reads about
                // 0.4 and keeps the animation, while ground 0.7 under it is out of reach and
                // starts the ragdoll.
                xResult.Reset(0.6f);
                Tevra_LOS::TestEnvironmentInto(xQuery, xResult);
                if (!(xResult.m_fDistance < 0.6f))
                {
                    GLYNT_ShoveRecord xShove;
                    xShove.m_iSeverity = 1;
                    xShove.m_iHitLocation = 0;
                    // Skips the permission hook in StartRagdoll; the veto guid can still refuse.
                    xShove.m_bForce = true;
                    StartRagdoll(xShove, GetLastUpdateTime());
                }
            }
            // Decided even if the bone was not found or StartRagdoll refused, so the probe runs at
            // most once per death.
            m_bRagdollDecided = true;
        }
    }
    else if (s >= 9 && s <= 11)
    {
        // These states settle at once for the animation, without a probe. States outside both
        // ranges stay undecided and are looked at again in the next Tick.
        m_bRagdollDecided = true;
    }
}
