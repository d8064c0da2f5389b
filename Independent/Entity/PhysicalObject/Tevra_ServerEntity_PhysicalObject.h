#pragma once
// Tevra_ServerEntity_PhysicalObject: the server half of a visible, placed or moving object with a shape (or an
// animated skin), a health value, a body in the dynamics world and a table that wires its events to the level's
// static-message blocks (event 3: destroyed). Every derived kind (static objects, actors, projectiles, doors, lifts,
// pickups, switches, glass, and the game's players, NPCs, vehicles and level objects) sets its own classification
// and, when it takes part in collision, allocates its dynamics block.
//
// Damage applies only while the object is damageable, alive (health above 0) and not being destroyed; health that
// reaches 0 stays 0 and the object's destroyed reaction runs once. Its place in the world is its dynamics block's;
// an object without a block keeps the position and orientation it was given.
//
// Messages it answers (the host's own: another machine's are refused with a report):
//   2  destruct            the destroyed wirings, then destroyed with the client halves told
//   8  change animation    16 bytes: u32 animation, u32 value, u32 flags, f32 tween; an animation must be playing
//   26 texture animation   12 bytes: u32 mask (bit 0 sequence, bit 1 speed), u32 sequence, f32 speed; passed on to
//                          the client halves
//   27 / 28 hide / show    object flag 6 set / cleared; passed on to the client halves
//   29 / 30 collision on / off   object flag 2 cleared / set
//   51 hidden state        1 byte: non-zero hidden (OnHiddenStateChanged)
// A message of the wrong size is refused with a report and changes nothing.
//
// Its record (Tevra_PhysicalObjectRecord.h) is the whole of its level record and saved state, or the tail of a
// derived kind's. Every server physical object is in one list by GUID.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Entity/PhysicalObject/Tevra_PhysicalObjectRecord.h"
#include "Independent/Entity/Tevra_Entity_Server.h"

template <class T> class Tevra_HashedList;

class Tevra_Dynamic_Object;
class Tevra_LOS_Query;
class Tevra_LOS_Result;
class Tevra_Message;
class Tevra_NetMsg;
struct Tevra_PhysicalObjectUpdate;

class Tevra_ServerEntity_PhysicalObject : public virtual Tevra_Entity_Server
{
public:
    static constexpr u16 EVENT_DESTROYED = 3;
    static constexpr u32 LIST_LOG2_BUCKETS = 5;

    // Object flag bits.
    enum : u32
    {
        OBJECT_FLAG_RENDER_0 = 1u << 0,      // the shape's render flag 0x2
        OBJECT_FLAG_PLACED = 1u << 1,        // the clients place the shape once instead of following it
        OBJECT_FLAG_NO_COLLISION = 1u << 2,  // the block is excluded from collision
        OBJECT_FLAG_REMOVED = 1u << 4,       // no collision, no line-of-sight hit, no shape on the clients
        OBJECT_FLAG_RENDER_5 = 1u << 5,      // the shape's render flag 0x40
        OBJECT_FLAG_HIDDEN = 1u << 6,
        OBJECT_FLAG_REMOVED_BY_KIND = 1u << 7, // as bit 4; a change asks for a client update
        OBJECT_FLAG_RENDER_8 = 1u << 8,      // the shape's render flag 0x80
    };

    // The entity base is built by the most derived class. Health 0, not damageable, no wirings, no block.
    Tevra_ServerEntity_PhysicalObject();
    ~Tevra_ServerEntity_PhysicalObject() override;

    bool HandleMessage(Tevra_Message* pxMessage) override;
    // The animation time runs while an animation is set.
    void Update() override;

    // The record as the level file and saved games hold it.
    u32 GetChunkBufferSize() const override { return GetRecordSize(); }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override { WriteRecord(rxCursor); }
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override { ReadRecord(rxCursor); }
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override { WriteRecord(rxStream); }
    u32 GetRecordSize() const;
    void WriteRecord(Tevra_Chunk_Stream& rxStream) const;
    // False (the stream given up, reported) when the record cannot be taken; the object is then unchanged.
    bool ReadRecord(Tevra_Chunk_Stream& rxStream);

    // ---- Place and motion (the block's; without one, what the object was given and no motion) -----------------
    virtual Tevra_Vector_3 GetPosition() const;
    virtual Tevra_Vector_3 GetVelocity() const;
    virtual void SetVelocity(const Tevra_Vector_3& xVelocity);
    // The block's own second motion: a moving block adds it to its velocity, a mover takes it as its displacement.
    virtual Tevra_Vector_3 GetMoveVector() const;
    virtual void SetMoveVector(const Tevra_Vector_3& xMoveVector);
    const Tevra_Matrix& GetOrientation() const;
    void SetPosition(const Tevra_Vector_3& xPosition);
    void SetOrientation(const Tevra_Matrix& xOrientation);
    Tevra_Dynamic_Object* GetDynamicsBlock() const { return m_pxDynamicsBlock; }

    // ---- Health and damage --------------------------------------------------------------------------------
    f32 GetHealth() const { return m_fHealth; }
    // A negative health is reported ("Invalid health") and taken as 0.
    void SetHealth(f32 fHealth);
    bool IsDamageable() const { return m_bDamageable; }
    void SetDamageable(bool bDamageable) { m_bDamageable = bDamageable; }
    // Health -= amount for a damageable, living object not being destroyed; at 0 or below it becomes 0 and
    // OnDestroyed runs.
    void ApplyDamage(f32 fAmount);
    // Health 0 and the destroyed wirings.
    virtual void OnDestroyed();

    // ---- Event wirings ------------------------------------------------------------------------------------
    // Sends every block wired to the event (in table order), from this object; block 0xFFFF is none.
    void SendEventMessages(u16 uEvent) const;
    // One wiring per event: a second is reported ("Entity already has a message block for this event!").
    bool AddEventMessageBlock(u16 uEvent, u16 uBlock);

    // ---- Shape and animation ------------------------------------------------------------------------------
    // A plain shape: no skin, no animation.
    void SetShape(u32 uShapeID);
    void SetSkinAndAnimation(u32 uSkinID, u32 uAnimID);
    // The shape and animation value of an animated object ("no anim set for skin" otherwise).
    void SetSkinShape(u32 uShapeID, u32 uAnimValue);
    u32 GetAnimValue() const;
    // Needs a playing animation ("can't change anim if no anim is already playing"); the client halves are told.
    void ChangeAnimation(u32 uAnimID, u32 uAnimValue, u32 uAnimFlags, f32 fTweenTime);
    bool IsAnimated() const { return m_xRecord.m_uAnimID != 0; }
    u32 GetShapeID() const { return IsAnimated() ? 0u : m_xRecord.m_uShapeID; }
    u32 GetSkinID() const { return IsAnimated() ? m_xRecord.m_uSkinID : 0u; }
    u32 GetAnimID() const { return m_xRecord.m_uAnimID; }
    u32 GetAnimFlags() const { return IsAnimated() ? m_xRecord.m_uAnimFlags : 0u; }
    f32 GetAnimTime() const { return m_xRecord.m_fAnimTime; }
    s16 GetTextureAnimSpeed() const { return m_xRecord.m_sTextureAnimSpeed; }
    u8 GetTextureAnimSequence() const { return m_xRecord.m_ucTextureAnimSequence; }

    // The broken form of a plain shape: the shape's fragment type (from the shape-flags table) names the main
    // fragment shape, which replaces the shape, and the clients are sent a burst of updates. False for an
    // animated object, one without a shape, one already removed (bit 4), or when no fragment shape answers.
    // The game's hook that breaks destroyed objects calls it as its default.
    bool ReplaceWithFragmentShape();
    // Where the fragment shape comes from: the shape-flags table's fragment type of a shape (false: the shape
    // has no record) and the fragment system's main shape of a type (0: none). Installed by the systems that
    // own them; without them nothing breaks apart.
    struct FragmentHooks
    {
        bool (*pfnGetFragmentType)(u32 uShapeID, u32& ruFragmentType) = nullptr;
        u32 (*pfnGetMainFragmentShape)(u32 uFragmentType) = nullptr;
    };
    static void SetFragmentHooks(const FragmentHooks& xHooks);
    static const FragmentHooks& GetFragmentHooks();

    // ---- Flags and collision ------------------------------------------------------------------------------
    u32 GetObjectFlags() const { return m_xRecord.m_uObjectFlags; }
    // Keeps the block's collision in step with bit 2; a change of bit 7 asks the kind for a client update.
    void SetObjectFlags(u32 uFlags);
    bool IsRemovedByKind() const { return (GetObjectFlags() & OBJECT_FLAG_REMOVED_BY_KIND) != 0; }
    bool IsCollisionOff() const { return (GetObjectFlags() & OBJECT_FLAG_NO_COLLISION) != 0; }
    s32 GetExtentsKind() const { return m_xRecord.m_iExtentsKind; }
    void SetExtentsKind(s32 iKind);
    // Gives the block the collision shape the project makes for the extents kind and shape, or excludes it.
    void UpdateCollisionObject();
    static void UpdateAllCollisionObjects();
    // Every server physical object of this machine, by GUID.
    static const Tevra_HashedList<Tevra_ServerEntity_PhysicalObject>& GetList();
    // Tells the client halves (message 51), then OnHiddenStateChanged.
    void SetHiddenState(bool bHidden);
    virtual void OnHiddenStateChanged(bool /*bHidden*/) {}
    // A kind that sends its state once forgets that it did.
    virtual void InvalidateClientUpdate() {}

    // The line against the object at its place: a plain shape's line-of-sight mesh when it has one (what the
    // client halves test), else the collision shape of its body; a hit names this object.
    virtual bool TestLineOfSight(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult) const;
    // The entity pass of a machine without a local client: every server physical object that is not
    // destroy-pending and not the query's entity to ignore (unless 999) is offered the line. With a hit function,
    // that is told of each object that reported a hit and gives the record the next one writes into, or null to
    // end the pass.
    static void TestLineOfSightForEachObject(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result* pxResult,
                                             Tevra_LOS_Result* (*pfnHit)(u16 uClassification, void* pUser),
                                             void* pUser);

    // ---- Client updates ------------------------------------------------------------------------------------
    // Sends a message To this object's client halves From its GUID: to every machine, or (a player's GUID) only
    // to that player's machine. The message goes back to the pool; none does nothing.
    void SendToClientEntities(Tevra_Message* pxMessage, Tevra_Guid uClient = TEVRA_GUID_UNREGISTERED) const;
    // The physical object's part of the client update and create records.
    void FillCreateData(Tevra_PhysicalObjectUpdate& rxRecord) const;
    // The ten fields of the physical object's part on a layout in progress.
    static void RegisterUpdateFields(Tevra_NetMsg& rxLayout);
    // The layout of a plain physical-object update for a classification ("invalid msg ID", "already exists").
    static bool RegisterClientUpdateMessage(u16 uMessageId, u16 uClassification);

    // The server physical object with the GUID (destroy-pending ones passed over when asked); none for 999.
    static Tevra_ServerEntity_PhysicalObject* FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending = true);
    // Its position and whether it is alive, for the update packages' distance test.
    static bool GetEntityPosition(Tevra_Guid uGuid, Tevra_Vector_3& rxPosition, bool& rbAlive);

protected:
    // A block of the dynamics world's type (0 moving, 1 static, 2 mover, 3 external control), placed where the
    // object is; false (reported by the world) when none can be had.
    bool AllocateDynamicsBlock(s32 iType);

private:
    bool HandleChangeAnimation(const Tevra_Message& rxMessage);
    bool HandleTextureAnimation(Tevra_Message& rxMessage);
    // Whether the shape of a plain object is marked as having no collision.
    bool ShapeHasNoCollision() const { return false; }

    Tevra_PhysicalObjectRecord m_xRecord; // shape, animation, flags, wirings and the rest of the record
    Tevra_Dynamic_Object* m_pxDynamicsBlock = nullptr;
    Tevra_Vector_3 m_xPosition;
    Tevra_Matrix m_xOrientation;
    f32 m_fHealth = 0.0f;
    bool m_bDamageable = false;
    bool m_bListed = false;
};
