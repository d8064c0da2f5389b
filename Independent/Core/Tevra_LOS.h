#pragma once
// Line tests: what a line from a point in a direction meets first. A request (Tevra_LOS_Query) names the line, the
// entity whose shapes are not tested and which polygons count; the answer (Tevra_LOS_Result) holds the nearest hit
// found so far, and every test only accepts hits nearer than its distance, so one record can be handed from the
// level to each entity in turn.
//
// Distances along a line are multiples of its direction vector: every caller passes a unit direction, so they are
// metres. The small geometric tests every system uses (ray against sphere, triangle and box, half-line to segment
// distance) live here too.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_BoundingBox;

class Tevra_LOS_Query
{
public:
    static constexpr f32 UNLIMITED_DISTANCE = 1e30f;
    static constexpr u32 DEFAULT_IGNORE_MASK = 8; // polygons flagged "not seen by line tests"
    static constexpr u32 TEST_ALL_POLYGONS = 0xFFFFFFFFu;

    Tevra_Vector_3 m_xStart;
    Tevra_Vector_3 m_xDirection; // never the zero vector
    Tevra_Vector_3 m_xBoxScale;  // per-axis scale of an animated shape's hit boxes, when m_bUseBoxScale is set
    Tevra_Guid m_uEntityToIgnore = TEVRA_GUID_UNREGISTERED; // 999 ignores nothing
    f32 m_fMaxDistance = UNLIMITED_DISTANCE;
    bool m_bCoarse = false;      // entities may answer from their bounding volume alone
    bool m_bUseBoxScale = false;
    u32 m_uPolyFlagsToIgnore = DEFAULT_IGNORE_MASK;
    u32 m_uPolyFlagsToTestFor = TEST_ALL_POLYGONS; // not all bits: only polygons sharing a bit are tested

    void Set(const Tevra_Vector_3& xStart, const Tevra_Vector_3& xDirection, Tevra_Guid uEntityToIgnore);
    void SetWithDistance(const Tevra_Vector_3& xStart, const Tevra_Vector_3& xDirection, Tevra_Guid uEntityToIgnore,
                         f32 fMaxDistance);
    void SetFromVectors(const Tevra_Vector_3& xStart, const Tevra_Vector_3& xDirection, Tevra_Guid uEntityToIgnore,
                        bool bCoarse);
    void SetWithFlag(const Tevra_Vector_3& xStart, const Tevra_Vector_3& xDirection, Tevra_Guid uEntityToIgnore,
                     f32 fMaxDistance, bool bCoarse);
    void SetWithIgnoreMask(const Tevra_Vector_3& xStart, const Tevra_Vector_3& xDirection,
                           Tevra_Guid uEntityToIgnore, f32 fMaxDistance, bool bCoarse, u32 uPolyFlagsToIgnore);
    // A test-for mask of 0 would test nothing: it is reported and kept.
    void SetFull(const Tevra_Vector_3& xStart, const Tevra_Vector_3& xDirection, Tevra_Guid uEntityToIgnore,
                 f32 fMaxDistance, bool bCoarse, u32 uPolyFlagsToIgnore, u32 uPolyFlagsToTestFor);
};

class Tevra_LOS_Result
{
public:
    static constexpr u16 NO_MATERIAL = 0xFFFF;

    f32 m_fDistance = Tevra_LOS_Query::UNLIMITED_DISTANCE; // the nearest hit so far
    Tevra_Guid m_uEntity = 0;                                // 0: no entity hit
    s32 m_iBone = -1;
    s32 m_iAttachment = -1;
    u16 m_uMaterial = NO_MATERIAL;
    u16 m_uPolyFlags = 0;
    Tevra_Vector_3 m_xNormal;
    bool m_bLevelHit = false;
    bool m_bStartedInside = false;
    s32 m_iModule = -1;  // read only when m_bLevelHit is set
    s32 m_iPolygon = -1;

    // Empties the record for a test of a line of that length.
    void Reset(f32 fDistance);
};

// The two entry points answer with one static result that the next test overwrites: callers copy what they need
// first. The level's test (the module system's) and the entity pass (the entity system's) are installed by those
// systems when they start. Main thread only; a line test must not start another from inside an entity's or a
// polygon's test.
class Tevra_LOS
{
public:
    static constexpr f32 NO_HIT = 1e30f;

    // The nearest level polygon along the line nearer than the result's distance: true when one was written.
    using LevelTest = bool (*)(const Tevra_LOS_Query* pxQuery, Tevra_LOS_Result* pxResult);
    // After an entity reported a hit (told its classification): the record the next entity writes into, or null
    // to end the pass.
    using EntityHitFunction = Tevra_LOS_Result* (*)(u16 uClassification, void* pUser);
    // Offers the line to every entity that may be hit; each writes the result only for a hit nearer than its
    // distance. With a hit function, that is told of every entity that reported a hit.
    using EntityPass = void (*)(const Tevra_LOS_Query* pxQuery, Tevra_LOS_Result* pxResult,
                                EntityHitFunction pfnHit, void* pUser);
    static void SetLevelTest(LevelTest pfnTest);
    static void SetEntityPass(EntityPass pfnPass);

    // The level alone: the result is reset to the query's length first, and its level-hit flag says whether a
    // polygon was met.
    static const Tevra_LOS_Result& TestEnvironment(const Tevra_LOS_Query& xQuery);
    // The level, then the entities on the same result; an entity nearer than the level clears the level-hit flag.
    static const Tevra_LOS_Result& TestEnvironmentAndEntities(const Tevra_LOS_Query& xQuery);
    // The level test on a caller's record, without reset or counting.
    static bool TestEnvironmentInto(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult);
    // The entity pass on a caller's record. A line without a direction meets nothing.
    static void TestEntitiesInto(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult,
                                 EntityHitFunction pfnHit = nullptr, void* pUser = nullptr);
    // Every line test counts itself (for statistics).
    static void CountTest();
    static u32 GetNumberOfTests();

    // Ray from o along the unit direction d against the sphere: false when it lies behind an origin outside it or
    // is missed. The distance to the surface (0 from inside) goes to pfDistance when asked.
    static bool RayIntersectsSphere(const Tevra_Vector_3& xOrigin, const Tevra_Vector_3& xDirection,
                                    const Tevra_Vector_3& xCentre, f32 fRadius, f32* pfDistance = nullptr);

    // Line o + t d against the triangle a, b, c: t, or NO_HIT. A negative t is returned as it is (callers reject
    // it). rbFrontFacing: the line meets the side that (b - a) x (c - a) points to.
    // (Inline: the level's line test runs it for every polygon it reaches.)
    static f32 RayIntersectsTriangle(const Tevra_Vector_3& xOrigin, const Tevra_Vector_3& xDirection,
                                     const Tevra_Vector_3& xA, const Tevra_Vector_3& xB, const Tevra_Vector_3& xC,
                                     bool& rbFrontFacing)
    {
        // Moller-Trumbore: the barycentric coordinates and t from three determinants, no plane equation needed.
        const Tevra_Vector_3 xE1 = xB - xA;
        const Tevra_Vector_3 xE2 = xC - xA;
        const Tevra_Vector_3 xP = xDirection.CrossProduct(xE2);
        const f32 fDet = xE1.DotProduct(xP);
        if (fDet > -0.00001f && fDet < 0.00001f)
            return NO_HIT;
        const f32 fInverse = 1.0f / fDet;
        const Tevra_Vector_3 xS = xOrigin - xA;
        const f32 fU = xS.DotProduct(xP) * fInverse;
        if (fU < 0.0f || fU > 1.0f)
            return NO_HIT;
        const Tevra_Vector_3 xQ = xS.CrossProduct(xE1);
        const f32 fV = xDirection.DotProduct(xQ) * fInverse;
        if (fV < 0.0f || fU + fV > 1.0f)
            return NO_HIT;
        rbFrontFacing = fDet > 0.0f;
        return xE2.DotProduct(xQ) * fInverse;
    }

    // The line s + f d (f not limited to 1: a box beyond the end is still reported) against the box. From inside:
    // fraction 0, started inside, normal -d. Otherwise the face met, with its unit normal against d. Every out
    // value may be null.
    static bool SegmentIntersectsBox(const Tevra_Vector_3& xStart, const Tevra_Vector_3& xDelta,
                                     const Tevra_BoundingBox& xBox, f32* pfFraction = nullptr,
                                     Tevra_Vector_3* pxPoint = nullptr, bool* pbStartedInside = nullptr,
                                     Tevra_Vector_3* pxNormal = nullptr);

    // Squared distance between the half-line P0 + t u (t >= 0, u a unit vector) and the segment P1 + s v
    // (0 <= s <= 1).
    static f32 SegmentSegmentDistanceSquared(const Tevra_Vector_3& xP0, const Tevra_Vector_3& xU,
                                             const Tevra_Vector_3& xP1, const Tevra_Vector_3& xV);
};
