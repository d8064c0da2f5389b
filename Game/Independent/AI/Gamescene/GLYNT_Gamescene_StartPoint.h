#pragma once
// GLYNT_Gamescene_StartPoint (classification 0x8004): the node where a scripted scene's actor is created when the
// level activates it, under the GUID one above the start point's own, with its weapon and settings, as a member of
// the squad manager that lists the start point. NPCs (actor type 2), gun turrets (1) and wheeled vehicles (4) are
// created; helicopters and boats (3, 5) are reported and skipped for now.
//
// Start-point part (versions 0 to 9), after the node part: version, actor type, skin or vehicle type, flags, from
// version 1 the killed-message block (low half; from version 5 the specified shots in the high half), the
// spawned GUID (checked to lie in 100000..199998, then replaced), from 2 the weapon (2 to 6 in the old
// numbering), from 3 spawn parameter A, from 4 the turret limits (four bytes), from 6 the private link, from 8
// spawn parameter B, from 9 the death pickup value (low half). The defaults are in the members below.
//
// Messages: 2 and 4 remove the actor (flag bit 1), 3 activates, the scripted actor messages are forwarded to the
// actor; the rest go to the node. A peer's are refused by the host's sender check.

#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Node.h"

class GLYNT_Gamescene_SquadManager;
struct GLYNT_StartPointInfo;

class GLYNT_Gamescene_StartPoint : public GLYNT_Gamescene_Node
{
public:
    static constexpr s32 STARTPOINT_VERSION = 9;
    static constexpr u32 STARTPOINT_PART_BYTES = 48;
    static constexpr Tevra_Guid SPAWN_GUID_FIRST = 100000;
    static constexpr Tevra_Guid SPAWN_GUID_END = 199999;
    static constexpr u32 MAX_SPECIFIED_SHOTS = 12;
    static constexpr s32 DEFAULT_WEAPON = 1;
    static constexpr u32 RULES_RESPAWN_BYTE = 25; // of the game-rules record: removed actors may be made again

    enum : s32
    {
        ACTOR_GUN_TURRET = 1,
        ACTOR_NPC = 2,
        ACTOR_HELICOPTER = 3,
        ACTOR_WHEELED_VEHICLE = 4,
        ACTOR_BOAT = 5,
    };
    enum : u32
    {
        FLAG_ACTIVATED = 1u << 0,
        FLAG_ACTOR_REMOVED = 1u << 1,
        FLAG_NOT_WITH_SQUAD = 1u << 2,
        FLAG_PRIVATE_LINK = 1u << 3,
        FLAG_NOT_SINGLE_PLAYER = 1u << 4,
        FLAG_NOT_COOPERATIVE = 1u << 5,
        FLAG_OPTION_6 = 1u << 6,
        FLAG_OPTION_9 = 1u << 9,
        FLAG_OPTION_10 = 1u << 10,
        FLAG_OPTION_11 = 1u << 11,
        FLAG_OPTION_12 = 1u << 12,
    };

    explicit GLYNT_Gamescene_StartPoint(Tevra_Guid uGuid);
    ~GLYNT_Gamescene_StartPoint() override;

    // The entity factory's maker: none (reported) when the record cannot be taken.
    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;

    // Creates the actor when the spawn rule allows it (the squad's activation and message 3).
    void Activate();
    // The actor died: the killed block is sent and the squad manager told.
    void OnActorKilled();
    // The first squad manager that lists this start point, or none.
    GLYNT_Gamescene_SquadManager* FindSquadManager() const;

    Tevra_Guid GetSpawnedActorGuid() const { return m_uSpawnedActorGuid; }
    // The low 4 bits of the shot word; the 12 outcome bits above them limit it to 12.
    u32 GetNumberBazookaOrSniperSpecifiedShots() const
    {
        const u32 uCount = m_usSpecifiedShots & 0x0Fu;
        return uCount < MAX_SPECIFIED_SHOTS ? uCount : MAX_SPECIFIED_SHOTS;
    }
    bool GetSpecifiedShot(u32 uShotIndex) const;
    // The created actor's team (from the skin or vehicle type); 0 for gun turrets and unknown types.
    s32 GetActorTeam() const;

    s32 GetActorType() const { return m_eActorType; }
    u32 GetSkinOrVehicleType() const { return m_uSkinOrVehicleType; }
    u32 GetStartPointFlags() const { return m_uStartPointFlags; }
    bool IsActivated() const { return (m_uStartPointFlags & FLAG_ACTIVATED) != 0; }
    s32 GetWeaponType() const { return m_eWeaponType; }
    s32 GetSpawnParameterA() const { return m_iSpawnParameterA; }
    s32 GetSpawnParameterB() const { return m_iSpawnParameterB; }
    // The private link, 999 unless flag bit 3 makes it valid.
    Tevra_Guid GetPrivateLink() const;
    Tevra_Guid GetPrivateLinkGuid() const { return m_uPrivateLinkGuid; }
    const u8* GetTurretLimits() const { return m_aucTurretLimits; }
    u16 GetKilledMessageBlock() const { return m_usKilledMessageBlock; }
    u16 GetSpecifiedShots() const { return m_usSpecifiedShots; }
    u16 GetDeathPickupValue() const { return m_usDeathPickupValue; }

    // The live start point with the GUID, or none.
    static GLYNT_Gamescene_StartPoint* FindEntity(Tevra_Guid uGuid);
    // Old weapon numbers (versions 2 to 6) in today's numbering; false for a number without translation.
    static bool TranslateOldWeapon(s32 iOld, s32& riNew);

    // What the actors and the bazooka shell ask of start points (installed at the game's start-up): a start
    // point as the actors see it, a specified shot's outcome, the death of its actor, and the shot target a
    // missed specified shot of an NPC flies at (999 none).
    static bool GetStartPointInfo(Tevra_Guid uStartPoint, GLYNT_StartPointInfo& rxInfo);
    static bool GetSpecifiedShotOf(Tevra_Guid uStartPoint, u32 uShotIndex, u8& ruShot);
    static void OnStartPointActorDied(Tevra_Guid uStartPoint, Tevra_Guid uActor);
    static Tevra_Guid GetScriptedShotTarget(Tevra_Guid uNPC);

protected:
    bool ReadStartPointPart(Tevra_Chunk_Stream& rxRecord);
    // Takes the actor away after message 2 or 4.
    void RemoveActor();
    void CreateActor(const GLYNT_Gamescene_SquadManager& rxSquadManager);
    // Whether the game type keeps this start point's actor out (flag bits 4 and 5).
    bool IsBarredFromGame() const;

    s32 m_eActorType = ACTOR_NPC;
    u32 m_uSkinOrVehicleType = 0;
    Tevra_Guid m_uSpawnedActorGuid = TEVRA_GUID_UNREGISTERED;
    s32 m_eWeaponType = DEFAULT_WEAPON;
    s32 m_iSpawnParameterA = 0;
    s32 m_iSpawnParameterB = 0;
    Tevra_Guid m_uPrivateLinkGuid = TEVRA_GUID_UNREGISTERED;
    u32 m_uStartPointFlags = 0;
    u8 m_aucTurretLimits[4] = {180, 180, 45, 45};
    u16 m_usKilledMessageBlock = 0xFFFF;
    u16 m_usSpecifiedShots = 0;
    u16 m_usDeathPickupValue = 0;
};
