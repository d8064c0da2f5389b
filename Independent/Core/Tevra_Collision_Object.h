#pragma once
// Collision shapes: what a body of the dynamics world is made of, and what line tests meet. Every collision
// question is answered against world-space triangles (Tevra_CollisionPolygon) that the shapes write for one query;
// a shape also answers a line test against itself.
//
// Tevra_Collision_Object is the base and itself behaves as a box: its local box (relative to its owner's position),
// the radius of the sphere around the box's centre that holds it, the flags every face carries (compared with a
// query's ignore mask) and an overall material (-1 none). The kinds: a box, a plain box made from six floats, a
// glass panel, and the collision mesh (Tevra_CollisionMesh) of level modules and shapes.
//
// Axes: y points down, so a box's MinY is its top and MaxY its underside.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_CollisionMesh;
class Tevra_LOS_Query;
class Tevra_LOS_Result;
class Tevra_Matrix;

// One world-space triangle with its unit normal ((B - A) x (C - A), zero when that is zero).
struct Tevra_CollisionPolygon
{
    Tevra_Vector_3 m_xA;
    Tevra_Vector_3 m_xB;
    Tevra_Vector_3 m_xC;
    Tevra_Vector_3 m_xNormal;

    void Set(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB, const Tevra_Vector_3& xC);
    void SetWithNormal(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB, const Tevra_Vector_3& xC,
                       const Tevra_Vector_3& xNormal);
};

class Tevra_Collision_Object
{
public:
    Tevra_Collision_Object() = default;
    virtual ~Tevra_Collision_Object() = default;

    // Writes the shape's triangles at the position (each point turned by the orientation first, when one is
    // given), at most uRoom of them, advancing the cursor; returns the number written (0 without room or cursor).
    virtual u32 GetPolygons(u32 uRoom, Tevra_CollisionPolygon*& rpxCursor, const Tevra_Vector_3& xPosition,
                            const Tevra_Matrix* pxOrientation) const;
    // The line against the shape placed at the position and orientation: true when it is hit nearer than the
    // result's distance, which it then writes (distance, normal, flags, material; bone and attachment -1).
    virtual bool TestRay(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult, const Tevra_Vector_3& xPosition,
                         const Tevra_Matrix& xOrientation) const;
    // The shape as a collision mesh; none for the box kinds.
    virtual Tevra_CollisionMesh* AsCollisionMesh() { return nullptr; }
    virtual const Tevra_CollisionMesh* AsCollisionMesh() const { return nullptr; }

    const Tevra_BoundingBox& GetBox() const { return m_xBox; }
    f32 GetRadius() const { return m_fRadius; }
    u16 GetOverallFlags() const { return m_usOverallFlags; }
    s16 GetOverallMaterial() const { return m_sOverallMaterial; }
    void SetOverallFlags(u16 usFlags) { m_usOverallFlags = usFlags; }

    // The 12 triangles of a box (two per face, from its 8 corners), as every box kind writes them.
    static u32 WriteBoxPolygons(const Tevra_BoundingBox& xBox, u32 uRoom, Tevra_CollisionPolygon*& rpxCursor,
                                const Tevra_Vector_3& xPosition, const Tevra_Matrix* pxOrientation);
    static constexpr u32 NUM_BOX_POLYGONS = 12;

protected:
    // Stores the box and the radius of the sphere around its centre that holds it.
    void SetBoxAndRadius(const Tevra_BoundingBox& xBox);

    Tevra_BoundingBox m_xBox{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    f32 m_fRadius = 0.0f;
    u16 m_usOverallFlags = 0;
    s16 m_sOverallMaterial = -1;
};

// An axis-aligned box. An axis whose ends meet is given a thickness of 0.001, so that no box is flat.
class Tevra_Collision_Box : public Tevra_Collision_Object
{
public:
    static constexpr f32 MIN_THICKNESS = 0.001f;

    Tevra_Collision_Box(f32 fMinX, f32 fMaxX, f32 fMinY, f32 fMaxY, f32 fMinZ, f32 fMaxZ);
    explicit Tevra_Collision_Box(const Tevra_BoundingBox& xBox);

    void SetBox(const Tevra_BoundingBox& xBox);
    // The underside (MaxY); a negative height is refused ("Negative height").
    void SetHeight(f32 fHeight);
    void SetMaxXY(f32 fMaxX, f32 fMaxY);
};

// A box made from six floats, as they stand.
class Tevra_Collision_PlainBox : public Tevra_Collision_Object
{
public:
    Tevra_Collision_PlainBox(f32 fMinX, f32 fMaxX, f32 fMinY, f32 fMaxY, f32 fMinZ, f32 fMaxZ);
};

// A glass pane: x from 0 to the width, y from 0 to the height, 0.05 thick about z = 0.
class Tevra_Collision_Panel : public Tevra_Collision_Object
{
public:
    static constexpr f32 HALF_THICKNESS = 0.025f;

    Tevra_Collision_Panel(f32 fWidth, f32 fHeight);
};
