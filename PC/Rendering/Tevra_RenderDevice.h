#pragma once
// The device: the one object through which everything is drawn. The device layer (Tevra_Direct3D), the
// render-state cache, the shader table and the render-target pool speak to it in the conventions the renderers
// are written in:
//   - matrices are row-vector (v' = v x M), clip-space depth runs 0..1 and clip-space y points up;
//   - viewports, pixels and pre-transformed vertices count from the top-left corner, and a pixel's centre lies on
//     whole coordinates;
//   - textures are addressed from their top-left texel; a front face winds clockwise on screen;
//   - colours are 32-bit ARGB words, stored little-endian (bytes B, G, R, A).
// The implementation over OpenGL 3.3 (Tevra_GL_Device) turns these into GL's conventions once, inside itself;
// tests use a device that records the calls.
//
// Device objects are small integer handles (Tevra_D3DHandle, in the rendering system's platform seam), 0 for none;
// each kind has its own handles.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"

class Tevra_AlphaCoverage;

// A 4 x 4 matrix, row by row, for row vectors.
struct Tevra_D3DMatrix
{
    f32 m[4][4];

    static Tevra_D3DMatrix Identity();
    // this x other.
    Tevra_D3DMatrix Multiply(const Tevra_D3DMatrix& xOther) const;
    // The row vector (x, y, z, w) x this.
    void Transform(const f32 afIn[4], f32 afOut[4]) const;
};

// Pixels from the top-left corner of the render target, depth range 0..1.
struct Tevra_D3DViewport
{
    u32 uX;
    u32 uY;
    u32 uWidth;
    u32 uHeight;
    f32 fMinZ;
    f32 fMaxZ;
};

enum class eTevra_D3DCompare : u8
{
    Never,
    Less,
    Equal,
    LessEqual,
    Greater,
    NotEqual,
    GreaterEqual,
    Always,
};

enum class eTevra_D3DBlend : u8
{
    Zero,
    One,
    SourceColour,
    InverseSourceColour,
    SourceAlpha,
    InverseSourceAlpha,
    DestinationAlpha,
    InverseDestinationAlpha,
    DestinationColour,
    InverseDestinationColour,
};

// What a stencil outcome does to the stored value.
enum class eTevra_D3DStencilOp : u8
{
    Keep,
    Zero,
    Replace,
    Increment,
    Decrement,
    Invert,
};

// Which faces are not drawn, by their winding on screen.
enum class eTevra_D3DCull : u8
{
    None,
    Clockwise,
    CounterClockwise,
};

enum class eTevra_D3DTransform : u8
{
    World,
    View,
    Projection,
};

enum class eTevra_D3DPrimitive : u8
{
    PointList,
    LineList,
    LineStrip,
    TriangleList,
    TriangleStrip,
    TriangleFan,
};

enum class eTevra_D3DFormat : u8
{
    Unknown,
    A8R8G8B8,
    X8R8G8B8,
    R5G6B5,
    D24S8,
    D16,
};

enum class eTevra_D3DFilter : u8
{
    None,
    Point,
    Linear,
    Anisotropic,
};

enum class eTevra_D3DAddress : u8
{
    Wrap,
    Clamp,
};

// Sampler state of one texture stage.
struct Tevra_D3DSampler
{
    eTevra_D3DFilter eMagnify;
    eTevra_D3DFilter eMinify;
    eTevra_D3DFilter eMip;
    eTevra_D3DAddress eAddressU;
    eTevra_D3DAddress eAddressV;
    u32 uMaxAnisotropy;
};

// Flexible vertex format bits of the fixed-function path: the vertex holds, in this order, a position (three
// floats, or four with rhw for a pre-transformed vertex), a diffuse ARGB word, a specular ARGB word, and the
// given number of two-float texture coordinate sets.
namespace Tevra_D3DFVF
{
inline constexpr u32 XYZ = 0x002;
inline constexpr u32 XYZRHW = 0x004;
inline constexpr u32 DIFFUSE = 0x040;
inline constexpr u32 SPECULAR = 0x080;
inline constexpr u32 TEXCOUNT_SHIFT = 8;
inline constexpr u32 TEXCOUNT_MASK = 0xF00;
inline constexpr u32 Tex(u32 uCount) { return uCount << TEXCOUNT_SHIFT; }
} // namespace Tevra_D3DFVF

// One element of a vertex declaration. A list ends with TEVRA_D3DDECL_END.
struct Tevra_D3DVertexElement
{
    u16 uStream;
    u16 uOffset;
    u8 uType;
    u8 uMethod;
    u8 uUsage;
    u8 uUsageIndex;

    bool operator==(const Tevra_D3DVertexElement& xOther) const
    {
        return uStream == xOther.uStream && uOffset == xOther.uOffset && uType == xOther.uType &&
               uMethod == xOther.uMethod && uUsage == xOther.uUsage && uUsageIndex == xOther.uUsageIndex;
    }
};

// Element types: floats, a 32-bit ARGB colour (normalised), two and four signed 16-bit values, four bytes.
namespace Tevra_D3DDeclType
{
inline constexpr u8 FLOAT1 = 0;
inline constexpr u8 FLOAT2 = 1;
inline constexpr u8 FLOAT3 = 2;
inline constexpr u8 FLOAT4 = 3;
inline constexpr u8 ARGB = 4; // a 32-bit ARGB colour word, read as four normalised values
inline constexpr u8 UBYTE4 = 5;
inline constexpr u8 SHORT2 = 6;
inline constexpr u8 SHORT4 = 7;
inline constexpr u8 UNUSED = 17;
} // namespace Tevra_D3DDeclType

// Element usages. Each usage and index is one vertex attribute of the shaders (Tevra_GL_Device lists where).
namespace Tevra_D3DDeclUsage
{
inline constexpr u8 POSITION = 0;
inline constexpr u8 BLENDWEIGHT = 1;
inline constexpr u8 BLENDINDICES = 2;
inline constexpr u8 NORMAL = 3;
inline constexpr u8 TEXCOORD = 5;
inline constexpr u8 TANGENT = 6;
inline constexpr u8 BINORMAL = 7;
inline constexpr u8 COLOUR = 10;
} // namespace Tevra_D3DDeclUsage

inline constexpr Tevra_D3DVertexElement TEVRA_D3DDECL_END = {0xFF, 0, Tevra_D3DDeclType::UNUSED, 0, 0, 0};

// What a device has done since it was made, for measuring: draws, changes of GL state it made (programs, textures,
// render states; a request that changes nothing is not counted), and passes (drawing begun on a render target
// after another target, a clear or a frame's start).
struct Tevra_D3DCounters
{
    u64 uDrawCalls;
    u64 uStateChanges;
    u64 uPasses;
};

class Tevra_Direct3D_Device
{
public:
    // Pixel-shader constant registers and vertex-shader constant registers.
    static constexpr u32 NUM_VERTEX_CONSTANTS = 256;
    static constexpr u32 NUM_PIXEL_CONSTANTS = 8;
    static constexpr u32 NUM_TEXTURE_STAGES = 4;

    virtual ~Tevra_Direct3D_Device() = default;

    // The back buffer: its size, and a change of it (every render target made from it goes first). False when the
    // device cannot make a back buffer of that size; the old one stays.
    virtual u32 GetBackBufferWidth() const = 0;
    virtual u32 GetBackBufferHeight() const = 0;
    virtual bool ResizeBackBuffer(u32 uWidth, u32 uHeight) = 0;

    // Frame.
    virtual bool BeginScene() = 0;
    virtual bool EndScene() = 0;
    // Shows the back buffer in the window.
    virtual void Present() = 0;
    virtual void Clear(bool bColour, bool bDepth, bool bStencil, u32 uColour, f32 fDepth, u32 uStencil) = 0;
    virtual void SetViewport(const Tevra_D3DViewport& xViewport) = 0;
    virtual void SetTransform(eTevra_D3DTransform eWhich, const Tevra_D3DMatrix& xMatrix) = 0;

    // Render states.
    virtual void SetFillMode(bool bWireframe) = 0;
    virtual void SetDither(bool bOn) = 0;
    virtual void SetZEnable(bool bOn) = 0;
    virtual void SetZFunc(eTevra_D3DCompare eFunction) = 0;
    virtual void SetZWriteEnable(bool bOn) = 0;
    virtual void SetAlphaBlendEnable(bool bOn) = 0;
    virtual void SetBlendFactors(eTevra_D3DBlend eSource, eTevra_D3DBlend eDestination) = 0;
    virtual void SetAlphaTestEnable(bool bOn) = 0;
    virtual void SetAlphaRef(u32 uReference) = 0;
    virtual void SetAlphaFunc(eTevra_D3DCompare eFunction) = 0;
    virtual void SetLighting(bool bOn) = 0;
    virtual void SetCullMode(eTevra_D3DCull eCull) = 0;
    virtual void SetClipping(bool bOn) = 0;
    virtual void SetSpecularEnable(bool bOn) = 0;
    // Depth bias of what is drawn: fBias in depth units (the depth range is 0..1) plus fSlopeScale times the
    // primitive's depth slope; negative moves it nearer. Both 0: none.
    virtual void SetDepthBias(f32 fBias, f32 fSlopeScale) = 0;
    // Colour writes to the render target (depth-only passes switch them off).
    virtual void SetColourWriteEnable(bool bOn) = 0;
    // Draws touch only the pixels [uX0, uX1) x [uY0, uY1) of the render target (rows from the top) while the cut
    // is on; clears still cover the viewport. A device without one draws everything (the same picture wherever
    // the caller cuts only pixels its draws leave unchanged).
    virtual void SetScissor(bool bOn, u32 uX0, u32 uY0, u32 uX1, u32 uY1)
    {
        (void)bOn, (void)uX0, (void)uY0, (void)uX1, (void)uY1;
    }
    // Distance fog: while it is on, each pixel's colour is mixed towards the fog colour (ARGB) by the fog factor
    // the vertex program wrote (vFog: 1 keeps the colour, 0 is all fog).
    virtual void SetFogEnable(bool bOn) = 0;
    virtual void SetFogColour(u32 uColour) = 0;
    // The stencil test: off, or the reference compared with the stored value (reference op stored) and what a
    // failed test, a failed depth test and a pass do to the stored value.
    virtual void SetStencil(bool bOn, eTevra_D3DCompare eFunction, u32 uReference, eTevra_D3DStencilOp eFail,
                            eTevra_D3DStencilOp eDepthFail, eTevra_D3DStencilOp ePass) = 0;

    // Texture stages of the fixed-function pixel path: the combination of stage textures, vertex colours and the
    // texture factor, as one of the render-state cache's texture-stage presets (0..17), and the texture factor
    // (ARGB).
    virtual void SetTextureCombiner(u32 uPreset) = 0;
    virtual void SetTextureFactor(u32 uColour) = 0;
    virtual void SetSamplerState(u32 uStage, const Tevra_D3DSampler& xSampler) = 0;
    // The sampler last set on a stage (all zero before the first), for a pass that must leave it as it found it.
    virtual Tevra_D3DSampler GetSamplerState(u32 uStage) const = 0;

    // Textures: one level of 32-bit ARGB texels (a render-target texture is drawn into and has no texels of its
    // own). Rows run from the top, uPitch bytes apart.
    virtual Tevra_D3DHandle CreateTexture(u32 uWidth, u32 uHeight, eTevra_D3DFormat eFormat, bool bRenderTarget) = 0;
    virtual bool UpdateTexture(Tevra_D3DHandle uTexture, const u8* pucTexels, u32 uPitch) = 0;
    // The smaller levels of a texture: a level given from a file (each side half the level before, at least 1;
    // levels are given in order after the first), or the whole chain made from the first level.
    virtual bool UpdateTextureLevel(Tevra_D3DHandle uTexture, u32 uLevel, const u8* pucTexels, u32 uPitch) = 0;
    virtual bool GenerateMipLevels(Tevra_D3DHandle uTexture) = 0;
    // The levels a texture holds (0 for no texture), and the most detailed level drawn (0 the first; held to
    // the levels it has).
    virtual u32 GetTextureLevelCount(Tevra_D3DHandle uTexture) const = 0;
    virtual void SetTextureLOD(Tevra_D3DHandle uTexture, u32 uLevel) = 0;
    virtual void ReleaseTexture(Tevra_D3DHandle uTexture) = 0;
    virtual void SetTexture(u32 uStage, Tevra_D3DHandle uTexture) = 0;
    // Where the first level of a texture filled from texels can show (Tevra_AlphaCoverage); null where the device
    // does not know (no texels given, a format without alpha, a level other than the first drawn).
    virtual const Tevra_AlphaCoverage* GetAlphaCoverage(Tevra_D3DHandle) const { return nullptr; }

    // Render targets: a render-target texture (0: the back buffer) and a depth-stencil surface (0: the back
    // buffer's).
    virtual Tevra_D3DHandle CreateDepthStencilSurface(u32 uWidth, u32 uHeight, eTevra_D3DFormat eFormat) = 0;
    virtual void ReleaseDepthStencilSurface(Tevra_D3DHandle uSurface) = 0;
    virtual bool SetRenderTarget(Tevra_D3DHandle uTexture) = 0;
    virtual bool SetDepthStencilSurface(Tevra_D3DHandle uSurface) = 0;
    virtual Tevra_D3DHandle GetRenderTarget() const = 0;
    virtual Tevra_D3DHandle GetDepthStencilSurface() const = 0;
    // A depth texture: a depth-stencil surface (ruSurface, for SetDepthStencilSurface) whose depth can then be
    // read as a texture (ruTexture). A stage holding it compares instead of reading: a program's "sShadowN"
    // sampler of stage N answers 1 where the reference depth is at most the stored one, else 0. Releasing the
    // texture releases its surface. False (both 0) when it cannot be made.
    virtual bool CreateDepthTexture(u32 uWidth, u32 uHeight, eTevra_D3DFormat eFormat, Tevra_D3DHandle& ruTexture,
                                    Tevra_D3DHandle& ruSurface) = 0;
    // Copies the whole back buffer into a render-target texture, scaled to its size, unfiltered.
    virtual bool StretchBackBuffer(Tevra_D3DHandle uTexture) = 0;
    // The same copy limited to the texture's texels [uX0, uX1) x [uY0, uY1), grown outwards to whole steps of the
    // scale so that every texel written holds exactly what the whole copy writes there; texels outside keep what
    // they held. A device that cannot copy a part copies the whole.
    virtual bool StretchBackBufferPart(Tevra_D3DHandle uTexture, u32 uX0, u32 uY0, u32 uX1, u32 uY1)
    {
        (void)uX0, (void)uY0, (void)uX1, (void)uY1;
        return StretchBackBuffer(uTexture);
    }
    // Reads a rectangle of the current render target as 8-bit RGBA, rows from the top.
    virtual bool ReadPixels(u32 uX, u32 uY, u32 uWidth, u32 uHeight, u8* pucRGBA) = 0;

    // Buffers. A dynamic buffer is written whole through a lock with discard; an index buffer holds 16-bit indices.
    virtual Tevra_D3DHandle CreateVertexBuffer(u32 uBytes, bool bDynamic) = 0;
    virtual Tevra_D3DHandle CreateIndexBuffer(u32 uBytes, bool bDynamic) = 0;
    virtual void ReleaseBuffer(Tevra_D3DHandle uBuffer) = 0;
    virtual u8* LockBuffer(Tevra_D3DHandle uBuffer, bool bDiscard) = 0;
    virtual void UnlockBuffer(Tevra_D3DHandle uBuffer) = 0;
    // A buffer of 32-bit indices, for meshes past 65,536 vertices: a draw reads indices as wide as its bound index
    // buffer holds them. 0 where the device has none.
    virtual Tevra_D3DHandle CreateIndexBuffer32(u32 uBytes, bool bDynamic)
    {
        (void)uBytes, (void)bDynamic;
        return 0;
    }
    // Part of a buffer, written in place without waiting for draws still reading other parts of it: the caller
    // never rewrites a range a draw of this frame reads. Null when the range is not inside the buffer. The unlock
    // stores the range alone.
    virtual u8* LockBufferRange(Tevra_D3DHandle uBuffer, u32 uOffset, u32 uBytes)
    {
        (void)uBytes;
        u8* const pucBuffer = LockBuffer(uBuffer, false);
        return pucBuffer ? pucBuffer + uOffset : nullptr;
    }
    virtual void UnlockBufferRange(Tevra_D3DHandle uBuffer) { UnlockBuffer(uBuffer); }
    virtual void SetStreamSource(Tevra_D3DHandle uBuffer, u32 uStride) = 0;
    virtual void SetIndices(Tevra_D3DHandle uBuffer) = 0;

    // Draws with the current stream, indices, vertex processing and pixel path.
    virtual void DrawIndexedPrimitive(eTevra_D3DPrimitive ePrimitive, s32 iBaseVertex, u32 uMinIndex,
                                      u32 uNumVertices, u32 uStartIndex, u32 uPrimitiveCount) = 0;
    // Draws uPrimitiveCount primitives from the current stream without indices, from vertex uStartVertex.
    virtual void DrawPrimitive(eTevra_D3DPrimitive ePrimitive, u32 uStartVertex, u32 uPrimitiveCount) = 0;
    // Draws vertices from the caller's memory.
    virtual void DrawPrimitiveUP(eTevra_D3DPrimitive ePrimitive, u32 uPrimitiveCount, const void* pVertices,
                                 u32 uStride) = 0;

    // Vertex processing: fixed-function with a vertex format, or a vertex shader with a vertex declaration. Pixel
    // processing: a pixel shader, or none for the texture-stage combination.
    virtual Tevra_D3DHandle CreateVertexDeclaration(const Tevra_D3DVertexElement* pxElements) = 0;
    virtual void ReleaseVertexDeclaration(Tevra_D3DHandle uDeclaration) = 0;
    virtual void SetVertexDeclaration(Tevra_D3DHandle uDeclaration) = 0;
    virtual void SetFVF(u32 uFVF) = 0;
    // Shader source in; 0 and the compiler's messages (when pcErrors is given) when it does not compile.
    virtual Tevra_D3DHandle CreateVertexShader(const char* pcSource, char* pcErrors, u32 uErrorBytes) = 0;
    virtual Tevra_D3DHandle CreatePixelShader(const char* pcSource, char* pcErrors, u32 uErrorBytes) = 0;
    virtual void ReleaseVertexShader(Tevra_D3DHandle uShader) = 0;
    virtual void ReleasePixelShader(Tevra_D3DHandle uShader) = 0;
    virtual void SetVertexShader(Tevra_D3DHandle uShader) = 0;
    virtual void SetPixelShader(Tevra_D3DHandle uShader) = 0;
    virtual void SetVertexShaderConstantF(u32 uStart, const f32* pfValues, u32 uCount) = 0;
    virtual void SetPixelShaderConstantF(u32 uStart, const f32* pfValues, u32 uCount) = 0;
    virtual void SetSoftwareVertexProcessing(bool bOn) = 0;

    const Tevra_D3DCounters& GetCounters() const { return m_xCounters; }

protected:
    Tevra_D3DCounters m_xCounters = {};
};
