// GLYNT_ClientEntity_Ragdoll: the human skeleton's ragdoll and the game's view of a dead body.

#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientEntity_Ragdoll.h"

#include "Game/Independent/Entity/Actor/GLYNT_ClientEntity_Actor.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Physics/Tevra_Physics_Ragdoll.h"
#include "Independent/Physics/Tevra_Physics_Ragdoll_Description.h"

#include <iterator>

namespace
{
// Bones of the human skeleton: the spine from the pelvis (0, 3..7), the arms (16..18 and 21..23), the legs (26..28
// and 30..32). Nodes 13 and 16, the knees, slow down once the body touches the ground.
const Tevra_Physics_Ragdoll_Node s_axHumanNodes[] = {
    {0, 0, 0},   {3, 4, 0},   {4, 5, 0},   {5, 6, 0},   {6, 7, 0},   {7, 0, 0},   {16, 17, 0}, {17, 18, 0}, {18, 0, 0},
    {21, 22, 0}, {22, 23, 0}, {23, 0, 0},  {26, 27, 0}, {27, 28, 1}, {28, 0, 0},  {30, 31, 0}, {31, 32, 1}, {32, 0, 0},
};
// Pairs of bones, not node indexes. The first 17 links join the 18 nodes along the skeleton; the
// last ten, from {26, 30} on, tie hips, shoulders and spine to each other and so brace the torso.
const Tevra_Physics_Ragdoll_Link s_axHumanLinks[] = {
    {0, 3},   {3, 4},   {4, 5},   {5, 6},   {6, 7},   {6, 16},  {16, 17}, {17, 18}, {6, 21},
    {21, 22}, {22, 23}, {0, 26},  {26, 27}, {27, 28}, {0, 30},  {30, 31}, {31, 32}, {26, 30},
    {26, 3},  {30, 3},  {26, 16}, {30, 21}, {26, 21}, {30, 16}, {16, 21}, {16, 5},  {21, 5},
};
// Sines of half the allowed angles: 12.5, 2.5, 7.5, 22.5, 30, 45 and 67.5 degrees.
constexpr f32 S12 = 0.21643962f;
constexpr f32 S2 = 0.043619387f;
constexpr f32 S7 = 0.13052619f;
constexpr f32 S22 = 0.38268343f;
constexpr f32 S30 = 0.5f;
constexpr f32 S45 = 0.70710677f;
constexpr f32 S67 = 0.9238795f;
// Each row names two bones, then a lower and an upper limit for each of two axes. The knee rows
// (27, 28) and (31, 32) run from S2 to S67, which is 5 to 135 degrees once doubled, so a knee
// neither straightens fully nor bends backwards. Rows 17-18 and 22-23 bend to one side only, with
// opposite signs for the two arms.
const Tevra_Physics_Ragdoll_Joint s_axHumanJoints[] = {
    {6, 7, -S12, S12, -S12, S12},   {5, 6, -S12, S12, -S12, S12},   {4, 5, -S12, S12, -S12, S12},
    {3, 4, -S12, S12, -S12, S12},   {16, 17, -S2, S45, -S45, S7},   {17, 18, 0.0f, 0.0f, -S22, 0.0f},
    {21, 22, -S2, S45, -S7, S45},   {22, 23, 0.0f, 0.0f, 0.0f, S22}, {26, 27, -S45, S30, S2, S12},
    {27, 28, S2, S67, 0.0f, 0.0f},  {30, 31, -S45, S30, -S12, S2},  {31, 32, S2, S67, 0.0f, 0.0f},
};
// Counts the whole skeleton, including bones without a node; the highest bone in the tables is 32.
constexpr u32 HUMAN_BONES = 34;
} // namespace

const Tevra_Physics_Ragdoll_Description& GLYNT_ClientEntity_Ragdoll::GetHumanDescription()
{
    // Built on the first call and kept, because the constructor hands its address to each
    // ragdoll's base class. The counts come from std::size, so a row can be added to a table
    // without a change here.
    static const Tevra_Physics_Ragdoll_Description s_xHuman(
        HUMAN_BONES, std::size(s_axHumanNodes), s_axHumanNodes, std::size(s_axHumanLinks), s_axHumanLinks,
        std::size(s_axHumanJoints), s_axHumanJoints, 26, 30, 6, 0, 0, nullptr);
    return s_xHuman;
}

GLYNT_ClientEntity_Ragdoll::GLYNT_ClientEntity_Ragdoll(const Tevra_Vector_3& xPosition,
                                                       const Tevra_Matrix& xOrientation,
                                                       const Tevra_Vector_3& xVelocity, const Tevra_Vector_3& xShove,
                                                       s32 iShoveBone, const Tevra_Animation& rxBody,
                                                       Tevra_Guid uOwner)
    : Tevra_ClientEntity_Ragdoll(xPosition, xOrientation, rxBody, uOwner, &GetHumanDescription())
{
    // A negative handle means that no physics body was made, so there is nothing to push.
    if (GetPhysicsHandle() < 0)
        return;
    ApplyImpulse(xVelocity);
    ApplyImpulseAtBone(iShoveBone, xShove);
}

// On false the caller's vector is left as it was.
bool GLYNT_ClientEntity_Ragdoll::GetRootPosition(Tevra_Vector_3& rxPosition) const
{
    const Tevra_Physics_Ragdoll* pxRagdoll = GetPhysicsRagdoll();
    if (!pxRagdoll)
        return false;
    pxRagdoll->GetRootNodePosition(rxPosition);
    return true;
}

// A body whose human has left the client (its player gone) is no longer drawn.
void GLYNT_ClientEntity_Ragdoll::Render()
{
    // The flag is checked first to spare the search once the body is hidden. The cast gives null
    // both for a missing owner and for one that is not an actor, so either hides the body.
    if (!(GetHiddenReasons() & HIDDEN_BY_SELF) &&
        !dynamic_cast<GLYNT_ClientEntity_Actor*>(Tevra_Entity_Renderable::FindEntity(GetOwner(), true)))
        SetHidden(true);
    Tevra_ClientEntity_Ragdoll::Render();
}

bool GLYNT_ClientEntity_Ragdoll::TestLineOfSight(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult)
{
    if (!Tevra_ClientEntity_Ragdoll::TestLineOfSight(xQuery, rxResult))
        return false;
    // Bone 6 becomes 1000006. The offset is added only after a hit, since on a miss rxResult may
    // still hold another entity's hit, whose bone must not change.
    rxResult.m_iBone += DEAD_BODY_PART_OFFSET;
    return true;
}
