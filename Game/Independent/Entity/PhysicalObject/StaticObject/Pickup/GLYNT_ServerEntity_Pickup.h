#pragma once
// GLYNT_ServerEntity_Pickup (classification 0x8012): an item lying in the world that a player takes by walking
// over it (health, ammunition, flags and flag balls, keycards, weapons, intelligence, armour, the bomb). Placed in
// the level, or made while the game runs (GUID 200000 and up). The host alone decides who takes it, from the
// players' positions: within reach (dx^2 + dz^2 + (dy/2)^2 < 0.7), accepted by the player, and in a multiplayer
// game not within 1.25 s of the pickup's appearing. The first player the host accepts takes it; every machine
// hears the take sound (the collect record, message 56, goes to the client halves before the pickup goes).
//
// Lifetime (GLYNT_PickupItems.h): a created pickup whose life runs out goes; a level pickup falls asleep for 30 s
// (its client halves removed) and comes back for good. Outside every mission volume in a multiplayer game a
// pickup goes at once; near one its life runs three times as fast.
//
// A pickup that moves (made with a velocity) sends its position until, a second or more after it was made, its
// body comes to rest: then it is frozen and sends one last position, guaranteed.
//
// Record (level files and saved games), little-endian:
//   0  u32 version 0 or 1 (1 written)     4 s32 item type     8 f32 lifetime
//   12 u32 weapon type (version 1; low 16 bits kept)     then the game static object's record
// Another version is refused whole and the pickup is not made.

#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_ServerEntity_StaticObject.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_PickupItems.h"

class GLYNT_ServerEntity_Pickup : public GLYNT_ServerEntity_StaticObject
{
public:
    static constexpr s32 CURRENT_VERSION = 1;
    static constexpr f32 REACH = 0.7f;
    static constexpr f32 MULTIPLAYER_GRACE = 1.25f;
    static constexpr f32 SETTLE_TIME = 1.0f;
    static constexpr f32 NEAR_VOLUME_RATE = 3.0f;
    static constexpr u16 EVENT_PICKED_UP = 10009;
    static constexpr u32 LIST_LOG2_BUCKETS = 5;

    enum eMissionArea : s32
    {
        MISSION_AREA_INSIDE = 0,
        MISSION_AREA_NEAR = 1,
        MISSION_AREA_OUTSIDE = 2,
    };

    explicit GLYNT_ServerEntity_Pickup(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED);
    ~GLYNT_ServerEntity_Pickup() override;

    // The game factory's maker for classification 0x8012: none (the record refused) when it cannot be taken.
    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);
    // A pickup made while the game runs, at the point with the velocity, turned by the orientation; its create
    // message goes to every client. The sub-type is the weapon type of a weapon pickup, the item number of a
    // keycard (the low 16 bits are kept).
    static GLYNT_ServerEntity_Pickup* CreatePickup(s32 iItemType, const Tevra_Vector_3& xPosition, f32 fLifetime,
                                                   const Tevra_Vector_3& xVelocity,
                                                   const Tevra_Matrix& xOrientation = Tevra_Matrix(),
                                                   u32 uSubType = 0);
    static GLYNT_ServerEntity_Pickup* CreateWeaponPickup(u32 uWeaponType, const Tevra_Vector_3& xPosition,
                                                         f32 fLifetime, const Tevra_Vector_3& xVelocity);

    // What a player's use of a notebook (item 9) or a bomb (item 11) starts: the player's leach or disarm. False
    // when it did not start.
    using UseHandler = bool (*)(Tevra_Guid uPlayer, Tevra_Guid uPickup, s32 iItemType);
    static constexpr f32 USE_REACH = 3.0f;
    static void SetUseHandler(UseHandler pfnHandler);

    void Update() override;
    void SendClientUpdate() override;
    // A player's use request (GLYNT_MSG_USE_REQUEST From the player): only a machine's own player, within 3 m, at
    // a notebook or bomb not yet used; anything else is refused with the sender check's report.
    bool HandleMessage(Tevra_Message* pxMessage) override;
    bool TestLineOfSight(const Tevra_LOS_Query& /*xQuery*/, Tevra_LOS_Result& /*rxResult*/) const override
    {
        return false;
    }
    bool OnLevelRestart() override;
    // To one player's machine, or (TEVRA_GUID_CLIENTENTITIES) to every client half. An asleep pickup is not sent
    // to a single machine: it is not there to be seen.
    void WriteCreateMessage(Tevra_Guid uReceiver) override;

    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;

    // Taken by the taker (999: nobody, the pickup just goes) when the game runs and the taker accepts it; the
    // client halves are told who took it, and with destroy the pickup goes. True when taken.
    bool Take(Tevra_Guid uTaker, bool bDestroy);
    // An item outside 0..11 is reported and changes nothing.
    void SetItemType(s32 iItemType);
    // Falling asleep removes the client halves; waking makes them again.
    void SetLifetime(f32 fLifetime);
    void SetWeaponType(u32 uWeaponType) { m_uWeaponType = uWeaponType & 0xFFFF; }
    // A player left his weapon here for the one it held: the model becomes the new weapon's and every client half
    // is told (GLYNT_MSG_PICKUP_SWAPPED).
    void SwapWeapon(u32 uWeaponType);
    void SetMissionAreaState(s32 iState) { m_iMissionAreaState = iState; }
    void SendPickedUpEvent() const { SendEventMessages(EVENT_PICKED_UP); }

    s32 GetItemType() const { return m_iItemType; }
    s32 GetTeam() const { return GLYNT_PickupItems::GetTeam(m_iItemType); }
    f32 GetLifetime() const { return m_fLifetime; }
    f32 GetAge() const { return m_fAge; }
    u32 GetWeaponType() const { return m_uWeaponType; }
    bool IsAsleep() const { return m_fLifetime < 0.0f && m_fLifetime != GLYNT_PICKUP_NEVER_EXPIRES; }
    bool IsCreatedAtRunTime() const { return GetGuid() >= TEVRA_GUID_FIRST_RUNTIME; }
    bool IsSendingUpdates() const { return m_bSendUpdates; }
    // A notebook copied or a bomb disarmed offers no more use.
    void SetUsed() { m_bUsed = true; }
    bool IsUsed() const { return m_bUsed; }

    static GLYNT_ServerEntity_Pickup* FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending = true);
    static const Tevra_HashedList<GLYNT_ServerEntity_Pickup>& GetList();

private:
    // True when the pickup is gone or asleep (the update stops), or a player took it.
    bool TouchTest();
    void Settle(f32 fTimeStep);
    void SendPosition(bool bGuaranteed);
    void SendDestruct();
    // A weapon pickup's weapon, to one machine or (TEVRA_GUID_CLIENTENTITIES) every client half: the create data
    // names only the model, which several weapons share.
    void SendWeaponNotice(Tevra_Guid uReceiver);

    s32 m_iMissionAreaState = MISSION_AREA_INSIDE;
    f32 m_fLifetime = GLYNT_PICKUP_NEVER_EXPIRES;
    f32 m_fAge = 0.0f;
    s32 m_iItemType = GLYNT_PICKUPITEM_MEDKIT;
    bool m_bSendUpdates = false;
    bool m_bSettleRunning = true;
    f32 m_fSettleTimer = SETTLE_TIME;
    u32 m_uWeaponType = 0;
    bool m_bListed = false;
    bool m_bUsed = false;
};
