#pragma once
// Tevra_Fragment_System: what breakable shapes break into. A fragment type, keyed by the shape's name hash, lists
// the smaller shapes a broken shape throws off (where each starts, how many copies) and may name the main fragment,
// the shape left standing in its place. A whole-object type is replaced by one object instead. The types come
// from the level's FRAG chunks (Tevra_Chunk_Fragment) and live until the level reset; a shape keeps the first type
// read for it. At most 100 types: one more is reported and refused.
//
// Breaking spawns the pieces through the project's fragment hooks, each with a start position and a velocity.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_BoundingBox;
class Tevra_RecordReader;
class Tevra_RecordWriter;
class Tevra_ShapeInstance;

// One kind of piece, 24 bytes in the chunk:
//   0   u32     fragment shape ID (name hash)
//   4   f32 x3  offset in the broken shape's frame
//   16  u32     flags: bit 0 use the offset (else a random start), bit 1 main fragment (never spawned)
//   20  u32     copies to spawn
struct Tevra_FragmentEntry
{
    static constexpr u32 SIZE = 24;
    static constexpr u32 FLAG_USE_OFFSET = 0x1;
    static constexpr u32 FLAG_MAIN_FRAGMENT = 0x2;

    u32 m_uFragmentShapeID = 0;
    Tevra_Vector_3 m_xOffset;
    u32 m_uFlags = 0;
    u32 m_uCount = 0;

    void Write(Tevra_RecordWriter& xWriter) const;
    void Read(Tevra_RecordReader& xReader);
};

struct Tevra_FragmentType
{
    u32 m_uShapeID = 0;
    s32 m_iNumEntries = 0;
    Tevra_FragmentEntry* m_pxEntries = nullptr; // owned
    bool m_bWholeObject = false;
};

class Tevra_Fragment_System
{
public:
    static constexpr s32 TEVRA_MAX_FRAGMENT_TYPES = 100;
    static constexpr f32 UNBOXED_SPREAD = 0.2f; // random starts without a box lie within this of the origin

    static void Initialise();
    static void ResetLevel();
    static void Shutdown();
    static bool IsInitialised();

    // True with a new, empty type for the shape; false with the shape's existing type, or with none when the
    // table is full (reported) or memory ran out.
    static bool AddFragmentType(u32 uShapeID, Tevra_FragmentType*& rpxType);
    // Gives the type a copy of the entries; false when memory ran out.
    static bool SetEntries(Tevra_FragmentType& rxType, const Tevra_FragmentEntry* pxEntries, s32 iCount);
    static Tevra_FragmentType* FindFragmentType(u32 uShapeID);
    static Tevra_FragmentType* GetFragmentType(s32 iIndex);
    static s32 GetNumberOfFragmentTypes();
    // The index of the shape's type; false when it has none.
    static bool FindFragmentTypeIndex(u32 uShapeID, u32& ruIndex);
    // The shape left standing when the shape breaks; 0 when it has no type or no main fragment.
    static u32 GetMainFragmentShape(u32 uShapeID);

    // Breaks the instance's shape at its place (using its shape's line-of-sight box for random starts).
    static void BreakShapeInstance(const Tevra_ShapeInstance* pxShapeInstance, const Tevra_Vector_3* pxVelocity,
                                   f32 fSpeed);
    // With a velocity every piece flies at it plus a random direction times the speed; without, outwards from the
    // shape's origin at twice the speed, turned a little at random.
    static void SpawnFragments(const Tevra_FragmentType& rxType, const Tevra_Vector_3& xPosition,
                               const Tevra_Matrix& xOrientation, const Tevra_BoundingBox* pxBox,
                               const Tevra_Vector_3* pxVelocity, f32 fSpeed);
    static void SpawnFragmentsForShape(u32 uShapeID, const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation,
                                       const Tevra_BoundingBox* pxBox, const Tevra_Vector_3* pxVelocity, f32 fSpeed);
};
