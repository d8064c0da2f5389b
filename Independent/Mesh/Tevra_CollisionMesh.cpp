/*
 * Loads a polygon mesh from its stored bytes and answers two kinds of question about it: which
 * world triangles it has, and where a line first hits it. The constructor runs Read, which checks,
 * copies and brings older layouts up to date, and falls back to Release when Read refuses. After
 * that the arrays stay as they are, except that the material table can be dropped for one overall
 * material. The queries reach polygons through the inline accessors, which choose between a
 * per-polygon table and the overall value. Vertices stay in the mesh's own space; position and
 * orientation come in with each query.
 */
#include "Independent/Mesh/Tevra_CollisionMesh.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Memory/Tevra_ResourceAllocator.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Mesh/Tevra_CollisionFormat.h"

namespace
{
constexpr u32 RESOURCE_TYPE_COLLISION_MESH = 3;

// Shared by all meshes and used only while one is read: a mesh read before a converter is
// installed keeps its file indices.
Tevra_CollisionMesh::MaterialConverter s_pfnMaterialConverter = nullptr;

// -1 (no material) and values from 1000 up pass through unchanged; 999 is still a file index and
// goes to the converter.
s16 ConvertMaterial(s16 sMaterial)
{
    if (sMaterial == -1 || sMaterial >= 1000 || !s_pfnMaterialConverter)
        return sMaterial;
    return s_pfnMaterialConverter(sMaterial);
}

// Version 3 kept the flags at other bits: 0x400 double-sided, 0x200 no decals, 0x20 no dynamics, 0x40 not seen
// by line tests. Nothing else survives.
u16 ConvertVersion3Flags(u16 usOld)
{
    // Built from zero so that unknown old bits drop out: 0x600 becomes 0x3, double-sided and no
    // decals.
    u16 usNew = 0;
    usNew |= (usOld & 0x400) ? TEVRA_POLYFLAG_DOUBLE_SIDED : 0;
    usNew |= (usOld & 0x200) ? TEVRA_POLYFLAG_NO_DECALS : 0;
    usNew |= (usOld & 0x20) ? TEVRA_POLYFLAG_NO_DYNAMICS : 0;
    usNew |= (usOld & 0x40) ? TEVRA_POLYFLAG_NO_LOS : 0;
    return usNew;
}
} // namespace

void Tevra_CollisionMesh::SetMaterialConverter(MaterialConverter pfnConverter)
{
    s_pfnMaterialConverter = pfnConverter;
}

Tevra_CollisionMesh::Tevra_CollisionMesh(Tevra_Chunk_Stream& rxCursor)
{
    // Read has many early returns; with push and pop out here they stay paired whichever one it
    // takes.
    Tevra_ResourceAllocator::PushResourceType(RESOURCE_TYPE_COLLISION_MESH);
    m_bValid = Read(rxCursor);
    Tevra_ResourceAllocator::PopResourceType();
    if (!m_bValid)
        Release();
}

Tevra_CollisionMesh::~Tevra_CollisionMesh()
{
    Release();
}

// A refused mesh comes through here twice, from the constructor and again from the destructor, so
// the pointers must be null after the first pass. The zero counts make the per-polygon accessors
// turn down every index before they touch an array.
void Tevra_CollisionMesh::Release()
{
    TEVRA_DELETE_ARRAY(m_pxVertices);
    TEVRA_DELETE_ARRAY(m_pusPolygons);
    TEVRA_DELETE_ARRAY(m_pusPolygonFlags);
    TEVRA_DELETE_ARRAY(m_psPolygonMaterials);
    m_uNumberOfVertices = 0;
    m_uNumberOfPolys = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_CollisionMesh::Read
//   The counts are checked against the bytes the cursor still holds before anything is allocated, and every
//   vertex index against the vertex count, so that a damaged file is refused here rather than read out of
//   bounds later.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_CollisionMesh::Read(Tevra_Chunk_Stream& rxCursor)
{
    static_assert(TRIANGLE_MARK == TEVRA_COLLISION_MESH_TRIANGLE, "the stored triangle mark");
    const s64 iStreamSize = rxCursor.GetStreamSize();
    if (!TEVRA_VERIFY(iStreamSize >= 0, "A collision mesh is read from a cursor over its bytes"))
        return false;
    // Worked out afresh at each call, because the cursor moves between the checks.
    auto BytesLeft = [&]() { return static_cast<u64>(iStreamSize) - static_cast<u64>(rxCursor.Tell()); };
    if (!Tevra_InputRefusal::Verify(BytesLeft() >= 4, "Collision mesh cut short"))
        return false;
    rxCursor >> m_iVersion;
    // A newer layout than this reader knows cannot be read as today's: the mesh is refused. An older one than
    // the oldest known leaves the mesh empty.
    Tevra_InputRefusal::Verify(TEVRA_CHUNK_COLLISION_MESH_OLDEST_VERSION <= m_iVersion &&
                                   m_iVersion <= TEVRA_CHUNK_COLLISON_MESH_CHUNK_VERSION,
                               "Unknown Collision Mesh version number %d (versions %d to %d are read)%s", m_iVersion,
                               TEVRA_CHUNK_COLLISION_MESH_OLDEST_VERSION, TEVRA_CHUNK_COLLISON_MESH_CHUNK_VERSION,
                               m_iVersion > TEVRA_CHUNK_COLLISON_MESH_CHUNK_VERSION ? ": the mesh is refused" : "");
    // The check above only reports; these two tests decide. A version that is too old returns
    // true, so IsValid() holds for a mesh with no polygons, and the cursor has passed the version
    // word only.
    if (m_iVersion > TEVRA_CHUNK_COLLISON_MESH_CHUNK_VERSION)
        return false;
    if (m_iVersion < TEVRA_CHUNK_COLLISION_MESH_OLDEST_VERSION)
        return true;
    // The version's 4 bytes are already read, which leaves 48 of the 52 header bytes.
    if (!Tevra_InputRefusal::Verify(BytesLeft() >= TEVRA_COLLISION_MESH_HEADER_BYTES - 4, "Collision mesh cut short"))
        return false;

    u32 uNumVertices = 0;
    u32 uNumPolys = 0;
    u32 uHasFlags = 0;
    u32 uHasMaterials = 0;
    u16 usOverallFlags = 0;
    s16 sOverallMaterial = -1;
    Tevra_BoundingBox xBox;
    f32 fRadius = 0.0f;
    rxCursor >> uNumVertices >> uNumPolys >> uHasFlags >> uHasMaterials >> usOverallFlags >> sOverallMaterial >>
        xBox >> fRadius;
    // Summed in 64 bits, since 32-bit counts times these sizes could wrap and slip under the
    // limit. Four vertices and two polygons with a flag table but no materials need 4 * 12 + 2 *
    // (8 + 2) = 68 bytes.
    const u64 uAvailable = BytesLeft();
    const u64 uPolygonTables = (uHasFlags ? 2ull : 0ull) + (uHasMaterials ? 2ull : 0ull);
    const u64 uNeeded = static_cast<u64>(uNumVertices) * TEVRA_COLLISION_MESH_VERTEX_BYTES +
                        static_cast<u64>(uNumPolys) * (TEVRA_COLLISION_MESH_POLYGON_BYTES + uPolygonTables);
    if (!Tevra_InputRefusal::Verify(uNeeded <= uAvailable, "Collision mesh counts run past its data"))
        return false;

    // Nothing is allocated for a zero count, so the test below takes a null pointer as a failure
    // only where an array was asked for.
    if (uNumVertices)
        m_pxVertices = TEVRA_NEW_ARRAY(Tevra_Vector_3, uNumVertices);
    if (uNumPolys)
    {
        m_pusPolygons = TEVRA_NEW_ARRAY(u16, static_cast<std::size_t>(uNumPolys) * 4);
        if (uHasFlags)
            m_pusPolygonFlags = TEVRA_NEW_ARRAY(u16, uNumPolys);
        if (uHasMaterials)
            m_psPolygonMaterials = TEVRA_NEW_ARRAY(s16, uNumPolys);
    }
    if (!TEVRA_VERIFY((!uNumVertices || m_pxVertices) && (!uNumPolys || m_pusPolygons) &&
                          (!uNumPolys || !uHasFlags || m_pusPolygonFlags) &&
                          (!uNumPolys || !uHasMaterials || m_psPolygonMaterials),
                      "Out of memory for a collision mesh"))
        return false;
    // Set only once the arrays exist: the accessors trust these counts and do not test the vertex
    // or polygon pointers.
    m_uNumberOfVertices = uNumVertices;
    m_uNumberOfPolys = uNumPolys;

    // The order of these loops is the stored order: vertices, polygons, flags, materials. The
    // stream's failure state is tested once after them all, before any value read is put to use.
    for (u32 u = 0; u < uNumVertices; ++u)
        rxCursor >> m_pxVertices[u];
    for (u32 u = 0; u < uNumPolys * 4; ++u)
        rxCursor >> m_pusPolygons[u];
    if (m_pusPolygonFlags)
        for (u32 u = 0; u < uNumPolys; ++u)
            rxCursor >> m_pusPolygonFlags[u];
    if (m_psPolygonMaterials)
        for (u32 u = 0; u < uNumPolys; ++u)
            rxCursor >> m_psPolygonMaterials[u];
    if (rxCursor.HasFailed())
        return Tevra_InputRefusal::Verify(false, "Collision mesh cut short");

    // Only the fourth index may be the triangle mark. With 8 vertices, {0, 1, 2, 0xFFFF} is a
    // triangle and {0, 1, 2, 8} is refused. GetPolygonVertices indexes the vertices without a test
    // of its own and relies on this one.
    for (u32 u = 0; u < uNumPolys; ++u)
    {
        const u16* pusIndices = m_pusPolygons + u * 4;
        const bool bValid = pusIndices[0] < uNumVertices && pusIndices[1] < uNumVertices &&
                            pusIndices[2] < uNumVertices &&
                            (pusIndices[3] == TEVRA_COLLISION_MESH_TRIANGLE || pusIndices[3] < uNumVertices);
        if (!Tevra_InputRefusal::Verify(bValid, "Collision mesh polygon names a vertex the mesh does not have"))
            return false;
    }

    // Converted once here, so GetPolygonMaterial hands out the final value without a further call.
    m_sOverallMaterial = ConvertMaterial(sOverallMaterial);
    if (m_psPolygonMaterials)
        for (u32 u = 0; u < uNumPolys; ++u)
            m_psPolygonMaterials[u] = ConvertMaterial(m_psPolygonMaterials[u]);

    // A flat mesh has no thickness along one axis; its box gets a little, so that TestRay has a
    // volume to test. A floor with MinY = MaxY = 2 ends up with a box from 2 to 2.001. Only the
    // maximum moves.
    for (u32 u = 0; u < 3; ++u)
        if (xBox.GetMin(u) == xBox.GetMax(u))
            xBox.Max(u) += 0.001f;
    m_xBox = xBox;
    m_fRadius = fRadius;

    // Later code tests the current bits only, so a version 3 mesh must have both its overall flags
    // and its table translated before anything asks for them.
    if (m_iVersion == 3)
    {
        usOverallFlags = ConvertVersion3Flags(usOverallFlags);
        if (m_pusPolygonFlags)
            for (u32 u = 0; u < uNumPolys; ++u)
                m_pusPolygonFlags[u] = ConvertVersion3Flags(m_pusPolygonFlags[u]);
    }
    else if (m_iVersion == 4 && m_pusPolygonFlags)
    {
        // Copies bits 4..7 up by four and keeps the originals: 0x30 becomes 0x330.
        for (u32 u = 0; u < uNumPolys; ++u)
            m_pusPolygonFlags[u] |= static_cast<u16>((m_pusPolygonFlags[u] & 0xF0) << 4);
    }
    m_usOverallFlags = usOverallFlags;
    // The result is not used: an older mesh that carries flags is reported but still accepted.
    if (m_iVersion < TEVRA_CHUNK_COLLISON_MESH_CHUNK_VERSION)
        Tevra_InputRefusal::Verify(!m_pusPolygonFlags && !m_usOverallFlags,
                                   "Ignored by LOS flag won't be added to polygons with Don't Render until the "
                                   "collision mesh is updated in tools.");
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Polygon accessors
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_CollisionMesh::ReportInvalidIndex()
{
    // The 0 doubles as an empty answer: no vertices, so GetPolygonVertices copies nothing, or no
    // flags. GetPolygonMaterial returns -1 itself, because 0 could be a material.
    TEVRA_FAIL("Invalid index");
    return 0;
}

// Uses the first three points only, so a quad is taken to be flat. The order of the points sets
// the side: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1).
Tevra_Vector_3 Tevra_CollisionMesh::GetPolygonNormal(u32 uPolyIndex) const
{
    Tevra_Vector_3 axVertices[4];
    if (GetPolygonVertices(uPolyIndex, axVertices) == 0)
        return Tevra_Vector_3();
    Tevra_Vector_3 xNormal = (axVertices[1] - axVertices[0]).CrossProduct(axVertices[2] - axVertices[0]);
    xNormal.Normalise();
    return xNormal;
}

// The value is stored as given, without ConvertMaterial, so a caller passes a material ID and not
// a file index. The accessor looks at the table first, which is why the table has to go.
void Tevra_CollisionMesh::SetOverallMaterial(s16 sMaterial)
{
    TEVRA_DELETE_ARRAY(m_psPolygonMaterials);
    m_sOverallMaterial = sMaterial;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_CollisionMesh::GetPolygons
//   A shape's mesh as world triangles. Polygons flagged out of the dynamics are left out; double-sided ones are
//   not doubled here (only the level's gathering does that).
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_CollisionMesh::GetPolygons(u32 uRoom, Tevra_CollisionPolygon*& rpxCursor, const Tevra_Vector_3& xPosition,
                                     const Tevra_Matrix* pxOrientation) const
{
    // uRoom counts triangles, not polygons: three quads need room for six. The caller's cursor
    // ends up advanced by the number returned.
    if (uRoom < 1 || !rpxCursor)
        return 0;
    TEVRA_ASSERT_FORMATTED(m_uNumberOfPolys < LARGE_SHAPE_POLYGONS,
                           ("ARTIST WARNING: Collision mesh of object at (X: %f Y: %f Z: %f) has large number of "
                            "polygons. This will cause huge slowdown in the dynamics.",
                            static_cast<double>(xPosition.x), static_cast<double>(xPosition.y),
                            static_cast<double>(xPosition.z)));
    u32 uWritten = 0;
    for (u32 u = 0; u < m_uNumberOfPolys && uWritten < uRoom; ++u)
    {
        if (GetPolygonFlags(u) & TEVRA_POLYFLAG_NO_DYNAMICS)
            continue;
        Tevra_Vector_3 axVertices[4];
        const u32 uCount = GetPolygonVertices(u, axVertices);
        // Rotation comes before the shift, as the vertices turn about the mesh's own origin. A
        // null orientation means the shift alone.
        for (u32 k = 0; k < uCount; ++k)
        {
            if (pxOrientation)
                axVertices[k].MultiplyByMatrix(*pxOrientation);
            axVertices[k] += xPosition;
        }
        // The cursor has moved on by the time the second half is written, so the first triangle is
        // held by reference for its normal.
        Tevra_CollisionPolygon& rxFirst = *rpxCursor++;
        rxFirst.Set(axVertices[0], axVertices[1], axVertices[2]);
        ++uWritten;
        // A quad is cut along the diagonal from point 0 to point 2, and 2, 3, 0 keeps the winding
        // of 0, 1, 2. If room runs out between the halves, only the first is written.
        if (uCount == 4 && uWritten < uRoom)
        {
            (rpxCursor++)->SetWithNormal(axVertices[2], axVertices[3], axVertices[0], rxFirst.m_xNormal);
            ++uWritten;
        }
    }
    return uWritten;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_CollisionMesh::TestRay
//   The line is taken into the mesh's frame once; the sphere and then the box reject it before any polygon is
//   looked at.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_CollisionMesh::TestRay(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult,
                                  const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation) const
{
    // An overall flag the query ignores rejects the whole mesh, whether or not it has a flag
    // table.
    if (xQuery.m_uPolyFlagsToIgnore & m_usOverallFlags)
        return false;
    const Tevra_Vector_3 xCentre = xOrientation.Transform(m_xBox.GetCentre()) + xPosition;
    // The result's distance is an input too: it must hold the farthest distance of interest, or
    // the nearest hit so far, and whatever is not nearer is dropped.
    f32 fSphereDistance = 0.0f;
    if (!Tevra_LOS::RayIntersectsSphere(xQuery.m_xStart, xQuery.m_xDirection, xCentre, m_fRadius,
                                        &fSphereDistance) ||
        fSphereDistance >= rxResult.m_fDistance)
        return false;
    // Multiplying by the transpose undoes a matrix only when it is a pure rotation, so the
    // orientation must carry no scale. Lengths then agree in both frames, and local hit distances
    // compare directly with the result's.
    const Tevra_Vector_3 xLocalStart = xOrientation.TransformTransposed(xQuery.m_xStart - xPosition);
    const Tevra_Vector_3 xLocalDirection = xOrientation.TransformTransposed(xQuery.m_xDirection);
    f32 fBoxDistance = 0.0f;
    if (!Tevra_LOS::SegmentIntersectsBox(xLocalStart, xLocalDirection, m_xBox, &fBoxDistance) ||
        fBoxDistance >= rxResult.m_fDistance)
        return false;

    f32 fBest = rxResult.m_fDistance;
    s32 iBest = -1;
    for (u32 u = 0; u < m_uNumberOfPolys; ++u)
    {
        if (GetPolygonFlags(u) & xQuery.m_uPolyFlagsToIgnore)
            continue;
        Tevra_Vector_3 axVertices[4];
        const u32 uCount = GetPolygonVertices(u, axVertices);
        bool bFront = false;
        f32 fT = Tevra_LOS::RayIntersectsTriangle(xLocalStart, xLocalDirection, axVertices[0], axVertices[1],
                                                  axVertices[2], bFront);
        // The second half of a quad is tried only when the first gave no nearer hit.
        if (!(fT >= 0.0f && fT < fBest) && uCount == 4)
            fT = Tevra_LOS::RayIntersectsTriangle(xLocalStart, xLocalDirection, axVertices[2], axVertices[3],
                                                  axVertices[0], bFront);
        if (fT >= 0.0f && fT < fBest)
        {
            fBest = fT;
            iBest = static_cast<s32>(u);
        }
    }
    // With no nearer hit the result is left untouched, so one result can be passed through many
    // objects in turn.
    if (iBest < 0)
        return false;
    const u32 uBest = static_cast<u32>(iBest);
    // All the fields are written together, because an earlier, farther hit may have left its own
    // bone, module or polygon in them.
    rxResult.m_fDistance = fBest;
    rxResult.m_iBone = -1;
    rxResult.m_iAttachment = -1;
    rxResult.m_uPolyFlags = GetPolygonFlags(uBest);
    // No material, -1, comes out as 0xFFFF in the unsigned field.
    rxResult.m_uMaterial = static_cast<u16>(GetPolygonMaterial(uBest));
    // A normal is a direction, so it is rotated back to world space but not shifted.
    rxResult.m_xNormal = xOrientation.Transform(GetPolygonNormal(uBest));
    rxResult.m_iModule = -1;
    rxResult.m_iPolygon = -1;
    return true;
}
