#pragma once
// GLYNT_ServerEntity_NPC: the server half of every computer-controlled human (enemies, the player's squad mates,
// civilians), driven by its AI. On the server human it adds the civilians' calm and panic, a busy timer that holds
// one-shot action states (hit reactions, shock, gestures) for their length, the switches mission scripts set, the
// answer to squad voice commands, hit reactions by body region and side, reactions to blasts and near shots, the
// jamming of its AK47, unlimited ammunition, the pickups it leaves when it dies and the NPC's update fields.
//
// Flag word: 0 shot at (cleared with each client update), 1 may not speak, 2 spawn flag (for the AI), 3 and 4 kept
// in the saved state, 5 alternate gait, 6 script flag (for the AI), 7 killed by the knife.
//
// Messages it takes, and from whom: the scripted ones (0x800A line, 0x8010/0x8011 silence, 0x8014/0x8015 gait,
// 0x8019 script flag, 0x801A..0x801C and 0x8022 speed grade and alerted profile 0..3, 0x801D/0x801E,
// 0x801F..0x8021 hold timer, 0x8092) only from this machine's own entities (the mission logic); a squad voice
// command (0x8045, 16 bytes: u32 command, f32 x, y, z) only from a player of the machine that sent it. Others go to
// the server human.
//
// Update record (60 bytes): the human record, then u32 civilian behaviour 0..2, u32 bit 0 shot at, bit 1 alternate
// gait. Create message GLYNT_MSG_CLIENTCREATE, 80 bytes: the update record, then the human create record.
//
// Saved state, 32 bytes before the human's: s32 specified-shot count, s32 civilian behaviour, f32 panic timer,
// f32 hold timer, s32 speed grade, s32 AI value A, s32 AI value B, u32 flag bits 1..6 shifted down by one.

#include "Game/Independent/Entity/Actor/Human/GLYNT_ServerEntity_Human.h"
#include "Game/Independent/Entity/Actor/GLYNT_ServerActor_InventoryOwner.h"

class GLYNT_NPCFreeAI;

struct GLYNT_NPCSavedState
{
    static constexpr u32 SIZE = 32;
    s32 m_iSpecifiedShots = 0;
    s32 m_iCivilianBehaviour = 1;
    f32 m_fPanicTimer = 0.0f;
    f32 m_fHoldTimer = 0.0f;
    s32 m_iSpeedGrade = 0;
    s32 m_iAIValueA = 0;
    s32 m_iAIValueB = 0;
    u32 m_uFlags = 0; // flag bits 1..6 as bits 0..5

    void Write(Tevra_RecordWriter& rxWriter) const;
    // Fails the reader for a behaviour outside 0..2, a grade outside 0..3, flags beyond 6 bits or a timer that is
    // not a number.
    void Read(Tevra_RecordReader& rxReader);
};

class GLYNT_ServerEntity_NPC : public GLYNT_ServerEntity_Human
{
public:
    static constexpr u32 UPDATE_SIZE = 60;
    static constexpr u32 CREATE_SIZE = 80;
    static constexpr f32 HOLD_FOREVER = 1e30f;
    static constexpr f32 NO_SHOCK = 1e30f;
    static constexpr f32 PANIC_SECONDS = 20.0f;
    static constexpr f32 DANGER_DISTANCE_SQUARED = 144.0f;   // 12 m
    static constexpr f32 BLAST_DISTANCE_SQUARED = 225.0f;    // 15 m, heights counting five times
    static constexpr u32 UNLIMITED_ROUNDS = 90;
    static constexpr u32 STARTING_ITEM = 26;
    static constexpr u32 STARTING_ITEM_COUNT = 5;
    static constexpr s32 MAX_SPECIFIED_SHOTS = 100;
    static constexpr u32 WEAPON_PICKUP_KIND = 7;
    static constexpr u32 ITEM_PICKUP_KIND = 6;
    static constexpr f32 PICKUP_LIFETIME_FOREVER = -666.0f;
    static constexpr u32 VOICE_COMMAND_SIZE = 16;

    enum : u32
    {
        FLAG_SHOT_AT = 1u << 0,
        FLAG_SILENT = 1u << 1,
        FLAG_SPAWN = 1u << 2,
        FLAG_3 = 1u << 3,
        FLAG_4 = 1u << 4,
        FLAG_ALTERNATE_GAIT = 1u << 5,
        FLAG_SCRIPT = 1u << 6,
        FLAG_KNIFED = 1u << 7,
        SAVED_FLAGS = 0x7Eu,
    };
    enum : s32
    {
        CIVILIAN_CALM = 0,
        CIVILIAN_NORMAL = 1,
        CIVILIAN_PANIC = 2,
    };

    // An NPC for a GUID (a restored one), or placed by a start point (squad manager, start point; 999 none).
    explicit GLYNT_ServerEntity_NPC(Tevra_Guid uGuid);
    GLYNT_ServerEntity_NPC(Tevra_Guid uGuid, Tevra_Guid uSquadManager, Tevra_Guid uStartPoint);
    ~GLYNT_ServerEntity_NPC() override;

    struct SpawnParameters
    {
        Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED; // a start point's spawned GUID; 999: a run-time GUID
        Tevra_Vector_3 xPosition;
        f32 fYaw = 0.0f;
        Tevra_Guid uSquadManager = TEVRA_GUID_UNREGISTERED;
        Tevra_Guid uStartPoint = TEVRA_GUID_UNREGISTERED;
        s32 iWeapon = -1; // none
        u32 uHelmet = 0;
        s32 iSpeedGrade = 1;
        s32 iAlertedProfile = 0; // 0..3, see GetAlertedProfile
        bool bMakeCalm = false;
        bool bFlag2 = false, bFlag3 = false, bFlag4 = false;
        bool bActiveFlag1 = false;
    };
    // A start point's NPC: armed, placed, turned, updated once and shown to the clients at once.
    static GLYNT_ServerEntity_NPC* SpawnNPC(const SpawnParameters& rxParameters);
    // A checkpoint's NPC: unarmed inventories, then its saved state; none when the state is refused.
    static GLYNT_ServerEntity_NPC* RestoreNPC(Tevra_Guid uGuid, const u8* pData, u32 uSize);
    // The entity factory's maker for a saved game's NPC: unarmed inventories, then its whole record (saved
    // state and the human's). A refused record is reported and the NPC destroyed.
    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);
    static GLYNT_ServerEntity_NPC* FindEntity(Tevra_Guid uGuid);

    // A player's search of a body (GLYNT_MSG_USE_REQUEST From the player): only a machine's own player, within
    // 3 m, at a militiaman killed by a knife (the kill that leaves his papers to find) and not searched yet; what
    // else comes is refused with a report. The handler starts the player's scan; the start-up installs it (none:
    // nothing starts). A finished scan clears the mark.
    static constexpr f32 SEARCH_REACH = 3.0f;
    static constexpr s32 SEARCHABLE_TEAM = 2;
    using SearchHandler = bool (*)(Tevra_Guid uPlayer, Tevra_Guid uNPC);
    static void SetSearchHandler(SearchHandler pfnHandler);
    bool CanBeSearched() const;
    void ClearScanMark() { m_uFlags &= ~FLAG_KNIFED; }

    // A fresh AI inventory, and with a weapon a fresh server inventory with that weapon, its rounds and five
    // single items.
    void CreateInventories(bool bWithWeapon, s32 iWeapon);

    s32 GetCivilianBehaviour() const;
    void SetCivilianBehaviour(s32 iBehaviour);
    u32 GetNPCFlags() const { return m_uFlags; }
    f32 GetBusyTimer() const { return m_fBusyTimer; }
    f32 GetPanicTimer() const { return m_fPanicTimer; }
    f32 GetHoldTimer() const { return m_fHoldTimer; }
    f32 GetShockTime() const { return m_fShockTime; }
    // The NPC's free-roaming AI (owned; none when the free AI installed no maker). It runs each frame with the AI.
    GLYNT_NPCFreeAI* GetFreeAI() const { return m_pxFreeAI; }
    // The AI's movement flags (bit 5: running from a grenade).
    enum : u32
    {
        MOVEMENT_FLEEING_GRENADE = 1u << 5,
    };
    u32 GetMovementFlags() const { return m_uMovementFlags; }
    void SetMovementFlags(u32 uFlags) { m_uMovementFlags = uFlags; }

    // The AI changes the kind of body the NPC has; place and facing are kept.
    void ChangeDynamicsBlock(s32 iType);
    void SetVelocity(const Tevra_Vector_3& xVelocity) override;

    bool TakeSpecifiedShot(u8& ruShot);
    bool GetNextSpecifiedShot(Tevra_Guid& ruTarget, u8& ruShot);
    // One primary attack in 1001 of an AK47 jams: the shot is lost and the NPC clears it (true).
    bool StartWeaponJam();
    void ReactToExplosion(const Tevra_Vector_3& xPosition);
    void StartleReaction();
    // Whether the NPC may react now (team 2, alive, not reloading, no sequence, in a state that reactions replace).
    bool CanReact() const;
    // A one-shot state and its time; refused in the protected (seated) states.
    void SetOneShotState(u32 uState);

    void WriteSavedState(Tevra_RecordWriter& rxWriter) const;
    bool ReadSavedState(const u8* pData, u32 uSize);
    // The 60-byte update record; clears the shot-at flag when bClearShotAt.
    bool FillUpdate(u8* pRecord, u32 uSize, bool bClearShotAt);

    // ---- Overrides --------------------------------------------------------------------------------------------
    bool GetExplosionTargetPoint(Tevra_Vector_3& rxPoint) const override;
    void ApplyDamage(const GLYNT_DamageRecord& rxRecord) override;
    using GLYNT_ServerEntity_Human::ApplyDamage;
    void WriteCreateMessage(Tevra_Guid uReceiver) override;
    s32 GetSpawnFlag() const override { return (m_uFlags & FLAG_SPAWN) ? 1 : 0; }
    void OnShotAt() override;
    s32 GetReactionKind() const override;
    bool IsNotShellShocked() const override { return GetActionState() != STATE_SHELLSHOCK; }
    bool GetScriptFlag() const override { return (m_uFlags & FLAG_SCRIPT) != 0; }
    bool IsReadyToAct() const override;
    bool IsFree() const override { return m_fBusyTimer == 0.0f; }
    bool CanUseWeapon() const override;
    bool IsHoldTimerRunning() const override { return m_fHoldTimer > 0.0f; }
    bool HasOwnServerInventory() const override { return true; }
    void UpdateAIControl() override;
    // A soldier's rounds at his target hit by the odds of the poorest hand (one in twenty; the rest land beside the
    // target): the levels are built for soldiers no more dangerous than that.
    static constexpr s32 DEFAULT_NPC_SKILL = 1;
    s32 GetNPCSkill() const override { return DEFAULT_NPC_SKILL; }
    // A blast's shock interrupts him.
    f32 GetTimeSinceInterrupted() const override { return m_fShockTime; }
    s32 GetSpeedGrade() const override { return m_iSpeedGrade; }
    // How the free AI fights when alerted (0..3: a row set of its choice table). Given at the NPC's creation (0
    // when not), changed by the same mission messages that set the speed grade. Not part of the saved state: a
    // restored NPC fights with profile 0 until a message sets it again.
    virtual s32 GetAlertedProfile() const { return m_iAlertedProfile; }
    void ApplyExplosionShock(f32 fFraction) override;
    bool CanSignal() const override { return (m_uFlags & FLAG_SILENT) == 0; }
    bool IsStill() const override { return m_fBusyTimer == 0.0f && GLYNT_ServerEntity_Human::IsStill(); }
    bool HandleMessage(Tevra_Message* pxMessage) override;
    // Its saved state, then the actor's record.
    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    void Update() override;
    void SendClientUpdate() override;
    void OnDestroyed() override;

    enum : u32
    {
        STATE_SHELLSHOCK = 23,
        STATE_JAM = 24,
        STATE_BLAST_FRONT = 25,
        STATE_BLAST_BEHIND = 26,
        STATE_STARTLED = 27,
    };
    static f32 GetOneShotDuration(u32 uState);
    static bool IsProtectedState(u32 uState);

private:
    // What the NPC's AI inventory asks of its holder: a server NPC's spread and recoil follow the AI modifier.
    class InventoryOwner : public GLYNT_ServerActor_InventoryOwner
    {
    public:
        explicit InventoryOwner(GLYNT_ServerEntity_NPC& rxNPC)
            : GLYNT_ServerActor_InventoryOwner(rxNPC), m_rxNPC(rxNPC)
        {
        }
        bool IsServerNPC() const override { return true; }
        bool StartWeaponJam() override { return m_rxNPC.StartWeaponJam(); }

    private:
        GLYNT_ServerEntity_NPC& m_rxNPC;
    };

    void Construct();
    bool StartPointForbidsPanic() const;
    void Panic();
    bool IsProtected() const { return IsProtectedState(GetActionState()); }
    void SetBusyState(u32 uState, f32 fSeconds);
    void HandleVoiceCommand(const Tevra_Message& rxMessage);
    void HandleSearchRequest(const Tevra_Message& rxMessage);
    bool HandleScriptMessage(const Tevra_Message& rxMessage);
    // The start point of the scripted-scene widget the AI runs now, when it is one.
    bool GetCurrentStartPoint(GLYNT_StartPointInfo& rxInfo, Tevra_Guid& ruStartPoint) const;

    InventoryOwner m_xInventoryOwner;
    s32 m_iSpecifiedShots = 0;
    f32 m_fBusyTimer = 0.0f;
    s32 m_iCivilianBehaviour = CIVILIAN_NORMAL;
    f32 m_fPanicTimer = 0.0f;
    f32 m_fHoldTimer = 0.0f;
    f32 m_fShockTime = NO_SHOCK;
    s32 m_iSpeedGrade = 1;
    s32 m_iAlertedProfile = 0;
    s32 m_iAIValueA = 0;
    s32 m_iAIValueB = 0;
    u32 m_uFlags = 0;
    bool m_bListed = false;
    GLYNT_NPCFreeAI* m_pxFreeAI = nullptr;
    u32 m_uMovementFlags = 0;
};
