#pragma once
// Tevra_ServerEntity_Lift (classification 21): a physical object that travels at a constant speed along a
// polyline of stops. Its block is a mover: each frame the lift asks it to follow the path, and the dynamics world
// moves it (lifting what stands on it) or reports it blocked, in which case the lift waits. Held still for 1 s on
// its way, it calls itself to the stop next to its target on its own side and so turns back.
//
// Messages (the host's own; another machine's are refused): 3 activate, 4 deactivate (the active bit gates the
// motion), 5 trigger (to the first stop, or from it to the last), 13 call to a stop (4 bytes: u32 stop; a stop past
// the last is reported and taken as the last), 42 asks for the create message, which goes to the asking machine
// only. Others go to the physical object.
//
// Its own part of the record (versions 1 and 2; 2 written), little-endian:
//   0  s32 version          4  s32 N, stops          8  f32 speed (world units a second)     12 u32 lift flags
//   16 u32 target stop      20 f32 position along the path in stops (2.5: half way from stop 2 to stop 3)
//   24 f32 last position    28 f32 stuck time        32 u32 x 3 sound IDs                    44 N x f32 x 3 stops
// Version 1 has no last position and stuck time (the sound IDs follow the position). A count that does not fit,
// a target past the last stop or a position off the path is refused.
//
// Client update (60 bytes): the physical object's 56, then u32 lift state (1 moving, 2 stopped). Create message 59
// (72 bytes): the update, then the three sound IDs (0 starts moving, 1 loops while moving, 2 stopped).

#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PhysicalObject.h"

#include <vector>

class Tevra_ServerEntity_Lift : public virtual Tevra_ServerEntity_PhysicalObject, public virtual Tevra_Entity_Server
{
public:
    static constexpr s32 CURRENT_VERSION = 2;
    static constexpr s32 OLDEST_VERSION = 1;
    static constexpr u32 NUM_SOUNDS = 3;
    static constexpr u32 UPDATE_BYTES = 60;
    static constexpr u32 CREATE_BYTES = 72;
    static constexpr u32 CALL_BYTES = 4;
    static constexpr f32 STUCK_SECONDS = 1.0f;

    enum : u32
    {
        LIFT_FLAG_ACTIVE = 1u << 0,
        LIFT_FLAG_MOVING = 1u << 1,
        LIFT_FLAG_SHUTTLE = 1u << 2, // runs back and forth between its end stops by itself
    };
    enum eLiftState : u32
    {
        ALS_NOT_YET_INITIALISED = 0,
        ALS_MOVING = 1,
        ALS_STOPPED = 2,
        NUM_TEVRA_LIFT_STATES = 3,
    };

    explicit Tevra_ServerEntity_Lift(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED);

    // The layout of the lift's 60-byte update: the physical object's ten fields, then the state in 2 bits.
    static bool RegisterUpdateMessage();

    virtual void SendCreateMessage(Tevra_Guid uClient);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    void Update() override;
    void SendClientUpdate() override;

    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    // Another version or a record that does not hold together: reported, given up, the lift unchanged.
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override { Tevra_ServerEntity_PhysicalObject::WriteToStream(rxStream); }

    // The stops, in path order; the lift is put at the first.
    void SetStops(const std::vector<Tevra_Vector_3>& xStops);
    void SetSpeed(f32 fSpeed) { m_fSpeed = fSpeed; }
    void SetSoundID(u32 uIndex, u32 uSoundID);
    u32 GetLiftFlags() const { return m_uLiftFlags; }
    void SetLiftFlags(u32 uFlags) { m_uLiftFlags = uFlags; }
    u32 GetTargetStop() const { return m_uTargetPosition; }
    f32 GetPathPosition() const { return m_fPosition; }
    u32 GetNumberOfStops() const { return static_cast<u32>(m_xStops.size()); }
    eLiftState GetLiftState() const { return (m_uLiftFlags & LIFT_FLAG_MOVING) ? ALS_MOVING : ALS_STOPPED; }

    // Only while active: to stop 0 unless the target is stop 0 already, then to the last stop.
    void NextStop();
    // To the stop (past the last: reported, the last), whether active or not.
    void CallToStop(u32 uStop);
    // The point of the path at a position in stops.
    Tevra_Vector_3 GetPathPoint(f32 fPosition) const;

    void FillUpdate(u8* pData) const;
    // The create record (CREATE_BYTES): the update, then the sound IDs.
    void FillCreateRecord(u8* pData) const;

private:
    void ComputeInverseDistances();
    // Moves the position toward the target by a distance in world units; at the target the lift stops.
    void Advance(f32 fDistance);

    std::vector<Tevra_Vector_3> m_xStops;
    std::vector<f32> m_xInverseDistances; // 1 / length of segment i (from stop i to i + 1); 0 for a zero length
    u32 m_auSoundIDs[NUM_SOUNDS] = {};
    u32 m_uTargetPosition = 0;
    f32 m_fPosition = 0.0f;
    f32 m_fLastPosition = 0.0f;
    f32 m_fSpeed = 1.0f;
    f32 m_fStuckTime = 0.0f;
    u32 m_uLiftFlags = LIFT_FLAG_ACTIVE;
};
