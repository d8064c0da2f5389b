// The swept movement of one moving body, and the placement questions.
//
// A sweep moves the body's world box along its displacement in passes (at most 10 a frame). Each pass gathers the
// polygons around the box's path, advances the box to its first contact within one step length (found by
// bisection to 0.0016 of distance), then either steps up a small ledge or slides: the displacement loses its
// component along the contact normal (1.01 times it, so the box leaves the plane rather than grazing it), and the
// velocity loses it too, or reflects it for a bouncing body. A walking body (bit 6) is lifted 0.02 before it moves
// and dropped 0.0201 after, so that it keeps to the ground over small bumps and down slopes.

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamics_State.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"

#include <cmath>

using namespace Tevra_DynamicsState;

namespace
{
// The object lists are filled once per sweep, before the 0.02 lift and the 0.0201 drop, so this
// margin has to take in the small moves that the displacement itself does not show.
constexpr f32 SWEEP_LIST_MARGIN = 0.2f;
constexpr f32 GROUND_LIFT = 0.02f;
// Slightly more than the lift, so that a body lifted off a floor reaches that floor again on the
// drop: 0.02 up and 0.0201 down leaves 0.0001 to press into contact.
constexpr f32 GROUND_DROP = 0.0201f;
constexpr f32 GROUND_QUERY_MARGIN = 0.1f;
constexpr f32 STEP_REACH = 0.1f;
constexpr f32 STEP_EXTRA_LIFT = 0.05f;
// The y axis points down, so a floor's normal has a negative y. A normal below -0.458 belongs to a
// surface tilted less than about 63 degrees and counts as ground.
constexpr f32 GROUND_NORMAL_Y = -0.458f;
// A normal below -0.707 means a tilt under 45 degrees. MoveObject uses the same limit from the
// other side to tell what may count as a wall.
constexpr f32 FLAT_NORMAL_Y = -0.707f;

// The box grown along the displacement (each axis on the side it points to).
Tevra_BoundingBox ExtendAlong(const Tevra_BoundingBox& xBox, const Tevra_Vector_3& xDisplacement)
{
    // The box keeps its starting extent and grows on one side per axis, so it covers both ends of
    // the move: X from 0 to 1 with a displacement of -0.3 becomes -0.3 to 1. A zero component
    // leaves its axis unchanged.
    Tevra_BoundingBox xResult = xBox;
    for (u32 u = 0; u < 3; ++u)
    {
        const f32 fD = Tevra_GetAxis(xDisplacement, u);
        if (fD > 0.0f)
            xResult.Max(u) += fD;
        else
            xResult.Min(u) += fD;
    }
    return xResult;
}

Tevra_BoundingBox Grow(const Tevra_BoundingBox& xBox, f32 fMargin)
{
    return Tevra_BoundingBox(xBox.MinX - fMargin, xBox.MaxX + fMargin, xBox.MinY - fMargin, xBox.MaxY + fMargin,
                             xBox.MinZ - fMargin, xBox.MaxZ + fMargin);
}

// The sweep loops run until the remaining length is exactly 0. Without this cut-off, the tiny
// remainder left by a slide would use up further passes on movement too small to matter.
f32 ZeroBelowTolerance(f32 fLength)
{
    return fLength <= Tevra_Dynamics_System::CONTACT_TOLERANCE ? 0.0f : fLength;
}

// The body's box moved by a fraction of its displacement against the candidates; the touching polygons are
// kept in the interference array. Returns how many touch.
u32 TestAt(const Tevra_DynamicBlock_Dynamic& rxBody, f32 fFraction)
{
    // Works on a copy of the box, so the body itself stays where it is. Each call discards the
    // previous contacts, and the code that picks the contact plane therefore sees the result of
    // the last call made.
    Tevra_BoundingBox xBox = rxBody.GetWorldBox();
    xBox.Translate(rxBody.GetDisplacement() * fFraction);
    s_uNumInterferencePolygons = 0;
    for (u32 u = 0; u < s_uNumCollisionPolys; ++u)
    {
        const Tevra_CollisionPolygon& rxPolygon = s_pxCollisionPolysArray[u];
        const s32 iClass = Tevra_Dynamics_System::ClassifyBoxAgainstPolygon(rxPolygon, xBox);
        // Class 0 is a miss and class 1 is taken as touching at once; class 2 is undecided and
        // needs the exact box test.
        if (iClass == 0 || (iClass == 2 && !Tevra_Dynamics_System::BoxIntersectsPolygon(rxPolygon, xBox)))
            continue;
        // The polygon is copied, so refilling the candidate array later, as StepUp does, does not
        // disturb the contacts held here.
        s_pxInterferencePolygons[s_uNumInterferencePolygons++] = rxPolygon;
        // Checked right after the write, so the array cannot overrun. Once it is full, further
        // touching polygons go unrecorded and the returned count stops at the maximum.
        if (s_uNumInterferencePolygons == Tevra_Dynamics_System::MAX_INTERFERENCE_POLYGONS)
            break;
    }
    return s_uNumInterferencePolygons;
}

// Moves the body by a fraction of its displacement; the rest of the displacement remains.
void Advance(Tevra_DynamicBlock_Dynamic& rxBody, f32 fFraction)
{
    if (fFraction == 0.0f)
        return;
    const Tevra_Vector_3 xDisplacement = rxBody.GetDisplacement();
    rxBody.SetPosition(rxBody.GetPosition() + xDisplacement * fFraction);
    // Fractions are relative to the current displacement, so it has to shrink with the move. A
    // displacement of 0.4 advanced by 0.25 moves the body 0.1 and leaves 0.3, and a fraction of 1
    // leaves nothing.
    rxBody.SetDisplacement(xDisplacement * (1.0f - fFraction));
}

// Lifts the body by the step height and 0.1 forward when nothing is in the way there.
bool StepUp(Tevra_DynamicBlock_Dynamic& rxBody)
{
    // The caller sets s_xSweepDirection and s_fStepHeight and fills the object lists beforehand.
    // Up is negative y, hence the minus sign, and a zeroed direction turns the step into a
    // straight lift.
    const Tevra_Vector_3 xOffset(s_xSweepDirection.x * STEP_REACH, -s_fStepHeight, s_xSweepDirection.z * STEP_REACH);
    Tevra_BoundingBox xTest = rxBody.GetWorldBox();
    xTest.Translate(xOffset);
    s_xQueryBox = xTest;
    // This replaces the candidates and the query box of the pass in progress, so a caller that
    // goes on sweeping from the new position has to gather again.
    Tevra_Dynamics_System::EmptyCandidates();
    Tevra_Dynamics_System::GatherEnvironmentPolygons();
    Tevra_Dynamics_System::GatherStaticListPolygons();
    Tevra_Dynamics_System::GatherExternalListPolygons();
    Tevra_Dynamics_System::GatherMoverPolygons();
    if (Tevra_Dynamics_System::BoxIntersectsCandidates(xTest) || IsBoxBlockedByMovingBodies(rxBody, xTest))
        return false;
    // Only the position changes. The displacement is kept whole, so the body still has its forward
    // movement to make from the raised position.
    rxBody.SetPosition(rxBody.GetPosition() + xOffset);
    return true;
}

// The box's corner or edge that leads along the direction (its centre on an axis the direction does not use).
Tevra_Vector_3 LeadingPoint(const Tevra_BoundingBox& xBox, const Tevra_Vector_3& xDirection)
{
    f32 afPoint[3];
    for (u32 u = 0; u < 3; ++u)
    {
        const f32 fD = Tevra_GetAxis(xDirection, u);
        const f32 fCentre = (xBox.GetMin(u) + xBox.GetMax(u)) * 0.5f;
        // Motion along a single axis gives the centre of the leading face, along two axes the
        // middle of an edge, and along three a corner.
        afPoint[u] = fD > 0.0f ? xBox.GetMax(u) : (fD < 0.0f ? xBox.GetMin(u) : fCentre);
    }
    return Tevra_Vector_3(afPoint[0], afPoint[1], afPoint[2]);
}

// The core of the placement tests: no mover or moving body overlaps the body, and no polygon of the level, the
// static, external or mover bodies touches it.
bool PlacementCheck(const Tevra_Dynamic_Object& rxBody)
{
    // Moving bodies are tested before the object lists are filled, so this early return has no
    // lists to empty.
    if (IsBoxBlockedByMovingBodies(rxBody, rxBody.GetWorldBox()))
        return false;
    const Tevra_BoundingBox xBox = rxBody.GetWorldBox();
    s_xQueryBox = xBox;
    Tevra_Dynamics_System::FillObjectLists(&rxBody, xBox);
    Tevra_Dynamics_System::EmptyCandidates();
    Tevra_Dynamics_System::GatherEnvironmentPolygons();
    Tevra_Dynamics_System::GatherStaticListPolygons();
    Tevra_Dynamics_System::GatherExternalListPolygons();
    Tevra_Dynamics_System::GatherMoverPolygons();
    const bool bFree = !Tevra_Dynamics_System::BoxIntersectsCandidates(xBox);
    // The result is already in bFree, so the lists can be emptied here; they are shared by all
    // queries and must not carry this body's neighbours into the next one.
    Tevra_Dynamics_System::EmptyObjectLists();
    return bFree;
}

// The level and static polygons that touch the box.
bool IsBoxFreeOfLevel(const Tevra_BoundingBox& xBox)
{
    // Returns true when nothing touches the box. No body is passed in, and external and mover
    // bodies are not gathered, so they do not make a place count as occupied.
    Tevra_Dynamics_System::FillObjectLists(nullptr, xBox);
    Tevra_Dynamics_System::EmptyCandidates();
    s_xQueryBox = xBox;
    Tevra_Dynamics_System::GatherEnvironmentPolygons();
    Tevra_Dynamics_System::GatherStaticListPolygons();
    const bool bFree = !Tevra_Dynamics_System::BoxIntersectsCandidates(xBox);
    Tevra_Dynamics_System::EmptyObjectLists();
    return bFree;
}

Tevra_BoundingBox ShapeBoxAt(const Tevra_BoundingBox& xLocal, const Tevra_Vector_3& xPoint)
{
    // The local box is relative to the point. A box with Y from -2 to 0 placed at y = 5 spans 3 to
    // 5, so the point lies at its bottom.
    Tevra_BoundingBox xBox = xLocal;
    xBox.Translate(xPoint);
    return xBox;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Gathering for a moving body's pass
// ---------------------------------------------------------------------------------------------------------------
void Tevra_DynamicsState::GatherForMovingBody(const Tevra_Dynamic_Object& rxBody)
{
    Tevra_Dynamics_System::EmptyCandidates();
    // An installed hook replaces every built-in source below, including the choice made by
    // FLAG_IGNORE_DYNAMIC, so it has to supply whatever the body should collide with.
    if (s_pfnGatherCandidatesHook)
    {
        s_uNumCollisionPolys =
            s_pfnGatherCandidatesHook(&rxBody, s_xQueryBox, s_pxCollisionPolysArray,
                                      Tevra_Dynamics_System::MAX_COLLISION_POLYGONS);
        // The count comes from outside and becomes the loop bound in TestAt, so a larger value
        // would make that loop read past the end of the array.
        if (s_uNumCollisionPolys > Tevra_Dynamics_System::MAX_COLLISION_POLYGONS)
            s_uNumCollisionPolys = Tevra_Dynamics_System::MAX_COLLISION_POLYGONS;
        return;
    }
    Tevra_Dynamics_System::GatherEnvironmentPolygons();
    Tevra_Dynamics_System::GatherStaticListPolygons();
    Tevra_Dynamics_System::GatherMoverPolygons();
    // A body with this flag still collides with the level, static bodies and movers; only external
    // and dynamic bodies are left out.
    if (!rxBody.HasFlag(Tevra_Dynamic_Object::FLAG_IGNORE_DYNAMIC))
    {
        Tevra_Dynamics_System::GatherExternalListPolygons();
        Tevra_Dynamics_System::GatherDynamicBodyPolygons(&rxBody);
    }
}

void Tevra_DynamicsState::GatherFixedPolygons(const Tevra_Dynamic_Object* pxBody, const Tevra_BoundingBox& xBox)
{
    // The current object is saved and put back, so that a call made while another body is being
    // handled leaves that body current afterwards.
    Tevra_Dynamic_Object* pxPrevious = s_pxCurrentObject;
    s_pxCurrentObject = const_cast<Tevra_Dynamic_Object*>(pxBody);
    Tevra_Dynamics_System::FillObjectLists(pxBody, xBox);
    Tevra_Dynamics_System::EmptyCandidates();
    s_xQueryBox = xBox;
    Tevra_Dynamics_System::GatherEnvironmentPolygons();
    Tevra_Dynamics_System::GatherStaticListPolygons();
    Tevra_Dynamics_System::GatherExternalListPolygons();
    // The object lists are released but the candidates stay filled, since they are the result the
    // caller reads. They last until the next query empties them.
    Tevra_Dynamics_System::EmptyObjectLists();
    s_pxCurrentObject = pxPrevious;
}

// ---------------------------------------------------------------------------------------------------------------
// The per-frame step of one moving body
//   A body standing still on the ground comes to rest: it is not swept at all while there is no room 0.03 below it
//   and it barely moves.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_DynamicsState::PerObjectStep(Tevra_DynamicBlock_Dynamic& rxBody, f32 fTimeStep)
{
    // An excluded body gains no gravity either, so it does not build up falling speed while it is
    // out of the simulation.
    if (rxBody.IsExcluded())
        return;
    Tevra_Vector_3 xVelocity = rxBody.GetVelocity();
    if (rxBody.HasFlag(Tevra_Dynamic_Object::FLAG_GRAVITY))
        xVelocity.y += Tevra_Dynamics_System::GetGravity() * fTimeStep;
    rxBody.SetVelocity(xVelocity);

    const Tevra_Vector_3 xDrive = rxBody.GetDriveVelocity();
    // The flags tested here were left by an earlier sweep. A body pushing against a wall does not
    // qualify for rest and goes on being swept.
    const bool bResting = rxBody.HasFlag(Tevra_Dynamic_Object::FLAG_ON_GROUND) &&
                          !rxBody.HasFlag(Tevra_Dynamic_Object::FLAG_PUSHING_WALL);
    // The drive limit is on the squared speed, so it means about 0.03. Negative y is up: a body
    // with an upward velocity, such as -5, fails the last test and is swept as usual.
    if (bResting && xDrive.x * xDrive.x + xDrive.z * xDrive.z < 0.001f && xVelocity.y > -0.0001f)
    {
        // Stays false for a body without a shape, which is then treated as supported.
        bool bRoomBelow = false;
        if (Tevra_Collision_Object* pxShape = rxBody.GetCollisionObject())
        {
            s_pxCurrentObject = &rxBody;
            // The probe sits 0.03 lower, as y grows downwards. Passing the body's own ID as the
            // linked ID makes the filter skip the body, which would otherwise block its own probe.
            bRoomBelow = Tevra_Dynamics_System::CanPlaceCollisionObjectAt(
                rxBody.GetPosition() + Tevra_Vector_3(0.0f, 0.03f, 0.0f), pxShape, rxBody.GetID());
            s_pxCurrentObject = nullptr;
        }
        if (!bRoomBelow)
        {
            // Removes the gravity added above, which would otherwise build up frame after frame
            // while the body stands.
            xVelocity.y = 0.0f;
            rxBody.SetVelocity(xVelocity);
            // The squared limit means a speed below 0.1. A body sliding faster than that carries
            // on to the sweep with its vertical velocity cleared.
            if (xVelocity.MagnitudeSquared() < 0.01f)
            {
                rxBody.SetFlag(Tevra_Dynamic_Object::FLAG_STEPPED_UP, false);
                rxBody.SetVelocity(Tevra_Vector_3());
                rxBody.SetDriveVelocity(Tevra_Vector_3());
                // Returning before Sweep leaves the ground flag set, and that flag is what lets
                // the body qualify for rest again next frame.
                return;
            }
        }
    }
    // The displacement is set afresh each frame, so any distance a previous sweep could not cover
    // is dropped, not carried over.
    rxBody.SetDisplacement((rxBody.GetVelocity() + rxBody.GetDriveVelocity()) * fTimeStep);
    Sweep(rxBody);
}

// ---------------------------------------------------------------------------------------------------------------
// The sweep
// ---------------------------------------------------------------------------------------------------------------
void Tevra_DynamicsState::Sweep(Tevra_DynamicBlock_Dynamic& rxBody)
{
    s_pxCurrentObject = &rxBody;
    // Taken before the lift below, so the landing test at the end compares the net vertical
    // movement of the whole frame.
    const f32 fStartY = rxBody.GetPosition().y;

    Tevra_BoundingBox xListBox = Grow(ExtendAlong(rxBody.GetWorldBox(), rxBody.GetDisplacement()), SWEEP_LIST_MARGIN);
    Tevra_Dynamics_System::FillObjectLists(&rxBody, xListBox);

    const bool bStepsUp = rxBody.HasFlag(Tevra_Dynamic_Object::FLAG_STEP_UP);
    if (bStepsUp)
    {
        // With no direction, StepUp lifts straight up. Its result is ignored: under a low ceiling
        // the body stays where it is and the passes still run.
        s_xSweepDirection.Zero();
        s_fStepHeight = GROUND_LIFT;
        StepUp(rxBody);
    }

    // Read before the flags are cleared, as it is the only record of last frame's ground contact.
    // The contacts of this frame then set the cleared flags again.
    const bool bWasOnGround = rxBody.HasFlag(Tevra_Dynamic_Object::FLAG_ON_GROUND);
    rxBody.SetFlag(Tevra_Dynamic_Object::FLAG_TOUCHED | Tevra_Dynamic_Object::FLAG_ON_GROUND |
                       Tevra_Dynamic_Object::FLAG_FLAT_GROUND | Tevra_Dynamic_Object::FLAG_PUSHING_WALL |
                       Tevra_Dynamic_Object::FLAG_STEPPED_UP,
                   false);
    rxBody.SetFlag(Tevra_Dynamic_Object::FLAG_WAS_ON_GROUND, bWasOnGround);

    rxBody.SetRemainingLength(rxBody.GetDisplacement().Magnitude());
    rxBody.SetLastContactNormal(Tevra_Vector_3());
    // A pass without contact advances at most one step length, so with a step of 0.5 ten free
    // passes cover 5 units and the rest of a longer displacement is lost. A zero displacement
    // skips the loop altogether.
    for (u32 uPass = 0; uPass < Tevra_Dynamics_System::MAX_SWEEP_PASSES && rxBody.GetRemainingLength() != 0.0f;
         ++uPass)
    {
        // Rebuilt for each pass, because a slide changes both where the body is and where it is
        // heading.
        s_xQueryBox = ExtendAlong(rxBody.GetWorldBox(), rxBody.GetDisplacement());
        GatherForMovingBody(rxBody);
        // MoveObject starts its ledge search from this height. The 0.02 left by the lift, or the
        // height of an earlier step, would make it try to step up at any contact.
        s_fStepHeight = 0.0f;
        Tevra_Dynamics_System::MoveObject(&rxBody);
    }

    if (bStepsUp)
    {
        // The passes ran slightly above the floor after the lift, so on level ground it is usually
        // this drop that makes contact and sets the ground flags.
        const Tevra_Vector_3 xDrop(0.0f, GROUND_DROP, 0.0f);
        rxBody.SetDisplacement(xDrop);
        rxBody.SetRemainingLength(GROUND_DROP);
        rxBody.SetLastContactNormal(Tevra_Vector_3());
        // The margin lets one gathering serve both calls below: the slide after the first contact
        // is about 0.02 at most and stays well inside 0.1. The first call moves straight down, so
        // it cannot take the ledge branch and replace the candidates.
        s_xQueryBox = Grow(ExtendAlong(rxBody.GetWorldBox(), xDrop), GROUND_QUERY_MARGIN);
        GatherForMovingBody(rxBody);
        s_fStepHeight = 0.0f;
        Tevra_Dynamics_System::MoveObject(&rxBody);
        // On a level floor, the slide leaves next to nothing and the length is already 0. On a
        // slope, part of the drop remains along the surface, and the second call uses it.
        if (rxBody.GetRemainingLength() != 0.0f)
        {
            s_fStepHeight = 0.0f;
            Tevra_Dynamics_System::MoveObject(&rxBody);
        }
    }

    Tevra_Vector_3 xVelocity = rxBody.GetVelocity();
    // Stops sideways velocity, for example from a landing, on ground flatter than 45 degrees.
    // Walking comes from the drive velocity and is not affected.
    if (rxBody.HasFlag(Tevra_Dynamic_Object::FLAG_FLAT_GROUND))
    {
        xVelocity.x = 0.0f;
        xVelocity.z = 0.0f;
    }
    // A body that fell fast and did not get down this frame has landed.
    if (rxBody.GetPosition().y - fStartY < 0.02f && xVelocity.y > 10.0f)
        xVelocity.y = -0.01f;
    rxBody.SetVelocity(xVelocity);
    s_pxCurrentObject = nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Dynamics_System::MoveObject
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Dynamics_System::MoveObject(Tevra_Dynamic_Object* pxBlock)
{
    if (!TEVRA_VERIFY(pxBlock && pxBlock->GetType() == TEVRA_DYNAMIC_BLOCK_DYNAMIC,
                      "MoveObject called with non-dynamic object"))
        return false;
    Tevra_DynamicBlock_Dynamic& rxBody = *static_cast<Tevra_DynamicBlock_Dynamic*>(pxBlock);

    s_xSweepDirection = rxBody.GetDisplacement();
    s_xSweepDirection.Normalise();
    const f32 fRemaining = rxBody.GetRemainingLength();
    const f32 fStepLength = rxBody.GetStepLength();
    // From here on, distances are fractions of the displacement, which relies on the remaining
    // length matching its magnitude. With 2 units remaining and a step of 0.5, fHigh is 0.25.
    f32 fHigh = fRemaining > fStepLength ? fStepLength / fRemaining : 1.0f;
    f32 fLow = 0.0f;

    bool bContact = false;
    // The value 2 stands in for a division by zero and, being above 1, skips the test below. A
    // remaining length shorter than the tolerance skips it too, as the probe would lie beyond the
    // end of the move.
    const f32 fTolerance = fRemaining > 0.0f ? CONTACT_TOLERANCE / fRemaining : 2.0f;
    if (fTolerance <= 1.0f)
    {
        // Contact within the first 0.0016 counts as touching already. The body stays put and goes
        // straight to the contact handling, with the polygons found by this test.
        if (TestAt(rxBody, fTolerance))
            bContact = true; // touching already: no advance
        else
            fLow = fTolerance;
    }
    if (!bContact)
    {
        // Only the end of the step is tested, so the step length has to be small enough for the
        // box not to jump over a polygon in between.
        if (!TestAt(rxBody, fHigh))
        {
            Advance(rxBody, fHigh);
        }
        else
        {
            do
            {
                // fHigh is kept on the touching side and fLow on the free side. With 2 units
                // remaining and fHigh at 0.25, the gap starts near 0.5 units and nine halvings
                // bring it to about 0.001, below the tolerance.
                const f32 fMid = (fLow + fHigh) * 0.5f;
                if (TestAt(rxBody, fMid))
                    fHigh = fMid;
                else
                    fLow = fMid;
            } while ((fHigh - fLow) * fRemaining > CONTACT_TOLERANCE);
            // The last halving may have tested a free position and emptied the contacts, so they
            // are collected again at fHigh. This must come before Advance, which changes the
            // position and displacement that the fraction refers to.
            TestAt(rxBody, fHigh);
            bContact = true;
            // Advancing to the free side keeps the body just short of the surface, so it does not
            // begin the next pass inside it.
            Advance(rxBody, fLow);
        }
    }

    if (!bContact)
    {
        rxBody.SetRemainingLength(ZeroBelowTolerance(rxBody.GetDisplacement().Magnitude()));
        return false;
    }

    rxBody.SetFlag(Tevra_Dynamic_Object::FLAG_TOUCHED, true);
    const Tevra_Vector_3 xDirection = s_xSweepDirection;
    // Measured after the advance, so the distances used to choose the contact plane are those at
    // the point of contact.
    const Tevra_Vector_3 xLead = LeadingPoint(rxBody.GetWorldBox(), xDirection);

    // A ledge low enough to step onto.
    if (rxBody.HasFlag(Tevra_Dynamic_Object::FLAG_STEP_UP))
    {
        // Normally 0 here, so only a ledge found below leads to a step. A height set beforehand
        // makes a step worth trying even without one.
        f32 fHeight = s_fStepHeight;
        for (u32 u = s_uNumInterferencePolygons; u-- > 0;)
        {
            const Tevra_CollisionPolygon& rxPolygon = s_pxInterferencePolygons[u];
            const Tevra_Vector_3& xN = rxPolygon.m_xNormal;
            // A ledge face must oppose the horizontal motion and be within 30 degrees of vertical.
            // Floors, ceilings and straight falls therefore do not count.
            if (!(xN.x * xDirection.x + xN.z * xDirection.z < -0.01f && xN.y > -0.5f && xN.y < 0.5f))
                continue;
            // With y pointing down, the smallest y of the three corners is the polygon's highest
            // point.
            f32 fTop = rxPolygon.m_xA.y;
            fTop = rxPolygon.m_xB.y < fTop ? rxPolygon.m_xB.y : fTop;
            fTop = rxPolygon.m_xC.y < fTop ? rxPolygon.m_xC.y : fTop;
            // The box's MaxY is its underside. With the underside at 10.0 and a polygon top at
            // 9.7, the rise is 0.3 and the body is lifted by 0.35. The highest rise under 0.5
            // wins, so that the step clears the lower ones too.
            const f32 fRise = rxBody.GetWorldBox().MaxY - fTop;
            if (fRise > 0.001f && fRise < 0.5f && fRise > fHeight)
                fHeight = fRise;
        }
        if (fHeight != 0.0f)
        {
            s_fStepHeight = fHeight + STEP_EXTRA_LIFT;
            if (StepUp(rxBody))
            {
                // The body now hangs slightly above the ledge without touching it, so the ground
                // flag is set by hand to keep it from counting as airborne.
                rxBody.SetFlag(Tevra_Dynamic_Object::FLAG_ON_GROUND | Tevra_Dynamic_Object::FLAG_STEPPED_UP, true);
                rxBody.SetRemainingLength(ZeroBelowTolerance(rxBody.GetDisplacement().Magnitude()));
                return true;
            }
            s_fStepHeight = 0.0f;
        }
    }

    // The contact plane: of the polygons facing the motion, the one the leading point is nearest in front of
    // (points behind a plane count as 100 further away).
    const Tevra_CollisionPolygon* pxContact = nullptr;
    // The large penalty puts planes in front first: one 2 units ahead beats one 0.01 behind, which
    // counts as 99.99. On equal distances the polygon found last wins, as the loop runs backwards
    // and compares strictly.
    f32 fNearest = 1e6f;
    for (u32 u = s_uNumInterferencePolygons; u-- > 0;)
    {
        const Tevra_CollisionPolygon& rxPolygon = s_pxInterferencePolygons[u];
        if (!(rxPolygon.m_xNormal.DotProduct(xDirection) < 0.0f))
            continue;
        f32 fDistance = (xLead - rxPolygon.m_xA).DotProduct(rxPolygon.m_xNormal);
        if (fDistance < 0.0f)
            fDistance += 100.0f;
        if (fDistance < fNearest)
        {
            fNearest = fDistance;
            pxContact = &rxPolygon;
        }
    }

    if (pxContact)
    {
        const Tevra_Vector_3 xN = pxContact->m_xNormal;
        Tevra_Vector_3 xVelocity = rxBody.GetVelocity();
        // A bounce of 0 removes the velocity into the surface and 1 mirrors it. Falling at 5 onto
        // a floor with normal (0, -1, 0) and a bounce of 0.5 gives 5 - 7.5 = -2.5, which is
        // upwards at half the speed.
        xVelocity -= xN * (xVelocity.DotProduct(xN) * (1.0f + rxBody.GetBounce()));
        rxBody.SetVelocity(xVelocity);
        rxBody.SetLastContactNormal(xN);
        Tevra_Vector_3 xDisplacement = rxBody.GetDisplacement();
        // A move of 1 straight into a wall ends as 0.01 away from it, while movement along the
        // wall is kept. Bounce plays no part here, so a reflected velocity shows in the next
        // frame's displacement.
        xDisplacement -= xN * (xDisplacement.DotProduct(xN) * 1.01f);
        rxBody.SetDisplacement(xDisplacement);

        // A floor tilted by 55 degrees has a normal y of about -0.57 and sets the ground flag
        // alone; one tilted by 30 degrees, at -0.87, sets both.
        if (xN.y < GROUND_NORMAL_Y)
        {
            rxBody.SetFlag(Tevra_Dynamic_Object::FLAG_ON_GROUND, true);
            if (xN.y < FLAT_NORMAL_Y)
                rxBody.SetFlag(Tevra_Dynamic_Object::FLAG_FLAT_GROUND, true);
        }
        // Pushing means a surface steeper than 45 degrees, motion that is not mostly downwards, a
        // leading point in front of the plane, and an approach of more than about 20 degrees to
        // the surface. Glancing contact does not count. The flag keeps a body from resting and
        // ends a simulated walk.
        if (xN.y > FLAT_NORMAL_Y && xDirection.y < 0.5f && (xLead - pxContact->m_xA).DotProduct(xN) > 0.0f &&
            xN.DotProduct(xDirection) < -0.35f)
            rxBody.SetFlag(Tevra_Dynamic_Object::FLAG_PUSHING_WALL, true);
    }
    rxBody.SetRemainingLength(ZeroBelowTolerance(rxBody.GetDisplacement().Magnitude()));
    return true;
}

void Tevra_Dynamics_System::SetStepHeight(f32 fHeight)
{
    // The height is shared and read by the next MoveObject call. Sweep sets it to 0 before each of
    // its own calls, so a value given here does not reach them.
    s_fStepHeight = fHeight;
}

// ---------------------------------------------------------------------------------------------------------------
// Placement
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Dynamics_System::CanPlaceDynamicObjectAt(Tevra_Dynamic_Object* pxBlock, const Tevra_Vector_3& xPosition,
                                                    Tevra_Collision_Object* pxShape)
{
    if (!TEVRA_VERIFY(pxBlock && pxBlock->GetType() == TEVRA_DYNAMIC_BLOCK_DYNAMIC,
                      "CanPlaceDynamicObjectAt called with non-dynamic object"))
        return false;
    if (!TEVRA_VERIFY(pxShape, "Null collision object!"))
        return false;
    // The body itself is moved for the test, so its own flags, ID and links take part in the
    // filters. Its old position is kept to be put back once the answer is known.
    const Tevra_Vector_3 xOldPosition = pxBlock->GetPosition();
    Tevra_Collision_Object* pxOldShape = pxBlock->GetCollisionObject();
    pxBlock->SetPosition(xPosition);
    pxBlock->SetCollisionObject(pxShape);
    const bool bFree = PlacementCheck(*pxBlock);
    pxBlock->SetPosition(xOldPosition);
    if (pxOldShape)
        pxBlock->SetCollisionObject(pxOldShape);
    return bFree;
}

bool Tevra_Dynamics_System::CanPlaceCollisionObjectAt(const Tevra_Vector_3& xPosition,
                                                      Tevra_Collision_Object* pxShape, s32 iLinkedID)
{
    if (!TEVRA_VERIFY(pxShape && IsInitialised(), "No shape to place"))
        return false;
    Tevra_DynamicBlock_Dynamic xBody;
    xBody.Reset();
    xBody.SetLinkedID(iLinkedID);
    xBody.SetCollisionObject(pxShape);
    xBody.SetPosition(xPosition);
    return PlacementCheck(xBody);
}

bool Tevra_Dynamics_System::CanPlaceCollisionObjectAt(const Tevra_Vector_3& xPosition,
                                                      Tevra_Collision_Object* pxShape, s32 iLinkedID,
                                                      u16 usClearBits, u16 usSetBits)
{
    if (!TEVRA_VERIFY(pxShape && IsInitialised(), "No shape to place"))
        return false;
    Tevra_DynamicBlock_Dynamic xBody;
    xBody.Reset();
    xBody.SetLinkedID(iLinkedID);
    xBody.SetCollisionObject(pxShape);
    xBody.SetPosition(xPosition);
    // Bits are cleared before others are set, so a bit given in both masks ends up set.
    xBody.SetIgnoreMask(static_cast<u16>((DEFAULT_IGNORE_MASK & ~usClearBits) | usSetBits));
    Tevra_Dynamic_Object* pxPrevious = s_pxCurrentObject;
    s_pxCurrentObject = &xBody;
    const bool bFree = PlacementCheck(xBody);
    // The current object pointed at a local variable, so it has to be put back before this
    // function returns.
    s_pxCurrentObject = pxPrevious;
    return bFree;
}

bool Tevra_Dynamics_System::HasGroundBelow(const Tevra_Vector_3& xPoint, f32 fMaxDistanceBelow, f32 fLargestNormalY,
                                           const Tevra_Collision_Object* pxFootprint)
{
    if (!TEVRA_VERIFY(fMaxDistanceBelow > 0.0f, "fMaxDistanceBelow > 0.0f") || !IsInitialised())
        return false;
    // Without a footprint, the column is 0.5 wide. It starts 0.1 above the point, so ground level
    // with the point or slightly over it is still found.
    Tevra_BoundingBox xBox(-0.25f, 0.25f, -0.1f, 0.0f, -0.25f, 0.25f);
    if (pxFootprint)
    {
        // Only the shape's width and depth are used; its height has no effect on the search.
        const Tevra_BoundingBox& xShape = pxFootprint->GetBox();
        xBox.MinX = xShape.MinX;
        xBox.MaxX = xShape.MaxX;
        xBox.MinZ = xShape.MinZ;
        xBox.MaxZ = xShape.MaxZ;
    }
    xBox.Translate(xPoint);
    // Extends the box downwards: a point at y = 5 with a distance of 2 searches from 4.9 to 7.
    xBox.MaxY += fMaxDistanceBelow;

    FillObjectLists(nullptr, xBox);
    EmptyCandidates();
    s_xQueryBox = xBox;
    GatherEnvironmentPolygons();
    GatherStaticListPolygons();
    EmptyObjectLists();
    for (u32 u = 0; u < s_uNumCollisionPolys; ++u)
    {
        const Tevra_CollisionPolygon& rxPolygon = s_pxCollisionPolysArray[u];
        // Floors have negative y normals, so a limit of -0.7 accepts tilts up to about 45 degrees
        // and passes over walls and ceilings.
        if (rxPolygon.m_xNormal.y >= fLargestNormalY)
            continue;
        const s32 iClass = ClassifyBoxAgainstPolygon(rxPolygon, xBox);
        if (iClass == 1 || (iClass == 2 && BoxIntersectsPolygon(rxPolygon, xBox)))
            return true;
    }
    return false;
}

bool Tevra_Dynamics_System::FindFreeHeight(Tevra_Vector_3& rxPoint)
{
    // The box reaches 2 units up from the point, which marks the feet. It is built once and shared
    // by later calls.
    static const Tevra_Collision_Box s_xHumanBox(-0.3f, 0.3f, -2.0f, 0.0f, -0.3f, 0.3f);
    return FindFreeHeightForShape(rxPoint, 2.0f, &s_xHumanBox);
}

bool Tevra_Dynamics_System::FindFreeHeightForShape(Tevra_Vector_3& rxPoint, f32 fLargestLift,
                                                   const Tevra_Collision_Object* pxShape)
{
    if (!TEVRA_VERIFY(pxShape, "Null collision object!") || !IsInitialised())
        return false;
    // Lifts are counted in tenths, so that 2.0 is tried exactly.
    for (u32 uTenths = 0; static_cast<f32>(uTenths) * 0.1f <= fLargestLift + 0.0001f; ++uTenths)
    {
        const f32 fLift = static_cast<f32>(uTenths) * 0.1f;
        // Each try starts from the original point, so rounding does not add up over the lifts, and
        // the caller's point stays unchanged when no height is free. The first lift is 0, so a
        // point that is already free comes back as it was.
        const Tevra_Vector_3 xTry(rxPoint.x, rxPoint.y - fLift, rxPoint.z);
        if (IsBoxFreeOfLevel(ShapeBoxAt(pxShape->GetBox(), xTry)))
        {
            rxPoint = xTry;
            return true;
        }
    }
    return false;
}

bool Tevra_Dynamics_System::DropToGround(Tevra_Vector_3& rxPoint, f32 fLargestLift,
                                         const Tevra_Collision_Object* pxShape, f32 fLargestDrop)
{
    // A failure here leaves the point unchanged. After success, the drop is counted from the
    // lifted height, not from the height the caller gave.
    if (!FindFreeHeightForShape(rxPoint, fLargestLift, pxShape))
        return false;
    for (u32 uTenths = 1; static_cast<f32>(uTenths) * 0.1f <= fLargestDrop + 0.0001f; ++uTenths)
    {
        const Tevra_Vector_3 xTry(rxPoint.x, rxPoint.y + 0.1f, rxPoint.z);
        // Stops at the last free position, less than about 0.1 above the ground: feet at 5.0 over
        // a floor at 5.25 end at 5.2. If no ground is met, the function returns false with the
        // point already lowered by the whole drop.
        if (!IsBoxFreeOfLevel(ShapeBoxAt(pxShape->GetBox(), xTry)))
            return true;
        rxPoint = xTry;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Dynamics_System::SimulateWalk
//   A tools aid: whether a walker gets from one point to another (and how far it drops on the way).
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Dynamics_System::SimulateWalk(const Tevra_Vector_3& xStart, const Tevra_Vector_3& xTarget, f32 fTolerance,
                                         f32 fTimeStep, Tevra_Collision_Object* pxShape, f32& rfLargestDrop,
                                         Tevra_Vector_3** ppxMovementArray, s32* piNumEntriesInMovementArray,
                                         f32 fSpeed, bool bGrounded, f32 fSlope)
{
    if (!TEVRA_VERIFY((ppxMovementArray == nullptr) == (piNumEntriesInMovementArray == nullptr),
                      "ppxMovementArray and piNumEntriesInMovementArray should both be set, or neither") ||
        !TEVRA_VERIFY(pxShape && fTimeStep > 0.0f, "No shape or time step to walk with") ||
        !IsInitialised())
        return false;
    const bool bRecording = ppxMovementArray != nullptr;
    s32 iRoom = 0;
    if (bRecording)
    {
        TEVRA_FAIL("This functionality should not be used outside of tools");
        // One position is recorded per step for up to 10 seconds, plus the start: a time step of
        // 0.1 needs 101 entries.
        iRoom = static_cast<s32>(std::lround(10.0f / fTimeStep)) + 1;
        // A caller that passes its own array has its entries added after the count it gives, and
        // that array must hold iRoom entries. An array made here is handed over to the caller.
        if (!*ppxMovementArray)
        {
            *ppxMovementArray = TEVRA_NEW_ARRAY(Tevra_Vector_3, static_cast<u32>(iRoom));
            *piNumEntriesInMovementArray = 0;
        }
    }

    Tevra_DynamicBlock_Dynamic xBody;
    xBody.Reset();
    xBody.SetCollisionObject(pxShape);
    // Starts 0.08 higher, since negative y is up, so that a start point exactly on the floor does
    // not put the box in contact at once.
    xBody.SetPosition(xStart + Tevra_Vector_3(0.0f, -0.08f, 0.0f));
    // Starting on the ground keeps gravity out of the first step.
    xBody.SetFlags(static_cast<u16>(xBody.GetFlags() | Tevra_Dynamic_Object::FLAG_ON_GROUND |
                                    Tevra_Dynamic_Object::FLAG_WAS_ON_GROUND | Tevra_Dynamic_Object::FLAG_STEP_UP |
                                    Tevra_Dynamic_Object::FLAG_IGNORE_DYNAMIC));
    const f32 fStartDistance = (xTarget - xBody.GetPosition()).Magnitude();
    const f32 fGravity = GetGravity();
    u32 uAirborneSteps = 0;
    u32 uLongestAirborne = 0;
    bool bArrived = false;
    for (u32 uStep = 0;; ++uStep)
    {
        if (bRecording && *ppxMovementArray)
        {
            if (*piNumEntriesInMovementArray < iRoom)
                (*ppxMovementArray)[(*piNumEntriesInMovementArray)++] = xBody.GetPosition();
            else
                TEVRA_FAIL("Didn't allocate enough memory");
        }

        const bool bGround = xBody.HasFlag(Tevra_Dynamic_Object::FLAG_ON_GROUND);
        Tevra_Vector_3 xToTarget = xTarget - xBody.GetPosition();
        xToTarget.y = 0.0f;
        xToTarget.Normalise();
        f32 fWalkSpeed = fSpeed;
        // Applies once the body was airborne both at the start and at the end of the previous
        // step. A single step off the ground, as over a small bump, keeps full speed.
        if (bGrounded && !bGround && !xBody.HasFlag(Tevra_Dynamic_Object::FLAG_WAS_ON_GROUND))
            fWalkSpeed = 0.5f;
        xBody.SetDriveVelocity(xToTarget * fWalkSpeed);
        Tevra_Vector_3 xVelocity = xBody.GetVelocity();
        if (!bGround)
            xVelocity.y += fGravity * fTimeStep;
        // Caps the falling speed at what one second of gravity gives.
        if (xVelocity.y > fGravity)
            xVelocity.y = fGravity;
        xBody.SetVelocity(xVelocity);

        s_pxCurrentObject = &xBody;
        // The margin covers the walking distance of the step plus 1 unit for falling and stepping
        // up.
        FillObjectLists(&xBody, Grow(xBody.GetWorldBox(), 1.0f + fSpeed * fTimeStep));
        if (xBody.HasFlag(Tevra_Dynamic_Object::FLAG_STEP_UP))
        {
            s_xSweepDirection.Zero();
            s_fStepHeight = GROUND_LIFT;
            StepUp(xBody);
        }
        xBody.SetDisplacement((xBody.GetDriveVelocity() + xBody.GetVelocity()) * fTimeStep);
        // bGround was read at the top of the step; the next line clears the flag it came from, and
        // the passes set it again on contact.
        xBody.SetFlag(Tevra_Dynamic_Object::FLAG_WAS_ON_GROUND, bGround);
        xBody.SetFlag(Tevra_Dynamic_Object::FLAG_ON_GROUND | Tevra_Dynamic_Object::FLAG_FLAT_GROUND |
                          Tevra_Dynamic_Object::FLAG_PUSHING_WALL,
                      false);
        xBody.SetLastContactNormal(Tevra_Vector_3());
        xBody.SetRemainingLength(xBody.GetDisplacement().Magnitude());
        // A shorter form of the loop in Sweep, with at most four passes, which gathers the level
        // and static polygons without consulting the candidate hook.
        for (u32 uPass = 0; uPass < 4 && xBody.GetRemainingLength() != 0.0f; ++uPass)
        {
            s_xQueryBox = ExtendAlong(xBody.GetWorldBox(), xBody.GetDisplacement());
            EmptyCandidates();
            GatherEnvironmentPolygons();
            GatherStaticListPolygons();
            s_fStepHeight = 0.0f;
            MoveObject(&xBody);
        }
        EmptyObjectLists();
        s_pxCurrentObject = nullptr;
        xVelocity = xBody.GetVelocity();
        // Sideways velocity gained from contacts is dropped, as the drive velocity steers towards
        // the target afresh in each step.
        xVelocity.x = 0.0f;
        xVelocity.z = 0.0f;
        xBody.SetVelocity(xVelocity);

        if (xBody.HasFlag(Tevra_Dynamic_Object::FLAG_PUSHING_WALL))
            break;
        if (!xBody.HasFlag(Tevra_Dynamic_Object::FLAG_ON_GROUND))
        {
            ++uAirborneSteps;
        }
        else
        {
            // A fall is entered when it ends, so one still in progress is not yet part of the
            // longest.
            uLongestAirborne = uAirborneSteps > uLongestAirborne ? uAirborneSteps : uLongestAirborne;
            uAirborneSteps = 0;
            if (fSlope > 0.0f && !xBody.HasFlag(Tevra_Dynamic_Object::FLAG_FLAT_GROUND))
            {
                // On ground steeper than 45 degrees the body gets an upward velocity of at most
                // fSlope. With fSlope at 1, a velocity of 0.3 becomes -0.7, and -0.5 would give
                // -1.5 but is held at -1.
                xVelocity.y = xVelocity.y - fSlope > -fSlope ? xVelocity.y - fSlope : -fSlope;
                xBody.SetVelocity(xVelocity);
            }
        }
        // Ends the walk after 10 simulated seconds, which also bounds the loop for a walker that
        // neither arrives nor gets stuck.
        if (static_cast<f32>(uStep + 1) * fTimeStep > 10.0f)
            break;
        const Tevra_Vector_3 xGap = xTarget - xBody.GetPosition();
        const f32 fDistance = xGap.Magnitude();
        if (Tevra_Maths::Abs(xGap.y) < 0.3f && fDistance < fTolerance &&
            (!bGrounded || xBody.HasFlag(Tevra_Dynamic_Object::FLAG_ON_GROUND)))
        {
            const f32 fAirborne = static_cast<f32>(uLongestAirborne) * fTimeStep;
            // The distance fallen from rest in that time: half a second under a gravity of 10
            // gives 1.25. The output is written on arrival only, so the caller's value stays as it
            // was when the walk fails.
            rfLargestDrop = 0.5f * fGravity * fAirborne * fAirborne;
            bArrived = true;
            break;
        }
        // Gives up once the walker is a unit further from the target than at the start. Written as
        // a negation, it also ends the walk if the distance is not a number.
        if (!(fDistance < fStartDistance + 1.0f))
            break;
    }
    return bArrived;
}
