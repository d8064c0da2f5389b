#pragma once
// GLYNT_ServerEntity_GunTurret (classification 0x8008): a mounted machine gun, a vehicle with one seat (the
// gunner's) whose gun turns within four limits. It stands on its own or sits in a seat of another vehicle, whose
// frame its limits are then counted from. A player gunner aims it with his view; an NPC gunner's AI turns it.
//
// Types: 0 the stand-alone .50 cal (weapon 23), 1 the minigun (weapon 24), 2 the humvee's .50 cal (weapon 23).
// Heading in [0, 2 pi): below pi a turn to the clockwise side, from pi on 2 pi - heading to the anticlockwise side.
// The heading stays in [0, clockwise] or [2 pi - anticlockwise, 2 pi); the elevation in [-down, up].
//
// Record (level files and saved games), little-endian, no version word: s32 type 0..2, f32 heading, f32 elevation,
// f32 anticlockwise, clockwise, up and down limits, then the vehicle's record. A type outside 0..2, an angle that is
// not a number, or a negative limit refuse the record. The inventory is set up after the type is read.
//
// Create data (GLYNT_MSG_CLIENTCREATE, 128 bytes): the update record (GLYNT_GunTurretRecords.h), the vehicle part
// (GLYNT_VehicleCreatePart), the type and the four limits.

#include "Game/Independent/AI/Movement/GLYNT_AI_TurretBody.h"
#include "Game/Independent/Entity/Actor/GLYNT_ServerActor_InventoryOwner.h"
#include "Game/Independent/Vehicle/GLYNT_ServerEntity_Vehicle.h"

class GLYNT_AI_Movement_Turret;
class GLYNT_ServerEntity_NPC;
struct GLYNT_GunTurret_UpdateData;

class GLYNT_ServerEntity_GunTurret : public GLYNT_ServerEntity_Vehicle, public GLYNT_AI_TurretBody
{
public:
    static constexpr s32 NUM_TYPES = 3;
    static constexpr u32 OWN_RECORD_BYTES = 28;
    static constexpr s32 BOUNDING_BOX_TYPE = 5;
    static constexpr s32 WEAPON_50CAL = 23;
    static constexpr s32 WEAPON_MINIGUN = 24;
    static constexpr u32 MOUNTED_ROUNDS = 1000;
    static constexpr f32 PLAYER_TURN_RATE = 1.0f;
    static constexpr f32 TEAM_1_GUNNER_SPREAD = 0.5f;

    explicit GLYNT_ServerEntity_GunTurret(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED,
                                          Tevra_Guid uSquadManager = TEVRA_GUID_UNREGISTERED,
                                          Tevra_Guid uStartPoint = TEVRA_GUID_UNREGISTERED);
    ~GLYNT_ServerEntity_GunTurret() override;

    // The game factory's maker for classification 0x8008: none (the record refused and reported) when the record
    // cannot be taken.
    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);
    // A gamescene start point's turret: its type, its heading, and the four limits packed one byte of whole degrees
    // each (lowest: anticlockwise, clockwise, up, down). Limits beyond half a turn, or elevations beyond 45.9
    // degrees, are reported and still applied.
    static GLYNT_ServerEntity_GunTurret* CreateAtStartPoint(Tevra_Guid uGuid, const Tevra_Vector_3& xPosition,
                                                            f32 fHeading, s32 iType, Tevra_Guid uSquadManager,
                                                            Tevra_Guid uStartPoint, u32 uPackedLimits);
    // The four limits from a start point's packed bytes, in radians.
    static void UnpackLimits(u32 uPackedLimits, f32 (&rafLimits)[4]);
    // The heading held within the side limits (the heading wrapped into [0, 2 pi) first).
    static f32 ClampHeading(f32 fHeading, f32 fAnticlockwise, f32 fClockwise);

    // ---- Vehicle ----
    s32 GetTeam() const override;
    u32 GetSkinNameHash() const override;
    s32 GetVehicleKind() const override { return m_eTurretType; }
    s32 GetMaxNumAttachedActors() const override { return 1; }
    bool GetMarkerTransform(u32 uMarkerHash, Tevra_Vector_3& rxPosition, Tevra_Matrix* pxOrientation) const override;
    bool GetDetachPoint(s32 iSeat, Tevra_Vector_3& rxPosition, f32& rfHeading) const override;
    bool PushesActors() const override { return false; }
    bool PlacesSeatedActorsGently() const override;
    s32 GetBoundingBoxType() const override { return BOUNDING_BOX_TYPE; }
    bool HasOwnServerInventory() const override { return true; }
    // A player gunner fires the turret's gun from his own inventory: he holds it while he sits here.
    void OnPlayerSeated(GLYNT_ServerEntity_Actor& rxPlayer, bool bSeated) override;
    void GetPosition(Tevra_Vector_3& rxPosition) const override;
    void ApplyDamage(const GLYNT_DamageRecord& rxRecord) override;
    using GLYNT_ServerEntity_Vehicle::ApplyDamage;
    void WriteCreateMessage(Tevra_Guid uReceiver) override;

    // ---- GLYNT_AI_TurretBody: the gun's heading and elevation for the AI's turning ----
    f32 GetTurretYaw() const override { return m_fTurretHeading; }
    f32 GetTurretPitch() const override { return m_fTurretElevation; }
    void SetTurretYaw(f32 fYaw) override { m_fTurretHeading = fYaw; }
    void SetTurretPitch(f32 fPitch) override { m_fTurretElevation = fPitch; }
    // Yaw limit 0 anticlockwise, 1 clockwise; pitch limit 0 up, 1 down.
    f32 GetYawLimit(u32 uIndex) const override { return uIndex == 0 ? m_afLimits[0] : m_afLimits[1]; }
    f32 GetPitchLimit(u32 uIndex) const override { return uIndex == 0 ? m_afLimits[2] : m_afLimits[3]; }

    // ---- Entity ----
    void Update() override;
    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    void SendClientUpdate() override;

    // Arms the turret with its type's gun.
    void SetUpInventory();
    // Turns the gun towards a world direction at most the rate (radians) per call, within the limits.
    bool TurnTowards(const Tevra_Vector_3& xDirection, f32 fRate);
    void FillUpdate(GLYNT_GunTurret_UpdateData& rxData) const;

    s32 GetTurretType() const { return m_eTurretType; }
    f32 GetTurretHeading() const { return m_fTurretHeading; }
    f32 GetTurretElevation() const { return m_fTurretElevation; }
    const f32* GetLimits() const { return m_afLimits; }
    s32 GetMountedWeapon() const { return m_iMountedWeapon; }

    static GLYNT_ServerEntity_GunTurret* FindEntity(Tevra_Guid uGuid);

private:
    // What the turret's AI inventory asks of its holder. The gun's rounds go at a target only while a living NPC
    // mans it: his hand aims them, within the spread he lends the gun.
    class InventoryOwner : public GLYNT_ServerActor_InventoryOwner
    {
    public:
        explicit InventoryOwner(const GLYNT_ServerEntity_GunTurret& rxTurret)
            : GLYNT_ServerActor_InventoryOwner(rxTurret), m_rxTurret(rxTurret)
        {
        }
        bool GetTargetInfo(Tevra_Guid uEntity, Tevra_Vector_3& rxPosition, f32& rfDiagonal, f32& rfExtentX,
                           f32& rfExtentZ, f32& rfHeight) const override;

    private:
        const GLYNT_ServerEntity_GunTurret& m_rxTurret;
    };

    void ApplyLoadedState();
    void AimForPlayer(Tevra_Guid uPlayer);
    void LendGunnerAccuracy(const GLYNT_ServerEntity_NPC& rxGunner);

    s32 m_eTurretType = 0;
    f32 m_fTurretHeading = 0.0f;
    f32 m_fTurretElevation = 0.0f;
    f32 m_afLimits[4]; // anticlockwise, clockwise, up, down
    s32 m_iMountedWeapon = -1;
    GLYNT_AI_Movement_Turret* m_pxAim = nullptr;
    bool m_bListed = false;
    InventoryOwner m_xInventoryOwner;
};
