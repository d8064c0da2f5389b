#pragma once
// GLYNT_ServerEntity_Actor: the server half of the physical objects that act (humans and vehicles). On the game's
// physical object it adds the link to the vehicle the actor rides, the animation-template sequence that scripted
// scenes play on it (resent to the client halves every 0.2 s while it is set), an active flag, and the routing of
// the messages meant for its AI and its inventories (GLYNT_ActorRecords.h says who may send which).
//
// The AI and the inventories belong to other systems; an actor holds them through the small interfaces below and
// answers a message for one it does not have as not handled.

#include "Game/Independent/Entity/Actor/GLYNT_ActorHooks.h"
#include "Game/Independent/Entity/Actor/GLYNT_ActorRecords.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Game/Independent/Rules/GLYNT_Weapon_ControlData.h"

// What an actor asks of its AI system. Every query has a neutral answer, so an AI says only what it has.
class GLYNT_ActorAI
{
public:
    static constexpr u32 NO_POSTURE = 3;
    // The AI message an actor posts when it is seated in a vehicle or gun turret (word 1: the vehicle).
    static constexpr u32 MESSAGE_ATTACHED_TO_VEHICLE = 0;

    virtual ~GLYNT_ActorAI() = default;
    // The AI's message entry: a two-word record.
    virtual void PostMessage(u32 uKind, u32 uValue) = 0;
    // Once a saved game is loaded (it checks its squad manager and start point).
    virtual void Initialise() {}
    // The per-frame process; it fills the control record (none when the actor has none).
    virtual void Process(GLYNT_WeaponControlData* /*pxControl*/) {}
    // Free AI (its top-level state 3).
    virtual bool IsFreeAI() const { return false; }
    // The start point that spawned the actor; 999 none.
    virtual Tevra_Guid GetStartPoint() const { return TEVRA_GUID_UNREGISTERED; }
    // The scripted-scene widget the AI runs now; 999 none.
    virtual Tevra_Guid GetCurrentWidget() const { return TEVRA_GUID_UNREGISTERED; }
    // The player the actor supplies (the ammunition packs it throws are his); 999 none.
    virtual Tevra_Guid GetServedPlayer() const { return TEVRA_GUID_UNREGISTERED; }
    // ---- Its movement (none answers false / neutral) ----
    virtual bool GetAimDirection(Tevra_Vector_3& /*rxDirection*/) const { return false; }
    virtual f32 GetDamageFactor() const { return 1.0f; }
    // A death reaction with its severity and direction.
    virtual bool GetDeathReaction(u32& /*ruSeverity*/, Tevra_Vector_3& /*rxDirection*/) const { return false; }
    // A death animation; 0 none.
    virtual u32 GetDeathAnimation() const { return 0; }
    // The posture to die in; NO_POSTURE keeps the current one.
    virtual u32 GetDeathPosture() const { return NO_POSTURE; }
    // Whether its movement carries the chain flag (bit 2 of the movement's flags).
    virtual bool IsChainFlagged() const { return false; }
    // A signal the human gives (its AI level and strength).
    virtual void OnSignal(u32 /*uLevel*/, f32 /*fStrength*/) {}
    // The actor sits in a helicopter seat that the movement handles itself.
    virtual void OnHelicopterSeat() {}
    // ---- Its free-AI record ----
    // The actor killed something at the point: the last kill point, the kill timer back to 0.
    virtual void OnKilled(const Tevra_Vector_3& /*xPoint*/) {}
    // ---- What the NPCs ask ----
    virtual void ResetAlarm() {}
    virtual bool AcceptsCommand(u32 /*uCommand*/) const { return false; }
    // For action states 31..33: whether the current behaviour lets the actor act.
    virtual bool IsBehaviourReady() const { return true; }
    // ---- Its saved data in the actor's record ----
    virtual u32 GetSaveSize() const { return 0; }
    virtual void Save(Tevra_Chunk_Stream& /*rxStream*/) const {}
    // False gives the record up.
    virtual bool Load(Tevra_Chunk_Stream& /*rxStream*/) { return true; }
};

// The timers of a server inventory that show in the human's weapon-action code.
struct GLYNT_InventoryTimers
{
    bool m_bReloading = false;
    bool m_bUsing = false;     // a timed item in use
    bool m_bAction = false;
    s32 m_iActionValue = 0;
};

// What an actor asks of its inventories (the AI inventory and the server inventory). Every query has a neutral
// answer.
class GLYNT_ActorInventory
{
public:
    virtual ~GLYNT_ActorInventory() = default;
    // True when the inventory handled the message.
    virtual bool HandleMessage(Tevra_Message* pxMessage) = 0;
    // The current weapon's type and state; -1 without a current weapon.
    virtual s32 GetHeldWeaponType() const { return -1; }
    virtual s32 GetHeldWeaponState() const { return -1; }
    // The AI's target; 999 none.
    virtual Tevra_Guid GetTargetGuid() const { return TEVRA_GUID_UNREGISTERED; }
    // The AI inventory acts on the frame's control record.
    virtual void ActOnControl(const GLYNT_WeaponControlData& /*rxControl*/, f32 /*fFrameTime*/) {}
    // The server inventory's frame.
    virtual void UpdateInventory(f32 /*fFrameTime*/) {}
    virtual GLYNT_InventoryTimers GetTimers() const { return {}; }
    // The rounds of a weapon slot (false: no such slot), and a refill.
    virtual bool GetSlotRounds(u32 /*uSlot*/, u32& /*ruRounds*/) const { return false; }
    virtual void SetSlotRounds(u32 /*uSlot*/, u32 /*uRounds*/) {}
    // The primary weapon; -1 none.
    virtual s32 GetPrimaryWeapon() const { return -1; }
    // A new owner's kit: a weapon with its rounds, single items, the primary weapon. False when not taken.
    virtual bool GiveWeapon(s32 /*iWeapon*/, u32 /*uRounds*/) { return false; }
    virtual bool GiveItems(s32 /*iItem*/, u32 /*uCount*/) { return false; }
    virtual void SetPrimaryWeapon(s32 /*iWeapon*/) {}
    // A player seated at a mounted gun holds its weapon while he sits there, and only then.
    virtual void HoldMountedWeapon(s32 /*iWeapon*/, bool /*bHeld*/) {}
    // The inventory snapshot: written to a buffer (the bytes used, 0 when it has none), read back whole.
    virtual u32 WriteSnapshot(u8* /*pBuffer*/, u32 /*uSize*/) const { return 0; }
    virtual bool ReadSnapshot(const u8* /*pData*/, u32 /*uSize*/) { return false; }
    // Its own data in the actor's record (a server inventory of an actor that saves it).
    virtual u32 GetSaveSize() const { return 0; }
    virtual void Save(Tevra_Chunk_Stream& /*rxStream*/) const {}
    // False gives the record up.
    virtual bool Load(Tevra_Chunk_Stream& /*rxStream*/) { return true; }
};

class GLYNT_ServerEntity_Actor : public GLYNT_ServerEntity_PhysicalObject
{
public:
    static constexpr f32 SEQUENCE_RESEND_SECONDS = 0.2f;
    static constexpr u32 FLAG_ACTIVE = 1u;
    static constexpr u32 CONTROL_TRIGGER_BITS = 0xFu; // button bits 0..3 of the control record
    static constexpr u32 SNAPSHOT_BUFFER_BYTES = 1024;  // more than the largest inventory snapshot
    static constexpr u32 MAX_CHAIN_STEPS = 16;          // vehicles riding vehicles, followed at most this far

    // A non-player actor (GUID above 99999) gets its AI from the AI's factory (GLYNT_ActorHooks::pfnCreateAI),
    // with the squad manager and start point that placed it (999 none).
    explicit GLYNT_ServerEntity_Actor(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED,
                                      u16 uClassification = TevraEntityClass_NotSet,
                                      Tevra_Guid uSquadManager = TEVRA_GUID_UNREGISTERED,
                                      Tevra_Guid uStartPoint = TEVRA_GUID_UNREGISTERED);
    ~GLYNT_ServerEntity_Actor() override;

    GLYNT_ServerEntity_Actor* AsActor() override { return this; }
    const GLYNT_ServerEntity_Actor* AsActor() const override { return this; }

    // ---- The actor's own interface ----------------------------------------------------------------------------
    virtual s32 GetTeam() const = 0;
    // Humans answer their posture (0 standing, 1 crouching, 2 prone); other actors stand.
    virtual u32 GetPosture() const { return 0; }
    virtual s32 GetSpawnFlag() const { return 0; }
    virtual u32 GetSkinNameHash() const { return 0; }
    virtual u32 CountAttachedActors(s32 /*iA*/, s32 /*iB*/) const { return 0; }
    virtual void SetVehicleAttachedTo(Tevra_Guid uVehicle);
    // A body that its owner moves itself at all times (a player's body driven by his commands over the network)
    // stays out of the dynamics world's own update whether or not he rides a vehicle.
    virtual bool IsBodyAlwaysOwnerMoved() const { return false; }
    virtual Tevra_Guid GetAttachedActorGuid(s32 /*iSeat*/) const { return TEVRA_GUID_UNREGISTERED; }
    virtual void OnShotAt() {}
    // An actor that cannot respawn answers spawn error 1 and no message; the player answers its respawn message.
    virtual Tevra_Message* Respawn(s32 /*iSpawnTarget*/, s32& riSpawnError, u16 /*uMessageId*/, Tevra_Guid /*uTo*/)
    {
        riSpawnError = 1;
        return nullptr;
    }
    virtual s32 GetReactionKind() const { return 0; }
    virtual bool IsNotShellShocked() const { return false; }
    virtual bool GetScriptFlag() const { return false; }
    virtual bool IsReadyToAct() const { return true; }
    virtual bool IsFree() const { return true; }
    virtual bool CanUseWeapon() const { return true; }
    virtual void Kill() {}
    // While it runs, the control record's button bits 0..3 are cleared each frame.
    virtual bool IsHoldTimerRunning() const { return false; }
    virtual bool HasOwnServerInventory() const { return false; }
    // Called each frame for AI-driven actors, after the AI's process.
    virtual void UpdateAIControl() {}
    // The skill the control record carries for the bullet guns' odds: subtracted from the chance that a round
    // aimed at a target hits it (0 the surest hand).
    virtual s32 GetNPCSkill() const { return 0; }
    // Seconds since the actor was last interrupted (an NPC: since a blast last shook him; never, by default). An AI
    // gunner serves his gun only while he lives and has not been interrupted for GUNNER_READY_TIME seconds.
    static constexpr f32 GUNNER_READY_TIME = 8.0f;
    virtual f32 GetTimeSinceInterrupted() const { return 1e30f; }
    bool IsReadyGunner() const { return GetHealth() > 0.0f && GetTimeSinceInterrupted() >= GUNNER_READY_TIME; }

    // ---- What vehicles answer (an actor that is no vehicle: none) ------------------------------------------------
    // The vehicle's kind within its class (helicopters 0..2, gun turrets 0..2); -1 for anything else.
    virtual s32 GetVehicleKind() const { return -1; }
    // The vehicle frees the seat of an actor that goes, or that asks to leave.
    virtual void DetachDeletedActor(Tevra_Guid /*uActor*/) {}
    virtual void DetachActorOnRequest(Tevra_Guid /*uActor*/) {}
    // A wheeled vehicle's driving state, its damage state (3: a wreck kept going by its scene, burning out on its
    // way); 0 for anything else.
    virtual u32 GetDrivingState() const { return 0; }
    // Whether its burn-out has begun (it has blown up).
    virtual bool HasWreckBegun() const { return false; }
    // One frame of its burn-out: the seconds of its countdown still left (none for anything else).
    virtual f32 UpdateWreckCountdown() { return 0.0f; }

    // ---- Entity ------------------------------------------------------------------------------------------------
    bool HandleMessage(Tevra_Message* pxMessage) override;
    void Update() override;
    void OnLoadedFromSave() override;
    void ApplyDamage(const GLYNT_DamageRecord& rxRecord) override;
    using GLYNT_ServerEntity_PhysicalObject::ApplyDamage;
    // The actor's record: the 36-byte head, the server inventory's data (when it has its own), the AI's data, then
    // the physical object's record. A head with unknown flags, or inventory data for an actor without a server
    // inventory, gives the record up.
    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;

    Tevra_Guid GetVehicleAttachedTo() const { return m_uVehicle; }

    void SetAnimationSequence(const GLYNT_AnimSequenceRecord& xRecord);
    const GLYNT_AnimSequenceRecord& GetAnimationSequence() const { return m_xSequence; }
    // Counts the resend countdown down by the frame time; below 0 the sequence goes to the client halves and the
    // countdown starts again. True when it was sent.
    bool SendAnimationSequence(f32 fFrameTime);

    bool IsActive() const { return (m_uFlags & FLAG_ACTIVE) != 0; }
    u32 GetActorFlags() const { return m_uFlags; }
    void SetActorFlagBit1(bool bSet) { m_uFlags = bSet ? (m_uFlags | 2u) : (m_uFlags & ~2u); }
    u32 GetUpdateBits() const { return GLYNT_ClientUpdateMessage_Actor::MakeBits(m_xSequence.HasSequence(), GetTeam()); }
    bool IsPlayer() const;

    // The AI and the inventories (owned; none by default).
    void SetAI(GLYNT_ActorAI* pxAI);
    void SetAIInventory(GLYNT_ActorInventory* pxInventory);
    void SetServerInventory(GLYNT_ActorInventory* pxInventory);
    GLYNT_ActorAI* GetAISystem() const { return m_pxAI; }
    GLYNT_ActorInventory* GetAIInventory() const { return m_pxAIInventory; }
    GLYNT_ActorInventory* GetServerInventory() const { return m_pxServerInventory; }
    // The record the AI fills each frame and the AI inventory reads (owned; none by default).
    void SetControlRecord(GLYNT_WeaponControlData* pxControl);
    GLYNT_WeaponControlData* GetControlRecord() const { return m_pxControl; }

    // The start point the AI names, when it is one; false otherwise.
    bool FindStartPoint(GLYNT_StartPointInfo& rxInfo) const;
    // The squad link between this actor and another.
    u32 GetSquadLink(Tevra_Guid uOther) const;
    // Where an NPC aims at a crouching, still militia NPC: just above and in front of it. Only then is the
    // direction written (true).
    bool GetAimPointAt(const GLYNT_ServerEntity_Actor& rxTarget, Tevra_Vector_3& rxDirection) const;
    // Whether the actor, or a vehicle it rides (following the vehicles' own links), has an AI whose movement
    // carries the chain flag.
    bool IsFlaggedByAIChain() const;
    const Tevra_Vector_3& GetCachedPosition() const { return m_xPositionCache; }

    // The actor's 36-byte head (GLYNT_ActorChunkHead).
    GLYNT_ActorChunkHead MakeChunkHead() const;
    void ApplyChunkHead(const GLYNT_ActorChunkHead& xHead);

    static GLYNT_ServerEntity_Actor* FindActor(Tevra_Guid uGuid);
    // The AI's per-frame work runs while this is on (a developer switch; on by default).
    static void SetAIUpdate(bool bOn);
    static bool GetAIUpdate();
    // The switch itself, for the console variable "AIUpdate".
    static bool* GetAIUpdateSwitch();

protected:
    // The AI inventory becomes a copy of the server inventory (when the actor has both).
    void CopyServerInventoryToAI();

private:
    void FillControlRecord();
    bool SavesServerInventory() const;

    Tevra_Guid m_uVehicle = TEVRA_GUID_UNREGISTERED;
    GLYNT_AnimSequenceRecord m_xSequence;
    f32 m_fResendCountdown = 0.0f;
    Tevra_Vector_3 m_xPositionCache;
    u32 m_uFlags = FLAG_ACTIVE;
    GLYNT_ActorAI* m_pxAI = nullptr;
    GLYNT_ActorInventory* m_pxAIInventory = nullptr;
    GLYNT_ActorInventory* m_pxServerInventory = nullptr;
    GLYNT_WeaponControlData* m_pxControl = nullptr;
};
