/*
 * Projects flat marks onto level geometry: CreateDecal builds an oriented box at the hit point,
 * gathers the collision triangles near it, cuts each with ClipPolygonToPlane against the six box
 * faces and hands what is left to Tevra_Platform_Decal as textured strips. The hooks and the
 * polygon source are shared statics that stay set through Shutdown and ResetLevel, which only
 * destroy the decals. Hooks have to be set before Initialise for the project's start-up function
 * to run, and before CreateDecal for a template to be found.
 */
#include "Independent/SpecialFX/Tevra_Decal_System.h"

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/SpecialFX/Tevra_DecalTemplate.h"
#include "Independent/SpecialFX/Tevra_DecalVertex.h"
#include "Independent/SpecialFX/Tevra_Platform_SFX.h"

#include <cmath>

namespace
{
Tevra_Decal_System::ProjectHooks s_xDecalHooks;
Tevra_Decal_System::PolygonSource s_pfnPolygonSource = nullptr;

using Tevra_Maths::PI;

// The default polygon source. The gather has to run before the candidate list is fetched; the list
// stays with the dynamics system and is only read here.
u32 GatherFromDynamics(const Tevra_BoundingBox& xBox, const Tevra_CollisionPolygon** ppxPolygons)
{
    const u32 uCount = Tevra_Dynamics_System::GatherEnvironmentPolygonsInBoxForDecals(xBox);
    *ppxPolygons = Tevra_Dynamics_System::GetCandidates();
    return uCount;
}

// The values of one column lie three apart in m: column 1 is m[1], m[4], m[7].
Tevra_Vector_3 Column(const Tevra_Matrix& xMatrix, u32 uColumn)
{
    return {xMatrix.m[uColumn], xMatrix.m[3 + uColumn], xMatrix.m[6 + uColumn]};
}
} // namespace

void Tevra_Decal_System::SetProjectHooks(const ProjectHooks& rxHooks)
{
    s_xDecalHooks = rxHooks;
}

void Tevra_Decal_System::SetPolygonSource(PolygonSource pfnSource)
{
    s_pfnPolygonSource = pfnSource;
}

void Tevra_Decal_System::Initialise()
{
    if (s_xDecalHooks.pfnInitialise)
        s_xDecalHooks.pfnInitialise();
}

void Tevra_Decal_System::Shutdown()
{
    Tevra_Platform_Decal::DestroyAll();
}

void Tevra_Decal_System::ResetLevel()
{
    Tevra_Platform_Decal::DestroyAll();
}

void Tevra_Decal_System::Render()
{
    Tevra_Platform_Decal::Render();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Decal_System::ClipPolygonToPlane
//   Each vertex with its predecessor (the last precedes the first): a crossing point where the edge leaves or
//   enters, and every inside vertex.
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_Decal_System::ClipPolygonToPlane(const Tevra_Vector_3* pxPolygon, u32 uCount, Tevra_Vector_3* pxOut,
                                           const Tevra_Vector_3& xNormal, f32 fOffset)
{
    f32 afDistance[MAX_CLIPPED_VERTICES + 1];
    bool bAnyInside = false;
    for (u32 u = 0; u < uCount; ++u)
    {
        afDistance[u] = pxPolygon[u].DotProduct(xNormal) + fOffset;
        bAnyInside = bAnyInside || afDistance[u] >= 0.0f;
    }
    // Covers an empty polygon as well as one wholly outside; pxOut is left untouched.
    if (!bAnyInside)
        return 0;
    const auto Clamp01 = [](f32 f) { return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); };
    u32 uOut = 0;
    // One plane adds at most one vertex to a convex polygon, so a triangle has at most 4 after the
    // first plane and 9 after the sixth. The bound protects pxOut from input that is not convex.
    for (u32 u = 0; u < uCount && uOut < MAX_CLIPPED_VERTICES; ++u)
    {
        // The predecessor is still read after points have been written, so pxOut must not be the
        // same array as pxPolygon.
        const u32 uPrevious = u == 0 ? uCount - 1 : u - 1;
        const Tevra_Vector_3& xA = pxPolygon[uPrevious];
        const Tevra_Vector_3& xB = pxPolygon[u];
        const f32 fA = afDistance[uPrevious];
        const f32 fB = afDistance[u];
        if (fB < 0.0f)
        {
            if (fA >= 0.0f)
            {
                // f is the drop in distance along the edge and t the share of it used up at the
                // plane, counted from the inside vertex. With fA = 3 and fB = -1, f is 4 and t is
                // 0.75, three quarters of the way from A to B.
                const f32 f = xNormal.DotProduct(xA - xB);
                TEVRA_ASSERT(f != 0.0f, "edge parallel to plane");
                // On a very short edge rounding can make f zero or push t out of range; the point
                // then stays on the edge.
                const f32 t = f != 0.0f ? Clamp01(fA / f) : 0.0f;
                pxOut[uOut++] = xA - (xA - xB) * t;
            }
            continue;
        }
        if (fA < 0.0f)
        {
            // Counted from the inside vertex again, so two triangles that run along a shared edge
            // in opposite directions get the crossing point from the same arithmetic and their
            // pieces stay joined.
            const f32 f = xNormal.DotProduct(xB - xA);
            TEVRA_ASSERT(f != 0.0f, "edge parallel to plane");
            const f32 t = f != 0.0f ? Clamp01(fB / f) : 0.0f;
            if (uOut < MAX_CLIPPED_VERTICES)
                pxOut[uOut++] = xB - (xB - xA) * t;
        }
        if (uOut < MAX_CLIPPED_VERTICES)
            pxOut[uOut++] = xB;
    }
    return uOut;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Decal_System::CreateDecal
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Decal_System::CreateDecal(const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xNormal, u32 uTemplateID,
                                     f32 fScale, f32 fAngle)
{
    Tevra_Matrix xFrame;
    xFrame.FromDirection(xNormal);
    const Tevra_DecalTemplate* pxTemplate =
        s_xDecalHooks.pfnGetDecalTemplate ? s_xDecalHooks.pfnGetDecalTemplate(uTemplateID) : nullptr;
    if (!TEVRA_VERIFY(pxTemplate, "null decal template"))
        return;

    // A quaternion takes half the turn. The random value is scaled to 0..PI, which as a half angle
    // covers a full circle, and it replaces fAngle altogether.
    const f32 fHalfAngle = (pxTemplate->m_iFlags & Tevra_DecalTemplate::FLAG_RANDOM_ROTATION)
                               ? static_cast<f32>(Tevra_Random::Next() >> 1) * (1.0f / 2147483648.0f) * PI
                               : fAngle * 0.5f;
    if (fHalfAngle != 0.0f)
    {
        const f32 fSin = std::sin(fHalfAngle);
        // Axis times sine, then cosine: a quarter turn has a half angle of 0.785 and both factors
        // are 0.707. The quaternion is unit length only if xNormal is.
        Tevra_Quat xTurn(xNormal.x * fSin, xNormal.y * fSin, xNormal.z * fSin, std::cos(fHalfAngle));
        Tevra_Matrix xTurnMatrix;
        xTurn.ToMatrix(xTurnMatrix);
        Tevra_Matrix xTurned;
        xTurnMatrix.Multiply(xFrame, xTurned);
        xFrame = xTurned;
    }
    const Tevra_Vector_3 xU = Column(xFrame, 0);
    const Tevra_Vector_3 xV = Column(xFrame, 1);
    const Tevra_Vector_3 xN = Column(xFrame, 2);
    const f32 W = pxTemplate->m_fHalfWidth * fScale;
    const f32 H = pxTemplate->m_fHalfHeight * fScale;
    const f32 D = pxTemplate->m_fHalfDepth * fScale;
    // Written as a negated test so that NaN sizes are turned away along with zero and negative
    // ones; W and H are divisors further down.
    if (!(W > 0.0f && H > 0.0f && D > 0.0f))
        return;

    // Starts inside out so that the first corner sets both ends of each axis. The result encloses
    // the turned box and is usually larger, so the gather may return triangles that the planes
    // later cut away completely.
    Tevra_BoundingBox xBox(1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f);
    for (u32 u = 0; u < 8; ++u)
    {
        // The three bits of u pick the signs: u = 5 is +W, -H, +D.
        const Tevra_Vector_3 xCorner = xPosition + xU * ((u & 1) ? W : -W) + xV * ((u & 2) ? H : -H) +
                                       xN * ((u & 4) ? D : -D);
        xBox.MinX = std::fmin(xBox.MinX, xCorner.x);
        xBox.MaxX = std::fmax(xBox.MaxX, xCorner.x);
        xBox.MinY = std::fmin(xBox.MinY, xCorner.y);
        xBox.MaxY = std::fmax(xBox.MaxY, xCorner.y);
        xBox.MinZ = std::fmin(xBox.MinZ, xCorner.z);
        xBox.MaxZ = std::fmax(xBox.MaxZ, xCorner.z);
    }
    const Tevra_CollisionPolygon* pxPolygons = nullptr;
    const u32 uCount = (s_pfnPolygonSource ? s_pfnPolygonSource : &GatherFromDynamics)(xBox, &pxPolygons);

    // The six planes, each as dot(p, N) + d >= 0 inside.
    const Tevra_Vector_3 axPlaneNormals[6] = {xU, xU * -1.0f, xV, xV * -1.0f, xN, xN * -1.0f};
    const f32 afExtents[6] = {W, W, H, H, D, D};
    for (u32 uPolygon = 0; pxPolygons && uPolygon < uCount; ++uPolygon)
    {
        const Tevra_CollisionPolygon& rxPolygon = pxPolygons[uPolygon];
        // Drops triangles that face away from the hit or stand almost edge-on to it, beyond about
        // 88.9 degrees for unit normals, where the texture would be badly stretched.
        if (!(rxPolygon.m_xNormal.DotProduct(xNormal) > FACING_LIMIT))
            continue;
        Tevra_Vector_3 axPing[MAX_CLIPPED_VERTICES] = {rxPolygon.m_xA, rxPolygon.m_xB, rxPolygon.m_xC};
        Tevra_Vector_3 axPong[MAX_CLIPPED_VERTICES];
        Tevra_Vector_3* pxIn = axPing;
        Tevra_Vector_3* pxOut = axPong;
        u32 uVertices = 3;
        for (u32 uPlane = 0; uPlane < 6 && uVertices > 0; ++uPlane)
        {
            // Solves for d from a point on the face. With xU = (1, 0, 0), the position at x = 10
            // and W = 2, the first plane gets d = -8 and keeps x >= 8; the second gets d = 12 and
            // keeps x <= 12.
            const f32 fOffset = afExtents[uPlane] - axPlaneNormals[uPlane].DotProduct(xPosition);
            uVertices = ClipPolygonToPlane(pxIn, uVertices, pxOut, axPlaneNormals[uPlane], fOffset);
            // The two buffers change roles after each plane, so pxIn holds the latest polygon when
            // the loop ends, however many planes were cut.
            Tevra_Vector_3* pxSwap = pxIn;
            pxIn = pxOut;
            pxOut = pxSwap;
        }
        if (uVertices < 3)
            continue;

        // Texture coordinates, then the strip order P0, P1, P(n-1), P2, P(n-2), ...
        Tevra_DecalVertex axPolygon[MAX_CLIPPED_VERTICES];
        for (u32 u = 0; u < uVertices; ++u)
        {
            const Tevra_Vector_3 xOffset = pxIn[u] - xPosition;
            // Maps -W..W to 0..1 and then into the template's part of the texture. With origin
            // 0.25 and extent 0.5 the left edge gets 0.25, the centre 0.5 and the right edge 0.75.
            axPolygon[u] = {pxIn[u].x, pxIn[u].y, pxIn[u].z,
                            pxTemplate->m_fUOrigin + pxTemplate->m_fUExtent * (1.0f + xOffset.DotProduct(xU) / W) * 0.5f,
                            pxTemplate->m_fVOrigin + pxTemplate->m_fVExtent * (1.0f + xOffset.DotProduct(xV) / H) * 0.5f};
        }
        Tevra_DecalVertex axStrip[MAX_CLIPPED_VERTICES];
        u32 uFront = 0;
        u32 uBack = uVertices - 1;
        // Taking vertices alternately from both ends fills a convex polygon without extra
        // vertices: five come out as 0, 1, 4, 2, 3.
        for (u32 u = 0; u < uVertices; ++u)
            axStrip[u] = (u == 0 || (u & 1)) ? axPolygon[uFront++] : axPolygon[uBack--];
        Tevra_Platform_Decal::AddDecal(axStrip, uVertices, pxTemplate);
    }
}
