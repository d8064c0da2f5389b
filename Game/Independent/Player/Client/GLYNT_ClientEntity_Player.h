#pragma once
// GLYNT_ClientEntity_Player: the client half of a player (local or remote) on every machine. A client human with
// the player's state record, its state properties, leaning, armour, the carried flag, ball or tag, riding in a
// vehicle, the camper reveal and the marker the HUD draws over it. In its own list by GUID.
//
// Made from GLYNT_MSG_CLIENTCREATE (216 bytes, GLYNT_ClientUpdateMessage_Player.h). Messages (each passes the
// time-stamp check of its own stamp): the update record (68 bytes); 0x802E consumed once made; 0x8043 the vehicle
// it rides (u32); 0x8075 clears the vehicle velocity estimate; 0x8087 a camper reveal (f32 x, y, z, or none for
// its own position). A record of the wrong size or out of range is refused whole.

#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientEntity_Human.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerInfo.h"
#include "Game/Independent/Player/Client/GLYNT_ClientUpdateMessage_Player.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerStateProperties.h"
#include "Independent/Core/Tevra_HashedList.h"

class Tevra_Animation;
class Tevra_Collision_Object;
struct Tevra_Photon;

class GLYNT_ClientEntity_Player : public GLYNT_ClientEntity_Human
{
public:
    static constexpr u32 CREATE_SIZE = GLYNT_ClientUpdateMessage_Player::SIZE + GLYNT_HumanCreateRecord::SIZE + 124 + 4;
    static constexpr f32 REVEAL_SECONDS = 10.0f;
    static constexpr f32 SKIN_REFRESH_SECONDS = 5.0f;
    static constexpr s32 SOUND_REVEAL = 1113;
    static constexpr s32 TEXT_REVEALED = 1218; // "you have been spotted", to the revealed player's own machine
    static constexpr u32 LIST_LOG2_BUCKETS = 4;

    // Marker icons of the HUD's 3D page; each has a talking variant (| MARKER_TALKING_VARIANT).
    enum eMarker : s32
    {
        MARKER_NONE = 0,
        MARKER_DEFAULT = 1,
        MARKER_DYING = 2,
        MARKER_CALL_MEDIC = 3,
        MARKER_SQUAD = 4,
        MARKER_CARRIER = 5,
        MARKER_MEDIC = 6,
        MARKER_TALKING = 7,
        MARKER_RANK_FIRST = 16, // + rank
        MARKER_TALKING_VARIANT = 0x100,
    };

    GLYNT_ClientEntity_Player();
    ~GLYNT_ClientEntity_Player() override;

    // Builds a player from its create message; none when the data is bad.
    static GLYNT_ClientEntity_Player* CreateFromMessage(const Tevra_Message& rxMessage);
    static GLYNT_ClientEntity_Player* FindEntity(Tevra_Guid uGuid);
    // Every client player, for walking.
    static const Tevra_HashedList<GLYNT_ClientEntity_Player>& GetList();

    f32* GetMessageTimeStamp(u16 uMessageId) override;
    bool HandleMessage(Tevra_Message* pxMessage) override;
    void Update() override;
    const GLYNT_PlayerInfo* GetPlayerInfo() const override { return &m_xStateInfo.m_xPlayerInfo; }
    bool IsCallingMedic() const override;
    s32 GetTeam() override;
    f32 GetMaxHealth() override;
    void UpdateLean() override;
    s32 GetMarker(Tevra_Guid uViewer, Tevra_Vector_3& rxPosition, u32& ruColour, u32& ruSecondColour, f32& rfScale,
                  bool& rbRevive, f32& rfDamage) override;

    // One step of the player's own per-frame work (Update passes the frame time).
    void PlayerTick(f32 fFrameTime);
    void ApplyUpdate(const GLYNT_ClientUpdateMessage_Player& xRecord, f32 fTime);
    // The record replaces the one in use unless it was sent earlier (reported, ignored).
    bool SetPlayerInfo(const GLYNT_PlayerStateInfo& xInfo, f32 fTime);
    void SetAttachedVehicle(Tevra_Guid uVehicle);
    void SetVoiceFlag(bool bTalking) { m_bVoice = bTalking; }
    bool IsRecentlyRevealed() const;
    // The icon of the HUD's player lists, -1 none.
    s32 GetPlayerIconIndex();
    // The spawn-protection blink: false while the player should not be drawn at this time.
    bool IsShownAt(f32 fTime) const;

    const GLYNT_PlayerStateInfo& GetStateInfo() const { return m_xStateInfo; }
    const GLYNT_PlayerStateProperties& GetProperties() const { return m_xProperties; }
    f32 GetLeanAmount() const { return m_fLeanAmount; }
    f32 GetLeanForward() const { return m_fLeanForward; }
    f32 GetArmour() const { return m_fArmour; }
    Tevra_Guid GetAttachedVehicle() const { return m_uAttachedVehicle; }
    const Tevra_Vector_3& GetRevealedPosition() const { return m_xRevealedPosition; }
    f32 GetRevealCountdown() const { return m_fRevealCountdown; }
    bool IsOutsideMissionArea() const { return m_bOutsideMissionArea; }
    s32 GetDialogueHandle() const { return m_iDialogueHandle; }
    // The shape its interpolated body is swept with (none until one is given).
    const Tevra_Collision_Object* GetInterpolatedShape() const;
    // The interpolator that places him; his own machine's prediction gives it the predicted body's shape.
    Tevra_PosAndOriInterpolator* GetPositionInterpolator() const { return GetInterpolator(); }
    bool IsTalking() const { return m_bTalking; }
    // This machine heard him on voice chat a moment ago.
    bool IsVoiceHeard() const { return m_bVoice; }
    // The carried flag or ball on the player's back (none until an item was first carried) and its glow.
    const Tevra_Animation* GetCarriedModel() const { return m_pxCarriedModel; }
    bool IsCarriedModelShown() const { return m_pxCarriedParent != nullptr; }
    const Tevra_Photon* GetCarriedLight() const { return m_pxCarriedLight; }

private:
    void HandleReveal(const Tevra_Message& rxMessage);
    void UpdateAreaWarning();
    void RideVehicle();
    // The carried item's model and light follow the carried item, every frame.
    void UpdateCarriedItem();
    void DetachCarriedModel();
    s32 Variant(s32 iIcon) const { return m_bVoice ? iIcon | MARKER_TALKING_VARIANT : iIcon; }

    GLYNT_PlayerStateInfo m_xStateInfo;
    f32 m_fStateInfoTime = 0.0f;
    GLYNT_PlayerStateProperties m_xProperties;
    f32 m_fLeanAmount = 0.0f;
    f32 m_fLeanForward = 0.0f;
    f32 m_fArmour = 0.0f;
    f32 m_fLeanBlend = 0.0f;
    s32 m_iLeanHandle = -1;
    u32 m_uLeanType = 0;
    Tevra_Guid m_uAttachedVehicle = TEVRA_GUID_UNREGISTERED;
    Tevra_Vector_3 m_xVehicleOffset;
    f32 m_afVehicleVelocity[2] = {};
    bool m_bMovingInVehicle = false;
    bool m_bOutsideMissionArea = false;
    bool m_bOutsideCoopArea = false;
    bool m_bTalking = false;
    bool m_bVoice = false;
    Tevra_Vector_3 m_xRevealedPosition;
    f32 m_fRevealCountdown = 0.0f;
    f32 m_fLastRevealTime = -1e30f;
    f32 m_fSkinRefresh = 0.0f;
    s32 m_iDialogueHandle = -1;
    f32 m_fVehicleYaw = 0.0f;
    bool m_bVehicleYawValid = false;
    f32 m_afStamps[3] = {};
    bool m_bListed = false;
    Tevra_Animation* m_pxCarriedModel = nullptr;
    // The body the model hangs on while shown (a new body has not got it).
    const Tevra_Animation* m_pxCarriedParent = nullptr;
    s32 m_iCarriedModelItem = -1;
    Tevra_Photon* m_pxCarriedLight = nullptr;
};
