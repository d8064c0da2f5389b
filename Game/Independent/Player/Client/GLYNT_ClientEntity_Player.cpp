/*
 * Keeps a player as this machine shows it: network records become its skin, seat, carried item,
 * lean and marker. CreateFromMessage builds the entity, which lists itself by GUID, and
 * HandleMessage then feeds it later updates, vehicle changes and reveals, dropping those whose
 * time stamp is refused. ApplyUpdate and SetPlayerInfo leave what arrived in m_xStateInfo and
 * m_xProperties. Each frame Update runs PlayerTick, which brings skin, area warning, ride and
 * carried model in line with that state, and the marker and icon queries read the same state.
 */
#include "Game/Independent/Player/Client/GLYNT_ClientEntity_Player.h"

#include "Game/Independent/Animation/GLYNT_HumanPosableAnimation.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientHuman_Hooks.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Player/Client/GLYNT_PlayerStateRecord.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_PickupItems.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_Dynamic_Extents.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_PosAndOriInterpolator.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <algorithm>
#include <cmath>

namespace
{
// Entities enter this list in their constructor and leave it in their destructor. FindEntity and
// GetList read it, so neither hands out a destroyed player.
Tevra_EntityKindList<GLYNT_ClientEntity_Player, GLYNT_ClientEntity_Player::LIST_LOG2_BUCKETS> s_xClientPlayers;

constexpr u32 GREEN = 0xFF00FF00u;
constexpr u32 DARK_GREEN = 0xFF008000u;
constexpr u32 BLACK = 0xFF000000u;
constexpr s32 MARKER_NODE = 7;
// Both drops are subtracted from y: a bone at y 2.0 gives 1.7. The larger one is used on the
// entity's own position when the bone cannot be found. The marker and the carried light share them
// and so stay at the same spot.
constexpr f32 MARKER_NODE_DROP = 0.3f;
constexpr f32 MARKER_POSITION_DROP = 1.2f;
// The carried item hangs from the back's flag marker, turned to lie along the back, and the ball or tag glows
// above the head.
constexpr const char* CARRY_MARKER = "flag_blue_multi";
constexpr s32 ATTACH_CARRIED = 110;
const Tevra_Vector_3 CARRY_OFFSET(-0.5f, 0.0f, -0.15f);
constexpr f32 CARRY_LIGHT_COLOUR = 0.8f;
constexpr f32 CARRY_LIGHT_RANGE = 3.0f;
using Tevra_Maths::PI;

// Gives the messages that carry whole state their own entry in m_afStamps, so that an update does
// not make a vehicle or reveal message look old. The results 0 to 2 are indices into that array;
// -1 leaves the message to the base class.
s32 StampIndex(u16 uMessageId)
{
    switch (uMessageId)
    {
    case TEVRA_MSG_CLIENTUPDATE: return 0;
    case GLYNT_MSG_PLAYER_ATTACH_VEHICLE: return 1;
    case GLYNT_MSG_PLAYER_REVEALSET: return 2;
    default: return -1;
    }
}

// The body this machine shows a player in: the campaign's two players, or a friendly or enemy body by skill.
s32 SelectSkin(Tevra_Guid uGuid, const GLYNT_PlayerInfo& rxInfo)
{
    // The campaign tells its players apart by the lowest bit of the GUID: odd gets body 27, even
    // gets body 0.
    if (!GLYNT_ClientHuman_Hooks::IsMultiplayerGame())
        return (uGuid & 1) ? 27 : 0;
    static constexpr s32 FRIENDLY[4] = {0, 27, 28, 29};
    static constexpr s32 ENEMY[4] = {67, 68, 69, 70};
    // Clamped because the skill indexes arrays of four: skill 2 gives 28 or 69, and a skill of 5
    // is treated as 3 and gives 29 or 70.
    const s32 iSkill = std::clamp(rxInfo.GetSkill(), 0, 3);
    return GLYNT_ClientHuman_Hooks::IsLocalPlayer(uGuid) ? FRIENDLY[iSkill] : ENEMY[iSkill];
}
} // namespace

GLYNT_ClientEntity_Player::GLYNT_ClientEntity_Player()
{
    SetClassification(GLYNTEntityClass_Player);
    m_xStateInfo.Clear();
    // The GUID must be known by now, which is why CreateFromMessage sets the pending one before it
    // makes the object. A second entity with the same GUID is not listed, and m_bListed keeps its
    // destructor from removing an entry it never made.
    if (TEVRA_VERIFY(!s_xClientPlayers.Find(GetGuid()), "object already exists in list"))
    {
        s_xClientPlayers.Add(this);
        m_bListed = true;
    }
}

GLYNT_ClientEntity_Player::~GLYNT_ClientEntity_Player()
{
    // The body must let go of the model before the model is deleted, or it would keep a child that
    // no longer exists.
    DetachCarriedModel();
    TEVRA_DELETE(m_pxCarriedModel);
    if (m_pxCarriedLight)
        Tevra_Photon::ReleaseDynamicPhoton(m_pxCarriedLight);
    // A warning still being spoken is stopped with its player; a negative handle means that none
    // is.
    if (m_iDialogueHandle >= 0 && GLYNT_ClientHuman_Hooks::Get().pfnStopSpeech)
        GLYNT_ClientHuman_Hooks::Get().pfnStopSpeech(m_iDialogueHandle);
    if (m_bListed)
        s_xClientPlayers.Remove(this);
}

GLYNT_ClientEntity_Player* GLYNT_ClientEntity_Player::FindEntity(Tevra_Guid uGuid)
{
    return s_xClientPlayers.Find(uGuid);
}

const Tevra_HashedList<GLYNT_ClientEntity_Player>& GLYNT_ClientEntity_Player::GetList()
{
    return s_xClientPlayers.GetList();
}

GLYNT_ClientEntity_Player* GLYNT_ClientEntity_Player::CreateFromMessage(const Tevra_Message& rxMessage)
{
    if (!TEVRA_VERIFY(rxMessage.GetMessageId() == GLYNT_MSG_CLIENTCREATE,
                      "pxMessage->GetMsgID() == GLYNT_MSG_CLIENTCREATE"))
        return nullptr;
    if (rxMessage.GetDataSize() != CREATE_SIZE)
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "player create message of the wrong size");
        return nullptr;
    }
    Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize());
    GLYNT_ClientUpdateMessage_Player xUpdate;
    GLYNT_HumanCreateRecord xCreate;
    GLYNT_PlayerStateInfo xInfo;
    xInfo.Clear();
    // The order of these reads is the layout of the message: update, create record, player state,
    // vehicle GUID. Failure is tested once after the last read, and nothing has been created by
    // then, so a bad message leaves no half-made player behind.
    xUpdate.Read(xReader);
    xCreate.Read(xReader);
    GLYNT_PlayerStateRecord::Read(xReader, xInfo);
    const Tevra_Guid uVehicle = xReader.ReadU32();
    if (xReader.Failed())
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "player create message out of range");
        return nullptr;
    }
    // The new entity takes its GUID from this global setting while it is constructed. The earlier
    // value is put back at once, so that the next entity made does not get this player's GUID.
    const Tevra_Guid uPending = Tevra_Entity_System::GetPendingClientGuid();
    Tevra_Entity_System::SetPendingClientGuid(rxMessage.GetFrom());
    GLYNT_ClientEntity_Player* pxPlayer = TEVRA_NEW GLYNT_ClientEntity_Player();
    Tevra_Entity_System::SetPendingClientGuid(uPending);
    pxPlayer->ApplyCreateRecord(xCreate);
    // SetPlayerInfo replaces the whole state record, while ApplyUpdate writes carried item, skill
    // and class into it. The update therefore has to come last, or its values would be lost.
    pxPlayer->SetPlayerInfo(xInfo, rxMessage.GetSentTime());
    pxPlayer->SetAttachedVehicle(uVehicle);
    pxPlayer->ApplyUpdate(xUpdate, rxMessage.GetSentTime());
    // This machine's own player: its controller starts from where the host put it.
    if (GLYNT_ControllerEntity* pxController = GLYNT_GameContext::GetLocalPlayerForEntity(pxPlayer->GetGuid()))
    {
        Tevra_Matrix xOrientation;
        Tevra_Quat::FromEuler(0.0f, xUpdate.m_xHuman.m_fYaw, 0.0f).ToMatrix(xOrientation);
        pxController->PlaceAt(xUpdate.m_xHuman.m_xPosition, xOrientation);
    }
    return pxPlayer;
}

f32* GLYNT_ClientEntity_Player::GetMessageTimeStamp(u16 uMessageId)
{
    const s32 iIndex = StampIndex(uMessageId);
    // The three stamps kept here are tried first; any other message falls back to the stamps of
    // the human class.
    return iIndex >= 0 ? &m_afStamps[iIndex] : GLYNT_ClientEntity_Human::GetMessageTimeStamp(uMessageId);
}

bool GLYNT_ClientEntity_Player::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "NULL message ptr"))
        return false;
    const u16 uMessageId = pxMessage->GetMessageId();
    // Messages with a stamp of their own are checked before their data is read, so one that
    // arrives too late changes nothing.
    if (StampIndex(uMessageId) >= 0 &&
        !GLYNT_Entity_System::CheckMessageTimeStamp(*pxMessage, GetMessageTimeStamp(uMessageId)))
        return false;
    Tevra_RecordReader xReader(static_cast<const u8*>(pxMessage->GetConstData()), pxMessage->GetDataSize());
    switch (uMessageId)
    {
    case TEVRA_MSG_CLIENTUPDATE:
    {
        if (pxMessage->GetDataSize() != GLYNT_ClientUpdateMessage_Player::SIZE)
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "player update of the wrong size");
        GLYNT_ClientUpdateMessage_Player xRecord;
        xRecord.Read(xReader);
        if (xReader.Failed())
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "player update out of range");
        // Taken before the record is applied, because afterwards the change from dead to alive
        // could no longer be seen.
        const bool bWasAlive = IsAlive();
        ApplyUpdate(xRecord, pxMessage->GetSentTime());
        if (!bWasAlive && IsAlive())
        {
            // Back to life: the player appears where it spawned instead of sliding there.
            Tevra_Matrix xOrientation;
            Tevra_Quat::FromEuler(0.0f, xRecord.m_xHuman.m_fYaw, 0.0f).ToMatrix(xOrientation);
            SetPosAndOri(xRecord.m_xHuman.m_xPosition, xOrientation);
        }
        return true;
    }
    // The entity already exists when this reaches it, so a repeated create message counts as
    // handled and changes nothing.
    case GLYNT_MSG_CLIENTCREATE:
        return true;
    case GLYNT_MSG_PLAYER_ATTACH_VEHICLE:
        if (pxMessage->GetDataSize() != 4)
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "vehicle message of the wrong size");
        SetAttachedVehicle(xReader.ReadU32());
        return true;
    case GLYNT_MSG_PLAYER_RESPAWNREQ:
        // A respawn starts without any speed left over from a vehicle.
        m_afVehicleVelocity[0] = m_afVehicleVelocity[1] = 0.0f;
        return true;
    case GLYNT_MSG_PLAYER_REVEALSET:
        // A reveal is either empty, meaning the player's present position, or exactly three floats
        // giving the position.
        if (pxMessage->GetDataSize() != 0 && pxMessage->GetDataSize() != 12)
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "reveal of the wrong size");
        HandleReveal(*pxMessage);
        return true;
    default:
        return GLYNT_ClientEntity_Human::HandleMessage(pxMessage);
    }
}

void GLYNT_ClientEntity_Player::HandleReveal(const Tevra_Message& rxMessage)
{
    Tevra_Vector_3 xPosition = GetPosition();
    if (rxMessage.GetDataSize() == 12)
    {
        Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), 12);
        xPosition.x = xReader.ReadF32();
        xPosition.y = xReader.ReadF32();
        xPosition.z = xReader.ReadF32();
        // Checked before any member is written: a NaN or infinite coordinate refuses the reveal
        // and leaves the last one as it was.
        if (!std::isfinite(xPosition.x) || !std::isfinite(xPosition.y) || !std::isfinite(xPosition.z))
        {
            Tevra_Network_SenderCheck::Refuse(rxMessage, "reveal not finite");
            return;
        }
    }
    const f32 fTime = rxMessage.GetSentTime();
    // The sound and the text come only when the last reveal is at least one camper time old. With
    // a timer of 10 seconds and reveals at 100 and 104, the second is silent; since it still moves
    // the last time to 104, the next one to be heard comes at 114 or later.
    if (IsAlive() && fTime - m_fLastRevealTime >= GLYNT_ClientHuman_Hooks::GetCamperTimer())
    {
        GLYNT_ClientHuman_Hooks::PlaySound(SOUND_REVEAL, nullptr, 1.0f, true);
        if (GLYNT_ClientHuman_Hooks::IsNetworkGame() && GLYNT_ClientHuman_Hooks::IsLocalPlayer(GetGuid()))
            GLYNT_ClientHuman_Hooks::ShowMessage(TEXT_REVEALED, GetGuid());
    }
    // These are set for silent reveals too, and for a dead player: the position and the countdown
    // follow the newest reveal.
    m_fLastRevealTime = fTime;
    m_xRevealedPosition = xPosition;
    m_fRevealCountdown = REVEAL_SECONDS;
}

bool GLYNT_ClientEntity_Player::IsRecentlyRevealed() const
{
    // Uses the same timer as HandleReveal, so a player counts as revealed for as long as another
    // reveal would be silent.
    return GetHealth() > 0.0f &&
           Tevra_Timers::GetGameTime() - m_fLastRevealTime < GLYNT_ClientHuman_Hooks::GetCamperTimer();
}

// ---------------------------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_Player::ApplyUpdate(const GLYNT_ClientUpdateMessage_Player& xRecord, f32 fTime)
{
    // Bits that do not decode drop the whole record before any member has changed.
    GLYNT_PlayerBits xBits;
    if (!xBits.Decode(xRecord.m_uPlayerBits))
        return;
    m_fLeanAmount = xRecord.m_fLeanAmount;
    m_fLeanForward = xRecord.m_fLeanForward;
    m_fArmour = xRecord.m_fArmour;
    m_bMovingInVehicle = xBits.m_bMovingInVehicle;
    m_xStateInfo.m_iCarriedItem = xBits.m_iCarriedItem;
    // This runs before ApplyHumanUpdate, so the player's life is judged by the state before this
    // record. A dead body's shock is left alone.
    if (m_uActionState != GLYNT_HUMAN_DEAD_ACTION_STATE && IsAlive())
        SetShock(xBits.m_bShock);
    m_xProperties = GLYNT_PlayerStateProperties(xBits.m_iState, true, true, GLYNT_ClientHuman_Hooks::IsMultiplayerGame());
    // A ragdoll goes before presence: while one exists this entity stays hidden, whatever the
    // state says. A presence that is neither absent nor present leaves the visibility as it is.
    if (GetRagdollKey() >= 0)
        SetHidden(true);
    else if (m_xProperties.m_iPresence == GLYNT_PlayerStateProperties::PRESENCE_ABSENT)
        SetHidden(true);
    else if (m_xProperties.m_iPresence == GLYNT_PlayerStateProperties::PRESENCE_PRESENT)
        SetHidden(false);
    GLYNT_PlayerInfo& rxInfo = m_xStateInfo.m_xPlayerInfo;
    // Compared before the new values are stored, and stored before SelectSkin reads the skill from
    // the same record. Without a body no skin is set here; PlayerTick catches up later in a
    // networked multiplayer game.
    const bool bClassChanged = rxInfo.GetSkill() != xBits.m_iSkill || rxInfo.GetClass() != xBits.m_iClass;
    rxInfo.SetSkill(xBits.m_iSkill);
    rxInfo.SetClass(xBits.m_iClass);
    if (bClassChanged && GetBody())
        SetSkin(SelectSkin(GetGuid(), rxInfo));
    m_bTalking = xBits.m_bTalking;
    m_bOutsideMissionArea = xBits.m_bOutsideMissionArea;
    m_bOutsideCoopArea = xBits.m_bOutsideCoopArea;
    ApplyHumanUpdate(xRecord.m_xHuman, fTime);
    // Another machine's player seen from a client: its interpolated body takes the shape of its posture, so that
    // the guess beyond the last sample does not pass into walls at a standing height while it crawls.
    if (Tevra_Network::IsNetworkInitialised() && !Tevra_Network::IsServer() &&
        !GLYNT_ClientHuman_Hooks::IsLocalPlayer(GetGuid()))
    {
        Tevra_PosAndOriInterpolator* pxInterpolator = GetInterpolator();
        Tevra_Collision_Object* pxShape = Tevra_Dynamic_Extents::CreateCollisionObject(GetPosture(), 0, GetGuid());
        if (pxInterpolator && pxShape)
            pxInterpolator->SetCollisionObject(pxShape, pxInterpolator->GetOwnerID());
    }
}

bool GLYNT_ClientEntity_Player::SetPlayerInfo(const GLYNT_PlayerStateInfo& xInfo, f32 fTime)
{
    // An older state must not overwrite a newer one; one with an equal time is accepted.
    if (!TEVRA_VERIFY(fTime >= m_fStateInfoTime, "GLYNT_ClientEntity_Player::SetPlayerInfo() Out Of Sync."))
        return false;
    m_xStateInfo = xInfo;
    m_fStateInfoTime = fTime;
    return true;
}

void GLYNT_ClientEntity_Player::SetAttachedVehicle(Tevra_Guid uVehicle)
{
    if (uVehicle != m_uAttachedVehicle)
        m_bVehicleYawValid = false;
    m_uAttachedVehicle = uVehicle;
    // This machine's own player: its controller takes or leaves the seat with it.
    if (GLYNT_ControllerEntity* pxController = GLYNT_GameContext::GetLocalPlayerForEntity(GetGuid()))
        pxController->SetAttachedVehicle(uVehicle);
    Tevra_Entity_Renderable* pxVehicle =
        uVehicle == TEVRA_GUID_UNREGISTERED ? nullptr : Tevra_Entity_Renderable::FindEntity(uVehicle, true);
    if (!pxVehicle)
    {
        m_xVehicleOffset = Tevra_Vector_3(0.0f, 0.0f, 0.0f);
        return;
    }
    // The offset is kept in the vehicle's own axes so that it turns with the vehicle. With an
    // unturned vehicle at (10, 0, 0) and the player at (11, 0, 2) it is (1, 0, 2); RideVehicle
    // rotates it back and adds it to the vehicle's new position.
    m_xVehicleOffset = pxVehicle->GetOrientation().TransformTransposed(GetPosition() - pxVehicle->GetPosition());
}

// ---------------------------------------------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_Player::Update()
{
    PlayerTick(Tevra_Timers::GetGameFrameTime());
    // PlayerTick has run in either case. In the dark part of the blink Tick replaces the full
    // human update, so time goes on for the player while it is not shown.
    if (!IsShownAt(Tevra_Timers::GetGameTime()))
    {
        Tick(Tevra_Timers::GetGameFrameTime());
        return;
    }
    GLYNT_ClientEntity_Human::Update();
}

void GLYNT_ClientEntity_Player::PlayerTick(f32 fFrameTime)
{
    if (GLYNT_ClientHuman_Hooks::IsMultiplayerGame() && GLYNT_ClientHuman_Hooks::IsNetworkGame())
    {
        // ApplyUpdate picks a skin only when skill or class changes in an update. This timer also
        // catches changes that came through SetPlayerInfo or while there was no body. Setting only
        // a different skin avoids making the body again for nothing.
        m_fSkinRefresh -= fFrameTime;
        if (m_fSkinRefresh <= 0.0f)
        {
            const s32 iSkin = SelectSkin(GetGuid(), m_xStateInfo.m_xPlayerInfo);
            if (iSkin != GetSkin())
                SetSkin(iSkin);
            m_fSkinRefresh = SKIN_REFRESH_SECONDS;
        }
    }
    UpdateAreaWarning();
    // Runs on below zero, so a reader has to test for a value above zero.
    m_fRevealCountdown -= fFrameTime;
    RideVehicle();
    UpdateCarriedItem();
}

// ---------------------------------------------------------------------------------------------------------------
// UpdateCarriedItem
//   The model (the pickups' flag and ball models, the flag's waving animation) is made the first time anything is
//   carried, with its light switched off, and then kept: shown on the back while an item is carried, with the
//   carried item's skin, and taken off when nothing is. The light shines above the head while a ball or the tag is
//   carried.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_Player::UpdateCarriedItem()
{
    // The steps depend on their order: make the model, forget a parent that is gone, attach,
    // detach, then change the skin and place the light. An item value of -1 means nothing is
    // carried.
    const s32 iItem = m_xStateInfo.m_iCarriedItem;
    const bool bCarried = iItem != -1;
    if (bCarried && !m_pxCarriedModel)
    {
        u32 uSkin = 0;
        u32 uAnimation = 0;
        GLYNT_PickupItems::GetModel(GLYNT_PICKUPITEM_FLAG_BLUE, 0, uSkin, uAnimation);
        // When the skin is not found the model stays null, so the next frame with an item tries
        // again. The light is made separately and at most once.
        if (Tevra_Hierarchy_System::FindSkin(uSkin))
        {
            m_pxCarriedModel = TEVRA_NEW Tevra_Animation(uSkin);
            m_pxCarriedModel->SetOwnerGuid(GetGuid());
            if (Tevra_Hierarchy_System::FindAnimation(uAnimation))
                m_pxCarriedModel->SetPrimaryAnimation(uAnimation, true, 0.0f, false, 0.0f);
            // The model starts out as the blue flag whatever is carried; the skin step further
            // down sees the difference and changes it in the same frame.
            m_iCarriedModelItem = GLYNT_PICKUPITEM_FLAG_BLUE;
        }
        if (!m_pxCarriedLight && (m_pxCarriedLight = Tevra_Photon::CreateDynamicPhoton()) != nullptr)
        {
            m_pxCarriedLight->m_fRed = m_pxCarriedLight->m_fGreen = m_pxCarriedLight->m_fBlue = CARRY_LIGHT_COLOUR;
            m_pxCarriedLight->m_fRange = 0.0f;
        }
    }

    // A body made again (a new skin) has lost what hung on the old one.
    if (m_pxCarriedParent && m_pxCarriedParent != GetBody())
        m_pxCarriedParent = nullptr;
    // Skipped once a parent is set, so the markers are searched only on pick-up or for a new body.
    // When the marker is missing or the attachment fails, the parent stays null and the next frame
    // tries again.
    if (bCarried && m_pxCarriedModel && !m_pxCarriedParent && GetBody() && GetBody()->GetSkin())
    {
        const Tevra_Hierarchy_Skin& rxSkin = *GetBody()->GetSkin();
        const u32 uMarker = Tevra_HashName(CARRY_MARKER);
        for (s32 i = 0; i < rxSkin.NumberOfMarkerPoints; ++i)
        {
            const Tevra_Hierarchy_MarkerPoint& rxMarker = rxSkin.MarkerPoints[i];
            if (rxMarker.NameHash != uMarker)
                continue;
            Tevra_Matrix xTurn;
            Tevra_Quat::FromEuler(PI, 0.0f, PI * 0.5f).ToMatrix(xTurn);
            Tevra_Matrix xRotation;
            rxMarker.Rotation.Multiply(xTurn, xRotation);
            Tevra_Quat xOffsetRotation;
            xOffsetRotation.FromMatrix(xRotation);
            // The offset is given in the marker's axes and has to be turned by the marker's
            // rotation before it is added to its position.
            const Tevra_Vector_3 xOffset = rxMarker.Position + rxMarker.Rotation.Transform(CARRY_OFFSET);
            if (GetBody()->AddChildAnimation(m_pxCarriedModel, xOffset, xOffsetRotation, rxMarker.BoneIndex, false,
                                             ATTACH_CARRIED))
                m_pxCarriedParent = GetBody();
            break;
        }
    }
    if (!bCarried && m_pxCarriedParent)
    {
        // Let go: the waving stops where it is and the light goes out.
        if (m_pxCarriedModel->GetPrimaryAnimationId() != 0)
            m_pxCarriedModel->SetPrimaryAnimation(m_pxCarriedModel->GetPrimaryAnimationId(), false, 0.0f, false, 0.0f);
        DetachCarriedModel();
    }

    if (bCarried && m_pxCarriedModel && iItem != m_iCarriedModelItem)
    {
        u32 uSkin = 0;
        u32 uAnimation = 0;
        if (TEVRA_VERIFY(iItem >= GLYNT_PICKUPITEM_FLAG_BLUE && iItem <= GLYNT_PICKUPITEM_FLAGBALL_B, "Invalid Item.") &&
            GLYNT_PickupItems::GetModel(iItem, 0, uSkin, uAnimation) && Tevra_Hierarchy_System::FindSkin(uSkin))
            m_pxCarriedModel->SetSkin(uSkin);
        // Noted even when the item was invalid or its skin missing, so that the failed change is
        // not tried again every frame.
        m_iCarriedModelItem = iItem;
    }

    if (!m_pxCarriedLight)
        return;
    const bool bGlows = iItem == GLYNT_PICKUPITEM_FLAGBALL_A || iItem == GLYNT_PICKUPITEM_FLAGBALL_B;
    if (bGlows)
    {
        // Above the head, as the HUD's marker is (above the body's middle while there is no pose).
        Tevra_Vector_3 xHead;
        // Set each frame, because the light is not attached to the body and would otherwise stay
        // behind when the player moves.
        m_pxCarriedLight->m_xPos = GetBonePosition(MARKER_NODE, &xHead)
                                       ? xHead - Tevra_Vector_3(0.0f, MARKER_NODE_DROP, 0.0f)
                                       : GetPosition() - Tevra_Vector_3(0.0f, MARKER_POSITION_DROP, 0.0f);
        m_pxCarriedLight->m_fRed = m_pxCarriedLight->m_fGreen = m_pxCarriedLight->m_fBlue = CARRY_LIGHT_COLOUR;
        m_pxCarriedLight->m_fRange = CARRY_LIGHT_RANGE;
    }
    else
        m_pxCarriedLight->m_fRange = 0.0f;
}

void GLYNT_ClientEntity_Player::DetachCarriedModel()
{
    // The parent is used only while it is still the current body; a pointer to a replaced body is
    // just forgotten. Calling this with nothing attached does no harm, and the destructor relies
    // on that.
    if (m_pxCarriedParent && m_pxCarriedParent == GetBody() && m_pxCarriedModel)
        GetBody()->DetachChildAnimation(m_pxCarriedModel);
    m_pxCarriedParent = nullptr;
    if (m_pxCarriedLight)
        m_pxCarriedLight->m_fRange = 0.0f;
}

// A finished warning is let go; in the campaign a player outside the mission area (else outside the co-operative
// one) is warned, one warning at a time.
void GLYNT_ClientEntity_Player::UpdateAreaWarning()
{
    if (m_iDialogueHandle >= 0 && !GLYNT_ClientHuman_Hooks::IsSpeechPlaying(m_iDialogueHandle))
        m_iDialogueHandle = -1;
    // While a handle is held no second warning starts. A player still outside when the speech ends
    // is warned again, because the handle was let go just above.
    if (GLYNT_ClientHuman_Hooks::IsMultiplayerGame() || m_iDialogueHandle >= 0)
        return;
    if (m_bOutsideMissionArea)
        m_iDialogueHandle = GLYNT_ClientHuman_Hooks::StartAreaWarning(GetGuid(), false);
    else if (m_bOutsideCoopArea)
        m_iDialogueHandle = GLYNT_ClientHuman_Hooks::StartAreaWarning(GetGuid(), true);
}

// Riding: a player sitting still in its vehicle is carried along with it, and turns as the vehicle turns.
void GLYNT_ClientEntity_Player::RideVehicle()
{
    Tevra_Entity_Renderable* pxVehicle = m_uAttachedVehicle == TEVRA_GUID_UNREGISTERED
                                             ? nullptr
                                             : Tevra_Entity_Renderable::FindEntity(m_uAttachedVehicle, true);
    if (!pxVehicle)
    {
        // The heading stored last is out of date once the vehicle cannot be found; the first frame
        // after it is back only records a new one.
        m_bVehicleYawValid = false;
        return;
    }
    Tevra_Euler_3 xVehicleAngles;
    xVehicleAngles.SetFromMatrix(pxVehicle->GetOrientation());
    Tevra_Matrix xOrientation = GetOrientation();
    if (m_bVehicleYawValid)
    {
        // The difference is brought into -PI to PI so that crossing the wrap does not spin the
        // player. From 3.1 to -3.1 it is -6.2, which becomes about 0.08 after adding 2 PI: a small
        // turn instead of nearly a full one.
        f32 fTurn = xVehicleAngles.y - m_fVehicleYaw;
        while (fTurn > PI)
            fTurn -= 2.0f * PI;
        while (fTurn < -PI)
            fTurn += 2.0f * PI;
        Tevra_Euler_3 xAngles;
        xAngles.SetFromMatrix(xOrientation);
        // Only the heading follows the vehicle; the player's own x and z angles are kept.
        Tevra_Euler_3(xAngles.x, xAngles.y + fTurn, xAngles.z).ToMatrix(xOrientation);
    }
    m_fVehicleYaw = xVehicleAngles.y;
    m_bVehicleYawValid = true;
    // A player moving inside the vehicle keeps its own position and only turns with it; one
    // sitting still is put back at its stored offset.
    const Tevra_Vector_3 xPosition = m_bMovingInVehicle
                                         ? GetPosition()
                                         : pxVehicle->GetPosition() + pxVehicle->GetOrientation().Transform(m_xVehicleOffset);
    SetPosAndOri(xPosition, xOrientation);
}

const Tevra_Collision_Object* GLYNT_ClientEntity_Player::GetInterpolatedShape() const
{
    // This is the shape ApplyUpdate gives to other machines' players on a client; null without an
    // interpolator.
    return GetInterpolator() ? GetInterpolator()->GetCollisionObject() : nullptr;
}

bool GLYNT_ClientEntity_Player::IsCallingMedic() const
{
    return GLYNT_ClientHuman_Hooks::IsMultiplayerGame() && m_xProperties.m_iState == GLYNT_PLAYERSTATE_CALLMEDIC;
}

bool GLYNT_ClientEntity_Player::IsShownAt(f32 fTime) const
{
    if (!m_xProperties.m_bProtectedOrCallingMedic)
        return true;
    // The factor is 6 PI, so the blink repeats six times a second. At time 0 the cosine is 1 and
    // the player is shown; at 1/12 second it is 0 and the player is hidden. With the limit of 0.3
    // it is hidden for about a fifth of the time.
    return std::fabs(std::cos(fTime * 18.849556f)) >= 0.3f;
}

s32 GLYNT_ClientEntity_Player::GetTeam()
{
    // In multiplayer the team comes with the player's state record; the campaign uses the human's
    // own team.
    if (GLYNT_ClientHuman_Hooks::IsMultiplayerGame())
        return m_xStateInfo.m_xPlayerInfo.GetTeam();
    return GLYNT_ClientEntity_Human::GetTeam();
}

f32 GLYNT_ClientEntity_Player::GetMaxHealth()
{
    return GLYNT_HumanRules::GetMaxHealthFor(static_cast<u32>(GetSkin()), GetGuid(), m_xStateInfo.m_xPlayerInfo.GetSkill(),
                                             GetHealthInputs());
}

void GLYNT_ClientEntity_Player::UpdateLean()
{
    const bool bCrouching = GetPosture() == 1;
    // The bound depends on the current animation so that it does not flicker near the limit. At a
    // forward lean of 0.15 a crouching player already in 91 stays there, while one in 90 does not
    // enter it until the lean drops below 0.1.
    const f32 fForwardBound = m_uLeanType == 91 ? 0.2f : 0.1f;
    const u32 uType = bCrouching && m_fLeanForward < fForwardBound ? 91 : 90;
    // Maps the lean from -1..1 to 0..1: -1 gives 0, upright gives 0.5 and 1 gives 1.
    const f32 fWeight = (m_fLeanAmount + 1.0f) * 0.5f;
    if (uType != m_uLeanType || GetPrimaryAnimType() != uType)
    {
        SetPrimaryAnimation(uType, TevraAnimationFlag_Loop | TevraAnimationFlag_Tween, TWEEN, 0.0f, false);
        m_uLeanType = uType;
        // A value no weight in 0..1 can equal, so the block below has to set the pose of the new
        // animation even when the lean has not changed.
        m_fLeanBlend = -1.0f;
    }
    // The blend is recorded only once the pose is really set; while the body or its animation is
    // not there, the next call tries again.
    if (fWeight != m_fLeanBlend && GetBody() && GetBody()->FindStatus(TEVRA_PRIMARY_ANIMATION_HANDLE))
    {
        // The lean animation runs from full left (0) to full right (1): the amount chooses the pose.
        GetBody()->SetPaused(true, TEVRA_PRIMARY_ANIMATION_HANDLE);
        GetBody()->SetNormalisedTime(fWeight, TEVRA_PRIMARY_ANIMATION_HANDLE);
        m_fLeanBlend = fWeight;
    }
}

s32 GLYNT_ClientEntity_Player::GetPlayerIconIndex()
{
    // The campaign has only three answers: -1 for a dead player, 1 in a network game and 0 in a
    // local one. Multiplayer chooses by the player's state instead.
    if (!GLYNT_ClientHuman_Hooks::IsMultiplayerGame())
    {
        if (!IsAlive())
            return -1;
        return GLYNT_ClientHuman_Hooks::IsNetworkGame() ? 1 : 0;
    }
    switch (m_xProperties.m_iState)
    {
    case GLYNT_PLAYERSTATE_SPAWNPROTECT:
    case GLYNT_PLAYERSTATE_PLAYING:
        return m_xStateInfo.m_xPlayerInfo.GetSkill() == 0 ? 7 : 6;
    case GLYNT_PLAYERSTATE_DYING:
    case GLYNT_PLAYERSTATE_DEAD:
        return 8;
    case GLYNT_PLAYERSTATE_CALLMEDIC:
        return 9;
    default:
        return -1;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_Player::GetMarker
// ---------------------------------------------------------------------------------------------------------------
s32 GLYNT_ClientEntity_Player::GetMarker(Tevra_Guid uViewer, Tevra_Vector_3& rxPosition, u32& ruColour,
                                         u32& ruSecondColour, f32& rfScale, bool& rbRevive, f32& rfDamage)
{
    GLYNT_ClientEntity_Player* pxViewer = FindEntity(uViewer);
    // There is no marker for an unknown viewer, for the player itself or for an enemy. Wherever
    // MARKER_NONE is returned the output parameters keep the caller's values, so the result must
    // be checked before they are used.
    if (!pxViewer || pxViewer == this || GLYNT_Teams::AreHostile(pxViewer->GetTeam(), GetTeam()))
        return MARKER_NONE;
    const bool bCampaign = !GLYNT_ClientHuman_Hooks::IsMultiplayerGame();
    u32 uColour = 0;
    u32 uSecond = 0;
    f32 fScale = 0.5f;
    bool bRevive = false;
    s32 iIcon = MARKER_NONE;
    switch (m_xProperties.m_iState)
    {
    case GLYNT_PLAYERSTATE_STARTING:
    case GLYNT_PLAYERSTATE_SPECTATING:
    case GLYNT_PLAYERSTATE_ENDING:
        return MARKER_NONE;
    case GLYNT_PLAYERSTATE_RESPAWNING:
    case GLYNT_PLAYERSTATE_DEAD:
        if (bCampaign)
            return MARKER_NONE;
        // In multiplayer a dead or respawning player still gets an icon, but at a fixed point away
        // from the body and with both colours zero.
        rxPosition = Tevra_Vector_3(0.0f, 1000.0f, 0.0f);
        ruColour = ruSecondColour = 0;
        rfScale = fScale;
        rbRevive = false;
        return Variant(MARKER_DEFAULT);
    case GLYNT_PLAYERSTATE_DYING:
        if (bCampaign)
            return MARKER_NONE;
        iIcon = MARKER_DYING;
        break;
    case GLYNT_PLAYERSTATE_CALLMEDIC:
        if (bCampaign)
            return MARKER_NONE;
        fScale = 1.0f;
        uColour = uSecond = BLACK;
        // The revive flag pairs the two sides: it is set here when the viewer has skill 0, and for
        // a living player of skill 0 when the viewer is the one calling.
        bRevive = pxViewer->GetStateInfo().m_xPlayerInfo.GetSkill() == 0;
        iIcon = MARKER_CALL_MEDIC;
        break;
    case GLYNT_PLAYERSTATE_SPAWNPROTECT:
    case GLYNT_PLAYERSTATE_PLAYING:
        // The order is the priority: a carrier of skill 0 shows the carrier icon, and a talking
        // medic the medic icon. Rank is shown only when nothing above it applies.
        if (bCampaign)
        {
            fScale = 0.65f;
            iIcon = MARKER_SQUAD;
        }
        else if (m_xStateInfo.m_iCarriedItem != -1)
        {
            fScale = 1.0f;
            iIcon = MARKER_CARRIER;
        }
        else if (m_xStateInfo.m_xPlayerInfo.GetSkill() == 0)
        {
            fScale = 1.0f;
            iIcon = MARKER_MEDIC;
            bRevive = pxViewer->GetProperties().m_iState == GLYNT_PLAYERSTATE_CALLMEDIC;
        }
        else if (m_bTalking)
        {
            iIcon = MARKER_TALKING;
        }
        else if (GLYNT_ClientHuman_Hooks::IsRankedGame() && GLYNT_ClientHuman_Hooks::IsNetworkGame())
        {
            // A negative rank is treated as 0, so the icon does not fall below the first rank
            // icon.
            iIcon = MARKER_RANK_FIRST + std::max(m_xStateInfo.m_iRank, 0);
        }
        else
        {
            iIcon = MARKER_DEFAULT;
        }
        break;
    default:
        TEVRA_FAIL("Invalid state.");
        return MARKER_NONE;
    }

    Tevra_Vector_3 xNode;
    if (GetBonePosition(MARKER_NODE, &xNode))
        rxPosition = xNode - Tevra_Vector_3(0.0f, MARKER_NODE_DROP, 0.0f);
    else
        rxPosition = GetPosition() - Tevra_Vector_3(0.0f, MARKER_POSITION_DROP, 0.0f);
    const bool bRanked = GLYNT_ClientHuman_Hooks::IsRankedGame();
    // Zero means that no colour was chosen above. The black of a medic call is 0xFF000000, which
    // is not zero, and so it passes these two tests.
    if (uSecond == 0)
        uSecond = bRanked ? GLYNT_ClientHuman_Hooks::GetTextColour(7, 1.0f)
                          : GLYNT_ClientHuman_Hooks::GetTeamTextColour(GetTeam(), 1.0f);
    if (uColour == 0)
        uColour = bRanked ? GLYNT_ClientHuman_Hooks::GetTextColour(4, 0.8f)
                          : GLYNT_ClientHuman_Hooks::GetTeamTextColour(GetTeam(), 0.8f);
    // Comes last and replaces whatever was chosen before for team 1, the black of a medic call
    // included.
    if (GetTeam() == 1)
    {
        uSecond = GREEN;
        uColour = DARK_GREEN;
    }
    ruColour = uColour;
    ruSecondColour = uSecond;
    rfScale = fScale;
    rbRevive = bRevive;
    // Damage is measured against a health of 100, not against GetMaxHealth: 75 gives 0.25, and
    // anything from 100 up gives 0.
    rfDamage = 1.0f - std::clamp(GetHealth() * 0.01f, 0.0f, 1.0f);
    return Variant(iIcon);
}
