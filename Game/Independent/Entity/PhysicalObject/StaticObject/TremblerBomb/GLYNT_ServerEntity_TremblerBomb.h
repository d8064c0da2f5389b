#pragma once
// GLYNT_ServerEntity_TremblerBomb (classification 0x8026): a small bomb placed in a level that goes off when a
// person moves quickly near it and can see it, or when it is shot. Unlike other static objects it lies in the
// dynamics world as a moving body: it falls, bounces (restitution 0.2) and settles, and is then frozen in place.
// The host decides everything; clients only show the bomb where the host has it.
//
// Settling: a countdown of 1 s runs from the bomb's making. Once it has run out, the first frame the body rests on
// a surface freezes it: the body leaves the collision world and one position goes to the clients at once,
// guaranteed. The periodic positions go on, through the update packages.
//
// Setting off. The bomb is live from its first frame, falling or frozen. A human (player or NPC) strictly within
// 5 m whose own movement (not falling or pushes) is at least 3 m/s sets it off when the line from the bomb towards
// him meets him first (not a wall, not another body). A shot that takes its health to 0 sets it off 0.2 s later,
// credited to that shooter; later shots change nothing, so sustained fire cannot hold it back. However its health
// reaches 0 (a shot, a blast, a level's damage message), the bomb goes off exactly once: it is never removed
// quietly as other static objects are.
//
// Going off: the blast of explosion type 1 with weapon type 25 (the fragmentation grenade) at the bomb, owned by
// whoever set it off, the explosion message to the clients (pointing up), and the bomb goes from every machine.
//
// A bomb made while the game runs sends its create message to every client at once; a level's bomb, whose place
// its record gives only after it is made, waits to be asked, as other level objects do.
//
// Messages: as the static object. Its position is the host's: a state update or create message another machine
// sends the server half is refused with a report.
//
// The AI's senses walk the live bombs (IsArmedBombWithin) to keep soldiers careful near them.
//
// Record (level files and saved games): the game static object's record, nothing added. The model is fixed: the
// record's shape gives way to the bomb's own, and the body collides with the game's box of kind 8.
//
// Create data (GLYNT_MSG_CLIENTCREATE, 80 bytes) and state (TEVRA_MSG_CLIENTUPDATE, 12 bytes):
// GLYNT_TremblerBombRecords.h.

#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_ServerEntity_StaticObject.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/TremblerBomb/GLYNT_TremblerBombRecords.h"

class GLYNT_ServerEntity_TremblerBomb : public GLYNT_ServerEntity_StaticObject,
                                        public virtual Tevra_ServerEntity_StaticObject,
                                        public virtual Tevra_ServerEntity_PhysicalObject,
                                        public virtual Tevra_Entity_Server
{
public:
    static constexpr const char* MODEL = GLYNT_TREMBLER_BOMB_MODEL;
    static constexpr s32 BOX_KIND = 8;
    static constexpr f32 RESTITUTION = 0.2f;
    static constexpr f32 SETTLE_TIME = 1.0f;
    static constexpr f32 TRIGGER_DISTANCE = 5.0f;
    static constexpr f32 TRIGGER_DISTANCE_SQUARED = TRIGGER_DISTANCE * TRIGGER_DISTANCE;
    static constexpr f32 TRIGGER_SPEED_SQUARED = 9.0f;
    static constexpr f32 SHOT_DELAY = 0.2f;
    static constexpr u32 EXPLOSION_TYPE = 1;
    static constexpr u32 WEAPON_TYPE = 25;
    static constexpr f32 NO_PENDING_EXPLOSION = -1.0f;
    static constexpr u32 LIST_LOG2_BUCKETS = 3;

    explicit GLYNT_ServerEntity_TremblerBomb(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED);
    ~GLYNT_ServerEntity_TremblerBomb() override;

    // The game factory's maker for classification 0x8026: none (the record refused) when it cannot be taken.
    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    void Update() override;
    void SendClientUpdate() override;
    using GLYNT_ServerEntity_StaticObject::ApplyDamage;
    void ApplyDamage(const GLYNT_DamageRecord& rxRecord) override;
    // Health 0 arms the bomb (no owner unless a shot armed it): it goes off, never quietly removed.
    void OnDestroyed() override;
    void WriteCreateMessage(Tevra_Guid uReceiver) override;
    bool HandleMessage(Tevra_Message* pxMessage) override;
    // The static object's record; the fixed model and box are put back after it.
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;

    // The blast, the clients told, and the bomb gone from every machine; only the first call does anything.
    void Explode(Tevra_Guid uOwner);

    bool HasExploded() const { return m_bExploded; }
    bool IsFrozen() const;
    f32 GetPendingExplosionTime() const { return m_fPendingExplosionTime; }
    Tevra_Guid GetPendingAttacker() const { return m_uPendingAttacker; }

    static GLYNT_ServerEntity_TremblerBomb* FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending = true);
    static const Tevra_HashedList<GLYNT_ServerEntity_TremblerBomb>& GetList();
    // Whether a bomb that has not gone off lies strictly within the squared distance of the point.
    static bool IsArmedBombWithin(const Tevra_Vector_3& xPosition, f32 fDistanceSquared);

private:
    void ApplyFixedModel();
    void Settle();
    void SendPosition(bool bGuaranteed);
    // The human whose quick movement in sight sets the bomb off now; 999 for none.
    Tevra_Guid FindTrigger() const;
    // Arms the explosion for the owner unless it is armed already.
    void ArmPendingExplosion(Tevra_Guid uOwner);

    bool m_bSettleRunning = true;
    f32 m_fSettleCountdown = SETTLE_TIME;
    bool m_bExploded = false;
    f32 m_fPendingExplosionTime = NO_PENDING_EXPLOSION;
    Tevra_Guid m_uPendingAttacker = TEVRA_GUID_UNREGISTERED;
    bool m_bListed = false;
};
