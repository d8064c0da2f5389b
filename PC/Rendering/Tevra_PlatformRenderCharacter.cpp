/*
 * Stores the strips and device buffers of skinned characters by skin hash and draws them with
 * vertex-shader skinning, as lit models or as flat shadows. AddRenderData checks the given data,
 * builds the buffers and links one record per strip. Before a draw, the pose must be put into the
 * file-wide palette with SetPaletteEntry; LoadBoneConstants copies it from there into shader
 * registers. Render takes the strips through RenderBasic, which picks shaders and states from the
 * material, while RenderPlanarShadow uses one shader for all strips. Since the palette is shared,
 * one character must be drawn before the next one's pose is set.
 */
#include "PC/Rendering/Tevra_PlatformRenderCharacter.h"

#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Animation/Tevra_TextureAnimation.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Light/Tevra_Lighting_Solution.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_RenderDataStore.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_MeshConstants.h"
#include "PC/Rendering/Tevra_MeshMaterialStates.h"
#include "PC/Rendering/Tevra_Render_States.h"

#include <cmath>
#include <cstring>

namespace
{
using Tevra_MeshConstants::ALPHA_REFERENCE;
// Each LONG number has a SHORT partner, and RenderBasic picks between them with one test for the
// whole strip. The specular shader has a single form, used whichever way that test went.
constexpr u32 VS_SKINNED_SPHERE_LONG = 12;
constexpr u32 VS_SKINNED_SPHERE_SHORT = 13;
constexpr u32 VS_SKINNED_GLOSS_LONG = 14;
constexpr u32 VS_SKINNED_GLOSS_SHORT = 15;
constexpr u32 VS_SKINNED_SPECULAR = 16;
constexpr s32 PS_GLOSS = 3;
using Tevra_MeshConstants::PS_SPECULAR;
constexpr u32 REGISTER_CAMERA = 8;
// The sphere map's rows in the reflection draw: past the registers of the last render bone.
constexpr u32 REGISTER_SKINNED_SPHERE_ROWS =
    Tevra_PlatformRenderCharacter::FIRST_BONE_REGISTER + 3 * Tevra_PlatformRenderCharacter::MAX_RENDER_BONES;
// Raising the bone limit or moving the first bone register shifts these rows, so the shader that
// reads them has to change in the same step.
static_assert(REGISTER_SKINNED_SPHERE_ROWS == 204, "the reflection rows read the sphere map from c204");

// Skins: the material's alpha flag and the draw's alpha decide blending and the alpha test in every mode; additive
// materials draw plainly; the gloss is drawn within the plain mode and the reflection in a draw of its own.
constexpr Tevra_MeshMaterialStates::Ladder CHARACTER_LADDER = {
    .bSeeThroughMode = false,
    .bAlphaMode = false,
    .bAdditiveMode = false,
    .bReflectiveMode = false,
    .bSpecularMode = false,
    .bAlphaTextureDecides = false,
    .bBlendFollowsAlpha = true,
    .iCasterStagePreset = 1,
};

Tevra_RenderDataStore<Tevra_CharacterStrip> s_xStrips;
// Indexed by skeleton bone, not by render bone; LoadBoneConstants does the mapping. Entries keep
// their values until they are overwritten, so a bone that is not set for a character is drawn with
// the pose left by an earlier one.
Tevra_Matrix s_axPaletteMatrix[Tevra_PlatformRenderCharacter::MAX_RENDER_BONES];
Tevra_Vector_3 s_axPaletteTranslation[Tevra_PlatformRenderCharacter::MAX_RENDER_BONES];


// The vertex written field by field, as the buffer holds it (20 floats).
void WriteCharacterVertices(const Tevra_PlatformRenderCharacter::Vertex* pxVertices, u32 uCount, u8* pucOut)
{
    for (u32 u = 0; u < uCount; ++u, pucOut += Tevra_PlatformRenderCharacter::VERTEX_BYTES)
    {
        const Tevra_PlatformRenderCharacter::Vertex& rxVertex = pxVertices[u];
        // Sixteen floats, 64 bytes: position at 0, normal at 3, texture coordinates at 6, bone
        // indices at 8 and bone weights at 12. Copying by field keeps this layout independent of
        // the order or padding of the members in Vertex.
        f32 afFields[16];
        std::memcpy(afFields + 0, rxVertex.afPosition, 12);
        std::memcpy(afFields + 3, rxVertex.afNormal, 12);
        std::memcpy(afFields + 6, rxVertex.afTexCoord, 8);
        std::memcpy(afFields + 8, rxVertex.afBoneIndex, 16);
        std::memcpy(afFields + 12, rxVertex.afBoneWeight, 16);
        std::memcpy(pucOut, afFields, sizeof(afFields));
    }
}

} // namespace


// ---------------------------------------------------------------------------------------------------------------
// The store
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_PlatformRenderCharacter::AddRenderData(u32 uSkinHash, const Vertex* pxVertices, u32 uNumberOfVertices,
                                                  const StripData* pxStrips, u32 uNumberOfStrips,
                                                  const u8* pucRenderBones, u32 uNumberOfRenderBones)
{
    // Every check on the input runs before the first allocation, so a refusal up to that point has
    // nothing to clean up.
    if (!TEVRA_VERIFY(Tevra_Direct3D::D3DDevice, "No device for character buffers"))
        return false;
    // Indices are stored in two bytes each, so they can name at most 65536 vertices.
    if (!TEVRA_VERIFY(pxVertices && uNumberOfVertices > 0 && uNumberOfVertices <= 0x10000 && pxStrips &&
                          uNumberOfStrips > 0,
                      "No vertices or strips for the character"))
        return false;
    // A count of zero is valid and means that there is no map: the vertices then address skeleton
    // bones directly. Any other count needs the map itself.
    if (!TEVRA_VERIFY(uNumberOfRenderBones <= MAX_RENDER_BONES && (uNumberOfRenderBones == 0 || pucRenderBones),
                      "No render bone map"))
        return false;
    // Add would refuse the duplicate as well, but only after the buffers had been built.
    if (!TEVRA_VERIFY(!s_xStrips.xTree.Find(uSkinHash), "Character render data loaded twice"))
        return false;
    // Vertices hold bone indices as register offsets, three registers to a bone, so the limit is
    // three times the bone count. With 20 render bones a value must be below 60, and the last bone
    // starts at 57. Without a map the palette size is the limit, as the skeleton's size is not
    // known here. A NaN fails the first comparison and is refused too.
    const u32 uBoneLimit = uNumberOfRenderBones ? uNumberOfRenderBones : MAX_RENDER_BONES;
    for (u32 u = 0; u < uNumberOfVertices; ++u)
        for (f32 fIndex : pxVertices[u].afBoneIndex)
            if (!TEVRA_VERIFY(fIndex >= 0.0f && fIndex < static_cast<f32>(uBoneLimit * 3),
                              "Character vertex names a bone past its map"))
                return false;
    for (u32 uStrip = 0; uStrip < uNumberOfStrips; ++uStrip)
    {
        // The loop below runs only while bFits holds, so a strip with a null index pointer is
        // turned down without being read.
        bool bFits = pxStrips[uStrip].uNumberOfIndices >= 3 && pxStrips[uStrip].puIndices;
        for (u32 u = 0; bFits && u < pxStrips[uStrip].uNumberOfIndices; ++u)
            bFits = pxStrips[uStrip].puIndices[u] < uNumberOfVertices;
        if (!TEVRA_VERIFY(bFits, "Character strip indexes past its vertices"))
            return false;
    }

    u8* pucVertices = TEVRA_NEW_ARRAY(u8, uNumberOfVertices * VERTEX_BYTES);
    WriteCharacterVertices(pxVertices, uNumberOfVertices, pucVertices);
    // The first argument tells vertex data (false) from index data (true), as the strips' calls
    // below show.
    const Tevra_D3DHandle uVertexBuffer = Tevra_MakeStaticBuffer(false, pucVertices, uNumberOfVertices * VERTEX_BYTES);
    TEVRA_DELETE_ARRAY(pucVertices);

    Tevra_CharacterStrip* pxFirst = nullptr;
    // Points at the link to fill next: first pxFirst itself, then the m_pxNext of the strip just
    // made. The list thus keeps the order of the input without a special case for its head.
    Tevra_CharacterStrip** ppxLink = &pxFirst;
    for (u32 uStrip = 0; uStrip < uNumberOfStrips; ++uStrip)
    {
        const StripData& rxData = pxStrips[uStrip];
        Tevra_CharacterStrip* pxStrip = TEVRA_NEW Tevra_CharacterStrip;
        pxStrip->m_uIndexBuffer = Tevra_MakeStaticBuffer(true, rxData.puIndices, rxData.uNumberOfIndices * 2);
        pxStrip->m_iMaterial = rxData.iMaterial;
        pxStrip->m_uNumberOfIndices = rxData.uNumberOfIndices;
        // The full count and not the strip's own share, because every strip indexes the one common
        // vertex buffer.
        pxStrip->m_uNumberOfVertices = uNumberOfVertices;
        // A triangle strip of n indices holds n - 2 triangles, so 5 indices give 3. The check for
        // at least 3 indices above keeps this unsigned subtraction from wrapping.
        pxStrip->m_uNumberOfTriangles = rxData.uNumberOfIndices - 2;
        pxStrip->m_uStripType = rxData.uStripType;
        *ppxLink = pxStrip;
        ppxLink = &pxStrip->m_pxNext;
    }
    // pxFirst cannot be null here, since a strip count of zero was refused at the top. The other
    // strips keep vertex buffer handle 0, and drawing code has to take the buffer from the first.
    pxFirst->m_uVertexBuffer = uVertexBuffer;
    if (uNumberOfRenderBones)
    {
        pxFirst->m_pucRenderBones = TEVRA_NEW_ARRAY(u8, uNumberOfRenderBones);
        std::memcpy(pxFirst->m_pucRenderBones, pucRenderBones, uNumberOfRenderBones);
        // The cast loses nothing: the bone registers end at 204 with three to a bone, so
        // MAX_RENDER_BONES cannot pass 68.
        pxFirst->m_uNumberOfRenderBones = static_cast<u8>(uNumberOfRenderBones);
    }
    // The store owns the list only when Add succeeds; otherwise the strips and their new buffers
    // have to be freed here.
    if (!Add(uSkinHash, pxFirst))
    {
        Destroy(pxFirst);
        return false;
    }
    return true;
}

const Tevra_CharacterStrip* Tevra_PlatformRenderCharacter::Find(u32 uKey)
{
    return s_xStrips.xTree.Find(uKey);
}

bool Tevra_PlatformRenderCharacter::Add(u32 uKey, Tevra_CharacterStrip* pxFirst)
{
    return s_xStrips.Add(uKey, pxFirst);
}

// Frees the whole list from the given strip on, so it must be called with the head; starting
// further along would leave earlier strips linked to freed memory.
void Tevra_PlatformRenderCharacter::Destroy(Tevra_CharacterStrip* pxFirst)
{
    while (pxFirst)
    {
        Tevra_CharacterStrip* pxNext = pxFirst->m_pxNext;
        Tevra_ReleaseRenderBuffer(pxFirst->m_uVertexBuffer);
        Tevra_ReleaseRenderBuffer(pxFirst->m_uIndexBuffer);
        TEVRA_DELETE_ARRAY(pxFirst->m_pucRenderBones);
        TEVRA_DELETE(pxFirst);
        pxFirst = pxNext;
    }
}

void Tevra_PlatformRenderCharacter::Reset()
{
    // Handles made on another device mean nothing to the present one. They are zeroed over the
    // whole list before Destroy runs, so that only the memory is freed.
    const bool bSameDevice = s_xStrips.SameDevice();
    s_xStrips.Reset([bSameDevice](Tevra_CharacterStrip* pxFirst) {
        if (!bSameDevice)
            for (Tevra_CharacterStrip* px = pxFirst; px; px = px->m_pxNext)
                px->m_uVertexBuffer = px->m_uIndexBuffer = 0;
        Destroy(pxFirst);
    });
}

// The lookup for drawing: missing data raises an assertion naming the skin and gives null, which
// the callers take as nothing to draw. UsesAlpha and GetFirstMaterial search the tree themselves
// and so stay quiet about a skin that is not loaded.
Tevra_CharacterStrip* Tevra_PlatformRenderCharacter::GetRenderData(const Tevra_Hierarchy_Skin* pxSkin)
{
    if (!TEVRA_VERIFY(pxSkin, "Invalid skin pointer"))
        return nullptr;
    Tevra_CharacterStrip* pxFirst = s_xStrips.xTree.Find(pxSkin->NameHash);
    TEVRA_ASSERT_FORMATTED(pxFirst, ("No strip data for character: <%s>", pxSkin->Name.GetTextOrEmpty()));
    return pxFirst;
}

// One strip with the flag is enough to make the whole skin count as alpha. Strips without a
// material are passed over, and a skin without data gives false.
bool Tevra_PlatformRenderCharacter::UsesAlpha(const Tevra_Hierarchy_Skin& rxSkin)
{
    for (const Tevra_CharacterStrip* pxStrip = s_xStrips.xTree.Find(rxSkin.NameHash); pxStrip;
         pxStrip = pxStrip->m_pxNext)
        if (pxStrip->m_iMaterial >= 0 && Tevra_Material_System::IsFlagBit1Set(pxStrip->m_iMaterial))
            return true;
    return false;
}

// Gives -1 both for a skin without data and for a first strip without a material; a caller cannot
// tell the two apart.
s32 Tevra_PlatformRenderCharacter::GetFirstMaterial(const Tevra_Hierarchy_Skin& rxSkin)
{
    const Tevra_CharacterStrip* pxFirst = s_xStrips.xTree.Find(rxSkin.NameHash);
    return pxFirst ? pxFirst->m_iMaterial : -1;
}

// The short row is taken only when the shader version is at most 1.1 and the bones fit it. A newer
// version gets the long row even for a character with few bones.
u32 Tevra_PlatformRenderCharacter::SelectSkinningRow(u32 uRenderBones, f32 fVertexShaderVersion)
{
    return fVertexShaderVersion > 1.1f || uRenderBones > MAX_BONES_SHORT_ROW ? VS_SKINNED_LONG : VS_SKINNED_SHORT;
}

// Has to be called for each skeleton bone before Render or RenderPlanarShadow, which read the
// palette as it stands. An index past the palette is dropped.
void Tevra_PlatformRenderCharacter::SetPaletteEntry(u32 uBone, const Tevra_Matrix& xMatrix,
                                                    const Tevra_Vector_3& xTranslation)
{
    if (!TEVRA_VERIFY(uBone < MAX_RENDER_BONES, "Invalid bone index"))
        return;
    s_axPaletteMatrix[uBone] = xMatrix;
    s_axPaletteTranslation[uBone] = xTranslation;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PlatformRenderCharacter::LoadBoneConstants
//   Render bone i takes the palette entry of its skeleton bone: the map's entry, or bone i itself without a map
//   (bone 0 included, so vertices bound to the root are placed like the rest).
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PlatformRenderCharacter::LoadBoneConstants(const Tevra_CharacterStrip& rxFirst, u32 uSkeletonBones)
{
    // With a map its length decides how many bones are sent; without one it is the skeleton's bone
    // count, cut to the palette size. A map's length must not pass MAX_RENDER_BONES, because
    // afRows is sized by it; AddRenderData enforces that.
    const u32 uRenderBones = rxFirst.m_uNumberOfRenderBones ? rxFirst.m_uNumberOfRenderBones
                                                            : (uSkeletonBones < MAX_RENDER_BONES ? uSkeletonBones
                                                                                                 : MAX_RENDER_BONES);
    if (!TEVRA_VERIFY(rxFirst.m_uNumberOfRenderBones == 0 || rxFirst.m_pucRenderBones, "No render bone map"))
        return;
    f32 afRows[MAX_RENDER_BONES * 12];
    for (u32 uBone = 0; uBone < uRenderBones; ++uBone)
    {
        u32 uSkeleton = rxFirst.m_uNumberOfRenderBones ? rxFirst.m_pucRenderBones[uBone] : uBone;
        // A map entry outside the skeleton falls back to bone 0, so its vertices follow the root
        // and the palette is not read out of range.
        if (!TEVRA_VERIFY(uSkeleton < uSkeletonBones && uSkeleton < MAX_RENDER_BONES, "Render bone past the skeleton"))
            uSkeleton = 0;
        const Tevra_Matrix& rxMatrix = s_axPaletteMatrix[uSkeleton];
        const Tevra_Vector_3& rxTranslation = s_axPaletteTranslation[uSkeleton];
        const f32 afTranslation[3] = {rxTranslation.x, rxTranslation.y, rxTranslation.z};
        for (u32 uRow = 0; uRow < 3; ++uRow)
        {
            // Each bone takes three registers of four floats: a matrix row with the matching
            // translation component in w. Row 1 of bone 2 starts at float 28, which is register 7
            // counted from FIRST_BONE_REGISTER.
            f32* pfRow = afRows + uBone * 12 + uRow * 4;
            pfRow[0] = rxMatrix.Get(uRow, 0);
            pfRow[1] = rxMatrix.Get(uRow, 1);
            pfRow[2] = rxMatrix.Get(uRow, 2);
            pfRow[3] = afTranslation[uRow];
        }
    }
    Tevra_Direct3D::D3DDevice->SetVertexShaderConstantF(FIRST_BONE_REGISTER, afRows, uRenderBones * 3);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PlatformRenderCharacter::Render
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PlatformRenderCharacter::Render(const Tevra_Hierarchy_Skin& rxSkin, Tevra_Animation& rxAnimation,
                                           const Tevra_Vector_3& xPosition, f32 fAlpha, bool bShadowCaster,
                                           s32 iTextureOverride)
{
    const Tevra_CharacterStrip* pxFirst = GetRenderData(&rxSkin);
    if (!pxFirst || !Tevra_Direct3D::D3DDevice)
        return;
    // A strip of another type is reported and skipped, and the rest of the character is still
    // drawn. The head is passed along with each strip because it alone holds the vertices and the
    // bone map.
    for (const Tevra_CharacterStrip* pxStrip = pxFirst; pxStrip; pxStrip = pxStrip->m_pxNext)
    {
        if (pxStrip->m_uStripType != Tevra_CharacterStrip::TYPE_PLAIN)
        {
            TEVRA_FAIL("Unknown strip type");
            continue;
        }
        RenderBasic(*pxStrip, *pxFirst, rxAnimation, fAlpha, xPosition, bShadowCaster, iTextureOverride);
        Tevra_Render::AddPolygons(pxStrip->m_uNumberOfTriangles, 1, Tevra_Render::POLYGON_COUNTER_MESHES);
    }
    // RenderBasic leaves alpha test, blending and depth writes as the last strip needed them, so
    // they are put back once after the loop and not after each strip.
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestAlphaTest(false, ALPHA_REFERENCE);
    rxStates.RequestBlendMode(0);
    rxStates.RequestZWriteEnable(true);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PlatformRenderCharacter::RenderBasic
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PlatformRenderCharacter::RenderBasic(const Tevra_CharacterStrip& rxStrip, const Tevra_CharacterStrip& rxFirst,
                                                Tevra_Animation& rxAnimation, f32 fAlpha,
                                                const Tevra_Vector_3& xPosition, bool bShadowCaster,
                                                s32 iTextureOverride)
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    // The bone count comes from the animation's skin, while the strips were found through the skin
    // given to Render. Both must be the same skin, or the map would be checked against the wrong
    // skeleton.
    const Tevra_Hierarchy_Skin* pxSkin = rxAnimation.GetSkin();
    // A buffer handle of 0 makes the strip drop out before any state is touched.
    if (!pxDevice || !pxSkin || !rxFirst.m_uVertexBuffer || !rxStrip.m_uIndexBuffer)
        return;
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    const u32 uSkeletonBones = static_cast<u32>(pxSkin->NumberOfBones);
    const u32 uRenderBones = rxFirst.m_uNumberOfRenderBones ? rxFirst.m_uNumberOfRenderBones : uSkeletonBones;
    // The choice is kept for the whole method, so that the base, gloss and reflection shaders all
    // suit the same bone count.
    const bool bLongRows =
        SelectSkinningRow(uRenderBones, Tevra_Direct3D_Caps::GetVertexShaderVersion()) == VS_SKINNED_LONG;
    Tevra_Direct3D_Shaders::SetVertexShader(bLongRows ? VS_SKINNED_LONG : VS_SKINNED_SHORT, true);
    Tevra_Direct3D_Shaders::SetPixelShader(Tevra_Direct3D_Shaders::PIXEL_SHADER_NONE);

    const s32 iMaterial = rxStrip.m_iMaterial;
    // A strip without a material has no flags, so neither the gloss nor the reflection below can
    // apply to it.
    const u32 uAnimated = iMaterial < 0 ? 0 : Tevra_Material_System::GetAnimatedFlags(iMaterial);
    // An override wins over the material's own texture, and a strip with neither is drawn
    // untextured.
    const s32 iTexture =
        iTextureOverride != Tevra_Render_States::TEXTURE_NONE
            ? iTextureOverride
            : (iMaterial < 0 ? Tevra_Render_States::TEXTURE_NONE : Tevra_Material_System::GetTextureIndex(iMaterial, 0));
    const Tevra_MeshMaterialStates::Draw xDraw = {iMaterial, iTexture, fAlpha, bShadowCaster, false};
    const Tevra_MeshMaterialStates::eMode eMode = Tevra_MeshMaterialStates::ChooseMode(CHARACTER_LADDER, xDraw);
    bool bSpecularMap = false;
    bool bOwnPixelShader = false;
    if (bShadowCaster)
    {
        Tevra_MeshMaterialStates::RequestStates(CHARACTER_LADDER, eMode, xDraw);
        rxStates.RequestTextureIndex(0, iTexture);
    }
    else
    {
        Tevra_MeshConstants::BeginFog();
        rxStates.RequestCullMode(1);
        // A character faded to half or less stops writing depth, so what is drawn later behind it
        // is not cut out: alpha 0.5 writes none, 0.51 does.
        rxStates.RequestZWriteEnable(fAlpha > 0.5f);
        rxStates.RequestTextureIndex(0, iTexture);
        Tevra_MeshMaterialStates::RequestStates(CHARACTER_LADDER, eMode, xDraw);
        // Only plain mode swaps in the gloss shaders; in any other mode a glossy material keeps
        // the basic skinning shader set above.
        if (eMode == Tevra_MeshMaterialStates::MODE_PLAIN &&
            (uAnimated & (Tevra_Material_System::FLAG_BIT15 | Tevra_Material_System::FLAG_BIT16)))
        {
            // A glossy material: the gloss map's highlight per pixel where high-end rendering allows it, else a
            // gloss facing the camera under the texture's alpha.
            bOwnPixelShader = true;
            if (Tevra_MeshConstants::UsesPerPixelSpecular(iMaterial))
            {
                TEVRA_ASSERT(iTextureOverride == Tevra_Render_States::TEXTURE_NONE,
                             "Character uses tex override, but that's not implemented yet for specular maps!");
                // Remembered for later: the specular constants are loaded after the common ones,
                // just before the draw.
                bSpecularMap = true;
                rxStates.RequestTextureIndex(1, Tevra_Material_System::GetSpecularMapIndex(iMaterial, 0));
                Tevra_Direct3D_Shaders::SetVertexShader(VS_SKINNED_SPECULAR, true);
                Tevra_Direct3D_Shaders::SetPixelShader(PS_SPECULAR);
            }
            else
            {
                Tevra_Direct3D_Shaders::SetVertexShader(bLongRows ? VS_SKINNED_GLOSS_LONG : VS_SKINNED_GLOSS_SHORT,
                                                        true);
                Tevra_Direct3D_Shaders::SetPixelShader(PS_GLOSS);
            }
        }
        Tevra_Vector_2 xOffset;
        // Starts at zero and is sent even without a texture animation, so the offset of an earlier
        // strip does not stay in the register.
        f32 afOffset[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        const Tevra_Material* pxMaterial = iMaterial < 0 ? nullptr : Tevra_Material_System::GetMaterial(iMaterial);
        if (pxMaterial && Tevra_TextureAnimation::GetFrameOffset(pxMaterial->m_uTextureAnimation,
                                                                 &rxAnimation.GetTextureAnimationState(), xOffset))
        {
            afOffset[0] = xOffset.x;
            afOffset[1] = xOffset.y;
        }
        pxDevice->SetVertexShaderConstantF(11, afOffset, 1);
    }

    Tevra_MeshConstants::LoadViewProjection();
    // Fog is worked out once for the character's position and not per vertex. The shader gets the
    // part that remains: a fog amount of 0.25 gives 0.75.
    const f32 fFog = 1.0f - Tevra_MeshConstants::FogAmountAt(xPosition);
    const Tevra_LightingCoefficients& rxLighting = Tevra_Lighting_Solution::s_xCurrentLighting;
    Tevra_MeshConstants::LoadLightingRows(4, rxLighting);
    // The remaining fog share goes in y and the draw's alpha in w.
    const f32 afSeven[4] = {0.5f, fFog, 0.5f, fAlpha};
    pxDevice->SetVertexShaderConstantF(7, afSeven, 1);
    const Tevra_Vector_3& rxCamera = Tevra_Camera::GetCurrent().m_xPosition;
    const f32 afCamera[4] = {rxCamera.x, rxCamera.y, rxCamera.z, 0.5f};
    pxDevice->SetVertexShaderConstantF(8, afCamera, 1);
    Tevra_Vector_3 xDominant;
    f32 afLight[3];
    Tevra_MeshConstants::DominantLight(rxLighting, xDominant, afLight);
    const f32 afDirection[4] = {xDominant.x, xDominant.y, xDominant.z, 0.0f};
    pxDevice->SetVertexShaderConstantF(9, afDirection, 1);
    // The dominant light's colour goes both to vertex register 10 and to pixel register 0, so the
    // two shader stages work with the same light.
    const f32 afLightIn[4] = {afLight[0], afLight[1], afLight[2], 1.0f};
    pxDevice->SetVertexShaderConstantF(10, afLightIn, 1);
    pxDevice->SetPixelShaderConstantF(0, afLightIn, 1);

    // Every strip draws from the first strip's vertices with the same bones.
    pxDevice->SetStreamSource(rxFirst.m_uVertexBuffer, VERTEX_BYTES);
    // Runs again for each strip, with the head's map every time, so all strips of a character
    // share one pose.
    LoadBoneConstants(rxFirst, uSkeletonBones);
    pxDevice->SetIndices(rxStrip.m_uIndexBuffer);
    // Gets register 8, where the camera position was written above, so it has to come after that
    // write.
    if (bSpecularMap)
        Tevra_MeshConstants::LoadSpecular(REGISTER_CAMERA, iMaterial, rxLighting);
    pxDevice->DrawIndexedPrimitive(eTevra_D3DPrimitive::TriangleStrip, 0, 0, rxStrip.m_uNumberOfVertices, 0,
                                   rxStrip.m_uNumberOfTriangles);
    // Without this the gloss or specular pixel shader would still be active for the reflection
    // draw and for whatever is drawn next.
    if (bOwnPixelShader)
        Tevra_Direct3D_Shaders::SetPixelShader(Tevra_Direct3D_Shaders::PIXEL_SHADER_NONE);

    // A reflective material adds its reflection alone in a second draw: the sphere map (on both stages, so that
    // the stage preset with a black factor gives its colour) weighted by its alpha.
    if (!bShadowCaster && (uAnimated & Tevra_Material_System::FLAG_REFLECTIVE))
    {
        // Vertices, indices and bone registers are still bound from the first draw, so only the
        // shader, the textures and the sphere map's constants change.
        Tevra_Direct3D_Shaders::SetVertexShader(bLongRows ? VS_SKINNED_SPHERE_LONG : VS_SKINNED_SPHERE_SHORT, true);
        // This mode is still requested when the method returns; Render sets it back to 0 after the
        // last strip.
        rxStates.RequestBlendMode(5);
        const s32 iSphereMap = Tevra_MeshConstants::SphereMapTexture();
        rxStates.RequestTextureIndex(0, iSphereMap);
        rxStates.RequestTextureIndex(1, iSphereMap);
        rxStates.RequestTextureStageMode(12);
        pxDevice->SetTextureFactor(0);
        // The rows go past the last possible bone register, so they cannot overwrite the pose that
        // this second draw still uses.
        Tevra_MeshConstants::LoadSphereMap(REGISTER_CAMERA, REGISTER_SKINNED_SPHERE_ROWS);
        pxDevice->DrawIndexedPrimitive(eTevra_D3DPrimitive::TriangleStrip, 0, 0, rxStrip.m_uNumberOfVertices, 0,
                                       rxStrip.m_uNumberOfTriangles);
    }
    // Undoes the reflection's stage preset, and also clears any preset left by the material's
    // states.
    rxStates.RequestTextureStageMode(0);
    Tevra_MeshConstants::EndFog();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PlatformRenderCharacter::RenderPlanarShadow
//   Each pixel is darkened once however many triangles cover it: drawn only where the stencil still holds 0,
//   which the draw then inverts.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PlatformRenderCharacter::RenderPlanarShadow(const Tevra_Hierarchy_Skin& rxSkin,
                                                       const Tevra_Vector_3& xPosition)
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    // The device is tested first, so that without one the lookup, and its assertion for missing
    // data, is not reached.
    const Tevra_CharacterStrip* pxFirst = pxDevice ? GetRenderData(&rxSkin) : nullptr;
    if (!pxFirst || !pxFirst->m_uVertexBuffer)
        return;
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    Tevra_Direct3D_Shaders::SetVertexShader(VS_SKINNED_SHADOW, true);
    Tevra_Direct3D_Shaders::SetPixelShader(Tevra_Direct3D_Shaders::PIXEL_SHADER_NONE);
    pxDevice->SetStreamSource(pxFirst->m_uVertexBuffer, VERTEX_BYTES);
    // One load serves all strips, since the loop below changes neither the shader nor the
    // constants.
    LoadBoneConstants(*pxFirst, static_cast<u32>(rxSkin.NumberOfBones));
    rxStates.RequestCullMode(1);
    rxStates.RequestBlendMode(1);
    rxStates.RequestAlphaTest(false, ALPHA_REFERENCE);
    rxStates.RequestTextureIndex(0, Tevra_Render_States::TEXTURE_NONE);
    rxStates.RequestTextureStageMode(0);
    rxStates.RequestZEnable(true);
    // The shadow is tested against depth but leaves none behind, so it does not hide what is drawn
    // after it.
    rxStates.RequestZWriteEnable(false);
    rxStates.RequestZFunc(0);
    Tevra_MeshConstants::LoadViewProjection();
    f32 afColour[4];
    // The colour depends on the fog at the character's position. It goes to register 4, where the
    // lighting rows start in RenderBasic, so a lit draw afterwards has to load its own rows again,
    // as RenderBasic does for each strip.
    Tevra_MeshConstants::ShadowColour(Tevra_MeshConstants::FogAmountAt(xPosition), afColour);
    pxDevice->SetVertexShaderConstantF(4, afColour, 1);
    // The character's own height gives the plane on which the shadow lies; x and z play no part.
    const f32 afPlane[4] = {0.0f, xPosition.y, 0.0f, 1.0f};
    pxDevice->SetVertexShaderConstantF(5, afPlane, 1);
    for (const Tevra_CharacterStrip* pxStrip = pxFirst; pxStrip; pxStrip = pxStrip->m_pxNext)
    {
        if (pxStrip->m_uStripType != Tevra_CharacterStrip::TYPE_PLAIN)
        {
            TEVRA_FAIL("Unknown strip type");
            continue;
        }
        if (!pxStrip->m_uIndexBuffer)
            continue;
        // Inverting 0 sets every stencil bit, so a second triangle on the same pixel fails the
        // test for 0. The marks are not cleared between strips, which keeps overlapping strips
        // from darkening a pixel twice. Nothing here clears the stencil beforehand: pixels already
        // marked when the method starts get no shadow.
        pxDevice->SetStencil(true, eTevra_D3DCompare::Equal, 0, eTevra_D3DStencilOp::Keep, eTevra_D3DStencilOp::Keep,
                             eTevra_D3DStencilOp::Invert);
        pxDevice->SetIndices(pxStrip->m_uIndexBuffer);
        pxDevice->DrawIndexedPrimitive(eTevra_D3DPrimitive::TriangleStrip, 0, 0, pxStrip->m_uNumberOfVertices, 0,
                                       pxStrip->m_uNumberOfTriangles);
        // Switched off after each strip, so the test does not leak into later draws whichever
        // strip turns out to be the last.
        pxDevice->SetStencil(false, eTevra_D3DCompare::Always, 0, eTevra_D3DStencilOp::Keep,
                             eTevra_D3DStencilOp::Keep, eTevra_D3DStencilOp::Keep);
        Tevra_Render::AddPolygons(pxStrip->m_uNumberOfTriangles, 1, Tevra_Render::POLYGON_COUNTER_MESHES);
    }
    // Depth writes and blending are put back for the draws that follow; the other states requested
    // above stay as they are.
    rxStates.RequestZWriteEnable(true);
    rxStates.RequestBlendMode(0);
}
