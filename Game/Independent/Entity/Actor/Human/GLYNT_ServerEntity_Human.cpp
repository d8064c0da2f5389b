/*
 * Runs the server's side of a human: health, skin, posture, action state, reactions to danger, and
 * the way it dies. A blow enters at ApplyDamage, passes the damage rule and the base class, and if
 * it kills, OnDied warns friends, reports the kill and chooses a fall. Once per frame Update turns
 * inventory timers into action states, then handles gestures, fidgets and rest, and finally sends
 * the strongest reaction gathered. These steps share one action state, so a later step can replace
 * what an earlier one set, and their order matters. The humans stand in one list, which the alert
 * and enemy scans walk. Clients learn the results through small messages, the update record and
 * the create data.
 */
#include "Game/Independent/Entity/Actor/Human/GLYNT_ServerEntity_Human.h"

#include "Game/Independent/Animation/GLYNT_SkinNames.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/DamageRules/GLYNT_Damage_System.h"
#include "Game/Independent/Dynamics/GLYNT_BoundingBox_System.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_HumanMessages.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Network/GLYNT_Message_Compression.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"

#include <algorithm>
#include <cmath>

// The server's names for the action states it sets are the clients' numbers.
static_assert(u32(GLYNT_ServerEntity_Human::ACTION_NONE) == GLYNT_HUMAN_ACTION_ON_FOOT);
// The action state is copied as a bare number into the update record, so a value renumbered on one
// side must stop the build instead of showing clients a different action.
static_assert(u32(GLYNT_ServerEntity_Human::ACTION_HELICOPTER) == GLYNT_HUMAN_ACTION_HELICOPTER);
static_assert(u32(GLYNT_ServerEntity_Human::ACTION_TURRET_0) == GLYNT_HUMAN_ACTION_TURRET_0);
static_assert(u32(GLYNT_ServerEntity_Human::ACTION_TURRET_2) == GLYNT_HUMAN_ACTION_TURRET_2);
static_assert(u32(GLYNT_ServerEntity_Human::ACTION_VEHICLE) == GLYNT_HUMAN_ACTION_VEHICLE);
static_assert(u32(GLYNT_ServerEntity_Human::ACTION_FALL_LEFT) == GLYNT_HUMAN_ACTION_FALL_LEFT);
static_assert(u32(GLYNT_ServerEntity_Human::ACTION_DEATH_NO_ROOM) == GLYNT_HUMAN_ACTION_DEATH_NO_ROOM);
static_assert(u32(GLYNT_ServerEntity_Human::ACTION_DEATH_HELICOPTER) == GLYNT_HUMAN_ACTION_DEATH_HELICOPTER);
static_assert(u32(GLYNT_ServerEntity_Human::ACTION_DEATH_TURRET_2) == GLYNT_HUMAN_ACTION_DEATH_TURRET_2);
static_assert(u32(GLYNT_ServerEntity_Human::ACTION_DEATH_FROM_40) == GLYNT_HUMAN_ACTION_DEATH_SWIMMING);
static_assert(u32(GLYNT_ServerEntity_Human::ACTION_FIDGET) == GLYNT_HUMAN_ACTION_FIDGET);
static_assert(u32(GLYNT_ServerEntity_Human::ACTION_GESTURE_A) == GLYNT_HUMAN_ACTION_GESTURE_A);
static_assert(u32(GLYNT_ServerEntity_Human::ACTION_GESTURE_B) == GLYNT_HUMAN_ACTION_GESTURE_B);
static_assert(u32(GLYNT_ServerEntity_Human::ACTION_OFF_THE_GROUND) == GLYNT_HUMAN_ACTION_OFF_THE_GROUND);
static_assert(u32(GLYNT_ServerEntity_Human::ACTION_USING_ITEM) == GLYNT_HUMAN_ACTION_USING_ITEM);
// The server's name carries just the number; the client constant shows it is the swimming state.
// OnDied turns it into ACTION_DEATH_FROM_40, which is paired with the swimming death above.
static_assert(u32(GLYNT_ServerEntity_Human::ACTION_40) == GLYNT_HUMAN_ACTION_SWIMMING);
static_assert(u32(GLYNT_ServerEntity_Human::ACTION_TURRET_1) == GLYNT_HUMAN_ACTION_TURRET_1);
static_assert(u32(GLYNT_ServerEntity_Human::ACTION_WEAPON_ACTION_8) == GLYNT_HUMAN_ACTION_WEAPON_ACTION_8);
static_assert(u32(GLYNT_ServerEntity_Human::ACTION_WEAPON_ACTION_9) == GLYNT_HUMAN_ACTION_WEAPON_ACTION_9);
// SetActionRequest refuses numbers above this bound, so it has to stay level with the last client
// state.
static_assert(u32(GLYNT_ServerEntity_Human::MAX_ACTION_STATE) == GLYNT_HUMAN_ACTION_DEAD);

namespace
{
// Construct adds to this list and the destructor removes from it. It serves lookups by guid as
// well as the scans for friends and enemies.
Tevra_EntityKindList<GLYNT_ServerEntity_Human, 5> s_xServerHumans;

constexpr u32 CAMPAIGN = 0;
constexpr u32 HEALTH_STATISTIC = 2;
constexpr u32 AI_HEALTH_STATISTIC = 3;
// Explosions of this amount or more make OnDied request dying state 0 instead of 1.
constexpr u32 DYING_FLAG_EXPLOSION_AMOUNT = 30;
// Compared with squared magnitudes to spare a square root: 0.01 stands for a speed of 0.1.
constexpr f32 REST_SPEED_SQUARED = 0.01f;
// Rows are speed grades 0 to 2 and columns difficulties 0 to 2. Values shrink along both: grade 1
// on difficulty 2 gives 0.25.
constexpr f32 SPREAD_TABLE[3][3] = {{1.5f, 1.0f, 0.5f}, {1.0f, 0.5f, 0.25f}, {0.5f, 0.25f, 0.125f}};
constexpr f32 START_POINT_TEAM_1_SPREAD = 4.0f;

// Collects what the health rule needs besides skin and guid. It reads difficulty and statistics
// afresh on each call, so maximum health can shift while a human is alive.
GLYNT_HumanRules::HealthInputs MakeHealthInputs()
{
    GLYNT_HumanRules::HealthInputs xInputs;
    const GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
    xInputs.bCampaign = GLYNT_GameContext::GetIsCampaign();
    xInputs.iDifficulty = static_cast<s32>(rxData.GetDifficulty());
    xInputs.iCampaignStatistic2 = static_cast<s32>(rxData.GetCampaignStat(CAMPAIGN, HEALTH_STATISTIC, true));
    xInputs.iCampaignStatistic3 = static_cast<s32>(rxData.GetCampaignStat(CAMPAIGN, AI_HEALTH_STATISTIC, true));
    return xInputs;
}

// States in which a death has no room for a normal fall. The helicopter state is left out because
// OnDied handles it in a branch of its own.
bool IsMountedState(u32 uState)
{
    return uState == GLYNT_ServerEntity_Human::ACTION_TURRET_0 || uState == GLYNT_ServerEntity_Human::ACTION_TURRET_2 ||
           uState == GLYNT_ServerEntity_Human::ACTION_VEHICLE || uState == GLYNT_ServerEntity_Human::ACTION_TURRET_1;
}

// Column 0 serves as the human's right and column 2 as its forward direction. The column comes
// back as it is, y included, so a tilted orientation gives a tilted direction.
Tevra_Vector_3 HorizontalColumn(const Tevra_Matrix& rxOrientation, u32 uColumn)
{
    return Tevra_Vector_3(rxOrientation.Get(0, uColumn), rxOrientation.Get(1, uColumn), rxOrientation.Get(2, uColumn));
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------------------------
GLYNT_ServerEntity_Human::GLYNT_ServerEntity_Human(Tevra_Guid uGuid, u16 uClassification)
    : Tevra_Entity_Server(uGuid, uClassification), GLYNT_ServerEntity_Actor(uGuid, uClassification)
{
    // Enters the human in the list and gives it a dynamics block. Skin and start health are not
    // chosen here, unlike in the constructor that takes a start point.
    Construct();
}

// Builds a human from a start point. If the start point can't be found, the object is still listed
// and has its block, but skin and health are not taken from it.
GLYNT_ServerEntity_Human::GLYNT_ServerEntity_Human(Tevra_Guid uGuid, u16 uClassification, Tevra_Guid uSquadManager,
                                                   Tevra_Guid uStartPoint)
    : Tevra_Entity_Server(uGuid, uClassification),
      GLYNT_ServerEntity_Actor(uGuid, uClassification, uSquadManager, uStartPoint)
{
    Construct();
    GLYNT_StartPointInfo xStartPoint;
    const auto pfnGetStartPoint = GLYNT_Actor_Hooks::Get().pfnGetStartPoint;
    // The hook is optional: without one the test stops before the call and the start point counts
    // as not found.
    const bool bFound = pfnGetStartPoint && pfnGetStartPoint(uStartPoint, xStartPoint);
    if (!TEVRA_VERIFY(bFound, "Failed to find start point"))
        return;
    SetSkin(xStartPoint.m_uSkin);
    // Must follow SetSkin, since the health rule reads m_uSkin. The arguments match those in
    // GetMaxHealth, so the human starts at full health.
    SetHealth(GLYNT_HumanRules::GetMaxHealthFor(m_uSkin, GetGuid(), 4, MakeHealthInputs()));
}

void GLYNT_ServerEntity_Human::Construct()
{
    // A second human with the same guid is not added. m_bListed stays unset for it, so that its
    // destructor can't remove the first one's entry.
    if (TEVRA_VERIFY(!s_xServerHumans.Find(GetGuid()), "human already exists in list"))
    {
        s_xServerHumans.Add(this);
        m_bListed = true;
    }
    SetDamageable(true);
    // Players walk in the dynamics world; the AI moves its NPCs itself.
    AllocateDynamicsBlock(GetGuid() < 100000 ? TEVRA_DYNAMIC_BLOCK_DYNAMIC : TEVRA_DYNAMIC_BLOCK_EXTERNAL_CONTROL);
    Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock();
    if (TEVRA_VERIFY(pxBlock, "Should have a dynamic object by now!"))
    {
        pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_STEP_UP, true);
        // Without a bounding box for this guid the block is left with whatever collision object it
        // had.
        if (Tevra_Collision_Object* pxBox = GLYNT_BoundingBox_System::GetBoundingBoxForObject(0, 0, GetGuid()))
            pxBlock->SetCollisionObject(pxBox);
    }
    // Starts the first wait before a fidget; until then the timer holds no drawn value.
    ResetSignalTimer();
}

GLYNT_ServerEntity_Human::~GLYNT_ServerEntity_Human()
{
    SetAIInventory(nullptr);
    SetServerInventory(nullptr);
    // Pairs with the add in Construct. Leaving a destroyed human in the list would give the scans
    // a dangling pointer.
    if (m_bListed)
        s_xServerHumans.Remove(this);
}

// Searches humans alone, so a guid that belongs to a turret or another actor gives null here even
// where FindActor succeeds. Callers use that difference to tell human attackers from others.
GLYNT_ServerEntity_Human* GLYNT_ServerEntity_Human::FindHuman(Tevra_Guid uGuid)
{
    return s_xServerHumans.Find(uGuid);
}

const Tevra_HashedList<GLYNT_ServerEntity_Human>& GLYNT_ServerEntity_Human::GetList()
{
    return s_xServerHumans.GetList();
}

// ---------------------------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_Human::SetSkin(u32 uSkin)
{
    // A refused number leaves the old skin in place. Skin also feeds maximum health, so changing
    // it later moves the health fraction sent to clients.
    if (!TEVRA_VERIFY(uSkin < GLYNT_HumanRules::NUM_SKINS, "Invalid skin"))
        return false;
    m_uSkin = uSkin;
    return true;
}

bool GLYNT_ServerEntity_Human::SetPosture(u32 uPosture)
{
    if (!TEVRA_VERIFY(uPosture < NUM_POSTURES, "Invalid posture"))
        return false;
    m_uPosture = uPosture;
    return true;
}

bool GLYNT_ServerEntity_Human::SetLean(f32 fX, f32 fCrane)
{
    // The crane must lie between 0 and 1. A NaN crane needs no separate test, as it fails both
    // comparisons. On refusal neither value changes, so lean and crane stay a matching pair.
    if (!TEVRA_VERIFY(std::isfinite(fX) && (fCrane == 0.0f || (fCrane > 0.0f && fCrane <= 1.0f)),
                      "Invalid crane amount"))
        return false;
    m_fLeanX = fX;
    m_fCrane = fCrane;
    return true;
}

bool GLYNT_ServerEntity_Human::SetActionRequest(u32 uState)
{
    // Checks numbers that come in as plain integers. Code in this class that assigns enum
    // constants writes m_uActionState directly.
    if (!TEVRA_VERIFY(uState <= MAX_ACTION_STATE, "Invalid action state"))
        return false;
    m_uActionState = uState;
    return true;
}

void GLYNT_ServerEntity_Human::RaiseAlertLevel(u32 uLevel)
{
    if (!TEVRA_VERIFY(uLevel <= MAX_REACTION_LEVEL, "Invalid reaction level"))
        return;
    // Requests gather by maximum until UpdateReactions sends one and clears it: a 1 arriving after
    // a 3 leaves 3, while a 4 replaces it.
    m_uReactionLevel = std::max(m_uReactionLevel, uLevel);
}

void GLYNT_ServerEntity_Human::ResetSignalTimer()
{
    // Picks a random point between the two limits; a random value of 0.5 gives the midpoint.
    // Fidgets and signals share this timer, so a signal or a hit also puts off the next fidget.
    m_fSignalTimer = SIGNAL_MIN_SECONDS + (SIGNAL_MAX_SECONDS - SIGNAL_MIN_SECONDS) * Tevra_Random::GetFloat();
}

u32 GLYNT_ServerEntity_Human::GetSkinNameHash() const
{
    return GLYNT_SkinNames::GetHumanSkin(static_cast<s32>(m_uSkin));
}

f32 GLYNT_ServerEntity_Human::GetMaxHealth() const
{
    // Worked out on each call and not stored, so it follows the current difficulty and campaign
    // statistics.
    return GLYNT_HumanRules::GetMaxHealthFor(m_uSkin, GetGuid(), 4, MakeHealthInputs());
}

void GLYNT_ServerEntity_Human::GetPosition(Tevra_Vector_3& rxPosition) const
{
    // Gives the eye point. The physical position is at the feet and y points down, so subtracting
    // the eye height moves up. Methods that need the feet call the physical object's GetPosition
    // by its full name.
    rxPosition = Tevra_ServerEntity_PhysicalObject::GetPosition();
    // The crane changes the eye height only when crouching; in other postures a leftover value is
    // replaced by 0.
    rxPosition.y -= GLYNT_HumanRules::GetEyeHeight(m_uPosture, m_uPosture == POSTURE_CROUCHING ? m_fCrane : 0.0f);
}

bool GLYNT_ServerEntity_Human::IsStill() const
{
    const Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock();
    // The dead, the aiming, those using an item and those without a dynamics block count as not
    // still, whatever their speed.
    return GetHealth() > 0.0f && m_uAimFlag == 0 && m_uActionState != ACTION_USING_ITEM && pxBlock &&
           pxBlock->GetVelocity().MagnitudeSquared() < REST_SPEED_SQUARED;
}

bool GLYNT_ServerEntity_Human::IsCivilian() const
{
    // The neutral team settles the question before weapons are looked at.
    if (GetTeam() == GLYNT_TEAM_NEUTRAL)
        return true;
    const GLYNT_ActorInventory* pxInventory = GetAIInventory();
    // Judged by the AI inventory, not the server one. A human that has no AI inventory therefore
    // counts as a civilian on whichever team it is.
    return !pxInventory || pxInventory->GetHeldWeaponType() == GLYNT_WEAPON_EMPTYHANDS;
}

u32 GLYNT_ServerEntity_Human::GetCurrentWeaponType() const
{
    const GLYNT_ActorInventory* pxInventory = GetServerInventory();
    const s32 iWeapon = pxInventory ? pxInventory->GetHeldWeaponType() : -1;
    // No inventory, a negative type and a type past the real weapons all become 0, which keeps the
    // result in range for records and events. A caller can't tell that fallback from weapon type
    // 0.
    return iWeapon >= 0 && iWeapon < GLYNT_NUM_REAL_WEAPONS ? static_cast<u32>(iWeapon) : 0u;
}

void GLYNT_ServerEntity_Human::GetWeaponUseState(f32& rfSpreadFactor, bool& rbAimFlagIsOne, f32& rfHealthFraction,
                                                 f32& rfSpeed, u32& ruPosture) const
{
    rfSpreadFactor = m_fSpreadFactor;
    rbAimFlagIsOne = m_uAimFlag == 1;
    rfHealthFraction = GetHealth() / GetMaxHealth();
    // Speed is written just for a human on foot with a dynamics block. Otherwise the caller's own
    // value remains, so it must be set before the call.
    if (const Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock())
        if (GetVehicleAttachedTo() == TEVRA_GUID_UNREGISTERED)
            rfSpeed = pxBlock->GetVelocity().Magnitude();
    ruPosture = m_uPosture;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Human::UpdateSpeedFactor
//   A start point of team 1 makes a sure shot; otherwise the speed grade and the difficulty pick the spread.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Human::UpdateSpeedFactor()
{
    // Players leave before the start point and AI lookups, which concern NPCs.
    if (IsPlayer())
    {
        m_fSpreadFactor = 1.0f;
        return;
    }
    GLYNT_StartPointInfo xStartPoint;
    const bool bFound = FindStartPoint(xStartPoint);
    TEVRA_ASSERT(bFound, "pxNavWidget");
    // The team comes from the start point's skin, not from the human's current team. This is
    // tested before the AI system, so such a human needs none for its factor.
    if (bFound && GLYNT_HumanRules::GetSkinTeam(xStartPoint.m_uSkin) == GLYNT_TEAM_USARMY)
    {
        m_fSpreadFactor = START_POINT_TEAM_1_SPREAD;
        return;
    }
    if (!TEVRA_VERIFY(GetAISystem(), "Non player human without AI system"))
    {
        m_fSpreadFactor = 1.0f;
        return;
    }
    // The table has rows for grades 0..2; a higher grade takes the last row.
    const s32 iRow = std::clamp(GetSpeedGrade(), 0, 2);
    // Difficulty is clamped like the grade to stay inside the table. Grade 5 on difficulty 1 reads
    // row 2, column 1, which is 0.25.
    const s32 iDifficulty = std::clamp(static_cast<s32>(GLYNT_Core_Data::Get().GetDifficulty()), 0, 2);
    m_fSpreadFactor = SPREAD_TABLE[iRow][iDifficulty];
}

void GLYNT_ServerEntity_Human::OnLoadedFromSave()
{
    SetExtentsKind(0);
    // The factor depends on start point, AI and difficulty, so it is worked out again after a
    // load, before the base class finishes its own part.
    UpdateSpeedFactor();
    GLYNT_ServerEntity_Actor::OnLoadedFromSave();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Human::SetVehicleAttachedTo
//   The action state shows the seat: helicopters 1 (kind 1: the AI's movement handles the seat), gun turrets 2, 41
//   and 3 by kind, any other vehicle 4; getting out leaves a living human in state 0.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Human::SetVehicleAttachedTo(Tevra_Guid uVehicle)
{
    if (uVehicle != TEVRA_GUID_UNREGISTERED)
    {
        const GLYNT_ServerEntity_Actor* pxVehicle = FindActor(uVehicle);
        TEVRA_ASSERT(pxVehicle, "GLYNT_ServerEntity_Human::SetVehicleAttachedTo failed to find vehicle!");
        // The starting choice for whatever seat follows. It remains if the vehicle can't be found,
        // if its class is neither helicopter nor gun turret, or if a helicopter's kind has no
        // state here.
        m_uActionState = ACTION_VEHICLE;
        if (pxVehicle)
        {
            const s32 iKind = pxVehicle->GetVehicleKind();
            if (pxVehicle->GetClassification() == GLYNTEntityClass_Helicopter)
            {
                // Kind 1 keeps the vehicle state set above and leaves the rest to the AI, if there
                // is one.
                if (iKind == 0 || iKind == 2)
                    m_uActionState = ACTION_HELICOPTER;
                else if (iKind == 1 && GetAISystem())
                    GetAISystem()->OnHelicopterSeat();
            }
            else if (pxVehicle->GetClassification() == GLYNTEntityClass_GunTurret)
            {
                switch (iKind)
                {
                case 0:
                    m_uActionState = ACTION_TURRET_0;
                    break;
                case 1:
                    m_uActionState = ACTION_TURRET_1;
                    break;
                case 2:
                    m_uActionState = ACTION_TURRET_2;
                    break;
                // An unknown kind is reported but still gets a turret state, so IsMountedState
                // stays true for the gunner.
                default:
                    TEVRA_FAIL("Unknown gun turret type");
                    m_uActionState = ACTION_TURRET_0;
                    break;
                }
            }
        }
    }
    else if (GetHealth() > 0.0f)
    {
        // Limited to the living: a body taken out of its seat keeps the death state that OnDied
        // chose, where a reset would show it on its feet.
        m_uActionState = ACTION_NONE;
    }
    // Runs for getting in and getting out alike, after the action state has been settled.
    GLYNT_ServerEntity_Actor::SetVehicleAttachedTo(uVehicle);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Human::Kill
//   A living human takes more than its health as environment damage from itself. A dead one on a kind-0 gun
//   turret that rides another vehicle asks to be let off.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Human::Kill()
{
    // Kill may be called again on a body. It then deals no damage and at most asks for the body to
    // leave its turret.
    if (GetHealth() <= 0.0f)
    {
        if (GetVehicleAttachedTo() == TEVRA_GUID_UNREGISTERED)
            return;
        GLYNT_ServerEntity_Actor* pxTurret = FindActor(GetVehicleAttachedTo());
        // The last condition is the reverse of the one in OnDestroyed: here the turret must itself
        // be attached to a vehicle, there it must stand alone.
        if (pxTurret && pxTurret->GetClassification() == GLYNTEntityClass_GunTurret && pxTurret->GetVehicleKind() == 0 &&
            pxTurret->GetVehicleAttachedTo() != TEVRA_GUID_UNREGISTERED)
            pxTurret->DetachActorOnRequest(GetGuid());
        return;
    }
    GLYNT_DamageRecord xRecord;
    // With 60 health left the blow is 70. The margin of 10 keeps rounding from leaving a sliver of
    // health.
    xRecord.m_fAmount = GetHealth() + 10.0f;
    xRecord.m_iHitLocation = GLYNT_HIT_LOCATION_NONE;
    xRecord.m_iHitDetail = -1;
    xRecord.m_xOrigin = Tevra_ServerEntity_PhysicalObject::GetPosition();
    // Being its own attacker puts the killer on the victim's team, so OnDied alerts friends as for
    // a friendly kill.
    xRecord.m_uAttacker = GetGuid();
    xRecord.m_uDamageType = GLYNT_DAMAGE_TYPE_ENVIRONMENT;
    xRecord.m_uSubType = 0;
    // A marker, not a held weapon: OnDied replaces it with the attacker's current weapon, which
    // here is the victim's own.
    xRecord.m_uWeaponType = KILL_WEAPON;
    // The old setting is put back after the blow. A human that was protected from damage is opened
    // to it for this one call.
    const bool bDamageable = IsDamageable();
    SetDamageable(true);
    ApplyDamage(xRecord);
    SetDamageable(bDamageable);
}

bool GLYNT_ServerEntity_Human::TestLineOfSight(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult) const
{
    // A dead human does not block the line; the test then ends before the base class and leaves
    // rxResult untouched.
    return GetHealth() > 0.0f && GLYNT_ServerEntity_Actor::TestLineOfSight(xQuery, rxResult);
}

void GLYNT_ServerEntity_Human::OnDestroyed()
{
    // The block is excluded first, before the turret and the base class do their part of the
    // removal.
    if (Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock())
        pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED, true);
    if (GetVehicleAttachedTo() != TEVRA_GUID_UNREGISTERED)
    {
        GLYNT_ServerEntity_Actor* pxTurret = FindActor(GetVehicleAttachedTo());
        // Covers the turret that stands alone. One riding a vehicle is the case Kill handles for a
        // dead gunner.
        if (pxTurret && pxTurret->GetClassification() == GLYNTEntityClass_GunTurret && pxTurret->GetVehicleKind() == 0 &&
            pxTurret->GetVehicleAttachedTo() == TEVRA_GUID_UNREGISTERED)
            pxTurret->DetachActorOnRequest(GetGuid());
    }
    GLYNT_ServerEntity_Actor::OnDestroyed();
}

bool GLYNT_ServerEntity_Human::IsLocalPlayerEntity() const
{
    // Before the network is up there is no player table to search, so the answer is no.
    if (!IsPlayer() || !Tevra_Network::IsNetworkInitialised())
        return false;
    // Machine 0 can have several players, so each of its slots is compared with this guid.
    for (u32 u = 0; u < Tevra_Network::GetMachinePlayerCount(0); ++u)
    {
        if (Tevra_Network::GetMachinePlayer(0, u) == GetGuid())
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Human::ApplyDamage
//   The damage rule (GLYNT_HumanRules) scales the blow; a living human's reaction level rises even when friendly
//   fire is off and the blow is then ignored. A death chooses how the human falls and tells the events.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Human::ApplyDamage(const GLYNT_DamageRecord& rxRecord)
{
    const GLYNT_ActorHooks& rxHooks = GLYNT_Actor_Hooks::Get();
    GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
    const GLYNT_Core_Data_GameRules& rxRules = rxData.GetCurrentGameRules();

    // The rule receives a plain snapshot taken before the blow, so it can decide without reaching
    // into the game's objects.
    GLYNT_HumanRules::DamageInputs xInputs;
    xInputs.fHealth = GetHealth();
    xInputs.iTeam = GetTeam();
    xInputs.bLocalPlayerEntity = IsLocalPlayerEntity();
    xInputs.bCampaign = GLYNT_GameContext::GetIsCampaign();
    xInputs.iDifficulty = static_cast<s32>(rxData.GetDifficulty());
    xInputs.bRulesGodMode = rxRules.m_bGodModeAllowed != 0;
    xInputs.bGodModeVariable = rxData.GetGodMode();
    xInputs.bGodFriendsVariable = rxData.GetGodFriends();
    xInputs.bHasAI = GetAISystem() != nullptr;
    // A human without AI gets factor 1, which leaves the damage unscaled by this input.
    xInputs.fAIDamageFactor = GetAISystem() ? GetAISystem()->GetDamageFactor() : 1.0f;
    xInputs.bInConversation = rxHooks.pfnIsInConversation && rxHooks.pfnIsInConversation(GetGuid());
    xInputs.bFriendlyFire = rxRules.m_bFriendlyFire != 0;
    const GLYNT_ServerEntity_Actor* pxAttacker = FindActor(rxRecord.m_uAttacker);
    const GLYNT_ServerEntity_Human* pxAttackerHuman = FindHuman(rxRecord.m_uAttacker);
    // Tells a real attacker from a missing one. With no attacker the next input is true as well,
    // since null differs from this human, so the two have to be read together.
    xInputs.bAttackerIsActor = pxAttacker != nullptr;
    xInputs.bAttackerIsOther = pxAttacker != this;
    xInputs.iAttackerTeam = pxAttacker ? pxAttacker->GetTeam() : 0;
    xInputs.bAttackerIsLocalPlayer = pxAttackerHuman && pxAttackerHuman->IsLocalPlayerEntity();

    const GLYNT_HumanRules::DamageOutcome xOutcome = GLYNT_HumanRules::ApplyDamageRule(rxRecord, xInputs);
    // Must stay ahead of the return below, or an ignored friendly blow would cause no reaction.
    if (xOutcome.bRaiseReaction)
        RaiseAlertLevel(MAX_REACTION_LEVEL);
    // Read before the base class applies the damage, so OnDied learns whether the human was
    // mounted when the blow struck.
    const bool bMounted = IsMountedState(m_uActionState);
    if (!xOutcome.bApply)
        return;
    // A hit starts the fidget wait again. An ignored blow has already returned and does not.
    ResetSignalTimer();

    const GLYNT_DamageRecord& rxR = xOutcome.xRecord;
    // A body can still take damage in the base class, but it must not die a second time: without
    // this, each further blow would report another kill.
    const bool bWasAlive = GetHealth() > 0.0f;
    GLYNT_ServerEntity_Actor::ApplyDamage(rxR);
    if (!bWasAlive)
        return;
    const u32 uRegion = GLYNT_HitLocationToRegion(rxR.m_iHitLocation);
    if (GetHealth() <= 0.0f)
    {
        // A fatal blow is reported by the kill event in OnDied and skips the hit event below.
        OnDied(rxR, bMounted);
        return;
    }
    // Reports hits that the victim survives, and just those from a human with a server inventory,
    // because the event names the weapon in hand.
    if (pxAttackerHuman && pxAttackerHuman->GetServerInventory() && rxHooks.pfnHitEvent)
        rxHooks.pfnHitEvent(rxR.m_uAttacker, GetGuid(), uRegion, rxR.m_uDamageType,
                            pxAttackerHuman->GetCurrentWeaponType(), rxR.m_fAmount);
}

void GLYNT_ServerEntity_Human::OnDied(const GLYNT_DamageRecord& rxR, bool bMounted)
{
    const GLYNT_ActorHooks& rxHooks = GLYNT_Actor_Hooks::Get();
    // Marks the victim's place as a spawn danger outside the campaign, if the game has set the
    // hook.
    if (!GLYNT_GameContext::GetIsCampaign() && rxHooks.pfnMarkSpawnDanger)
        rxHooks.pfnMarkSpawnDanger(GetGuid());

    GLYNT_ServerEntity_Actor* pxAttacker = FindActor(rxR.m_uAttacker);
    GLYNT_ServerEntity_Human* pxAttackerHuman = FindHuman(rxR.m_uAttacker);
    // A death with no known attacker fails this test and is treated like a kill by an enemy.
    if (pxAttacker && pxAttacker->GetTeam() == GetTeam())
    {
        AlertFriends(true, pxAttacker);
    }
    else
    {
        // Friends hear of it first; the killer, if human, then gets the low level 1, which can't
        // lower a stronger reaction already waiting.
        AlertFriends(false, pxAttacker);
        if (pxAttackerHuman)
            pxAttackerHuman->RaiseAlertLevel(1);
    }

    const u32 uRegion = GLYNT_HitLocationToRegion(rxR.m_iHitLocation);
    u32 uWeapon = rxR.m_uWeaponType;
    // The marker from Kill is resolved here, so events carry a weapon type. An attacker that is
    // not human gives 0.
    if (uWeapon == KILL_WEAPON)
        uWeapon = pxAttackerHuman ? pxAttackerHuman->GetCurrentWeaponType() : 0u;
    if (rxHooks.pfnFragEvent)
        rxHooks.pfnFragEvent(rxR.m_uAttacker, GetGuid(), uRegion, rxR.m_uDamageType, uWeapon);
    if (rxHooks.pfnObjectiveKill)
        rxHooks.pfnObjectiveKill(rxR.m_uAttacker, GetGuid());

    // Points from the origin of the blow towards the human, the way the body is pushed. The fall
    // choice and the hit reaction both use it.
    Tevra_Vector_3 xFromBlow = Tevra_ServerEntity_PhysicalObject::GetPosition() - rxR.m_xOrigin;
    if (xFromBlow.Normalise() == 0.0f)
        xFromBlow = HorizontalColumn(GetOrientation(), 2); // a blow from inside: as if from behind
    GLYNT_ActorAI* pxAI = GetAISystem();

    // Special states come before the mounted test. Turret kind 2 also counts as mounted, so
    // testing that first would give it the general death and lose its own.
    if (m_uActionState == ACTION_HELICOPTER)
        m_uActionState = ACTION_DEATH_HELICOPTER;
    else if (m_uActionState == ACTION_TURRET_2)
        m_uActionState = ACTION_DEATH_TURRET_2;
    else if (m_uActionState == ACTION_40)
        m_uActionState = ACTION_DEATH_FROM_40;
    else if (bMounted)
    {
        // Both branches end in the same action state, as SendHitReaction sets it too. The first
        // also sends a forced shove of severity 2.
        if (GetTeam() == GLYNT_TEAM_MILITIA && IsFlaggedByAIChain())
            SendHitReaction(1, ACTION_DEATH_NO_ROOM, rxR.m_iHitLocation, xFromBlow, 2);
        else
            m_uActionState = ACTION_DEATH_NO_ROOM;
    }
    else
    {
        u32 uSeverity = 0;
        Tevra_Vector_3 xDirection;
        // The AI's wishes come in order: a set reaction, then a set animation, and failing both a
        // fall chosen from the blow.
        if (pxAI && pxAI->GetDeathReaction(uSeverity, xDirection))
        {
            SendHitReaction(1, ACTION_DEATH_NO_ROOM, 4, xDirection, uSeverity);
        }
        else if (pxAI && pxAI->GetDeathAnimation() != 0)
        {
            // The action state is left alone here; clients get the animation's number in a message
            // instead.
            SendDeathAnimation(pxAI->GetDeathAnimation());
        }
        else
        {
            // A value of NUM_POSTURES or more means the AI asks for no posture, and the present
            // one stays.
            if (pxAI && pxAI->GetDeathPosture() < NUM_POSTURES)
                m_uPosture = pxAI->GetDeathPosture();
            const u32 uFall = ChooseFallState(xFromBlow);
            if (rxR.m_uDamageType == GLYNT_DAMAGE_TYPE_EXPLOSION)
            {
                // Grades the throw by damage: 9 gives severity 3, 10 and 29 give 4, and 30 gives
                // 5. SendHitReaction then caps it at MAX_SEVERITY.
                const u32 uSeverity = rxR.m_fAmount < 10.0f ? 3u : (rxR.m_fAmount < 30.0f ? 4u : 5u);
                // Flag 0 means neither forced nor guaranteed: if the message is lost, the fall
                // state still reaches clients in the update record.
                SendHitReaction(0, uFall, rxR.m_iHitLocation, xFromBlow, uSeverity);
            }
            else
            {
                m_uActionState = uFall;
            }
        }
    }
    // The bound is inclusive: an explosion of 30 counts as big, one of 29.5 does not. Other damage
    // types never do.
    const bool bBigBlast = rxR.m_uDamageType == GLYNT_DAMAGE_TYPE_EXPLOSION &&
                           rxR.m_fAmount >= static_cast<f32>(DYING_FLAG_EXPLOSION_AMOUNT);
    // Comes last, once posture and fall have been chosen.
    RequestDyingState(bBigBlast ? 0u : 1u);
}

// Friends of the dead within 10 m: 4 when an enemy killed it, 3 when a friend did.
void GLYNT_ServerEntity_Human::AlertFriends(bool bFriendlyKill, const GLYNT_ServerEntity_Actor* /*pxKiller*/)
{
    // Distances run between feet positions on both sides, so a crouching friend is not measured
    // differently from a standing one.
    const Tevra_Vector_3 xHere = Tevra_ServerEntity_PhysicalObject::GetPosition();
    const s32 iTeam = GetTeam();
    for (Tevra_HashedList<GLYNT_ServerEntity_Human>::Iterator xIterator(&s_xServerHumans.GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        GLYNT_ServerEntity_Human* pxHuman = xIterator.GetCurrent();
        // The victim is skipped, as are the dead and other teams. Team numbers must be equal;
        // being merely not hostile isn't enough.
        if (pxHuman == this || pxHuman->GetHealth() <= 0.0f || pxHuman->GetTeam() != iTeam)
            continue;
        const Tevra_Vector_3 xOffset = pxHuman->Tevra_ServerEntity_PhysicalObject::GetPosition() - xHere;
        // Compares squares, and a friend at exactly the limit is not alerted. The friend sends the
        // level to clients in its own UpdateReactions.
        if (xOffset.MagnitudeSquared() < FRIEND_ALERT_DISTANCE * FRIEND_ALERT_DISTANCE)
            pxHuman->RaiseAlertLevel(bFriendlyKill ? 3u : 4u);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Human::ChooseFallState
//   The probe of a direction is the box around the origin and the corners of a 1.1 x 1.75 rectangle along the
//   fall, at the feet and 0.6 higher; it must fit 0.1 or 0.2 above the human's position.
// ---------------------------------------------------------------------------------------------------------------
u32 GLYNT_ServerEntity_Human::ChooseFallState(const Tevra_Vector_3& xFromBlow) const
{
    const Tevra_Vector_3 xForward = HorizontalColumn(GetOrientation(), 2);
    // The rule decides which directions to try and calls back to ask whether one fits. A lambda
    // without captures can pass as a plain function, so the human travels as the user pointer. The
    // const_cast serves that pointer type alone: the callback casts back to const.
    return GLYNT_HumanRules::ChooseFallState(
        xForward, xFromBlow,
        [](u32 uDirection, void* pUser) {
            return static_cast<const GLYNT_ServerEntity_Human*>(pUser)->FallProbeFits(uDirection);
        },
        const_cast<GLYNT_ServerEntity_Human*>(this));
}

bool GLYNT_ServerEntity_Human::FallProbeFits(u32 uDirection) const
{
    const Tevra_Matrix& rxOrientation = GetOrientation();
    const Tevra_Vector_3 xRight = HorizontalColumn(rxOrientation, 0);
    const Tevra_Vector_3 xForward = HorizontalColumn(rxOrientation, 2);
    Tevra_Vector_3 xAlong;
    switch (uDirection)
    {
    case GLYNT_HumanRules::FALL_LEFT:
        // Left is the right column turned round, and backward below is the forward column turned
        // round, so two columns cover four directions.
        xAlong = xRight * -1.0f;
        break;
    case GLYNT_HumanRules::FALL_RIGHT:
        xAlong = xRight;
        break;
    case GLYNT_HumanRules::FALL_FORWARD:
        xAlong = xForward;
        break;
    default:
        xAlong = xForward * -1.0f;
        break;
    }
    // Relies on the numbering: the two sideways falls must come before FALL_FORWARD. A sideways
    // body is as wide as the forward axis, a forward or backward one as the right axis.
    const Tevra_Vector_3 xAcross = (uDirection < GLYNT_HumanRules::FALL_FORWARD) ? xForward : xRight;
    Tevra_Vector_3 xMin, xMax; // start with the origin
    // The bits of u pick a corner: 1 the side, 2 the far end, 4 the raised layer. So u = 6 is the
    // negative side at full length, raised by FALL_DROP.
    for (u32 u = 0; u < 8; ++u)
    {
        Tevra_Vector_3 xPoint = xAcross * ((u & 1) ? FALL_HALF_WIDTH : -FALL_HALF_WIDTH) +
                                xAlong * ((u & 2) ? FALL_LENGTH : 0.0f);
        if (u & 4)
            xPoint.y -= FALL_DROP; // y points down: 0.6 higher
        xMin = Tevra_Vector_3(std::min(xMin.x, xPoint.x), std::min(xMin.y, xPoint.y), std::min(xMin.z, xPoint.z));
        xMax = Tevra_Vector_3(std::max(xMax.x, xPoint.x), std::max(xMax.y, xPoint.y), std::max(xMax.z, xPoint.z));
    }
    // The box follows the world's axes, so a slanting fall needs more room than the body fills. At
    // 45 degrees the 1.1 by 1.75 rectangle spans about 2.02 both ways.
    Tevra_Collision_Box xProbe(xMin.x, xMax.x, xMin.y, xMax.y, xMin.z, xMax.z);
    const Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock();
    // The human stands inside the space being probed, so its own block's number goes along with
    // the query.
    const s32 iOwnBlock = pxBlock ? pxBlock->GetID() : Tevra_Dynamic_Object::NO_ID;
    const Tevra_Vector_3 xPosition = Tevra_ServerEntity_PhysicalObject::GetPosition();
    for (f32 fLift : {0.1f, 0.2f})
    {
        // Subtracting from y lifts the probe off the ground it would otherwise touch. Fitting at
        // either height is enough, and the lower one is tried first.
        if (Tevra_Dynamics_System::CanPlaceCollisionObjectAt(xPosition - Tevra_Vector_3(0.0f, fLift, 0.0f), &xProbe,
                                                             iOwnBlock))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// Messages to the client halves
// ---------------------------------------------------------------------------------------------------------------
namespace
{
void SendToClientHalves(Tevra_Guid uFrom, u16 uClassification, u16 uMessageId, const u8* pData, u32 uSize,
                        bool bGuaranteed)
{
    // Without a message the send is dropped silently, even one meant to be guaranteed; callers are
    // not told.
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, uSize, uClassification);
    if (!pxMessage)
        return;
    u8* pOut = static_cast<u8*>(pxMessage->GetData());
    // The bytes are copied into the message, so callers can pass a buffer from their own stack.
    for (u32 u = 0; u < uSize; ++u)
        pOut[u] = pData[u];
    pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
    // The address names the client entities in general; the sender's guid says which human the
    // message is about.
    pxMessage->SetFrom(uFrom);
    pxMessage->SetGuaranteed(bGuaranteed);
    Tevra_Network::SendToServer(pxMessage, true, true);
}
} // namespace

void GLYNT_ServerEntity_Human::SendHitReaction(u8 uFlag, u32 uActionState, s32 iHitLocation,
                                               const Tevra_Vector_3& xDirection, u32 uSeverity)
{
    // Comes before the rules check, so the state changes even where the game rules switch the
    // shove message off.
    SetActionRequest(uActionState);
    if (!GLYNT_Core_Data::Get().GetCurrentGameRules().m_bOptionFlag24)
        return;
    GLYNT_ShoveRecord xShove;
    // Locations outside the table become the "none" value, so a record with an odd hit location
    // can still be sent.
    xShove.m_iHitLocation =
        iHitLocation >= 0 && iHitLocation < GLYNT_NUM_HIT_LOCATIONS ? iHitLocation : GLYNT_HIT_LOCATION_NONE;
    xShove.m_iSeverity = static_cast<s32>(std::min(uSeverity, MAX_SEVERITY));
    xShove.m_bForce = uFlag != 0;
    xShove.m_xDirection = xDirection;
    // Covers callers whose direction has no length, such as one supplied by the AI; it falls back
    // to forward, as OnDied does.
    if (xShove.m_xDirection.Normalise() == 0.0f)
        xShove.m_xDirection = HorizontalColumn(GetOrientation(), 2);
    u8 auData[GLYNT_ShoveRecord::SIZE] = {};
    // The buffer has the full record's size, but just uSize bytes are sent, which is fewer in the
    // compressed form.
    u32 uSize = GLYNT_ShoveRecord::SIZE;
    if (GLYNT_Message_Compression::IsEnabled())
    {
        xShove.WriteCompressed(auData);
        uSize = GLYNT_ShoveRecord::COMPRESSED_SIZE;
    }
    else
    {
        Tevra_RecordWriter xWriter(auData, sizeof(auData));
        xShove.Write(xWriter);
    }
    // One flag does two jobs: it marks the shove as forced and asks for guaranteed delivery.
    SendToClientHalves(GetGuid(), GetClassification(), GLYNT_MSG_HUMAN_HIT_REACTION, auData, uSize, uFlag != 0);
}

void GLYNT_ServerEntity_Human::SendDeathAnimation(u32 uValue)
{
    // Kept as well as sent: WriteHumanCreateData hands it to clients that create this human after
    // the message went out.
    m_uDeathAnimation = uValue;
    u8 auData[4];
    Tevra_RecordWriter xWriter(auData, sizeof(auData));
    xWriter.WriteU32(uValue);
    SendToClientHalves(GetGuid(), GetClassification(), GLYNT_MSG_HUMAN_DEATH_ANIMATION, auData, sizeof(auData), true);
}

void GLYNT_ServerEntity_Human::SendSignal(u32 uValue, u32 uKind, u32 uAILevel, f32 fAIStrength, bool bFlag,
                                          Tevra_Guid uGuid)
{
    // The server's AI hears the signal directly, whether or not the message reaches a client.
    // Callers have to ask CanSignal first, as this method doesn't.
    if (GLYNT_ActorAI* pxAI = GetAISystem())
        pxAI->OnSignal(uAILevel, fAIStrength);
    GLYNT_SignalRecord xSignal;
    xSignal.m_uDialogueID = uValue;
    xSignal.m_uKind = uKind;
    xSignal.m_uOption = bFlag ? 1 : 0;
    xSignal.m_uRequester = uGuid;
    u8 auData[GLYNT_SignalRecord::SIZE];
    Tevra_RecordWriter xWriter(auData, sizeof(auData));
    xSignal.Write(xWriter);
    SendToClientHalves(GetGuid(), GetClassification(), GLYNT_MSG_HUMAN_SIGNAL, auData, sizeof(auData), false);
    // Starts a new wait, which also holds back the next fidget.
    ResetSignalTimer();
}

void GLYNT_ServerEntity_Human::SendSignalOfKind(u32 uValue, u32 uKind)
{
    if (!CanSignal())
        return;
    // Kinds differ in what the AI is told: 0 gives level 2 at strength 2, 1 gives level 1 at
    // strength 2, and 2 and 3 give zero for both. An unknown kind sends nothing.
    switch (uKind)
    {
    case 0:
        SendSignal(uValue, 0, 2, 2.0f, true, TEVRA_GUID_UNREGISTERED);
        break;
    case 1:
        SendSignal(uValue, 1, 1, 2.0f, false, TEVRA_GUID_UNREGISTERED);
        break;
    case 2:
    case 3:
        SendSignal(uValue, uKind, 0, 0.0f, false, TEVRA_GUID_UNREGISTERED);
        break;
    default:
        TEVRA_FAIL("Unknown signal kind");
        break;
    }
}

void GLYNT_ServerEntity_Human::SendScriptedSignal(u32 uValue, u32 uAILevel, f32 fAIStrength, bool bFlag,
                                                  Tevra_Guid uGuid)
{
    if (CanSignal())
        SendSignal(uValue, 6, uAILevel, fAIStrength, bFlag, uGuid);
}

// ---------------------------------------------------------------------------------------------------------------
// Reactions
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Human::UpdateReactions()
{
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    m_fReactionCountdown -= fFrameTime;
    m_fCloseEnemyTime += fFrameTime;
    if (m_fReactionCountdown < 0.0f)
    {
        // The scans walk the whole list of humans, so they run when the countdown ends and not on
        // each frame.
        CheckOutnumbered();
        // This time restarts when a close enemy is found. Until then the check repeats at each
        // countdown.
        if (m_fCloseEnemyTime > CLOSE_ENEMY_CHECK_SECONDS)
            CheckCloseEnemies();
        // A random value of 0.5 gives 0.15 seconds. The random part keeps humans from scanning in
        // step.
        m_fReactionCountdown = (Tevra_Random::GetFloat() + 1.0f) * 0.1f;
    }
    // A dead human still sends the top level, which ApplyDamage can raise with the fatal blow.
    // Lower levels are not sent for the dead.
    if (m_uReactionLevel == 0 || (GetHealth() <= 0.0f && m_uReactionLevel != MAX_REACTION_LEVEL))
        return;
    u8 auData[4];
    Tevra_RecordWriter xWriter(auData, sizeof(auData));
    xWriter.WriteU32(m_uReactionLevel);
    SendToClientHalves(GetGuid(), GetClassification(), GLYNT_MSG_HUMAN_REACTION_LEVEL, auData, sizeof(auData), false);
    // Cleared after sending, so each message carries the strongest level since the one before.
    m_uReactionLevel = 0;
}

void GLYNT_ServerEntity_Human::CheckOutnumbered()
{
    const s32 iTeam = GetTeam();
    u32 uCount = 0;
    for (Tevra_HashedList<GLYNT_ServerEntity_Human>::Iterator xIterator(&s_xServerHumans.GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        GLYNT_ServerEntity_Human* pxHuman = xIterator.GetCurrent();
        // Players are not counted, whatever they aim at, because the test below needs the target
        // held in an NPC's AI inventory.
        if (pxHuman == this || pxHuman->GetClassification() != GLYNTEntityClass_NPC || pxHuman->GetHealth() <= 0.0f ||
            !GLYNT_Teams::AreHostile(iTeam, pxHuman->GetTeam()))
            continue;
        const GLYNT_ActorInventory* pxInventory = pxHuman->GetAIInventory();
        if (pxInventory && pxInventory->GetTargetGuid() == GetGuid())
            ++uCount;
    }
    // Raises this human's own level, unlike CheckCloseEnemies, which alarms the others.
    if (uCount >= OUTNUMBERED_COUNT)
        RaiseAlertLevel(3);
}

void GLYNT_ServerEntity_Human::CheckCloseEnemies()
{
    const Tevra_Vector_3 xHere = Tevra_ServerEntity_PhysicalObject::GetPosition();
    const s32 iTeam = GetTeam();
    for (Tevra_HashedList<GLYNT_ServerEntity_Human>::Iterator xIterator(&s_xServerHumans.GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        GLYNT_ServerEntity_Human* pxHuman = xIterator.GetCurrent();
        if (pxHuman == this || pxHuman->GetHealth() <= 0.0f || !GLYNT_Teams::AreHostile(iTeam, pxHuman->GetTeam()))
            continue;
        const Tevra_Vector_3 xOffset = pxHuman->Tevra_ServerEntity_PhysicalObject::GetPosition() - xHere;
        if (xOffset.MagnitudeSquared() < CLOSE_ENEMY_DISTANCE * CLOSE_ENEMY_DISTANCE)
        {
            // The enemy is the one alarmed, not this human. The loop goes on, so several enemies
            // in range can react to one check.
            pxHuman->RaiseAlertLevel(5);
            m_fCloseEnemyTime = 0.0f;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Human::Update
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Human::Update()
{
    // An inactive human runs just the base update: its fidget, rest and reaction timers stand
    // still.
    if (!IsActive())
    {
        GLYNT_ServerEntity_Actor::Update();
        return;
    }
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    // Weapon action bits and states 8 and 9 last one frame unless UpdateWeaponAction sets them
    // again below. For the dead they stay cleared.
    m_uWeaponAction &= ~WEAPON_ACTION_MASK;
    if (m_uActionState == ACTION_WEAPON_ACTION_8 || m_uActionState == ACTION_WEAPON_ACTION_9)
        m_uActionState = ACTION_NONE;
    // UpdateWeaponAction uses the server inventory without a test of its own, so this check must
    // stand before it.
    if (GetHealth() > 0.0f && GetServerInventory())
        UpdateWeaponAction();
    // Follows the weapon action, because a human using an item must not count as still. UpdateRest
    // comes after and leaves a fidget or gesture alone.
    UpdateStillAndFidget(fFrameTime);
    UpdateRest(fFrameTime);
    GLYNT_ServerEntity_Actor::Update();
    UpdateReactions();
}

void GLYNT_ServerEntity_Human::UpdateWeaponAction()
{
    const GLYNT_InventoryTimers xTimers = GetServerInventory()->GetTimers();
    const u32 uWeapon = GetCurrentWeaponType();
    u32 uCode = 0;
    // Reloading wins over the syringe, and the syringe over other actions. Action values 0 to 6
    // become codes 1 to 7, so value 3 gives 4; code 0 means no action.
    if (xTimers.m_bReloading)
        uCode = 1;
    else if (xTimers.m_bUsing && uWeapon == WEAPON_SYRINGE)
        uCode = 7;
    else if (xTimers.m_bAction && xTimers.m_iActionValue >= 0 && xTimers.m_iActionValue <= 6)
        uCode = static_cast<u32>(xTimers.m_iActionValue) + 1;
    m_uWeaponAction = (m_uWeaponAction & ~WEAPON_ACTION_MASK) | uCode;
    // Values 8 and 9 lie outside the codes above and are shown through the action state instead.
    if (xTimers.m_bAction && xTimers.m_iActionValue == 8)
        m_uActionState = ACTION_WEAPON_ACTION_8;
    else if (xTimers.m_bAction && xTimers.m_iActionValue == 9)
        m_uActionState = ACTION_WEAPON_ACTION_9;
    // Stands last, so using an item replaces states 8 and 9. The syringe is left out because code
    // 7 can show it. When the use ends, the state returns to none.
    if (xTimers.m_bUsing && uWeapon != WEAPON_SYRINGE)
        m_uActionState = ACTION_USING_ITEM;
    else if (m_uActionState == ACTION_USING_ITEM)
        m_uActionState = ACTION_NONE;
}

// The still time ends the gestures; a human that stands still long enough fidgets for a moment.
void GLYNT_ServerEntity_Human::UpdateStillAndFidget(f32 fFrameTime)
{
    if (m_fStillTime > 0.0f)
    {
        // Moving sets the time to 0, and the subtraction then takes it below 0, so the same lines
        // that end a gesture on time also end it early.
        if (!IsStill())
            m_fStillTime = 0.0f;
        m_fStillTime -= fFrameTime;
        if (m_fStillTime < 0.0f)
        {
            if (m_uActionState == ACTION_GESTURE_A || m_uActionState == ACTION_GESTURE_B)
                m_uActionState = ACTION_NONE;
            // Back to exactly 0, so the test below lets the fidget part run in this same frame.
            m_fStillTime = 0.0f;
        }
    }
    if (m_fStillTime != 0.0f)
        return;
    // A fidget that has begun is let through even when the human moves, so that it can run to its
    // end below.
    if (!IsStill() && m_uActionState != ACTION_FIDGET)
    {
        ResetSignalTimer();
        return;
    }
    if (m_uActionState == ACTION_NONE)
    {
        m_fSignalTimer -= fFrameTime;
        if (m_fSignalTimer < 0.0f)
            m_uActionState = ACTION_FIDGET;
    }
    else if (m_uActionState == ACTION_FIDGET)
    {
        // The timer runs on below zero to measure the fidget. Begun at -0.01 with frames of 0.05
        // seconds, it reads -0.21 after the fourth and ends there.
        if (m_fSignalTimer < 0.0f)
        {
            m_fSignalTimer -= fFrameTime;
            if (m_fSignalTimer < -0.2f)
            {
                ResetSignalTimer();
                m_uActionState = ACTION_NONE;
            }
        }
        else
        {
            // The timer is back above zero, so a hit or a signal has reset it during the fidget;
            // the fidget stops at once.
            m_uActionState = ACTION_NONE;
        }
    }
    else
    {
        ResetSignalTimer();
    }
}

// A body left to itself off the ground (no drive, hardly moving, touching no ground this frame or the last)
// gathers rest time; players then show the off-the-ground state. A player standing on the floor stays in state 0,
// where his body turns to follow his aim.
void GLYNT_ServerEntity_Human::UpdateRest(f32 fFrameTime)
{
    // Other states own the action state, so this step leaves them alone and starts the rest time
    // afresh.
    if (m_uActionState != ACTION_NONE && m_uActionState != ACTION_OFF_THE_GROUND)
    {
        m_fRestTime = 0.0f;
        return;
    }
    const Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock();
    const bool bAtRest =
        pxBlock && pxBlock->GetDriveVelocity().MagnitudeSquared() == 0.0f &&
        pxBlock->GetVelocity().MagnitudeSquared() < REST_SPEED_SQUARED &&
        !pxBlock->HasFlag(static_cast<u16>(Tevra_Dynamic_Object::FLAG_ON_GROUND | Tevra_Dynamic_Object::FLAG_WAS_ON_GROUND));
    // Postures other than standing gather time at a fifth of the rate: one second crouching adds
    // 0.2, so the same limit takes five times as long.
    if (bAtRest)
        m_fRestTime += fFrameTime * (m_uPosture == POSTURE_STANDING ? 1.0f : 0.2f);
    else
        m_fRestTime = 0.0f;
    // NPCs gather the time but keep their state. For the others it is chosen anew here, so the
    // first frame of movement brings back state 0.
    if (GetClassification() != GLYNTEntityClass_NPC)
        m_uActionState = m_fRestTime > REST_TIME_FOR_STILL ? ACTION_OFF_THE_GROUND : ACTION_NONE;
}

// ---------------------------------------------------------------------------------------------------------------
// Update record and create data
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_Human::FillHumanUpdate(u8* pRecord, u32 uSize) const
{
    // A buffer that is missing or too short is refused before anything is written to it.
    if (!TEVRA_VERIFY(pRecord && uSize >= GLYNT_HumanUpdateRecord::SIZE, "Update record too small"))
        return false;
    GLYNT_HumanUpdateRecord xRecord;
    Tevra_Euler_3 xAngles;
    xAngles.SetFromMatrix(GetOrientation());
    const f32 fMaxHealth = GetMaxHealth();
    xRecord.m_uPhysicalObjectWord = 0;
    xRecord.m_uActorBits = GetUpdateBits();
    // Sends the feet position, not the eye point that this class's GetPosition gives.
    xRecord.m_xPosition = Tevra_ServerEntity_PhysicalObject::GetPosition();
    xRecord.m_fYaw = xAngles.y;
    xRecord.m_fPitch = xAngles.x;
    // A maximum of 0 gives 0 instead of a division by zero. Maximum health can change under a
    // living human, so 120 health against a maximum of 100 is sent as 1.
    xRecord.m_fHealthFraction = fMaxHealth > 0.0f ? std::clamp(GetHealth() / fMaxHealth, 0.0f, 1.0f) : 0.0f;
    xRecord.m_uPosture = m_uPosture;
    xRecord.m_uAimFlag = m_uAimFlag & 1u;
    xRecord.m_uWeaponType = GetCurrentWeaponType();
    xRecord.m_uActionState = m_uActionState;
    xRecord.m_uWeaponAction = m_uWeaponAction & WEAPON_ACTION_MASK;
    // The writer is limited to the record's size even if the caller's buffer is longer, and an
    // overrun comes back as false.
    Tevra_RecordWriter xWriter(pRecord, GLYNT_HumanUpdateRecord::SIZE);
    xRecord.Write(xWriter);
    return !xWriter.Failed();
}

void GLYNT_ServerEntity_Human::WriteHumanCreateData(Tevra_RecordWriter& rxWriter) const
{
    // Carries what a client needs when it first creates this human: its seat, its looks and a
    // death animation already chosen.
    GLYNT_HumanCreateRecord xRecord;
    xRecord.m_uVehicle = GetVehicleAttachedTo();
    xRecord.m_iSkin = static_cast<s32>(m_uSkin);
    xRecord.m_iHelmetType = static_cast<s32>(m_uCreateWord);
    xRecord.m_uDeathAnimation = m_uDeathAnimation;
    xRecord.Write(rxWriter);
}
