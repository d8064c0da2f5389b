#pragma once
// The rendering system's platform seam: all that the engine's renderer asks of the platform, declared here and
// implemented in PC/ (the device layer and the platform renderers over OpenGL). The device's own types stay
// behind it: a device object appears here only as its handle, and the records the platform renderers keep for
// shapes, skins and hierarchies only by name.
//
//   Tevra_Platform_Render                  the device's start-up, level reset, frames and shut-down, and the
//                                          device calls the engine makes itself (viewports, quads, shadow buffers)
//   Tevra_Direct3D_Caps                    what the device can do
//   Tevra_Direct3D_UserOptions             the display options of the settings screens
//   Tevra_PlatformTextureManagement        the device textures behind the texture registry
//   Tevra_PlatformRenderObject             rigid shapes
//   Tevra_PlatformRenderCharacter          skinned meshes
//   Tevra_Platform_RenderObjectHierarchy   rigid multi-part objects
//   Tevra_PlatformRenderWater              the level's water
//   Tevra_Platform_ScreenShot_System       the finished frame read back for screenshots

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Animation;
class Tevra_BoundingBox;
class Tevra_Direct3D_ShadowBuffer;
class Tevra_Hierarchy_Skin;
class Tevra_Quad2D;
class Tevra_Shape;
class Tevra_ShapeInstance;
struct Tevra_CharacterStrip;
struct Tevra_HierarchyRenderData;
struct Tevra_HierarchyStrip;
struct Tevra_ObjectLOD;

// Device objects are small integer handles, 0 for none; each kind has its own handles.
using Tevra_D3DHandle = u32;

// ---------------------------------------------------------------------------------------------------------------
// The render core's platform half: it carries the core's start-up, level reset, frame and shut-down to the
// device layer and the platform renderers, in a fixed order. The forwards after the frame are what other
// systems call directly.
class Tevra_Platform_Render
{
public:
    // Makes the device. When it cannot be made the game's device-failure hook hears why; start-up goes on
    // without a device (nothing draws). True.
    static bool Initialise();
    // A machine that draws nothing (a dedicated host, without a window) asks for no device before Initialise:
    // none is made, and that is no failure.
    static void SetNoDevice(bool bNoDevice);
    // The level's resources of the platform renderers go; the device stays.
    static void Reset();
    static void BeginShutdown();
    // The platform renderers shut down, then the device is released.
    static void Shutdown();

    // The frame: the cache's frame defaults (blend 0, depth function 0, depth writes on) and the scene's start;
    // at the end the quads still queued are drawn, the scene ends and the picture is shown.
    static void BeginFrame();
    static void EndFrame();
    // The shadow buffers collected this frame, projected onto the level.
    static void RenderShadowsOntoEnvironment();
    // Stores the texture quality and limits the level textures already loaded; returns the quality in force.
    static u32 SetTextureQuality(u32 uQuality);

    static void ClearBuffers();
    static void FlushPrimitiveBatches();

    // Whether there is a device (without one nothing draws).
    static bool HasDevice();
    static void SetFullScreenViewport();
    // The current camera's viewport, view and projection.
    static void SetCameraViewport();
    static void SetWireframeView(bool bOn);
    // What is drawn from now on is filled (false) or drawn as its edges (the debug wireframe view).
    static void SetWireframeFill(bool bWireframe);
    // The level renderer's switches: a depth-only pass before the lit passes, and per-pixel specular maps.
    static void SetZPass(bool bOn);
    static bool GetZPass();
    static void SetSpecularMaps(bool bOn);
    static bool GetSpecularMaps();
    // Queues a 2D quad in the device layer's batches.
    static void AddQuadToBatch(const Tevra_Quad2D& rxQuad);
    // Debug lines: one in the world, drawn at once through the current camera's view, and one on the screen in
    // back-buffer pixels, queued with the quads.
    static void DrawLine3D(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xTo, u32 uColour);
    static void DrawLine2D(f32 fFromX, f32 fFromY, f32 fToX, f32 fToY, u32 uColour);
    // A debug triangle or quad in the world (3 or 4 points), filled or outlined, in one colour or one a corner.
    static void DrawPolygon(const Tevra_Vector_3* pxPoints, s32 iNumPoints, const u32* puColours, bool bOutline);
    // A textured rectangle in the world: width, height, orientation rows (across, up) and centre; the four
    // corners' texture coordinates from the arrays when a texture is given. Nothing when a side is not positive.
    // A debug box through the platform's box drawing (Tevra_Direct3D_MiscRenderers::DrawDebugBox).
    static void DrawDebugBox(const Tevra_BoundingBox& xBox, const Tevra_Vector_3& xPosition, const Tevra_Matrix& xMatrix,
                             u32 uColour, bool bOutline, s32 iFace, u32 uFaceColour);
    static void DrawWorldQuad(f32 fWidth, f32 fHeight, const Tevra_Matrix& xOrientation, const Tevra_Vector_3& xCentre,
                              u32 uColour, s32 iTexture, const f32* pfUs, const f32* pfVs, bool bDoubleSided);

    // The debug shapes of lights and objects (Tevra_Direct3D_MiscRenderers), and the light markers: a corona at
    // every level light flagged for them and at every live dynamic photon.
    static void DrawLightVolume(const Tevra_Vector_3& xPosition, f32 fRadius, const Tevra_Vector_3* pxDirection,
                                f32 fConeAngle, u32 uColour);
    static void DrawSweptSphere(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xTo, f32 fRadius, u32 uColour);
    static void DrawSprite(const Tevra_Vector_3& xPosition, s32 iTexture, f32 fSize, u32 uColour);
    static void DrawBlobShadow(const Tevra_BoundingBox& xBox, const Tevra_Vector_3& xPosition);
    static void RenderLightMarkers();

    // The shadow buffers of animated objects: the buffer the object casts into this frame (null when none is
    // available or free), the position of its light, and the caster drawn into it between Begin and End.
    static Tevra_Direct3D_ShadowBuffer* GetShadowBufferForAnimation(Tevra_Animation* pxAnim,
                                                                    const Tevra_Vector_3& xPosition, f32 fRadius);
    static const Tevra_Vector_3& GetShadowLightPosition(const Tevra_Direct3D_ShadowBuffer& rxBuffer);
    static void BeginCollectingShadows(Tevra_Direct3D_ShadowBuffer& rxBuffer);
    static void EndCollectingShadows(Tevra_Direct3D_ShadowBuffer& rxBuffer);

    // The game's device-failure hook, told why the device could not be made. Installed after a failure, it hears
    // of it at once.
    using DeviceFailureHook = void (*)(const char* pcReason);
    static void SetDeviceFailureHook(DeviceFailureHook pfnHook);
};

// ---------------------------------------------------------------------------------------------------------------
// What the device can do, read once after it is made. The OpenGL 3.3 device offers everything the renderers
// ask about, so every choice takes its most capable path: vertex shaders 3.0, pixel shaders 2.0, hardware
// transform and lighting, 256 vertex constants (the batch sizes of the trees and the ground cover follow from
// it), textures of any size, 24-bit depth textures. Only the anisotropy depends on the context.
class Tevra_Direct3D_Caps
{
public:
    // Reads the values from the device; reported when there is none.
    static void ReadCaps();

    static f32 GetVertexShaderVersion();
    static f32 GetPixelShaderVersion();
    static bool HasVertexShaders();
    static bool HasPixelShadersAbove10();
    static bool HasHardwareTransformAndLighting();
    static u32 GetMaxAnisotropy(); // 0 when there is no anisotropic filtering
    static u32 GetMaxSimultaneousTextures();
    static u32 GetNumberOfVertexShaderConstants();
    static bool HasConditionalNonPowerOfTwoTextures();
    static u32 GetDepthBits();
};

// ---------------------------------------------------------------------------------------------------------------
// The display options that the game's settings screens set: which things cast shadows, texture filtering and
// quality, multisampling, anisotropic filtering and gamma. They live for the run; the game applies them from the
// player's profile.
class Tevra_Direct3D_UserOptions
{
public:
    static constexpr u32 GAMMA_RAMP_SIZE = 256;
    static constexpr u32 MAX_TEXTURE_QUALITY = 3;
    static constexpr u32 MAX_MULTISAMPLE_TYPE = 4;

    // Back to the defaults: every shadow on, trilinear, best textures, no multisampling or anisotropy, gamma 0.5.
    static void Reset();

    // 0 or 1; any other value is reported and leaves the setting as it was.
    static void SetObjectShadows(s32 iSetting);
    static void SetSmoothSkinShadows(s32 iSetting);
    static void SetObjectHierarchyShadows(s32 iSetting);
    static s32 GetObjectShadows();
    static s32 GetSmoothSkinShadows();
    static s32 GetObjectHierarchyShadows();

    static void SetTrilinear(bool bOn);
    static bool GetTrilinear();

    // 0..3, 3 the best; a value above 3 is reported and refused.
    static void SetTextureQuality(u32 uQuality);
    static u32 GetTextureQuality();
    // Every loaded level texture drawn from the level that leaves it the quality's number of smallest levels (all
    // textures whose names are not the level's keep every level).
    static void ApplyTextureQuality();
    // The quality's limit for one texture as it is made: a level texture (by its name) keeps its smallest levels.
    static void ApplyTextureQualityTo(Tevra_D3DHandle uTexture, const char* pcName);
    // How many mip levels of a level texture are kept at the quality: 8, 9, 10, or all (100).
    static u32 GetMipLevelsKept(u32 uQuality);
    // Whether the texture belongs to the level (environment, characters, objects) and so follows the quality.
    static bool IsLevelTexture(s32 iTexture);
    static bool IsLevelTextureName(const char* pcName);

    // 0 none, 1..4 for 2, 4, 6 and 8 samples; used from the next device reset. An unsupported type is refused.
    static void SetMultisampleType(u32 uType);
    static u32 GetMultisampleType();
    static bool IsMultisampleTypeSupported(u32 uType);

    // Above the device's maximum it is reported and ignored; otherwise stored and the default states set again.
    static void SetAnisotropy(u32 uLevel);
    static u32 GetAnisotropy();
    static u32 GetMaxAnisotropy();

    // Builds the ramp for g and gives it to the window; 0.5 is the identity.
    static void SetGamma(f32 fGamma);
    static f32 GetGamma();
    static void BuildGammaRamp(f32 fGamma, u16 (&auRamp)[GAMMA_RAMP_SIZE]);
};

// ---------------------------------------------------------------------------------------------------------------
// The platform half of the texture registry: reads image files (DDS, TGA, BMP, decoded by Tevra_ImageDecoder)
// and keeps one device texture per texture index, which the render-state cache binds by index.
//
// A texture's file is looked for under "graphics": first the name with its extension replaced by ".dds", then the
// name as given. Textures whose name holds "\exp" keep 8 bits of alpha; the others are stored with 4-bit alpha,
// the precision of the compressed format they are kept in. An image that does not decode is reported and its
// texture counts as missing, like one whose file is not there.
class Tevra_PlatformTextureManagement
{
public:
    enum eFormat : u8
    {
        FORMAT_NONE,
        FORMAT_A8R8G8B8,
        FORMAT_DXT3,
    };

    static void Initialise();
    static void Shutdown();
    static void OnLevelTexturesReleased();

    // Loads the file of a registered texture unless it is loaded or missing already; stamps it with the current
    // group, or marks it missing.
    static void LoadTexture(const char* pcName, s32 iIndex);
    // Reads uBytes bytes of an image file from an open file and makes the texture of the index from them.
    static bool LoadTextureFromFile(s32 iFileHandle, u32 uBytes, s32 iIndex);
    // The same from bytes in memory.
    static bool LoadTextureFromMemory(const u8* pucBytes, u32 uBytes, s32 iIndex, const char* pcName);
    static void ReleaseTexture(s32 iIndex);
    static void ReloadTexture(s32 iIndex);
    // Fills the whole of a device texture of the given size from the image file "graphics" + name, stretched
    // with linear filtering. False (the texture untouched) when the file is missing or not an image.
    static bool LoadSurfaceFromFile(Tevra_D3DHandle uSurface, u32 uWidth, u32 uHeight, const char* pcName);

    // The device texture of an index (0: none, which draws the default white texture).
    static Tevra_D3DHandle GetDeviceTexture(s32 iIndex);
    // Puts another device texture at an index (movie frames); the old one is released.
    static void SetDeviceTexture(s32 iIndex, Tevra_D3DHandle uTexture);
    static eFormat GetFormat(s32 iIndex);
    static u32 GetWidth(s32 iIndex);
    static u32 GetHeight(s32 iIndex);
    static Tevra_D3DHandle GetDefaultTexture();

    // Sees the first level of each texture made from an image, as the device is given it (ARGB words, rows from the
    // top), and null texels when the texture of the index goes; null removes it.
    using TexelObserver = void (*)(s32 iIndex, const u32* puTexels, u32 uWidth, u32 uHeight);
    static void SetTexelObserver(TexelObserver pfnObserver);
};

// ---------------------------------------------------------------------------------------------------------------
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

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PlatformRenderCharacter: draws skinned meshes (people and other animated skins) with skinning of up to
// four bones per vertex in the vertex program. It keeps each skin's render data, keyed by the skin's name hash:
// one vertex buffer shared by the skin's strips, an index buffer per strip, the strips' materials and a map from
// render bones to skeleton bones. A skin is drawn for an animation in one basic pass; the renderer also flattens
// a skin onto the ground as a planar shadow, and draws it into a shadow buffer as a shadow caster. The skinning
// palette (a 3 x 3 matrix and a translation per skeleton bone) comes from the draw entry for animated objects
// (Tevra_Render::RenderAnimatedSkin), which fills it from the current pose before it calls here.
//
// A vertex (64 bytes):
//   0   12  position, three floats (the skin's bind pose)
//   12  12  normal, three floats
//   24  8   texture coordinate, two floats
//   32  16  four bone indices as floats, each 3 x the render bone (its first register is 12 + index)
//   48  16  four bone weights
// Render bone i occupies vertex constants 12 + 3i .. 14 + 3i: {rotation row r, translation r} for r = 0, 1, 2.
//
// Basic pass constants: c0..c3 view x projection; c4..c6 the lighting rows; c7 {0.5, 1 - fog, 0.5, alpha};
// c8 {camera position, 0.5}; c9 {dominant light direction, 0}; c10 the light in that direction; c11 the texture
// offset. Planar shadow: c4 the shadow's colour, c5 {0, plane height, 0, 1}.
class Tevra_PlatformRenderCharacter
{
public:
    static constexpr u32 VERTEX_BYTES = 64;
    static constexpr u32 FIRST_BONE_REGISTER = 12;
    static constexpr u32 MAX_RENDER_BONES = 64;
    // The version 1.1 skinning row holds this many bones; more need the version 2.0 row.
    static constexpr u32 MAX_BONES_SHORT_ROW = 28;
    static constexpr u32 VS_SKINNED_LONG = 9;
    static constexpr u32 VS_SKINNED_SHORT = 10;
    static constexpr u32 VS_SKINNED_SHADOW = 19;

    struct Vertex
    {
        f32 afPosition[3];
        f32 afNormal[3];
        f32 afTexCoord[2];
        f32 afBoneIndex[4]; // 3 x the render bone
        f32 afBoneWeight[4];
    };
    struct StripData
    {
        const u16* puIndices; // a triangle strip into the skin's vertices
        u32 uNumberOfIndices;
        s32 iMaterial;
        u32 uStripType;
    };

    // Stores a skin's strips over its vertices, with the map from render bones to skeleton bones (none: render
    // bone i is skeleton bone i). False, with a report, when the skin has data already, an index names a vertex
    // the skin lacks, a vertex names a render bone past the map, or there is no device.
    static bool AddRenderData(u32 uSkinHash, const Vertex* pxVertices, u32 uNumberOfVertices, const StripData* pxStrips,
                              u32 uNumberOfStrips, const u8* pucRenderBones, u32 uNumberOfRenderBones);

    // The store, keyed by the skin's name hash. Add takes the list (records made with TEVRA_NEW, bone maps with
    // TEVRA_NEW_ARRAY); false, taking nothing, when the key is present. Destroy frees a list that no store took.
    // Reset empties the store.
    static const Tevra_CharacterStrip* Find(u32 uKey);
    static bool Add(u32 uKey, Tevra_CharacterStrip* pxFirst);
    static void Destroy(Tevra_CharacterStrip* pxFirst);
    static void Reset();

    static Tevra_CharacterStrip* GetRenderData(const Tevra_Hierarchy_Skin* pxSkin);
    static bool UsesAlpha(const Tevra_Hierarchy_Skin& rxSkin);
    static s32 GetFirstMaterial(const Tevra_Hierarchy_Skin& rxSkin);
    // The skinning row for a strip of this many render bones on a device of this vertex-shader version.
    static u32 SelectSkinningRow(u32 uRenderBones, f32 fVertexShaderVersion);

    // The skinning palette, per skeleton bone: world rotation x inverse bind rotation, and the translation that
    // takes the bind position to the posed one.
    static void SetPaletteEntry(u32 uBone, const Tevra_Matrix& xMatrix, const Tevra_Vector_3& xTranslation);

    static void Render(const Tevra_Hierarchy_Skin& rxSkin, Tevra_Animation& rxAnimation,
                       const Tevra_Vector_3& xPosition, f32 fAlpha, bool bShadowCaster, s32 iTextureOverride);
    static void RenderBasic(const Tevra_CharacterStrip& rxStrip, const Tevra_CharacterStrip& rxFirst,
                            Tevra_Animation& rxAnimation, f32 fAlpha, const Tevra_Vector_3& xPosition,
                            bool bShadowCaster, s32 iTextureOverride);
    static void RenderPlanarShadow(const Tevra_Hierarchy_Skin& rxSkin, const Tevra_Vector_3& xPosition);

private:
    static void LoadBoneConstants(const Tevra_CharacterStrip& rxFirst, u32 uSkeletonBones);
};

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Platform_RenderObjectHierarchy: draws rigid multi-part objects (object hierarchies: skins whose parts
// move as whole nodes, such as vehicles and articulated props). A hierarchy has one vertex buffer and one index
// buffer; each strip belongs to one node and is drawn with that node's world matrix. A draw opens the hierarchy
// (BeginRender), draws each node's strips (RenderStrips) and closes it (EndRender); its planar shadow goes the same
// way (BeginShadow, RenderShadowStrips, EndShadow). At most one hierarchy is open at a time.
//
// A vertex (24 bytes):
//   0   12  position, three floats (node space)
//   12  4   normal as an ARGB word (2c - 1 per channel)
//   16  4   texture coordinate, two signed 16-bit values
//   20  4   a float that scales the vertex's alpha
// A strip that does not fit the buffers is reported and skipped: its ranges come from the file.
//
// Constants: c0..c3 view x projection; c7..c9 the node's world rows; c11..c13 the lighting rows; c19 the texture
// offset; c20 {1 - fog, 0, 0, alpha}. Planar shadow: c4, c5 the node's rotation rows 0 and 2 with its x and z;
// c6 {0, plane height, 0, 1}; c7 the shadow's colour.
class Tevra_Platform_RenderObjectHierarchy
{
public:
    static constexpr u32 VERTEX_BYTES = 24;

    struct Vertex
    {
        f32 fX, fY, fZ;
        u32 uNormal;
        s16 iU, iV;
        f32 fAlphaScale;
    };

    // Stores a hierarchy's buffers and strips as a loader hands them over (the strips are copied and kept as
    // given; each is checked against the buffers when drawn). False, with a report, when the skin has data
    // already, an index names a vertex the hierarchy lacks, or there is no device.
    static bool AddRenderData(u32 uSkinHash, const Vertex* pxVertices, u32 uNumberOfVertices, const u16* puIndices,
                              u32 uNumberOfIndices, const Tevra_HierarchyStrip* pxStrips, u32 uNumberOfStrips);
    static void Initialise();

    // The store, keyed by the skin's name hash. Add takes the record and its strips (TEVRA_NEW, TEVRA_NEW_ARRAY);
    // false, taking nothing, when the key is present. Destroy frees a record that no store took. Reset empties the
    // store and closes any open draw.
    static const Tevra_HierarchyRenderData* Find(u32 uKey);
    static bool Add(u32 uKey, Tevra_HierarchyRenderData* pxData);
    static void Destroy(Tevra_HierarchyRenderData* pxData);
    static void Reset();

    static Tevra_HierarchyRenderData* GetRenderData(const Tevra_Hierarchy_Skin& rxSkin);
    static bool UsesAlpha(const Tevra_Hierarchy_Skin& rxSkin);
    // Whether the strip lies inside the hierarchy's buffers (reported when not).
    static bool StripFits(const Tevra_HierarchyStrip& rxStrip, const Tevra_HierarchyRenderData& rxData);

    static void BeginRender(Tevra_Animation& rxAnimation);
    static void RenderStrips(Tevra_Animation& rxAnimation, u16 uNodeKey, const Tevra_Vector_3& xPosition,
                             const Tevra_Matrix& xRotation, bool bShadowCaster);
    static void EndRender();
    static void BeginShadow(Tevra_Animation& rxAnimation, const Tevra_Vector_3& xPosition);
    static void RenderShadowStrips(u16 uNodeKey, const Tevra_Vector_3& xPosition, const Tevra_Matrix& xRotation);
    static void EndShadow();
    static bool IsRenderOpen();
    static bool IsShadowOpen();
};

// ---------------------------------------------------------------------------------------------------------------
// The device side of the level's water: one static vertex buffer per water packet (a triangle list), and the
// water pass's shaders, constants, textures and states (Tevra_Water keeps the controller whose values the pass
// reads).
//
// A packet is filled in three steps: BeginPacket with the vertex count (the buffer is made and opened),
// PushVertex once per vertex, EndPacket (closed). A packet holds at most MAX_VERTICES vertices, the most one
// draw can take; a packet whose count is wrong at its end is emptied, never drawn half-written.
//
// Water vertex in the buffer (24 bytes):
//   offset  size  field
//   0       12    position x, y, z (f32)
//   12      4     colour 0xAARRGGBB (alpha always 255)
//   16      8     texture u, v (f32)
struct Tevra_PlatformRenderWater_Packet
{
    u32 m_uVertexCount = 0;    // vertices the packet was made for
    u32 m_uVerticesWritten = 0;
    Tevra_D3DHandle m_uVertices = 0;       // the vertex buffer; 0 for none
    u8* m_pucNextVertexToWrite = nullptr;  // into the opened buffer; null while it is closed

    Tevra_PlatformRenderWater_Packet() = default;
    ~Tevra_PlatformRenderWater_Packet();
    Tevra_PlatformRenderWater_Packet(const Tevra_PlatformRenderWater_Packet&) = delete;
    Tevra_PlatformRenderWater_Packet& operator=(const Tevra_PlatformRenderWater_Packet&) = delete;
};

class Tevra_PlatformRenderWater
{
public:
    static constexpr u32 VERTEX_BYTES = 24;
    static constexpr u32 MAX_VERTICES = 65535;
    static constexpr u32 VERTEX_SHADER_V20 = 34;
    static constexpr u32 VERTEX_SHADER_V11 = 35;
    static constexpr s32 PIXEL_SHADER_ADDED = 14;
    static constexpr s32 PIXEL_SHADER_CROSS_FADED = 15;
    static constexpr s32 PIXEL_SHADER_BASIC = 16;

    // Releases any earlier buffer, then makes and opens one for the count. A count of 0 makes nothing; a count
    // above MAX_VERTICES or a buffer that cannot be made is reported and leaves the packet empty (false).
    static bool BeginPacket(Tevra_PlatformRenderWater_Packet& rxPacket, u32 uVertexCount);
    // One vertex at the write position; the colour components (0..255) are rounded. Reported and not written when
    // the packet is closed or already full.
    static void PushVertex(Tevra_PlatformRenderWater_Packet& rxPacket, f32 fX, f32 fY, f32 fZ, f32 fRed, f32 fGreen,
                           f32 fBlue, f32 fU, f32 fV);
    // Closes the buffer. When fewer vertices came than the packet was made for, that is reported and the packet
    // emptied (false): its buffer would be drawn with vertices never written.
    static bool EndPacket(Tevra_PlatformRenderWater_Packet& rxPacket);
    static void ReleasePacket(Tevra_PlatformRenderWater_Packet& rxPacket);
    // Draws the packet's triangles; the number drawn.
    static u32 DrawPacket(const Tevra_PlatformRenderWater_Packet& rxPacket);

    // The water pass around the packets of every camera. BeginRender sets what does not change between cameras;
    // BeginCamera the current camera's constants.
    static void BeginRender();
    static void BeginCamera();
    static void EndRender();

    static void CreateBlackTexture();
    static void ReleaseBlackTexture();
    static Tevra_D3DHandle GetBlackTexture();

    // The shader rows the pass would use on this device.
    static u32 ChooseVertexShader();
    static s32 ChoosePixelShader(u32 uFlags);
};

// ---------------------------------------------------------------------------------------------------------------
// The platform half of the screenshots: the picture's size, the finished frame read back from the device as
// 24-bit rows (bottom row first, blue, green, red, each row padded with zeros to a multiple of 4 bytes) or added
// into a floating-point accumulation buffer, the device state a tiled high-resolution shot needs, and the
// folders the files go into.
class Tevra_Platform_ScreenShot_System
{
public:
    static void Initialise() {}
    // The per-frame hook, run once each frame is drawn and before it is shown: it calls the function a scripted
    // run installs to save chosen frames (none is installed normally).
    static void PreScreenShot();
    static void PostScreenShot() {}
    using FrameHook = void (*)();
    static void SetFrameHook(FrameHook pfnHook);

    // The frame as RGBA rows from the top into pucRGBA (width x height x 4 bytes), opaque as the window shows it.
    // Queued quads are drawn first. False, the buffer untouched, without a device or when the device cannot read
    // the frame.
    static bool ReadFrame(u8* pucRGBA, u32 uWidth, u32 uHeight);

    // The back buffer's size (each out-parameter may be null).
    static void GetScreenDimensions(u32* puX, u32* puY, u32* puWidth, u32* puHeight);
    // Bytes of one bitmap row of a width: 3 per pixel, padded to a multiple of 4.
    static u32 GetRowBytes(u32 uWidth);
    // The frame as bitmap rows into pucRows (GetRowBytes(width) x height bytes). Queued quads are drawn first.
    // False, the buffer untouched, without a device or when the device cannot read the frame.
    static bool CaptureScreen(u8* pucRows, u32 uWidth, u32 uHeight);
    // Adds the frame's blue, green and red values (0..255) to the buffer, 3 floats per pixel, bottom row first.
    static bool CaptureScreen(u32 uWidth, u32 uHeight, f32* pfBuffer);
    // Full-detail texture sampling for the tiles of a high-resolution shot, and back.
    static void BeginHiResShot();
    static void EndHiResShot();
    // Makes a folder below the program's folder (an existing one is fine).
    static bool CreateFolder(const char* pcPath);
};
