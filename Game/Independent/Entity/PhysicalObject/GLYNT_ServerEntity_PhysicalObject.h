#pragma once
// GLYNT_ServerEntity_PhysicalObject: the server half every visible, physical game entity is built on (humans, NPCs,
// players, vehicles, projectiles, static scenery, pickups, switches, armouries, multiplayer zones). On the engine's
// physical object it adds a resistance type that filters damage, the damage entry that raises the level's damage
// events, the game messages every object answers, and its record.
//
// Damage events (the level wires message blocks to them):
//   10000 any damage record, before resistance     10001 damage type 1 or 2     10002 type 3     10003 type 6
//   10004 the health went down, then for each of 100, 50, 25, 10 in that order the health went from above the mark to
//   below it: 10008, 10007, 10006, 10005.
//
// Messages, and who may send them from another machine (the host judges the sending machine, not the From):
//   TEVRA_MSG_REQUESTCREATE          any machine: the create message, to the asking machine alone
//   GLYNT_MSG_DAMAGE                 the host's own: f32 amount, damage type 10 without source or resistance events
//   GLYNT_MSG_SET_RESISTANCE         the host's own: s32 resistance 0..6 (another value is refused)
//   GLYNT_MSG_SET_HEALTH_PERCENT     the host's own: keep p % of the health (p held to 0..100), no resistance
//   GLYNT_MSG_USE_REQUEST            routed only for the sender's own actor: own slot 7
//   GLYNT_MSG_PLACE_AT               the host's own, and a client for its own player while remote teleports are
//                                    allowed (off unless the host allows them): f32 x, y, z, heading
// Refusals of another machine's messages are reported at a limited rate.
//
// Record (level files and saved games), little-endian 32-bit words:
//   0   s32 version 0, 1 or 2 (2 written)
//   4   s32 resistance type 0..6 (versions 1 and 2)
//   8   the engine physical object's record (4 in version 0)
// Another version is refused whole; a resistance outside 0..6 is reported and becomes 0; versions 0 and 1 make the
// object damageable.

#include "Game/Independent/DamageRules/GLYNT_DamageRecord.h"
#include "Independent/Core/Tevra_HashedList.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PhysicalObject.h"

class GLYNT_ServerEntity_Actor;

class GLYNT_ServerEntity_PhysicalObject : public virtual Tevra_ServerEntity_PhysicalObject,
                                          public virtual Tevra_Entity_Server
{
public:
    static constexpr u32 LIST_LOG2_BUCKETS = 5;
    static constexpr f32 INITIAL_HEALTH = 100.0f;
    static constexpr s32 CURRENT_VERSION = 2;
    static constexpr u32 HEADER_BYTES = 8;
    static constexpr f32 PLACE_AT_MAX_RISE = 2.0f;
    static constexpr f32 PLACE_AT_STEP = 0.1f;

    enum : u16
    {
        EVENT_DAMAGED = 10000,
        EVENT_DAMAGED_BY_BULLET = 10001,
        EVENT_DAMAGED_BY_EXPLOSION = 10002,
        EVENT_DAMAGED_BY_KNIFE = 10003,
        EVENT_HEALTH_DOWN = 10004,
        EVENT_BELOW_10 = 10005,
        EVENT_BELOW_25 = 10006,
        EVENT_BELOW_50 = 10007,
        EVENT_BELOW_100 = 10008,
    };

    // The entity base takes the GUID (999: the next run-time one) and classification when this is the most derived
    // class. Health 100, damageable, resistance 0; in the list unless its GUID is listed already.
    explicit GLYNT_ServerEntity_PhysicalObject(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED,
                                               u16 uClassification = TevraEntityClass_NotSet);
    ~GLYNT_ServerEntity_PhysicalObject() override;

    // ---- The game's own interface ---------------------------------------------------------------------------
    using Tevra_ServerEntity_PhysicalObject::ApplyDamage;
    using Tevra_ServerEntity_PhysicalObject::GetPosition;
    virtual void GetPosition(Tevra_Vector_3& rxPosition) const { rxPosition = GetPosition(); }
    // The actor this object is, found without searching the class tree as a cast would (the AI asks it of every
    // object every frame); none for any other object.
    virtual GLYNT_ServerEntity_Actor* AsActor() { return nullptr; }
    virtual const GLYNT_ServerEntity_Actor* AsActor() const { return nullptr; }
    // A point explosions aim at; false: they measure to the object's box.
    virtual bool GetExplosionTargetPoint(Tevra_Vector_3& /*rxPoint*/) const { return false; }
    virtual bool CanPickUp(s32 /*iPickupKind*/) const { return false; }
    // Once a level's records or a saved game have been loaded.
    virtual void OnLoadedFromSave() {}
    // The damage entry: events, resistance, then the health.
    virtual void ApplyDamage(const GLYNT_DamageRecord& rxRecord);
    // Every kind that a level restart keeps must say how it restarts.
    virtual bool OnLevelRestart();
    virtual bool PickUp(Tevra_Guid /*uPickup*/, s32 /*iPickupKind*/, s32 /*iFlagTeam*/, bool /*bFlagAtHome*/)
    {
        return false;
    }
    virtual void HandleUseRequest(Tevra_Message* /*pxMessage*/) {}
    // The create message of the client half for one receiver; every kind with a client half supplies it.
    virtual void WriteCreateMessage(Tevra_Guid uReceiver);

    bool HandleMessage(Tevra_Message* pxMessage) override;

    u32 GetChunkBufferSize() const override { return HEADER_BYTES + GetRecordSize(); }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;

    // Finds room at the point or up to 2 m above it in 0.1 m steps (unless forced) and moves there, facing the
    // heading when asked; false and unmoved when there is none.
    bool PlaceAt(const Tevra_Vector_3& xPosition, f32 fHeading, bool bSetHeading, bool bForce);
    // Whether the object fits at the point. An object without a body in the world fits anywhere.
    virtual bool CanBePlacedAt(const Tevra_Vector_3& /*xPosition*/) const { return true; }

    s32 GetResistanceType() const { return m_iResistanceType; }
    // A value outside 0..6 is reported and refused.
    bool SetResistanceType(s32 iResistance);

    // ---- The list -----------------------------------------------------------------------------------------
    static GLYNT_ServerEntity_PhysicalObject* FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending = true);
    static const Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>& GetList();
    // Every listed object whose kind has a game-made client half writes its create message for the receiver (a
    // player that joined, or everyone after a checkpoint load).
    static void SendAllCreateMessages(Tevra_Guid uReceiver);
    // The same for at most uMax of those objects, the ones of the lowest GUIDs above ruLast, in GUID order; ruLast
    // becomes the last GUID sent. True once none is left above it.
    static bool SendCreateMessagesAfter(Tevra_Guid uReceiver, Tevra_Guid& ruLast, u32 uMax);

    // The host's setting for teleports a client asks for its own player (GLYNT_MSG_PLACE_AT). Off by default.
    static void SetRemotePlaceAtAllowed(bool bAllowed);
    static bool IsRemotePlaceAtAllowed();

private:
    void HandleDamageMessage(const Tevra_Message& rxMessage);
    void HandleHealthPercentMessage(const Tevra_Message& rxMessage);
    void HandleResistanceMessage(const Tevra_Message& rxMessage);
    void HandlePlaceAtMessage(const Tevra_Message& rxMessage);

    s32 m_iResistanceType = 0;
    bool m_bListed = false;
};
