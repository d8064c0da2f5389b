#pragma once
// Tevra_CollisionMesh: the triangles and quads of a level module or a shape, in the shape's own space. Polygons
// share vertices through 16-bit indices; flags and materials are stored per polygon only when they differ, else
// one overall value stands for all. Its stored form is drawn in Tevra_CollisionFormat.h.
//
// A mesh is read from a bounded cursor over its bytes and checks them before it keeps anything: counts that run
// past the bytes, or a polygon naming a vertex the mesh does not have, make it refuse the data (reported; the
// mesh is then empty and IsValid() is false), so no later query reads outside its arrays.

#include "Independent/Core/Tevra_Collision_Object.h"

class Tevra_Chunk_Stream;

class Tevra_CollisionMesh : public Tevra_Collision_Object
{
public:
    // Meshes with this many polygons or more are slow as moving shapes, whose polygons every sweep writes out.
    static constexpr u32 LARGE_SHAPE_POLYGONS = 200;

    // Turns a file-local material index (below 1000) into a material ID; the material system installs it. Without
    // one the index is kept as it is.
    using MaterialConverter = s16 (*)(s16 sFileIndex);
    static void SetMaterialConverter(MaterialConverter pfnConverter);

    // Reads the mesh at the cursor and advances it past the mesh.
    explicit Tevra_CollisionMesh(Tevra_Chunk_Stream& rxCursor);
    ~Tevra_CollisionMesh() override;
    Tevra_CollisionMesh(const Tevra_CollisionMesh&) = delete;
    Tevra_CollisionMesh& operator=(const Tevra_CollisionMesh&) = delete;

    // False when the data was refused.
    bool IsValid() const { return m_bValid; }
    s32 GetVersion() const { return m_iVersion; }

    u32 GetPolygons(u32 uRoom, Tevra_CollisionPolygon*& rpxCursor, const Tevra_Vector_3& xPosition,
                    const Tevra_Matrix* pxOrientation) const override;
    bool TestRay(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult, const Tevra_Vector_3& xPosition,
                 const Tevra_Matrix& xOrientation) const override;
    Tevra_CollisionMesh* AsCollisionMesh() override { return this; }
    const Tevra_CollisionMesh* AsCollisionMesh() const override { return this; }

    u32 GetNumberOfVertices() const { return m_uNumberOfVertices; }
    u32 GetNumberOfPolys() const { return m_uNumberOfPolys; }
    bool HasPolygonFlags() const { return m_pusPolygonFlags != nullptr; }
    bool HasPolygonMaterials() const { return m_psPolygonMaterials != nullptr; }

    // Per polygon; an index at or beyond the count is reported ("Invalid index") and answered with nothing. They
    // are inline: the line tests and the level's gathering ask them for every polygon they meet.
    u32 GetPolygonVertexCount(u32 uPolyIndex) const
    {
        if (uPolyIndex >= m_uNumberOfPolys)
            return ReportInvalidIndex();
        return m_pusPolygons[uPolyIndex * 4 + 3] == TRIANGLE_MARK ? 3 : 4;
    }
    bool IsQuad(u32 uPolyIndex) const { return GetPolygonVertexCount(uPolyIndex) == 4; }
    // The polygon's 3 or 4 points (module or shape space); returns how many.
    u32 GetPolygonVertices(u32 uPolyIndex, Tevra_Vector_3 (&axVertices)[4]) const
    {
        const u32 uCount = GetPolygonVertexCount(uPolyIndex);
        const u16* pusIndices = m_pusPolygons + uPolyIndex * 4;
        for (u32 u = 0; u < uCount; ++u)
            axVertices[u] = m_pxVertices[pusIndices[u]];
        return uCount;
    }
    // (second - first) x (third - first), normalised when not zero.
    Tevra_Vector_3 GetPolygonNormal(u32 uPolyIndex) const;
    u16 GetPolygonFlags(u32 uPolyIndex) const
    {
        if (uPolyIndex >= m_uNumberOfPolys)
            return static_cast<u16>(ReportInvalidIndex());
        return m_pusPolygonFlags ? m_pusPolygonFlags[uPolyIndex] : m_usOverallFlags;
    }
    s16 GetPolygonMaterial(u32 uPolyIndex) const
    {
        if (uPolyIndex >= m_uNumberOfPolys)
        {
            ReportInvalidIndex();
            return -1;
        }
        return m_psPolygonMaterials ? m_psPolygonMaterials[uPolyIndex] : m_sOverallMaterial;
    }

    // Every polygon takes this material; the per-polygon table is freed.
    void SetOverallMaterial(s16 sMaterial);

private:
    static constexpr u16 TRIANGLE_MARK = 0xFFFF;

    bool Read(Tevra_Chunk_Stream& rxCursor);
    void Release();
    // Reports a polygon index beyond the polygons; answers 0.
    static u32 ReportInvalidIndex();

    s32 m_iVersion = 0;
    u32 m_uNumberOfVertices = 0;
    Tevra_Vector_3* m_pxVertices = nullptr;
    u32 m_uNumberOfPolys = 0;
    u16* m_pusPolygons = nullptr; // four vertex indices per polygon
    u16* m_pusPolygonFlags = nullptr;
    s16* m_psPolygonMaterials = nullptr;
    bool m_bValid = false;
};
