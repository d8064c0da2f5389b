/*
 * Runs the server half of a player, from joining or loading through damage, pickups and respawns
 * to saving. Update first advances the state machine held in m_pxPlayerState, then the checks for
 * falling, air, areas and noise. Damage enters through ApplyDamage and goes to the armour or, once
 * that is spent, to the body's health. m_iCampaignSpawnState ties creation to placement: joining,
 * loading and destruction set it, and Respawn reads it to choose where the player goes. Squad,
 * tasks and events are reached through hooks that may be null.
 */
#include "Game/Independent/Entity/PhysicalObject/Actor/Human/Player/GLYNT_ServerEntity_Player.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"
#include "Game/Independent/Damage/GLYNT_Damage_System.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Entity/PhysicalObject/Actor/Human/Player/GLYNT_ClientUpdateMessage_Player.h"
#include "Game/Independent/Entity/PhysicalObject/Actor/Human/Player/GLYNT_PlayerStateRecord.h"
#include "Game/Independent/Entity/PhysicalObject/Actor/Human/Player/GLYNT_ServerPlayer_Hooks.h"
#include "Game/Independent/Dynamics/GLYNT_BoundingBox_System.h"
#include "Game/Independent/Entity/Controller/GLYNT_ControllerEntity_Messages.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_ServerEntity_HoverCam.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Game/Independent/Rules/GLYNT_InternetPlay.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Game/Independent/Inventory/GLYNT_Inventory_Messages.h"
#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Game/Independent/Multiplayer/GLYNT_Multiplayer_SpawnSystem.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Network/GLYNT_Server.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_PosAndOriInterpolator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr s32 SKILL_MEDIC = 0;
// How loud each game material is underfoot.
constexpr f32 FLOOR_NOISE[GLYNT_ServerEntity_Player::NUM_FLOOR_MATERIALS] = {
    0.3f, 0.2f, 0.4f, 0.1f, 0.7f, 0.2f, 0.5f, 0.5f, 0.1f, 0.1f, 0.4f, 0.5f, 0.6f, 0.7f, 0.5f, 0.6f,
};
// Pickup kinds.
enum : s32
{
    PICKUP_HEALTH = 0,
    PICKUP_AMMO = 1,
    // PickUp treats the two flag kinds alike; its iFlagTeam argument decides whose flag it is.
    PICKUP_FLAG_A = 2,
    PICKUP_FLAG_B = 3,
    PICKUP_BALL = 4,
    PICKUP_TAG = 5,
    PICKUP_KEYCARD = 6,
    PICKUP_WEAPON = 7,
    PICKUP_INTEL = 8,
    PICKUP_NONE_9 = 9,
    PICKUP_ARMOUR = 10,
    PICKUP_NONE_11 = 11,
};

// Limits a value to 0..1, so -0.2 gives 0 and 1.7 gives 1. NaN fails both comparisons and comes
// back unchanged.
f32 Clamp01(f32 fValue)
{
    return fValue < 0.0f ? 0.0f : (fValue > 1.0f ? 1.0f : fValue);
}

const GLYNT_ServerPlayerHooks& Hooks()
{
    return GLYNT_ServerPlayer_Hooks::Get();
}

// Does nothing while the hook is unset, so pickups work without a listener.
void RaiseEvent(Tevra_Guid uPlayer, eGLYNT_PlayerEvent eEvent)
{
    if (Hooks().pfnPlayerEvent)
        Hooks().pfnPlayerEvent(uPlayer, eEvent);
}

// Lets an object take damage for the length of one call, whatever its flag said before.
class DamageableForCall
{
public:
    // Remembers the flag as it was, then forces it on. The destructor puts it back on every way
    // out of the scope, so an early return cannot leave the player open to damage.
    explicit DamageableForCall(Tevra_ServerEntity_PhysicalObject& rxObject)
        : m_rxObject(rxObject), m_bWas(rxObject.IsDamageable())
    {
        m_rxObject.SetDamageable(true);
    }
    ~DamageableForCall() { m_rxObject.SetDamageable(m_bWas); }
    // Copying is barred because each copy would write the flag back at its own end, perhaps over a
    // later change.
    DamageableForCall(const DamageableForCall&) = delete;
    DamageableForCall& operator=(const DamageableForCall&) = delete;

private:
    // Held by reference, so the object must outlive this guard.
    Tevra_ServerEntity_PhysicalObject& m_rxObject;
    bool m_bWas;
};
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------------------------------------------

GLYNT_ServerEntity_Player::GLYNT_ServerEntity_Player(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_Player), GLYNT_ServerEntity_Human(uGuid, GLYNTEntityClass_Player)
{
    // This only states the range. CreateFromJoin and CreateFromLevel test the same rule beforehand
    // and return null for a bad GUID.
    TEVRA_ASSERT(GLYNT_HumanRules::IsPlayerGuid(uGuid), "A player's GUID lies in 1000..99999");
    m_pxPlayerState = new GLYNT_PlayerState_Server(this);
}

// The hover camera is a separate entity known only by its GUID, so it is looked up again here; it
// may already be gone, and then only the state machine is freed.
GLYNT_ServerEntity_Player::~GLYNT_ServerEntity_Player()
{
    if (Tevra_Entity_Server* pxCamera = Tevra_Entity_System::FindServerEntity(m_uHoverCamera))
        pxCamera->Destroy();
    delete m_pxPlayerState;
    m_pxPlayerState = nullptr;
}

// Builds a player for a joining client. A GUID out of range, or one that already has a player,
// gives null, so the caller must test the result. CAMPAIGN_JOINED makes the first campaign Respawn
// use the co-operative start places and lets the checkpoint save follow it.
GLYNT_ServerEntity_Player* GLYNT_ServerEntity_Player::CreateFromJoin(Tevra_Guid uGuid,
                                                                      const GLYNT_PlayerStateInfo& rxJoin)
{
    if (!GLYNT_HumanRules::IsPlayerGuid(uGuid) || FindPlayer(uGuid))
    {
        TEVRA_FAIL("Failed to create player");
        return nullptr;
    }
    GLYNT_ServerEntity_Player* pxPlayer = TEVRA_NEW GLYNT_ServerEntity_Player(uGuid);
    pxPlayer->m_pxPlayerState->SetStateInfo(rxJoin, uGuid);
    pxPlayer->SetLoadoutFromInfo(rxJoin.m_xPlayerInfo);
    pxPlayer->m_iCampaignSpawnState = CAMPAIGN_JOINED;
    return pxPlayer;
}

// Narrows the link lookup to this class. dynamic_cast of null is null, so a missing entity and one
// of another type give the same answer.
GLYNT_ServerEntity_Player* GLYNT_ServerEntity_Player::FindPlayer(Tevra_Guid uGuid)
{
    return dynamic_cast<GLYNT_ServerEntity_Player*>(GLYNT_ServerPlayerLink::Find(uGuid));
}

// Null when there is no inventory or it is of another class, so callers test it first. PickUp
// relies on CanPickUp having done so.
GLYNT_ServerInventory_System* GLYNT_ServerEntity_Player::GetInventory() const
{
    return dynamic_cast<GLYNT_ServerInventory_System*>(GetServerInventory());
}

bool GLYNT_ServerEntity_Player::OnLevelRestart()
{
    // Only asks for the state. Health, position and loadout are left alone here; Respawn is what
    // resets them.
    m_pxPlayerState->RequestState(GLYNT_PLAYERSTATE_STARTING, 0);
    return true;
}

// The DIED mark makes a later campaign Respawn ask for REQUEST_GIVEN_POSITION instead of a
// first-start place.
void GLYNT_ServerEntity_Player::OnDestroyed()
{
    m_iCampaignSpawnState = CAMPAIGN_DIED;
    GLYNT_ServerEntity_Human::OnDestroyed();
}

void GLYNT_ServerEntity_Player::RequestDyingState(u32 uFlag)
{
    m_pxPlayerState->RequestState(GLYNT_PLAYERSTATE_DYING, static_cast<s32>(uFlag));
}

// Under multiplayer rules the team comes from the player state, otherwise from the human base
// class. The rules are read on each call, so a change of rules changes the answer at once.
s32 GLYNT_ServerEntity_Player::GetTeam() const
{
    if (GLYNT_GetCurrentGameRules().m_bMultiplayerRules && m_pxPlayerState)
        return m_pxPlayerState->GetTeam();
    return GLYNT_ServerEntity_Human::GetTeam();
}

s32 GLYNT_ServerEntity_Player::GetPlayerSkill() const
{
    return m_pxPlayerState->GetStateInfo().m_xPlayerInfo.GetSkill();
}

Tevra_Vector_3 GLYNT_ServerEntity_Player::GetNetworkPosition() const
{
    return Tevra_ServerEntity_PhysicalObject::GetPosition();
}

bool GLYNT_ServerEntity_Player::GetExplosionTargetPoint(Tevra_Vector_3& rxPoint) const
{
    GetPosition(rxPoint);
    return true;
}

// The forward axis is the third column of the orientation matrix: an identity matrix gives (0, 0,
// 1).
Tevra_Vector_3 GLYNT_ServerEntity_Player::GetFacing() const
{
    const Tevra_Matrix& rxOrientation = GetOrientation();
    return Tevra_Vector_3(rxOrientation.Get(0, 2), rxOrientation.Get(1, 2), rxOrientation.Get(2, 2));
}

// Writes zero and returns false, so a caller that ignores the result still reads a defined vector.
bool GLYNT_ServerEntity_Player::GetVelocity(Tevra_Vector_3& rxVelocity) const
{
    rxVelocity = Tevra_Vector_3(0.0f, 0.0f, 0.0f);
    return false;
}

// An exact (0, 0, 0) stands for not placed yet. The test has no tolerance, so a tiny offset on one
// axis already counts as placed.
bool GLYNT_ServerEntity_Player::IsPlaced() const
{
    const Tevra_Vector_3 xPosition = Tevra_ServerEntity_PhysicalObject::GetPosition();
    return !(xPosition.x == 0.0f && xPosition.y == 0.0f && xPosition.z == 0.0f);
}

void GLYNT_ServerEntity_Player::CountShot(bool bEnemyHit)
{
    ++m_uShots;
    if (bEnemyHit)
        ++m_uEnemyHits;
}

void GLYNT_ServerEntity_Player::RaiseVisibility(f32 fNoise, f32 fFlash)
{
    m_xVisibility.RaiseNoise(fNoise);
    m_xVisibility.RaiseFlash(fFlash);
}

// Sends a notice to the player's own client. If that client is not ready nothing is sent and the
// caller is not told, so no caller may count on arrival. The data is copied into the message,
// which lets callers pass buffers from their own stack.
void GLYNT_ServerEntity_Player::SendToOwningClient(u16 uMessageId, const u8* pData, u32 uSize)
{
    if (!IsOwningClientReady(GetGuid()))
        return;
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, uSize, GetClassification());
    if (!TEVRA_VERIFY(pxMessage, "Failed to create message"))
        return;
    // Notices without data (health raised, ammunition refilled) have no body to fill.
    if (uSize > 0)
    {
        u8* pDestination = static_cast<u8*>(pxMessage->GetData());
        for (u32 u = 0; u < uSize; ++u)
            pDestination[u] = pData[u];
    }
    pxMessage->SetTo(TEVRA_GUID_PLAYER);
    pxMessage->SetFrom(GetGuid());
    Tevra_Network::SendToServer(pxMessage, true, true);
}

// ---------------------------------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------------------------------

bool GLYNT_ServerEntity_Player::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "Empty message."))
        return false;
    // The relay gets the message first, and one that it takes is finished with, so the switch sees
    // only the rest. Below, true means handled and includes messages refused by a sender check,
    // which therefore do not go on to the base classes.
    if (GLYNT_ServerPlayerLink::RelayToOwningClient(pxMessage, GetGuid()))
        return true;
    const Tevra_Message& rxMessage = *pxMessage;
    switch (rxMessage.GetMessageId())
    {
    case TEVRA_MSG_CLIENTUPDATE:
        // While the hover camera is being steered, a movement command goes to the camera instead
        // of the body. If any of these conditions fails, the command moves the player as usual.
        if (m_bHoverCameraMode && m_uHoverCamera != TEVRA_GUID_UNREGISTERED && MayCommand(rxMessage) &&
            SteerHoverCamera(rxMessage))
            return true;
        return GLYNT_ServerEntity_NetworkFPSPlayer::HandleMessage(pxMessage);
    case TEVRA_MSG_PLAYER_UPDATEPACKAGE:
        // Movement: the command layer takes it only from the player's own machine.
        return GLYNT_ServerEntity_NetworkFPSPlayer::HandleMessage(pxMessage);
    case GLYNT_MSG_INVENTORY_ATTACK_MESSAGE:
    case GLYNT_MSG_INVENTORY_SPECIAL_ATTACK:
    case GLYNT_MSG_INVENTORY_USE_STOP:
        if (Tevra_Network_SenderCheck::MaySpeakFor(rxMessage, GetGuid()))
            m_pxPlayerState->HandleMessage(pxMessage);
        return GLYNT_ServerEntity_Human::HandleMessage(pxMessage);
    case GLYNT_MSG_PLAYER_STATEREQ:
    case GLYNT_MSG_PLAYER_RESPAWNACK:
    case GLYNT_MSG_PLAYER_SPAWNPARAMSREQ:
    case GLYNT_MSG_PLAYER_DROPFLAGREQ:
        m_pxPlayerState->HandleMessage(pxMessage);
        return true;
    case GLYNT_MSG_ACTION_COMMAND:
        // An order to the player's squad, only from the player's own machine.
        if (!Tevra_Network_SenderCheck::Check(rxMessage, GetGuid()))
            return true;
        // A missing hook and a hook that answers false are treated alike: the order is refused,
        // and the message still counts as handled.
        if (!Hooks().pfnSquadCommand || !Hooks().pfnSquadCommand(GetGuid(), rxMessage))
            Tevra_Network_SenderCheck::Refuse(rxMessage, "Player without squad");
        return true;
    case GLYNT_MSG_NIGHT_VISION:
    {
        if (!Tevra_Network_SenderCheck::Check(rxMessage, GetGuid()))
            return true;
        Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize());
        const u8 uValue = xReader.ReadU8();
        if (xReader.Failed())
        {
            Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid message size.");
            return true;
        }
        // Only bit 0 counts, so 3 switches the flag on and 2 switches it off. Respawn sends the
        // flag back as bit 2 of its second 16-bit word, and the save record keeps it with the
        // other flags.
        m_uFlags = (uValue & 1u) ? (m_uFlags | FLAG_CLIENT) : (m_uFlags & ~FLAG_CLIENT);
        return true;
    }
    case GLYNT_MSG_HUMAN_FOOTSTEP:
    {
        if (!Tevra_Network_SenderCheck::Check(rxMessage, GetGuid()))
            return true;
        Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize());
        const u8 uMaterial = xReader.ReadU8();
        if (xReader.Failed())
        {
            Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid message size.");
            return true;
        }
        // The noise table has sixteen materials: another value keeps the last good one.
        if (uMaterial >= NUM_FLOOR_MATERIALS)
        {
            Tevra_Network_SenderCheck::Refuse(rxMessage, "Player walking on an invalid Material type");
            return true;
        }
        // UpdateNoise uses this as its index into FLOOR_NOISE, which is why the range is checked
        // before it is stored.
        m_iFloorMaterial = uMaterial;
        return true;
    }
    default:
        return GLYNT_ServerEntity_Human::HandleMessage(pxMessage);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Damage, falling and health
// ---------------------------------------------------------------------------------------------------------------

void GLYNT_ServerEntity_Player::ApplyDamage(const GLYNT_DamageRecord& rxRecord)
{
    // Only a playing player can be harmed: spawn protection, dying, the time between lives and the rule states
    // outside play spare body and armour alike. The player's own out-of-play death (type 5) always lands.
    if (rxRecord.m_uDamageType == GLYNT_DAMAGE_TYPE_IMPACT)
    {
        // The guard opens the player to this one hit and restores the flag when the block ends.
        // Armour that is left still takes the hit first, which is why ApplyStateProperties calls
        // the human class directly when it has to kill.
        DamageableForCall xOpen(*this);
        ApplyPlayerDamage(rxRecord);
        return;
    }
    if (IsDamageable())
        ApplyPlayerDamage(rxRecord);
}

void GLYNT_ServerEntity_Player::ApplyPlayerDamage(const GLYNT_DamageRecord& rxRecord)
{
    if (m_fArmour > 0.0f)
        DamageArmour(rxRecord);
    else
        GLYNT_ServerEntity_Human::ApplyDamage(rxRecord);
    // Health is read after the hit has landed, so only a survivor is shocked and pushed.
    if (GetHealth() > 0.0f && rxRecord.m_uDamageType == GLYNT_DAMAGE_TYPE_FIXED_HIT)
    {
        SendToOwningClient(GLYNT_MSG_PLAYER_EXPLOSIONSHOCK, nullptr, 0);
        const Tevra_Vector_3 xHere = Tevra_ServerEntity_PhysicalObject::GetPosition();
        f32 fX = xHere.x - rxRecord.m_xOrigin.x;
        f32 fZ = xHere.z - rxRecord.m_xOrigin.z;
        const f32 fLength = std::sqrt(fX * fX + fZ * fZ);
        // The push runs along the horizontal line from the hit's origin to the player, scaled to
        // length one: a difference of (3, 4) has length 5 and gives (0.6, 0.8). A hit from
        // straight above or below has length 0, and skipping the division then leaves (0, 0)
        // instead of NaN.
        if (fLength > 0.0f)
        {
            fX /= fLength;
            fZ /= fLength;
        }
        // Three floats: the x and z direction, then the strength. UpdateFalling fills the same
        // layout with no direction.
        u8 auData[12];
        Tevra_RecordWriter xWriter(auData, sizeof(auData));
        xWriter.WriteF32(fX);
        xWriter.WriteF32(fZ);
        xWriter.WriteF32(0.5f);
        SendToOwningClient(GLYNT_MSG_PLAYER_PUSH, auData, sizeof(auData));
    }
}

// Takes a hit off the armour. The amount is scaled by difficulty or body region, then by the
// weapon's factor, and is dropped altogether when friendly fire is off and the attacker is a
// friend. What remains costs a hundredth of armour per point, so 30 points take 0.3.
void GLYNT_ServerEntity_Player::DamageArmour(const GLYNT_DamageRecord& rxRecord)
{
    f32 fAmount = rxRecord.m_fAmount;
    const u32 uType = rxRecord.m_uDamageType;
    // A local campaign player takes the profile's difficulty factor instead of the body region's.
    const bool bLocalCampaign = GLYNT_GameContext::GetIsCampaign() && IsLocalPlayerEntity();
    if (bLocalCampaign)
    {
        // These types keep their amount whatever the difficulty. UpdateFalling uses 0 and
        // UpdateAir uses 4, so falls and drowning cost a local campaign player the same armour at
        // each setting.
        const bool bFixed = uType == 0 || uType == 4 || uType == 5 || uType == 7 || uType == 8 || uType == 9 ||
                            uType == 10;
        if (!bFixed)
            fAmount *= GLYNT_HumanRules::GetDifficultyFactor(static_cast<s32>(GLYNT_Core_Data::Get().GetDifficulty()));
    }
    else
    {
        fAmount *= GLYNT_GetRegionDamageFactor(GLYNT_HitLocationToRegion(rxRecord.m_iHitLocation));
    }
    const GLYNT_ServerEntity_Actor* pxAttacker = GLYNT_ServerEntity_Actor::FindActor(rxRecord.m_uAttacker);
    if (uType == GLYNT_DAMAGE_TYPE_BULLET || uType == GLYNT_DAMAGE_TYPE_ARMOUR_BULLET || uType == GLYNT_DAMAGE_TYPE_KNIFE)
    {
        // Without the attacker (gone since it fired) the weapon counts at its full factor.
        if (pxAttacker)
        {
            // Local means a GUID in the player range that belongs to machine 0, so other actors do
            // not count as local even when this machine runs them.
            const bool bAttackerLocal = GLYNT_HumanRules::IsPlayerGuid(rxRecord.m_uAttacker) &&
                                        Tevra_Network::FindMachineOfPlayer(rxRecord.m_uAttacker, true) == 0;
            // Picks which weapon factor applies: 1 by default, 0 when a local player hits someone
            // who is not local, 2 for a militia attacker. The first match wins, so a local
            // attacker on the militia team who hits a remote player still gets 0.
            u32 uKind = 1;
            if (bAttackerLocal && !IsLocalPlayerEntity())
                uKind = 0;
            else if (pxAttacker->GetTeam() == GLYNT_TEAM_MILITIA)
                uKind = 2;
            fAmount *= GLYNT_GetWeaponDamageFactor(static_cast<GLYNT_Weapon_Type>(rxRecord.m_uWeaponType), uKind);
        }
    }
    // Only another actor that can still be found and is on a friendly team is let off. Damage a
    // player does to itself goes through, and so does damage whose attacker is gone.
    if (!GLYNT_GetCurrentGameRules().m_bFriendlyFire && pxAttacker && pxAttacker != this &&
        GLYNT_Teams::AreFriendly(pxAttacker->GetTeam(), GetTeam()))
        return;
    // No lower limit is applied. Zero or less counts as spent, and FillPlayerUpdate clamps the
    // value before it is sent.
    m_fArmour -= fAmount * 0.01f;
}

// Harm is done at landing but judged by the speed of the last frame in the air, since the body's
// own speed may be gone once it touches the ground. The remembered speed is cleared as soon as it
// is read, so later frames on the ground do no further harm.
void GLYNT_ServerEntity_Player::UpdateFalling(bool bOnGround, f32 fVerticalSpeed)
{
    if (!bOnGround)
    {
        m_fPreviousVerticalSpeed = fVerticalSpeed;
        return;
    }
    const f32 fSpeed = m_fPreviousVerticalSpeed;
    m_fPreviousVerticalSpeed = 0.0f;
    // Update sets this flag during a ride; the first ground contact afterwards uses it up and is
    // forgiven.
    if (m_uFlags & FLAG_IGNORE_LANDING)
    {
        m_uFlags &= ~FLAG_IGNORE_LANDING;
        return;
    }
    // Written as a negated test so that a NaN speed returns here as well as a slow one.
    if (!(fSpeed >= FALL_DAMAGE_SPEED))
        return;
    if (!TEVRA_VERIFY(GetHealth() > 0.0f, "Shouldn't be updating falling if we're already dead"))
        return;
    // Damage grows in a straight line above the threshold speed and stops at full scale. The 1.01
    // makes a full-scale fall exceed the maximum health: with a maximum of 100 it gives 101, and
    // half way up the scale 50.5.
    const f32 fDamage = Clamp01((fSpeed - FALL_DAMAGE_SPEED) * FALL_DAMAGE_SCALE) * GetMaxHealth() * 1.01f;
    GLYNT_DamageRecord xRecord;
    xRecord.m_fAmount = fDamage;
    xRecord.m_uDamageType = 0;
    // Naming the player as its own attacker also gets the damage past the friendly-fire test in
    // DamageArmour.
    xRecord.m_uAttacker = GetGuid();
    xRecord.m_xOrigin = Tevra_ServerEntity_PhysicalObject::GetPosition();
    ApplyDamage(xRecord);
    if (!GLYNT_GameContext::GetIsCampaign() && GetHealth() > 0.0f)
    {
        u8 auData[12];
        Tevra_RecordWriter xWriter(auData, sizeof(auData));
        xWriter.WriteF32(0.0f);
        xWriter.WriteF32(0.0f);
        // 0.010526316 is 1/95, so damage from 5 to 100 maps to a push from 0.3 to 1.0: 52.5 gives
        // 0.5 * 0.7 + 0.3 = 0.65. Lighter landings stay at 0.3.
        xWriter.WriteF32(Clamp01((fDamage - 5.0f) * 0.010526316f) * 0.7f + 0.3f);
        SendToOwningClient(GLYNT_MSG_PLAYER_PUSH, auData, sizeof(auData));
    }
}

// Health can only go up through here: an equal, lower or NaN value returns at once. The client
// gets at most one notice a frame, even if health is raised several times in it.
void GLYNT_ServerEntity_Player::RaiseHealth(f32 fHealth)
{
    if (!(fHealth > GetHealth()))
        return;
    SetHealth(fHealth);
    const u32 uFrame = GLYNT_Entity_System::GetFrameCounter();
    if (uFrame == m_uLastHealthFrame)
        return;
    m_uLastHealthFrame = uFrame;
    SendToOwningClient(GLYNT_MSG_PLAYER_HEALTHRAISED, nullptr, 0);
}

// The result tells PickUp whether the kit was taken. That covers a medic who stores it, whose
// health stays as it was and for whom no health event is raised. False means that health was
// already full.
bool GLYNT_ServerEntity_Player::RestoreHealth()
{
    const f32 fMax = GetMaxHealth();
    if (GetHealth() >= fMax)
        return false;
    // A medic in a network game keeps the kit for his patients while he has room for it.
    GLYNT_ServerInventory_System* pxInventory = GetInventory();
    if (!GLYNT_GameContext::GetIsCampaign() && GetPlayerSkill() == SKILL_MEDIC && pxInventory &&
        pxInventory->TakeMedipack())
        return true;
    SetHealth(fMax);
    RaiseEvent(GetGuid(), GLYNT_PLAYER_EVENT_HEALTH);
    return true;
}

// Refills from the loadout in the player state, then sends the whole inventory and not just the
// difference, so the client needs no knowledge of what it had before.
void GLYNT_ServerEntity_Player::RefillAmmo()
{
    GLYNT_ServerInventory_System* pxInventory = GetInventory();
    if (!pxInventory)
        return;
    pxInventory->RefillFromLoadout(&m_pxPlayerState->GetStateInfo().m_xPlayerInfo);
    u8 auSnapshot[512];
    // A size of 0 is treated as a failed snapshot. The server keeps the refill, but no reset goes
    // to the client.
    const u32 uSize = pxInventory->WriteSnapshot(auSnapshot, sizeof(auSnapshot));
    if (TEVRA_VERIFY(uSize > 0, "Failed to create message."))
        SendToOwningClient(GLYNT_MSG_INVENTORY_RESET, auSnapshot, uSize);
    if (GLYNT_GameContext::GetIsCampaign())
        SendToOwningClient(GLYNT_MSG_PLAYER_SOUND_8055, nullptr, 0);
}

// Puts a new inventory in place of the old one, so nothing carried before survives unless it is
// read in afterwards, as ReadChunkBuffer does with the actor record.
void GLYNT_ServerEntity_Player::SetLoadoutFromInfo(const GLYNT_PlayerInfo& rxInfo)
{
    GLYNT_ServerInventory_System* pxInventory = new GLYNT_ServerInventory_System(GetGuid());
    pxInventory->FillSilentlyFromLoadout(&rxInfo);
    // The first weapon choice held is drawn.
    for (u32 uChoice = 0; uChoice < 3; ++uChoice)
    {
        const s32 iWeapon = rxInfo.GetWeapon(uChoice);
        // A choice that is no real weapon, or that the fill did not provide, is passed over: with
        // the first missing and the second held, the second is drawn. If none of the three is
        // held, no weapon is selected here.
        if (GLYNT_IsRealWeapon(iWeapon) && pxInventory->GetCount(GLYNT_INVENTORY_WEAPON, iWeapon) > 0)
        {
            pxInventory->SetCurrentWeapon(iWeapon);
            break;
        }
    }
    SetServerInventory(pxInventory);
}

// If eCurrent is not a real weapon, the one chosen by SetLoadoutFromInfo stays in hand.
void GLYNT_ServerEntity_Player::SetLoadout(GLYNT_Weapon_Type eCurrent)
{
    SetLoadoutFromInfo(m_pxPlayerState->GetStateInfo().m_xPlayerInfo);
    if (GLYNT_ServerInventory_System* pxInventory = GetInventory())
        if (GLYNT_IsRealWeapon(eCurrent))
            pxInventory->SetCurrentWeapon(eCurrent);
}

// On false rxSnapshot is left untouched; Respawn then reports an inventory size of 0.
bool GLYNT_ServerEntity_Player::GetInventorySnapshot(GLYNT_InventorySnapshot& rxSnapshot) const
{
    const GLYNT_ServerInventory_System* pxInventory = GetInventory();
    if (!pxInventory)
        return false;
    pxInventory->FillSnapshot(rxSnapshot);
    return true;
}

// Update counts the shock down by the frame time, so a strength of 0.5 lasts two seconds. The
// longer time is kept, so a weak blast cannot cut short a strong one.
void GLYNT_ServerEntity_Player::ApplyExplosionShock(f32 fStrength)
{
    if (4.0f * fStrength > m_fExplosionShock)
        m_fExplosionShock = 4.0f * fStrength;
}

// ---------------------------------------------------------------------------------------------------------------
// The state machine's operations
// ---------------------------------------------------------------------------------------------------------------

void GLYNT_ServerEntity_Player::ApplyStateProperties(const GLYNT_PlayerStateProperties& rxProperties)
{
    // A player taken out of play while dying with health left dies now.
    if (rxProperties.m_bOutOfPlay && rxProperties.m_bDying && GetHealth() > 0.0f)
    {
        GLYNT_DamageRecord xRecord;
        // One point more than the health left, so that the hit is enough. The origin is moved one
        // unit above the player, since y grows downwards.
        xRecord.m_fAmount = GetHealth() + 1.0f;
        xRecord.m_uDamageType = GLYNT_DAMAGE_TYPE_IMPACT;
        xRecord.m_uAttacker = GetGuid();
        xRecord.m_xOrigin = Tevra_ServerEntity_PhysicalObject::GetPosition();
        xRecord.m_xOrigin.y -= 1.0f;
        // Straight to the body: armour does not keep a player out of play alive.
        DamageableForCall xOpen(*this);
        GLYNT_ServerEntity_Human::ApplyDamage(xRecord);
    }
    if (rxProperties.m_bDropsItems)
    {
        // The rules' drop-on-death options: health, then ammunition (both off in every mode so far).
        const bool bInventory = GetInventory() != nullptr;
        const GLYNT_Core_Data_GameRules& rxRules = GLYNT_GetCurrentGameRules();
        m_pxPlayerState->DropOnDeath(bInventory && rxRules.m_bOptionFlag31, bInventory && rxRules.m_bOptionFlag32);
    }
    // Health is set only on the change into or out of play, so applying the same state twice does
    // not heal. The first call has no earlier properties to compare with and skips this. A
    // CAMPAIGN_PLACED player, which is what Respawn makes of a restored one, keeps the health it
    // was loaded with.
    if (m_iCampaignSpawnState != CAMPAIGN_PLACED && m_bPropertiesApplied)
    {
        if (rxProperties.m_bInPlay && !m_xCurrentProperties.m_bInPlay)
            SetHealth(GetMaxHealth());
        else if (rxProperties.m_bOutOfPlay && !m_xCurrentProperties.m_bOutOfPlay)
            SetHealth(0.0f);
    }
    // This is the flag that ApplyDamage tests before it lets ordinary damage through.
    SetDamageable(rxProperties.m_bPlaying);
    // Between lives the body leaves the world; in it, a dead body no longer blocks the living.
    if (Tevra_Dynamic_Object* pxBody = GetDynamicsBlock())
    {
        // The body flags come after the health changes above because one of them depends on
        // health: set earlier, a player entering play would be judged by the health of its last
        // life.
        pxBody->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED, rxProperties.m_bBetweenLives);
        if (!rxProperties.m_bBetweenLives)
            pxBody->SetFlag(Tevra_Dynamic_Object::FLAG_IGNORE_DYNAMIC, GetHealth() <= 0.0f);
    }
    // Stored last, since the comparisons above need the previous set.
    m_xCurrentProperties = rxProperties;
    m_bPropertiesApplied = true;
}

// Moves the player to a start place and changes nothing else: health, armour and loadout stay. The
// place goes into local copies first, so if none is found (a result other than 0) the player
// remains where it is.
void GLYNT_ServerEntity_Player::PlaceAtStartPosition()
{
    Tevra_Vector_3 xPosition = Tevra_ServerEntity_PhysicalObject::GetPosition();
    Tevra_Matrix xOrientation = GetOrientation();
    const s32 iRequest = GLYNT_Multiplayer_SpawnSystem::REQUEST_PLACE_AT_START;
    if (GLYNT_Multiplayer_SpawnSystem::GetSpawnPosition(iRequest, xPosition, xOrientation, GetGuid()) == 0)
    {
        SetPosition(xPosition);
        SetOrientation(xOrientation);
    }
}

// Places the player, resets it for a new life and, for a non-zero message id, builds the message
// that reports it, which the caller must then send. Null alone does not mean failure, since it
// also comes back when no message was asked for or the network is down. riSpawnError tells them
// apart, but it is not written when the target is negative, so the caller should set it
// beforehand.
Tevra_Message* GLYNT_ServerEntity_Player::Respawn(s32 iTarget, s32& riSpawnError, u16 uMessageId,
                                                  Tevra_Guid uDestination)
{
    Tevra_Vector_3 xPosition = Tevra_ServerEntity_PhysicalObject::GetPosition();
    Tevra_Matrix xOrientation = GetOrientation();
    const bool bCampaign = !GLYNT_GetCurrentGameRules().m_bMultiplayerRules;
    // Kept because the state changes below, and the checkpoint save has to recognise a first
    // placement.
    const s32 iPreviousCampaignState = m_iCampaignSpawnState;
    if (bCampaign)
    {
        // Campaign rules replace the caller's target. Joined players get a fixed place by GUID,
        // restored ones stay where the save put them, and the rest go to a given position.
        switch (m_iCampaignSpawnState)
        {
        case CAMPAIGN_JOINED:
            if (GetGuid() == 1000)
                iTarget = GLYNT_Multiplayer_SpawnSystem::REQUEST_COOP_FIRST_START;
            else if (GetGuid() == 1001)
                iTarget = GLYNT_Multiplayer_SpawnSystem::REQUEST_COOP_SECOND_START;
            else
            {
                TEVRA_FAIL("More than two players in coop?");
                iTarget = GLYNT_Multiplayer_SpawnSystem::REQUEST_RANDOM_START;
            }
            break;
        case CAMPAIGN_RESTORED:
            m_iCampaignSpawnState = CAMPAIGN_PLACED;
            // A negative target skips the whole reset below, which would otherwise overwrite the
            // loaded health, air and inventory.
            iTarget = -1;
            break;
        case CAMPAIGN_NEW:
        case CAMPAIGN_SPAWNED:
        case CAMPAIGN_PLACED:
        case CAMPAIGN_DIED:
            iTarget = GLYNT_Multiplayer_SpawnSystem::REQUEST_GIVEN_POSITION;
            break;
        default:
            break;
        }
    }
    if (iTarget >= 0)
    {
        const s32 iError = GLYNT_Multiplayer_SpawnSystem::GetSpawnPosition(iTarget, xPosition, xOrientation, GetGuid());
        if (iError != 0)
        {
            // Nothing has been changed yet at this point, so the player keeps its old place and
            // state and the respawn can be tried again.
            riSpawnError = iError;
            return nullptr;
        }
        riSpawnError = 0;
        SetPosition(xPosition);
        SetOrientation(xOrientation);
        SetHealth(GetMaxHealth());
        // A new life starts as the first did: the body armour whole again (the last one may have spent it).
        m_fArmour = 1.0f;
        m_fAir = 1.0f;
        m_fExplosionShock = 0.0f;
        // Otherwise the speed remembered from a death in mid-air would count at the first landing
        // of the new life.
        m_fPreviousVerticalSpeed = 0.0f;
        m_iMissionAreaState = 0;
        m_fMissionAreaTimer = 0.0f;
        SetVehicleAttachedTo(TEVRA_GUID_UNREGISTERED);
        SetLoadout(GLYNT_NUM_REAL_WEAPONS);
        m_pxPlayerState->EndCarriedItem();
        m_iCampaignSpawnState = CAMPAIGN_SPAWNED;
        m_iLeanAction = LEAN_ACTION_NONE;
        m_fLeanAmount = 0.0f;
        m_fLeanForward = 0.0f;
        SetLean(0.0f, 0.0f);
        // The command layer starts again from the placement (with internet play the commands move the body).
        if (IsInternetPlay())
            ResetInternetPlay();
    }
    // A campaign level is saved once its players have all been placed for the first time. Only the host's own
    // players take part: a campaign over the network is not saved this way.
    if (bCampaign && iPreviousCampaignState == CAMPAIGN_JOINED && m_iCampaignSpawnState == CAMPAIGN_SPAWNED)
    {
        if (Tevra_Network::IsExternalNetworkActive())
            TEVRA_FAIL("This quick save code won't work on network");
        else if (AreLocalPlayersSpawned())
            GLYNT_Server::RequestCheckpointSave();
    }
    // The respawn itself is complete by now; only the report is left out.
    if (uMessageId == 0 || !Tevra_Network::IsNetworkInitialised())
        return nullptr;

    GLYNT_InventorySnapshot xSnapshot;
    const u32 uSnapshot = GetInventorySnapshot(xSnapshot) ? xSnapshot.GetSize() : 0;
    // Twelve bytes of position, sixteen of quaternion and two 16-bit words make 32, followed by
    // the inventory snapshot. A change to the writes below must change this sum too.
    const u32 uSize = 12 + 16 + 4 + uSnapshot;
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, uSize, GetClassification());
    if (!pxMessage)
        return nullptr;
    u8* pData = static_cast<u8*>(pxMessage->GetData());
    Tevra_RecordWriter xWriter(pData, uSize);
    xWriter.WriteF32(xPosition.x);
    xWriter.WriteF32(xPosition.y);
    xWriter.WriteF32(xPosition.z);
    Tevra_Quat xQuat;
    xQuat.FromMatrix(xOrientation);
    xWriter.WriteF32(xQuat.x);
    xWriter.WriteF32(xQuat.y);
    xWriter.WriteF32(xQuat.z);
    xWriter.WriteF32(xQuat.w);
    xWriter.WriteU16(static_cast<u16>(uSnapshot));
    // Posture fills bits 0 and 1 and FLAG_CLIENT bit 2, so posture 1 with the flag set gives 5.
    xWriter.WriteU16(static_cast<u16>((GetPosture() & 3u) | ((m_uFlags & FLAG_CLIENT) ? 4u : 0u)));
    // The snapshot goes directly behind the writer's 32 bytes without passing through it. Its
    // failure is handed to the writer so that the one test below catches both kinds.
    if (uSnapshot && !xSnapshot.Write(pData + xWriter.GetPosition(), uSnapshot))
        xWriter.Fail();
    if (xWriter.Failed())
    {
        // A message that is not sent has to be freed here, or nobody would do so.
        Tevra_Network::FreeMessage(pxMessage);
        return nullptr;
    }
    pxMessage->SetTo(uDestination);
    pxMessage->SetFrom(GetGuid());
    pxMessage->SetGuaranteed(true);
    return pxMessage;
}

// Machine 0 is the host's own. A single player who is missing or not yet placed makes the answer
// false, as does a machine without players. With two local players joining, the first one's
// Respawn gets false and the second one's gets true, so the checkpoint is asked for only when both
// stand in the level.
bool GLYNT_ServerEntity_Player::AreLocalPlayersSpawned()
{
    if (!Tevra_Network::IsNetworkInitialised())
        return false;
    const u32 uCount = Tevra_Network::GetMachinePlayerCount(0);
    for (u32 u = 0; u < uCount; ++u)
    {
        const GLYNT_ServerEntity_Player* pxPlayer = FindPlayer(Tevra_Network::GetMachinePlayer(0, u));
        if (!pxPlayer || (pxPlayer->m_iCampaignSpawnState != CAMPAIGN_SPAWNED &&
                          pxPlayer->m_iCampaignSpawnState != CAMPAIGN_PLACED))
            return false;
    }
    return uCount > 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Pickups
// ---------------------------------------------------------------------------------------------------------------

bool GLYNT_ServerEntity_Player::CanPickUp(s32 /*iPickupKind*/) const
{
    // The inventory test also lets PickUp use GetInventory without a check of its own. The flag
    // delay holds back every kind of pickup while it runs, as the kind is not looked at.
    return GetHealth() > 0.0f && !IsDestroyPending() && GLYNT_GameContext::HasGameStarted() &&
           !GLYNT_GameContext::HasGameEnded() && GetInventory() &&
           m_pxPlayerState->GetStateInfo().m_fFlagPickupDelay <= 0.0f;
}

// Must be called before PickUp with PICKUP_WEAPON, which takes the type and rounds from these
// members and not from its arguments.
void GLYNT_ServerEntity_Player::SetPickupWeapon(GLYNT_Weapon_Type eType, u16 uRounds)
{
    m_ePickupWeapon = eType;
    m_uPickupRounds = uRounds;
}

// Returns whether the pickup was taken; on false it should stay in the world. The weapon and
// keycard kinds also depend on members that have to be set before the call.
bool GLYNT_ServerEntity_Player::PickUp(Tevra_Guid /*uPickup*/, s32 iPickupKind, s32 iFlagTeam, bool bDropped)
{
    if (!CanPickUp(iPickupKind))
        return false;
    GLYNT_PlayerStateInfo& rxInfo = m_pxPlayerState->GetStateInfo();
    switch (iPickupKind)
    {
    case PICKUP_HEALTH:
        return RestoreHealth();
    case PICKUP_AMMO:
        RaiseEvent(GetGuid(), GLYNT_PLAYER_EVENT_RUNNING_GAME);
        RefillAmmo();
        return true;
    case PICKUP_FLAG_A:
    case PICKUP_FLAG_B:
    {
        const s32 iTeam = GetTeam();
        // A player who is on neither multiplayer team can neither take a flag nor return one.
        if (iTeam != GLYNT_TEAM_MP_ALPHA && iTeam != GLYNT_TEAM_MP_BETA)
            return false;
        // Another team's flag is carried off, but only with empty hands, for which -1 stands. The
        // player's own flag is not carried: touching it raises the returned event if it was
        // dropped and does nothing if it is in its bay.
        if (iFlagTeam != iTeam)
        {
            if (rxInfo.m_iCarriedItem != -1)
                return false;
            m_pxPlayerState->SetCarriedItem(iPickupKind);
            RaiseEvent(GetGuid(), GLYNT_PLAYER_EVENT_FLAG_TAKEN);
            return true;
        }
        // The own team's flag, away from its bay, goes home.
        if (!bDropped)
            return false;
        RaiseEvent(GetGuid(), GLYNT_PLAYER_EVENT_FLAG_RETURNED);
        return true;
    }
    case PICKUP_BALL:
    case PICKUP_TAG:
        if (rxInfo.m_iCarriedItem != -1)
            return false;
        m_pxPlayerState->SetCarriedItem(iPickupKind);
        RaiseEvent(GetGuid(), iPickupKind == PICKUP_BALL ? GLYNT_PLAYER_EVENT_BALL_TAKEN : GLYNT_PLAYER_EVENT_TAG_TAKEN);
        return true;
    case PICKUP_KEYCARD:
        // The card comes from m_iPickupKeycard, since the arguments do not say which card it is.
        if (!m_xKeycards.AddKeycard(m_iPickupKeycard))
        {
            TEVRA_FAIL("Failed to pickup keycard, Are we already carrying 10?");
            return false;
        }
        RaiseEvent(GetGuid(), GLYNT_PLAYER_EVENT_KEYCARD);
        return true;
    case PICKUP_WEAPON:
    {
        GLYNT_ServerInventory_System* pxInventory = GetInventory();
        // The weapon already in hand is refused, as is a type that is no real weapon.
        if (!GLYNT_IsRealWeapon(m_ePickupWeapon) || m_ePickupWeapon == pxInventory->GetCurrentWeapon())
            return false;
        if (!pxInventory->AddWeapon(m_ePickupWeapon, -1, false))
            return false;
        // The client's swap of the pickup may now claim what it held.
        pxInventory->GrantPickup(m_ePickupWeapon, m_uPickupRounds);
        u8 auData[GLYNT_InventoryPickupWeaponRecord::SIZE];
        GLYNT_InventoryPickupWeaponRecord xRecord;
        xRecord.m_uType = static_cast<u32>(m_ePickupWeapon);
        xRecord.m_uRounds = m_uPickupRounds;
        Tevra_RecordWriter xWriter(auData, sizeof(auData));
        xRecord.Write(xWriter);
        // The client is told the same type and rounds that were granted above, so that its claim
        // can match the grant.
        SendToOwningClient(GLYNT_MSG_INVENTORY_PICKUP_WEAPON, auData, sizeof(auData));
        RaiseEvent(GetGuid(), GLYNT_PLAYER_EVENT_RUNNING_GAME);
        return true;
    }
    case PICKUP_ARMOUR:
        // The pickup is taken even when the armour is full; only the assignment is skipped then.
        if (m_fArmour < 1.0f)
            m_fArmour = 1.0f;
        RaiseEvent(GetGuid(), GLYNT_PLAYER_EVENT_ARMOUR);
        return true;
    case PICKUP_INTEL:
        // Without the player's intelligence the document stays where it lies.
        if (!Hooks().pfnAddIntelDocument || !Hooks().pfnAddIntelDocument(GetGuid()))
            return false;
        RaiseEvent(GetGuid(), GLYNT_PLAYER_EVENT_DOCUMENT);
        return true;
    // Known kinds that hold nothing are refused quietly; only a number outside the list reaches
    // the assertion below.
    case PICKUP_NONE_9:
    case PICKUP_NONE_11:
        return false;
    default:
        TEVRA_FAIL("Unhandled pickup type.");
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------------------------------------------

void GLYNT_ServerEntity_Player::Update()
{
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    // The state machine goes first, so a state it enters in this frame already governs the
    // falling, air and area checks that follow.
    m_pxPlayerState->Update(fFrameTime);
    Tevra_Dynamic_Object* pxBody = GetDynamicsBlock();
    // A dead body the commands moved falls on by itself.
    if (IsDead() && IsInternetPlay() && pxBody && !pxBody->HasFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED) &&
        pxBody->HasFlag(Tevra_Dynamic_Object::FLAG_EXCLUDE_FROM_MAIN_UPDATE))
        ApplyDeathStep();
    if (GetVehicleAttachedTo() != TEVRA_GUID_UNREGISTERED)
    {
        // Riding is not falling. The flag forgives the first landing after getting out, and the
        // zeroed speed and noise timer leave nothing over from before the ride.
        m_uFlags |= FLAG_IGNORE_LANDING;
        m_fPreviousVerticalSpeed = 0.0f;
        m_fNoiseTimer = 0.0f;
    }
    else if (pxBody && GetHealth() > 0.0f)
    {
        // Any one of the three flags counts as ground; only with all of them clear does
        // UpdateFalling go on recording the speed.
        const bool bOnGround = pxBody->HasFlag(Tevra_Dynamic_Object::FLAG_ON_GROUND) ||
                               pxBody->HasFlag(Tevra_Dynamic_Object::FLAG_WAS_ON_GROUND) ||
                               pxBody->HasFlag(Tevra_Dynamic_Object::FLAG_FLAT_GROUND);
        // y grows downwards: a fall is a positive vertical speed.
        UpdateFalling(bOnGround, pxBody->GetVelocity().y);
    }
    UpdateBodyTimers(fFrameTime);
    UpdateLean(fFrameTime);
    UpdateAir(fFrameTime);
    // The room test needs a collision query, so it is made only once in STAND_UP_FRAMES frames.
    if ((GLYNT_Entity_System::GetFrameCounter() % STAND_UP_FRAMES) == 0)
        StandUpIfRoom();
    UpdateMissionArea(fFrameTime);
    // The noise of running, from how far the body moved this frame.
    const Tevra_Vector_3 xHere = Tevra_ServerEntity_PhysicalObject::GetPosition();
    // Without the second test a frame of length 0 would divide by zero below.
    if (GetVehicleAttachedTo() == TEVRA_GUID_UNREGISTERED && fFrameTime > 0.0f)
    {
        const Tevra_Vector_3 xMove(xHere.x - m_xLastPosition.x, xHere.y - m_xLastPosition.y,
                                   xHere.z - m_xLastPosition.z);
        // Squared distance over squared time is squared speed, which saves a square root: 0.1
        // units in 0.02 seconds is 0.01 / 0.0004 = 25, or 5 units a second.
        UpdateNoise(fFrameTime, xMove.DotProduct(xMove) / (fFrameTime * fFrameTime));
    }
    // Stored during a ride as well, so the first frame on foot measures one frame's movement and
    // not the whole journey.
    m_xLastPosition = xHere;
    // The squad keeps track of where its leader is on the waypoint graph.
    if (m_uFlags & FLAG_REFRESH_WAYPOINT)
    {
        if (Hooks().pfnFindNearestWaypoint)
            m_iNearestWaypoint = Hooks().pfnFindNearestWaypoint(xHere, m_iNearestWaypoint);
        // Cleared with or without the hook, so a request does not stay pending when nothing can
        // answer it.
        m_uFlags &= ~FLAG_REFRESH_WAYPOINT;
    }
    if (Hooks().pfnUpdateSquad)
        Hooks().pfnUpdateSquad(GetGuid());
    m_fRunningTime += fFrameTime;
    m_fExplosionShock -= fFrameTime;
    if (m_fExplosionShock < 0.0f)
        m_fExplosionShock = 0.0f;
    m_xVisibility.Update(fFrameTime);
    if (Hooks().pfnUpdateTasks)
        Hooks().pfnUpdateTasks(GetGuid());
    if (GLYNT_ServerInventory_System* pxInventory = GetInventory())
        pxInventory->Update(fFrameTime);
    GLYNT_ServerEntity_Human::Update();
}

// Follows the body's gravity flag. Losing it starts the recovery, whose time counts only while
// gravity lasts and goes back to 0 when it is lost again, so NONE returns only after more than
// LEAN_RECOVERY_SECONDS without a break. An active lean is left to ProcessCommandActions.
void GLYNT_ServerEntity_Player::UpdateLean(f32 fFrameTime)
{
    const Tevra_Dynamic_Object* pxBody = GetDynamicsBlock();
    // A player without a body counts as one without gravity.
    const bool bGravity = pxBody && pxBody->HasFlag(Tevra_Dynamic_Object::FLAG_GRAVITY);
    if (m_iLeanAction == LEAN_ACTION_NONE || m_iLeanAction == LEAN_ACTION_RELEASED)
    {
        if (!bGravity)
        {
            m_iLeanAction = LEAN_ACTION_RECOVERING;
            m_fLeanRecoveryTime = 0.0f;
        }
    }
    else if (m_iLeanAction == LEAN_ACTION_RECOVERING)
    {
        if (bGravity)
        {
            m_fLeanRecoveryTime += fFrameTime;
            if (m_fLeanRecoveryTime > LEAN_RECOVERY_SECONDS)
                m_iLeanAction = LEAN_ACTION_NONE;
        }
        else
        {
            m_fLeanRecoveryTime = 0.0f;
        }
    }
}

void GLYNT_ServerEntity_Player::UpdateAir(f32 fFrameTime)
{
    // Only campaign water drowns, and only the living.
    if (!GLYNT_GameContext::GetIsCampaign() || !GLYNT_GlobalParameters::IsSeaEnabled() || GetHealth() <= 0.0f)
    {
        // Full breath is restored at once and not gradually, here and when the head comes up.
        m_fAir = 1.0f;
        return;
    }
    // y grows downwards: the depth of the feet below the surface, against the height of the head above them.
    static constexpr f32 HEAD_HEIGHT[NUM_POSTURES] = {1.55f, 1.0f, 0.5f};
    // Standing with the feet 1.6 under water covers the head at 1.55, while 1.5 leaves it out. In
    // posture 1 the same 1.5 is already deeper than 1.0 and uses up air.
    const f32 fDepth = Tevra_ServerEntity_PhysicalObject::GetPosition().y - GLYNT_GlobalParameters::GetSeaHeight();
    // A posture outside the table is treated as standing, which keeps the index in range.
    if (fDepth < HEAD_HEIGHT[GetPosture() < NUM_POSTURES ? GetPosture() : 0])
    {
        m_fAir = 1.0f;
        return;
    }
    m_fAir -= fFrameTime / AIR_SECONDS;
    if (m_fAir > 0.0f)
        return;
    // Held at 0 because the save record refuses air outside 0..1.
    m_fAir = 0.0f;
    GLYNT_DamageRecord xRecord;
    // More than the health left, but armour takes it first if there is any. At 100 health the 110
    // points are worth 1.1 armour before other factors, and since the air is still 0 the next
    // frame under water strikes again, this time at the body.
    xRecord.m_fAmount = GetHealth() + 10.0f;
    xRecord.m_uDamageType = 4;
    xRecord.m_uAttacker = GetGuid();
    xRecord.m_xOrigin = Tevra_ServerEntity_PhysicalObject::GetPosition();
    ApplyDamage(xRecord);
}

namespace
{
// State 0 inside, 1 outside (the timer runs), 2 out at once. True when the player has been out too long.
bool RunAreaTimer(s32 iState, f32& rfTimer, f32 fFrameTime)
{
    // Coming back inside forgets all the time spent outside.
    if (iState == 0)
    {
        rfTimer = 0.0f;
        return false;
    }
    if (iState == 1)
        rfTimer += fFrameTime;
    // Nothing here resets the timer, so once the answer is true it stays true on each frame until
    // the state returns to 0. State 2 gives true whatever the timer says.
    return rfTimer > GLYNT_ServerEntity_Player::MISSION_AREA_SECONDS || iState == 2;
}
} // namespace

void GLYNT_ServerEntity_Player::UpdateMissionArea(f32 fFrameTime)
{
    const GLYNT_ServerPlayerHooks& rxHooks = Hooks();
    // Both areas follow the same timer rule with a state and a time of their own. The hook's
    // second argument tells them apart: false for the mission area, true for the co-operative one.
    // It is called again on each frame the player stays out.
    if (RunAreaTimer(m_iMissionAreaState, m_fMissionAreaTimer, fFrameTime))
    {
        // A campaign fails its mission; elsewhere the player dies where it stands.
        if (GLYNT_GameContext::GetIsCampaign())
        {
            if (rxHooks.pfnMissionAreaFailed)
                rxHooks.pfnMissionAreaFailed(GetGuid(), false);
        }
        else if (GetHealth() > 0.0f)
        {
            GLYNT_DamageRecord xRecord;
            xRecord.m_fAmount = GetHealth() + 10.0f;
            xRecord.m_uDamageType = GLYNT_DAMAGE_TYPE_SELF;
            xRecord.m_uAttacker = GetGuid();
            xRecord.m_xOrigin = Tevra_ServerEntity_PhysicalObject::GetPosition();
            ApplyDamage(xRecord);
        }
    }
    // The co-operative area exists only in co-operative games.
    if (GLYNT_GameContext::GetGameTypeID() != GLYNT_GAME_TYPE_COOP)
    {
        // Cleared so that a later co-operative game does not begin with old time on it.
        m_fCoopMissionAreaTimer = 0.0f;
        return;
    }
    if (RunAreaTimer(m_iCoopMissionAreaState, m_fCoopMissionAreaTimer, fFrameTime) && rxHooks.pfnMissionAreaFailed)
        rxHooks.pfnMissionAreaFailed(GetGuid(), true);
}

void GLYNT_ServerEntity_Player::StandUpIfRoom()
{
    // A body squeezed into the lower standing box (after being freed from a vehicle) gets its full height back as
    // soon as it fits.
    Tevra_Dynamic_Object* pxBody = GetDynamicsBlock();
    Tevra_Collision_Object* pxLowBox = GLYNT_BoundingBox_System::GetBoundingBox(BOX_LOW_STANDING);
    Tevra_Collision_Object* pxStandingBox = GLYNT_BoundingBox_System::GetBoundingBox(BOX_STANDING);
    // Comparing against the low box leaves crouching and lying bodies alone: only a body in that
    // very box is enlarged.
    if (!pxBody || !pxLowBox || !pxStandingBox || pxBody->GetCollisionObject() != pxLowBox)
        return;
    if (Tevra_Dynamics_System::CanPlaceCollisionObjectAt(pxBody->GetPosition(), pxStandingBox, pxBody->GetID()))
        pxBody->SetCollisionObject(pxStandingBox);
}

void GLYNT_ServerEntity_Player::SetCoopMissionAreaState(s32 iState)
{
    // Zero is accepted in any game type, so the state can always be cleared; another value needs a
    // co-operative game.
    if (!TEVRA_VERIFY(iState == 0 || GLYNT_GameContext::GetGameTypeID() == GLYNT_GAME_TYPE_COOP, "Sanity check"))
        return;
    m_iCoopMissionAreaState = iState;
}

// Returned by value because the result may be a product that exists only here. If the vehicle
// cannot be found the player's own orientation is used, so the caller always gets a valid matrix.
Tevra_Matrix GLYNT_ServerEntity_Player::GetOverallOrientation() const
{
    const Tevra_Matrix& rxOwn = GetOrientation();
    if (m_uAttachedVehicle == TEVRA_GUID_UNREGISTERED)
        return rxOwn;
    const GLYNT_ServerEntity_PhysicalObject* pxVehicle = GLYNT_ServerEntity_PhysicalObject::FindEntity(m_uAttachedVehicle);
    if (!pxVehicle)
    {
        TEVRA_FAIL("Cannot find vehicle that player is attached to");
        return rxOwn;
    }
    // The player turns within the vehicle's frame.
    Tevra_Matrix xOverall;
    pxVehicle->GetOrientation().Multiply(rxOwn, xOverall);
    return xOverall;
}

GLYNT_PlayerTasks GLYNT_ServerEntity_Player::GetTasks() const
{
    GLYNT_PlayerTasks xTasks;
    if (Hooks().pfnGetTasks)
        Hooks().pfnGetTasks(GetGuid(), xTasks);
    // Without the hook this is the list as its constructor left it.
    return xTasks;
}

// The limits are squared speeds: above 9 is faster than 3 units a second, below 0.5 slower than
// about 0.71. Between them the timer keeps its value, so slowing down briefly makes no noise but
// does not start the interval afresh either.
void GLYNT_ServerEntity_Player::UpdateNoise(f32 fFrameTime, f32 fSpeedSquared)
{
    if (fSpeedSquared > 9.0f)
    {
        // The timer has to reach NOISE_INTERVAL first, so running makes a noise once per interval
        // and not on each frame.
        if (m_fNoiseTimer < NOISE_INTERVAL)
        {
            m_fNoiseTimer += fFrameTime;
            return;
        }
        m_fNoiseTimer = 0.0f;
        // A material outside the table, such as a negative one, falls back on entry 0.
        const s32 iMaterial = m_iFloorMaterial >= 0 && m_iFloorMaterial < NUM_FLOOR_MATERIALS ? m_iFloorMaterial : 0;
        m_xVisibility.RaiseNoise(FLOOR_NOISE[iMaterial]);
    }
    else if (fSpeedSquared < 0.5f)
        m_fNoiseTimer = 0.0f;
}

// ---------------------------------------------------------------------------------------------------------------
// The command layer
// ---------------------------------------------------------------------------------------------------------------

bool GLYNT_ServerEntity_Player::CanChangePosture(s32 iPosture)
{
    if (iPosture < 0 || iPosture >= static_cast<s32>(NUM_POSTURES))
        return false;
    if (static_cast<u32>(iPosture) == GetPosture())
        return true;
    const Tevra_Dynamic_Object* pxBody = GetDynamicsBlock();
    // Postures and their bounding boxes share the same numbers, so the posture serves as the box
    // index, here and in ChangePosture.
    Tevra_Collision_Object* pxBox = GLYNT_BoundingBox_System::GetBoundingBox(iPosture);
    // With no body or no box there is nothing that could collide, so the change is allowed.
    if (!pxBody || !pxBox)
        return true;
    return Tevra_Dynamics_System::CanPlaceCollisionObjectAt(pxBody->GetPosition(), pxBox, pxBody->GetID());
}

// Does not test for room: a caller that enlarges the body has to ask CanChangePosture first, or
// the new box may overlap its surroundings.
void GLYNT_ServerEntity_Player::ChangePosture(s32 iPosture)
{
    if (!TEVRA_VERIFY(iPosture >= 0 && iPosture < static_cast<s32>(NUM_POSTURES), "posture mismatch"))
        return;
    if (static_cast<u32>(iPosture) == GetPosture())
        return;
    SetPosture(static_cast<u32>(iPosture));
    if (Tevra_Dynamic_Object* pxBody = GetDynamicsBlock())
        if (Tevra_Collision_Object* pxBox = GLYNT_BoundingBox_System::GetBoundingBox(iPosture))
            pxBody->SetCollisionObject(pxBox);
    static constexpr f32 POSTURE_VISIBILITY[NUM_POSTURES] = {0.5f, 0.25f, 0.0f};
    // The lower the posture, the smaller the factor. The range check at the top protects this
    // index as well.
    m_xVisibility.SetPostureFactor(POSTURE_VISIBILITY[iPosture]);
}

// Turns the stick values of a command into a lean: 127 becomes 1.0 and 64 about 0.5. Sideways
// keeps its sign, so -127 is a full lean the other way, while walking backwards is cut to 0
// because the forward part has no negative side.
void GLYNT_ServerEntity_Player::ProcessCommandActions(const GLYNT_PlayerCommand& xCommand)
{
    m_uCommandFlags = xCommand.m_uButtons;
    if (xCommand.HasButton(GLYNT_PlayerCommand::BUTTON_LEAN))
    {
        m_iLeanAction = LEAN_ACTION_LEANING;
        m_fLeanAmount = static_cast<f32>(xCommand.m_iStrafe) / 127.0f;
        m_fLeanForward = std::max(0.0f, static_cast<f32>(xCommand.m_iWalk) / 127.0f);
    }
    else
    {
        // Only an active lean is ended. RECOVERING has to stay, as UpdateLean is still timing it.
        if (m_iLeanAction == LEAN_ACTION_LEANING)
            m_iLeanAction = LEAN_ACTION_NONE;
        m_fLeanAmount = 0.0f;
        m_fLeanForward = 0.0f;
    }
    // Passed on in both cases, so releasing the button straightens the body with (0, 0).
    SetLean(m_fLeanAmount, m_fLeanForward);
}

// ---------------------------------------------------------------------------------------------------------------
// The hover camera
// ---------------------------------------------------------------------------------------------------------------

bool GLYNT_ServerEntity_Player::ToggleHoverCamera()
{
    // A known GUID means that the camera is out, so this call takes it in. The GUID is dropped
    // even if the entity has gone, since otherwise the next call could not launch a new one.
    if (m_uHoverCamera != TEVRA_GUID_UNREGISTERED)
    {
        if (Tevra_Entity_Server* pxCamera = Tevra_Entity_System::FindServerEntity(m_uHoverCamera))
            pxCamera->Destroy();
        m_uHoverCamera = TEVRA_GUID_UNREGISTERED;
        m_bHoverCameraMode = false;
        return true;
    }
    Tevra_Vector_3 xFacing = GetFacing();
    // Besides catching a facing without direction, this scales it to length one, so the camera
    // starts one unit ahead of the player.
    if (xFacing.Normalise() <= 0.0f)
        return false;
    Tevra_Vector_3 xFrom;
    GetPosition(xFrom);
    Tevra_LOS_Query xQuery;
    xQuery.SetWithDistance(xFrom, xFacing, GetGuid(), HOVER_CAMERA_CLEARANCE);
    // Anything nearer than the clearance refuses the launch, so the camera is not created inside a
    // wall or another entity.
    if (Tevra_LOS::TestEnvironmentAndEntities(xQuery).m_fDistance < HOVER_CAMERA_CLEARANCE)
        return false;
    GLYNT_ServerEntity_HoverCam* pxCamera = TEVRA_NEW GLYNT_ServerEntity_HoverCam();
    pxCamera->SetOperator(GetGuid());
    if (Tevra_Dynamic_Object* pxBody = pxCamera->CreateBody(xFrom + xFacing, GLYNT_BoundingBox_System::GetBoundingBox(3)))
        pxBody->SetOrientation(GetOrientation());
    // Kept as a GUID and not as a pointer, so later uses look the camera up and notice when it is
    // gone.
    m_uHoverCamera = pxCamera->GetGuid();
    return true;
}

// Puts the readiness test in front of the base class's send; until the client is ready the message
// is dropped here, not queued.
void GLYNT_ServerEntity_Player::SendToClientHalf(u16 uMessageId, const u8* pucData, u32 uSize)
{
    if (IsOwningClientReady(GetGuid()))
        GLYNT_ServerEntity_NetworkFPSPlayer::SendToClientHalf(uMessageId, pucData, uSize);
}

bool GLYNT_ServerEntity_Player::SteerHoverCamera(const Tevra_Message& rxMessage)
{
    if (!Tevra_Entity_System::FindServerEntity(m_uHoverCamera))
    {
        // Forgetting a camera that has gone stops further attempts, and false lets HandleMessage
        // use this same command to move the player.
        m_uHoverCamera = TEVRA_GUID_UNREGISTERED;
        return false;
    }
    // The camera takes commands only from its operator's server half on this machine.
    const u32 uSize = rxMessage.GetDataSize();
    // The received message is const and cannot be readdressed, so its data is copied unchanged
    // into a new one.
    Tevra_Message* pxCommand = Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, uSize, GLYNTEntityClass_HoverCam);
    if (!pxCommand)
        return false;
    const u8* pSource = static_cast<const u8*>(rxMessage.GetConstData());
    u8* pDestination = static_cast<u8*>(pxCommand->GetData());
    for (u32 u = 0; u < uSize; ++u)
        pDestination[u] = pSource[u];
    pxCommand->SetTo(m_uHoverCamera);
    pxCommand->SetFrom(GetGuid());
    Tevra_Network::SendToServer(pxCommand, true, true);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The vehicle the player is shown in
// ---------------------------------------------------------------------------------------------------------------

void GLYNT_ServerEntity_Player::SetAttachedVehicle(Tevra_Guid uVehicle)
{
    if (uVehicle == m_uAttachedVehicle)
        return;
    // Set before the network test, so the value holds without a network too, and the create and
    // save records pick it up.
    m_uAttachedVehicle = uVehicle;
    if (!Tevra_Network::IsNetworkInitialised())
        return;
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_PLAYER_ATTACH_VEHICLE, 4, GetClassification());
    if (!TEVRA_VERIFY(pxMessage, "Failed to create important, guaranteed message"))
        return;
    Tevra_RecordWriter xWriter(static_cast<u8*>(pxMessage->GetData()), 4);
    xWriter.WriteU32(uVehicle);
    pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
    pxMessage->SetFrom(GetGuid());
    // Sent once per change, so it must not be lost: the regular update says only that the player
    // is in a vehicle, not which one.
    pxMessage->SetGuaranteed(true);
    Tevra_Network::SendToServer(pxMessage, true, true);
}

// ---------------------------------------------------------------------------------------------------------------
// Update and create records
// ---------------------------------------------------------------------------------------------------------------

bool GLYNT_ServerEntity_Player::FillPlayerUpdate(u8* pRecord, u32 uSize) const
{
    // The human part is written from the start of the record, and the player's part goes directly
    // behind it. On false the record may be half filled and must not be sent.
    if (!TEVRA_VERIFY(pRecord && uSize >= GLYNT_ClientUpdateMessage_Player::SIZE, "Update record too small") ||
        !FillHumanUpdate(pRecord, uSize))
        return false;
    const GLYNT_PlayerStateInfo& rxInfo = m_pxPlayerState->GetStateInfo();
    GLYNT_PlayerBits xBits;
    xBits.m_bMovingInVehicle = m_uAttachedVehicle != TEVRA_GUID_UNREGISTERED;
    xBits.m_iCarriedItem = rxInfo.m_iCarriedItem;
    // The client learns only whether there is a shock, not how long it still lasts.
    xBits.m_bShock = m_fExplosionShock > 0.0f;
    xBits.m_iState = m_pxPlayerState->GetCurrentState();
    xBits.m_bOutsideMissionArea = m_iMissionAreaState != 0;
    xBits.m_iSkill = rxInfo.m_xPlayerInfo.GetSkill();
    xBits.m_iClass = rxInfo.m_xPlayerInfo.GetClass();
    xBits.m_bTalking = rxInfo.m_xPlayerInfo.GetTalk();
    xBits.m_bOutsideCoopArea = m_iCoopMissionAreaState != 0;
    u32 uBits = 0;
    xBits.Encode(uBits);
    Tevra_RecordWriter xWriter(pRecord + GLYNT_HumanUpdateRecord::SIZE,
                               GLYNT_ClientUpdateMessage_Player::SIZE - GLYNT_HumanUpdateRecord::SIZE);
    xWriter.WriteF32(m_fLeanAmount);
    xWriter.WriteF32(m_fLeanForward);
    xWriter.WriteF32(std::clamp(m_fArmour, 0.0f, 1.0f));
    xWriter.WriteU32(uBits);
    return !xWriter.Failed();
}

bool GLYNT_ServerEntity_Player::FillCreateRecord(u8* pRecord, u32 uSize) const
{
    if (!TEVRA_VERIFY(pRecord && uSize >= CREATE_SIZE, "Create record too small") ||
        !FillPlayerUpdate(pRecord, uSize))
        return false;
    // The create record begins with a full update record, so a new client gets the current values
    // as well. Human create data, player state and vehicle follow in that order.
    Tevra_RecordWriter xWriter(pRecord + GLYNT_ClientUpdateMessage_Player::SIZE,
                               CREATE_SIZE - GLYNT_ClientUpdateMessage_Player::SIZE);
    WriteHumanCreateData(xWriter);
    GLYNT_PlayerStateRecord::Write(xWriter, m_pxPlayerState->GetStateInfo());
    xWriter.WriteU32(m_uAttachedVehicle);
    // Output that is too short fails just like output that is too long, which catches CREATE_SIZE
    // falling out of step with the fields.
    return !xWriter.Failed() && xWriter.GetRemaining() == 0;
}

void GLYNT_ServerEntity_Player::SendClientUpdate()
{
    if (!Tevra_Network::IsNetworkInitialised())
        return;
    // Breath under campaign water goes to the player's own machine when it changes.
    if (GLYNT_GameContext::GetIsCampaign() && GLYNT_GlobalParameters::IsSeaEnabled() && GetHealth() > 0.0f &&
        IsOwningClientReady(GetGuid()))
    {
        const Tevra_Dynamic_Object* pxBody = GetDynamicsBlock();
        const bool bWalking = pxBody && pxBody->HasFlag(Tevra_Dynamic_Object::FLAG_GRAVITY);
        GLYNT_ControllerEntity_Messages::SendBreathUpdate(GetGuid(), m_fAir, bWalking, m_fLastReportedAir);
    }
    // The breath report stands before this test, so it is not held back by the schedule of the
    // regular updates.
    if (!IsClientUpdateDue())
        return;
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, GLYNT_ClientUpdateMessage_Player::SIZE, GetClassification());
    if (!pxMessage)
        return;
    u8* pData = static_cast<u8*>(pxMessage->GetData());
    if (!FillPlayerUpdate(pData, GLYNT_ClientUpdateMessage_Player::SIZE))
    {
        Tevra_Network::FreeMessage(pxMessage);
        return;
    }
    // With internet play other machines see where the host expects the player to be by now (position at +8).
    Tevra_Vector_3 xPredicted;
    const Tevra_PosAndOriInterpolator* pxPredictor = GetPosPredictor();
    if (pxPredictor && pxPredictor->HasSamples() && GetPredictedPosition(xPredicted))
    {
        // Replaces the position that FillPlayerUpdate has already written. The offset 8 and the 12
        // bytes must follow any change to the human record's layout.
        Tevra_RecordWriter xWriter(pData + 8, 12);
        xWriter.WriteF32(xPredicted.x);
        xWriter.WriteF32(xPredicted.y);
        xWriter.WriteF32(xPredicted.z);
    }
    // Marked only once the record is complete. The failures above return before this, so the
    // update stays due and is tried again.
    MarkClientUpdateSent();
    pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
    pxMessage->SetFrom(GetGuid());
    Tevra_Network::SendToServer(pxMessage, true, true);
}

void GLYNT_ServerEntity_Player::WriteCreateMessage(Tevra_Guid uReceiver)
{
    // A campaign player shows itself only once it has been placed.
    if (GLYNT_GameContext::GetIsCampaign() &&
        (m_iCampaignSpawnState == CAMPAIGN_NEW || m_iCampaignSpawnState == CAMPAIGN_JOINED))
        return;
    if (!Tevra_Network::IsNetworkInitialised())
        return;
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_CLIENTCREATE, CREATE_SIZE, GetClassification());
    if (!pxMessage)
        return;
    if (!FillCreateRecord(static_cast<u8*>(pxMessage->GetData()), CREATE_SIZE))
    {
        Tevra_Network::FreeMessage(pxMessage);
        return;
    }
    pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
    pxMessage->SetFrom(GetGuid());
    pxMessage->SetGuaranteed(true);
    if (uReceiver == TEVRA_GUID_UNREGISTERED)
    {
        TEVRA_ASSERT(false, "sending guaranteed creation message to multiple clients - possible bandwidth wastage");
        Tevra_Network::SendToServer(pxMessage, true, true);
        return;
    }
    Tevra_Network::SendToClient(pxMessage, uReceiver);
}

// ---------------------------------------------------------------------------------------------------------------
// Save data
// ---------------------------------------------------------------------------------------------------------------

void GLYNT_PlayerSaveWords::Write(Tevra_RecordWriter& rxWriter) const
{
    // Read takes the fields back in exactly this order, so change both together, along with SIZE.
    rxWriter.WriteU32(m_uAttachedVehicle);
    rxWriter.WriteF32(m_fAir);
    rxWriter.WriteS32(m_iNearestWaypoint);
    rxWriter.WriteU32(m_uFlags);
    for (u32 uWord : m_auFurther)
        rxWriter.WriteU32(uWord);
}

void GLYNT_PlayerSaveWords::Read(Tevra_RecordReader& rxReader)
{
    m_uAttachedVehicle = rxReader.ReadU32();
    m_fAir = rxReader.ReadF32();
    m_iNearestWaypoint = rxReader.ReadS32();
    m_uFlags = rxReader.ReadU32();
    for (u32& ruWord : m_auFurther)
        ruWord = rxReader.ReadU32();
    f32 fRunningTime = 0.0f;
    // The running time is a float stored bit for bit in one of the integer words. memcpy moves the
    // bits without breaking the aliasing rules.
    std::memcpy(&fRunningTime, &m_auFurther[RUNNING_TIME_WORD], sizeof(fRunningTime));
    // The air test is negated so that NaN fails too. Flags may use only the three lowest bits, so
    // 8 is refused, and the waypoint may be -1 but nothing lower. Marking the reader as failed
    // lets the caller's single test cover both short data and bad values.
    if (!(m_fAir >= 0.0f && m_fAir <= 1.0f) || m_uFlags > 7u || m_iNearestWaypoint < -1 ||
        !(std::isfinite(fRunningTime) && fRunningTime >= 0.0f))
        rxReader.Fail();
}

u32 GLYNT_ServerEntity_Player::GetChunkBufferSize() const
{
    // Has to add up the same parts that WriteChunkBuffer writes: the head, the network layer and
    // the human.
    return GLYNT_PlayerStateRecord::SIZE + GLYNT_PlayerSaveWords::SIZE +
           GLYNT_ServerEntity_NetworkFPSPlayer::GetChunkBufferSize() + GLYNT_ServerEntity_Human::GetChunkBufferSize();
}

void GLYNT_ServerEntity_Player::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    u8 auHead[GLYNT_PlayerStateRecord::SIZE + GLYNT_PlayerSaveWords::SIZE];
    Tevra_RecordWriter xWriter(auHead, sizeof(auHead));
    GLYNT_PlayerStateRecord::Write(xWriter, m_pxPlayerState->GetStateInfo());
    GLYNT_PlayerSaveWords xWords;
    xWords.m_uAttachedVehicle = m_uAttachedVehicle;
    xWords.m_fAir = m_fAir;
    xWords.m_iNearestWaypoint = m_iNearestWaypoint;
    xWords.m_uFlags = m_uFlags;
    for (u32 u = 0; u < GLYNT_PlayerSaveWords::NUM_FURTHER; ++u)
        xWords.m_auFurther[u] = m_auSaveWords[u];
    // Comes after the loop because the running time owns one of those words; the other way round
    // the old word would overwrite it.
    std::memcpy(&xWords.m_auFurther[GLYNT_PlayerSaveWords::RUNNING_TIME_WORD], &m_fRunningTime, sizeof(f32));
    xWords.Write(xWriter);
    rxCursor.Write(sizeof(auHead), auHead);
    GLYNT_ServerEntity_NetworkFPSPlayer::WriteChunkBuffer(rxCursor);
    GLYNT_ServerEntity_Human::WriteChunkBuffer(rxCursor);
}

// The head is read into a local buffer and checked before any member changes, so a refused head
// leaves the player as it was. The base classes then read straight into the player, so a refusal
// there leaves it half loaded, and CreateFromLevel destroys it.
void GLYNT_ServerEntity_Player::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    u8 auHead[GLYNT_PlayerStateRecord::SIZE + GLYNT_PlayerSaveWords::SIZE];
    if (rxCursor.Read(sizeof(auHead), auHead) != sizeof(auHead))
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    Tevra_RecordReader xReader(auHead, sizeof(auHead));
    GLYNT_PlayerStateInfo xInfo;
    xInfo.Clear();
    GLYNT_PlayerStateRecord::Read(xReader, xInfo);
    GLYNT_PlayerSaveWords xWords;
    xWords.Read(xReader);
    if (!TEVRA_VERIFY(!xReader.Failed(), "Player save data out of range - refused"))
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    m_pxPlayerState->SetStateInfo(xInfo, GetGuid());
    m_uAttachedVehicle = xWords.m_uAttachedVehicle;
    m_fAir = xWords.m_fAir;
    m_iNearestWaypoint = xWords.m_iNearestWaypoint;
    m_uFlags = xWords.m_uFlags;
    // All the further words are kept, so saving again writes back what was read, apart from the
    // running time, which has moved on.
    for (u32 u = 0; u < GLYNT_PlayerSaveWords::NUM_FURTHER; ++u)
        m_auSaveWords[u] = xWords.m_auFurther[u];
    std::memcpy(&m_fRunningTime, &xWords.m_auFurther[GLYNT_PlayerSaveWords::RUNNING_TIME_WORD], sizeof(f32));
    // The base parts must be read in the order in which WriteChunkBuffer wrote them, or each would
    // start at the wrong place.
    GLYNT_ServerEntity_NetworkFPSPlayer::ReadChunkBuffer(rxCursor);
    // A fresh inventory from the loadout, which the actor record then fills with what was carried.
    SetLoadoutFromInfo(xInfo.m_xPlayerInfo);
    GLYNT_ServerEntity_Human::ReadChunkBuffer(rxCursor);
    // Makes the next campaign Respawn leave the player where the record put it.
    m_iCampaignSpawnState = CAMPAIGN_RESTORED;
    // A campaign player comes back with at least the health its difficulty guarantees.
    if (GLYNT_GameContext::GetIsCampaign() && Hooks().pfnGetMinimumHealth && !Tevra_EntityRecord::IsRefused(rxCursor))
    {
        // Capped at the maximum, so a minimum of 120 with a maximum of 100 raises health to 100.
        // The test for a finite number below keeps a bad value out of the health.
        const f32 fMinimum = std::min(
            Hooks().pfnGetMinimumHealth(static_cast<s32>(GLYNT_Core_Data::Get().GetDifficulty())), GetMaxHealth());
        if (std::isfinite(fMinimum) && GetHealth() < fMinimum)
            SetHealth(fMinimum);
    }
}

// Builds a player from a level or save record. A GUID out of range or already in use marks the
// record as refused, so no second player appears under it.
Tevra_Entity_Server* GLYNT_ServerEntity_Player::CreateFromLevel(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    if (!GLYNT_HumanRules::IsPlayerGuid(uGuid) || FindPlayer(uGuid))
    {
        TEVRA_ASSERT_FORMATTED(false, ("Bad record for entity type %u (Guid %u) - refused",
                                       static_cast<unsigned>(GLYNTEntityClass_Player), static_cast<unsigned>(uGuid)));
        Tevra_EntityRecord::Refuse(rxRecord);
        return nullptr;
    }
    GLYNT_ServerEntity_Player* pxPlayer = TEVRA_NEW GLYNT_ServerEntity_Player(uGuid);
    pxPlayer->ReadChunkBuffer(rxRecord);
    // ReadChunkBuffer returns nothing, so the mark on the stream is the only sign of failure. By
    // then the player exists and has to be destroyed.
    if (Tevra_EntityRecord::IsRefused(rxRecord))
    {
        TEVRA_ASSERT_FORMATTED(false, ("Bad record for entity type %u (Guid %u) - refused",
                                       static_cast<unsigned>(GLYNTEntityClass_Player), static_cast<unsigned>(uGuid)));
        pxPlayer->Destroy();
        return nullptr;
    }
    // Asked for only once the record has been accepted, so a refused player does not enter play.
    pxPlayer->m_pxPlayerState->RequestState(GLYNT_PLAYERSTATE_PLAYING, 0);
    return pxPlayer;
}

// ---------------------------------------------------------------------------------------------------------------
// The live-player source of the game's server and client layers
// ---------------------------------------------------------------------------------------------------------------

bool GLYNT_ServerEntity_Player::IsLivePlayer(Tevra_Guid uGuid)
{
    return FindPlayer(uGuid) != nullptr;
}

// riTeam is written only when the result is true.
bool GLYNT_ServerEntity_Player::GetLivePlayerTeam(Tevra_Guid uGuid, s32& riTeam)
{
    const GLYNT_ServerEntity_Player* pxPlayer = FindPlayer(uGuid);
    if (!pxPlayer)
        return false;
    riTeam = pxPlayer->GetTeam();
    return true;
}

// Null when there is no such player, so the caller must test before using the name.
const char16_t* GLYNT_ServerEntity_Player::GetLivePlayerName(Tevra_Guid uGuid)
{
    const GLYNT_ServerEntity_Player* pxPlayer = FindPlayer(uGuid);
    return pxPlayer ? pxPlayer->m_pxPlayerState->GetStateInfo().m_xPlayerInfo.GetName() : nullptr;
}

// The index counts players only, in list order: among crate, player, crate, player, index 1 gives
// the second player. Past the last one the result is TEVRA_GUID_UNREGISTERED, so a caller can
// count up from 0 until it appears. Each call walks the list from the start.
Tevra_Guid GLYNT_ServerEntity_Player::GetLivePlayer(u32 uIndex)
{
    u32 uFound = 0;
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(
             &GLYNT_ServerEntity_PhysicalObject::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ServerEntity_Player* pxPlayer = dynamic_cast<const GLYNT_ServerEntity_Player*>(xIterator.GetCurrent());
        // The count rises only for a player, because the second half is not evaluated when the
        // cast gives null.
        if (pxPlayer && uFound++ == uIndex)
            return pxPlayer->GetGuid();
    }
    return TEVRA_GUID_UNREGISTERED;
}
