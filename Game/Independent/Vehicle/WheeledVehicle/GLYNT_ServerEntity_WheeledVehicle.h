#pragma once
// GLYNT_ServerEntity_WheeledVehicle (classification 0x8006): the trucks, pickups, jeeps and troop carriers. The AI
// moves it along its scene's links; the vehicle puts the body on the ground under its four wheels, carries its
// seats, takes damage (a team-1 vehicle takes a fifth from team-1 actors), burns (militia vehicles at damage state
// 2), explodes into one of three wreck poses (4..6 with the alternative set) and stays frozen where it died.
//
// States: 0 driving, 1..6 wreck poses, 7 a scripted pose, 8 destroyed by its movement. Damage states by health
// fraction: above 0.5 0, above 0.2 1, above 0.01 2, above 0 3, else 4. On its scene's link the vehicle is kept
// going at a sliver of health (damage state 3) when it is shot to pieces, and the link's travel burns it out
// (BurnOut); off a link damage state 3 blows it up at its next update. Its movement's drive option asks for its
// destruction (state 8).
// Wheeled flags: bit 0 alternative wreck set, 1 sound-cue event, 2 explosion event, 3 has exploded, 4 frozen, 5
// engine off. The two events go to the clients in the next update record and are then cleared.
//
// Messages (level wiring; another machine's are refused): 0x8012 sound cue, 0x8025/0x8026 alternative wreck set
// on/off, 0x8029/0x802A engine off/on; the rest go to the vehicle.
//
// Records: GLYNT_WheeledVehicleRecords.h. A record the loader refuses is reported and the vehicle not made.

#include "Game/Independent/Vehicle/GLYNT_ServerEntity_Vehicle.h"
#include "Game/Independent/Vehicle/GLYNT_Vehicle_Dynamics.h"

class GLYNT_AI_Movement;
struct GLYNT_WheeledVehicle_UpdateData;

class GLYNT_ServerEntity_WheeledVehicle : public GLYNT_ServerEntity_Vehicle
{
public:
    static constexpr f32 FRONT_LENGTH = 2.5f;
    static constexpr f32 REAR_LENGTH = 2.5f;
    static constexpr f32 HALF_WIDTH = 1.4f;
    static constexpr f32 NOISE_LEVEL = 900.0f;
    static constexpr f32 FRIENDLY_FIRE_FACTOR = 0.2f;
    static constexpr f32 BURN_FRACTION = 0.05f;
    static constexpr f32 BURN_INTERVAL = 1.0f;
    static constexpr u32 EXPLOSION_TYPE = 10;
    static constexpr u32 NO_WEAPON = 52;
    static constexpr s32 START_POINT_RESISTANCE = 6;

    enum : u32
    {
        STATE_NORMAL = 0,
        STATE_SCRIPTED = 7,
        STATE_DESTROYED_BY_MOVEMENT = 8,
    };
    enum : u32
    {
        WHEELED_FLAG_ALT_WRECK = 1u << 0,
        WHEELED_FLAG_SOUND_CUE = 1u << 1,
        WHEELED_FLAG_EXPLOSION = 1u << 2,
        WHEELED_FLAG_EXPLODED = 1u << 3,
        WHEELED_FLAG_FROZEN = 1u << 4,
        WHEELED_FLAG_ENGINE_OFF = 1u << 5,
    };

    explicit GLYNT_ServerEntity_WheeledVehicle(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED,
                                               Tevra_Guid uSquadManager = TEVRA_GUID_UNREGISTERED,
                                               Tevra_Guid uStartPoint = TEVRA_GUID_UNREGISTERED);
    ~GLYNT_ServerEntity_WheeledVehicle() override;

    // The game factory's maker for classification 0x8006: none (reported) when the record is refused.
    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);
    // A scripted scene's vehicle: the start point's type (none, reported, for a type outside 0..11), full health,
    // on the ground at the position facing the heading.
    static GLYNT_ServerEntity_WheeledVehicle* CreateAtStartPoint(Tevra_Guid uGuid, Tevra_Guid uSquadManager,
                                                                 Tevra_Guid uStartPoint, const Tevra_Vector_3& xPosition,
                                                                 f32 fHeading, s32 iType, bool bFlag);
    static GLYNT_ServerEntity_WheeledVehicle* FindEntity(Tevra_Guid uGuid);
    // The damage state for a health fraction.
    static u32 DamageStateFor(f32 fFraction);

    // ---- Vehicle and actor ----
    s32 GetTeam() const override;
    u32 GetSkinNameHash() const override;
    s32 GetVehicleKind() const override { return m_iType; }
    s32 GetMaxNumAttachedActors() const override;
    f32 GetNoiseLevel() const override { return NOISE_LEVEL; }
    bool CarriesSemiAttached() const override;
    void UpdateMotion() override;
    void ApplyDamage(const GLYNT_DamageRecord& rxRecord) override;
    using GLYNT_ServerEntity_Vehicle::ApplyDamage;
    void WriteCreateMessage(Tevra_Guid uReceiver) override;
    void OnDestroyed() override;

    // ---- Entity ----
    bool HandleMessage(Tevra_Message* pxMessage) override;
    void Update() override;
    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    void SendClientUpdate() override;

    // Blows up (in states 0 and 7 only) into a wreck pose.
    void Explode();
    // Called each frame by a movement that wants the vehicle gone: it explodes and burns out in its countdown (a
    // second); the seconds left, 0 once it is destroyed.
    f32 BurnOut();
    // ---- What the scene's movement asks of it (see the actor) ----
    u32 GetDrivingState() const override { return m_uDamageState; }
    bool HasWreckBegun() const override { return (m_uWheeledFlags & WHEELED_FLAG_EXPLODED) != 0; }
    f32 UpdateWreckCountdown() override { return BurnOut(); }
    // The current transform becomes the wreck's.
    void FreezeHere();
    void FillUpdate(GLYNT_WheeledVehicle_UpdateData& rxData) const;

    s32 GetType() const { return m_iType; }
    u32 GetState() const { return m_uState; }
    u32 GetDamageState() const { return m_uDamageState; }
    u32 GetWheeledFlags() const { return m_uWheeledFlags; }
    f32 GetMaxHealth() const;
    const GLYNT_Vehicle_Dynamics& GetGroundFit() const { return m_xGroundFit; }

protected:
    // A pushed wreck stays where it was pushed.
    void KeepPushedPlace() override { FreezeHere(); }

private:
    void SetType(s32 iType);
    // What the AI movement says: it moves the body, it keeps the vehicle alive, it wants it destroyed.
    bool IsMovementActive();
    const GLYNT_AI_Movement* GetMovement() const;
    bool IsKeptAlive() const;
    bool IsDestructionRequested() const;
    void DestroyNow();

    GLYNT_Vehicle_Dynamics m_xGroundFit{4};
    s32 m_iType = 0;
    u32 m_uState = STATE_NORMAL;
    u32 m_uDamageState = 0;
    f32 m_fDestroyCountdown = 1.0f;
    f32 m_fBurnTimer = BURN_INTERVAL;
    Tevra_Vector_3 m_xFrozenPosition;
    Tevra_Matrix m_xFrozenOrientation;
    u32 m_uWheeledFlags = 0;
    Tevra_Vector_3 m_xLastFitPosition;
    bool m_bFitted = false;
    bool m_bListed = false;
};
