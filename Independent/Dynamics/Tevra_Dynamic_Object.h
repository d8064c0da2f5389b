#pragma once
// Tevra_Dynamic_Object: a body of the dynamics world (a "dynamics block"). An entity that takes part in collision
// owns one, of one of four types, through the pointer that Tevra_Dynamics_System::AllocateBlock fills. There are
// no rigid bodies: a body has a position, an orientation, an axis-aligned world box, a collision shape (not
// owned) and, for the moving type, velocities; it moves kinematically.
//
// Axes: y points down. Gravity adds to the y velocity, a floor's normal has a negative y, and in the world box
// MinY is the body's top and MaxY its underside.
//
// The four types: dynamic (actors, projectiles, cameras, the predicted player body), static (scenery, glass; made
// only before the first update of a level), mover (lifts, which set their displacement every frame) and external
// control (doors, vehicles, client-side objects: moved by their owners, collided with by the others).

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Collision_Object;

enum TEVRA_DYNAMIC_BLOCK_TYPE : s32
{
    TEVRA_DYNAMIC_BLOCK_DYNAMIC = 0,
    TEVRA_DYNAMIC_BLOCK_STATIC = 1,
    TEVRA_DYNAMIC_BLOCK_MOVER = 2,
    TEVRA_DYNAMIC_BLOCK_EXTERNAL_CONTROL = 3,
    TEVRA_NUM_DYNAMIC_BLOCK_TYPES = 4,
};

class Tevra_Dynamic_Object
{
public:
    // Flag bits.
    enum : u16
    {
        FLAG_TOUCHED = 1u << 0,        // touched something in the last sweep; a lift: blocked this frame
        FLAG_ON_GROUND = 1u << 1,
        FLAG_WAS_ON_GROUND = 1u << 2,  // bit 1 at the start of this frame's move
        FLAG_FLAT_GROUND = 1u << 3,    // the ground's normal y is below -0.707
        FLAG_PUSHING_WALL = 1u << 4,   // pushing head-on into a wall
        FLAG_EXCLUDED = 1u << 5,       // neither updated nor collided with
        FLAG_STEP_UP = 1u << 6,        // steps up small ledges and keeps to the ground
        FLAG_IGNORE_DYNAMIC = 1u << 7, // ignores, and is ignored by, dynamic and external-control bodies
        FLAG_OWN_POLYGONS = 1u << 8,   // the shape writes its own polygons (a mesh), else its box
        FLAG_ROTATED_BB = 1u << 9,     // the world box follows the orientation
        FLAG_OWNER_SWITCH = 1u << 10,  // set by doors and static objects for their own use; kept across a type change
        FLAG_EXCLUDE_FROM_MAIN_UPDATE = 1u << 11, // moved by its owner (UpdateExcludedObject), not by Update
        FLAG_GROUP = 1u << 12,         // collides only with bodies that also have it
        FLAG_GRAVITY = 1u << 13,
        FLAG_STEPPED_UP = 1u << 14,    // stepped up in the last sweep
        FLAG_RESERVED_15 = 1u << 15,   // kept by Reset
    };

    static constexpr s32 NO_ID = -1;
    static constexpr u32 HANDLE_BITS = 24;
    static constexpr s32 HANDLE_MASK = (1 << HANDLE_BITS) - 1;
    static constexpr f32 DEFAULT_STEP_LENGTH = 0.3f;
    static constexpr f32 MAX_STEP_BOX_SIZE = 0.6f;
    static constexpr f32 MIN_STEP_LENGTH = 0.025f;

    Tevra_Dynamic_Object() = default;
    Tevra_Dynamic_Object(const Tevra_Dynamic_Object&) = default;
    Tevra_Dynamic_Object& operator=(const Tevra_Dynamic_Object&) = default;
    virtual ~Tevra_Dynamic_Object() = default;

    // ---- Motion (the base has none) -----------------------------------------------------------------------
    virtual Tevra_Vector_3 GetDisplacement() const { return Tevra_Vector_3(); }
    virtual Tevra_Vector_3 GetVelocity() const { return Tevra_Vector_3(); }
    virtual Tevra_Vector_3 GetDriveVelocity() const { return Tevra_Vector_3(); }
    virtual s32 GetType() const { return -1; }
    virtual f32 GetBounce() const { return 0.0f; }
    virtual f32 GetRemainingLength() const { return 0.0f; }
    virtual s32 GetLinkedID() const { return NO_ID; }
    virtual void SetVelocity(const Tevra_Vector_3& /*xVelocity*/) {}
    virtual void SetDriveVelocity(const Tevra_Vector_3& /*xVelocity*/) {}
    virtual void SetDisplacement(const Tevra_Vector_3& /*xDisplacement*/) {}
    virtual void SetBounce(f32 /*fBounce*/) {}
    virtual void SetRemainingLength(f32 /*fLength*/) {}
    // The base and the moving kinds keep the box axis-aligned and write the shape's box.
    virtual void SetUseRotatedBB(bool bUse);
    virtual void SetOwnPolygons(bool bOwn);
    virtual void SetLinkedID(s32 /*iID*/) {}
    virtual void ClearMotion() {}
    // Origin, identity, the default shape (the entity framework's box), gravity on, the default ignore mask.
    virtual void Reset();

    // ---- Identity ---------------------------------------------------------------------------------------------
    s32 GetID() const { return m_iID; }
    // The pool handle with the type in the high byte; -1 stays -1.
    void SetID(s32 iHandle, s32 iType);
    static s32 HandleOfID(s32 iID) { return iID & HANDLE_MASK; }
    static s32 TypeOfID(s32 iID) { return static_cast<s32>(static_cast<u32>(iID) >> HANDLE_BITS); }

    // ---- Placement ------------------------------------------------------------------------------------------
    const Tevra_Vector_3& GetPosition() const { return m_xPosition; }
    // Moves the world box with the position.
    void SetPosition(const Tevra_Vector_3& xPosition);
    const Tevra_Matrix& GetOrientation() const { return m_xOrientation; }
    void SetOrientation(const Tevra_Matrix& xOrientation);
    void SetOrientationFromDirection(const Tevra_Vector_3& xForward);
    // Euler angles in radians: the matrix Ry(y) Rx(x) Rz(z).
    void SetOrientationFromEuler(f32 fX, f32 fY, f32 fZ);
    const Tevra_BoundingBox& GetWorldBox() const { return m_xWorldBox; }
    // Moves the world box without touching the position (the sweep keeps both in step itself).
    void SetWorldBox(const Tevra_BoundingBox& xBox) { m_xWorldBox = xBox; }
    f32 GetStepLength() const { return m_fStepLength; }

    Tevra_Collision_Object* GetCollisionObject() const { return m_pxCollisionObject; }
    // A null shape is refused ("Null collision object!").
    void SetCollisionObject(Tevra_Collision_Object* pxObject);
    // The shape's box at the position (turned with the orientation while bit 9 is set), and the step length.
    void RecomputeWorldBox();

    // ---- Flags -----------------------------------------------------------------------------------------------
    u16 GetFlags() const { return m_usFlags; }
    bool HasFlag(u16 usFlag) const { return (m_usFlags & usFlag) != 0; }
    void SetFlag(u16 usFlag, bool bSet) { m_usFlags = bSet ? (m_usFlags | usFlag) : (m_usFlags & ~usFlag); }
    void SetFlags(u16 usFlags) { m_usFlags = usFlags; }
    // Bits 1, 2 and 3 together.
    void SetOnGround(bool bOnGround);
    bool IsUsingRotatedBB() const { return HasFlag(FLAG_ROTATED_BB); }
    bool IsExcluded() const { return HasFlag(FLAG_EXCLUDED); }

    u16 GetIgnoreMask() const { return m_usIgnoreMask; }
    void SetIgnoreMask(u16 usMask) { m_usIgnoreMask = usMask; }
    void ClearIgnoreMask() { m_usIgnoreMask = 0; }
    // Bit 1 of the mask: polygons the decals leave out.
    void SetIgnoreBit1(bool bSet);

protected:
    s32 m_iID = NO_ID;
    Tevra_Vector_3 m_xPosition;
    Tevra_Matrix m_xOrientation;
    Tevra_BoundingBox m_xWorldBox;
    f32 m_fStepLength = DEFAULT_STEP_LENGTH;
    Tevra_Collision_Object* m_pxCollisionObject = nullptr;
    u16 m_usFlags = 0;
    u16 m_usIgnoreMask = 0;
};

// Type 0: a moving body, swept through the world by its velocities every frame.
class Tevra_DynamicBlock_Dynamic : public Tevra_Dynamic_Object
{
public:
    Tevra_Vector_3 GetDisplacement() const override { return m_xDisplacement; }
    Tevra_Vector_3 GetVelocity() const override { return m_xVelocity; }
    Tevra_Vector_3 GetDriveVelocity() const override { return m_xDriveVelocity; }
    s32 GetType() const override { return TEVRA_DYNAMIC_BLOCK_DYNAMIC; }
    f32 GetBounce() const override { return m_fBounce; }
    f32 GetRemainingLength() const override { return m_fRemainingLength; }
    s32 GetLinkedID() const override { return m_iLinkedID; }
    void SetVelocity(const Tevra_Vector_3& xVelocity) override { m_xVelocity = xVelocity; }
    void SetDriveVelocity(const Tevra_Vector_3& xVelocity) override { m_xDriveVelocity = xVelocity; }
    void SetDisplacement(const Tevra_Vector_3& xDisplacement) override { m_xDisplacement = xDisplacement; }
    void SetBounce(f32 fBounce) override { m_fBounce = fBounce; }
    void SetRemainingLength(f32 fLength) override { m_fRemainingLength = fLength; }
    void SetUseRotatedBB(bool bUse) override;
    void SetOwnPolygons(bool bOwn) override;
    void SetLinkedID(s32 iID) override { m_iLinkedID = iID; }
    void ClearMotion() override;
    void Reset() override;

    const Tevra_Vector_3& GetLastContactNormal() const { return m_xLastContactNormal; }
    void SetLastContactNormal(const Tevra_Vector_3& xNormal) { m_xLastContactNormal = xNormal; }

private:
    Tevra_Vector_3 m_xDriveVelocity;     // what the owner asks for (walking)
    Tevra_Vector_3 m_xVelocity;          // the physical part: gravity, falls
    Tevra_Vector_3 m_xLastContactNormal;
    Tevra_Vector_3 m_xDisplacement;      // what is left to move in the current sweep
    f32 m_fRemainingLength = 0.0f;
    f32 m_fBounce = 0.0f;                // 0 slides along a contact, 1 reflects the velocity
    s32 m_iLinkedID = NO_ID;             // the one block this body does not collide with
};

// Type 1: a fixed body, found through the static tree.
class Tevra_DynamicBlock_Static : public Tevra_Dynamic_Object
{
public:
    s32 GetType() const override { return TEVRA_DYNAMIC_BLOCK_STATIC; }
    void SetUseRotatedBB(bool bUse) override;
    void SetOwnPolygons(bool bOwn) override;
    void Reset() override;
};

// Type 2: a lift. Its displacement for the frame is read and written as its drive velocity.
class Tevra_DynamicBlock_Mover : public Tevra_Dynamic_Object
{
public:
    s32 GetType() const override { return TEVRA_DYNAMIC_BLOCK_MOVER; }
    Tevra_Vector_3 GetDriveVelocity() const override { return m_xFrameDisplacement; }
    void SetDriveVelocity(const Tevra_Vector_3& xDisplacement) override { m_xFrameDisplacement = xDisplacement; }
    void ClearMotion() override { m_xFrameDisplacement.Zero(); }
    void Reset() override;

private:
    Tevra_Vector_3 m_xFrameDisplacement;
};

// Type 3: moved by its owner; the moving bodies collide with it.
class Tevra_DynamicBlock_ExternalControl : public Tevra_Dynamic_Object
{
public:
    s32 GetType() const override { return TEVRA_DYNAMIC_BLOCK_EXTERNAL_CONTROL; }
    void SetUseRotatedBB(bool bUse) override;
    void SetOwnPolygons(bool bOwn) override;
    void Reset() override;
};
