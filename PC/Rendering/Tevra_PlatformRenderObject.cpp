/*
 * Keeps the levels of detail of shapes in device buffers and draws them, with a flattened shadow
 * on the ground. AddRenderData checks the level descriptions, builds a linked list and files its
 * first level under the shape's key, while the rest go to a side list that Reset also frees.
 * Drawing runs from RenderInAllCameras to RenderForCamera, which looks up the list, chooses a
 * level by distance and hands it to RenderBasic and, where a shadow applies, to
 * RenderPlanarShadow. Both draws go through the shared render state cache and put states back at
 * the end, so neither may return halfway.
 */
#include "PC/Rendering/Tevra_PlatformRenderObject.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Light/Tevra_Lighting_Solution.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_ShapeInstance.h"
#include "Independent/Shapes/Tevra_Shapes.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_RenderDataStore.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "PC/Rendering/Tevra_MeshConstants.h"
#include "PC/Rendering/Tevra_MeshMaterialStates.h"
#include "PC/Rendering/Tevra_Render_States.h"

#include <cstring>
#include <vector>

namespace
{
using Tevra_MeshConstants::VS_PLANAR_SHADOW;
// Row numbers for SetObjectVertexShader. RenderBasic takes the sphere row for a reflective draw,
// the specular row for a per-pixel specular one and this row for the others.
constexpr u32 VS_OBJECT = 1;
constexpr u32 VS_OBJECT_SPHERE = 3;
constexpr u32 VS_OBJECT_SPECULAR = 7;
using Tevra_MeshConstants::PS_REFLECTIVE;
using Tevra_MeshConstants::PS_REFLECTIVE_ALPHA;
using Tevra_MeshConstants::PS_SPECULAR;
using Tevra_MeshConstants::REGISTER_EYE;
using Tevra_MeshConstants::REGISTER_SPHERE_ROWS;
// Objects: a see-through instance draws see-through whatever its material; an alpha material whose texture does
// not blend draws opaque; a reflective material adds its reflection to its mode's draw.
constexpr Tevra_MeshMaterialStates::Ladder OBJECT_LADDER = {
    .bSeeThroughMode = true,
    .bAlphaMode = true,
    .bAdditiveMode = true,
    .bReflectiveMode = false,
    .bSpecularMode = true,
    .bAlphaTextureDecides = true,
    .bBlendFollowsAlpha = false,
    .iCasterStagePreset = 0,
};

// The stored vertex as the shaders read it.
constexpr Tevra_D3DVertexElement OBJECT_DECLARATION[] = {
    {0, 0, Tevra_D3DDeclType::FLOAT3, 0, Tevra_D3DDeclUsage::POSITION, 0},
    {0, 12, Tevra_D3DDeclType::ARGB, 0, Tevra_D3DDeclUsage::NORMAL, 0},
    {0, 16, Tevra_D3DDeclType::SHORT2, 0, Tevra_D3DDeclUsage::TEXCOORD, 0},
    TEVRA_D3DDECL_END};

// Maps a key to a level. For a shape loaded by AddRenderData that level is the head of its list,
// and the others are reached only through m_pxNextLOD.
Tevra_RenderDataStore<Tevra_ObjectLOD> s_xObjectStore;
// The levels after the first that AddRenderData made: no key holds them, so they are kept here and freed with the
// store.
std::vector<Tevra_ObjectLOD*> s_apxLaterLevels;


// The stored vertex written field by field, as the buffer holds it.
void WriteVertices(const Tevra_PlatformRenderObject::Vertex* pxVertices, u32 uCount, u8* pucOut)
{
    // The output advances by the stride and each field is copied to a fixed offset, so padding in
    // Vertex can't reach the buffer. The offsets must agree with OBJECT_DECLARATION: position at
    // 0, normal at 12, texture coordinates at 16.
    for (u32 u = 0; u < uCount; ++u, pucOut += Tevra_PlatformRenderObject::VERTEX_BYTES)
    {
        std::memcpy(pucOut + 0, &pxVertices[u].fX, 4);
        std::memcpy(pucOut + 4, &pxVertices[u].fY, 4);
        std::memcpy(pucOut + 8, &pxVertices[u].fZ, 4);
        // The packed normal is declared as a colour, so the shader receives its four bytes as
        // fractions from 0 to 1 and has to unpack them into a direction.
        std::memcpy(pucOut + 12, &pxVertices[u].uNormal, 4);
        // SHORT2 reaches the shader as whole numbers, 512 as 512.0, so the scaling to texture
        // space has to happen there.
        std::memcpy(pucOut + 16, &pxVertices[u].iU, 2);
        std::memcpy(pucOut + 18, &pxVertices[u].iV, 2);
    }
}

void SetObjectVertexShader(u32 uRow)
{
    // Registered on the first call and kept for the run. A failed registration leaves the index
    // negative, so the next call tries again.
    static s32 s_iDeclaration = -1;
    if (s_iDeclaration < 0)
        s_iDeclaration = Tevra_Direct3D_Shaders::RegisterVertexDeclaration(OBJECT_DECLARATION);
    Tevra_Direct3D_Shaders::SetVertexShader(uRow, false);
    // The check above matters because a failed index of -1 would turn into 4294967295 in this
    // cast.
    if (s_iDeclaration >= 0)
        Tevra_Direct3D_Shaders::SetVertexDeclaration(static_cast<u32>(s_iDeclaration));
}
} // namespace


// ---------------------------------------------------------------------------------------------------------------
// The store
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_PlatformRenderObject::AddRenderData(u32 uShapeID, const LevelData* pxLevels, u32 uNumberOfLevels)
{
    // All checks come before the first allocation, so a refused call leaves the store as it was
    // and has nothing to free.
    if (!TEVRA_VERIFY(Tevra_Direct3D::D3DDevice, "No device for object buffers"))
        return false;
    if (!TEVRA_VERIFY(pxLevels && uNumberOfLevels > 0, "No levels for the object"))
        return false;
    // A second load of the same shape is refused, and the levels already stored stay in place.
    if (!TEVRA_VERIFY(!s_xObjectStore.xTree.Find(uShapeID), "Object render data loaded twice"))
        return false;
    for (u32 uLevel = 0; uLevel < uNumberOfLevels; ++uLevel)
    {
        const LevelData& rxLevel = pxLevels[uLevel];
        // Indices take two bytes each, so the highest vertex one can name is 65535 and a level may
        // have at most 0x10000 vertices. A null index array passes only when the index count is 0.
        bool bFits = rxLevel.uNumberOfVertices <= 0x10000 && (rxLevel.uNumberOfIndices == 0 || rxLevel.puIndices);
        // bFits in the loop condition stops at the first bad index and also keeps a null array
        // from being read. With 4 vertices, index 3 passes and index 4 fails.
        for (u32 u = 0; bFits && u < rxLevel.uNumberOfIndices; ++u)
            bFits = rxLevel.puIndices[u] < rxLevel.uNumberOfVertices;
        if (!TEVRA_VERIFY(bFits, "Object strip indexes past its vertices"))
            return false;
    }
    Tevra_ObjectLOD* pxFirst = nullptr;
    // Points at the link to be filled next: first pxFirst, then the m_pxNextLOD of the level just
    // added. The list therefore keeps the order of pxLevels without a special case for the first.
    Tevra_ObjectLOD** ppxLink = &pxFirst;
    for (u32 uLevel = 0; uLevel < uNumberOfLevels; ++uLevel)
    {
        const LevelData& rxLevel = pxLevels[uLevel];
        Tevra_ObjectLOD* pxLOD = TEVRA_NEW Tevra_ObjectLOD;
        pxLOD->m_iMaterial = rxLevel.iMaterial;
        pxLOD->m_fLODDistance = rxLevel.fLODDistance;
        // A strip needs three indices for its first triangle. A level with less keeps zero handles
        // and counts but still joins the list, so it holds its place in the distance selection and
        // RenderBasic draws nothing for it.
        if (rxLevel.uNumberOfVertices > 0 && rxLevel.uNumberOfIndices >= 3)
        {
            // Scratch copy in the buffer's layout, needed only until the device buffer has been
            // made from it.
            u8* pucVertices = TEVRA_NEW_ARRAY(u8, rxLevel.uNumberOfVertices * VERTEX_BYTES);
            WriteVertices(rxLevel.pxVertices, rxLevel.uNumberOfVertices, pucVertices);
            pxLOD->m_uVertexBuffer =
                Tevra_MakeStaticBuffer(false, pucVertices, rxLevel.uNumberOfVertices * VERTEX_BYTES);
            TEVRA_DELETE_ARRAY(pucVertices);
            pxLOD->m_uIndexBuffer = Tevra_MakeStaticBuffer(true, rxLevel.puIndices, rxLevel.uNumberOfIndices * 2);
            pxLOD->m_uNumberOfVertices = rxLevel.uNumberOfVertices;
            pxLOD->m_uNumberOfIndices = rxLevel.uNumberOfIndices;
            // In a strip each index after the second adds one triangle, so 6 indices give 4. The
            // test for at least 3 indices keeps this subtraction from wrapping below zero.
            pxLOD->m_uNumberOfTriangles = rxLevel.uNumberOfIndices - 2;
        }
        *ppxLink = pxLOD;
        ppxLink = &pxLOD->m_pxNextLOD;
    }
    // Add files only the head. If it fails, nothing holds these levels, so the whole list is freed
    // here.
    if (!Add(uShapeID, pxFirst))
    {
        while (pxFirst)
        {
            // Read before Destroy, which deletes the level that holds the link.
            Tevra_ObjectLOD* pxNext = pxFirst->m_pxNextLOD;
            Destroy(pxFirst);
            pxFirst = pxNext;
        }
        return false;
    }
    // Starts at the second level because the store already holds the first; listing that one too
    // would make Reset destroy it twice. It runs only after Add succeeded, since the failure path
    // has freed the levels.
    for (Tevra_ObjectLOD* pxLOD = pxFirst->m_pxNextLOD; pxLOD; pxLOD = pxLOD->m_pxNextLOD)
        s_apxLaterLevels.push_back(pxLOD);
    return true;
}

Tevra_ObjectLOD* Tevra_PlatformRenderObject::Find(u32 uKey)
{
    return s_xObjectStore.xTree.Find(uKey);
}

// On success the level belongs to the store, which destroys it in Reset. On false it is still the
// caller's to free, as AddRenderData does.
bool Tevra_PlatformRenderObject::Add(u32 uKey, Tevra_ObjectLOD* pxLOD)
{
    return s_xObjectStore.Add(uKey, pxLOD);
}

// Frees this level and its two buffers but doesn't follow m_pxNextLOD, because the next level is
// held by another key or by s_apxLaterLevels and would be freed twice.
void Tevra_PlatformRenderObject::Destroy(Tevra_ObjectLOD* pxLOD)
{
    if (!pxLOD)
        return;
    Tevra_ReleaseRenderBuffer(pxLOD->m_uVertexBuffer);
    Tevra_ReleaseRenderBuffer(pxLOD->m_uIndexBuffer);
    TEVRA_DELETE(pxLOD);
}

void Tevra_PlatformRenderObject::Reset()
{
    // Asked once, before anything is destroyed, so that all levels are treated alike.
    const bool bSameDevice = s_xObjectStore.SameDevice();
    const auto DestroyLevel = [bSameDevice](Tevra_ObjectLOD* pxLOD) {
        // Handles made on an earlier device mean nothing to the present one, where the same number
        // could name another buffer. They are zeroed so that Destroy frees only the record's
        // memory.
        if (!bSameDevice)
            pxLOD->m_uVertexBuffer = pxLOD->m_uIndexBuffer = 0;
        Destroy(pxLOD);
    };
    for (Tevra_ObjectLOD* pxLOD : s_apxLaterLevels)
        DestroyLevel(pxLOD);
    // Emptied so that a second Reset doesn't destroy the same levels again.
    s_apxLaterLevels.clear();
    s_xObjectStore.Reset(DestroyLevel);
}

// Expects the shape to be loaded and asserts if it isn't, but still returns the null, which
// RenderForCamera checks. GetFirstMaterial treats the same case as normal.
Tevra_ObjectLOD* Tevra_PlatformRenderObject::GetRenderData(const Tevra_Shape& rxShape)
{
    Tevra_ObjectLOD* pxFirst = s_xObjectStore.xTree.Find(rxShape.GetShapeID());
    TEVRA_ASSERT(pxFirst, "No strip data for Object");
    return pxFirst;
}

// Returns -1 both for a shape with no stored levels and for a first level without a material, so
// the caller can't tell the two apart.
s32 Tevra_PlatformRenderObject::GetFirstMaterial(const Tevra_Shape& rxShape)
{
    const Tevra_ObjectLOD* pxFirst = s_xObjectStore.xTree.Find(rxShape.GetShapeID());
    return pxFirst ? pxFirst->m_iMaterial : -1;
}

s32 Tevra_PlatformRenderObject::GetFirstTexture(const Tevra_Shape& rxShape)
{
    const s32 iMaterial = GetFirstMaterial(rxShape);
    return iMaterial < 0 ? -1 : Tevra_Material_System::GetTextureIndex(iMaterial, 0);
}

// Moves on while the next level's distance has been reached, and stops at the first that hasn't,
// so the distances must rise along the list. With later levels at 20 and 50, a scaled distance of
// 19 gives the first level, 20 the second and 50 the third. The first level's own distance is
// never read, and a null list gives null.
const Tevra_ObjectLOD* Tevra_PlatformRenderObject::SelectLevel(const Tevra_ObjectLOD* pxFirst, f32 fScaledDistance)
{
    const Tevra_ObjectLOD* pxLevel = pxFirst;
    while (pxLevel && pxLevel->m_pxNextLOD && fScaledDistance >= pxLevel->m_pxNextLOD->m_fLODDistance)
        pxLevel = pxLevel->m_pxNextLOD;
    return pxLevel;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PlatformRenderObject::RenderInAllCameras
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PlatformRenderObject::RenderInAllCameras(const Tevra_Shape& rxShape, Tevra_ShapeInstance& rxInstance,
                                                    u32 uColour, u32 uCameraMask)
{
    const u32 uCameras = Tevra_Camera::GetNumberOfCameras();
    // The counter is signed so that the loop can end below 0, and with no cameras it starts at -1
    // and does nothing. Counting down leaves camera 0 current afterwards, even when it was skipped
    // for drawing.
    for (s32 iCamera = static_cast<s32>(uCameras) - 1; iCamera >= 0; --iCamera)
    {
        Tevra_Camera::SetCurrentCamera(static_cast<u32>(iCamera));
        const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCurrent();
        // Bit n of the mask stands for camera n, so a mask of 5 allows cameras 0 and 2.
        if (!rxCamera.m_bActive || !(uCameraMask & (1u << iCamera)) ||
            rxCamera.m_uEntityToIgnore == TEVRA_GUID_UNREGISTERED)
            continue;
        // Takes no argument, so it has to follow SetCurrentCamera.
        Tevra_Direct3D::SetCameraViewport();
        RenderForCamera(rxShape, rxInstance, uColour);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PlatformRenderObject::RenderForCamera
//   The planar shadow goes on the ground found straight below the object (y points down); with no ground within
//   the ray's length there is nothing to cast it on.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PlatformRenderObject::RenderForCamera(const Tevra_Shape& rxShape, Tevra_ShapeInstance& rxInstance,
                                                 u32 uColour)
{
    const Tevra_ObjectLOD* pxFirst = GetRenderData(rxShape);
    if (!pxFirst)
        return;
    // Done before the draw because RenderBasic takes its lighting from the shared
    // s_xCurrentLighting, not from a parameter.
    rxInstance.ComputeLighting();
    const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCurrent();
    const Tevra_Vector_3& xPosition = rxInstance.GetPosition();
    // The camera's scale stretches or shrinks the distance before the level is chosen: 40 units at
    // a scale of 0.5 count as 20, which keeps the finer levels in use for longer.
    const f32 fScaled = (xPosition - rxCamera.m_xPosition).Magnitude() * rxCamera.m_fLODScale;
    const Tevra_ObjectLOD* pxLevel = SelectLevel(pxFirst, fScaled);
    const f32 afOffset[2] = {0.0f, 0.0f};
    // Only the top byte of the colour is used. The factor is 1/255, so 0xFF gives 1.0 and 0x80
    // about 0.502.
    const f32 fAlpha = static_cast<f32>(uColour >> 24) * 0.003921569f;
    RenderBasic(*pxLevel, xPosition, rxInstance.GetOrientation(), afOffset, fAlpha, Tevra_Vector_3(1.0f, 1.0f, 1.0f),
                Tevra_Render_States::TEXTURE_NONE);

    if (Tevra_Direct3D_UserOptions::GetObjectShadows() != 1 || (rxInstance.m_uFlags & Tevra_ShapeInstance::FLAG_NO_SHADOW))
        return;
    Tevra_LOS_Query xQuery;
    // The ray starts 0.1 above the position, as y points down, so an object standing exactly on
    // the ground still finds it.
    xQuery.SetWithDistance(Tevra_Vector_3(xPosition.x, xPosition.y - 0.1f, xPosition.z), Tevra_Vector_3(0.0f, 1.0f, 0.0f),
                           TEVRA_GUID_UNREGISTERED, SHADOW_RAY_LENGTH);
    const Tevra_LOS_Result& rxResult = Tevra_LOS::TestEnvironment(xQuery);
    if (rxResult.m_fDistance > SHADOW_RAY_LENGTH)
        return;
    // Goes from the ray's start down to the hit, then 0.01 back up so that the shadow doesn't
    // fight the ground for depth. For an object at y 5 over ground at 6, the ray starts at 4.9,
    // the distance is 1.1 and the plane lies at 5.99.
    const Tevra_Vector_3 xPlane(xPosition.x, xPosition.y - 0.1f + rxResult.m_fDistance - 0.01f, xPosition.z);
    RenderPlanarShadow(*pxLevel, xPlane, rxInstance.GetOrientation());
}

// Draws a level the caller has already chosen, at one scale on all axes. It doesn't compute
// lighting, so the draw uses whatever s_xCurrentLighting holds at the time.
void Tevra_PlatformRenderObject::RenderScaled(const Tevra_ObjectLOD& rxLevel, const Tevra_Vector_3& xPosition,
                                              const Tevra_Matrix& xRotation, f32 fAlpha, f32 fScale)
{
    const f32 afOffset[2] = {0.0f, 0.0f};
    RenderBasic(rxLevel, xPosition, xRotation, afOffset, fAlpha, Tevra_Vector_3(fScale, fScale, fScale),
                Tevra_Render_States::TEXTURE_NONE);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PlatformRenderObject::RenderBasic
//   Modes in order of precedence: see-through instance, self-illuminated, alpha material, additive, per-pixel
//   specular, plain. A reflective material (other than a self-illuminated one, whose second stage carries its
//   glow) adds its reflection in the same draw: the lit base and the sphere map together, blended as its mode
//   says, so the base is drawn once and the reflection once; per-pixel specular gives way to the reflection.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PlatformRenderObject::RenderBasic(const Tevra_ObjectLOD& rxLevel, const Tevra_Vector_3& xPosition,
                                             const Tevra_Matrix& xRotation, const f32 afTextureOffset[2], f32 fAlpha,
                                             const Tevra_Vector_3& xScale, s32 iTextureOverride)
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    // Leaves before the polygon count and BeginFog, so an empty level isn't counted and BeginFog
    // stays paired with EndFog.
    if (!pxDevice || !rxLevel.m_uVertexBuffer || !rxLevel.m_uIndexBuffer || rxLevel.m_uNumberOfTriangles == 0)
        return;
    Tevra_Render::AddPolygons(rxLevel.m_uNumberOfTriangles, 1, Tevra_Render::POLYGON_COUNTER_MESHES);
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    Tevra_MeshConstants::BeginFog();

    const s32 iMaterial = rxLevel.m_iMaterial;
    const u32 uAnimated = iMaterial < 0 ? 0 : Tevra_Material_System::GetAnimatedFlags(iMaterial);
    // An override wins over the material's own texture; without either, the draw is untextured. A
    // negative material must not reach the material system.
    const s32 iTexture =
        iTextureOverride != Tevra_Render_States::TEXTURE_NONE
            ? iTextureOverride
            : (iMaterial < 0 ? Tevra_Render_States::TEXTURE_NONE : Tevra_Material_System::GetTextureIndex(iMaterial, 0));
    const bool bAlphaMaterial = iMaterial >= 0 && Tevra_Material_System::IsFlagBit1Set(iMaterial);
    // A self-illuminated draw keeps its glow on stage 1 and takes no reflection; per-pixel specular gives way to
    // the reflection (the self-illuminated rung lies above the specular one, so the first choice settles it).
    Tevra_MeshMaterialStates::Draw xDraw = {iMaterial, iTexture, fAlpha, false, false};
    const bool bReflective =
        Tevra_MeshMaterialStates::ChooseMode(OBJECT_LADDER, xDraw) != Tevra_MeshMaterialStates::MODE_SELF_ILLUMINATED &&
        (uAnimated & Tevra_Material_System::FLAG_REFLECTIVE);
    // Settled before the second ChooseMode, whose result drives the shader, the states and the
    // restoring at the end. The first result was found without knowing about specular.
    xDraw.bSpecular = !bReflective && Tevra_MeshConstants::UsesPerPixelSpecular(iMaterial);
    const Tevra_MeshMaterialStates::eMode eMode = Tevra_MeshMaterialStates::ChooseMode(OBJECT_LADDER, xDraw);
    const bool bSpecular = eMode == Tevra_MeshMaterialStates::MODE_SPECULAR;

    SetObjectVertexShader(bReflective ? VS_OBJECT_SPHERE : (bSpecular ? VS_OBJECT_SPECULAR : VS_OBJECT));
    Tevra_MeshConstants::LoadUnpacking();
    pxDevice->SetStreamSource(rxLevel.m_uVertexBuffer, VERTEX_BYTES);
    pxDevice->SetIndices(rxLevel.m_uIndexBuffer);
    rxStates.RequestCullMode(1);
    rxStates.RequestTextureIndex(0, iTexture);

    Tevra_MeshConstants::LoadViewProjection();
    // The numbers here and below are vertex constant registers: world rows from 7, lighting from
    // 11, texture offset in 19, fog and alpha in 20. They have to match what the object shaders
    // read.
    Tevra_MeshConstants::LoadWorldRows(7, xRotation, xPosition, xScale);
    Tevra_MeshConstants::LoadLightingRows(11, Tevra_Lighting_Solution::s_xCurrentLighting);
    const f32 afOffset[4] = {afTextureOffset[0], afTextureOffset[1], 0.0f, 0.0f};
    pxDevice->SetVertexShaderConstantF(19, afOffset, 1);
    // Holds the share of light left after fog, so a fog amount of 0.25 gives 0.75. It is worked
    // out once at the object's position, so the whole object fades evenly.
    const f32 afFog[4] = {1.0f - Tevra_MeshConstants::FogAmountAt(xPosition), 0.0f, 0.0f, fAlpha};
    pxDevice->SetVertexShaderConstantF(20, afFog, 1);

    Tevra_MeshMaterialStates::RequestStates(OBJECT_LADDER, eMode, xDraw);
    // This and LoadSphereMap both write from REGISTER_EYE. They don't collide because bSpecular is
    // cleared in xDraw for a reflective draw.
    if (bSpecular)
        Tevra_MeshConstants::LoadSpecular(REGISTER_EYE, iMaterial, Tevra_Lighting_Solution::s_xCurrentLighting);
    if (bReflective)
    {
        Tevra_MeshConstants::LoadSphereMap(REGISTER_EYE, REGISTER_SPHERE_ROWS);
        rxStates.RequestTextureIndex(1, Tevra_MeshConstants::SphereMapTexture());
    }
    // After the stage preset, which unbinds any pixel shader.
    Tevra_Direct3D_Shaders::SetPixelShader(bReflective ? (bAlphaMaterial ? PS_REFLECTIVE_ALPHA : PS_REFLECTIVE)
                                                       : (bSpecular ? PS_SPECULAR : Tevra_Direct3D_Shaders::PIXEL_SHADER_NONE));
    pxDevice->DrawIndexedPrimitive(eTevra_D3DPrimitive::TriangleStrip, 0, 0, rxLevel.m_uNumberOfVertices, 0,
                                   rxLevel.m_uNumberOfTriangles);

    // Taken off again so that later draws which rely on the texture stage presets aren't run
    // through this shader.
    if (bReflective || bSpecular)
        Tevra_Direct3D_Shaders::SetPixelShader(Tevra_Direct3D_Shaders::PIXEL_SHADER_NONE);
    // Depth writing is switched back on after an additive draw, so that solid meshes drawn later
    // still write their depth.
    if (eMode == Tevra_MeshMaterialStates::MODE_ADDITIVE)
        rxStates.RequestZWriteEnable(true);
    rxStates.RequestAlphaTest(false, Tevra_MeshConstants::ALPHA_REFERENCE);
    rxStates.RequestTextureStageMode(0);
    rxStates.RequestBlendMode(0);
    Tevra_MeshConstants::EndFog();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PlatformRenderObject::RenderPlanarShadow
//   Flattened onto the plane and drawn where the stencil still holds 0, which it then inverts: each pixel is
//   darkened once however many of the strip's triangles cover it.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PlatformRenderObject::RenderPlanarShadow(const Tevra_ObjectLOD& rxLevel, const Tevra_Vector_3& xPlanePoint,
                                                    const Tevra_Matrix& xRotation)
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    if (!pxDevice || !rxLevel.m_uVertexBuffer || !rxLevel.m_uIndexBuffer || rxLevel.m_uNumberOfTriangles == 0)
        return;
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    // Uses the same vertex declaration as RenderBasic, because the shadow is drawn from the
    // level's own vertex buffer.
    SetObjectVertexShader(VS_PLANAR_SHADOW);
    Tevra_Direct3D_Shaders::SetPixelShader(Tevra_Direct3D_Shaders::PIXEL_SHADER_NONE);
    pxDevice->SetStreamSource(rxLevel.m_uVertexBuffer, VERTEX_BYTES);
    pxDevice->SetIndices(rxLevel.m_uIndexBuffer);
    rxStates.RequestCullMode(1);
    Tevra_MeshConstants::LoadViewProjection();
    // World x and z rows, each with its translation last. With no rotation and a plane point at x
    // 10 and z 20, the vertex (1, 2, 3) lands at x 11 and z 23. The y row is left out because the
    // plane supplies the height.
    const f32 afRows[8] = {xRotation.Get(0, 0), xRotation.Get(0, 1), xRotation.Get(0, 2), xPlanePoint.x,
                           xRotation.Get(2, 0), xRotation.Get(2, 1), xRotation.Get(2, 2), xPlanePoint.z};
    pxDevice->SetVertexShaderConstantF(4, afRows, 2);
    const f32 afPlane[4] = {0.0f, xPlanePoint.y, 0.0f, 1.0f};
    pxDevice->SetVertexShaderConstantF(6, afPlane, 1);
    f32 afColour[4];
    // The fog amount is taken once at the plane point, so the whole shadow fades together.
    Tevra_MeshConstants::ShadowColour(Tevra_MeshConstants::FogAmountAt(xPlanePoint), afColour);
    pxDevice->SetVertexShaderConstantF(7, afColour, 1);
    // A pixel that passes both tests turns its stencil from 0 to all ones, so the next triangle
    // there fails the Equal test. Nothing here clears the stencil, so a pixel darkened by an
    // earlier shadow is not darkened again either.
    pxDevice->SetStencil(true, eTevra_D3DCompare::Equal, 0, eTevra_D3DStencilOp::Keep, eTevra_D3DStencilOp::Keep,
                         eTevra_D3DStencilOp::Invert);
    rxStates.RequestTextureIndex(0, Tevra_Render_States::TEXTURE_NONE);
    rxStates.RequestTextureStageMode(0);
    rxStates.RequestBlendMode(1);
    rxStates.RequestAlphaTest(false, Tevra_MeshConstants::ALPHA_REFERENCE);
    pxDevice->DrawIndexedPrimitive(eTevra_D3DPrimitive::TriangleStrip, 0, 0, rxLevel.m_uNumberOfVertices, 0,
                                   rxLevel.m_uNumberOfTriangles);
    // The stencil is set directly on the device, not through rxStates, so it has to be switched
    // off here or later draws would be tested against it.
    pxDevice->SetStencil(false, eTevra_D3DCompare::Always, 0, eTevra_D3DStencilOp::Keep, eTevra_D3DStencilOp::Keep,
                         eTevra_D3DStencilOp::Keep);
    rxStates.RequestBlendMode(0);
}
