#pragma once
// Tevra_Dynamics_System: the dynamics world. It owns every body that takes part in collision (Tevra_Dynamic_Object,
// in four growable pools by type), moves the moving ones once per frame, moves lifts and lets them carry and push
// bodies, and answers placement questions (can a body stand here, is there ground below, how high must it be
// lifted to be free).
//
// Every collision question is answered against one flat array of world-space triangles gathered for a query box:
// the level's polygons near it (through the module system's trees), the static bodies near it (through a bounding-
// box tree over the static pool, built on the first update of a level), the external-control bodies, the movers
// and the other moving bodies. A moving body is swept along its displacement in sub-steps no longer than its step
// length; the first contact is found by bisection to 0.0016, small ledges are stepped up, the rest of the move
// slides along the contact plane, and walking bodies keep to the ground.
//
// A static system (Init, Update, ResetLevel, Shutdown) with one set of scratch storage for the whole program: its
// queries are not re-entrant. Main thread only.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"

class Tevra_BoundingBox;
class Tevra_Collision_Object;
struct Tevra_CollisionPolygon;

class Tevra_Dynamics_System
{
public:
    static constexpr u32 MAX_COLLISION_POLYGONS = 2000;      // the candidate array
    static constexpr u32 MAX_INTERFERENCE_POLYGONS = 1000;   // the polygons touching a tested box
    static constexpr u32 TEVRA_MAX_NUMBER_OF_COLLISION_OBJECTS = 32; // each of the static and external lists
    static constexpr u32 MAX_SWEEP_PASSES = 10;
    static constexpr f32 GRAVITY = 10.0f;
    static constexpr f32 CONTACT_TOLERANCE = 0.0016f;
    static constexpr u16 DEFAULT_IGNORE_MASK = 4; // the game's: polygons left out of the dynamics
    static constexpr u16 EXPLOSION_IGNORE_MASK = 6;
    static constexpr u16 DECAL_IGNORE_MASK = 2;
    static constexpr u32 POOL_GROWTH[TEVRA_NUM_DYNAMIC_BLOCK_TYPES] = {64, 64, 4, 64};

    // ---- Life -------------------------------------------------------------------------------------------------
    // The scratch arrays (reported "failed to init dynamics" when they cannot be had), gravity, empty pools.
    static void Init();
    static bool IsInitialised();
    // Between levels and before a checkpoint is restored: empty pools, no static tree; the scratch stays.
    static void ResetLevel();
    static void Shutdown();

    // The actor's box, every dynamics block's shape until its owner gives it another: standing on its origin, 1.8
    // high (y points down) and 0.6 wide.
    static Tevra_Collision_Object* GetDefaultCollisionObject();

    // ---- The shapes a skin holds ------------------------------------------------------------------------------
    // The animation system makes and frees them only through these; the start-up hands them to it. A mesh whose
    // bytes do not make a valid mesh is none.
    static Tevra_Collision_Object* CreateSkinBox(const Tevra_BoundingBox& rxBox);
    static Tevra_Collision_Object* CreateSkinMesh(const u8* pucData, u32 uBytes);
    static void DestroySkinShape(Tevra_Collision_Object* pxObject);

    // ---- Blocks -----------------------------------------------------------------------------------------------
    // Fills the owner's pointer with a fresh block of the type. The owner's block of that type is kept as it is;
    // one of another type is freed, and the new block keeps its bits 5, 6, 7 and 10. Null (reported) when static
    // blocks are asked for after the static tree exists, for a bad type, or when the pool cannot grow.
    static void AllocateBlock(Tevra_Dynamic_Object*& rpxBlock, s32 iType);
    // Frees the block and nulls the pointer; every moving body linked to it is unlinked.
    static void FreeBlock(Tevra_Dynamic_Object*& rpxBlock);
    static u32 GetNumberOfUsedBlocks(s32 iType);

    // ---- The frame ----------------------------------------------------------------------------------------------
    // Builds the static tree when it is missing, moves the movers, then sweeps every moving body that is not
    // moved by its owner. A time step of 0 does nothing.
    static void Update(f32 fTimeStep);
    // The same step for one body that its owner moves at its own times (bit 11 set).
    static void UpdateExcludedObject(Tevra_Dynamic_Object* pxBlock, f32 fTimeStep);
    // Sweeps a moving body by the displacement, optionally stopping it first.
    static void MoveDynamicObject(Tevra_Dynamic_Object* pxBlock, const Tevra_Vector_3& xDisplacement,
                                  bool bClearVelocity);
    // Sweeps a bare shape from the position by the displacement as a walking body that ignores the moving ones;
    // the position becomes where it ends. iLinkedID: a block to pass through (-1 none).
    static void SweepCollisionObject(Tevra_Collision_Object* pxShape, Tevra_Vector_3& rxPosition,
                                     const Tevra_Vector_3& xDisplacement, s32 iLinkedID);

    // ---- One move (used by the sweep and by the game camera after it gathers its own candidates) -------------
    // One pass: to the first contact within one step length, then a step up or a slide. True when it touched.
    static bool MoveObject(Tevra_Dynamic_Object* pxBlock);
    static void SetStepHeight(f32 fHeight);

    // ---- Placement ----------------------------------------------------------------------------------------------
    static bool CanPlaceDynamicObjectAt(Tevra_Dynamic_Object* pxBlock, const Tevra_Vector_3& xPosition,
                                        Tevra_Collision_Object* pxShape);
    static bool CanPlaceCollisionObjectAt(const Tevra_Vector_3& xPosition, Tevra_Collision_Object* pxShape,
                                          s32 iLinkedID);
    // With the ignore mask changed for the test: the default mask without usClearBits, with usSetBits.
    static bool CanPlaceCollisionObjectAt(const Tevra_Vector_3& xPosition, Tevra_Collision_Object* pxShape,
                                          s32 iLinkedID, u16 usClearBits, u16 usSetBits);
    // A level or static polygon flatter than fLargestNormalY within fMaxDistanceBelow under the point (the
    // footprint's x and z extent, or 0.5 square).
    static bool HasGroundBelow(const Tevra_Vector_3& xPoint, f32 fMaxDistanceBelow, f32 fLargestNormalY,
                               const Tevra_Collision_Object* pxFootprint);
    // The lowest lift (in steps of 0.1, up to 2) at which a human-sized box, or the shape, is free of the level
    // and the static bodies; the point is raised by it.
    static bool FindFreeHeight(Tevra_Vector_3& rxPoint);
    static bool FindFreeHeightForShape(Tevra_Vector_3& rxPoint, f32 fLargestLift,
                                       const Tevra_Collision_Object* pxShape);
    // A free height, then lowered in steps of 0.1 while the shape stays free; true when a lower step met something.
    static bool DropToGround(Tevra_Vector_3& rxPoint, f32 fLargestLift, const Tevra_Collision_Object* pxShape,
                             f32 fLargestDrop);
    // Tools only: walks a body with the shape from the start towards the target, optionally recording its
    // positions; true when it arrives.
    static bool SimulateWalk(const Tevra_Vector_3& xStart, const Tevra_Vector_3& xTarget, f32 fTolerance,
                             f32 fTimeStep, Tevra_Collision_Object* pxShape, f32& rfLargestDrop,
                             Tevra_Vector_3** ppxMovementArray, s32* piNumEntriesInMovementArray, f32 fSpeed,
                             bool bGrounded, f32 fSlope);

    // ---- Gathering and tests ------------------------------------------------------------------------------------
    // Empties the candidates, sets the query box and gathers the level's polygons with the current body's mask
    // (4 without one), or with the explosions' mask 6 or the decals' mask 2. Returns the candidate count.
    static u32 GatherEnvironmentPolygonsInBox(const Tevra_BoundingBox& xBox);
    static u32 GatherEnvironmentPolygonsInBoxForExplosions(const Tevra_BoundingBox& xBox);
    static u32 GatherEnvironmentPolygonsInBoxForDecals(const Tevra_BoundingBox& xBox);
    // The per-source gatherers: each adds to the candidates what lies in the query box.
    static void GatherEnvironmentPolygons();
    static void GatherCollisionPolygons(const Tevra_Dynamic_Object* pxBlock);
    static void GatherStaticListPolygons();
    static void GatherExternalListPolygons();
    static void GatherMoverPolygons();
    static void GatherDynamicBodyPolygons(const Tevra_Dynamic_Object* pxMovingBody);
    // The static and external bodies near the query box for a moving body (or none), and emptying them.
    static void FillObjectLists(const Tevra_Dynamic_Object* pxMovingBody, const Tevra_BoundingBox& xQueryBox);
    static void EmptyObjectLists();
    static u32 GetNumberInStaticList();
    static u32 GetNumberInExternalList();

    static void EmptyCandidates();
    // Counts every emptying of the candidates, so that a cache of them can tell a refill of the same size.
    static u32 GetCandidateRefills();
    static void SetQueryBox(const Tevra_BoundingBox& xBox);
    static const Tevra_BoundingBox& GetQueryBox();
    static void SetCurrentObject(Tevra_Dynamic_Object* pxBlock);
    static Tevra_Dynamic_Object* GetCurrentObject();
    static const Tevra_CollisionPolygon* GetCandidates();
    static u32 GetCandidateCount();

    // 0: the triangle lies wholly beyond one face; 1: a vertex lies inside (bounds included); 2: undecided.
    static s32 ClassifyBoxAgainstPolygon(const Tevra_CollisionPolygon& xPolygon, const Tevra_BoundingBox& xBox);
    static bool BoxIntersectsPolygon(const Tevra_CollisionPolygon& xPolygon, const Tevra_BoundingBox& xBox);
    static bool BoxIntersectsCandidates(const Tevra_BoundingBox& xBox);

    // Points that bounce off the level (glass shards; particles, blood and fragments). A time of 1e30 means the
    // frame's time step.
    static void MovePointWithBounce(Tevra_Vector_3& rxPoint, Tevra_Vector_3& rxVelocity, f32 fTime, f32 fBounce);
    static bool CastVelocityAgainstEnvironment(Tevra_Vector_3& rxPoint, Tevra_Vector_3& rxVelocity, f32 fBounce);
    static const Tevra_Vector_3& GetLastCastNormal();
    // The first moving body the body's swept box meets before the fraction; the fraction and the face's normal.
    static bool FindFirstDynamicBody(const Tevra_Dynamic_Object* pxBlock, f32& rfFraction, Tevra_Vector_3& rxNormal);

    // ---- Miscellany ---------------------------------------------------------------------------------------------
    static f32 GetGravity();
    // The name of the world being simulated, for reports: 1 "server", 2 "client", 3 "cl___2", else "unknown".
    static void SetWorldSelector(s32 iSelector);
    static const char* GetWorldName();
    // The elevation at which a projectile at the speed reaches a point fHorizontal away and fHeight higher (y
    // up is negative); false when none does.
    static bool SolveLaunchElevation(f32& rfAngle, f32 fHorizontal, f32 fHeight, f32 fSpeed);

    // The project may replace how the object lists and the candidates are gathered; neither is installed by the
    // game, and with none the system's own gathering runs.
    using GatherObjectsHook = void (*)(const Tevra_Dynamic_Object* pxMovingBody, const Tevra_BoundingBox& xQueryBox);
    using GatherCandidatesHook = u32 (*)(const Tevra_Dynamic_Object* pxMovingBody, const Tevra_BoundingBox& xQueryBox,
                                         Tevra_CollisionPolygon* pxArray, u32 uRoom);
    static void SetGatherObjectsHook(GatherObjectsHook pfnHook);
    static void SetGatherCandidatesHook(GatherCandidatesHook pfnHook);
};
