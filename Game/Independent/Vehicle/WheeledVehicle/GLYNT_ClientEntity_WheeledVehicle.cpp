/*
 * Turns network records into what a player sees and hears of a wheeled vehicle. A creation message
 * builds the object, its skin, driver and table row; later updates store the state and raise
 * one-off events such as the explosion. Two paths then read that state: UpdateAnimationState picks
 * the body pose and drives wheels, steering and driver, while Update runs sounds and particle
 * effects from speed and health. Animation hashes come through TableEntry, where 0 means nothing
 * to play. SetType has to run before the first ApplyUpdate, since poses and wheel layers hang on
 * the animation it makes.
 */
#include "Game/Independent/Vehicle/WheeledVehicle/GLYNT_ClientEntity_WheeledVehicle.h"

#include "Game/Independent/Animation/GLYNT_AnimationTemplate_System.h"
#include "Game/Independent/Animation/GLYNT_Attachments.h"
#include "Game/Independent/Animation/GLYNT_SkinNames.h"
#include "Game/Independent/Damage/GLYNT_Explosion_System.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Sound/GLYNT_SoundController.h"
#include "Game/Independent/Vehicle/GLYNT_Vehicle_Assembler.h"
#include "Game/Independent/Vehicle/WheeledVehicle/GLYNT_WheeledVehicleRecords.h"
#include "Independent/Animation/Tevra_AnimStatus.h"
#include "Independent/Animation/Tevra_AnimTable.h"
#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Independent/Sound/Tevra_Sound_System.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Entity_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"

#include <algorithm>
#include <cmath>

namespace
{
Tevra_EntityKindList<GLYNT_ClientEntity_WheeledVehicle, 3> s_xClientWheeledVehicles;

// Entries 1 to 3 are the shift thresholds in ShiftGear. Entry 0 is no threshold, because gear 0
// has nothing below it; it serves as that gear's reference speed for the engine pitch.
constexpr f32 s_afGearSpeeds[4] = {1.0f, 3.0f, 7.0f, 12.0f};
constexpr s32 s_aiTableRows[GLYNT_WheeledVehicleTypes::NUM_TYPES] = {0, 1, 2, 2, 3, 3, 4, 3, 3, 0, 0, 5};
constexpr u32 s_auTyreTemplates[4] = {0x582A199Eu, 0x582A199Eu, 0x4362F8BFu, 0x4362F8BFu};
constexpr u32 s_auDamageTemplates[4] = {0u, 0x91EB6B14u, 0xC4BD05BBu, 0xC4BD097Cu};

enum : u32
{
    COLUMN_PRIMARY = 0,
    COLUMN_STEER = 1,
    COLUMN_ROLL = 2,
    COLUMN_DRIVER_SKIN = 3,
    COLUMN_DRIVER_VARIANT = 4,
    COLUMN_DRIVER_ANIM = 5,
};

// A uniform draw in [0, 1) from the presentation's own stream.
f32 WheeledVehicle_Draw()
{
    // The modulo keeps the low 16 bits, so the largest result is 65535/65536. A 32-bit float holds
    // that exactly, so the draw cannot round up to 1.
    return static_cast<f32>(Tevra_Random::NextSecondary() % 65536u) / 65536.0f;
}

bool WheeledVehicle_HasAnimation(u32 uHash)
{
    return uHash != 0 && Tevra_Hierarchy_System::FindAnimation(uHash) != nullptr;
}

// Clears the caller's id whether or not the effect still exists, so a second call does nothing.
// The destructor passes STATE_DEAD; the calls made during play pass STATE_STOPPING.
void WheeledVehicle_StopEffect(u32& ruEffect, Tevra_PFX_Effect::eState eState)
{
    if (Tevra_PFX_Effect* pxEffect = ruEffect ? Tevra_PFX_System::GetEffect(ruEffect) : nullptr)
        pxEffect->SetState(eState);
    ruEffect = 0;
}

// Moves a running effect, or makes it when the level has its template; false only when the template is there
// and the effect could not be made.
bool WheeledVehicle_KeepEffect(u32& ruEffect, u32 uTemplate, const Tevra_Vector_3& xPosition,
                               const Tevra_Matrix& xOrientation)
{
    // An effect can end on its own while its id is still held. Dropping the stale id here lets the
    // code below make a new effect instead of moving one that is gone.
    if (ruEffect && !Tevra_PFX_System::GetEffect(ruEffect))
        ruEffect = 0;
    if (ruEffect)
    {
        Tevra_PFX_System::SetEffectPosition(ruEffect, xPosition, &xOrientation);
        return true;
    }
    // A level without the template is an accepted case and counts as success, so the caller does
    // not report it.
    if (!Tevra_PFX_System::GetEffectTemplate(uTemplate))
        return true;
    ruEffect = Tevra_PFX_Entity_Effect::CreateEffect(xPosition, xOrientation, uTemplate, nullptr, 15);
    return ruEffect != 0;
}
} // namespace

GLYNT_ClientEntity_WheeledVehicle::GLYNT_ClientEntity_WheeledVehicle()
{
    SetClassification(GLYNTEntityClass_WheeledVehicle);
    // An object whose GUID is already in the list stays out of it. m_bListed remembers this, so
    // that the destructor of such an object does not call Remove for an entry it did not make.
    if (!s_xClientWheeledVehicles.GetList().FindObject(GetGuid(), false))
    {
        s_xClientWheeledVehicles.Add(this);
        m_bListed = true;
    }
    m_pxIdleSound = TEVRA_NEW GLYNT_SoundController(true);
    m_pxSoundCue = TEVRA_NEW GLYNT_SoundController(true);
    // The first noise comes after 0.7 to just under 4 seconds of driving; a draw of 0.5 gives
    // 2.35. The random start keeps vehicles made together from sounding in step.
    m_fNoiseTimer = 0.7f + 3.3f * WheeledVehicle_Draw();
}

GLYNT_ClientEntity_WheeledVehicle::~GLYNT_ClientEntity_WheeledVehicle()
{
    if (m_bListed)
        s_xClientWheeledVehicles.Remove(this);
    // The driver belongs to the vehicle's animation, which goes with the vehicle.
    m_pxDriver = nullptr;
    TEVRA_DELETE(m_pxIdleSound);
    TEVRA_DELETE(m_pxSoundCue);
    Tevra_Sound_System::DestroySound(m_iFireSound);
    Tevra_Sound_System::DestroySound(m_iDamagedEngineSound);
    for (u32& ruEffect : m_auTyreEffects)
        WheeledVehicle_StopEffect(ruEffect, Tevra_PFX_Effect::STATE_DEAD);
    for (u32& ruEffect : m_auDamageEffects)
        WheeledVehicle_StopEffect(ruEffect, Tevra_PFX_Effect::STATE_DEAD);
}

GLYNT_ClientEntity_WheeledVehicle* GLYNT_ClientEntity_WheeledVehicle::FindEntity(Tevra_Guid uGuid)
{
    return s_xClientWheeledVehicles.Find(uGuid);
}

const Tevra_HashedList<GLYNT_ClientEntity_WheeledVehicle>& GLYNT_ClientEntity_WheeledVehicle::GetList()
{
    return s_xClientWheeledVehicles.GetList();
}

// A type outside the table gives -1, which TableEntry turns into 0 for any column, so callers need
// no check of their own.
s32 GLYNT_ClientEntity_WheeledVehicle::GetTableRow(s32 iType)
{
    return GLYNT_WheeledVehicleTypes::IsType(iType) ? s_aiTableRows[iType] : -1;
}

f32 GLYNT_ClientEntity_WheeledVehicle::GetGearSpeed(u32 uGear)
{
    return s_afGearSpeeds[uGear < 4 ? uGear : 3];
}

u32 GLYNT_ClientEntity_WheeledVehicle::GetDamageEffectTemplate(u32 uDamageState)
{
    return uDamageState < 4 ? s_auDamageTemplates[uDamageState] : 0u;
}

// At most one of the two loops moves the gear. From gear 1 at speed 8 the box goes up to 2, as 8
// is above 7 but not above 12; from gear 3 at speed 5 it drops to 1. A speed equal to a threshold
// moves nothing: at 7.0 gear 1 stays 1 and gear 2 stays 2.
u32 GLYNT_ClientEntity_WheeledVehicle::ShiftGear(u32 uGear, f32 fSpeed)
{
    uGear = uGear < 4 ? uGear : 3;
    while (uGear > 0 && fSpeed < s_afGearSpeeds[uGear])
        --uGear;
    while (uGear < 3 && fSpeed > s_afGearSpeeds[uGear + 1])
        ++uGear;
    return uGear;
}

Tevra_Entity_Client* GLYNT_ClientEntity_WheeledVehicle::CreateFromMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return nullptr;
    // Kind and size are checked before anything is allocated, so a message refused here leaves no
    // object behind. The comma expression discards the result of Refuse and returns null.
    if (pxMessage->GetMessageId() != GLYNT_MSG_CLIENTCREATE ||
        pxMessage->GetClassification() != GLYNTEntityClass_WheeledVehicle)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "wheeled vehicle create message of another kind"), nullptr;
    if (pxMessage->GetDataSize() != GLYNT_WheeledVehicle_CreateData::SIZE)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "wheeled vehicle create data of the wrong size"), nullptr;
    GLYNT_ClientEntity_WheeledVehicle* pxVehicle = TEVRA_NEW GLYNT_ClientEntity_WheeledVehicle();
    if (!TEVRA_VERIFY(pxVehicle, "Failed to create client-side object"))
        return nullptr;
    pxVehicle->HandleMessage(pxMessage);
    return pxVehicle;
}

// Returns 0 for a missing table, row or page and for a state out of range, NO_PRIMARY included.
// Zero is also what WheeledVehicle_HasAnimation rejects, so a failed lookup ends as no animation.
u32 GLYNT_ClientEntity_WheeledVehicle::TableEntry(s32 iPrimary, u32 uColumn) const
{
    if (!m_pxAnimTable || m_iTableRow < 0 || iPrimary < 0 || iPrimary >= NUM_PRIMARY_ANIMS ||
        !m_pxAnimTable->HasPage(static_cast<u32>(m_iTableRow)))
        return 0;
    return m_pxAnimTable->GetAnimation(static_cast<u32>(m_iTableRow), static_cast<u32>(iPrimary), uColumn);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_WheeledVehicle::SetType
//   Once, from the creation record. A level without the table or the skin shows the vehicle unseen (the
//   level's content is at fault, reported).
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_WheeledVehicle::SetType(s32 iType)
{
    // An existing animation means the set-up has already run. Running it again would replace the
    // animation that owns the driver and the wheel layers while their pointer and handles are
    // still held here.
    if (!TEVRA_VERIFY(!GetAnimation(), "Skin should never change and should only be set up from the create message!"))
        return;
    m_iType = iType;
    m_iTableRow = GetTableRow(iType);
    if (!m_pxAnimTable)
        m_pxAnimTable = Tevra_AnimTable_System::FindAnimTable(Tevra_HashName("wheeled_vehicle"));
    // The set-up goes on without a table. The skin is still attached, but TableEntry then answers
    // 0 and no pose, steering or rolling animation is started.
    if (!m_pxAnimTable)
        Tevra_InputRefusal::Report("Unable to find animation table for wheeled vehicle. Try re-exporting the level.");
    const u32 uSkin = GLYNT_SkinNames::GetWheeledVehicleSkin(iType);
    // m_iType is already set at this point, so after this return a repeated creation message is
    // ignored in HandleMessage and the skin is not tried again.
    if (uSkin == 0 || !Tevra_Hierarchy_System::FindSkin(uSkin))
    {
        Tevra_InputRefusal::Report("Wheeled vehicle %u: no skin for vehicle type %d", static_cast<unsigned>(GetGuid()),
                                   static_cast<int>(iType));
        return;
    }
    Tevra_Animation* pxAnimation = TEVRA_NEW Tevra_Animation(uSkin);
    if (!pxAnimation)
        return;
    pxAnimation->SetOwnerGuid(GetGuid());
    GLYNT_Vehicle_Assembler::AssembleWheeledVehicle(*pxAnimation, iType, &m_pxDriver);
    // Has to come before SetPrimaryState, which fetches the animation through GetAnimation and
    // gives up when there is none.
    SetAnimation(pxAnimation);
    SetPrimaryState(0, true, -1.0f);
    // The steering layer starts and ends at 0.5, the middle of its range, which is wheels straight
    // ahead. m_fWheelSteerPosition is set to the same value so that UpdateWheels continues from
    // there.
    const u32 uSteer = TableEntry(0, COLUMN_STEER);
    if (WheeledVehicle_HasAnimation(uSteer))
        m_iWheelRotationHandle = pxAnimation->AddSecondaryAnimationAtTime(uSteer, 1.0f, 0.5f, 0.5f, 0);
    m_fWheelSteerPosition = 0.5f;
}

bool GLYNT_ClientEntity_WheeledVehicle::SetPrimaryState(s32 iState, bool bLooping, f32 fStartPosition)
{
    if (!TEVRA_VERIFY(iState >= 0 && iState < NUM_PRIMARY_ANIMS, "Invalid anim"))
        return false;
    Tevra_Animation* pxAnimation = GetAnimation();
    // m_iPrimaryState starts as NO_PRIMARY, which is outside the valid range, so the first valid
    // request passes this test once an animation exists.
    if (!pxAnimation || iState == m_iPrimaryState)
        return false;
    // The state is stored before the lookup. An entry without a usable animation is therefore
    // tried once per change of state and not on each frame, and the result is still true because
    // the state did change.
    m_iPrimaryState = iState;
    const u32 uHash = TableEntry(iState, COLUMN_PRIMARY);
    // This table value asks for the current pose to be kept, so it must be caught before it is
    // looked up as an animation hash.
    if (uHash == ANIM_UNCHANGED)
        return true;
    if (!WheeledVehicle_HasAnimation(uHash))
        return true; // the level's table lacks the pose: the vehicle keeps the one it shows
    const u32 uFlags = bLooping ? (TevraAnimationFlag_Loop | TevraAnimationFlag_Tween) : TevraAnimationFlag_Tween;
    // A negative start plays from the beginning through the flags call. A start from 0 to 1 goes
    // to the timed call instead, where 1 shows the end pose.
    if (fStartPosition < 0.0f)
    {
        pxAnimation->SetPrimaryAnimationWithFlags(uHash, uFlags, TWEEN_SECONDS, 0.0f);
        return true;
    }
    TEVRA_ASSERT(fStartPosition <= 1.0f, "Invalid anim timer");
    pxAnimation->SetPrimaryAnimationAtTime(uHash, std::min(fStartPosition, 1.0f), 1.0f, uFlags, TWEEN_SECONDS);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_WheeledVehicle::ApplyUpdate(const GLYNT_WheeledVehicle_UpdateData& xData, f32 fTime,
                                                   bool bCreate)
{
    // Kept because m_uState is overwritten further down, while the test for a missed explosion
    // needs the state before and after the record.
    const u32 uOldState = m_uState;
    ApplyClientUpdate(xData.m_xObject, fTime, true);
    if (!bCreate)
    {
        if (xData.m_uEvents & GLYNT_WheeledVehicle_UpdateData::EVENT_SOUND_CUE)
            PlaySoundCue();
        // The explosion's one record may have been lost: the change into a wreck pose stands for it.
        const bool bWasWhole = uOldState == 0 || uOldState == 7;
        // States 0 and 7 count as whole, the others as wrecked. A change from 0 to 2 sets off the
        // explosion even without its event; from 2 to 3 or from 7 to 0 it does not.
        const bool bWrecked = xData.m_uState != 0 && xData.m_uState != 7;
        if ((xData.m_uEvents & GLYNT_WheeledVehicle_UpdateData::EVENT_EXPLOSION) || (bWasWhole && bWrecked))
            StartExplosion();
    }
    else if (xData.m_uState != 0 && xData.m_uState != 7)
    {
        // A vehicle first seen as a wreck blew up before this machine saw it.
        m_bExploded = true;
    }
    m_bEngineOff = (xData.m_uEvents & GLYNT_WheeledVehicle_UpdateData::EVENT_ENGINE_OFF) != 0;
    m_uState = xData.m_uState;
    ShowDamage(xData.m_uDamageState);
    ApplyActorBits(xData.m_uActorBits);
}

void GLYNT_ClientEntity_WheeledVehicle::StartEngineLoops()
{
    GLYNT_SoundController& rxEngine = GetEngineSound();
    // Runs after each accepted update, so it must do nothing while the engine loop exists. The
    // health and engine-off tests keep the loops from coming back on a wreck or a vehicle that is
    // switched off.
    if (IsFirstUpdate() || rxEngine.HasSound() || GetHealth() <= 0.0f || m_bEngineOff)
        return;
    const bool bHumvee = m_iType == 1;
    PlayEngineSound(bHumvee ? SOUND_HUMVEE_ENGINE : SOUND_ENGINE, 2.0f, 80.0f, 0.0f);
    // The engine loop begins paused and the idle loop at full volume, which matches a standing
    // vehicle. UpdateEngineSounds releases the engine once the speed is above zero.
    rxEngine.SetPaused(true);
    m_pxIdleSound->PlaySound3D(bHumvee ? SOUND_HUMVEE_IDLE : SOUND_IDLE, GetPosition(), true, 2.0f, 80.0f, 1.0f);
}

bool GLYNT_ClientEntity_WheeledVehicle::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    const u16 uId = pxMessage->GetMessageId();
    if (uId != GLYNT_MSG_CLIENTCREATE && uId != TEVRA_MSG_CLIENTUPDATE)
        return GLYNT_ClientEntity_Vehicle::HandleMessage(pxMessage);
    if (!GLYNT_Entity_System::CheckMessageTimeStamp(*pxMessage, GetMessageTimeStamp(uId)))
        return false;
    Tevra_RecordReader xReader(static_cast<const u8*>(pxMessage->GetConstData()), pxMessage->GetDataSize());
    if (uId == TEVRA_MSG_CLIENTUPDATE)
    {
        GLYNT_WheeledVehicle_UpdateData xData;
        // Bytes left over after the record are refused like a bad value. The result is true all
        // the same, because the message was meant for this class and must not be offered further.
        if (!xData.Read(xReader) || !xReader.IsAtEnd())
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "wheeled vehicle update refused"), true;
        ApplyUpdate(xData, pxMessage->GetSentTime(), false);
        // Reads the flag that ApplyUpdate has just set, so it has to follow it. StartEngineLoops
        // below then leaves the engine silent while the flag stands and starts it again after an
        // update that clears it.
        if (GetEngineSound().HasSound() && m_bEngineOff)
            GetEngineSound().DestroySound();
        StartEngineLoops();
        return true;
    }
    if (m_iType >= 0)
        return true; // the vehicle is made once
    GLYNT_WheeledVehicle_CreateData xData;
    if (!xData.Read(xReader, GetGuid()) || !xReader.IsAtEnd())
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "wheeled vehicle create data refused"), true;
    // The type comes first: ApplyUpdate may place damage smoke at a marker, and the markers belong
    // to the model set up here.
    SetType(xData.m_iType);
    ApplyUpdate(xData.m_xUpdate, pxMessage->GetSentTime(), true);
    ApplyCreatePart(xData.m_xVehicle);
    return true;
}

s32 GLYNT_ClientEntity_WheeledVehicle::GetTeam()
{
    return GLYNT_WheeledVehicleTypes::GetTeam(m_iType);
}

bool GLYNT_ClientEntity_WheeledVehicle::AllowsMountedTurretUse() const
{
    // These three types share table row 0. Their turret can be used only once health is gone and
    // the state is 1 to 3; the other types allow it in any state.
    if (m_iType == 0 || m_iType == 9 || m_iType == 10)
        return GetHealth() <= 0.0f && m_uState >= 1 && m_uState <= 3;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Animation state
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_WheeledVehicle::UpdateAnimationState()
{
    Tevra_Animation* pxAnimation = GetAnimation();
    if (!pxAnimation)
        return;
    // A scene's sequence plays its template on the vehicle from the sequence's own start on the template clock.
    if (HasCurrentSequence())
        UpdateSequenceAnimation(*pxAnimation, GLYNT_AnimationTemplate_System::GetAnimationTime(),
                                Tevra_Timers::GetGameFrameTime());
    // A vehicle first seen wrecked shows the wreck's end pose; one wrecked while watched plays it through.
    const f32 fStart = m_bFirstPassDone ? 0.0f : 1.0f;
    u32 uState = m_uState;
    // State 8 is the highest that fits: the pose index is the state plus one, and 9 is the last of
    // the NUM_PRIMARY_ANIMS entries.
    if (uState > 8)
    {
        TEVRA_FAIL("Unhandled primary anim state");
        uState = 0;
    }
    if (uState == 0)
    {
        Tevra_Vector_3 xVelocity = GetVelocity();
        // Vertical speed is left out so that a vehicle dropping or settling on the spot does not
        // count as driving. The test below compares squares, so it corresponds to a speed of
        // 0.001.
        xVelocity.y = 0.0f;
        if (xVelocity.DotProduct(xVelocity) < 1e-6f)
        {
            SetPrimaryState(0, true, -1.0f);
            // The rolling layer is kept and slowed to a near standstill by a huge duration.
            // UpdateWheels gives it a speed again when the vehicle moves forwards, without adding
            // a new layer.
            if (m_iWheelHandle >= 0)
                pxAnimation->SetDuration(FROZEN_DURATION, m_iWheelHandle);
        }
        else
        {
            UpdateWheels();
        }
    }
    else
    {
        // Poses 0 and 1 are standing and driving, which both belong to state 0. State 1 therefore
        // uses pose 2, and state 8 uses pose 9.
        const s32 iPrimary = static_cast<s32>(uState) + 1;
        // True only when the pose changes, so the wheel layers are removed once. Resetting the
        // handles to -1 lets UpdateWheels add new layers if the vehicle returns to state 0.
        if (SetPrimaryState(iPrimary, false, fStart))
        {
            if (m_iWheelRotationHandle >= 0)
                pxAnimation->RemoveSecondaryAnimation(m_iWheelRotationHandle);
            if (m_iWheelHandle >= 0)
                pxAnimation->RemoveSecondaryAnimation(m_iWheelHandle);
            m_iWheelRotationHandle = -1;
            m_iWheelHandle = -1;
        }
    }
    // Must run before the flag below is set, since the driver uses it too, to choose between
    // playing a wreck animation and showing its end.
    UpdateDriver();
    m_bFirstPassDone = true;
}

void GLYNT_ClientEntity_WheeledVehicle::UpdateWheels()
{
    Tevra_Animation* pxAnimation = GetAnimation();
    const Tevra_Vector_3 xVelocity = GetVelocity();
    const Tevra_Matrix& rxOrientation = GetOrientation();
    // The third column of the orientation is the vehicle's forward axis, so the dot product is
    // positive when driving forwards and negative in reverse.
    const Tevra_Vector_3 xForward(rxOrientation.Get(0, 2), rxOrientation.Get(1, 2), rxOrientation.Get(2, 2));
    const f32 fForwardSpeed = xVelocity.DotProduct(xForward);
    SetPrimaryState(1, true, -1.0f);
    // The drive animation plays at the forward speed: backwards while reversing.
    pxAnimation->SetAnimationSpeed(fForwardSpeed, 0);

    // Steering follows the yaw rate, mirrored when reversing.
    f32 fTurn = GetAngularVelocity().y / (xVelocity.Magnitude() + 1.0f) * 6.0f;
    if (fForwardSpeed < 0.0f)
        fTurn = -fTurn;
    fTurn = std::clamp(fTurn, -MAX_TURN, MAX_TURN);
    // Maps the clamped turn from -0.8..0.8 to a position from 0.1 to 0.9, with 0.5 as straight
    // ahead. A yaw rate of 0.5 at speed 9 gives 0.5 / 10 * 6 = 0.3 and a target of 0.65.
    const f32 fTarget = (fTurn + 1.0f) * 0.5f;
    // Limits the steering to 0.2 of the range per second, so going from the middle to the limit at
    // 0.9 takes about two seconds.
    const f32 fMaxStep = STEER_RATE * Tevra_Timers::GetGameFrameTime();
    const f32 fStep = std::clamp(fTarget - m_fWheelSteerPosition, -fMaxStep, fMaxStep);
    if (fStep != 0.0f)
    {
        if (m_iWheelRotationHandle >= 0)
        {
            const Tevra_AnimStatus* pxStatus = pxAnimation->FindStatus(m_iWheelRotationHandle);
            // Each steering move is a short animation from the old position to the new one. The
            // next may start only when this one has finished or is gone, or it would be cut off
            // midway.
            if (!pxStatus || pxStatus->m_bFinished)
            {
                if (pxStatus)
                    pxAnimation->RemoveSecondaryAnimation(m_iWheelRotationHandle);
                m_iWheelRotationHandle = -1;
            }
        }
        const u32 uSteer = TableEntry(m_iPrimaryState, COLUMN_STEER);
        if (m_iWheelRotationHandle < 0 && WheeledVehicle_HasAnimation(uSteer))
        {
            const f32 fNew = m_fWheelSteerPosition + fStep;
            m_iWheelRotationHandle = pxAnimation->AddSecondaryAnimationAtTime(uSteer, 1.0f, m_fWheelSteerPosition, fNew, 0);
            // The position advances only together with a new layer. If it moved while an older
            // layer was still running, the next one would start from a place the wheels had not
            // reached.
            m_fWheelSteerPosition = fNew;
        }
    }

    // The wheels roll forwards with the speed and stand still while reversing.
    const u32 uRoll = TableEntry(m_iPrimaryState, COLUMN_ROLL);
    // One looping layer serves the whole drive; the handle test prevents a second from being added
    // on the next frame.
    if (m_iWheelHandle < 0 && fForwardSpeed != 0.0f && WheeledVehicle_HasAnimation(uRoll))
        m_iWheelHandle = pxAnimation->AddSecondaryAnimationById(uRoll, 1.0f, TevraAnimationFlag_Loop, 0.0f);
    if (m_iWheelHandle >= 0)
    {
        if (fForwardSpeed > 0.0f)
            pxAnimation->SetAnimationSpeed(fForwardSpeed, m_iWheelHandle);
        else
            pxAnimation->SetDuration(FROZEN_DURATION, m_iWheelHandle);
    }
}

void GLYNT_ClientEntity_WheeledVehicle::UpdateDriver()
{
    if (!m_pxDriver || m_iPrimaryState < 0 || m_iPrimaryState >= NUM_PRIMARY_ANIMS)
        return;
    const u32 uSkin = TableEntry(m_iPrimaryState, GLYNT_Vehicle_Assembler::IsDeltaCrew() ? COLUMN_DRIVER_VARIANT
                                                                                           : COLUMN_DRIVER_SKIN);
    // The skin is set only when it differs from the one shown. A missing skin in the table or
    // level leaves the driver as he is.
    if (uSkin != 0 && Tevra_Hierarchy_System::FindSkin(uSkin) &&
        (!m_pxDriver->GetSkin() || m_pxDriver->GetSkin()->NameHash != uSkin))
        m_pxDriver->SetSkin(uSkin);
    const u32 uAnim = TableEntry(m_iPrimaryState, COLUMN_DRIVER_ANIM);
    // Without the comparison of ids the driver's animation would be restarted on each pass and
    // would not get beyond its first moments.
    if (!WheeledVehicle_HasAnimation(uAnim) || m_pxDriver->GetPrimaryAnimationId() == uAnim)
        return;
    // Driving loops. Any other state plays once, and if this is the first pass it starts at 0.999,
    // so the driver matches the end pose that the body takes.
    if (m_uState == 0)
        m_pxDriver->SetPrimaryAnimationWithFlags(uAnim, TevraAnimationFlag_Loop | TevraAnimationFlag_Tween,
                                                 TWEEN_SECONDS, 0.0f);
    else if (m_bFirstPassDone)
        m_pxDriver->SetPrimaryAnimationWithFlags(uAnim, TevraAnimationFlag_Tween, TWEEN_SECONDS, 0.0f);
    else
        m_pxDriver->SetPrimaryAnimationAtTime(uAnim, 0.999f, 1.0f, TevraAnimationFlag_Tween, 1.0f);
}

// ---------------------------------------------------------------------------------------------------------------
// The frame: sounds and effects
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_WheeledVehicle::Update()
{
    GLYNT_ClientEntity_Vehicle::Update();
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    // A wreck leaves the function early, so engine, tyre dust and exhaust are no longer updated.
    // Smoke and explosion still follow the damage point, as the wreck may move.
    if (GetHealth() <= 0.0f)
    {
        // The fire sound is ended once, on the frame where the countdown passes zero; afterwards
        // this test keeps the block from running again.
        if (m_fFireCountdown > 0.0f)
        {
            m_fFireCountdown -= fFrameTime;
            if (m_fFireCountdown <= 0.0f)
                Tevra_Sound_System::DestroySound(m_iFireSound);
        }
        StopTyreEffects();
        Tevra_Vector_3 xPoint;
        Tevra_Matrix xOrientation;
        GetDamagePoint(xPoint, xOrientation);
        for (u32 uEffect : m_auDamageEffects)
            if (uEffect)
                Tevra_PFX_System::SetEffectPosition(uEffect, xPoint, &xOrientation);
        return;
    }
    const f32 fSpeed = std::clamp(GetVelocity().Magnitude(), 0.0f, MAX_SPEED);
    UpdateEngineSounds(fSpeed);
    UpdateEffects(fSpeed);
    UpdateExhaust();
}

void GLYNT_ClientEntity_WheeledVehicle::UpdateEngineSounds(f32 fSpeed)
{
    const u32 uGear = ShiftGear(m_uGear, fSpeed);
    // A shift sets the wobbled speed to the true speed and restarts the timer, so for the next ten
    // seconds no new random offset is drawn.
    if (uGear != m_uGear)
    {
        m_uGear = uGear;
        m_fWobbledSpeed = fSpeed;
        m_fWobbleTimer = WOBBLE_SECONDS;
    }
    // With no time passing, the shift above still counts, but pitch, volume, wobble and noises
    // stay as they are.
    if (Tevra_Timers::GetGameFrameTime() <= 0.0f)
        return;
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    GLYNT_SoundController& rxEngine = GetEngineSound();
    // Grows from 0 at rest towards 1: speed 4 gives 0.5 and speed 12 gives 0.75. The idle loop
    // gets the remainder, so the two loops fade into each other.
    const f32 fLoudness = fSpeed / (fSpeed + 4.0f);
    const bool bWobbles = m_iType == 0 || m_iType == 1;
    if (rxEngine.HasSound())
    {
        rxEngine.SetPaused(!(fSpeed > 0.0f));
        if (fSpeed > 0.0f)
        {
            SetEnginePitch(GetGearSpeed(m_uGear), bWobbles ? m_fWobbledSpeed : fSpeed, 0.1f, true);
            rxEngine.SetVolume(fLoudness);
        }
    }
    if (m_pxIdleSound->HasSound())
    {
        m_pxIdleSound->SetPosition(GetPosition());
        m_pxIdleSound->SetVolume(1.0f - fLoudness);
    }
    if (bWobbles)
    {
        if (m_fWobbleTimer <= 0.0f)
        {
            // Once the timer has run out, about one frame in 21 draws a new offset of 30 percent
            // up or down. At speed 10 the pitch then follows 7 or 13.
            if ((Tevra_Random::NextSecondary() / 2) % 21 == 0)
            {
                const f32 fSign = (Tevra_Random::NextSecondary() & 1u) ? 1.0f : -1.0f;
                m_fWobbledSpeed = fSpeed + fSign * 0.3f * fSpeed;
                m_fWobbleTimer = WOBBLE_SECONDS;
            }
        }
        else
        {
            m_fWobbleTimer -= fFrameTime;
            // The offset shrinks by 0.4 per second and snaps to the true speed within 3 percent.
            // From 13 at speed 10 it reaches 10.3 after about 6.75 seconds. Without the snap it
            // would keep stepping back and forth across the target.
            if (std::fabs(m_fWobbledSpeed - fSpeed) <= 0.03f * fSpeed)
                m_fWobbledSpeed = fSpeed;
            else
                m_fWobbledSpeed += (fSpeed > m_fWobbledSpeed ? 0.4f : -0.4f) * fFrameTime;
        }
    }
    // The timer runs only while the vehicle moves, so a parked one is silent and goes on with the
    // time that was left. The sound is one of five consecutive ids, 3007 to 3011.
    if (fSpeed > NOISE_SPEED)
    {
        m_fNoiseTimer -= fFrameTime;
        if (m_fNoiseTimer <= 0.0f)
        {
            m_fNoiseTimer = 0.7f + 3.3f * WheeledVehicle_Draw();
            const Tevra_Vector_3 xAt = GetPosition();
            Tevra_Sound_System::PlayOneShotSound3D(SOUND_FIRST_NOISE + static_cast<s32>(Tevra_Random::NextSecondary() % 5),
                                                   &xAt, 30.0f, 5.0f, 0.6f + 0.4f * WheeledVehicle_Draw(),
                                                   0.9f + 0.2f * WheeledVehicle_Draw());
        }
    }
    const f32 fMaxHealth = GLYNT_WheeledVehicleTypes::GetMaxHealth(m_iType);
    if (GetHealth() <= fMaxHealth * 0.5f)
    {
        const Tevra_Vector_3 xAt = GetPosition();
        // A negative handle means that no sound exists yet, so a failed creation is tried again on
        // the next frame. After that the loop is only moved along.
        if (m_iDamagedEngineSound < 0)
        {
            m_iDamagedEngineSound = Tevra_Sound_System::CreateSound3D(SOUND_DAMAGED_ENGINE, &xAt, 30.0f, 5.0f);
            if (m_iDamagedEngineSound >= 0)
                Tevra_Sound_System::PlaySound(m_iDamagedEngineSound, true);
        }
        else
        {
            Tevra_Sound_System::SetSoundPosition(m_iDamagedEngineSound, xAt);
        }
    }
    if (m_pxSoundCue->HasSound())
        m_pxSoundCue->SetPosition(GetPosition());
}

void GLYNT_ClientEntity_WheeledVehicle::StopTyreEffects()
{
    // The ids are cleared but the effects are left to run out where they are. Picking up speed
    // again makes new ones.
    for (u32& ruEffect : m_auTyreEffects)
        WheeledVehicle_StopEffect(ruEffect, Tevra_PFX_Effect::STATE_STOPPING);
}

void GLYNT_ClientEntity_WheeledVehicle::UpdateEffects(f32 fSpeed)
{
    // The hashes are worked out on the first call and shared by all vehicles. The four tyre
    // attachments must stay consecutive for the additions to hold.
    static const u32 s_auTrails[4] = {
        GLYNT_Attachments::GetAttachmentHash(GLYNT_Attachments::GLYNT_ATTACHMENT_TYRE_1),
        GLYNT_Attachments::GetAttachmentHash(GLYNT_Attachments::GLYNT_ATTACHMENT_TYRE_1 + 1),
        GLYNT_Attachments::GetAttachmentHash(GLYNT_Attachments::GLYNT_ATTACHMENT_TYRE_1 + 2),
        GLYNT_Attachments::GetAttachmentHash(GLYNT_Attachments::GLYNT_ATTACHMENT_TYRE_1 + 3)};
    if (fSpeed > TYRE_DUST_SPEED)
    {
        for (s32 i = 0; i < 4; ++i)
        {
            Tevra_Vector_3 xPosition;
            Tevra_Matrix xOrientation;
            // A model without this marker goes without dust at that tyre; the others are still
            // handled.
            if (!GetMarkerWorld(s_auTrails[i], xPosition, xOrientation))
                continue;
            if (!WheeledVehicle_KeepEffect(m_auTyreEffects[i], s_auTyreTemplates[i], xPosition, xOrientation) &&
                !m_bReportedEffects)
            {
                // Reported once per vehicle, as the creation is tried again on each frame above
                // the dust speed and would otherwise flood the log.
                m_bReportedEffects = true;
                Tevra_InputRefusal::Report("Couldn't create tyre particle effect");
            }
        }
    }
    else
    {
        StopTyreEffects();
    }
    Tevra_Vector_3 xPoint;
    Tevra_Matrix xOrientation;
    GetDamagePoint(xPoint, xOrientation);
    for (u32 uEffect : m_auDamageEffects)
        if (uEffect)
            Tevra_PFX_System::SetEffectPosition(uEffect, xPoint, &xOrientation);
}

void GLYNT_ClientEntity_WheeledVehicle::GetDamagePoint(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) const
{
    static const u32 s_uDamageMarker = GLYNT_Attachments::GetAttachmentHash(GLYNT_Attachments::GLYNT_ATTACHMENT_DAMAGE);
    if (GetMarkerWorld(s_uDamageMarker, rxPosition, rxOrientation))
        return;
    GLYNT_ClientEntity_WheeledVehicle& rxSelf = const_cast<GLYNT_ClientEntity_WheeledVehicle&>(*this);
    rxOrientation = rxSelf.GetOrientation();
    // Stands in for a missing marker: the offset is rotated into the world, so the point stays 2
    // units along the vehicle's forward axis and -1.5 along its own y axis whichever way it faces.
    rxPosition = rxSelf.GetPosition() + rxOrientation.Transform(Tevra_Vector_3(0.0f, -1.5f, 2.0f));
}

void GLYNT_ClientEntity_WheeledVehicle::ShowDamage(u32 uDamageState)
{
    if (uDamageState == m_uDamageEffectState)
        return;
    // Slot 0 holds the smoke and slot 1 the explosion, so a change of damage leaves the explosion
    // running. Clearing slot 0 also makes WheeledVehicle_KeepEffect create the new effect rather
    // than move the old one.
    WheeledVehicle_StopEffect(m_auDamageEffects[0], Tevra_PFX_Effect::STATE_STOPPING);
    m_uDamageEffectState = uDamageState;
    // The state is already stored, so a value without smoke ends the old effect once and is then
    // skipped by the first test.
    if (uDamageState < 1 || uDamageState > 3)
        return;
    Tevra_Vector_3 xPoint;
    Tevra_Matrix xOrientation;
    GetDamagePoint(xPoint, xOrientation);
    WheeledVehicle_KeepEffect(m_auDamageEffects[0], GetDamageEffectTemplate(uDamageState), xPoint, xOrientation);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_WheeledVehicle::StartExplosion
//   Once per vehicle: a second event, or the wreck state after the event, shows nothing more.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_WheeledVehicle::StartExplosion()
{
    if (m_bExploded)
        return;
    // Set before the effects are made, and also by ApplyUpdate for a vehicle first seen wrecked,
    // which is why such a vehicle shows no blast.
    m_bExploded = true;
    Tevra_Vector_3 xPoint;
    Tevra_Matrix xOrientation;
    GetDamagePoint(xPoint, xOrientation);
    const Tevra_Vector_3 xAxis(xOrientation.Get(0, 2), xOrientation.Get(1, 2), xOrientation.Get(2, 2));
    // Keeping the id in slot 1 lets Update move the explosion with the wreck and the destructor
    // end it.
    m_auDamageEffects[1] = GLYNT_Explosion_System::PlayExplosionEffects(xPoint, xAxis, EXPLOSION_TYPE);
    Tevra_Sound_System::DestroySound(m_iFireSound);
    m_iFireSound = Tevra_Sound_System::CreateSound3D(SOUND_FIRE, &xPoint, -1.0f, -1.0f);
    if (m_iFireSound >= 0)
    {
        Tevra_Sound_System::SetSoundPitch(m_iFireSound, 0.9f + 0.2f * WheeledVehicle_Draw());
        Tevra_Sound_System::PlaySound(m_iFireSound, true);
    }
    // Counted down in Update only while health is zero or less; the fire sound ends when it runs
    // out.
    m_fFireCountdown = FIRE_SECONDS;
}

void GLYNT_ClientEntity_WheeledVehicle::PlaySoundCue()
{
    s32 eCue = -1;
    if (m_iType == 0)
        eCue = 3012;
    else if (m_iType == 1)
        eCue = (Tevra_Random::NextSecondary() & 1u) ? 3014 : 3013;
    // Types other than 0 and 1 have no cue and leave eCue at -1. The cue does not loop, and
    // UpdateEngineSounds moves it with the vehicle while it plays.
    if (eCue >= 0)
        m_pxSoundCue->PlaySound3D(eCue, GetPosition(), false, 10.0f, 80.0f, 1.0f);
}

void GLYNT_ClientEntity_WheeledVehicle::OnDestroyed()
{
    // Ends what belongs to a running vehicle: engine, idle and damage loops, tyre dust and rolling
    // wheels. Smoke, explosion and fire are left alone, as they belong to the wreck.
    if (GetEngineSound().HasSound())
        GetEngineSound().DestroySound();
    if (m_pxIdleSound->HasSound())
        m_pxIdleSound->DestroySound();
    Tevra_Sound_System::DestroySound(m_iDamagedEngineSound);
    StopTyreEffects();
    if (Tevra_Animation* pxAnimation = GetAnimation(); pxAnimation && m_iWheelHandle >= 0)
        pxAnimation->RemoveSecondaryAnimation(m_iWheelHandle);
    // The layer is gone, so its handle must not be passed on; -1 also makes IsRolling answer
    // false.
    m_iWheelHandle = -1;
    GLYNT_ClientEntity_Vehicle::OnDestroyed();
}
