#pragma once
// GLYNT_ServerEntity_Vehicle: the authoritative half every vehicle is built on (wheeled vehicles, boats, gun
// turrets, helicopters). It owns the vehicle's seats, seats actors and lets them out, keeps each seated actor on
// its seat marker ("bloke1".."bloke6" of the vehicle's skin) while the vehicle moves, and tells every client half
// who sits where. A gun turret can itself sit in a seat of another vehicle; a request for such a seat goes on to
// the turret's own seat.
//
// Messages, and who may send them from another machine (the host judges the machine a message came from):
//   0x8003 attach (u32 actor, u32 seat)      the host's own; a client only for its own player, in a seat that exists
//   0x8004 detach (u32 actor, u32 node)      the host's own; a client only for its own player
//   0x8005/0x8006 exit allowed / not         the host's own
//   0x8017/0x8018 entry allowed / not        the host's own
//   0x8044 use (From the user)               a client only for its own player
// Refusals of another machine's messages are reported at a limited rate. It sends 0x8041 (u32 actor, u32 seat)
// and 0x8042 (u32 actor), guaranteed, to every client half; when no message can be had the seat stays as it was
// and the operation answers false.
//
// Saved state (the tail of every vehicle class's record): seven little-endian words, the six seats' GUIDs (999
// empty) and the vehicle flags (bit 0 exit allowed, bit 1 entry by use allowed; bits 2 and 3 are the frame's and
// are not kept), then the actor's record. A seat naming the vehicle itself, or flags beyond the four bits, refuse
// the record.

#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"

class GLYNT_Inventory_Owner;

class GLYNT_ServerEntity_Vehicle : public GLYNT_ServerEntity_Actor
{
public:
    static constexpr s32 MAX_SEATS = 6; // GLYNT_VEHICLE_MAX_NUM_ATTACHED_ACTORS
    static constexpr u32 LIST_LOG2_BUCKETS = 4;
    static constexpr u32 SAVE_WORDS = 7;
    static constexpr u32 SAVE_BYTES = SAVE_WORDS * 4;
    static constexpr s32 VEHICLE_RESISTANCE = 4;
    static constexpr f32 USE_REACH = 7.0f;
    static constexpr u32 STILL_PUSH_FRAMES = 30;
    static constexpr f32 POSITION_RISE = 1.0f;
    static constexpr u32 ATTACH_DATA_BYTES = 8;
    static constexpr u32 DETACH_DATA_BYTES = 4;
    static constexpr u32 ATTACH_REQUEST_BYTES = 8;
    static constexpr u32 DETACH_REQUEST_BYTES = 8;
    static constexpr Tevra_Guid SINGLE_PLAYER_PARTNER = 1001;
    // Players carried standing on a vehicle (uGLYNT_VEHICLE_MAX_NUM_SEMI_ATTACHED), and how near they must come to
    // step on (the big helicopter's floor from further) and how far they may stray before they are off again.
    static constexpr u32 MAX_CARRIED = 8;
    static constexpr f32 BOARDING_TOLERANCE = 0.08f;
    static constexpr f32 BOARDING_TOLERANCE_HELICOPTER = 1.0f;
    static constexpr f32 STAYING_TOLERANCE = 1.1f;

    enum : u32
    {
        FLAG_EXIT_ALLOWED = 1u << 0,
        FLAG_ENTRY_ALLOWED = 1u << 1,
        FLAG_OCCUPIED = 1u << 2,
        FLAG_WAS_OCCUPIED = 1u << 3,
        SAVED_FLAGS = FLAG_EXIT_ALLOWED | FLAG_ENTRY_ALLOWED,
    };

    GLYNT_ServerEntity_Vehicle(Tevra_Guid uGuid, u16 uClassification,
                               Tevra_Guid uSquadManager = TEVRA_GUID_UNREGISTERED,
                               Tevra_Guid uStartPoint = TEVRA_GUID_UNREGISTERED);
    ~GLYNT_ServerEntity_Vehicle() override;

    // ---- The vehicle's own interface ----------------------------------------------------------------------------
    // The vehicle classes move themselves here.
    virtual void UpdateMotion() {}
    // A marker of the vehicle's skin in the vehicle's frame (rest pose); false without a skin or such a marker.
    virtual bool GetMarkerTransform(u32 uMarkerHash, Tevra_Vector_3& rxPosition, Tevra_Matrix* pxOrientation) const;
    virtual s32 GetMaxNumAttachedActors() const { return 0; }
    // Where the actor of the seat is put down, in the world, and the heading he faces.
    virtual bool GetDetachPoint(s32 iSeat, Tevra_Vector_3& rxPosition, f32& rfHeading) const;
    virtual f32 GetNoiseLevel() const { return 0.0f; }
    virtual bool CarriesSemiAttached() const { return false; }
    virtual bool PushesActors() const { return true; }
    virtual bool PlacesSeatedActorsGently() const { return false; }
    virtual s32 GetBoundingBoxType() const { return -1; }
    // A player takes a seat (bSeated) or leaves it; a vehicle with a gun of its own hands it to him here.
    virtual void OnPlayerSeated(GLYNT_ServerEntity_Actor& /*rxPlayer*/, bool /*bSeated*/) {}

    // ---- The actor's interface ----------------------------------------------------------------------------------
    u32 CountAttachedActors(s32 iPlayersOnly, s32 iPlayersAndSquadMembersOnly) const override;
    Tevra_Guid GetAttachedActorGuid(s32 iSeat) const override;
    void DetachDeletedActor(Tevra_Guid uActor) override;
    void DetachActorOnRequest(Tevra_Guid uActor) override { DetachOnRequest(uActor); }
    bool OnLevelRestart() override;
    void HandleUseRequest(Tevra_Message* pxMessage) override;
    using GLYNT_ServerEntity_PhysicalObject::GetPosition;
    // The entity position raised by a metre (y points down).
    void GetPosition(Tevra_Vector_3& rxPosition) const override;

    // ---- Entity --------------------------------------------------------------------------------------------------
    bool HandleMessage(Tevra_Message* pxMessage) override;
    void Update() override;
    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;

    // ---- Seats ---------------------------------------------------------------------------------------------------
    bool AttachActor(Tevra_Guid uActor, s32 iSeat);
    bool DetachActor(Tevra_Guid uActor, Tevra_Guid uNode);
    // A human that leaves on its own account (when it dies, for instance): no placement, whatever its health.
    bool DetachOnRequest(Tevra_Guid uActor);
    // The seat's marker in the world; false for a seat the vehicle does not have or a missing marker.
    bool GetSeatWorldPosition(s32 iSeat, Tevra_Vector_3& rxPosition) const;
    // The seat that holds the actor; -1 none.
    s32 FindSeat(Tevra_Guid uActor) const;
    // The use of the vehicle by an actor (a seated one asks to leave).
    void HandleUse(Tevra_Guid uUser);
    // Keeps the seated actors on their markers (and a mounted vehicle on its carrier's seat).
    void PlaceSeatedActors();

    // ---- Pushing and crushing (the vehicle's own update runs them after it has moved) ---------------------------
    // An actor the vehicle overlaps is put where his body fits outside it (true), or crushed where it fits nowhere.
    bool PushActor(GLYNT_ServerEntity_Actor& rxActor);
    // Players standing in the vehicle's way are pushed out of it, or crushed when no place outside takes them.
    void PushPlayers();
    // NPCs of the free AI in a wheeled vehicle's or a boat's way are put outside it where their navigation lets them
    // walk, or crushed where it does not.
    void PushNPCs();
    // Wrecks of other vehicles that this one overlaps are pushed aside, and push the players and NPCs in their way
    // in turn.
    void PushWrecks();
    // What this vehicle has done so since the level began.
    u32 GetPlayersPushed() const { return m_uPlayersPushed; }
    u32 GetNPCsPushed() const { return m_uNPCsPushed; }
    u32 GetActorsCrushed() const { return m_uActorsCrushed; }
    u32 GetWrecksPushed() const { return m_uWrecksPushed; }
    // How many times a player standing on it has been carried along.
    u32 GetPlayersCarried() const { return m_uPlayersCarried; }

    // ---- Standing passengers and charges lying on it (a vehicle that CarriesSemiAttached) ----------------------
    struct CarriedRecord
    {
        Tevra_Guid uObject = TEVRA_GUID_UNREGISTERED;
        bool bCharge = false;   // a grenade, satchel charge or claymore; else a player
        Tevra_Vector_3 xOffset; // in the vehicle's frame
    };
    // The players standing on it now (stepping on and off as they come near or stray), then the thrown and placed
    // charges lying on it, recorded with their places.
    u32 CollectCarried(CarriedRecord (&raxCarried)[MAX_CARRIED]) const;
    // The recorded players and charges moved with the vehicle to their places in its new frame; xOldOrientation is
    // the vehicle's before it moved, by whose turn a charge is turned.
    void MoveCarried(const CarriedRecord* pxCarried, u32 uCount, const Tevra_Matrix& xOldOrientation);
    u32 CountStandingPlayers() const;
    // A wreck carries nothing: the players standing on it and the charges lying on it are let go.
    void ReleaseStandingPlayers();
    // How many times a charge lying on it has been carried along.
    u32 GetChargesCarried() const { return m_uChargesCarried; }

    u32 GetVehicleFlags() const { return m_uVehicleFlags; }
    bool IsOccupied() const { return (m_uVehicleFlags & FLAG_OCCUPIED) != 0; }

    static GLYNT_ServerEntity_Vehicle* FindVehicle(Tevra_Guid uGuid);
    static const Tevra_HashedList<GLYNT_ServerEntity_Vehicle>& GetList();
    // The seat marker name hashes ("bloke1".."bloke6") and the detach markers ("detach1".."detach6").
    static u32 GetSeatMarker(s32 iSeat);
    static u32 GetDetachMarker(s32 iSeat);

protected:
    // A wreck that another vehicle pushed keeps the place it was pushed to.
    virtual void KeepPushedPlace() {}
    // A vehicle with a gun of its own (a gun turret, the gun little bird) arms its AI: an AI inventory that is a
    // copy of the server inventory, held by the given holder (none: the neutral one), and the record the AI fills
    // each frame for it to act on.
    void ArmForAI(GLYNT_Inventory_Owner* pxOwner = nullptr);

private:
    void UpdateCollisionShape();
    bool HasMovedSince(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation) const;
    void CrushActor(GLYNT_ServerEntity_Actor& rxActor);
    bool SendSeatMessage(u16 uMessageId, Tevra_Guid uActor, s32 iSeat);
    bool HandleSeatRequest(const Tevra_Message& rxMessage);
    bool CheckSeatCount() const;
    f32 GetBoardingTolerance() const;
    void ShareGunnerKnowledge(Tevra_Guid uGunner);
    bool HasStandingPlayers() const;
    u32 CollectCarriedCharges(CarriedRecord (&raxCarried)[MAX_CARRIED], u32 uCount) const;
    void RecordCarried(CarriedRecord (&raxCarried)[MAX_CARRIED], u32& ruCount, Tevra_Guid uObject, bool bCharge,
                       const Tevra_Vector_3& xPosition) const;
    void PlacePlayerAtDetachPoint(GLYNT_ServerEntity_Actor& rxPlayer, s32 iSeat);
    bool PlacePlayerWhereHeSits(GLYNT_ServerEntity_Actor& rxPlayer);
    bool PlaceAtNode(GLYNT_ServerEntity_Actor& rxActor, Tevra_Guid uNode);
    void CompleteDetach(GLYNT_ServerEntity_Actor* pxActor, Tevra_Guid uActor, s32 iSeat);

    Tevra_Guid m_auAttachedActors[MAX_SEATS];
    f32 m_fNoiseTimer = 0.0f;
    u32 m_uVehicleFlags = FLAG_EXIT_ALLOWED | FLAG_ENTRY_ALLOWED;
    bool m_bListed = false;
    u32 m_uPlayersPushed = 0;
    u32 m_uNPCsPushed = 0;
    u32 m_uActorsCrushed = 0;
    u32 m_uWrecksPushed = 0;
    u32 m_uPlayersCarried = 0;
    u32 m_uChargesCarried = 0;
};
