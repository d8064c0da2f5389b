/*
 * Runs a wheeled vehicle on the server, from its creation out of a saved record or at a start
 * point to its frozen wreck. ApplyDamage turns health into a damage state, and Update acts on that
 * state by burning, exploding or destroying the vehicle. UpdateMotion works beside this, seating
 * the body on the ground after the AI has moved it. These paths share m_uState, m_uDamageState and
 * m_uWheeledFlags, which FillUpdate sends to clients and WriteChunkBuffer saves. The state has to
 * change before a blast is set off, since the blast can re-enter this vehicle's own damage code.
 */
#include "Game/Independent/Vehicle/WheeledVehicle/GLYNT_ServerEntity_WheeledVehicle.h"

#include "Game/Independent/AI/Movement/GLYNT_AI_Movement.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Animation/GLYNT_AnimationTemplate_System.h"
#include "Game/Independent/Animation/GLYNT_SkinNames.h"
#include "Game/Independent/Damage/GLYNT_Explosion_System.h"
#include "Game/Independent/DamageRules/GLYNT_DamageRecord.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Vehicle/WheeledVehicle/GLYNT_WheeledVehicleRecords.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <algorithm>
#include <cmath>

namespace
{
// Backs FindEntity. A vehicle enters in its constructor and leaves in its destructor, so the list
// does not outlive its entries.
Tevra_EntityKindList<GLYNT_ServerEntity_WheeledVehicle, 3> s_xServerWheeledVehicles;

// The rotation about the vertical axis by the heading (rows (c, 0, s), (0, 1, 0), (-s, 0, c)).
Tevra_Matrix WheeledVehicle_Yaw(f32 fHeading)
{
    // The third column, (s, 0, c), has the form of the forward vector that UpdateMotion rebuilds
    // from the angles. A heading of 0 gives the identity and faces +z; a quarter turn gives s = 1,
    // c = 0 and faces +x.
    const f32 c = std::cos(fHeading);
    const f32 s = std::sin(fHeading);
    return Tevra_Matrix(c, 0.0f, s, 0.0f, 1.0f, 0.0f, -s, 0.0f, c);
}

// A vehicle this far from where the last fit put it has been moved by its AI this frame.
constexpr f32 MOVED_DISTANCE = 1e-4f;
} // namespace

// Tevra_Entity_Server is a virtual base, so this most derived class has to initialise it itself;
// the arguments the vehicle class would pass to it are ignored here.
GLYNT_ServerEntity_WheeledVehicle::GLYNT_ServerEntity_WheeledVehicle(Tevra_Guid uGuid, Tevra_Guid uSquadManager,
                                                                   Tevra_Guid uStartPoint)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_WheeledVehicle),
      GLYNT_ServerEntity_Vehicle(uGuid, GLYNTEntityClass_WheeledVehicle, uSquadManager, uStartPoint)
{
    SetClassification(GLYNTEntityClass_WheeledVehicle);
    // A guid that is already listed keeps its first entry. m_bListed records whether this object
    // was added, so the destructor of an unlisted duplicate leaves the list alone.
    if (!s_xServerWheeledVehicles.GetList().FindObject(GetGuid(), false))
    {
        s_xServerWheeledVehicles.Add(this);
        m_bListed = true;
    }
    // The fit needs the wheel distances before its first Update, which CreateAtStartPoint triggers
    // straight after construction.
    m_xGroundFit.SetDimensions(FRONT_LENGTH, REAR_LENGTH, HALF_WIDTH, HALF_WIDTH);
    RequestClientUpdate(true);
}

GLYNT_ServerEntity_WheeledVehicle::~GLYNT_ServerEntity_WheeledVehicle()
{
    if (m_bListed)
        s_xServerWheeledVehicles.Remove(this);
}

GLYNT_ServerEntity_WheeledVehicle* GLYNT_ServerEntity_WheeledVehicle::FindEntity(Tevra_Guid uGuid)
{
    return s_xServerWheeledVehicles.Find(uGuid);
}

Tevra_Entity_Server* GLYNT_ServerEntity_WheeledVehicle::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    GLYNT_ServerEntity_WheeledVehicle* pxVehicle = TEVRA_NEW GLYNT_ServerEntity_WheeledVehicle(uGuid);
    if (!pxVehicle)
        return nullptr;
    // ReadChunkBuffer returns nothing, so a refusal travels back as a mark on the stream. It has
    // to be tested before the vehicle is handed out, because a refused record leaves the type and
    // states at their defaults.
    pxVehicle->ReadChunkBuffer(rxRecord);
    if (Tevra_EntityRecord::IsRefused(rxRecord))
    {
        Tevra_EntityRecord::ReportBadRecord(GLYNTEntityClass_WheeledVehicle, uGuid);
        pxVehicle->Destroy();
        return nullptr;
    }
    return pxVehicle;
}

GLYNT_ServerEntity_WheeledVehicle* GLYNT_ServerEntity_WheeledVehicle::CreateAtStartPoint(
    Tevra_Guid uGuid, Tevra_Guid uSquadManager, Tevra_Guid uStartPoint, const Tevra_Vector_3& xPosition, f32 fHeading,
    s32 iType, bool bFlag)
{
    // The type is tested before anything is allocated, so a bad start point leaves no half-made
    // vehicle to destroy.
    if (!Tevra_InputRefusal::Verify(GLYNT_WheeledVehicleTypes::IsType(iType),
                                    "Start point %u: unhandled wheeled vehicle type %d",
                                    static_cast<unsigned>(uStartPoint), static_cast<int>(iType)))
        return nullptr;
    GLYNT_ServerEntity_WheeledVehicle* pxVehicle =
        TEVRA_NEW GLYNT_ServerEntity_WheeledVehicle(uGuid, uSquadManager, uStartPoint);
    if (!pxVehicle)
        return nullptr;
    // The type comes before the health because GetMaxHealth looks it up. With the default type 0
    // still set, a type 4 truck would start with 249 of its 499 points, a fraction of 0.499 and so
    // already damage state 1.
    pxVehicle->SetType(iType);
    pxVehicle->SetHealth(pxVehicle->GetMaxHealth());
    if (iType >= 1 && iType <= 3)
        pxVehicle->SetResistanceType(START_POINT_RESISTANCE);
    pxVehicle->SetPosition(xPosition);
    pxVehicle->SetOrientation(WheeledVehicle_Yaw(fHeading));
    // Nothing has been fitted yet, so IsMovementActive answers true and the body is put on the
    // ground at once. Health must be set by now: at zero, UpdateMotion would take the vehicle for
    // a wreck and freeze it here.
    pxVehicle->UpdateMotion();
    pxVehicle->SetActorFlagBit1(bFlag);
    return pxVehicle;
}

void GLYNT_ServerEntity_WheeledVehicle::SetType(s32 iType)
{
    m_iType = iType;
}

// The bounds are exclusive, so a fraction of exactly 0.5 is already state 1. With 499 points at
// full health, 250 left (0.501) is state 0, 100 left (0.2004) is state 1, 99 left (0.198) is state
// 2 and 4 left (0.008) is state 3. Zero and negative fractions end at 4, and so does a NaN, since
// it fails each comparison.
u32 GLYNT_ServerEntity_WheeledVehicle::DamageStateFor(f32 fFraction)
{
    if (fFraction > 0.5f)
        return 0;
    if (fFraction > 0.2f)
        return 1;
    if (fFraction > 0.01f)
        return 2;
    if (fFraction > 0.0f)
        return 3;
    return 4;
}

s32 GLYNT_ServerEntity_WheeledVehicle::GetTeam() const
{
    return GLYNT_WheeledVehicleTypes::GetTeam(m_iType);
}

u32 GLYNT_ServerEntity_WheeledVehicle::GetSkinNameHash() const
{
    return GLYNT_WheeledVehicleTypes::IsType(m_iType) ? GLYNT_SkinNames::GetWheeledVehicleSkin(m_iType) : 0;
}

s32 GLYNT_ServerEntity_WheeledVehicle::GetMaxNumAttachedActors() const
{
    return GLYNT_WheeledVehicleTypes::GetSeats(m_iType);
}

bool GLYNT_ServerEntity_WheeledVehicle::CarriesSemiAttached() const
{
    return GLYNT_WheeledVehicleTypes::CarriesStanding(m_iType);
}

f32 GLYNT_ServerEntity_WheeledVehicle::GetMaxHealth() const
{
    // Without the assert an unhandled type still gets a positive fallback from the table code, so
    // health fractions stay defined.
    TEVRA_ASSERT(GLYNT_WheeledVehicleTypes::IsType(m_iType), "Unhandled vehicle");
    return GLYNT_WheeledVehicleTypes::GetMaxHealth(m_iType);
}

// ---------------------------------------------------------------------------------------------------------------
// What the AI movement says
//   The scene's movement moves the body through the movement object; a body that moved since the last fit (or was
//   never fitted) is being driven. A vehicle on one of its scene's links is kept alive: shot to pieces there, it
//   burns out on its way (the link's travel counts its burn-out down). Its movement's drive option asks for its
//   destruction.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_WheeledVehicle::IsMovementActive()
{
    // A new or freshly loaded vehicle has no last fit to compare with, so it counts as moved until
    // UpdateMotion has run once.
    if (!m_bFitted)
        return true;
    Tevra_Vector_3 xOffset = Tevra_ServerEntity_PhysicalObject::GetPosition() - m_xLastFitPosition;
    // Height is left out because the ground fit sets it; a purely vertical change does not count
    // as driving.
    xOffset.y = 0.0f;
    return xOffset.Magnitude() > MOVED_DISTANCE;
}

const GLYNT_AI_Movement* GLYNT_ServerEntity_WheeledVehicle::GetMovement() const
{
    // An entity without an AI system has no movement. The two queries below read that null as "not
    // on a link" and "no destruction asked for".
    const GLYNT_AI_System* pxAI = GLYNT_AI_System::Of(*this);
    return pxAI ? pxAI->GetMovement() : nullptr;
}

bool GLYNT_ServerEntity_WheeledVehicle::IsKeptAlive() const
{
    const GLYNT_AI_Movement* pxMovement = GetMovement();
    return pxMovement && (pxMovement->GetMovementFlags() & GLYNT_AI_Movement::FLAG_ON_LINK) != 0;
}

bool GLYNT_ServerEntity_WheeledVehicle::IsDestructionRequested() const
{
    const GLYNT_AI_Movement* pxMovement = GetMovement();
    return pxMovement && pxMovement->GetDriveOption();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_WheeledVehicle::UpdateMotion
//   The body goes where the ground under its wheels puts it; a wreck stays at its frozen transform.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_WheeledVehicle::UpdateMotion()
{
    const bool bAlive = GetHealth() > 0.0f;
    // A standing, living vehicle skips the fit. A dead one goes on even when it has not moved,
    // because the freeze at the end has to happen and a frozen wreck has to be put back.
    if (!IsMovementActive() && bAlive)
        return;
    if (m_uWheeledFlags & WHEELED_FLAG_FROZEN)
    {
        // Restoring the stored pose first makes each fit of a wreck start from the same place, so
        // neither outside movement nor the previous fit's result carries over.
        SetPosition(m_xFrozenPosition);
        SetOrientation(m_xFrozenOrientation);
    }
    Tevra_Euler_3 xAngles;
    xAngles.SetFromMatrix(GetOrientation());
    // The fit receives the heading alone, flattened to the horizontal plane. Pitch and roll from
    // the last fit are dropped and worked out again from the ground.
    m_xGroundFit.SetForward(Tevra_Vector_3(std::sin(xAngles.y), 0.0f, std::cos(xAngles.y)));
    m_xGroundFit.SetPosition(Tevra_ServerEntity_PhysicalObject::GetPosition());
    m_xGroundFit.Update();
    Tevra_Vector_3 xPosition;
    Tevra_Matrix xOrientation;
    m_xGroundFit.GetPosition(xPosition);
    m_xGroundFit.GetOrientation(xOrientation);
    SetPosition(xPosition);
    SetOrientation(xOrientation);
    // The fitted position is stored, not the one the AI gave, because the next IsMovementActive
    // measures from where the body really stands.
    m_xLastFitPosition = xPosition;
    m_bFitted = true;
    // Freezing comes after the fit, so the stored pose is one that already rests on the ground.
    // The flag test keeps later calls from replacing it.
    if (!bAlive && (m_uWheeledFlags & WHEELED_FLAG_FROZEN) == 0)
        FreezeHere();
}

void GLYNT_ServerEntity_WheeledVehicle::FreezeHere()
{
    // UpdateMotion calls this once for a new wreck, while KeepPushedPlace calls it again to
    // overwrite the stored pose with the pushed one.
    m_uWheeledFlags |= WHEELED_FLAG_FROZEN;
    m_xFrozenPosition = Tevra_ServerEntity_PhysicalObject::GetPosition();
    m_xFrozenOrientation = GetOrientation();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_WheeledVehicle::Explode
//   The wreck pose is chosen before the blast, whose damage reaches this vehicle too: its own destruction then
//   finds it exploded already.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_WheeledVehicle::Explode()
{
    // BurnOut calls this each frame and the blast can lead back here through OnDestroyed. Once the
    // state is a wreck pose or 8, the call does nothing, so the pose stays and no second blast
    // follows.
    if (m_uState != STATE_NORMAL && m_uState != STATE_SCRIPTED)
        return;
    m_uWheeledFlags |= WHEELED_FLAG_EXPLOSION | WHEELED_FLAG_EXPLODED;
    // The remainder gives 0 to 2, moved up to poses 1 to 3, or 4 to 6 with the alternative set. A
    // random value of 10 gives 5 % 3 = 2, hence pose 3, or 6 with the flag.
    m_uState = 1 + (Tevra_Random::Next() / 2) % 3 + ((m_uWheeledFlags & WHEELED_FLAG_ALT_WRECK) ? 3 : 0);
    GLYNT_Explosion_System::Explode(Tevra_ServerEntity_PhysicalObject::GetPosition(), GetGuid(), EXPLOSION_TYPE,
                                    NO_WEAPON);
}

void GLYNT_ServerEntity_WheeledVehicle::DestroyNow()
{
    // The qualified call below goes past this class's OnDestroyed, so the kept-alive rule is not
    // asked again and the destruction is final. State 4 also tells BurnOut and Update that there
    // is nothing left to do.
    m_uDamageState = 4;
    GLYNT_ServerEntity_Vehicle::OnDestroyed();
}

f32 GLYNT_ServerEntity_WheeledVehicle::BurnOut()
{
    // The blast comes first because its damage may already finish the vehicle; damage state 4 then
    // ends the burn-out without a second destruction.
    Explode();
    if (m_uDamageState == 4)
        return 0.0f;
    // Clamping keeps the returned time from going negative. From the initial 1.0 with frames of
    // 0.25 the calls return 0.75, 0.5, 0.25 and 0, and the fourth one destroys the vehicle.
    m_fDestroyCountdown = std::max(m_fDestroyCountdown - Tevra_Timers::GetGameFrameTime(), 0.0f);
    if (m_fDestroyCountdown <= 0.0f)
        DestroyNow();
    return m_fDestroyCountdown;
}

void GLYNT_ServerEntity_WheeledVehicle::OnDestroyed()
{
    // On a link, destruction is put off by leaving a trace of health. That is still above zero, so
    // DamageStateFor yields 3 and not 4, and BurnOut can finish the job. A scripted pose is exempt
    // and is destroyed at once, link or not.
    if (IsKeptAlive() && m_uState != STATE_SCRIPTED)
    {
        SetHealth(0.0001f);
        return;
    }
    Explode();
    DestroyNow();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_WheeledVehicle::ApplyDamage
//   A team-1 vehicle takes a fifth of what a team-1 actor does to it.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_WheeledVehicle::ApplyDamage(const GLYNT_DamageRecord& rxRecord)
{
    // The caller's record is const, so the reduced amount goes into a copy.
    GLYNT_DamageRecord xRecord = rxRecord;
    if (GetTeam() == 1)
        if (const GLYNT_ServerEntity_Actor* pxAttacker = FindActor(rxRecord.m_uAttacker))
            if (pxAttacker != this && pxAttacker->GetTeam() == 1)
                xRecord.m_fAmount *= FRIENDLY_FIRE_FACTOR;
    GLYNT_ServerEntity_Vehicle::ApplyDamage(xRecord);
    const f32 fMaxHealth = GetMaxHealth();
    // This runs after the base call because that is where the health changes, and it replaces any
    // damage state set during that call. A vehicle kept alive at 0.0001 therefore comes out as 3.
    // A maximum of zero would give fraction 0 and state 4 instead of a division by zero.
    m_uDamageState = DamageStateFor(fMaxHealth > 0.0f ? GetHealth() / fMaxHealth : 0.0f);
}

void GLYNT_ServerEntity_WheeledVehicle::Update()
{
    if (IsActive())
    {
        const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
        // On a link this is skipped, leaving the end to BurnOut. Elsewhere DestroyNow moves the
        // damage state to 4, so this block does not run again in the next update.
        if (!IsKeptAlive() && m_uDamageState == 3)
        {
            Explode();
            DestroyNow();
        }
        // Burning asks for 5% of full health at each interval: 24.95 points for a type 4 truck
        // with 499. It stops by itself when ApplyDamage moves the damage state on to 3.
        if (m_uDamageState == 2 && GetTeam() == 2)
        {
            m_fBurnTimer -= fFrameTime;
            if (m_fBurnTimer <= 0.0f)
            {
                m_fBurnTimer = BURN_INTERVAL;
                GLYNT_DamageRecord xBurn;
                xBurn.m_fAmount = GetMaxHealth() * BURN_FRACTION;
                xBurn.m_iHitLocation = -1;
                xBurn.m_iHitDetail = -1;
                xBurn.m_xOrigin = Tevra_ServerEntity_PhysicalObject::GetPosition();
                // The vehicle is named as its own attacker, so the burn is not credited to another
                // actor.
                xBurn.m_uAttacker = GetGuid();
                xBurn.m_uDamageType = GLYNT_DAMAGE_TYPE_ENVIRONMENT;
                xBurn.m_uSubType = 0;
                xBurn.m_uWeaponType = NO_WEAPON;
                ApplyDamage(xBurn);
            }
        }
        if (!GetAnimationSequence().HasSequence())
        {
            // The sequence has ended, so a scripted vehicle drives again and regains the
            // kept-alive rule in OnDestroyed. One destroyed by its movement was allowed to play
            // its sequence out and is finished off now if it still has health.
            if (m_uState == STATE_SCRIPTED)
                m_uState = STATE_NORMAL;
            else if (m_uState == STATE_DESTROYED_BY_MOVEMENT && GetHealth() > 0.0f)
                DestroyNow();
        }
        else if (m_uState == STATE_NORMAL &&
                 GLYNT_AnimationTemplate_System::GetAnimationTime() > GetAnimationSequence().m_fStartTime)
        {
            // The pose is under way once the template clock has passed its start.
            m_uState = STATE_SCRIPTED;
        }
        // The exploded flag makes this happen once, and also bars a vehicle that Explode has
        // already turned into a wreck.
        if ((m_uWheeledFlags & WHEELED_FLAG_EXPLODED) == 0 && IsDestructionRequested())
        {
            // Explode is not used here because it would pick a wreck pose over state 8. Setting
            // the state before the blast matters for the same reason: if the blast's damage
            // reaches Explode, it finds state 8 and returns. Damage state 3 lets a later update
            // destroy the vehicle when it is off a link.
            m_uState = STATE_DESTROYED_BY_MOVEMENT;
            m_uWheeledFlags |= WHEELED_FLAG_EXPLOSION | WHEELED_FLAG_EXPLODED;
            m_uDamageState = 3;
            GLYNT_Explosion_System::Explode(Tevra_ServerEntity_PhysicalObject::GetPosition(), GetGuid(),
                                            EXPLOSION_TYPE, NO_WEAPON);
        }
    }
    GLYNT_ServerEntity_Vehicle::Update();
}

// ---------------------------------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_WheeledVehicle::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "pxMessage"))
        return false;
    // The cases only note which bits to change, so the single sender check below covers them all
    // before any flag is touched.
    u32 uSet = 0;
    u32 uClear = 0;
    switch (pxMessage->GetMessageId())
    {
    case GLYNT_MSG_WHEELEDVEHICLE_SOUNDCUE:
        uSet = WHEELED_FLAG_SOUND_CUE;
        break;
    case GLYNT_MSG_WHEELEDVEHICLE_ALTWRECK_ON:
        uSet = WHEELED_FLAG_ALT_WRECK;
        break;
    case GLYNT_MSG_WHEELEDVEHICLE_ALTWRECK_OFF:
        uClear = WHEELED_FLAG_ALT_WRECK;
        break;
    case GLYNT_MSG_VEHICLE_ENGINEOFF:
        uSet = WHEELED_FLAG_ENGINE_OFF;
        break;
    case GLYNT_MSG_VEHICLE_ENGINEON:
        uClear = WHEELED_FLAG_ENGINE_OFF;
        break;
    default:
        return GLYNT_ServerEntity_Vehicle::HandleMessage(pxMessage);
    }
    // The level's wiring speaks to the vehicle; another machine does not.
    if (!Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage))
        return true;
    m_uWheeledFlags = (m_uWheeledFlags | uSet) & ~uClear;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------------------------
u32 GLYNT_ServerEntity_WheeledVehicle::GetChunkBufferSize() const
{
    // The sum has to match what WriteChunkBuffer emits: this class's block first, then the base's.
    return GLYNT_WheeledVehicle_SavedState::SIZE + GLYNT_ServerEntity_Vehicle::GetChunkBufferSize();
}

void GLYNT_ServerEntity_WheeledVehicle::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    GLYNT_WheeledVehicle_SavedState xState;
    xState.m_iType = m_iType;
    // A vehicle its movement destroyed loads as a plain wreck.
    xState.m_uState = m_uState == STATE_DESTROYED_BY_MOVEMENT && GetHealth() <= 0.0f ? 1u : m_uState;
    xState.m_uDamageState = m_uDamageState;
    xState.m_fDestroyCountdown = m_fDestroyCountdown;
    xState.m_uWheeledFlags = m_uWheeledFlags;
    xState.m_xFrozenPosition = m_xFrozenPosition;
    xState.m_xFrozenOrientation = m_xFrozenOrientation;
    xState.Write(rxCursor);
    GLYNT_ServerEntity_Vehicle::WriteChunkBuffer(rxCursor);
}

void GLYNT_ServerEntity_WheeledVehicle::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    // The block is read into a local and copied to the members after the base has accepted its
    // part too. A refusal at either stage leaves this class's fields as they were.
    GLYNT_WheeledVehicle_SavedState xState;
    if (!Tevra_InputRefusal::Verify(xState.Read(rxCursor), "Wheeled vehicle %u: bad vehicle record",
                                    static_cast<unsigned>(GetGuid())))
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    GLYNT_ServerEntity_Vehicle::ReadChunkBuffer(rxCursor);
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    SetType(xState.m_iType);
    m_uState = xState.m_uState;
    m_uDamageState = xState.m_uDamageState;
    m_fDestroyCountdown = xState.m_fDestroyCountdown;
    m_uWheeledFlags = xState.m_uWheeledFlags;
    m_xFrozenPosition = xState.m_xFrozenPosition;
    m_xFrozenOrientation = xState.m_xFrozenOrientation;
}

void GLYNT_ServerEntity_WheeledVehicle::FillUpdate(GLYNT_WheeledVehicle_UpdateData& rxData) const
{
    rxData.m_uPhysicalObjectWord = 0;
    rxData.m_uActorBits = GetUpdateBits();
    rxData.m_uState = m_uState;
    rxData.m_uDamageState = m_uDamageState;
    // The internal flag bits are translated into the record's own event bits, so the two layouts
    // can change separately. Engine-off is a lasting condition and is repeated in each record,
    // unlike the other two.
    rxData.m_uEvents = ((m_uWheeledFlags & WHEELED_FLAG_SOUND_CUE) ? GLYNT_WheeledVehicle_UpdateData::EVENT_SOUND_CUE : 0u) |
                       ((m_uWheeledFlags & WHEELED_FLAG_EXPLOSION) ? GLYNT_WheeledVehicle_UpdateData::EVENT_EXPLOSION : 0u) |
                       ((m_uWheeledFlags & WHEELED_FLAG_ENGINE_OFF) ? GLYNT_WheeledVehicle_UpdateData::EVENT_ENGINE_OFF : 0u);
    FillCreateData(rxData.m_xObject);
}

void GLYNT_ServerEntity_WheeledVehicle::SendClientUpdate()
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, GLYNT_WheeledVehicle_UpdateData::SIZE,
                                                            GetClassification());
    // Leaving here keeps the event flags set, so a sound cue or explosion waits for the next
    // update that can be sent.
    if (!pxMessage)
        return;
    GLYNT_WheeledVehicle_UpdateData xData;
    FillUpdate(xData);
    Tevra_RecordWriter xWriter(static_cast<u8*>(pxMessage->GetData()), GLYNT_WheeledVehicle_UpdateData::SIZE);
    xData.Write(xWriter);
    SendToClientEntities(pxMessage);
    // One update carries each event; a client that misses it still sees the wreck pose in the state.
    m_uWheeledFlags &= ~(WHEELED_FLAG_SOUND_CUE | WHEELED_FLAG_EXPLOSION);
}

void GLYNT_ServerEntity_WheeledVehicle::WriteCreateMessage(Tevra_Guid uReceiver)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_CLIENTCREATE, GLYNT_WheeledVehicle_CreateData::SIZE,
                                                            GetClassification());
    if (!pxMessage)
        return;
    GLYNT_WheeledVehicle_CreateData xData;
    // The create record carries the same update part, but the event flags are not cleared
    // afterwards: clients that already know the vehicle still need them in the next update.
    FillUpdate(xData.m_xUpdate);
    xData.m_xVehicle.m_uAttachedTo = GetVehicleAttachedTo();
    // All seat slots are filled, not just those the type offers, because the record has a fixed
    // size.
    for (s32 i = 0; i < MAX_SEATS; ++i)
        xData.m_xVehicle.m_auSeats[i] = GetAttachedActorGuid(i);
    xData.m_iType = m_iType;
    Tevra_RecordWriter xWriter(static_cast<u8*>(pxMessage->GetData()), GLYNT_WheeledVehicle_CreateData::SIZE);
    xData.Write(xWriter);
    pxMessage->SetGuaranteed(true);
    // A caller that means all clients has to say so with TEVRA_GUID_CLIENTENTITIES, which is
    // translated below; an unregistered receiver passed directly trips the assert.
    TEVRA_ASSERT(uReceiver != TEVRA_GUID_UNREGISTERED,
                 "sending guaranteed creation message to multiple clients - possible bandwidth wastage");
    SendToClientEntities(pxMessage, uReceiver == TEVRA_GUID_CLIENTENTITIES ? TEVRA_GUID_UNREGISTERED : uReceiver);
}
