#pragma once
// Tevra_PlatformRenderObject: draws rigid shapes (props, scenery, pickups: everything a shape instance shows that
// is not skinned). It keeps each shape's levels of detail, keyed by the shape's id, chooses one by the scaled
// distance from the camera, draws it lit by the instance's lighting, and drops a planar shadow of it onto the
// ground below when object shadows are on. The store is emptied at every level change and at shut-down.
//
// A level's vertex (20 bytes):
//   0   12  position, three floats
//   12  4   normal as an ARGB word (red x, green y, blue z; each channel c stands for 2c - 1)
//   16  4   texture coordinate, two signed 16-bit values (s stands for s x 10 / 32767.5 - 5 / 32768)
// Each level is one triangle strip of 16-bit indices.
//
// Vertex constants of the basic pass: c0..c3 the columns of view x projection; c7..c9 the world rows (rotation row
// i scaled, then position i); c11..c13 the red, green and blue lighting rows {x, y, z, constant}; c19 the texture
// offset; c20 {1 - fog amount, 0, 0, alpha}; c94 and c95 the unpacking constants. The planar shadow: c4, c5 the
// rotation rows 0 and 2 with the plane point's x and z; c6 {0, plane height, 0, 1}; c7 the shadow's colour.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "PC/Rendering/Tevra_RenderDevice.h"

class Tevra_Shape;
class Tevra_ShapeInstance;

// One level of detail of a shape; the levels of a shape form a list, most detailed first. A level owns its
// buffers; the next level is another shape key's record (or, for levels given to AddRenderData, kept by the store),
// not owned by this one.
struct Tevra_ObjectLOD
{
    Tevra_D3DHandle m_uVertexBuffer = 0;
    Tevra_D3DHandle m_uIndexBuffer = 0;
    s32 m_iMaterial = -1;
    u32 m_uNumberOfIndices = 0;
    u32 m_uNumberOfVertices = 0;
    u32 m_uNumberOfTriangles = 0;
    f32 m_fLODDistance = 0.0f;
    Tevra_ObjectLOD* m_pxNextLOD = nullptr;

    Tevra_ObjectLOD() = default;
    Tevra_ObjectLOD(const Tevra_ObjectLOD&) = delete;
    Tevra_ObjectLOD& operator=(const Tevra_ObjectLOD&) = delete;
};

class Tevra_PlatformRenderObject
{
public:
    static constexpr u32 VERTEX_BYTES = 20;
    static constexpr f32 SHADOW_RAY_LENGTH = 1000.0f;

    // The vertex of a level, as stored.
    struct Vertex
    {
        f32 fX, fY, fZ;
        u32 uNormal;
        s16 iU, iV;
    };
    // One level as a loader hands it over.
    struct LevelData
    {
        const Vertex* pxVertices;
        u32 uNumberOfVertices;
        const u16* puIndices; // a triangle strip
        u32 uNumberOfIndices;
        s32 iMaterial;
        f32 fLODDistance;
    };

    // Stores a shape's levels (most detailed first). False, with a report, when the shape has levels already, a
    // level has an index naming a vertex it lacks, or there is no device to hold the buffers.
    static bool AddRenderData(u32 uShapeID, const LevelData* pxLevels, u32 uNumberOfLevels);
    // The store, keyed by the shape's id. Add takes the record (made with TEVRA_NEW) but not the levels after it;
    // false, taking nothing, when the key is present. Destroy frees one record that no store took. Reset destroys
    // the store.
    static Tevra_ObjectLOD* Find(u32 uKey);
    static bool Add(u32 uKey, Tevra_ObjectLOD* pxLOD);
    static void Destroy(Tevra_ObjectLOD* pxLOD);
    static void Reset();

    // The first level, or null (reported) for a shape without levels.
    static Tevra_ObjectLOD* GetRenderData(const Tevra_Shape& rxShape);
    static s32 GetFirstMaterial(const Tevra_Shape& rxShape);
    // The first texture of the first level's material; -1 for none.
    static s32 GetFirstTexture(const Tevra_Shape& rxShape);
    // The level used at a scaled distance: the last whose switch distance is not above it.
    static const Tevra_ObjectLOD* SelectLevel(const Tevra_ObjectLOD* pxFirst, f32 fScaledDistance);

    // Draws the instance once in every camera of the mask that is active (camera 0 is current afterwards).
    static void RenderInAllCameras(const Tevra_Shape& rxShape, Tevra_ShapeInstance& rxInstance, u32 uColour,
                                   u32 uCameraMask);
    // Draws for the current camera; the top byte of the colour word is the alpha.
    static void RenderForCamera(const Tevra_Shape& rxShape, Tevra_ShapeInstance& rxInstance, u32 uColour);
    static void RenderBasic(const Tevra_ObjectLOD& rxLevel, const Tevra_Vector_3& xPosition,
                            const Tevra_Matrix& xRotation, const f32 afTextureOffset[2], f32 fAlpha,
                            const Tevra_Vector_3& xScale, s32 iTextureOverride);
    static void RenderScaled(const Tevra_ObjectLOD& rxLevel, const Tevra_Vector_3& xPosition,
                             const Tevra_Matrix& xRotation, f32 fAlpha, f32 fScale);
    static void RenderPlanarShadow(const Tevra_ObjectLOD& rxLevel, const Tevra_Vector_3& xPlanePoint,
                                   const Tevra_Matrix& xRotation);

    // The module system's hooks while it builds and updates its links: nothing to do here.
    static void OnModuleLinksBuilt() {}
    static void OnModuleLinksUpdated() {}
};
