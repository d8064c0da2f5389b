#pragma once
// GLYNT_ServerEntity_StaticObject: the game's placed scenery that stands still (classification 7), and the base of
// every game level object that does not move (glass, switches, pickups, lights, armouries, zones). On the engine's
// static object it adds an explosion set off when the object is destroyed, the destroyed model that can take the
// object's place, an aim-assist bit that the level's messages switch, and the game's records.
//
// Destruction: the damage that first takes the health to 0 sets off the object's explosion (type 0: none). The
// object then shows its destroyed model when its shape has one (GLYNT_MSG_REPLACE_STATICOBJECT to the client
// halves, guaranteed), or it goes: destroyed, the client halves told (GLYNT_MSG_DESTROY_STATICOBJECT, guaranteed)
// and its block taken out of collision. A client that joins later gets the create message and then the
// replacement marked instant.
//
// Messages: 0x8027 / 0x8028 aim-assist zone on / off, the host's own (another machine's refused), passed on to the
// client halves. The rest go to the game physical object.
//
// Record (level files and saved games), little-endian 32-bit words:
//   0  s32 version 0..2 (2 written)
//   4  u32 explosion type          (versions 1 and 2)
//   8  u32 static flags            (version 2): bit 0 destroyed model from the fragment animation, bit 1 aim-assist
//   .. s32 engine static-object version, 0
//   .. the game physical object's record
// Another version is refused whole and the object is not made.

#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_StaticObject.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

struct GLYNT_StaticObject_CreateData;

class GLYNT_ServerEntity_StaticObject : public GLYNT_ServerEntity_PhysicalObject,
                                        public virtual Tevra_ServerEntity_StaticObject,
                                        public virtual Tevra_ServerEntity_PhysicalObject,
                                        public virtual Tevra_Entity_Server
{
public:
    static constexpr s32 CURRENT_VERSION = 2;
    static constexpr u32 OWN_RECORD_BYTES = 16;
    static constexpr u32 NO_EXPLOSION = 0;
    static constexpr u32 WEAPON_NONE = 52;

    enum : u32
    {
        STATIC_FLAG_FRAGMENT_ANIMATION = 1u << 0,
        STATIC_FLAG_AIM_ASSIST = 1u << 1,
    };

    // What other systems supply; without them nothing explodes and no fragment animation is found.
    struct Hooks
    {
        // Sets off an explosion of the type at the point, owned by the attacker, for the weapon type.
        void (*pfnExplode)(const Tevra_Vector_3& xPosition, Tevra_Guid uOwner, u32 uExplosionType,
                           u32 uWeaponType) = nullptr;
        // The usable fragment animation of a fragment type, 0 for none.
        u32 (*pfnGetFragmentAnimation)(u32 uFragmentType) = nullptr;
    };
    static void SetHooks(const Hooks& xHooks);

    // Classification 7 with a static block when most derived; a derived kind passes its own classification and
    // builds its engine bases itself.
    explicit GLYNT_ServerEntity_StaticObject(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED,
                                             u16 uClassification = TevraEntityClass_StaticObject);
    ~GLYNT_ServerEntity_StaticObject() override;

    // The game factory's maker for classification 7: none (the record refused) when the record cannot be taken.
    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    using GLYNT_ServerEntity_PhysicalObject::ApplyDamage;
    void ApplyDamage(const GLYNT_DamageRecord& rxRecord) override;
    void OnDestroyed() override;
    void WriteCreateMessage(Tevra_Guid uReceiver) override;

    bool HandleMessage(Tevra_Message* pxMessage) override;
    void SendClientUpdate() override;
    void InvalidateClientUpdate() override {}
    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override { WriteChunkBuffer(rxStream); }

    // Tells the client halves to show the destroyed model (guaranteed).
    void SendReplaceMessage(u32 uShapeID, u32 uAnimID, bool bInstant) const;
    // True when a destroyed model was found and announced.
    virtual bool ReplaceWithDestroyedShape(bool bInstant);
    void FillCreateData(GLYNT_StaticObject_CreateData& rxData) const;

    u32 GetExplosionType() const { return m_uExplosionType; }
    void SetExplosionType(u32 uType) { m_uExplosionType = uType; }
    u32 GetStaticFlags() const { return m_uStaticFlags; }
    void SetStaticFlags(u32 uFlags) { m_uStaticFlags = uFlags; }
    bool IsAimAssistZone() const { return (m_uStaticFlags & STATIC_FLAG_AIM_ASSIST) != 0; }

protected:
    // The static object's own words and the engine's and game physical object's records after them; false (the
    // record given up) when they cannot be taken. Derived kinds call it after their own part.
    bool ReadStaticRecord(Tevra_Chunk_Stream& rxCursor);
    void WriteStaticRecord(Tevra_Chunk_Stream& rxCursor) const;
    u32 GetStaticRecordSize() const;

    // The record of a kind whose engine part leads it (the pane, the switch): s32 the kind's version, the engine
    // part (written or read by the callable), then the static object's record. Only the kind's version is taken:
    // another is refused whole. False (the record given up) when it cannot be taken.
    u32 GetKindRecordSize(u32 uEngineBytes) const { return 4 + uEngineBytes + GetStaticRecordSize(); }
    template <class EnginePart>
    void WriteKindRecord(Tevra_Chunk_Stream& rxCursor, s32 iVersion, EnginePart&& fnWriteEngine) const
    {
        rxCursor << iVersion;
        fnWriteEngine();
        WriteStaticRecord(rxCursor);
    }
    template <class EnginePart>
    bool ReadKindRecord(Tevra_Chunk_Stream& rxCursor, s32 iVersion, EnginePart&& fnReadEngine)
    {
        s32 iRead = 0;
        if (!Tevra_EntityRecord::ReadVersion(rxCursor, iVersion, iVersion, iRead,
                                             "iVersion >= 0 && iVersion <= ChunkData::CURRENT_VERSION"))
            return false;
        fnReadEngine();
        return !Tevra_EntityRecord::IsRefused(rxCursor) && ReadStaticRecord(rxCursor);
    }

private:
    u32 m_uExplosionType = NO_EXPLOSION;
    u32 m_uStaticFlags = 0;
};
