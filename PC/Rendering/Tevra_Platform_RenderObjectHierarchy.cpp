/*
 * Stores each skin's vertex buffer, index buffer and strips under the skin's name hash, and draws
 * an animated hierarchy from them one node at a time. AddRenderData checks and packs the data
 * once. A draw then goes through BeginRender, RenderStrips for each node with that node's position
 * and rotation, and EndRender; the flat shadow has the same three steps of its own. Both passes
 * share one current-object pointer, so one has to be ended before the other begins. When a Begin
 * call refuses, no pass is opened by it.
 */
#include "PC/Rendering/Tevra_Platform_RenderObjectHierarchy.h"

#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_Render.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Animation/Tevra_TextureAnimation.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Light/Tevra_Lighting_Solution.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_RenderDataStore.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_MeshConstants.h"
#include "PC/Rendering/Tevra_MeshMaterialStates.h"
#include "PC/Rendering/Tevra_Render_States.h"

#include <cstring>

namespace
{
using Tevra_MeshConstants::VS_PLANAR_SHADOW;
// Vertex shader rows for plain, reflective and specular strips. The plain row is the one in force
// between strips.
constexpr u32 VS_HIERARCHY = 2;
constexpr u32 VS_HIERARCHY_SPHERE = 4;
constexpr u32 VS_HIERARCHY_SPECULAR = 8;
using Tevra_MeshConstants::PS_REFLECTIVE;
using Tevra_MeshConstants::PS_REFLECTIVE_ALPHA;
using Tevra_MeshConstants::PS_SPECULAR;
using Tevra_MeshConstants::REGISTER_EYE;
using Tevra_MeshConstants::REGISTER_SPHERE_ROWS;
using Tevra_MeshConstants::ALPHA_REFERENCE;

// Hierarchies: a see-through hierarchy keeps its materials' modes, blended; a reflective material is a mode of its
// own below the additive one.
constexpr Tevra_MeshMaterialStates::Ladder HIERARCHY_LADDER = {
    .bSeeThroughMode = false,
    .bAlphaMode = true,
    .bAdditiveMode = true,
    .bReflectiveMode = true,
    .bSpecularMode = true,
    .bAlphaTextureDecides = false,
    .bBlendFollowsAlpha = false,
    .iCasterStagePreset = 0,
};

// Owns the render data added to it; Reset frees every entry through Destroy.
Tevra_RenderDataStore<Tevra_HierarchyRenderData> s_xHierarchyStore;
// Borrowed from the store and set only while a pass is open. It must not outlive a Reset, which is
// why Reset ends by clearing it.
Tevra_HierarchyRenderData* s_pxCurrentHierarchyObject = nullptr;
Tevra_Animation* s_pxCurrentAnimation = nullptr;
// The two flags tell which pass set the shared pointer, so that strips of one kind are not drawn
// with the other's states.
bool s_bRenderOpen = false;
bool s_bShadowOpen = false;


// The looked-up data ready to open, or null after the reports of what is missing.
Tevra_HierarchyRenderData* DataToOpen(const Tevra_Animation& rxAnimation, const char* pcNoPolygons)
{
    // An animation without a skin is handled like a skin without data: both are reported and give
    // null.
    const Tevra_Hierarchy_Skin* pxSkin = rxAnimation.GetSkin();
    Tevra_HierarchyRenderData* pxData = pxSkin ? s_xHierarchyStore.xTree.Find(pxSkin->NameHash) : nullptr;
    if (!pxData)
    {
        TEVRA_FAIL("no Hierarchy strips to render");
        return nullptr;
    }
    // Empty data is legal, since AddRenderData accepts counts of zero. The caller decides whether
    // it deserves a report by passing a message or null.
    if (pxData->m_uTotalNumberOfVertices == 0 || pxData->m_uTotalNumberOfIndices == 0)
    {
        if (pcNoPolygons)
            TEVRA_FAIL(pcNoPolygons);
        return nullptr;
    }
    // With vertices and indices present, missing strips or buffers mean broken data, so these
    // cases are always reported.
    if (!TEVRA_VERIFY(pxData->m_uNumberOfStrips > 0, "No strips?"))
        return nullptr;
    if (!TEVRA_VERIFY(pxData->m_uVertexBuffer, "No VB") || !TEVRA_VERIFY(pxData->m_uIndexBuffer, "No IB"))
        return nullptr;
    // The device is tested last, so faults in the data are reported even when nothing could be
    // drawn.
    return Tevra_Direct3D::D3DDevice ? pxData : nullptr;
}

void SetVertexShader(u32 uRow)
{
    // Every row of the hierarchy reads the 24-byte vertex.
    Tevra_Direct3D_Shaders::SetVertexShader(uRow, true);
}
} // namespace


// ---------------------------------------------------------------------------------------------------------------
// The store
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Platform_RenderObjectHierarchy::AddRenderData(u32 uSkinHash, const Vertex* pxVertices,
                                                         u32 uNumberOfVertices, const u16* puIndices,
                                                         u32 uNumberOfIndices, const Tevra_HierarchyStrip* pxStrips,
                                                         u32 uNumberOfStrips)
{
    // The buffers are made on the device during this call, so data cannot be added ahead of it.
    if (!TEVRA_VERIFY(Tevra_Direct3D::D3DDevice, "No device for hierarchy buffers"))
        return false;
    // A second load under the same hash is refused and the first data stays, as a pass may be
    // holding a pointer to it.
    if (!TEVRA_VERIFY(!s_xHierarchyStore.xTree.Find(uSkinHash), "Hierarchy render data loaded twice"))
        return false;
    // A null pointer is accepted where its count is zero. The vertex limit is what a 16-bit index
    // can reach: 0x10000 vertices are numbered 0 to 0xFFFF.
    if (!TEVRA_VERIFY((uNumberOfVertices == 0 || pxVertices) && (uNumberOfIndices == 0 || puIndices) &&
                          (uNumberOfStrips == 0 || pxStrips) && uNumberOfVertices <= 0x10000,
                      "Hierarchy data missing"))
        return false;
    // Every index is checked before anything is allocated, so a refusal has nothing to free. With
    // 4 vertices, index 3 passes and index 4 is refused; with no vertices, any index is refused.
    for (u32 u = 0; u < uNumberOfIndices; ++u)
        if (!TEVRA_VERIFY(puIndices[u] < uNumberOfVertices, "Hierarchy index past its vertices"))
            return false;
    Tevra_HierarchyRenderData* pxData = TEVRA_NEW Tevra_HierarchyRenderData;
    if (uNumberOfVertices > 0)
    {
        u8* pucVertices = TEVRA_NEW_ARRAY(u8, uNumberOfVertices * VERTEX_BYTES);
        for (u32 u = 0; u < uNumberOfVertices; ++u)
        {
            // Each field is copied to a fixed offset, so the buffer does not depend on how the
            // compiler lays out Vertex. Position takes bytes 0 to 11, the normal 12 to 15, the
            // texture coordinates 16 to 19 and the alpha scale 20 to 23. Vertex 2 therefore starts
            // at byte 48. A change here has to match the layout the vertex shaders read.
            u8* pucOut = pucVertices + u * VERTEX_BYTES;
            std::memcpy(pucOut + 0, &pxVertices[u].fX, 4);
            std::memcpy(pucOut + 4, &pxVertices[u].fY, 4);
            std::memcpy(pucOut + 8, &pxVertices[u].fZ, 4);
            std::memcpy(pucOut + 12, &pxVertices[u].uNormal, 4);
            std::memcpy(pucOut + 16, &pxVertices[u].iU, 2);
            std::memcpy(pucOut + 18, &pxVertices[u].iV, 2);
            std::memcpy(pucOut + 20, &pxVertices[u].fAlphaScale, 4);
        }
        // The packed array is deleted straight afterwards, so the buffer must hold its own copy of
        // the bytes by the time this returns.
        pxData->m_uVertexBuffer = Tevra_MakeStaticBuffer(false, pucVertices, uNumberOfVertices * VERTEX_BYTES);
        TEVRA_DELETE_ARRAY(pucVertices);
    }
    if (uNumberOfIndices > 0)
        pxData->m_uIndexBuffer = Tevra_MakeStaticBuffer(true, puIndices, uNumberOfIndices * 2);
    pxData->m_uTotalNumberOfVertices = uNumberOfVertices;
    pxData->m_uTotalNumberOfIndices = uNumberOfIndices;
    if (uNumberOfStrips > 0)
    {
        // The strips are copied, so the caller keeps its own array and may free it after the call.
        pxData->m_pxStrips = TEVRA_NEW_ARRAY(Tevra_HierarchyStrip, uNumberOfStrips);
        for (u32 u = 0; u < uNumberOfStrips; ++u)
            pxData->m_pxStrips[u] = pxStrips[u];
    }
    pxData->m_uNumberOfStrips = uNumberOfStrips;
    // On success the store owns the data. On refusal it is still ours, and Destroy gives back the
    // buffers, the strips and the object together.
    if (!Add(uSkinHash, pxData))
    {
        Destroy(pxData);
        return false;
    }
    return true;
}

void Tevra_Platform_RenderObjectHierarchy::Initialise()
{
    // Clears only the state of an open pass; the stored data is not touched.
    s_pxCurrentHierarchyObject = nullptr;
    s_pxCurrentAnimation = nullptr;
    s_bRenderOpen = false;
    s_bShadowOpen = false;
}

const Tevra_HierarchyRenderData* Tevra_Platform_RenderObjectHierarchy::Find(u32 uKey)
{
    return s_xHierarchyStore.xTree.Find(uKey);
}

// When this returns false the caller still owns the data and has to destroy it, as AddRenderData
// does.
bool Tevra_Platform_RenderObjectHierarchy::Add(u32 uKey, Tevra_HierarchyRenderData* pxData)
{
    return s_xHierarchyStore.Add(uKey, pxData);
}

void Tevra_Platform_RenderObjectHierarchy::Destroy(Tevra_HierarchyRenderData* pxData)
{
    // Does not take the entry out of the store, so it is meant for data that was never stored or
    // that the store is dropping.
    if (!pxData)
        return;
    Tevra_ReleaseRenderBuffer(pxData->m_uVertexBuffer);
    Tevra_ReleaseRenderBuffer(pxData->m_uIndexBuffer);
    TEVRA_DELETE_ARRAY(pxData->m_pxStrips);
    TEVRA_DELETE(pxData);
}

void Tevra_Platform_RenderObjectHierarchy::Reset()
{
    // Asked before the store is emptied, and captured by value for use on each entry.
    const bool bSameDevice = s_xHierarchyStore.SameDevice();
    s_xHierarchyStore.Reset([bSameDevice](Tevra_HierarchyRenderData* pxData) {
        // Buffers made on an earlier device are not this one's to release. Clearing both handles
        // keeps Destroy from passing on a number that could now name something else.
        if (!bSameDevice)
            pxData->m_uVertexBuffer = pxData->m_uIndexBuffer = 0;
        Destroy(pxData);
    });
    // The current object may have just been freed, so the pass state is cleared along with it.
    Initialise();
}

Tevra_HierarchyRenderData* Tevra_Platform_RenderObjectHierarchy::GetRenderData(const Tevra_Hierarchy_Skin& rxSkin)
{
    Tevra_HierarchyRenderData* pxData = s_xHierarchyStore.xTree.Find(rxSkin.NameHash);
    TEVRA_ASSERT(pxData, "No strip data for hierarchy");
    return pxData;
}

bool Tevra_Platform_RenderObjectHierarchy::UsesAlpha(const Tevra_Hierarchy_Skin& rxSkin)
{
    const Tevra_HierarchyRenderData* pxData = s_xHierarchyStore.xTree.Find(rxSkin.NameHash);
    // The data pointer is tested in the loop condition, so a skin without data simply counts as
    // having no alpha, without a report.
    for (u32 u = 0; pxData && u < pxData->m_uNumberOfStrips; ++u)
    {
        // A strip with material -1 has no flags to look up. One strip with the flag is enough to
        // answer for the whole skin.
        const s32 iMaterial = pxData->m_pxStrips[u].m_iMaterial;
        if (iMaterial != -1 && Tevra_Material_System::IsFlagBit1Set(iMaterial))
            return true;
    }
    return false;
}

// A strip whose vertex or index range runs past the buffers would have the device read outside them: it is
// reported and never drawn.
bool Tevra_Platform_RenderObjectHierarchy::StripFits(const Tevra_HierarchyStrip& rxStrip,
                                                     const Tevra_HierarchyRenderData& rxData)
{
    // Both sums are widened to 64 bits first, so that a huge start value cannot wrap round and
    // pass as a small one.
    const u64 uLastVertex = static_cast<u64>(rxStrip.m_uLowestVertexUsed) + rxStrip.m_uNumberOfVertices;
    // A triangle strip of n triangles reads n + 2 indices. Starting at index 10 with 4 triangles
    // it reads 10 to 15, so the end is 16 and the buffer needs at least 16 indices.
    const u64 uLastIndex = static_cast<u64>(rxStrip.m_uStartVertexIndex) + rxStrip.m_uNumberOfTriangles + 2;
    return TEVRA_VERIFY(uLastVertex <= rxData.m_uTotalNumberOfVertices, "vertices out") &&
           TEVRA_VERIFY(uLastIndex <= rxData.m_uTotalNumberOfIndices, "indices out") &&
           TEVRA_VERIFY(rxStrip.m_uNumberOfTriangles >= 1, "tri count suspect");
}

bool Tevra_Platform_RenderObjectHierarchy::IsRenderOpen()
{
    return s_bRenderOpen;
}

bool Tevra_Platform_RenderObjectHierarchy::IsShadowOpen()
{
    return s_bShadowOpen;
}

// ---------------------------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Platform_RenderObjectHierarchy::BeginRender(Tevra_Animation& rxAnimation)
{
    // Null is passed as the message, so an empty hierarchy is skipped without a report.
    Tevra_HierarchyRenderData* pxData = DataToOpen(rxAnimation, nullptr);
    if (!pxData)
        return;
    s_pxCurrentHierarchyObject = pxData;
    s_pxCurrentAnimation = &rxAnimation;
    s_bRenderOpen = true;
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    // Sets the plain shaders that RenderStrips counts on: a strip in an ordinary mode does not
    // choose any itself.
    SetVertexShader(VS_HIERARCHY);
    Tevra_Direct3D_Shaders::SetPixelShader(Tevra_Direct3D_Shaders::PIXEL_SHADER_NONE);
    pxDevice->SetStreamSource(pxData->m_uVertexBuffer, VERTEX_BYTES);
    pxDevice->SetIndices(pxData->m_uIndexBuffer);
    rxStates.RequestCullMode(1);
    Tevra_MeshConstants::LoadViewProjection();
    Tevra_MeshConstants::LoadUnpacking();
    Tevra_MeshConstants::LoadSphereMap(REGISTER_EYE, REGISTER_SPHERE_ROWS);
    rxStates.RequestZEnable(true);
    rxStates.RequestZFunc(0);
    rxStates.RequestZWriteEnable(true);
    // An animation with a parent has the lighting updated for the parent and not for itself.
    // Without one, the strips are lit by whatever the current lighting already holds.
    if (rxAnimation.m_pxParentAnimation)
        Tevra_Hierarchy_Render::UpdateLighting(*rxAnimation.m_pxParentAnimation, 0);
    // EndRender closes the fog again, so an opened pass always needs its EndRender.
    Tevra_MeshConstants::BeginFog();
}

void Tevra_Platform_RenderObjectHierarchy::RenderStrips(Tevra_Animation& rxAnimation, u16 uNodeKey,
                                                        const Tevra_Vector_3& xPosition, const Tevra_Matrix& xRotation,
                                                        bool bShadowCaster)
{
    Tevra_HierarchyRenderData* pxData = s_pxCurrentHierarchyObject;
    // After a refused BeginRender this returns quietly, so callers can walk their nodes without
    // checking.
    if (!s_bRenderOpen || !pxData || !Tevra_Direct3D::D3DDevice)
        return;
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    // One fade value serves the whole animation. It goes to the vertex shader and also takes part
    // in choosing each strip's mode.
    const f32 fAlpha = rxAnimation.GetFadeValue();
    // The node's constants are loaded at its first drawable strip and shared by the rest, so a
    // node with no strips costs no uploads.
    bool bConstantsLoaded = false;
    for (u32 u = 0; u < pxData->m_uNumberOfStrips; ++u)
    {
        const Tevra_HierarchyStrip& rxStrip = pxData->m_pxStrips[u];
        // A node's strips can lie anywhere in the array, so each call goes through the whole list
        // and picks them out by key.
        if (rxStrip.m_uNodeKey != uNodeKey || rxStrip.m_uNumberOfTriangles < 1)
            continue;
        if (!StripFits(rxStrip, *pxData))
            continue;
        if (!bConstantsLoaded)
        {
            Tevra_MeshConstants::LoadWorldRows(7, xRotation, xPosition, Tevra_Vector_3(1.0f, 1.0f, 1.0f));
            Tevra_MeshConstants::LoadLightingRows(11, Tevra_Lighting_Solution::s_xCurrentLighting);
            // Fog is worked out once at the node's position, not per vertex. The first value is
            // the share of unfogged colour: a fog amount of 0.25 gives 0.75. The last carries the
            // fade.
            const f32 afFog[4] = {1.0f - Tevra_MeshConstants::FogAmountAt(xPosition), 0.0f, 0.0f, fAlpha};
            pxDevice->SetVertexShaderConstantF(20, afFog, 1);
            bConstantsLoaded = true;
        }
        const s32 iMaterial = rxStrip.m_iMaterial;
        const Tevra_Material* pxMaterial = iMaterial < 0 ? nullptr : Tevra_Material_System::GetMaterial(iMaterial);
        // Starts at zero and is sent for every strip; otherwise a strip without texture animation
        // would keep the offset of the one before it.
        f32 afOffset[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        Tevra_Vector_2 xOffset;
        if (pxMaterial && Tevra_TextureAnimation::GetFrameOffset(pxMaterial->m_uTextureAnimation,
                                                                 &rxAnimation.GetTextureAnimationState(), xOffset))
        {
            afOffset[0] = xOffset.x;
            afOffset[1] = xOffset.y;
        }
        pxDevice->SetVertexShaderConstantF(19, afOffset, 1);
        const s32 iTexture = iMaterial < 0 ? Tevra_Render_States::TEXTURE_NONE
                                           : Tevra_Material_System::GetTextureIndex(iMaterial, 0);
        rxStates.RequestTextureIndex(0, iTexture);
        const Tevra_MeshMaterialStates::Draw xDraw = {iMaterial, iTexture, fAlpha, bShadowCaster,
                                                      Tevra_MeshConstants::UsesPerPixelSpecular(iMaterial)};
        // The mode follows from the material, texture, fade and caster flag together, so two
        // strips of one node can be drawn quite differently.
        const Tevra_MeshMaterialStates::eMode eMode = Tevra_MeshMaterialStates::ChooseMode(HIERARCHY_LADDER, xDraw);
        Tevra_MeshMaterialStates::RequestStates(HIERARCHY_LADDER, eMode, xDraw);
        const bool bOwnShaders =
            eMode == Tevra_MeshMaterialStates::MODE_REFLECTIVE || eMode == Tevra_MeshMaterialStates::MODE_SPECULAR;
        if (eMode == Tevra_MeshMaterialStates::MODE_REFLECTIVE)
        {
            // The base and its reflection in one draw. A specular strip drawn before it used the eye registers
            // for the camera, so the eye transform is loaded again.
            const bool bAlphaMaterial = iMaterial >= 0 && Tevra_Material_System::IsFlagBit1Set(iMaterial);
            SetVertexShader(VS_HIERARCHY_SPHERE);
            Tevra_Direct3D_Shaders::SetPixelShader(bAlphaMaterial ? PS_REFLECTIVE_ALPHA : PS_REFLECTIVE);
            Tevra_MeshConstants::LoadSphereMap(REGISTER_EYE, REGISTER_SPHERE_ROWS);
        }
        else if (eMode == Tevra_MeshMaterialStates::MODE_SPECULAR)
        {
            SetVertexShader(VS_HIERARCHY_SPECULAR);
            Tevra_Direct3D_Shaders::SetPixelShader(PS_SPECULAR);
            Tevra_MeshConstants::LoadSpecular(REGISTER_EYE, iMaterial, Tevra_Lighting_Solution::s_xCurrentLighting);
        }
        pxDevice->DrawIndexedPrimitive(eTevra_D3DPrimitive::TriangleStrip, 0, rxStrip.m_uLowestVertexUsed,
                                       rxStrip.m_uNumberOfVertices, rxStrip.m_uStartVertexIndex,
                                       rxStrip.m_uNumberOfTriangles);
        Tevra_Render::AddPolygons(rxStrip.m_uNumberOfTriangles, 1, Tevra_Render::POLYGON_COUNTER_MESHES);
        // Depth writes are turned on again after an additive strip, so that the next strip starts
        // as BeginRender left things.
        if (eMode == Tevra_MeshMaterialStates::MODE_ADDITIVE)
            rxStates.RequestZWriteEnable(true);
        // Only the reflective and specular modes change shaders. Putting the plain pair back here
        // keeps the next strip from inheriting them.
        if (bOwnShaders)
        {
            SetVertexShader(VS_HIERARCHY);
            Tevra_Direct3D_Shaders::SetPixelShader(Tevra_Direct3D_Shaders::PIXEL_SHADER_NONE);
        }
    }
}

void Tevra_Platform_RenderObjectHierarchy::EndRender()
{
    // Does nothing after a BeginRender that refused, so the two calls can be paired without a
    // check.
    if (!s_bRenderOpen)
        return;
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    // Undoes what the last strip's mode may have left behind, for whatever is drawn next.
    rxStates.RequestAlphaTest(false, ALPHA_REFERENCE);
    rxStates.RequestTextureStageMode(0);
    rxStates.RequestBlendMode(0);
    s_pxCurrentHierarchyObject = nullptr;
    s_pxCurrentAnimation = nullptr;
    s_bRenderOpen = false;
    Tevra_MeshConstants::EndFog();
}

void Tevra_Platform_RenderObjectHierarchy::BeginShadow(Tevra_Animation& rxAnimation, const Tevra_Vector_3& xPosition)
{
    // Unlike the normal pass, an empty hierarchy is reported here.
    Tevra_HierarchyRenderData* pxData = DataToOpen(rxAnimation, "This hierarchy has no polys!");
    if (!pxData)
        return;
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    s_pxCurrentHierarchyObject = pxData;
    s_bShadowOpen = true;
    SetVertexShader(VS_PLANAR_SHADOW);
    Tevra_Direct3D_Shaders::SetPixelShader(Tevra_Direct3D_Shaders::PIXEL_SHADER_NONE);
    rxStates.RequestCullMode(1);
    Tevra_MeshConstants::LoadViewProjection();
    // The second value is the height of the plane the shadow is flattened onto, taken from the
    // position passed in.
    const f32 afPlane[4] = {0.0f, xPosition.y, 0.0f, 1.0f};
    pxDevice->SetVertexShaderConstantF(6, afPlane, 1);
    f32 afColour[4];
    Tevra_MeshConstants::ShadowColour(Tevra_MeshConstants::FogAmountAt(xPosition), afColour);
    pxDevice->SetVertexShaderConstantF(7, afColour, 1);
    // A pixel is drawn only while its stencil is 0, and drawing it inverts that value. Where two
    // strips overlap, the first turns 0 into a non-zero value and the second fails the test, so
    // the blended shadow darkens each pixel once. This counts on the stencil being 0 there
    // beforehand.
    pxDevice->SetStencil(true, eTevra_D3DCompare::Equal, 0, eTevra_D3DStencilOp::Keep, eTevra_D3DStencilOp::Keep,
                         eTevra_D3DStencilOp::Invert);
    // No texture is used, so strips of every material come out in the one shadow colour.
    rxStates.RequestTextureIndex(0, Tevra_Render_States::TEXTURE_NONE);
    rxStates.RequestTextureStageMode(0);
    rxStates.RequestBlendMode(1);
    rxStates.RequestAlphaTest(false, ALPHA_REFERENCE);
    pxDevice->SetStreamSource(pxData->m_uVertexBuffer, VERTEX_BYTES);
    pxDevice->SetIndices(pxData->m_uIndexBuffer);
}

void Tevra_Platform_RenderObjectHierarchy::RenderShadowStrips(u16 uNodeKey, const Tevra_Vector_3& xPosition,
                                                              const Tevra_Matrix& xRotation)
{
    Tevra_HierarchyRenderData* pxData = s_pxCurrentHierarchyObject;
    // Unlike RenderStrips, a call without an open pass is reported, so callers should test
    // IsShadowOpen after BeginShadow.
    if (!s_bShadowOpen || !pxData || !Tevra_Direct3D::D3DDevice)
    {
        TEVRA_FAIL("No object setup, will skip");
        return;
    }
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    // Only the rows for x and z are sent, each with its translation as the fourth value. The
    // height row is left out because the plane set in BeginShadow supplies the height.
    const f32 afRows[8] = {xRotation.Get(0, 0), xRotation.Get(0, 1), xRotation.Get(0, 2), xPosition.x,
                           xRotation.Get(2, 0), xRotation.Get(2, 1), xRotation.Get(2, 2), xPosition.z};
    pxDevice->SetVertexShaderConstantF(4, afRows, 2);
    for (u32 u = 0; u < pxData->m_uNumberOfStrips; ++u)
    {
        const Tevra_HierarchyStrip& rxStrip = pxData->m_pxStrips[u];
        // The range check comes last, so strips of other nodes are not reported on this node's
        // behalf.
        if (rxStrip.m_uNodeKey != uNodeKey || rxStrip.m_uNumberOfTriangles < 1 || !StripFits(rxStrip, *pxData))
            continue;
        pxDevice->DrawIndexedPrimitive(eTevra_D3DPrimitive::TriangleStrip, 0, rxStrip.m_uLowestVertexUsed,
                                       rxStrip.m_uNumberOfVertices, rxStrip.m_uStartVertexIndex,
                                       rxStrip.m_uNumberOfTriangles);
    }
}

void Tevra_Platform_RenderObjectHierarchy::EndShadow()
{
    if (!s_bShadowOpen)
        return;
    // The device may have gone since BeginShadow. The stencil is then left alone, but the pass is
    // still closed below.
    if (Tevra_Direct3D::D3DDevice)
        Tevra_Direct3D::D3DDevice->SetStencil(false, eTevra_D3DCompare::Always, 0, eTevra_D3DStencilOp::Keep,
                                              eTevra_D3DStencilOp::Keep, eTevra_D3DStencilOp::Keep);
    Tevra_Render_States::Get().RequestBlendMode(0);
    s_pxCurrentHierarchyObject = nullptr;
    s_bShadowOpen = false;
}
