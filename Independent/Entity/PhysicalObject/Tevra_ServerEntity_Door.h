#pragma once
// Tevra_ServerEntity_Door (classification 19): a physical object that slides in a straight line between a closed
// and an open position in a given time, can be locked, and moves in step with the other doors of its group. It
// sends the static-message blocks wired to its movement events (5 opening started, 6 opened, 7 closing started,
// 8 closed, 9 locked, 10 unlocked) and reports its state to its client halves.
//
// Messages (the host's own; another machine's are refused): 3 open, 4 close, 11 lock, 12 unlock, which a door
// passes to every member of its group and to itself once (as forwarded copies); 42 asks for the create message,
// which goes to the asking machine only. Others go to the physical object.
//
// Its own part of the record (versions 5 and 6; 6 written), little-endian:
//   0  s32 version            4  f32 x 3 closed position     16 f32 x 3 open position     28 f32 movement time
//   32 u32 door flags         36 u32 x 9 sound IDs           72 s32 G, other group members    76 G x u32 GUIDs
//   then s32 C, pathfinder connections, and C x u32 connection IDs
// A movement time that is not above 0 is refused (it is divided by), and so are counts that do not fit.
//
// Client update (60 bytes): the physical object's 56, then u32 door state. Create message 58 (96 bytes): the update,
// then the nine sound IDs.
//
// Writing the record for a saved game first hands the collision shape back to the project (extents kind -1) and
// puts a door at rest at its closed place, so that the physical object's part written after it holds that place.
//
// The navigation graph learns whether its connections through the door may be passed through the pathfinder
// notice (none installed: nobody is told): after an open command to an unlocked door, a lock, an unlock, the end
// of a closing and a record read.

#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PhysicalObject.h"

#include <vector>

class Tevra_ServerEntity_Door : public virtual Tevra_ServerEntity_PhysicalObject, public virtual Tevra_Entity_Server
{
public:
    static constexpr s32 CURRENT_VERSION = 6;
    static constexpr s32 OLDEST_VERSION = 5;
    static constexpr u32 NUM_SOUNDS = 9;
    static constexpr u32 UPDATE_BYTES = 60;
    static constexpr u32 CREATE_BYTES = 96;

    enum : u32
    {
        DOOR_FLAG_LOCKED = 1u << 0,
        DOOR_FLAG_OPEN = 1u << 1,
        DOOR_FLAG_MOVING = 1u << 2,
        DOOR_FLAG_OPEN_ATTEMPT_LOCKED = 1u << 3,
        DOOR_FLAG_PATHFINDERS_WHEN_OPEN = 1u << 4,
        DOOR_FLAG_PATHFINDERS_WHEN_CLOSED = 1u << 5,
        DOOR_FLAG_NO_ACTOR_CHECK = 1u << 6,
    };
    enum eDoorState : u32
    {
        ADS_NOT_YET_INITIALISED = 0,
        ADS_OPEN = 1,
        ADS_CLOSED = 2,
        ADS_LOCKED = 3,
        ADS_OPENING = 4,
        ADS_CLOSING = 5,
        ADS_OPEN_ATTEMPT_LOCKED = 6,
        NUM_TEVRA_DOOR_STATES = 7,
    };
    enum : u16
    {
        EVENT_OPENING = 5,
        EVENT_OPENED = 6,
        EVENT_CLOSING = 7,
        EVENT_CLOSED = 8,
        EVENT_LOCKED = 9,
        EVENT_UNLOCKED = 10,
    };

    explicit Tevra_ServerEntity_Door(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED);

    // The layout of the door's 60-byte update: the physical object's ten fields, then the state in 3 bits.
    static bool RegisterUpdateMessage();

    virtual bool IsGroupMessage(u16 uMessageId) const;
    virtual void SendCreateMessage(Tevra_Guid uClient);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    void Update() override;
    void SendClientUpdate() override;

    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    // Another version, a movement time not above 0 or a count that does not fit: reported, given up, unchanged.
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override { Tevra_ServerEntity_PhysicalObject::WriteToStream(rxStream); }

    void SetPositions(const Tevra_Vector_3& xClosed, const Tevra_Vector_3& xOpen);
    // Refused (reported, unchanged) when not above 0.
    bool SetMovementTime(f32 fTime);
    void SetGroup(const std::vector<Tevra_Guid>& xOthers) { m_xOtherGroupMembers = xOthers; }
    void SetSoundID(u32 uIndex, u32 uSoundID);
    u32 GetDoorFlags() const { return m_uDoorFlags; }
    void SetDoorFlags(u32 uFlags) { m_uDoorFlags = uFlags; }
    // The state the clients are told; reading it clears the open attempt on a locked door.
    eDoorState TakeDoorState();

    // Whether pathfinders may pass through the door now (the navigation graph's connections through it follow it).
    bool IsPassableForPathfinders() const;
    // The navigation graph's notice: a connection (its index word: the waypoint in the low 16 bits, the place in
    // that waypoint's list in the high 16) blocked or passable.
    using PathfinderNotice = void (*)(u32 uConnection, bool bBlocked);
    static void SetPathfinderNotice(PathfinderNotice pfnNotice);
    // Tells the navigation graph about every connection through the door.
    void UpdatePathfinderPassage() const;
    void SetPathfinderConnections(const std::vector<u32>& xConnections) { m_xPathfinderConnections = xConnections; }

    // The update record (state after the physical object's 56 bytes), and the create record.
    void FillUpdate(u8* pData, eDoorState eState) const;
    // The create record (CREATE_BYTES): the update with the state the clients are told, then the sound IDs.
    void FillCreateRecord(u8* pData);

private:
    void HandleCommand(u16 uMessageId);

    Tevra_Vector_3 m_xClosedPosition;
    Tevra_Vector_3 m_xOpenPosition;
    f32 m_fMovementTime = 1.0f;
    f32 m_fInverseMovementTime = 1.0f;
    u32 m_auSoundIDs[NUM_SOUNDS] = {};
    std::vector<Tevra_Guid> m_xOtherGroupMembers;
    std::vector<u32> m_xPathfinderConnections;
    u32 m_uDoorFlags = DOOR_FLAG_PATHFINDERS_WHEN_OPEN;
};
