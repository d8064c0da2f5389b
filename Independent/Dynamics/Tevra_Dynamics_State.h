#pragma once
// The dynamics world's shared state, for the files that make up the system (not for its users): the pools, the
// scratch storage every query uses in turn, and the steps the system's files call in one another.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_HandlePool.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"

class Tevra_AABB_Tree;

namespace Tevra_DynamicsState
{
extern Tevra_MempoolFactory_Template<Tevra_DynamicBlock_Dynamic>* s_pxDynamicPool;
extern Tevra_MempoolFactory_Template<Tevra_DynamicBlock_Static>* s_pxStaticPool;
extern Tevra_MempoolFactory_Template<Tevra_DynamicBlock_Mover>* s_pxMoverPool;
extern Tevra_MempoolFactory_Template<Tevra_DynamicBlock_ExternalControl>* s_pxExternalPool;

extern Tevra_CollisionPolygon* s_pxCollisionPolysArray;
extern u32 s_uNumCollisionPolys;
extern u32 s_uCandidateRefills;
extern Tevra_CollisionPolygon* s_pxInterferencePolygons;
extern u32 s_uNumInterferencePolygons;
extern Tevra_BoundingBox s_xQueryBox;
extern Tevra_Dynamic_Object* s_apxStaticList[Tevra_Dynamics_System::TEVRA_MAX_NUMBER_OF_COLLISION_OBJECTS];
extern u32 s_iNumberInStaticList;
extern Tevra_Dynamic_Object* s_apxExternalList[Tevra_Dynamics_System::TEVRA_MAX_NUMBER_OF_COLLISION_OBJECTS];
extern u32 s_uNumberInExternalList;
extern Tevra_Dynamic_Object* s_pxCurrentObject;
extern Tevra_Vector_3 s_xSweepDirection;
extern f32 s_fStepHeight;
extern Tevra_Dynamics_System::GatherObjectsHook s_pfnGatherObjectsHook;
extern Tevra_Dynamics_System::GatherCandidatesHook s_pfnGatherCandidatesHook;

// A body that is excluded, ignores the moving bodies, is the moving body itself or is linked with it in either
// direction is not collided with.
bool PassesFilter(const Tevra_Dynamic_Object& rxOther, const Tevra_Dynamic_Object* pxMovingBody);
// Bodies of the bit-12 group collide only with bodies of the group.
bool PassesGroupRule(const Tevra_Dynamic_Object& rxOther, const Tevra_Dynamic_Object* pxMovingBody);
// Some mover or other moving body (through the filters) overlaps the box.
bool IsBoxBlockedByMovingBodies(const Tevra_Dynamic_Object& rxBody, const Tevra_BoundingBox& xBox);

// The sweep of one moving body by its displacement, and the per-frame step that sets its displacement.
void Sweep(Tevra_DynamicBlock_Dynamic& rxBody);
void PerObjectStep(Tevra_DynamicBlock_Dynamic& rxBody, f32 fTimeStep);
// All sources a moving body's pass collides with, into the emptied candidate array.
void GatherForMovingBody(const Tevra_Dynamic_Object& rxBody);
// The level, static and external polygons for a box, into the emptied candidate array (a carried body's test).
void GatherFixedPolygons(const Tevra_Dynamic_Object* pxBody, const Tevra_BoundingBox& xBox);
// Reports that the candidate array had no room for some polygons of a query.
void NoteCandidateOverflow();
// The static tree over the static pool, built when missing and static blocks exist.
void EnsureStaticTree();
} // namespace Tevra_DynamicsState
