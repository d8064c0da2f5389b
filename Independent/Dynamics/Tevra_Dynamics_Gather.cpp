// Collision polygon gathering and the box tests.
//
// Each query empties the one candidate array (2000 world-space triangles), sets the query box and lets each
// source add what lies in it: the level's modules (through the module tree, then each module's polygon tree), the
// static and external bodies listed for the query, the movers, and the other moving bodies. A source is given the
// room left and never writes more; when polygons are left out for lack of room, that is reported, since a body
// could then pass through what was left out.

#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamics_State.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Mesh/Tevra_CollisionFormat.h"
#include "Independent/Mesh/Tevra_CollisionMesh.h"
#include "Independent/World/Tevra_Module_System.h"

using namespace Tevra_DynamicsState;

namespace
{
// Written only when a pass of MovePoint hits, so after a miss it still holds the normal of an
// earlier hit. A hit on the second pass replaces the one from the first.
Tevra_Vector_3 s_xLastCastNormal;

u32 RoomLeft()
{
    // The result is unsigned and relies on the count never passing the capacity, so any code that
    // writes candidates must check this room, or pass it on as a limit, before adding to the
    // count.
    return Tevra_Dynamics_System::MAX_COLLISION_POLYGONS - s_uNumCollisionPolys;
}

u16 CurrentIgnoreMask()
{
    // The mask comes from whichever object was set last, so SetCurrentObject has to be called
    // before a gather, with null when the query belongs to no body.
    return s_pxCurrentObject ? s_pxCurrentObject->GetIgnoreMask() : Tevra_Dynamics_System::DEFAULT_IGNORE_MASK;
}

// One polygon of a level module, moved to the world by the module's offset; double-sided ones are written a
// second time facing the other way.
void AddLevelPolygon(const Tevra_CollisionMesh& rxMesh, u32 uPolygon, const Tevra_Vector_3& xOffset, u16 usMask)
{
    if (RoomLeft() == 0)
    {
        NoteCandidateOverflow();
        return;
    }
    const u16 usFlags = rxMesh.GetPolygonFlags(uPolygon);
    // One shared bit is enough to skip the polygon: flags 0110 against mask 0010 leave it out.
    if (usFlags & usMask)
        return;
    Tevra_Vector_3 axVertices[4];
    const u32 uCount = rxMesh.GetPolygonVertices(uPolygon, axVertices);
    if (uCount < 3)
        return;
    for (u32 u = 0; u < uCount; ++u)
        axVertices[u] += xOffset;
    const bool bDoubleSided = (usFlags & TEVRA_POLYFLAG_DOUBLE_SIDED) != 0;
    // One polygon can need up to four triangles; failed writes are only noted in the lambda, so
    // that the polygon raises a single report at the end.
    bool bLeftOut = false;
    auto Write = [&](const Tevra_Vector_3& xA, const Tevra_Vector_3& xB, const Tevra_Vector_3& xC,
                     const Tevra_Vector_3& xNormal) {
        if (RoomLeft() == 0)
        {
            bLeftOut = true;
            return;
        }
        s_pxCollisionPolysArray[s_uNumCollisionPolys++].SetWithNormal(xA, xB, xC, xNormal);
    };

    const Tevra_Vector_3 xNormal = rxMesh.GetPolygonNormal(uPolygon);
    Write(axVertices[0], axVertices[1], axVertices[2], xNormal);
    // The back copy passes the same vertices in the same order and negates only the normal, so
    // facing is given by the normal and not by the winding.
    if (bDoubleSided)
        Write(axVertices[0], axVertices[1], axVertices[2], xNormal * -1.0f);
    if (uCount == 4)
    {
        // A quad is split along its 0-2 diagonal, and the second half gets a normal of its own
        // because four vertices need not lie in one plane. For the square (0,0,0), (1,0,0),
        // (1,0,1), (0,0,1) the edges are (-1,0,0) and (-1,0,-1), and their cross product is
        // (0,-1,0), a floor.
        Tevra_Vector_3 xSecond = (axVertices[3] - axVertices[2]).CrossProduct(axVertices[0] - axVertices[2]);
        xSecond.Normalise();
        Write(axVertices[2], axVertices[3], axVertices[0], xSecond);
        if (bDoubleSided)
            Write(axVertices[2], axVertices[3], axVertices[0], xSecond * -1.0f);
    }
    if (bLeftOut)
        NoteCandidateOverflow();
}

void GatherEnvironmentWithMask(u16 usMask)
{
    struct Gathering
    {
        u16 usMask;
    } xGathering{usMask};
    // The callbacks capture nothing, so the mask travels through the user pointer, first in
    // Gathering and then in Module with the mesh and offset. Both are locals, so the callbacks
    // must run before these calls return.
    Tevra_Module_System::ForEachModuleInBox(
        s_xQueryBox,
        [](s32 iModule, void* pUser) {
            const u16 usModuleMask = static_cast<Gathering*>(pUser)->usMask;
            const Tevra_CollisionMesh* pxMesh = Tevra_Module_System::GetModule(iModule);
            if (!TEVRA_VERIFY(pxMesh, "Null collision mesh"))
                return;
            struct Module
            {
                const Tevra_CollisionMesh* pxMesh;
                Tevra_Vector_3 xOffset;
                u16 usMask;
            } xModule{pxMesh, Tevra_Module_System::GetModuleOffset(iModule), usModuleMask};
            Tevra_Module_System::QueryModuleTree(
                iModule, s_xQueryBox,
                [](u32 uPolygon, void* pModule) {
                    const Module& rxModule = *static_cast<const Module*>(pModule);
                    AddLevelPolygon(*rxModule.pxMesh, uPolygon, rxModule.xOffset, rxModule.usMask);
                },
                &xModule);
        },
        &xGathering);
}

// A body's polygons: its shape's own (a mesh, bit 8) or its shape's box, turned only while its box follows its
// orientation (bit 9).
void AddObjectPolygons(const Tevra_Dynamic_Object& rxBody)
{
    const Tevra_Collision_Object* pxShape = rxBody.GetCollisionObject();
    if (!pxShape)
        return;
    const u32 uRoom = RoomLeft();
    // The shape writes straight into the shared array from the first free slot, with uRoom as its
    // limit; the count is raised only afterwards, by the number reported as written.
    Tevra_CollisionPolygon* pxCursor = s_pxCollisionPolysArray + s_uNumCollisionPolys;
    const Tevra_Matrix* pxOrientation = rxBody.IsUsingRotatedBB() ? &rxBody.GetOrientation() : nullptr;
    u32 uWritten = 0;
    if (rxBody.HasFlag(Tevra_Dynamic_Object::FLAG_OWN_POLYGONS))
    {
        uWritten = pxShape->GetPolygons(uRoom, pxCursor, rxBody.GetPosition(), pxOrientation);
        // A full room alone does not prove a loss, so the mesh's polygon count, doubled, is
        // compared with it. A mesh of 600 that fills 1000 slots is reported, as 1200 is above
        // 1000; one of 500 that fills them exactly is not.
        if (uRoom == 0 || (uWritten == uRoom && pxShape->AsCollisionMesh() &&
                           pxShape->AsCollisionMesh()->GetNumberOfPolys() * 2 > uRoom))
            NoteCandidateOverflow();
    }
    else
    {
        uWritten = Tevra_Collision_Object::WriteBoxPolygons(pxShape->GetBox(), uRoom, pxCursor, rxBody.GetPosition(),
                                                            pxOrientation);
        // A box has a fixed number of triangles, so a smaller count is taken to mean that the room
        // ran out.
        if (uWritten < Tevra_Collision_Object::NUM_BOX_POLYGONS)
            NoteCandidateOverflow();
    }
    s_uNumCollisionPolys += uWritten;
}

// The 12 triangles of a body's shape box at its position, unturned (movers and moving bodies).
void AddBoxPolygons(const Tevra_Dynamic_Object& rxBody)
{
    const Tevra_Collision_Object* pxShape = rxBody.GetCollisionObject();
    if (!pxShape)
        return;
    // Passing no orientation agrees with the world boxes of movers and moving bodies, whose own
    // SetUseRotatedBB keeps the rotated flag off.
    Tevra_CollisionPolygon* pxCursor = s_pxCollisionPolysArray + s_uNumCollisionPolys;
    const u32 uWritten = Tevra_Collision_Object::WriteBoxPolygons(pxShape->GetBox(), RoomLeft(), pxCursor,
                                                                  rxBody.GetPosition(), nullptr);
    if (uWritten < Tevra_Collision_Object::NUM_BOX_POLYGONS)
        NoteCandidateOverflow();
    s_uNumCollisionPolys += uWritten;
}

void AddListPolygons(Tevra_Dynamic_Object* const* ppxList, u32 uCount)
{
    for (u32 u = 0; u < uCount; ++u)
    {
        const Tevra_Dynamic_Object* pxBody = ppxList[u];
        if (!TEVRA_VERIFY(pxBody, "Null obstacle pointer"))
            continue;
        // The query box only decides whether the body takes part; a body written as a box then
        // offers all its triangles, even those outside the query box.
        if (pxBody->GetWorldBox().Overlaps(s_xQueryBox))
            AddObjectPolygons(*pxBody);
    }
}

// The first contact of a point moving along d with the level polygons around its path; f = 1 for none.
f32 FirstPointContact(const Tevra_Vector_3& xPoint, const Tevra_Vector_3& xStep, Tevra_Vector_3& rxNormal)
{
    Tevra_BoundingBox xPath;
    xPath.AddPoint(xPoint);
    xPath.AddPoint(xPoint + xStep);
    // This replaces the shared candidates and query box, so whatever a caller gathered before a
    // point move is gone afterwards.
    Tevra_Dynamics_System::EmptyCandidates();
    s_xQueryBox = xPath;
    Tevra_Dynamics_System::GatherEnvironmentPolygons();
    f32 fBest = 1.0f;
    for (u32 u = 0; u < s_uNumCollisionPolys; ++u)
    {
        const Tevra_CollisionPolygon& rxPolygon = s_pxCollisionPolysArray[u];
        bool bFront = false;
        const f32 fT = Tevra_LOS::RayIntersectsTriangle(xPoint, xStep, rxPolygon.m_xA, rxPolygon.m_xB,
                                                        rxPolygon.m_xC, bFront);
        // Negative results are passed over. The strict comparison keeps the polygon gathered first
        // when two give the same fraction, and a contact at exactly 1 counts as none.
        if (fT >= 0.0f && fT < fBest)
        {
            fBest = fT;
            rxNormal = rxPolygon.m_xNormal;
        }
    }
    return fBest;
}

// The shared body of the two point movers: at most two passes, each moving the point to just before the first
// contact and turning the velocity by the bounce factor there.
bool MovePoint(Tevra_Vector_3& rxPoint, Tevra_Vector_3& rxVelocity, f32 fTime, f32 fVelocityFactor)
{
    Tevra_Vector_3 xStep = rxVelocity * fTime;
    bool bHit = false;
    for (u32 uPass = 0; uPass < 2; ++uPass)
    {
        Tevra_Vector_3 xNormal;
        f32 fFraction = FirstPointContact(rxPoint, xStep, xNormal);
        const bool bPassHit = fFraction < 1.0f;
        if (bPassHit)
        {
            bHit = true;
            s_xLastCastNormal = xNormal;
            // Stopping a hundredth of the step short keeps the point off the surface. A contact at
            // 0.005 gives a negative fraction, and the point then stays where it is for this pass.
            fFraction -= 0.01f;
            // A factor of 1 removes the part of the velocity along the normal and 2 reflects it:
            // (3,4,0) against the normal (0,-1,0) becomes (3,0,0) or (3,-4,0).
            rxVelocity -= xNormal * (rxVelocity.DotProduct(xNormal) * fVelocityFactor);
        }
        if (fFraction > 0.0f)
            rxPoint += xStep * fFraction;
        // A miss leaves the fraction at 1 and always ends here, before xNormal, which no contact
        // has filled, is used below. A hit late in the step ends here too.
        if (fFraction > 0.9f)
            break;
        // Taking out slightly more than the normal part makes the second pass slide along the
        // surface while drifting off it: step (1,1,0) against the normal (0,-1,0) becomes
        // (1,-0.01,0).
        xStep -= xNormal * (xStep.DotProduct(xNormal) * 1.01f);
    }
    return bHit;
}
} // namespace

void Tevra_DynamicsState::NoteCandidateOverflow()
{
    TEVRA_FAIL("Collision polygon array is full: polygons beyond 2000 are left out of this query.");
}

// ---------------------------------------------------------------------------------------------------------------
// The candidate array and the query's state
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Dynamics_System::EmptyCandidates()
{
    // Only the count goes back; the old triangles stay in the array beyond it. The refill counter
    // lets a caller that kept earlier candidates notice that they have been replaced.
    s_uNumCollisionPolys = 0;
    ++s_uCandidateRefills;
}

u32 Tevra_Dynamics_System::GetCandidateRefills()
{
    return s_uCandidateRefills;
}

void Tevra_Dynamics_System::SetQueryBox(const Tevra_BoundingBox& xBox)
{
    // Neither empties nor refills the candidates. A query built by hand calls EmptyCandidates,
    // sets this box, and then runs the gatherers, which read it as they append.
    s_xQueryBox = xBox;
}

const Tevra_BoundingBox& Tevra_Dynamics_System::GetQueryBox()
{
    return s_xQueryBox;
}

void Tevra_Dynamics_System::SetCurrentObject(Tevra_Dynamic_Object* pxBlock)
{
    s_pxCurrentObject = pxBlock;
}

Tevra_Dynamic_Object* Tevra_Dynamics_System::GetCurrentObject()
{
    return s_pxCurrentObject;
}

const Tevra_CollisionPolygon* Tevra_Dynamics_System::GetCandidates()
{
    return s_pxCollisionPolysArray;
}

u32 Tevra_Dynamics_System::GetCandidateCount()
{
    return s_uNumCollisionPolys;
}

// ---------------------------------------------------------------------------------------------------------------
// Gatherers
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_Dynamics_System::GatherEnvironmentPolygonsInBox(const Tevra_BoundingBox& xBox)
{
    // The array is emptied first, so the returned count covers level polygons alone. The box must
    // be set before the walk, which reads it from the shared state.
    EmptyCandidates();
    s_xQueryBox = xBox;
    GatherEnvironmentWithMask(CurrentIgnoreMask());
    return s_uNumCollisionPolys;
}

u32 Tevra_Dynamics_System::GatherEnvironmentPolygonsInBoxForExplosions(const Tevra_BoundingBox& xBox)
{
    EmptyCandidates();
    s_xQueryBox = xBox;
    // The fixed mask makes the result independent of the current object, unlike
    // GatherEnvironmentPolygonsInBox.
    GatherEnvironmentWithMask(EXPLOSION_IGNORE_MASK);
    return s_uNumCollisionPolys;
}

u32 Tevra_Dynamics_System::GatherEnvironmentPolygonsInBoxForDecals(const Tevra_BoundingBox& xBox)
{
    EmptyCandidates();
    s_xQueryBox = xBox;
    GatherEnvironmentWithMask(DECAL_IGNORE_MASK);
    return s_uNumCollisionPolys;
}

void Tevra_Dynamics_System::GatherEnvironmentPolygons()
{
    // Appends to the candidates already there and uses the query box already set, so that several
    // sources can fill one query.
    GatherEnvironmentWithMask(CurrentIgnoreMask());
}

void Tevra_Dynamics_System::GatherCollisionPolygons(const Tevra_Dynamic_Object* pxBlock)
{
    // The body is added without an overlap or filter test; choosing a fitting one is up to the
    // caller.
    if (pxBlock)
        AddObjectPolygons(*pxBlock);
}

void Tevra_Dynamics_System::GatherStaticListPolygons()
{
    AddListPolygons(s_apxStaticList, s_iNumberInStaticList);
}

void Tevra_Dynamics_System::GatherExternalListPolygons()
{
    AddListPolygons(s_apxExternalList, s_uNumberInExternalList);
}

void Tevra_Dynamics_System::GatherMoverPolygons()
{
    if (!s_pxMoverPool)
        return;
    s_pxMoverPool->ForEach([](s32, Tevra_DynamicBlock_Mover* pxMover) {
        if (pxMover->GetWorldBox().Overlaps(s_xQueryBox))
            AddBoxPolygons(*pxMover);
    });
}

void Tevra_Dynamics_System::GatherDynamicBodyPolygons(const Tevra_Dynamic_Object* pxMovingBody)
{
    if (!s_pxDynamicPool)
        return;
    s_pxDynamicPool->ForEach([&](s32, Tevra_DynamicBlock_Dynamic* pxOther) {
        if (PassesFilter(*pxOther, pxMovingBody) && pxOther->GetWorldBox().Overlaps(s_xQueryBox))
            AddBoxPolygons(*pxOther);
    });
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Dynamics_System::ClassifyBoxAgainstPolygon
// ---------------------------------------------------------------------------------------------------------------
s32 Tevra_Dynamics_System::ClassifyBoxAgainstPolygon(const Tevra_CollisionPolygon& xPolygon,
                                                     const Tevra_BoundingBox& xBox)
{
    const Tevra_Vector_3& xA = xPolygon.m_xA;
    const Tevra_Vector_3& xB = xPolygon.m_xB;
    const Tevra_Vector_3& xC = xPolygon.m_xC;
    // Returns 0 when all three vertices lie beyond the same face, 1 when a vertex is inside, and 2
    // when neither test settles it. A triangle with two vertices off the left and one off the top
    // is not rejected, since it may still cut the box. The comparisons are strict, so merely
    // touching a face does not rule it out.
    if ((xA.x < xBox.MinX && xB.x < xBox.MinX && xC.x < xBox.MinX) ||
        (xA.z < xBox.MinZ && xB.z < xBox.MinZ && xC.z < xBox.MinZ) ||
        (xA.y < xBox.MinY && xB.y < xBox.MinY && xC.y < xBox.MinY) ||
        (xA.x > xBox.MaxX && xB.x > xBox.MaxX && xC.x > xBox.MaxX) ||
        (xA.z > xBox.MaxZ && xB.z > xBox.MaxZ && xC.z > xBox.MaxZ) ||
        (xA.y > xBox.MaxY && xB.y > xBox.MaxY && xC.y > xBox.MaxY))
        return 0;
    if (xBox.ContainsPoint(xA) || xBox.ContainsPoint(xB) || xBox.ContainsPoint(xC))
        return 1;
    return 2;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Dynamics_System::BoxIntersectsPolygon
//   An edge of the triangle crossing a face of the box, or else the box's diagonal (the one that runs against
//   the triangle's normal) crossing the triangle.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Dynamics_System::BoxIntersectsPolygon(const Tevra_CollisionPolygon& xPolygon, const Tevra_BoundingBox& xBox)
{
    // The pairs give the edges C to A, B to C and A to B. A triangle wholly inside the box crosses
    // no face and the diagonal may miss it, so ClassifyBoxAgainstPolygon has to be asked first, as
    // BoxIntersectsCandidates does.
    const Tevra_Vector_3* apxStart[3] = {&xPolygon.m_xC, &xPolygon.m_xB, &xPolygon.m_xA};
    const Tevra_Vector_3* apxEnd[3] = {&xPolygon.m_xA, &xPolygon.m_xC, &xPolygon.m_xB};
    // The order of the axes affects only how soon a crossing is found, not the answer.
    static constexpr u32 s_auAxisOrder[3] = {1, 0, 2};
    for (u32 e = 0; e < 3; ++e)
    {
        const Tevra_Vector_3& xStart = *apxStart[e];
        const Tevra_Vector_3 xEdge = *apxEnd[e] - xStart;
        for (u32 uAxis : s_auAxisOrder)
        {
            const f32 fExtent = Tevra_GetAxis(xEdge, uAxis);
            // An edge parallel to these two faces cannot cross them, and skipping it avoids a
            // division by zero.
            if (fExtent == 0.0f)
                continue;
            const f32 afPlanes[2] = {xBox.GetMin(uAxis), xBox.GetMax(uAxis)};
            for (f32 fPlane : afPlanes)
            {
                // The place along the edge where it meets the face's plane: from y = -1 to y = 3,
                // the plane y = 1 is met at 2 / 4 = 0.5. Below 0 or above 1 the meeting lies past
                // the edge's ends.
                const f32 fT = (fPlane - Tevra_GetAxis(xStart, uAxis)) / fExtent;
                if (fT < 0.0f || fT > 1.0f)
                    continue;
                const Tevra_Vector_3 xPoint = xStart + xEdge * fT;
                bool bInside = true;
                for (u32 uOther = 0; uOther < 3 && bInside; ++uOther)
                {
                    // The point was computed to lie on this axis's plane; testing that axis as
                    // well could reject it through rounding alone.
                    if (uOther == uAxis)
                        continue;
                    const f32 fP = Tevra_GetAxis(xPoint, uOther);
                    bInside = fP >= xBox.GetMin(uOther) && fP <= xBox.GetMax(uOther);
                }
                if (bInside)
                    return true;
            }
        }
    }

    f32 afStart[3];
    f32 afEnd[3];
    for (u32 u = 0; u < 3; ++u)
    {
        // With no edge crossing, the triangle can still cut right through the box. The corners are
        // chosen so that the diagonal spans the box's full depth along the normal, and so meets
        // any plane that cuts the box. For the normal (0,-1,0) it runs from the all-maximum corner
        // to the all-minimum one.
        const bool bPositive = Tevra_GetAxis(xPolygon.m_xNormal, u) > 0.0f;
        afStart[u] = bPositive ? xBox.GetMin(u) : xBox.GetMax(u);
        afEnd[u] = bPositive ? xBox.GetMax(u) : xBox.GetMin(u);
    }
    const Tevra_Vector_3 xStart(afStart[0], afStart[1], afStart[2]);
    const Tevra_Vector_3 xDiagonal = Tevra_Vector_3(afEnd[0], afEnd[1], afEnd[2]) - xStart;
    bool bFront = false;
    const f32 fT =
        Tevra_LOS::RayIntersectsTriangle(xStart, xDiagonal, xPolygon.m_xA, xPolygon.m_xB, xPolygon.m_xC, bFront);
    return fT >= 0.0f && fT <= 1.0f;
}

bool Tevra_Dynamics_System::BoxIntersectsCandidates(const Tevra_BoundingBox& xBox)
{
    // Nothing is gathered here, so the candidates must already cover xBox; with an empty array the
    // answer is false.
    for (u32 u = 0; u < s_uNumCollisionPolys; ++u)
    {
        const s32 iClass = ClassifyBoxAgainstPolygon(s_pxCollisionPolysArray[u], xBox);
        if (iClass == 1 || (iClass == 2 && BoxIntersectsPolygon(s_pxCollisionPolysArray[u], xBox)))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// Point movers
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Dynamics_System::MovePointWithBounce(Tevra_Vector_3& rxPoint, Tevra_Vector_3& rxVelocity, f32 fTime,
                                                f32 fBounce)
{
    if (!IsInitialised())
        return;
    // The test is for exact equality, so LargeFloat itself must be passed to ask for the frame
    // time.
    if (fTime == Tevra_Maths::LargeFloat)
        fTime = Tevra_Timers::GetGameFrameTime();
    // The extra 0.01 leaves the velocity pointing slightly away from the surface even without
    // bounce: an inward speed of 10 becomes an outward 0.1.
    MovePoint(rxPoint, rxVelocity, fTime, fBounce + 1.01f);
}

bool Tevra_Dynamics_System::CastVelocityAgainstEnvironment(Tevra_Vector_3& rxPoint, Tevra_Vector_3& rxVelocity,
                                                           f32 fBounce)
{
    if (!IsInitialised())
        return false;
    // Here the factor is exactly one more than the bounce, so a bounce of 0 leaves the velocity
    // parallel to the surface.
    return MovePoint(rxPoint, rxVelocity, Tevra_Timers::GetGameFrameTime(), fBounce + 1.0f);
}

const Tevra_Vector_3& Tevra_Dynamics_System::GetLastCastNormal()
{
    return s_xLastCastNormal;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Dynamics_System::FindFirstDynamicBody
//   Swept boxes by the slab method; the answer is pulled back 0.1 along the path so the body stops short.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Dynamics_System::FindFirstDynamicBody(const Tevra_Dynamic_Object* pxBlock, f32& rfFraction,
                                                 Tevra_Vector_3& rxNormal)
{
    if (!pxBlock || !s_pxDynamicPool)
        return false;
    const Tevra_BoundingBox& xBox = pxBlock->GetWorldBox();
    const Tevra_Vector_3 xMove = pxBlock->GetDisplacement();
    bool bFound = false;
    // The fraction is both input and output: only a body met sooner than the value passed in
    // counts, and when false is returned neither output has been touched.
    f32 fBest = rfFraction;
    const Tevra_Dynamic_Object* pxBest = nullptr;
    s_pxDynamicPool->ForEach([&](s32, Tevra_DynamicBlock_Dynamic* pxOther) {
        if (!PassesFilter(*pxOther, pxBlock))
            return;
        const Tevra_BoundingBox& xOther = pxOther->GetWorldBox();
        f32 fEntry = 0.0f;
        if (xBox.Overlaps(xOther))
        {
            // Bodies that already overlap may move apart or sideways, as they could otherwise
            // never separate. Moving closer keeps fEntry at 0, which blocks the move at once.
            if ((xOther.GetCentre() - xBox.GetCentre()).DotProduct(xMove) <= 0.0f)
                return;
        }
        else
        {
            f32 fExit = Tevra_Maths::LargeFloat;
            fEntry = -Tevra_Maths::LargeFloat;
            for (u32 u = 0; u < 3; ++u)
            {
                const f32 fD = Tevra_GetAxis(xMove, u);
                // fNear is the travel needed to touch on this axis and fFar the travel needed to
                // clear it. A box from 0 to 1 moving +4 towards one from 3 to 4 has 2 and 4, so it
                // enters at 0.5 and leaves at 1.
                const f32 fNear = fD >= 0.0f ? xOther.GetMin(u) - xBox.GetMax(u) : xOther.GetMax(u) - xBox.GetMin(u);
                const f32 fFar = fD >= 0.0f ? xOther.GetMax(u) - xBox.GetMin(u) : xOther.GetMin(u) - xBox.GetMax(u);
                if (fD == 0.0f)
                {
                    // Without motion on this axis a gap never closes, so the boxes cannot meet; if
                    // there is no gap, the axis sets no limit and is skipped before the division.
                    if (xBox.GetMax(u) < xOther.GetMin(u) || xBox.GetMin(u) > xOther.GetMax(u))
                        return;
                    continue;
                }
                const f32 fIn = fNear / fD;
                const f32 fOut = fFar / fD;
                // The boxes meet only while they overlap on all axes at once, hence the latest
                // entry and the earliest exit.
                fEntry = fIn > fEntry ? fIn : fEntry;
                fExit = fOut < fExit ? fOut : fExit;
            }
            // An entry after the exit means the boxes pass each other by, and a negative entry
            // means the other box is not ahead. A move of zero length leaves fEntry at -LargeFloat
            // and is dropped here too.
            if (fEntry > fExit || fEntry > fBest || fEntry < 0.0f)
                return;
        }
        if (fEntry < fBest)
        {
            fBest = fEntry;
            pxBest = pxOther;
            bFound = true;
        }
    });
    if (!bFound)
        return false;

    const f32 fLength = xMove.Magnitude();
    // A distance of 0.1 is turned into a fraction of the move: a move of 2 that meets a body at
    // 0.5 is cut to 0.45. Moves of 0.1 or less are stopped outright, which also avoids dividing by
    // zero.
    f32 fTime = fLength <= 0.1f ? 0.0f : fBest - 0.1f / fLength;
    fTime = fTime < 0.0f ? 0.0f : fTime;
    if (!(fTime < rfFraction))
        return false;
    rfFraction = fTime;
    // The face met: the axis of the largest gap between the boxes, against the motion.
    const Tevra_BoundingBox& xOther = pxBest->GetWorldBox();
    f32 afGap[3];
    for (u32 u = 0; u < 3; ++u)
    {
        // A positive gap means separation on the axis and a negative one overlap. Gaps of 2, -1
        // and -0.5 choose x; for boxes that already overlap, the largest gap is the axis of least
        // overlap.
        const f32 fLow = xOther.GetMin(u) - xBox.GetMax(u);
        const f32 fHigh = xBox.GetMin(u) - xOther.GetMax(u);
        afGap[u] = fLow > fHigh ? fLow : fHigh;
    }
    u32 uAxis = 0;
    // The strict comparisons settle equal gaps in favour of the lower axis, x before y before z.
    if (afGap[1] > afGap[uAxis])
        uAxis = 1;
    if (afGap[2] > afGap[uAxis])
        uAxis = 2;
    f32 afNormal[3] = {0.0f, 0.0f, 0.0f};
    // Moving towards +x gives (-1,0,0); a negative or zero move on the chosen axis gives +1.
    afNormal[uAxis] = Tevra_GetAxis(xMove, uAxis) > 0.0f ? -1.0f : 1.0f;
    rxNormal = Tevra_Vector_3(afNormal[0], afNormal[1], afNormal[2]);
    return true;
}
