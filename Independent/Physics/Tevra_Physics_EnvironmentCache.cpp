// Tevra_Physics_EnvironmentCache: gathering the level's triangles near a body, and decoding them.

#include "Independent/Physics/Tevra_Physics_EnvironmentCache.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Mesh/Tevra_CollisionMesh.h"
#include "Independent/Physics/Tevra_Physics_System.h"
#include "Independent/World/Tevra_Module_System.h"

#include <algorithm>
#include <cstring>

namespace
{
Tevra_BoundingBox Grown(const Tevra_BoundingBox& xBox, f32 fMargin)
{
    return {xBox.MinX - fMargin, xBox.MaxX + fMargin, xBox.MinY - fMargin,
            xBox.MaxY + fMargin, xBox.MinZ - fMargin, xBox.MaxZ + fMargin};
}
} // namespace

void Tevra_Physics_EnvironmentCache::UpdateForBox(const Tevra_BoundingBox& xBox, f32 fMargin)
{
    // While the box holds, the keys stay as gathered; a changed m_usIgnoreMask therefore acts from
    // the next rebuild on.
    if (m_xBox.Contains(xBox))
        return;
    Rebuild(Grown(xBox, fMargin));
}

void Tevra_Physics_EnvironmentCache::UpdateForMovingBox(const Tevra_BoundingBox& xBox, f32 fMargin,
                                                        const Tevra_Vector_3& xVelocity)
{
    // Unlike UpdateForBox, the grown box is what must fit, so the rebuild comes while there is
    // still margin left around the body.
    const Tevra_BoundingBox xGrown = Grown(xBox, fMargin + 0.1f);
    if (m_xBox.Contains(xGrown))
        return;
    Tevra_BoundingBox xAhead = xGrown;
    for (u32 uAxis = 0; uAxis < 3; ++uAxis)
    {
        // With speed 2 and margin 0.5 the leading side moves a further 2 * 0.5 * 10 = 10 units. A
        // negative speed adds a negative amount to the minimum, which also pushes it outwards.
        const f32 fSpeed = Tevra_GetAxis(xVelocity, uAxis);
        if (fSpeed > 0.0f)
            xAhead.Max(uAxis) += fSpeed * fMargin * 10.0f;
        else if (fSpeed < 0.0f)
            xAhead.Min(uAxis) += fSpeed * fMargin * 10.0f;
    }
    Rebuild(xAhead);
}

void Tevra_Physics_EnvironmentCache::Clear()
{
    TEVRA_DELETE_ARRAY(m_puKeys);
    m_uNumKeys = 0;
    m_uCapacity = 0;
    m_xBox.Reset();
}

void Tevra_Physics_EnvironmentCache::Rebuild(const Tevra_BoundingBox& xBox)
{
    m_xBox = xBox;
    // The array and its capacity are kept, so a rebuild of similar size allocates nothing.
    m_uNumKeys = 0;
    Tevra_Physics_System::CountCacheRebuild();

    // The query's callback captures nothing; what it needs travels through its user pointer in
    // this struct.
    struct Gathering
    {
        Tevra_Physics_EnvironmentCache* pxCache;
        u32 uModule;
        const Tevra_CollisionMesh* pxMesh;
    } xGathering{this, 0, nullptr};
    const s32 iModules = Tevra_Module_System::GetNumberOfModules();
    for (s32 i = 0; i < iModules; ++i)
    {
        const Tevra_CollisionMesh* pxMesh = Tevra_Module_System::GetModule(i);
        // One shared bit between the module's flags and the ignore mask drops the whole module
        // before its tree is queried.
        if (!pxMesh || (pxMesh->GetOverallFlags() & m_usIgnoreMask))
            continue;
        if (static_cast<u32>(i) >= MAX_MODULES)
        {
            Tevra_InputRefusal::Report("Module %d is beyond the ragdolls' %u modules: left out", i, MAX_MODULES);
            // Later indices are larger still and would not fit the key's 16 module bits either.
            break;
        }
        xGathering.uModule = static_cast<u32>(i);
        xGathering.pxMesh = pxMesh;
        Tevra_Module_System::QueryModuleTree(i, m_xBox, [](u32 uPolygon, void* pUser) {
            const Gathering& rxGathering = *static_cast<const Gathering*>(pUser);
            if (rxGathering.pxMesh->GetPolygonFlags(uPolygon) & rxGathering.pxCache->m_usIgnoreMask)
                return;
            // Polygon 32768 shifted by one would set bit 16, which belongs to the module number.
            if (uPolygon >= MAX_POLYGONS)
            {
                Tevra_InputRefusal::Report("Polygon %u of module %u is beyond the ragdolls' %u polygons: left out",
                                           uPolygon, rxGathering.uModule, MAX_POLYGONS);
                return;
            }
            const u32 uKey = MakeKey(rxGathering.uModule, uPolygon, 0);
            rxGathering.pxCache->AddKey(uKey);
            // Bit 0 of the key is still 0, so adding 1 names the quad's second triangle.
            if (rxGathering.pxMesh->IsQuad(uPolygon))
                rxGathering.pxCache->AddKey(uKey + 1);
        }, &xGathering);
    }
}

void Tevra_Physics_EnvironmentCache::AddKey(u32 uKey)
{
    // A linear search keeps a triangle from being listed twice. With no keys the range is empty
    // and the search finds nothing.
    if (std::find(m_puKeys, m_puKeys + m_uNumKeys, uKey) != m_puKeys + m_uNumKeys)
        return;
    if (m_uNumKeys == m_uCapacity)
    {
        // The capacity runs 32, 64, 128 and so on.
        const u32 uCapacity = std::max<u32>(32, m_uCapacity * 2);
        u32* puKeys = TEVRA_NEW_ARRAY(u32, uCapacity);
        if (m_uNumKeys)
            std::memcpy(puKeys, m_puKeys, m_uNumKeys * sizeof(u32));
        TEVRA_DELETE_ARRAY(m_puKeys);
        m_puKeys = puKeys;
        m_uCapacity = uCapacity;
    }
    m_puKeys[m_uNumKeys++] = uKey;
}

bool Tevra_Physics_EnvironmentCache::GetTriangle(u32 uKey, Tevra_Vector_3& rxA, Tevra_Vector_3& rxB,
                                                 Tevra_Vector_3& rxC)
{
    // Reverses MakeKey: 0x00030005 gives module 3, polygon 2 and, from bit 0, the second triangle.
    const s32 iModule = static_cast<s32>(uKey >> 16);
    const u32 uPolygon = (uKey >> 1) & 0x7FFF;
    const Tevra_CollisionMesh* pxMesh = Tevra_Module_System::GetModule(iModule);
    if (!pxMesh || uPolygon >= pxMesh->GetNumberOfPolys())
    {
        Tevra_InputRefusal::Report("Invalid index");
        return false;
    }
    Tevra_Vector_3 axVertices[4];
    const u32 uCount = pxMesh->GetPolygonVertices(uPolygon, axVertices);
    const bool bSecond = (uKey & 1) != 0;
    // The second triangle uses vertex 3, which a polygon of three vertices does not have.
    if (uCount < 3 || (bSecond && uCount < 4))
    {
        Tevra_InputRefusal::Report("Invalid index");
        return false;
    }
    const Tevra_Vector_3 xOffset = Tevra_Module_System::GetModuleOffset(iModule);
    // Both halves run round the quad in the same direction (0, 1, 2 and 2, 3, 0), so their normals
    // face the same side.
    rxA = axVertices[bSecond ? 2 : 0] + xOffset;
    rxB = axVertices[bSecond ? 3 : 1] + xOffset;
    rxC = axVertices[bSecond ? 0 : 2] + xOffset;
    return true;
}

Tevra_Vector_3 Tevra_Physics_EnvironmentCache::GetTriangleVertex(u32 uKey, u32 uVertex)
{
    Tevra_Vector_3 axTriangle[3];
    if (uVertex > 2 || !GetTriangle(uKey, axTriangle[0], axTriangle[1], axTriangle[2]))
        return {};
    return axTriangle[uVertex];
}

Tevra_Vector_3 Tevra_Physics_EnvironmentCache::GetTriangleNormal(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB,
                                                                 const Tevra_Vector_3& xC)
{
    Tevra_Vector_3 xNormal = (xB - xA).CrossProduct(xC - xA);
    xNormal.Normalise();
    return xNormal;
}
