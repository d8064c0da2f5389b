/*
 * Keeps the host's half of one player: joining creates it and builds its loadout, and its own
 * GLYNT_PlayerState_Server decides which state it is in. Messages come in through HandleMessage,
 * which checks, relays or consumes some itself and passes the rest to the state machine, the hover
 * camera or the base class layers. Movement commands reach the posture and lean methods, which
 * keep the collision box and the visibility in step with the body. Notices go out through
 * SendToOwningClient to the player's own machine, or to the client entities when the vehicle
 * changes. The static queries at the end all rest on a lookup by GUID or a walk of the physical
 * object list, and report a missing player by their result.
 */
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"

#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Dynamics/GLYNT_BoundingBox_System.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player_Parts.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

// ---------------------------------------------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------------------------------------------

GLYNT_ServerEntity_Player::GLYNT_ServerEntity_Player(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_Player), GLYNT_ServerEntity_Human(uGuid, GLYNTEntityClass_Player)
{
    TEVRA_ASSERT(GLYNT_HumanRules::IsPlayerGuid(uGuid), "A player's GUID lies in 1000..99999");
    // The state machine keeps this pointer as its owner and calls back through it, so it must not
    // outlive the player; the destructor deletes it.
    m_pxPlayerState = new GLYNT_PlayerState_Server(this);
}

GLYNT_ServerEntity_Player::~GLYNT_ServerEntity_Player()
{
    // The hover camera is an entity of its own, held only by GUID. It is looked up again here
    // because it may be gone already, and then there is nothing to destroy.
    if (Tevra_Entity_Server* pxCamera = Tevra_Entity_System::FindServerEntity(m_uHoverCamera))
        pxCamera->Destroy();
    delete m_pxPlayerState;
    // GetTeam tests this pointer, so a cleared one sends it to the human's team instead of a
    // deleted object.
    m_pxPlayerState = nullptr;
}

GLYNT_ServerEntity_Player* GLYNT_ServerEntity_Player::CreateFromJoin(Tevra_Guid uGuid,
                                                                      const GLYNT_PlayerStateInfo& rxJoin)
{
    // A GUID outside the player range or one already in use is refused before anything is
    // allocated, so a repeated join can't make a second player under the same GUID. The caller
    // gets null and must test for it.
    if (!GLYNT_HumanRules::IsPlayerGuid(uGuid) || FindPlayer(uGuid))
    {
        TEVRA_FAIL("Failed to create player");
        return nullptr;
    }
    GLYNT_ServerEntity_Player* pxPlayer = TEVRA_NEW GLYNT_ServerEntity_Player(uGuid);
    // The state record is filled first, then the loadout is built from the same join record's
    // weapon choices, so the player has both before the caller sees him.
    pxPlayer->m_pxPlayerState->SetStateInfo(rxJoin, uGuid);
    pxPlayer->SetLoadoutFromInfo(rxJoin.m_xPlayerInfo);
    pxPlayer->m_iCampaignSpawnState = CAMPAIGN_JOINED;
    return pxPlayer;
}

GLYNT_ServerEntity_Player* GLYNT_ServerEntity_Player::FindPlayer(Tevra_Guid uGuid)
{
    // The cast gives null both when the link finds nothing and when what it finds is not this
    // class, so one null test covers both cases.
    return dynamic_cast<GLYNT_ServerEntity_Player*>(GLYNT_ServerPlayerLink::Find(uGuid));
}

GLYNT_ServerInventory_System* GLYNT_ServerEntity_Player::GetInventory() const
{
    // Null when there is no inventory or it is of another kind; callers must test the result.
    return dynamic_cast<GLYNT_ServerInventory_System*>(GetServerInventory());
}

bool GLYNT_ServerEntity_Player::OnLevelRestart()
{
    // The request is only recorded, so the player has not yet changed state when this returns. The
    // result of RequestState says nothing about success and is dropped.
    m_pxPlayerState->RequestState(GLYNT_PLAYERSTATE_STARTING, 0);
    return true;
}

void GLYNT_ServerEntity_Player::OnDestroyed()
{
    // Set before the human's own handling runs, so anything called from there already finds the
    // player marked as died.
    m_iCampaignSpawnState = CAMPAIGN_DIED;
    GLYNT_ServerEntity_Human::OnDestroyed();
}

void GLYNT_ServerEntity_Player::RequestDyingState(u32 uFlag)
{
    // The flag travels as the request's parameter and is read when the state machine deals with
    // the request.
    m_pxPlayerState->RequestState(GLYNT_PLAYERSTATE_DYING, static_cast<s32>(uFlag));
}

s32 GLYNT_ServerEntity_Player::GetTeam() const
{
    // In multiplayer the team belongs to the state record; under other rules, or without a state
    // machine, the human's own team counts.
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
    // The qualified call skips any override of GetPosition and gives the physical object's own
    // position.
    return Tevra_ServerEntity_PhysicalObject::GetPosition();
}

bool GLYNT_ServerEntity_Player::GetExplosionTargetPoint(Tevra_Vector_3& rxPoint) const
{
    GetPosition(rxPoint);
    return true;
}

Tevra_Vector_3 GLYNT_ServerEntity_Player::GetFacing() const
{
    const Tevra_Matrix& rxOrientation = GetOrientation();
    // Reads the third column, one element from each row; an unturned player (identity matrix)
    // faces (0, 0, 1).
    return Tevra_Vector_3(rxOrientation.Get(0, 2), rxOrientation.Get(1, 2), rxOrientation.Get(2, 2));
}

bool GLYNT_ServerEntity_Player::GetVelocity(Tevra_Vector_3& rxVelocity) const
{
    // No velocity is reported here: the output is cleared so that it never stays unset, and false
    // tells the caller not to take the zero for a measured standstill.
    rxVelocity = Tevra_Vector_3(0.0f, 0.0f, 0.0f);
    return false;
}

bool GLYNT_ServerEntity_Player::IsPlaced() const
{
    return IsPlacedAt(Tevra_ServerEntity_PhysicalObject::GetPosition());
}

void GLYNT_ServerEntity_Player::CountShot(bool bEnemyHit)
{
    // A hit counts in both totals: four calls with one enemy hit add 4 shots and 1 hit.
    ++m_uShots;
    if (bEnemyHit)
        ++m_uEnemyHits;
}

void GLYNT_ServerEntity_Player::RaiseVisibility(f32 fNoise, f32 fFlash)
{
    m_xVisibility.RaiseNoise(fNoise);
    m_xVisibility.RaiseFlash(fFlash);
}

void GLYNT_ServerEntity_Player::SendToOwningClient(u16 uMessageId, const u8* pData, u32 uSize)
{
    // A notice for a machine that is not ready is dropped, not queued, so callers can't count on
    // it arriving later.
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
    // The only PICKUP_WEAPON that reaches the server half is the player's own request: the host's notices go
    // straight to the player's machine.
    if (pxMessage->GetMessageId() == GLYNT_MSG_INVENTORY_PICKUP_WEAPON)
    {
        HandleWeaponSwapRequest(*pxMessage);
        return true;
    }
    // The controller's GIVE_WEAPON of a pickup carries two more words than the host's own.
    if (pxMessage->GetMessageId() == GLYNT_MSG_INVENTORY_GIVE_WEAPON && pxMessage->GetDataSize() == 8 &&
        CheckWeaponPickupGive(*pxMessage))
        return true;
    // A message the relay takes ends here and never reaches the switch, which is why the two
    // weapon messages are tested before it.
    if (GLYNT_ServerPlayerLink::RelayToOwningClient(pxMessage, GetGuid()))
        return true;
    const Tevra_Message& rxMessage = *pxMessage;
    switch (rxMessage.GetMessageId())
    {
    case TEVRA_MSG_CLIENTUPDATE:
        // If any of these tests fails, or the camera does not take the command, the message goes
        // on to the player's own movement.
        if (m_bHoverCameraMode && m_uHoverCamera != TEVRA_GUID_UNREGISTERED && MayCommand(rxMessage) &&
            SteerHoverCamera(rxMessage))
            return true;
        return GLYNT_ServerEntity_NetworkFPSPlayer::HandleMessage(pxMessage);
    case TEVRA_MSG_PLAYER_UPDATEPACKAGE:
        // Movement: the command layer takes it only from the player's own machine (the hover camera's while he
        // flies it).
        if (m_bHoverCameraMode && m_uHoverCamera != TEVRA_GUID_UNREGISTERED && MayCommand(rxMessage) &&
            SteerHoverCamera(rxMessage))
            return true;
        return GLYNT_ServerEntity_NetworkFPSPlayer::HandleMessage(pxMessage);
    case GLYNT_MSG_INVENTORY_ATTACK_MESSAGE:
    case GLYNT_MSG_INVENTORY_SPECIAL_ATTACK:
    case GLYNT_MSG_INVENTORY_USE_STOP:
        // The state machine only takes note, as an attack ends spawn protection. The message still
        // goes on to the human layer, so the state machine's result is not used.
        if (Tevra_Network_SenderCheck::MaySpeakFor(rxMessage, GetGuid()))
            m_pxPlayerState->HandleMessage(pxMessage);
        return GLYNT_ServerEntity_Human::HandleMessage(pxMessage);
    case GLYNT_MSG_PLAYER_STATEREQ:
    case GLYNT_MSG_PLAYER_RESPAWNACK:
    case GLYNT_MSG_PLAYER_SPAWNPARAMSREQ:
    case GLYNT_MSG_PLAYER_DROPFLAGREQ:
        // These kinds end here whether or not the state machine accepts them, so its result is
        // ignored.
        m_pxPlayerState->HandleMessage(pxMessage);
        return true;
    case GLYNT_MSG_HOVERCAM_REQUEST:
        // Only the player's own machine launches or recalls his camera.
        if (Tevra_Network_SenderCheck::Check(rxMessage, GetGuid()))
            ToggleHoverCamera();
        return true;
    case GLYNT_MSG_ACTION_COMMAND:
        // An order to the player's squad, only from the player's own machine.
        if (!Tevra_Network_SenderCheck::Check(rxMessage, GetGuid()))
            return true;
        // The squad hook is optional; a missing hook and one that returns false are both recorded
        // as a refusal, and the message is consumed either way.
        if (!GLYNT_ServerPlayer_Parts::Hooks().pfnSquadCommand || !GLYNT_ServerPlayer_Parts::Hooks().pfnSquadCommand(GetGuid(), rxMessage))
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
        // Only the lowest bit counts: 1 or 3 sets the flag, 0 or 2 clears it, and the other flags
        // stay as they are.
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
        m_iFloorMaterial = uMaterial;
        return true;
    }
    default:
        return GLYNT_ServerEntity_Human::HandleMessage(pxMessage);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The command layer
// ---------------------------------------------------------------------------------------------------------------

bool GLYNT_ServerEntity_Player::CanChangePosture(s32 iPosture)
{
    if (iPosture < 0 || iPosture >= static_cast<s32>(NUM_POSTURES))
        return false;
    // The posture already held needs no room test, as the body stands in it now.
    if (static_cast<u32>(iPosture) == GetPosture())
        return true;
    const Tevra_Dynamic_Object* pxBody = GetDynamicsBlock();
    Tevra_Collision_Object* pxBox = GLYNT_BoundingBox_System::GetBoundingBox(iPosture);
    // Without a body or a box for the posture there is nothing to test, so the change is allowed.
    if (!pxBody || !pxBox)
        return true;
    // Tries the new posture's box where the body is now. The body's ID goes along because the
    // player himself already occupies that place.
    return Tevra_Dynamics_System::CanPlaceCollisionObjectAt(pxBody->GetPosition(), pxBox, pxBody->GetID());
}

void GLYNT_ServerEntity_Player::ChangePosture(s32 iPosture)
{
    // Only the range is checked here, not the room; that is the question CanChangePosture answers,
    // so it has to be asked beforehand.
    if (!TEVRA_VERIFY(iPosture >= 0 && iPosture < static_cast<s32>(NUM_POSTURES), "posture mismatch"))
        return;
    if (static_cast<u32>(iPosture) == GetPosture())
        return;
    SetPosture(static_cast<u32>(iPosture));
    // The box must follow the posture, or the body would go on colliding in its old shape. Without
    // a body the posture still changes.
    if (Tevra_Dynamic_Object* pxBody = GetDynamicsBlock())
        if (Tevra_Collision_Object* pxBox = GLYNT_BoundingBox_System::GetBoundingBox(iPosture))
            pxBody->SetCollisionObject(pxBox);
    // Indexed by posture: 0 gives 0.5, 1 gives 0.25 and 2 gives 0. A posture added without a value
    // here would silently get 0.
    static constexpr f32 POSTURE_VISIBILITY[NUM_POSTURES] = {0.5f, 0.25f, 0.0f};
    m_xVisibility.SetPostureFactor(POSTURE_VISIBILITY[iPosture]);
}

void GLYNT_ServerEntity_Player::ProcessCommandActions(const GLYNT_PlayerCommand& xCommand)
{
    m_uCommandFlags = xCommand.m_uButtons;
    if (xCommand.HasButton(GLYNT_PlayerCommand::BUTTON_LEAN))
    {
        m_iLeanAction = LEAN_ACTION_LEANING;
        // Scales the strafe axis so that 127 becomes a full lean of 1 and -127 one of -1; the sign
        // gives the side.
        m_fLeanAmount = static_cast<f32>(xCommand.m_iStrafe) / 127.0f;
        // Walking backwards is cut to 0, so a lean only ever goes forward: 64 gives about 0.5, -64
        // gives 0.
        m_fLeanForward = std::max(0.0f, static_cast<f32>(xCommand.m_iWalk) / 127.0f);
    }
    else
    {
        // Only the leaning action is ended here; another action in progress must survive a command
        // without the lean button.
        if (m_iLeanAction == LEAN_ACTION_LEANING)
            m_iLeanAction = LEAN_ACTION_NONE;
        m_fLeanAmount = 0.0f;
        m_fLeanForward = 0.0f;
    }
    // Called for every command, so letting go of the button passes zeros and takes the lean back.
    SetLean(m_fLeanAmount, m_fLeanForward);
}

// ---------------------------------------------------------------------------------------------------------------
// The vehicle the player is shown in
// ---------------------------------------------------------------------------------------------------------------

void GLYNT_ServerEntity_Player::SetAttachedVehicle(Tevra_Guid uVehicle)
{
    if (uVehicle == m_uAttachedVehicle)
        return;
    // Stored before the network test, so the vehicle is known in a game without a network too.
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
    // Sent only when the vehicle changes, so a lost message would leave the clients with the old
    // vehicle until the next change.
    pxMessage->SetGuaranteed(true);
    Tevra_Network::SendToServer(pxMessage, true, true);
}

// ---------------------------------------------------------------------------------------------------------------
// The live-player source of the game's server and client layers
// ---------------------------------------------------------------------------------------------------------------

bool GLYNT_ServerEntity_Player::IsLivePlayer(Tevra_Guid uGuid)
{
    return FindPlayer(uGuid) != nullptr;
}

bool GLYNT_ServerEntity_Player::GetLivePlayerTeam(Tevra_Guid uGuid, s32& riTeam)
{
    const GLYNT_ServerEntity_Player* pxPlayer = FindPlayer(uGuid);
    // When there is no such player riTeam is left untouched, so the caller must go by the result.
    if (!pxPlayer)
        return false;
    riTeam = pxPlayer->GetTeam();
    return true;
}

const char16_t* GLYNT_ServerEntity_Player::GetLivePlayerName(Tevra_Guid uGuid)
{
    const GLYNT_ServerEntity_Player* pxPlayer = FindPlayer(uGuid);
    return pxPlayer ? pxPlayer->m_pxPlayerState->GetStateInfo().m_xPlayerInfo.GetName() : nullptr;
}

Tevra_Guid GLYNT_ServerEntity_Player::GetLivePlayer(u32 uIndex)
{
    u32 uFound = 0;
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(
             &GLYNT_ServerEntity_PhysicalObject::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ServerEntity_Player* pxPlayer = dynamic_cast<const GLYNT_ServerEntity_Player*>(xIterator.GetCurrent());
        // The counter moves only for players, because the second test is skipped for other
        // objects. With an NPC, player A, a projectile and player B in the list, index 1 gives B.
        if (pxPlayer && uFound++ == uIndex)
            return pxPlayer->GetGuid();
    }
    // The index is past the last player, so a caller can count up from 0 until this comes back. An
    // index is only a place in the list and may mean another player once someone joins or leaves.
    return TEVRA_GUID_UNREGISTERED;
}
