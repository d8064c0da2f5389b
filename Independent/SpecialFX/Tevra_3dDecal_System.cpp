/*
 * Keeps a fixed pool of 3D decals used as a ring, and decides whether a new one may be placed.
 * Create3dDecal finds the template through the registered lookup, builds the orientation, and
 * tests the hole's box against the level and the decals already there before it claims a slot, so
 * a refusal changes nothing in the pool. Update then moves the used slots on, and the render calls
 * draw them one layer at a time. Initialise must come before any creation, and a lookup must be
 * set or every creation is refused.
 */
#include "Independent/SpecialFX/Tevra_3dDecal_System.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Mesh/Tevra_CollisionMesh.h"
#include "Independent/Rendering/Tevra_SortedRender.h"
#include "Independent/Shapes/Tevra_Shapes.h"
#include "Independent/SpecialFX/Tevra_3dDecal.h"

#include <cmath>

namespace
{
// Owned by this system from Initialise to Shutdown; null means not initialised.
Tevra_3dDecal* g_px3dDecalArray = nullptr;
// Counts every creation since the last reset and is not capped at the pool size. The next slot and
// the number in use both derive from it.
u32 s_u3dDecalCount = 0;
Tevra_3dDecal_System::TemplateLookup s_pfnTemplateLookup = nullptr;

// The frame of a decal: forward along the normal, turned about it by the angle, its axes scaled.
Tevra_Matrix BuildOrientation(const Tevra_Vector_3& xNormal, f32 fAngle, f32 fScaleX, f32 fScaleY, f32 fScaleZ)
{
    Tevra_Matrix xOrientation;
    xOrientation.FromDirection(xNormal);
    // The quaternion form takes half the angle, in radians. A quarter turn about (0, 0, 1) gives
    // fZ = fW = 0.7071, so m[0] = 0, m[1] = -1 and m[3] = 1: the x axis turns onto y.
    const f32 fHalfAngle = fAngle * 0.5f;
    if (fHalfAngle != 0.0f)
    {
        // The quaternion (axis sin(h), cos(h)) about the normal as a matrix, applied on the left so that both
        // tangent axes turn about the normal.
        Tevra_Vector_3 xAxis = xNormal;
        // The matrix below is a pure rotation only for a unit axis.
        xAxis.Normalise();
        const f32 fS = std::sin(fHalfAngle);
        const f32 fW = std::cos(fHalfAngle);
        const f32 fX = xAxis.x * fS;
        const f32 fY = xAxis.y * fS;
        const f32 fZ = xAxis.z * fS;
        Tevra_Matrix xRotation;
        xRotation.m[0] = 1.0f - 2.0f * (fY * fY + fZ * fZ);
        xRotation.m[1] = 2.0f * (fX * fY - fW * fZ);
        xRotation.m[2] = 2.0f * (fX * fZ + fW * fY);
        xRotation.m[3] = 2.0f * (fX * fY + fW * fZ);
        xRotation.m[4] = 1.0f - 2.0f * (fX * fX + fZ * fZ);
        xRotation.m[5] = 2.0f * (fY * fZ - fW * fX);
        xRotation.m[6] = 2.0f * (fX * fZ - fW * fY);
        xRotation.m[7] = 2.0f * (fY * fZ + fW * fX);
        xRotation.m[8] = 1.0f - 2.0f * (fX * fX + fY * fY);
        Tevra_Matrix xTurned;
        xRotation.Multiply(xOrientation, xTurned);
        xOrientation = xTurned;
    }
    const f32 afScale[3] = {fScaleX, fScaleY, fScaleZ};
    // Each column holds one axis of the decal, so scaling by column stretches the shape along its
    // own axes rather than the world's.
    for (u32 uColumn = 0; uColumn < 3; ++uColumn)
        if (afScale[uColumn] != 1.0f)
            for (u32 uRow = 0; uRow < 3; ++uRow)
                xOrientation.m[uRow * 3 + uColumn] *= afScale[uColumn];
    return xOrientation;
}

// A decal has one set of transforms and so can be pulled towards one viewer only. With no camera
// or several, the null makes Update leave out the pull.
const Tevra_Vector_3* SingleCameraPosition()
{
    if (Tevra_Camera::GetNumberOfCameras() != 1)
        return nullptr;
    return &Tevra_Camera::GetCurrent().m_xPosition;
}

// Draws one layer of every used decal as a sorted batch of its own; the callable picks which
// instance of the decal to draw.
template <class F> void RenderLayer(F&& xLayer)
{
    Tevra_SortedRender::Begin();
    const u32 uInUse = Tevra_3dDecal_System::GetNumberInUse();
    for (u32 uSlot = 0; uSlot < uInUse; ++uSlot)
        xLayer(g_px3dDecalArray[uSlot]).Render(0);
    Tevra_SortedRender::End();
}
} // namespace

void Tevra_3dDecal_System::SetTemplateLookup(TemplateLookup pfnLookup)
{
    s_pfnTemplateLookup = pfnLookup;
}

void Tevra_3dDecal_System::Initialise()
{
    // A second call would otherwise overwrite the pointer and lose the first array.
    if (!TEVRA_VERIFY(!g_px3dDecalArray, "already initialised"))
        return;
    g_px3dDecalArray = TEVRA_NEW_ARRAY(Tevra_3dDecal, MAX_3D_DECALS);
    TEVRA_ASSERT(g_px3dDecalArray, "no memory for the 3d decals");
    s_u3dDecalCount = 0;
}

void Tevra_3dDecal_System::Shutdown()
{
    // The template lookup is kept, so a later Initialise can work without setting it again.
    TEVRA_DELETE_ARRAY(g_px3dDecalArray);
    g_px3dDecalArray = nullptr;
    s_u3dDecalCount = 0;
}

void Tevra_3dDecal_System::ResetLevel()
{
    if (!g_px3dDecalArray)
        return;
    const u32 uInUse = GetNumberInUse();
    // Clearing also drops the decals' template pointers. The array itself stays allocated for the
    // next level.
    for (u32 uSlot = 0; uSlot < uInUse; ++uSlot)
        g_px3dDecalArray[uSlot].Clear();
    s_u3dDecalCount = 0;
}

bool Tevra_3dDecal_System::IsInitialised()
{
    return g_px3dDecalArray != nullptr;
}

u32 Tevra_3dDecal_System::GetCount()
{
    return s_u3dDecalCount;
}

u32 Tevra_3dDecal_System::GetNumberInUse()
{
    // Slots fill from 0 upwards, so the used ones are always the first ones, and once the ring has
    // wrapped all of them are in use.
    return s_u3dDecalCount < MAX_3D_DECALS ? s_u3dDecalCount : MAX_3D_DECALS;
}

Tevra_3dDecal* Tevra_3dDecal_System::GetDecal(u32 uSlot)
{
    return g_px3dDecalArray && uSlot < GetNumberInUse() ? &g_px3dDecalArray[uSlot] : nullptr;
}

bool Tevra_3dDecal_System::Create3dDecal(const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xNormal,
                                         u32 uTemplateID, f32 fAngle, f32 fScaleX, f32 fScaleY, f32 fScaleZ)
{
    if (!TEVRA_VERIFY(g_px3dDecalArray, "Not Initialised"))
        return false;
    const Tevra_3dDecalTemplate* pxTemplate = s_pfnTemplateLookup ? s_pfnTemplateLookup(uTemplateID) : nullptr;
    if (!pxTemplate)
    {
        TEVRA_ASSERT_FORMATTED(pxTemplate, ("no decal template with ID %u", uTemplateID));
        return false;
    }

    const Tevra_Matrix xOrientation = BuildOrientation(xNormal, fAngle, fScaleX, fScaleY, fScaleZ);

    const Tevra_Shape* pxShape = Tevra_Shapes::FindShape(pxTemplate->m_uHoleShapeID);
    if (!TEVRA_VERIFY(pxShape, "no shape for 3d decal"))
        return false;
    if (!TEVRA_VERIFY(pxShape->GetLOSCollisionData(), "pxShape->GetLOSCollisionData()"))
        return false;
    Tevra_BoundingBox xBox;
    // The orientation already holds the scales, so the box fits the hole at its full size, even
    // when the template makes it grow from nothing.
    xBox.Transform(pxShape->GetLOSCollisionData()->GetBox(), xOrientation);
    xBox.Translate(xPosition);

    // The gather hands over whole pieces of the level near the box (the far face of a wall among them): only
    // the polygons that reach into the box must lie flat, and at least one must.
    const u32 uCandidates = Tevra_Dynamics_System::GatherEnvironmentPolygonsInBox(xBox);
    const Tevra_CollisionPolygon* pxPolygons = Tevra_Dynamics_System::GetCandidates();
    u32 uPolygons = 0;
    for (u32 uPolygon = 0; uPolygon < uCandidates; ++uPolygon)
    {
        if (!Tevra_Dynamics_System::BoxIntersectsPolygon(pxPolygons[uPolygon], xBox))
            continue;
        // For unit normals the squared difference is 2 - 2 * cos(angle): 0 when they agree, 1 at
        // 60 degrees. One polygon over the limit refuses the decal, which keeps holes off corners
        // and curved parts.
        if ((pxPolygons[uPolygon].m_xNormal - xNormal).MagnitudeSquared() >= FLATNESS_LIMIT)
            return false;
        ++uPolygons;
    }
    if (uPolygons == 0)
        return false;

    const u32 uInUse = GetNumberInUse();
    // Refuses a hole that would touch an existing one. Slots whose hole has no shape are passed
    // over. The slot about to be reused is tested too, so the oldest decal still blocks its own
    // place.
    for (u32 uSlot = 0; uSlot < uInUse; ++uSlot)
        if (g_px3dDecalArray[uSlot].GetHole().GetShape() && xBox.Overlaps(g_px3dDecalArray[uSlot].GetHole().GetWorldBounds()))
            return false;

    // Once the pool is full this reuses the oldest decal: after MAX_3D_DECALS + 3 creations the
    // next one goes into slot 3.
    Tevra_3dDecal& rxDecal = g_px3dDecalArray[s_u3dDecalCount % MAX_3D_DECALS];
    ++s_u3dDecalCount;
    rxDecal.Set(*pxTemplate, xPosition, xOrientation);
    // Runs the first step at once, so that the decal already has its starting scale and its pull
    // towards the viewer before it is first drawn.
    rxDecal.Update(SingleCameraPosition());
    return true;
}

void Tevra_3dDecal_System::Update()
{
    if (!g_px3dDecalArray)
        return;
    const Tevra_Vector_3* pxCamera = SingleCameraPosition();
    const u32 uInUse = GetNumberInUse();
    for (u32 uSlot = 0; uSlot < uInUse; ++uSlot)
        g_px3dDecalArray[uSlot].Update(pxCamera);
}

void Tevra_3dDecal_System::RenderHolesAndCaps()
{
    if (!g_px3dDecalArray)
        return;
    // Two passes, so that every hole is submitted before the first cap.
    RenderLayer([](Tevra_3dDecal& rxDecal) -> Tevra_ShapeInstance& { return rxDecal.GetHole(); });
    RenderLayer([](Tevra_3dDecal& rxDecal) -> Tevra_ShapeInstance& { return rxDecal.GetCap(); });
}

void Tevra_3dDecal_System::RenderBlends()
{
    if (!g_px3dDecalArray)
        return;
    RenderLayer([](Tevra_3dDecal& rxDecal) -> Tevra_ShapeInstance& { return rxDecal.GetBlend(); });
}
