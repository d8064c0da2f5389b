// Tevra_Physics_Ragdoll: creation, the step and its passes, sleep, impulses and the bone rebuild.

#include "Independent/Physics/Tevra_Physics_Ragdoll.h"

#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_AnimTweenStorage.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HandlePool.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Physics/Tevra_Physics_Contact.h"
#include "Independent/Physics/Tevra_Physics_Ragdoll_Description.h"
#include "Independent/Physics/Tevra_Physics_System.h"

#include <algorithm>
#include <cmath>

namespace
{
// The pose arrays of the bone rebuild, shared by every ragdoll: world rotation and position per skin bone.
Tevra_Matrix s_axBoneRotation[TEVRA_MAX_NO_OF_BONES_PER_MODEL];
// Scratch space, valid until another ragdoll is initialised or rebuilt. Code that reads it
// therefore fills it first in the same call, through Initialise or ReconstructBones.
Tevra_Vector_3 s_axBonePosition[TEVRA_MAX_NO_OF_BONES_PER_MODEL];

// A distance used twice in ResolveContacts: how far a node may rise off the contact plane, and the
// slack added to the sideways limit.
constexpr f32 CONTACT_LIFT_TOLERANCE = 0.002f;
// Both the share of the deepest press that counts as sideways grip and the factor by which that
// press fades per pass while the contact holds: 0.1, 0.08, 0.064.
constexpr f32 CONTACT_DEEPEST_DECAY = 0.8f;
// Compared with the cosine between motion and normal: motion along the surface or away from it
// does not count as moving into it.
constexpr f32 MOTION_RAY_FACING = -0.001f;
// Distance in front of the triangle at which a node caught along its motion is placed.
constexpr f32 MOTION_RAY_CLEARANCE = 0.15002f;
// Share of a node's motion kept from one step to the next.
constexpr f32 DAMPING = 0.98f;
// Turns an impulse into a shift of the previous position: with a previous step of 0.02 the factor
// is 0.02 * 50 = 1.
constexpr f32 IMPULSE_SCALE = 50.0f;

Tevra_Matrix ToMatrix(const Tevra_Quat& xQuat)
{
    Tevra_Matrix xMatrix;
    xQuat.ToMatrix(xMatrix);
    return xMatrix;
}

// The left factor is the outer rotation: a parent's world rotation times a bone's local one gives
// the bone's world rotation.
Tevra_Matrix Times(const Tevra_Matrix& xA, const Tevra_Matrix& xB)
{
    Tevra_Matrix xResult;
    xA.Multiply(xB, xResult);
    return xResult;
}

// The shortest turn taking the unit vector a onto the unit vector b. Opposite vectors have no single shortest
// turn: half a turn about an axis across a is taken.
Tevra_Quat ShortestArc(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xTo)
{
    // For unit vectors the cross product has length sin(t) and the dot product is cos(t), so
    // (cross, dot + 1) normalises to the quaternion of angle t. From x to y: (0, 0, 1, 1) becomes
    // (0, 0, 0.707, 0.707), a quarter turn about z.
    const Tevra_Vector_3 xAxis = xFrom.CrossProduct(xTo);
    Tevra_Quat xTurn(xAxis.x, xAxis.y, xAxis.z, xFrom.DotProduct(xTo) + 1.0f);
    // Opposite vectors give four parts near zero, which have no direction to normalise.
    if (xTurn.Normalise() > 1e-6f)
        return xTurn;
    // The helper axis must not lie along xFrom or the cross product vanishes, hence the switch to
    // y when x dominates. From (1, 0, 0) this gives (0, 0, 1), and w 0 below makes it half a turn.
    Tevra_Vector_3 xAcross = xFrom.CrossProduct(std::fabs(xFrom.x) < 0.9f ? Tevra_Vector_3(1.0f, 0.0f, 0.0f)
                                                                            : Tevra_Vector_3(0.0f, 1.0f, 0.0f));
    xAcross.Normalise();
    return {xAcross.x, xAcross.y, xAcross.z, 0.0f};
}

Tevra_Vector_3 Normalised(Tevra_Vector_3 xVector)
{
    xVector.Normalise();
    return xVector;
}

Tevra_MempoolFactory_Template<Tevra_Physics_Ragdoll>* Pool()
{
    return Tevra_Physics_System::GetRagdollPool();
}

// A bone's rest rotation relative to its parent.
Tevra_Matrix BindRotation(const Tevra_Hierarchy_Skin& rxSkin, s32 iBone)
{
    return ToMatrix(rxSkin.BoneRestPose[iBone].Rotation);
}
} // namespace

// ===============================================================================================================
// The pool
// ===============================================================================================================
s32 Tevra_Physics_Ragdoll::Create(const Tevra_Physics_Ragdoll_Description* pxDescription,
                                  Tevra_Animation* pxAnimation, const Tevra_Vector_3& xPosition,
                                  const Tevra_Matrix& xOrientation)
{
    // A handle is returned once the pool has given a slot and Initialise has accepted the
    // description and the skin; every failure on the way gives TEVRA_INVALID_HANDLE.
    if (!TEVRA_VERIFY(Pool(), "Physics system not initialised") ||
        !TEVRA_VERIFY(pxDescription && pxAnimation, "Ragdoll needs a description and an animation"))
        return TEVRA_INVALID_HANDLE;
    const s32 iHandle = Pool()->Create();
    if (iHandle == TEVRA_INVALID_HANDLE)
        return TEVRA_INVALID_HANDLE;
    if (!Pool()->Get(iHandle)->Initialise(pxDescription, pxAnimation, xPosition, xOrientation))
    {
        // Gives the slot back, so a refused ragdoll does not stay in the pool and get counted by
        // ForEach.
        Pool()->Destroy(iHandle);
        return TEVRA_INVALID_HANDLE;
    }
    return iHandle;
}

void Tevra_Physics_Ragdoll::Destroy(s32 iHandle)
{
    if (!Pool())
        return;
    bool bHeld = false;
    // The handle is looked up among those the pool holds, so an unknown one ends in the log line
    // instead of reaching the pool's Destroy.
    Pool()->ForEach([&](s32 iHeld, Tevra_Physics_Ragdoll*) { bHeld |= iHeld == iHandle; });
    if (!bHeld)
    {
        Tevra_PlatformLogfile::DebugPrintf("Ragdoll not found for given handle: %i\n", iHandle);
        return;
    }
    Pool()->Destroy(iHandle);
}

Tevra_Physics_Ragdoll* Tevra_Physics_Ragdoll::FindByHandle(s32 iHandle)
{
    return Pool() ? Pool()->Get(iHandle) : nullptr;
}

u32 Tevra_Physics_Ragdoll::GetNumberOfAwakeRagdolls()
{
    u32 uAwake = 0;
    if (Pool())
        Pool()->ForEach([&](s32, Tevra_Physics_Ragdoll* pxRagdoll) { uAwake += pxRagdoll->IsAsleep() ? 0 : 1; });
    return uAwake;
}

Tevra_Physics_Ragdoll::~Tevra_Physics_Ragdoll()
{
    Release();
}

void Tevra_Physics_Ragdoll::Release()
{
    // Contacts live in the shared pool, not in the node array, so they have to go back before the
    // array is deleted. The contact pool must still exist at this point.
    for (u32 u = 0; u < m_uNumberOfNodes; ++u)
        Tevra_Physics_Contact::ClearContacts(m_pxNodes[u].m_pxContacts);
    TEVRA_DELETE_ARRAY(m_pxNodes);
    TEVRA_DELETE_ARRAY(m_pfRestLengths);
    TEVRA_DELETE_ARRAY(m_pxNodeFrames);
    // With the count at 0 the node loops do nothing and Step turns back before it touches the
    // deleted arrays.
    m_uNumberOfNodes = 0;
    m_xCache.Clear();
}

// -------------------------------------------------------------------------------------------------------------
// Tevra_Physics_Ragdoll::Initialise
//   The skin comes from a file: one with fewer bones than the description covers is refused here, with a report,
//   instead of being read past its end. The description is the program's own: a link, joint or frame bone
//   without a node is a fault in it, found once here rather than as a node -1 in every pass.
// -------------------------------------------------------------------------------------------------------------
bool Tevra_Physics_Ragdoll::Initialise(const Tevra_Physics_Ragdoll_Description* pxDescription,
                                       Tevra_Animation* pxAnimation, const Tevra_Vector_3& xPosition,
                                       const Tevra_Matrix& xOrientation)
{
    m_pxDescription = pxDescription;
    m_pxAnimation = pxAnimation;
    m_bAsleep = false;
    m_fStillTime = 0.0f;
    m_fContactTime = 0.0f;
    const Tevra_Hierarchy_Skin* pxSkin = pxAnimation->GetSkin();
    // Without a skin no nodes are made, yet creation succeeds: the handle is valid and Step and
    // the impulses turn back on a node count of 0.
    if (!pxSkin)
        return true;

    const Tevra_Physics_Ragdoll_Description& rxDesc = *pxDescription;
    const u32 uBones = rxDesc.m_uNumBones;
    // The second limit protects the shared pose arrays, which hold TEVRA_MAX_NO_OF_BONES_PER_MODEL
    // entries.
    if (uBones > static_cast<u32>(pxSkin->NumberOfBones) || uBones > TEVRA_MAX_NO_OF_BONES_PER_MODEL)
    {
        Tevra_InputRefusal::Report("Ragdoll description has more nodes than skin '%s' has bones!",
                                   pxSkin->Name.GetTextOrEmpty());
        return false;
    }
    // Gathers the result over all tables, so the later passes can index nodes by GetNodeOfBone
    // without testing for -1.
    bool bComplete = true;
    for (u32 u = 0; u < rxDesc.m_uNumLinks; ++u)
        bComplete &= rxDesc.GetNodeOfBone(rxDesc.m_pxLinks[u].m_uBoneA) >= 0 &&
                     rxDesc.GetNodeOfBone(rxDesc.m_pxLinks[u].m_uBoneB) >= 0;
    for (u32 u = 0; u < rxDesc.m_uNumJoints; ++u)
        bComplete &= rxDesc.GetNodeOfBone(rxDesc.m_pxJoints[u].m_uParentBone) >= 0 &&
                     rxDesc.GetNodeOfBone(rxDesc.m_pxJoints[u].m_uChildBone) >= 0;
    for (u8 uBone : rxDesc.m_auFrameBones)
        bComplete &= rxDesc.GetNodeOfBone(uBone) >= 0;
    // Child bone 0 means that the node has no child; ReconstructBones reads it the same way.
    for (u32 u = 0; u < rxDesc.m_uNumNodes; ++u)
        bComplete &= rxDesc.m_pxNodes[u].m_uChildBone == 0 || rxDesc.GetNodeOfBone(rxDesc.m_pxNodes[u].m_uChildBone) >= 0;
    if (!TEVRA_VERIFY(bComplete, "Ragdoll description names a bone without a node") || rxDesc.m_uNumNodes == 0)
        return false;

    Tevra_AnimTweenStorage& rxStorage = pxAnimation->GetTweenStorage();
    // The body starts from the animated pose. When none is valid yet one is built now, and the
    // check below makes sure that it arrived and covers the described bones.
    if (!rxStorage.m_bPoseValid)
        pxAnimation->Update(xPosition, xOrientation, -1.0f,
                            Tevra_Hierarchy_System::RENDER_ALWAYS_BUILD | Tevra_Hierarchy_System::RENDER_BUILD_ONLY);
    if (!TEVRA_VERIFY(rxStorage.m_bPoseValid && rxStorage.m_pxOutputPose &&
                          rxStorage.m_iNumberOfBones >= static_cast<s32>(uBones),
                      "pxTween->m_bPositionDataValid"))
        return false;

    // The pose in the world, parents first.
    for (u32 i = 0; i < uBones; ++i)
    {
        const Tevra_Hierarchy_BonePose& rxPose = rxStorage.m_pxOutputPose[i];
        // A pose already in world space, as UpdateBoneMatrices leaves it, is taken as it is;
        // otherwise each bone is combined with its parent's result from an earlier turn of the
        // loop.
        if (rxStorage.m_bPositionDataInWorldspace)
        {
            s_axBoneRotation[i] = ToMatrix(rxPose.Rotation);
            s_axBonePosition[i] = rxPose.Position;
            continue;
        }
        // A parent has to come before its child, because its world values are read from the arrays
        // being filled. A bone that breaks this is reported and placed like a root.
        const s32 iParent = i == 0 ? -1 : pxSkin->ParentBone[i];
        if (i == 0 || !TEVRA_VERIFY(0 <= iParent && iParent < static_cast<s32>(i),
                                    "0 <= iParentIndex && iParentIndex < static_cast<int>(u)"))
        {
            s_axBoneRotation[i] = Times(xOrientation, ToMatrix(rxPose.Rotation));
            s_axBonePosition[i] = xPosition + xOrientation.Transform(rxPose.Position);
            continue;
        }
        s_axBoneRotation[i] = Times(s_axBoneRotation[iParent], ToMatrix(rxPose.Rotation));
        // The offset is given in the parent's frame, so the parent's rotation turns it, not the
        // bone's own.
        s_axBonePosition[i] = s_axBonePosition[iParent] + s_axBoneRotation[iParent].Transform(rxPose.Position);
    }

    m_uNumberOfNodes = rxDesc.m_uNumNodes;
    m_pxNodes = TEVRA_NEW_ARRAY(Node, m_uNumberOfNodes);
    m_pxNodeFrames = TEVRA_NEW_ARRAY(NodeFrame, m_uNumberOfNodes);
    // At least one element, so a description without links still gets an array.
    m_pfRestLengths = TEVRA_NEW_ARRAY(f32, rxDesc.m_uNumLinks > 0 ? rxDesc.m_uNumLinks : 1);
    for (u32 u = 0; u < m_uNumberOfNodes; ++u)
    {
        Node& rxNode = m_pxNodes[u];
        rxNode.m_xPosition = s_axBonePosition[rxDesc.m_pxNodes[u].m_uBone];
        // Velocity is the difference between the two positions; equal ones start the body at rest.
        rxNode.m_xPrevious = rxNode.m_xPosition;
    }
    RecomputeBox();
    // The cast cannot meet a -1 here: the completeness check above has refused frame bones without
    // a node.
    for (u32 u = 0; u < 4; ++u)
        m_auFrameNodes[u] = static_cast<u8>(rxDesc.GetNodeOfBone(rxDesc.m_auFrameBones[u]));
    m_xCache.Clear();
    // Starts at 1: the root has no parent to be offset from.
    for (u32 i = 1; i < uBones; ++i)
    {
        const s32 iNode = rxDesc.GetNodeOfBone(static_cast<s32>(i));
        if (iNode >= 0)
            m_pxNodeFrames[iNode].m_xBindOffset = pxSkin->BoneRestPose[i].Position;
    }
    // Rest lengths come from the starting pose, not from the bind pose, so the links are at rest
    // on the first step and do not jerk the body.
    for (u32 u = 0; u < rxDesc.m_uNumLinks; ++u)
        m_pfRestLengths[u] = (s_axBonePosition[rxDesc.m_pxLinks[u].m_uBoneA] -
                              s_axBonePosition[rxDesc.m_pxLinks[u].m_uBoneB])
                                 .Magnitude();
    return true;
}

// ===============================================================================================================
// The step
// ===============================================================================================================
bool Tevra_Physics_Ragdoll::IsAnyNodeInContact() const
{
    for (u32 u = 0; u < m_uNumberOfNodes; ++u)
        if (m_pxNodes[u].m_pxContacts)
            return true;
    return false;
}

// Moves the nodes by position-based integration: velocity is not stored but read off as position
// minus previous position. The free move comes first, then passes of links, contacts, level
// triangles and joint limits correct the positions. Any correction that changes a position without
// its previous one also changes the velocity of the next step.
void Tevra_Physics_Ragdoll::Step()
{
    if (m_uNumberOfNodes == 0)
        return;
    // Taken once, before any node moves, so that all nodes are damped by the same state: the
    // contacts left from the step before.
    const bool bInContact = IsAnyNodeInContact();
    // A body that has lain in contact for over a second loses its motion over the next one.
    const f32 fDamping = m_fContactTime > 1.0f ? (2.0f - m_fContactTime) * DAMPING : DAMPING;
    const Tevra_Vector_3& xGravity = Tevra_Physics_System::GetGravityPerStep();
    const f32 fVelocityScale = Tevra_Physics_System::GetVelocityScale();
    for (u32 u = 0; u < m_uNumberOfNodes; ++u)
    {
        Node& rxNode = m_pxNodes[u];
        // The damping above fades with contact time: 0.98 up to 1 second, 0.5 * 0.98 = 0.49 at 1.5
        // seconds and 0 at 2. Past 2 the factor would turn negative, which is where CheckSleep
        // puts the body to sleep.
        Tevra_Vector_3 xVelocity = (rxNode.m_xPosition - rxNode.m_xPrevious) * fDamping;
        if (bInContact &&
            (m_pxDescription->m_pxNodes[u].m_uFlags & Tevra_Physics_Ragdoll_Description::NODE_FLAG_HALVE_IN_CONTACT))
            xVelocity *= 0.5f;
        // Has to follow the velocity, which needs the old previous position, and precede the move,
        // which overwrites the current one.
        rxNode.m_xPrevious = rxNode.m_xPosition;
        // Both terms are displacements for one step, so no step length appears here.
        rxNode.m_xPosition += xVelocity * fVelocityScale + xGravity;
        // The root takes gravity twice: the body falls root first and the links pull the limbs after it.
        if (u == 0)
            rxNode.m_xPosition += xGravity;
        // Recorded before the passes: this is the node's free move, without their corrections.
        rxNode.m_xDisplacement = rxNode.m_xPosition - rxNode.m_xPrevious;
    }
    // Correcting one constraint disturbs others, so the whole set is repeated and the errors
    // shrink from pass to pass.
    for (u32 uPass = 0; uPass < CONSTRAINT_PASSES; ++uPass)
    {
        SatisfyLinks();
        ResolveContacts();
        // Links and contacts have just moved nodes, so the box has to be measured again before the
        // cache is asked whether it still covers the body.
        RecomputeBox();
        // The cache must hold what the nodes' spheres reach, not only their centres: a box of centres lets a
        // node near its side sink into a floor just outside it before the cache is rebuilt.
        const Tevra_BoundingBox xReach(m_xBox.MinX - NODE_RADIUS, m_xBox.MaxX + NODE_RADIUS, m_xBox.MinY - NODE_RADIUS,
                                       m_xBox.MaxY + NODE_RADIUS, m_xBox.MinZ - NODE_RADIUS, m_xBox.MaxZ + NODE_RADIUS);
        // This costs a containment test unless the body has left the cached box; then the
        // triangles are gathered anew.
        m_xCache.UpdateForBox(xReach, CACHE_MARGIN);
        CollideNodesWithPolygon();
        ApplyJointLimits();
    }
}

void Tevra_Physics_Ragdoll::RecomputeBox()
{
    m_xBox.Reset();
    for (u32 u = 0; u < m_uNumberOfNodes; ++u)
    {
        m_xBox.AddPoint(m_pxNodes[u].m_xPosition);
        // The previous position is included so that the box covers the node's path over the step,
        // along which CollideNode casts its ray.
        m_xBox.AddPoint(m_pxNodes[u].m_xPrevious);
    }
}

void Tevra_Physics_Ragdoll::SatisfyLinks()
{
    // Links are solved one after another on the live positions, so a later link already sees the
    // shifts of the earlier ones.
    const Tevra_Physics_Ragdoll_Description& rxDesc = *m_pxDescription;
    for (u32 u = 0; u < rxDesc.m_uNumLinks; ++u)
    {
        Node& rxA = m_pxNodes[rxDesc.GetNodeOfBone(rxDesc.m_pxLinks[u].m_uBoneA)];
        Node& rxB = m_pxNodes[rxDesc.GetNodeOfBone(rxDesc.m_pxLinks[u].m_uBoneB)];
        const Tevra_Vector_3 xDelta = rxA.m_xPosition - rxB.m_xPosition;
        const f32 fLength = xDelta.Magnitude();
        // Two nodes in the same place give no direction to push along and would divide by zero
        // below.
        if (!TEVRA_VERIFY(fLength != 0.0f, "ragdoll desc has nodes with same position"))
            continue;
        // Each end takes half the error. Rest length 1 and length 1.2 along x: the factor is -0.2
        // * 0.5 / 1.2, the shift -0.1, so A moves back 0.1, B forward 0.1 and the length is 1
        // again.
        const Tevra_Vector_3 xShift = xDelta * ((m_pfRestLengths[u] - fLength) * 0.5f / fLength);
        rxA.m_xPosition += xShift;
        rxB.m_xPosition -= xShift;
    }
}

// -------------------------------------------------------------------------------------------------------------
// Tevra_Physics_Ragdoll::ResolveContacts
//   A contact holds its node on the contact point (static friction) until the node lifts off the plane by more
//   than 0.002 or is dragged along it further than the contact has been pressed in.
// -------------------------------------------------------------------------------------------------------------
void Tevra_Physics_Ragdoll::ResolveContacts()
{
    for (u32 u = 0; u < m_uNumberOfNodes; ++u)
    {
        Node& rxNode = m_pxNodes[u];
        Tevra_Physics_Contact* pxContact = rxNode.m_pxContacts;
        while (pxContact)
        {
            // Read first, because RemoveContact may free the contact before the loop moves on.
            Tevra_Physics_Contact* pxNext = pxContact->m_pxNext;
            Tevra_Vector_3 axTriangle[3];
            // A triangle whose module or polygon is gone can hold nothing, so the contact goes
            // with it.
            if (!Tevra_Physics_EnvironmentCache::GetTriangle(pxContact->m_uKey, axTriangle[0], axTriangle[1],
                                                             axTriangle[2]))
            {
                Tevra_Physics_Contact::RemoveContact(rxNode.m_pxContacts, pxContact);
                pxContact = pxNext;
                continue;
            }
            const Tevra_Vector_3 xNormal =
                Tevra_Physics_EnvironmentCache::GetTriangleNormal(axTriangle[0], axTriangle[1], axTriangle[2]);
            const Tevra_Vector_3 xDiff = rxNode.m_xPosition - pxContact->m_xPoint;
            // Measured from the plane through the contact point, not through the triangle;
            // positive means that the node is behind that plane.
            const f32 fDepth = -xDiff.DotProduct(xNormal);
            // Raised before the test below, so a harder press strengthens the grip in this same
            // pass.
            if (fDepth > pxContact->m_fDeepest)
                pxContact->m_fDeepest = fDepth;
            // Leaves the sideways part. With normal (0, 1, 0) and xDiff (0.03, -0.05, 0) the depth
            // is 0.05 and the tangent (0.03, 0, 0). The limit is 0.05 * 0.8 + 0.002 = 0.042, so
            // the contact holds.
            const Tevra_Vector_3 xTangential = xDiff + xNormal * fDepth;
            const bool bReleased =
                fDepth < -CONTACT_LIFT_TOLERANCE ||
                xTangential.Magnitude() > pxContact->m_fDeepest * CONTACT_DEEPEST_DECAY + CONTACT_LIFT_TOLERANCE;
            if (!bReleased)
            {
                // On or behind the plane the node goes back to the contact point. Lifted by no
                // more than the tolerance, it keeps its height and loses just the sideways drift.
                if (fDepth >= 0.0f)
                    rxNode.m_xPosition = pxContact->m_xPoint;
                else
                    rxNode.m_xPosition -= xTangential;
                // The grip fades unless the node is pressed in again: 0.05 becomes 0.04, so an old
                // hard impact does not hold the node for long.
                pxContact->m_fDeepest *= CONTACT_DEEPEST_DECAY;
            }
            else
            {
                // A node dragged free still must not stay behind the plane: it is lifted out but
                // keeps its sideways move. CollideNodesWithPolygon, later in the same pass, can
                // open a new contact at the new place, which makes the node slide.
                if (fDepth >= 0.0f)
                    rxNode.m_xPosition += xNormal * fDepth;
                Tevra_Physics_Contact::RemoveContact(rxNode.m_pxContacts, pxContact);
            }
            pxContact = pxNext;
        }
    }
}

void Tevra_Physics_Ragdoll::CollideNodesWithPolygon()
{
    // Counts down from the number of keys and reads k - 1, so an unsigned index does not wrap and
    // an empty cache skips the loop.
    for (u32 k = m_xCache.GetNumberOfKeys(); k > 0; --k)
    {
        const u32 uKey = m_xCache.GetKey(k - 1);
        Tevra_Vector_3 xA, xB, xC;
        if (!Tevra_Physics_EnvironmentCache::GetTriangle(uKey, xA, xB, xC))
            continue;
        const Tevra_Vector_3 xNormal = Tevra_Physics_EnvironmentCache::GetTriangleNormal(xA, xB, xC);
        for (u32 u = 0; u < m_uNumberOfNodes; ++u)
        {
            Node& rxNode = m_pxNodes[u];
            bool bTouching = false;
            // A node already held by this triangle is left to ResolveContacts; testing it again
            // would open a second contact for the same pair.
            for (const Tevra_Physics_Contact* pxContact = rxNode.m_pxContacts; pxContact && !bTouching;
                 pxContact = pxContact->m_pxNext)
                bTouching = pxContact->m_uKey == uKey;
            if (!bTouching)
                CollideNode(rxNode, uKey, xA, xB, xC, xNormal);
        }
    }
}

// -------------------------------------------------------------------------------------------------------------
// Tevra_Physics_Ragdoll::CollideNode
//   A node moving into the triangle's front is caught along its motion (so a fast node does not pass through a
//   thin floor); a node whose sphere already reaches behind the triangle is pushed out along the normal.
// -------------------------------------------------------------------------------------------------------------
void Tevra_Physics_Ragdoll::CollideNode(Node& rxNode, u32 uKey, const Tevra_Vector_3& xA, const Tevra_Vector_3& xB,
                                        const Tevra_Vector_3& xC, const Tevra_Vector_3& xNormal)
{
    // The point of the node's sphere that lies deepest along the normal; both tests below work
    // with it rather than with the centre.
    const Tevra_Vector_3 xLow = rxNode.m_xPosition - xNormal * NODE_RADIUS;
    // Depth of that point behind the plane: for a floor at y 0 and a low point at y -0.03 it is
    // 0.03. Negative means that the sphere is clear of the plane.
    const f32 fBehind = (xA - xLow).DotProduct(xNormal);
    if (fBehind < 0.0f)
        return;
    const Tevra_Vector_3 xMotion = rxNode.m_xPosition - rxNode.m_xPrevious;
    const f32 fLength = xMotion.Magnitude();
    // The ray may run to twice the length of the motion, counted from the previous position.
    const f32 fReach = 2.0f * fLength;
    // Without motion there is no direction to cast along, and the division below would be by zero.
    // The push-out test is not reached either.
    if (fReach == 0.0f)
        return;
    const Tevra_Vector_3 xDirection = xMotion * (1.0f / fLength);

    bool bFront = false;
    if (xDirection.DotProduct(xNormal) <= MOTION_RAY_FACING)
    {
        // Starts at the sphere's low point as it was before the move, so the hit marks where the
        // surface was first reached.
        const Tevra_Vector_3 xOrigin = rxNode.m_xPrevious - xNormal * NODE_RADIUS;
        const f32 fT = Tevra_LOS::RayIntersectsTriangle(xOrigin, xDirection, xA, xB, xC, bFront);
        // The direction has unit length, so fT is a distance. A hit counts on the front face,
        // ahead of the origin and within reach.
        if (fT != Tevra_LOS::NO_HIT && bFront && fT >= 0.0f && fT <= fReach)
        {
            // Puts the node over the hit point: a hit at (2, 0, 1) on a floor facing up gives (2,
            // 0.15002, 1).
            rxNode.m_xPosition = xOrigin + xDirection * fT + xNormal * MOTION_RAY_CLEARANCE;
            // The position has already been corrected, so the node stays out of the surface even
            // when no contact could be had.
            if (Tevra_Physics_Contact* pxContact = Tevra_Physics_Contact::AddContact(rxNode.m_pxContacts))
            {
                pxContact->m_xPoint = rxNode.m_xPosition;
                pxContact->m_uKey = uKey;
                // Starting with the full depth gives grip at once: the deeper the impact would
                // have gone, the further the node can be dragged before it slips.
                pxContact->m_fDeepest = fBehind;
            }
            // Leaves before the second test, which could open another contact with the same
            // triangle.
            return;
        }
    }
    // Casts from the low point out along the normal. Meeting the back face within the radius means
    // that this point is behind the triangle while the centre is not.
    const f32 fT = Tevra_LOS::RayIntersectsTriangle(xLow, xNormal, xA, xB, xC, bFront);
    if (fT != Tevra_LOS::NO_HIT && !bFront && fT >= 0.0f && fT <= NODE_RADIUS)
    {
        // The normal has unit length, so this moves the low point exactly onto the triangle.
        rxNode.m_xPosition += xNormal * fT;
        if (Tevra_Physics_Contact* pxContact = Tevra_Physics_Contact::AddContact(rxNode.m_pxContacts))
        {
            // Stored after the push, so ResolveContacts measures drift and depth from the resting
            // place.
            pxContact->m_xPoint = rxNode.m_xPosition;
            pxContact->m_uKey = uKey;
            pxContact->m_fDeepest = fBehind;
        }
    }
}

// ===============================================================================================================
// The body frame and the bone rebuild
// ===============================================================================================================
void Tevra_Physics_Ragdoll::GetFrameFromNodes(Tevra_Matrix& rxFrame) const
{
    // Without nodes there are no directions to build axes from.
    if (m_uNumberOfNodes == 0)
    {
        rxFrame.SetIdentity();
        return;
    }
    // The frame nodes work in pairs: 0 to 1 gives the first axis, 2 to 3 a rough second one.
    const Tevra_Vector_3 xA = Normalised(m_pxNodes[m_auFrameNodes[1]].m_xPosition - m_pxNodes[m_auFrameNodes[0]].m_xPosition);
    const Tevra_Vector_3 xB = Normalised(m_pxNodes[m_auFrameNodes[3]].m_xPosition - m_pxNodes[m_auFrameNodes[2]].m_xPosition);
    const Tevra_Vector_3 xC = Normalised(xA.CrossProduct(xB));
    // The rough second axis need not be square to the first. Rebuilding it from the third makes
    // all three perpendicular, so the result is a pure rotation.
    const Tevra_Vector_3 xB2 = Normalised(xC.CrossProduct(xA));
    rxFrame = Tevra_Matrix(xA.x, xB2.x, xC.x, xA.y, xB2.y, xC.y, xA.z, xB2.z, xC.z);
}

// -------------------------------------------------------------------------------------------------------------
// Tevra_Physics_Ragdoll::ReconstructBones
//   The root is turned by the body frame. A bone with a node and a child node turns so that its bind direction
//   towards the child points at the child's node; a bone that copies takes its source's rotation; any other keeps
//   its bind rotation relative to its parent.
// -------------------------------------------------------------------------------------------------------------
void Tevra_Physics_Ragdoll::ReconstructBones()
{
    // The skin and node 0 are read without a test here, so callers must have made sure of both.
    const Tevra_Hierarchy_Skin& rxSkin = *m_pxAnimation->GetSkin();
    const Tevra_Physics_Ragdoll_Description& rxDesc = *m_pxDescription;
    // Keeps a skin with more bones than the shared arrays hold from writing past them.
    const s32 iBones = std::min(rxSkin.NumberOfBones, TEVRA_MAX_NO_OF_BONES_PER_MODEL);
    Tevra_Matrix xFrame;
    GetFrameFromNodes(xFrame);
    s_axBoneRotation[0] = Times(xFrame, BindRotation(rxSkin, 0));
    s_axBonePosition[0] = m_pxNodes[0].m_xPosition;
    // The first pass lays the skeleton out in its bind pose, hung from the turned root. The second
    // pass takes its bind directions from this layout.
    for (s32 i = 1; i < iBones; ++i)
    {
        const s32 iParent = rxSkin.ParentBone[i];
        // The loop fills the arrays in rising order, so a parent with a higher index would still
        // hold values from an earlier rebuild.
        if (!TEVRA_VERIFY(0 <= iParent && iParent < i, "0 <= iParentBoneIdx && iParentBoneIdx < iBoneIdx"))
        {
            s_axBoneRotation[i] = s_axBoneRotation[0];
            s_axBonePosition[i] = s_axBonePosition[0];
            continue;
        }
        s_axBoneRotation[i] = Times(s_axBoneRotation[iParent], BindRotation(rxSkin, i));
        s_axBonePosition[i] = s_axBonePosition[iParent] + s_axBoneRotation[iParent].Transform(rxSkin.BoneRestPose[i].Position);
    }
    // The second pass changes rotations and leaves positions alone. A bone's own rotation is still
    // the one from the layout when its turn comes, which matches the layout direction in xBind.
    for (s32 i = 1; i < iBones; ++i)
    {
        const s32 iParent = rxSkin.ParentBone[i];
        if (iParent < 0 || iParent >= i)
            continue;
        const s32 iNode = rxDesc.GetNodeOfBone(i);
        const s32 iSource = rxDesc.GetCopySourceOfBone(i);
        // A source with a lower index already has its final rotation; one with a higher index
        // still has its layout rotation at this point.
        if (iNode < 0 && iSource >= 0 && iSource < iBones)
        {
            s_axBoneRotation[i] = s_axBoneRotation[iSource];
            continue;
        }
        const s32 iChildBone = iNode >= 0 ? rxDesc.m_pxNodes[iNode].m_uChildBone : 0;
        // Bone 0 stands for no child, so it is kept from being looked up as a node.
        const s32 iChildNode = iChildBone != 0 ? rxDesc.GetNodeOfBone(iChildBone) : -1;
        if (iChildNode >= 0 && iChildBone < iBones)
        {
            const Tevra_Vector_3 xBind = Normalised(s_axBonePosition[iChildBone] - s_axBonePosition[i]);
            const Tevra_Vector_3 xActual = Normalised(m_pxNodes[iChildNode].m_xPosition - m_pxNodes[iNode].m_xPosition);
            // The turn is found between world directions, so it goes on the left, after the bone's
            // own rotation.
            s_axBoneRotation[i] = Times(ToMatrix(ShortestArc(xBind, xActual)), s_axBoneRotation[i]);
            continue;
        }
        // Worked out again although the first pass did it: the parent may have been turned since,
        // and this bone has to follow.
        s_axBoneRotation[i] = Times(s_axBoneRotation[iParent], BindRotation(rxSkin, i));
    }
}

void Tevra_Physics_Ragdoll::UpdateNodeFrames()
{
    // Fills the shared arrays with the current rotations, which are read as parents below.
    ReconstructBones();
    const Tevra_Hierarchy_Skin& rxSkin = *m_pxAnimation->GetSkin();
    const s32 iBones = std::min(rxSkin.NumberOfBones, TEVRA_MAX_NO_OF_BONES_PER_MODEL);
    for (s32 k = 1; k < iBones; ++k)
    {
        const s32 iNode = m_pxDescription->GetNodeOfBone(k);
        const s32 iParent = rxSkin.ParentBone[k];
        // The frame a bone would have if it kept its bind rotation under its turned parent. Its
        // own rebuilt rotation would not do: that one already points at the child, so a joint
        // would show no bend.
        if (iNode >= 0 && 0 <= iParent && iParent < k)
            m_pxNodeFrames[iNode].m_xFrame = Times(s_axBoneRotation[iParent], BindRotation(rxSkin, k));
    }
}

// -------------------------------------------------------------------------------------------------------------
// Tevra_Physics_Ragdoll::ApplyJointLimits
//   The child's direction in its parent's frame as a turn from its bind direction; its y and z parts are clamped
//   to the joint's range and the nodes are moved a quarter of the way towards the clamped turn. Clamping can leave
//   x, y and z longer than a unit quaternion allows: the turn is then scaled back onto the unit sphere (w 0)
//   instead of taking the square root of a negative number.
// -------------------------------------------------------------------------------------------------------------
void Tevra_Physics_Ragdoll::ApplyJointLimits()
{
    if (!m_pxAnimation->GetSkin())
        return;
    // Frames are computed once per call. Shifts made by earlier joints in the loop below show in
    // the node positions but not in the frames.
    UpdateNodeFrames();
    const Tevra_Physics_Ragdoll_Description& rxDesc = *m_pxDescription;
    for (u32 u = 0; u < rxDesc.m_uNumJoints; ++u)
    {
        const Tevra_Physics_Ragdoll_Joint& rxJoint = rxDesc.m_pxJoints[u];
        // Initialise has refused joints whose bones lack a node, so both indices are valid.
        const s32 iParentNode = rxDesc.GetNodeOfBone(rxJoint.m_uParentBone);
        const s32 iChildNode = rxDesc.GetNodeOfBone(rxJoint.m_uChildBone);
        Node& rxParent = m_pxNodes[iParentNode];
        Node& rxChild = m_pxNodes[iChildNode];
        const Tevra_Matrix& rxFrame = m_pxNodeFrames[iParentNode].m_xFrame;
        const Tevra_Vector_3& rxBindOffset = m_pxNodeFrames[iChildNode].m_xBindOffset;
        // For a rotation the transpose is the inverse, so this brings the world direction into the
        // parent's frame.
        const Tevra_Vector_3 xLocal = rxFrame.TransformTransposed(rxChild.m_xPosition - rxParent.m_xPosition);
        // A zero vector has no direction to measure a turn from.
        if (xLocal.MagnitudeSquared() == 0.0f || rxBindOffset.MagnitudeSquared() == 0.0f)
            continue;
        Tevra_Quat xTurn = ShortestArc(Normalised(rxBindOffset), Normalised(xLocal));
        bool bClamped = false;
        // The limits apply to quaternion parts, which are sines of half the angle. A limit of 0.5
        // on a turn about z alone is sin 30 degrees, so it allows 60 degrees. The x part is not
        // limited.
        if (xTurn.y < rxJoint.m_fMinY)
            xTurn.y = rxJoint.m_fMinY, bClamped = true;
        else if (xTurn.y > rxJoint.m_fMaxY)
            xTurn.y = rxJoint.m_fMaxY, bClamped = true;
        if (xTurn.z < rxJoint.m_fMinZ)
            xTurn.z = rxJoint.m_fMinZ, bClamped = true;
        else if (xTurn.z > rxJoint.m_fMaxZ)
            xTurn.z = rxJoint.m_fMaxZ, bClamped = true;
        // A joint within its range moves nothing.
        if (!bClamped)
            continue;
        const f32 fVector = xTurn.x * xTurn.x + xTurn.y * xTurn.y + xTurn.z * xTurn.z;
        if (fVector <= 1.0f)
        {
            // Restores unit length after the clamp. A quarter turn about z has z 0.707; clamped to
            // 0.5, w becomes the root of 0.75, about 0.866.
            xTurn.w = std::sqrt(1.0f - fVector);
        }
        else
        {
            // For example x 0.8, y 0.6 and z 0.5 give 1.25; the scale is about 0.894 and z ends at
            // about 0.447.
            const f32 fScale = 1.0f / std::sqrt(fVector);
            xTurn = Tevra_Quat(xTurn.x * fScale, xTurn.y * fScale, xTurn.z * fScale, 0.0f);
        }
        // The goal lies at the length of the bind offset, not at the present distance, so the
        // shift also pulls the pair towards its bind length.
        const Tevra_Vector_3 xGoal = rxParent.m_xPosition + rxFrame.Transform(xTurn.Rotate(rxBindOffset));
        const Tevra_Vector_3 xShift = (rxChild.m_xPosition - xGoal) * 0.25f;
        // The goal moves along with the parent, so the two quarter shifts together halve the
        // error: 0.2 becomes 0.1. The passes in Step bring it down further.
        rxParent.m_xPosition += xShift;
        rxChild.m_xPosition -= xShift;
    }
}

// ===============================================================================================================
// Sleep
// ===============================================================================================================
void Tevra_Physics_Ragdoll::CheckSleep()
{
    // Two roads lead to sleep: hardly moving for over half a second, or having some node in
    // contact for over two. The second ends bodies that keep trembling on the ground.
    if (!TEVRA_VERIFY(!IsAsleep(), "Checking sleepiness of a sleeping ragdoll"))
        return;
    const f32 fStep = Tevra_Physics_System::GetStepLength();
    f32 fMovement = 0.0f;
    // Summed over all nodes and measured after the passes, so it is the motion that really
    // remains.
    for (u32 u = 0; u < m_uNumberOfNodes; ++u)
        fMovement += (m_pxNodes[u].m_xPosition - m_pxNodes[u].m_xPrevious).Magnitude();
    // Scaled by the step length, so the limit is a speed: with a step of 0.02 the nodes together
    // may move less than 0.005. One step above it starts the count again.
    if (fMovement < fStep * 0.25f)
        m_fStillTime += fStep;
    else
        m_fStillTime = 0.0f;
    if (m_fStillTime > 0.5f)
    {
        PutToSleep();
        return;
    }
    // One node in contact is enough, and one step without any contact resets the count. Step reads
    // this time to fade the body's motion.
    if (IsAnyNodeInContact())
        m_fContactTime += fStep;
    else
        m_fContactTime = 0.0f;
    if (m_fContactTime > 2.0f)
        PutToSleep();
}

void Tevra_Physics_Ragdoll::PutToSleep()
{
    // The pose must be written before the flag is set: once asleep, UpdateBoneMatrices just moves
    // the frame stamp on.
    UpdateBoneMatrices();
    m_bAsleep = true;
}

void Tevra_Physics_Ragdoll::Wake()
{
    m_bAsleep = false;
    // Both counts have to restart. A contact time left above 2 would send the body back to sleep
    // at the next CheckSleep and make the damping in Step negative.
    m_fStillTime = 0.0f;
    m_fContactTime = 0.0f;
}

// ===============================================================================================================
// Impulses
// ===============================================================================================================
void Tevra_Physics_Ragdoll::ApplyImpulse(const Tevra_Vector_3& xImpulse)
{
    if (m_uNumberOfNodes == 0)
        return;
    // Shared equally among the nodes. With a previous step of 0.02 and 10 nodes, an impulse of 5
    // gives each node 5 * 1 / 10 = 0.5.
    const Tevra_Vector_3 xShift =
        xImpulse * (Tevra_Physics_System::GetPreviousStepLength() * IMPULSE_SCALE / static_cast<f32>(m_uNumberOfNodes));
    for (u32 u = 0; u < m_uNumberOfNodes; ++u)
        m_pxNodes[u].m_xPrevious -= xShift;
    Wake();
}

void Tevra_Physics_Ragdoll::ApplyImpulseAtPoint(const Tevra_Vector_3& xPoint, const Tevra_Vector_3& xImpulse)
{
    if (m_uNumberOfNodes == 0)
        return;
    // The nearest node takes the whole impulse, undivided; the links pass the motion on to the
    // rest of the body.
    m_pxNodes[FindNearestNode(xPoint)].m_xPrevious -=
        xImpulse * (Tevra_Physics_System::GetPreviousStepLength() * IMPULSE_SCALE);
    Wake();
}

void Tevra_Physics_Ragdoll::ApplyImpulseToNeighbours(const Tevra_Vector_3& xPoint, const Tevra_Vector_3& xImpulse)
{
    if (m_uNumberOfNodes == 0)
        return;
    // The struck node itself gets nothing here: the impulse goes to the nodes linked to it, in
    // full to each.
    const s32 iNearest = static_cast<s32>(FindNearestNode(xPoint));
    const Tevra_Vector_3 xShift = xImpulse * (Tevra_Physics_System::GetPreviousStepLength() * IMPULSE_SCALE);
    const Tevra_Physics_Ragdoll_Description& rxDesc = *m_pxDescription;
    for (u32 u = 0; u < rxDesc.m_uNumLinks; ++u)
    {
        const s32 iA = rxDesc.GetNodeOfBone(rxDesc.m_pxLinks[u].m_uBoneA);
        const s32 iB = rxDesc.GetNodeOfBone(rxDesc.m_pxLinks[u].m_uBoneB);
        // A node that shares two links with the nearest one is shifted twice.
        if (iA == iNearest)
            m_pxNodes[iB].m_xPrevious -= xShift;
        else if (iB == iNearest)
            m_pxNodes[iA].m_xPrevious -= xShift;
    }
}

void Tevra_Physics_Ragdoll::RepelNodes(Tevra_Physics_Ragdoll& rxOther)
{
    for (u32 u = 0; u < m_uNumberOfNodes; ++u)
    {
        for (u32 v = 0; v < rxOther.m_uNumberOfNodes; ++v)
        {
            Tevra_Vector_3 xApart = m_pxNodes[u].m_xPosition - rxOther.m_pxNodes[v].m_xPosition;
            const f32 fDistance = xApart.Magnitude();
            // Nodes closer than 0.1 repel. At distance 0 there is no direction to push along,
            // which also leaves a node alone when compared with itself.
            if (fDistance >= 0.1f || fDistance == 0.0f)
                continue;
            // Scales the vector to five times the gap. At distance 0.08 the gap is 0.02, so each
            // node moves 0.1 and they end 0.28 apart. The overshoot drives the bodies apart in the
            // next step too, since the previous positions stay.
            xApart *= (0.1f - fDistance) * 5.0f / fDistance;
            m_pxNodes[u].m_xPosition += xApart;
            rxOther.m_pxNodes[v].m_xPosition -= xApart;
        }
    }
}

// ===============================================================================================================
// Questions
// ===============================================================================================================
void Tevra_Physics_Ragdoll::GetRootNodePosition(Tevra_Vector_3& rxPosition) const
{
    // Without nodes the caller's vector is left as it was.
    if (m_uNumberOfNodes > 0)
        rxPosition = m_pxNodes[0].m_xPosition;
}

bool Tevra_Physics_Ragdoll::GetNodePosition(u32 uIndex, Tevra_Vector_3& rxPosition) const
{
    if (!TEVRA_VERIFY(uIndex < m_uNumberOfNodes, "Node out of range"))
        return false;
    rxPosition = m_pxNodes[uIndex].m_xPosition;
    return true;
}

bool Tevra_Physics_Ragdoll::IsNodeInContact(u32 uIndex) const
{
    if (!TEVRA_VERIFY(uIndex < m_uNumberOfNodes, "Node out of range"))
        return false;
    return m_pxNodes[uIndex].m_pxContacts != nullptr;
}

u32 Tevra_Physics_Ragdoll::FindNearestNode(const Tevra_Vector_3& xPoint) const
{
    // Also the answer when there are no nodes, so callers test the node count before they use it
    // as an index.
    u32 uNearest = 0;
    f32 fNearest = Tevra_Maths::LargeFloat;
    for (u32 u = 0; u < m_uNumberOfNodes; ++u)
    {
        const f32 fDistance = (m_pxNodes[u].m_xPosition - xPoint).MagnitudeSquared();
        // Squared distances order the nodes the same way without a root. On a tie the lower index
        // stays.
        if (fDistance < fNearest)
        {
            fNearest = fDistance;
            uNearest = u;
        }
    }
    return uNearest;
}

// ===============================================================================================================
// Tevra_Physics_Ragdoll::UpdateBoneMatrices
//   A sleeping body's pose stays as it was written when it fell asleep; only the frame stamp moves on, so the
//   hierarchy system does not build an animated pose over it.
// ===============================================================================================================
void Tevra_Physics_Ragdoll::UpdateBoneMatrices()
{
    if (!m_pxAnimation)
        return;
    const s32 iFrame = static_cast<s32>(Tevra_Timers::GetFrameCount());
    if (m_bAsleep)
    {
        m_pxAnimation->SetLastPoseFrame(iFrame);
        return;
    }
    m_pxAnimation->AdvanceTime(-1.0f);
    const Tevra_Hierarchy_Skin* pxSkin = m_pxAnimation->GetSkin();
    Tevra_AnimTweenStorage& rxStorage = m_pxAnimation->GetTweenStorage();
    // Returns without a frame stamp, since no pose has been written.
    if (!pxSkin || m_uNumberOfNodes == 0 || !rxStorage.m_pxOutputPose)
        return;
    ReconstructBones();
    // The smallest of three sizes: the skin's bones, the shared arrays and the output pose.
    const s32 iBones = std::min({pxSkin->NumberOfBones, TEVRA_MAX_NO_OF_BONES_PER_MODEL, rxStorage.m_iNumberOfBones});
    // ReconstructBones leaves layout positions. Bones with a node now move to it, and the others
    // are hung from their parent's new position, which the rising order has already settled. Bone
    // 0 has had node 0's position since the rebuild.
    for (s32 i = 1; i < iBones; ++i)
    {
        const s32 iNode = m_pxDescription->GetNodeOfBone(i);
        const s32 iParent = pxSkin->ParentBone[i];
        if (iNode >= 0)
            s_axBonePosition[i] = m_pxNodes[iNode].m_xPosition;
        else if (0 <= iParent && iParent < i)
            s_axBonePosition[i] =
                s_axBonePosition[iParent] + s_axBoneRotation[iParent].Transform(pxSkin->BoneRestPose[i].Position);
    }
    for (s32 i = 0; i < iBones; ++i)
    {
        rxStorage.m_pxOutputPose[i].Position = s_axBonePosition[i];
        rxStorage.m_pxOutputPose[i].Rotation.FromMatrix(s_axBoneRotation[i]);
    }
    rxStorage.m_bPoseValid = true;
    // Has to go with the poses written above: read as relative to the parent, they would be
    // transformed a second time.
    rxStorage.m_bPositionDataInWorldspace = true;
    m_pxAnimation->SetLastPoseFrame(iFrame);
}
