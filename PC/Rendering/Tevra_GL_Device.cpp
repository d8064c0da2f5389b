/*
 * Implements a Direct3D-style device on an OpenGL 3.3 core context. Resources sit in fixed tables
 * in State, and handles are indices into them, 0 meaning none. Setters either send a changed value
 * to GL through a cache or store it for the next draw, when PrepareProgram finds or links a
 * program and uploads its uniforms and PointAttributes lays out the vertices. Frames go straight
 * into the window's framebuffer when size and formats fit, else into a texture that Present scales
 * into the window; FirstGLRow hides the difference in row order.
 */
#include "PC/Rendering/Tevra_GL_Device.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "PC/Core/Tevra_SDL.h"
#include "PC/Rendering/Tevra_AlphaCoverage.h"
#include "PC/Rendering/Tevra_GL_Programs.h"

#include <SDL.h>
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <numeric>
#include <epoxy/gl.h>

namespace
{
// Slot 0 of a resource table stands for no resource, so 1024 texture slots hold 1023 textures.
// When a table is full the create call reports it and returns 0.
constexpr u32 MAX_TEXTURES = 1024;
constexpr u32 MAX_SURFACES = 64;
constexpr u32 MAX_BUFFERS = 256;
constexpr u32 MAX_VERTEX_SHADERS = 128;
constexpr u32 MAX_PIXEL_SHADERS = 64;
constexpr u32 MAX_DECLARATIONS = 160;
constexpr u32 MAX_DECLARATION_ELEMENTS = 16;
constexpr u32 MAX_PROGRAMS = 512;
// AttributeLocation hands out locations 0 to 15, which is as many as GL 3.3 promises.
constexpr u32 NUM_ATTRIBUTES = 16;
// The high bit marks a key as a vertex format or a combiner number instead of a shader or
// declaration handle. Handles stay below the table sizes, so the two kinds of key cannot be
// mistaken for each other.
constexpr u32 FIXED_FUNCTION_KEY = 0x80000000u;
// The most vertex data one DrawPrimitiveUP call may bring. With 28-byte vertices that is 1048576 /
// 28 = 37449 vertices; a larger call draws nothing.
constexpr u32 STREAM_BUFFER_BYTES = 1u << 20;
// Textures are made and filled on a unit of their own, beyond the stages, so that no stage loses its texture.
constexpr GLenum WORK_TEXTURE_UNIT = GL_TEXTURE0 + Tevra_Direct3D_Device::NUM_TEXTURE_STAGES;

// A slot of the texture table. A uId of 0 marks it free, which is what FreeSlot and the handle
// checks look at, so releasing a texture means resetting the whole entry.
struct Texture
{
    GLuint uId;
    u32 uWidth;
    u32 uHeight;
    eTevra_D3DFormat eFormat;
    bool bRenderTarget;
    u32 uLevels; // the levels it holds, the first included
    Tevra_D3DHandle uDepthSurface; // a depth texture: the surface it is drawn into as, else 0
    u32 uBaseLevel; // the most detailed level drawn
    bool bWhite = false; // every texel of every level is opaque white, as given by UpdateTexture and its levels
};

// A slot of the depth-surface table. The surface of a depth texture shares the texture's GL name
// without owning it: ReleaseTexture deletes the name and empties both slots.
struct Surface
{
    GLuint uId;
    u32 uWidth;
    u32 uHeight;
    bool bTexture; // the depth of a depth texture (uId is the texture), else a renderbuffer
};

// A GL buffer with a full-size copy in memory. The copy belongs to the slot until ReleaseBuffer
// and keeps its contents between locks, so a caller that locks again finds what it last wrote.
struct Buffer
{
    GLuint uId;
    GLenum eTarget;
    u32 uBytes;
    u8* pucStaging; // what a lock hands out; written to GL at the unlock
    bool bDynamic;
    bool bLocked;
    u8 uIndexBytes;   // 2 or 4 for an index buffer
    u32 uRangeOffset; // the range a range lock hands out
    u32 uRangeBytes;
};

// A vertex layout as it was given, without its end marker. bUsed is needed beside the count
// because a declaration may have no elements at all.
struct GLDeclaration
{
    bool bUsed;
    u32 uCount;
    Tevra_D3DVertexElement axElements[MAX_DECLARATION_ELEMENTS];
};

// One linked pair of shaders, found again by its vertex key, pixel key and variant together. A
// uniform location of -1 means that the linked program does not use that uniform, and
// PrepareProgram then skips the upload.
struct Program
{
    u32 uVertexKey;
    u32 uPixelKey;
    u32 uVariant; // the fragment variant (Tevra_GL_Programs::FragmentVariant)
    GLuint uId; // 0: the pair did not link (not tried again)
    GLint iVertexConstants;
    GLint iPixelConstants;
    GLint iViewport;
    GLint iWorldViewProjection;
    GLint iAlphaTest;
    GLint iTextureFactor;
    GLint iSpecularAdd;
    GLint iFog;
    // A new entry starts at 0 while the device's generations start at 1, so the first draw with a
    // program uploads the constants.
    u32 uVertexConstantsSeen; // the constant generations last uploaded
    u32 uPixelConstantsSeen;
};

// The layout the draws read: a declaration handle, or a vertex format with the high bit set.
constexpr u32 LayoutOfFVF(u32 uFVF)
{
    return FIXED_FUNCTION_KEY | uFVF;
}

GLenum CompareToGL(eTevra_D3DCompare eFunction)
{
    switch (eFunction)
    {
    case eTevra_D3DCompare::Never:
        return GL_NEVER;
    case eTevra_D3DCompare::Less:
        return GL_LESS;
    case eTevra_D3DCompare::Equal:
        return GL_EQUAL;
    case eTevra_D3DCompare::LessEqual:
        return GL_LEQUAL;
    case eTevra_D3DCompare::Greater:
        return GL_GREATER;
    case eTevra_D3DCompare::NotEqual:
        return GL_NOTEQUAL;
    case eTevra_D3DCompare::GreaterEqual:
        return GL_GEQUAL;
    case eTevra_D3DCompare::Always:
        return GL_ALWAYS;
    }
    // Reached only by a value outside the enumeration, which then passes every test.
    return GL_ALWAYS;
}

GLenum BlendToGL(eTevra_D3DBlend eBlend)
{
    switch (eBlend)
    {
    case eTevra_D3DBlend::Zero:
        return GL_ZERO;
    case eTevra_D3DBlend::One:
        return GL_ONE;
    case eTevra_D3DBlend::SourceColour:
        return GL_SRC_COLOR;
    case eTevra_D3DBlend::InverseSourceColour:
        return GL_ONE_MINUS_SRC_COLOR;
    case eTevra_D3DBlend::SourceAlpha:
        return GL_SRC_ALPHA;
    case eTevra_D3DBlend::InverseSourceAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case eTevra_D3DBlend::DestinationAlpha:
        return GL_DST_ALPHA;
    case eTevra_D3DBlend::InverseDestinationAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case eTevra_D3DBlend::DestinationColour:
        return GL_DST_COLOR;
    case eTevra_D3DBlend::InverseDestinationColour:
        return GL_ONE_MINUS_DST_COLOR;
    }
    return GL_ONE;
}

GLenum PrimitiveToGL(eTevra_D3DPrimitive ePrimitive)
{
    switch (ePrimitive)
    {
    case eTevra_D3DPrimitive::PointList:
        return GL_POINTS;
    case eTevra_D3DPrimitive::LineList:
        return GL_LINES;
    case eTevra_D3DPrimitive::LineStrip:
        return GL_LINE_STRIP;
    case eTevra_D3DPrimitive::TriangleList:
        return GL_TRIANGLES;
    case eTevra_D3DPrimitive::TriangleStrip:
        return GL_TRIANGLE_STRIP;
    case eTevra_D3DPrimitive::TriangleFan:
        return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

// How many vertices or indices a number of primitives reads. Two triangles take 6 as a list and 4
// as a strip or a fan, since each triangle after the first shares two corners. An unknown kind
// gives 0, which the unindexed draws take as nothing to draw.
u32 VerticesOf(eTevra_D3DPrimitive ePrimitive, u32 uPrimitives)
{
    switch (ePrimitive)
    {
    case eTevra_D3DPrimitive::PointList:
        return uPrimitives;
    case eTevra_D3DPrimitive::LineList:
        return uPrimitives * 2;
    case eTevra_D3DPrimitive::LineStrip:
        return uPrimitives + 1;
    case eTevra_D3DPrimitive::TriangleList:
        return uPrimitives * 3;
    case eTevra_D3DPrimitive::TriangleStrip:
    case eTevra_D3DPrimitive::TriangleFan:
        return uPrimitives + 2;
    }
    return 0;
}

// GL has one minify setting for both the filter inside a level and the filter between levels, so
// the two are combined here: linear minify with point mip gives GL_LINEAR_MIPMAP_NEAREST.
// Anisotropic minify counts as linear; its extra samples come from the sampler's anisotropy
// setting.
GLenum MinifyFilter(const Tevra_D3DSampler& xSampler)
{
    const bool bLinear = xSampler.eMinify != eTevra_D3DFilter::Point;
    switch (xSampler.eMip)
    {
    case eTevra_D3DFilter::None:
        return bLinear ? GL_LINEAR : GL_NEAREST;
    case eTevra_D3DFilter::Point:
        return bLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    default:
        return bLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    }
}

void CopyText(char* pcOut, u32 uOutBytes, const char* pcText)
{
    if (!pcOut || uOutBytes == 0)
        return;
    // snprintf cuts a long text to the buffer and still ends it with a zero.
    std::snprintf(pcOut, uOutBytes, "%s", pcText ? pcText : "");
}

// The layout of a vertex format, as a declaration.
u32 ElementsOfFVF(u32 uFVF, Tevra_D3DVertexElement* pxElements)
{
    // The fields of a vertex format follow each other in a fixed order: position, diffuse,
    // specular, texture coordinates. For a pre-transformed, coloured vertex with one texture the
    // offsets are 0, 16 and 20, and the vertex ends at 28 bytes. At most 1 + 2 + 8 = 11 elements
    // are written, so an array of MAX_DECLARATION_ELEMENTS holds them.
    u32 uCount = 0;
    u16 uOffset = 0;
    if (uFVF & Tevra_D3DFVF::XYZRHW)
    {
        pxElements[uCount++] = {0, uOffset, Tevra_D3DDeclType::FLOAT4, 0, Tevra_D3DDeclUsage::POSITION, 0};
        uOffset += 16;
    }
    else if (uFVF & Tevra_D3DFVF::XYZ)
    {
        pxElements[uCount++] = {0, uOffset, Tevra_D3DDeclType::FLOAT3, 0, Tevra_D3DDeclUsage::POSITION, 0};
        uOffset += 12;
    }
    if (uFVF & Tevra_D3DFVF::DIFFUSE)
    {
        pxElements[uCount++] = {0, uOffset, Tevra_D3DDeclType::ARGB, 0, Tevra_D3DDeclUsage::COLOUR, 0};
        uOffset += 4;
    }
    if (uFVF & Tevra_D3DFVF::SPECULAR)
    {
        pxElements[uCount++] = {0, uOffset, Tevra_D3DDeclType::ARGB, 0, Tevra_D3DDeclUsage::COLOUR, 1};
        uOffset += 4;
    }
    const u32 uTexCount = (uFVF & Tevra_D3DFVF::TEXCOUNT_MASK) >> Tevra_D3DFVF::TEXCOUNT_SHIFT;
    // Each set is taken as two floats, and sets past the eighth are left out because
    // AttributeLocation has places for eight.
    for (u32 u = 0; u < uTexCount && u < 8; ++u)
    {
        pxElements[uCount++] = {0, uOffset, Tevra_D3DDeclType::FLOAT2, 0, Tevra_D3DDeclUsage::TEXCOORD,
                                static_cast<u8>(u)};
        uOffset += 8;
    }
    return uCount;
}

// The render states as GL holds them, so that a setter asking for what is already there makes no GL call. A
// value of -1 (or a flag cleared) is not known yet and always reaches GL.
struct GLRenderStates
{
    s32 iFill = -1;
    s32 iDither = -1;
    s32 iDepthTest = -1;
    s32 iDepthFunc = -1;
    s32 iDepthWrite = -1;
    s32 iBlend = -1;
    s32 iBlendSource = -1;
    s32 iBlendDestination = -1;
    s32 iCull = -1; // 0 none, 1 front faces culled, 2 back faces culled
    s32 iColourWrite = -1;
    bool bStencilKnown = false;
    bool bStencil = false;
    u32 auStencil[5] = {}; // function, reference, the three operations
    bool bDepthBiasKnown = false;
    f32 fDepthBias = 0.0f;
    f32 fSlopeScale = 0.0f;
    bool abTextureKnown[Tevra_Direct3D_Device::NUM_TEXTURE_STAGES] = {};
    GLuint auTexture[Tevra_Direct3D_Device::NUM_TEXTURE_STAGES] = {};
    // Whether the stage's sampler object compares depth. SetTexture sets this from the kind of
    // texture, apart from the filters that SetSamplerState keeps in axSampler.
    bool abDepthCompare[Tevra_Direct3D_Device::NUM_TEXTURE_STAGES] = {};
    bool abSamplerKnown[Tevra_Direct3D_Device::NUM_TEXTURE_STAGES] = {};
    Tevra_D3DSampler axSampler[Tevra_Direct3D_Device::NUM_TEXTURE_STAGES] = {};
};

// True, and the new value stored, when the cached value differs.
bool Changes(s32& riCached, s32 iValue)
{
    // Callers pass booleans as 0 or 1 and enumerations by number, so the starting -1 differs from
    // them. After an answer of true the caller has to make the GL call, or the cache would claim a
    // state GL does not hold.
    if (riCached == iValue)
        return false;
    riCached = iValue;
    return true;
}

// Every texel of the rows white (B, G and R of 255) and opaque where the format keeps alpha.
bool AllWhite(const u8* pucTexels, u32 uWidth, u32 uHeight, u32 uPitch, bool bAlpha)
{
    // On a little-endian machine the bytes B, G, R, A read as 0xAARRGGBB, so the mask drops the
    // top byte where the format has no alpha: 0x00FFFFFF then counts as white, and with alpha it
    // does not.
    const u32 uMask = bAlpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
    for (u32 uY = 0; uY < uHeight; ++uY)
    {
        const u8* pucRow = pucTexels + static_cast<size_t>(uY) * uPitch;
        for (u32 uX = 0; uX < uWidth; ++uX)
        {
            u32 uTexel = 0;
            // Copied out byte by byte because a row need not start on a four-byte boundary.
            std::memcpy(&uTexel, pucRow + uX * 4, 4);
            if ((uTexel & uMask) != uMask)
                return false;
        }
    }
    return true;
}

// A deleted texture leaves the stages that held it bound to nothing, and GL may give its name to a new one.
void ForgetBoundTexture(GLRenderStates& rxGL, GLuint uId)
{
    for (u32 uStage = 0; uStage < Tevra_Direct3D_Device::NUM_TEXTURE_STAGES; ++uStage)
        if (rxGL.auTexture[uStage] == uId)
            rxGL.abTextureKnown[uStage] = false;
}

// Compares field by field. A field added to the sampler has to be added here too, or
// SetSamplerState would skip a change in it.
bool SameSampler(const Tevra_D3DSampler& rxA, const Tevra_D3DSampler& rxB)
{
    return rxA.eMagnify == rxB.eMagnify && rxA.eMinify == rxB.eMinify && rxA.eMip == rxB.eMip &&
           rxA.eAddressU == rxB.eAddressU && rxA.eAddressV == rxB.eAddressV &&
           rxA.uMaxAnisotropy == rxB.uMaxAnisotropy;
}

// The lowest free slot of a table, found by a linear search, or 0 when there is none. The search
// starts at 1 because handle 0 means no resource.
template <class T, u32 N> Tevra_D3DHandle FreeSlot(const T (&axTable)[N], bool (*pfnUsed)(const T&))
{
    for (u32 u = 1; u < N; ++u)
        if (!pfnUsed(axTable[u]))
            return u;
    return 0;
}
} // namespace

struct Tevra_GL_Device::State
{
    // The window stays its maker's and is not destroyed here; the context is the device's and goes
    // with it.
    SDL_Window* pxWindow = nullptr;
    SDL_GLContext pContext = nullptr;

    // The device's own back buffer exists even while frames go straight into the window. Present
    // falls back to it when the sizes stop matching, and pairings with a depth surface of the
    // caller's are built from its halves.
    GLuint uBackBufferFramebuffer = 0;
    GLuint uBackBufferColour = 0;
    GLuint uBackBufferDepth = 0;
    GLuint uTargetFramebuffer = 0; // render-target textures are drawn through this one
    GLuint uCopyFramebuffer = 0;   // the other end of a copy
    GLuint uFlipFramebuffer = 0;   // reads the flip texture
    GLuint uFlipTexture = 0;       // the window's rows turned over, where a copy out of the window scales them
    // The size the flip texture was last made at; CopyOutOfBackBuffer makes it again when the back
    // buffer's size differs.
    u32 auFlipSize[2] = {};
    u32 uWindowRows = 0;           // the back buffer's height while it is the window's framebuffer
    // The window's framebuffer can be the back buffer: the same colour and depth formats as the back buffer's own,
    // and a clip origin that can be put at the top.
    bool bWindowFits = false;
    // The back buffer is the window's framebuffer (at the back buffer's size): frames are drawn straight into it.
    bool bDrawToWindow = false;
    // Drawing goes to the window's framebuffer now: viewports and scissors count GL's rows from the bottom.
    bool bOnWindow = false;
    s32 iClipOrigin = -1; // GL_LOWER_LEFT or GL_UPPER_LEFT as GL holds it; -1 not known
    // A core context draws only with a vertex array object bound. There is one for the device's
    // whole life, and PointAttributes changes its pointers.
    GLuint uVertexArray = 0;
    GLuint uStreamBuffer = 0;
    GLuint auSamplers[NUM_TEXTURE_STAGES] = {};
    bool bAnisotropy = false;
    GLRenderStates xGL;

    Texture axTextures[MAX_TEXTURES] = {};
    Tevra_AlphaCoverage axCoverage[MAX_TEXTURES] = {}; // of each texture's first level, where its texels showed it
    Surface axSurfaces[MAX_SURFACES] = {};
    Buffer axBuffers[MAX_BUFFERS] = {};
    GLuint auVertexShaders[MAX_VERTEX_SHADERS] = {};
    GLuint auPixelShaders[MAX_PIXEL_SHADERS] = {};
    char* apcPixelSources[MAX_PIXEL_SHADERS] = {}; // each pixel shader's text, compiled again per variant
    GLDeclaration axDeclarations[MAX_DECLARATIONS] = {};
    Program axPrograms[MAX_PROGRAMS] = {};
    u32 uNumPrograms = 0;

    // What draws use.
    Tevra_D3DHandle uTarget = 0;
    Tevra_D3DHandle uDepthSurface = 0;
    Tevra_D3DViewport xViewport = {};
    Tevra_D3DMatrix axTransforms[3] = {};
    bool bTransformsChanged = true;
    f32 afWorldViewProjection[16] = {};
    u32 uLayout = 0;
    Tevra_D3DHandle uVertexShader = 0;
    Tevra_D3DHandle uPixelShader = 0;
    u32 uCombiner = 0;
    u32 uTextureFactor = 0xFFFFFFFF;
    bool bFog = false;
    u32 uFogColour = 0;
    bool bSpecular = false;
    bool bAlphaTest = false;
    u32 uAlphaRef = 0;
    eTevra_D3DCompare eAlphaFunc = eTevra_D3DCompare::Always;
    f32 afVertexConstants[NUM_VERTEX_CONSTANTS * 4] = {};
    f32 afPixelConstants[NUM_PIXEL_CONSTANTS * 4] = {};
    // Goes up with each change of the constants. GL keeps uniforms per program, so each program
    // notes the generation it last received and is sent the values again when the numbers differ.
    u32 uVertexConstantsGeneration = 1;
    u32 uPixelConstantsGeneration = 1;
    Tevra_D3DHandle uStreamSource = 0;
    u32 uStreamStride = 0;
    Tevra_D3DHandle uIndices = 0;
    // Points into axPrograms and stands for the program GL has in use. It has to be null whenever
    // entries move or another program is put in use, or a draw would skip a needed glUseProgram.
    Program* pxCurrentProgram = nullptr;
    Tevra_D3DHandle auStageTextures[NUM_TEXTURE_STAGES] = {}; // the handle each stage was last given

    // The attribute pointers last set: layout, GL buffer, stride; re-pointed when any differs.
    u32 uBoundLayout = 0xFFFFFFFF;
    // This and the stride belong to the current attribute pointers. Releasing the buffer resets
    // the layout beside it, because GL may give the same name to a new buffer.
    GLuint uBoundBuffer = 0;
    u32 uBoundStride = 0;
    bool bInScene = false;
    // Set where drawing moves to another target, the target is cleared or a frame starts: the next draw begins a
    // pass.
    bool bNewPass = true;
    // The draws' cut (SetScissor): on, and its pixels from the top-left corner.
    bool bScissor = false;
    u32 auScissor[4] = {};
};

namespace
{
// The window's framebuffer holds what the back buffer holds (8 bits of each colour and of alpha, 24 of depth, 8 of
// stencil, one sample), and GL can put the clip origin on its top row: frames can then be drawn straight into it.
bool WindowHoldsBackBuffer()
{
    // Choosing the clip origin came with OpenGL 4.5, which epoxy reports as 45, or with the
    // extension on an older context.
    if (epoxy_gl_version() < 45 && !epoxy_has_gl_extension("GL_ARB_clip_control"))
        return false;
    // Errors left by earlier calls are drained, so that the check at the end speaks only of the
    // queries below.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLboolean bDoubleBuffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &bDoubleBuffered);
    GLint iSampleBuffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &iSampleBuffers);
    // The name of the window's colour buffer depends on whether it is double-buffered. The
    // window's framebuffer also uses GL_DEPTH and GL_STENCIL in place of the attachment names that
    // made framebuffers have.
    const GLenum eColour = bDoubleBuffered ? GL_BACK_LEFT : GL_FRONT_LEFT;
    const struct
    {
        GLenum eAttachment;
        GLenum eSize;
        GLint iBits;
    } axNeeded[] = {{eColour, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, 8},
                    {eColour, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE, 8},
                    {eColour, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, 8},
                    {eColour, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, 8},
                    {GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, 24},
                    {GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, 8}};
    bool bFits = iSampleBuffers == 0;
    for (const auto& rxNeeded : axNeeded)
    {
        // Set to 0 for each query, so that one that fails counts as no bits and the window does
        // not fit.
        GLint iBits = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, rxNeeded.eAttachment, rxNeeded.eSize, &iBits);
        // The sizes must be equal and not merely large enough: the window then stores just what
        // the device's own RGBA8 and 24/8 buffers store, and a frame comes out the same whichever
        // of them it is drawn into.
        bFits = bFits && iBits == rxNeeded.iBits;
    }
    return glGetError() == GL_NO_ERROR && bFits;
}

// GL's first row of a rectangle counted from the picture's top: on the window's framebuffer GL counts rows from the
// bottom.
GLint FirstGLRow(const Tevra_GL_Device::State& rxState, u32 uY, u32 uHeight);

// Gives GL the draws' cut, its rows counted as the framebuffer drawn to counts them.
void ApplyScissor(const Tevra_GL_Device::State& rxState);

// Draws go to the framebuffer from now on. On the window the clip origin is its top row, so that the picture lands
// in the window's rows just as it lands in a framebuffer stored top row first (the same windings, the same pixels
// on shared edges); viewports count rows from the bottom there.
void BindDrawing(Tevra_GL_Device::State& rxState, GLuint uFramebuffer, bool bWindow);
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_GL_Device::Create
// ---------------------------------------------------------------------------------------------------------------
Tevra_GL_Device* Tevra_GL_Device::Create(SDL_Window* pxWindow, u32 uWidth, u32 uHeight, char* pcReason,
                                         u32 uReasonBytes)
{
    // Each failure writes a reason for the caller and returns null with nothing left behind.
    // pcReason may be null, or the buffer empty, and then no text is written.
    if (!pxWindow)
    {
        CopyText(pcReason, uReasonBytes, "there is no window to draw into");
        return nullptr;
    }
    // SDL can only make a GL context for a window created with the OpenGL flag.
    if (!(SDL_GetWindowFlags(pxWindow) & SDL_WINDOW_OPENGL))
    {
        if (pcReason && uReasonBytes)
            std::snprintf(pcReason, uReasonBytes, "the video driver \"%s\" gives the window no OpenGL",
                          SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none");
        return nullptr;
    }
    SDL_GLContext pContext = SDL_GL_CreateContext(pxWindow);
    if (!pContext)
    {
        CopyText(pcReason, uReasonBytes, SDL_GetError());
        return nullptr;
    }
    // epoxy answers for the current context, so the context has to be made current before its
    // version is asked. A version of 33 means 3.3, which the message splits into 33 / 10 and 33 %
    // 10.
    if (SDL_GL_MakeCurrent(pxWindow, pContext) != 0 || !epoxy_is_desktop_gl() || epoxy_gl_version() < 33)
    {
        if (pcReason && uReasonBytes)
            std::snprintf(pcReason, uReasonBytes, "the context offers OpenGL %d.%d; 3.3 core is needed",
                          epoxy_gl_version() / 10, epoxy_gl_version() % 10);
        SDL_GL_DeleteContext(pContext);
        return nullptr;
    }
    // Frames are shown as soon as they are done.
    SDL_GL_SetSwapInterval(0);
    Tevra_SDL::KeepLoadedLibraries();

    // From here the device owns the context: deleting the device, as the failure below does,
    // deletes the context with it.
    Tevra_GL_Device* pxDevice = TEVRA_NEW Tevra_GL_Device();
    State& rxState = *pxDevice->m_pxState;
    rxState.pxWindow = pxWindow;
    rxState.pContext = pContext;
    rxState.bAnisotropy = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic");
    // Has to be known before ResizeBackBuffer, which chooses between the window and the device's
    // own buffer and sets the clip origin by it.
    rxState.bWindowFits = WindowHoldsBackBuffer();

    glGenFramebuffers(1, &rxState.uBackBufferFramebuffer);
    glGenFramebuffers(1, &rxState.uTargetFramebuffer);
    glGenFramebuffers(1, &rxState.uCopyFramebuffer);
    glGenFramebuffers(1, &rxState.uFlipFramebuffer);
    glGenVertexArrays(1, &rxState.uVertexArray);
    // Stays bound from here on; nothing binds another one.
    glBindVertexArray(rxState.uVertexArray);
    glGenBuffers(1, &rxState.uStreamBuffer);
    glGenSamplers(NUM_TEXTURE_STAGES, rxState.auSamplers);
    // A sampler object overrides the filter and address settings of whatever texture is bound to
    // its unit. That keeps sampler state with the stage, as Direct3D does, and textures can change
    // without their parameters being touched.
    for (u32 uStage = 0; uStage < NUM_TEXTURE_STAGES; ++uStage)
        glBindSampler(uStage, rxState.auSamplers[uStage]);
    // A stage nobody has set samples as a new device does: point filtering, no mip levels, wrapping.
    for (u32 uStage = 0; uStage < NUM_TEXTURE_STAGES; ++uStage)
        pxDevice->SetSamplerState(uStage, Tevra_D3DSampler{eTevra_D3DFilter::Point, eTevra_D3DFilter::Point,
                                                           eTevra_D3DFilter::None, eTevra_D3DAddress::Wrap,
                                                           eTevra_D3DAddress::Wrap, 1});
    // Front faces are the ones SetCullMode's mapping to GL_FRONT and GL_BACK is built on; changing
    // this would turn every cull mode round.
    glFrontFace(GL_CCW);
    // Rows in memory are taken without padding between them. Uploads whose rows lie further apart
    // say so through GL_UNPACK_ROW_LENGTH for that one call.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (eTevra_D3DTransform eWhich : {eTevra_D3DTransform::World, eTevra_D3DTransform::View,
                                       eTevra_D3DTransform::Projection})
        rxState.axTransforms[static_cast<u32>(eWhich)] = Tevra_D3DMatrix::Identity();

    // Makes the buffers, binds the target and sets the viewport, so the Clear that follows covers
    // the whole back buffer.
    if (!pxDevice->ResizeBackBuffer(uWidth, uHeight))
    {
        CopyText(pcReason, uReasonBytes, "the back buffer could not be made");
        TEVRA_DELETE(pxDevice);
        return nullptr;
    }
    // A new back buffer starts black, as the window does.
    pxDevice->Clear(true, true, true, 0xFF000000, 1.0f, 0);
    return pxDevice;
}

Tevra_GL_Device::Tevra_GL_Device()
    : m_pxState(TEVRA_NEW State()), m_uBackBufferWidth(0), m_uBackBufferHeight(0)
{
}

// Frees every GL object while the context is still current, and the context last. Textures,
// surfaces and buffers go through their ordinary release methods, which may bind the back buffer
// again, so the framebuffers and the back buffer itself are deleted after them.
Tevra_GL_Device::~Tevra_GL_Device()
{
    State& rxState = *m_pxState;
    if (rxState.pContext)
    {
        // GL's delete calls act on the current context, which may by now be another one.
        SDL_GL_MakeCurrent(rxState.pxWindow, rxState.pContext);
        for (Program& rxProgram : rxState.axPrograms)
            if (rxProgram.uId)
                glDeleteProgram(rxProgram.uId);
        for (u32 u = 1; u < MAX_TEXTURES; ++u)
            ReleaseTexture(u);
        // Textures have gone first: the surface of a depth texture has been emptied with its
        // texture, and only surfaces with a renderbuffer of their own are left here.
        for (u32 u = 1; u < MAX_SURFACES; ++u)
            ReleaseDepthStencilSurface(u);
        for (u32 u = 1; u < MAX_BUFFERS; ++u)
            ReleaseBuffer(u);
        for (u32 u = 1; u < MAX_VERTEX_SHADERS; ++u)
            ReleaseVertexShader(u);
        for (u32 u = 1; u < MAX_PIXEL_SHADERS; ++u)
            ReleasePixelShader(u);
        glDeleteSamplers(NUM_TEXTURE_STAGES, rxState.auSamplers);
        glDeleteBuffers(1, &rxState.uStreamBuffer);
        glDeleteVertexArrays(1, &rxState.uVertexArray);
        glDeleteFramebuffers(1, &rxState.uCopyFramebuffer);
        glDeleteFramebuffers(1, &rxState.uFlipFramebuffer);
        // GL ignores a name of 0, so a flip texture that was not needed takes no test.
        glDeleteTextures(1, &rxState.uFlipTexture);
        glDeleteFramebuffers(1, &rxState.uTargetFramebuffer);
        glDeleteFramebuffers(1, &rxState.uBackBufferFramebuffer);
        glDeleteTextures(1, &rxState.uBackBufferColour);
        glDeleteRenderbuffers(1, &rxState.uBackBufferDepth);
        // The context is taken off the thread before it is deleted.
        SDL_GL_MakeCurrent(rxState.pxWindow, nullptr);
        SDL_GL_DeleteContext(rxState.pContext);
    }
    TEVRA_DELETE(m_pxState);
}

// Maps a vertex element's usage to the shader input location that the vertex programs read it
// from, or -1 when there is none, and PointAttributes then skips the element. Texture coordinates
// 0 to 7 take locations 6 to 13.
s32 Tevra_GL_Device::AttributeLocation(u8 uUsage, u8 uUsageIndex)
{
    switch (uUsage)
    {
    case Tevra_D3DDeclUsage::POSITION:
        return uUsageIndex == 0 ? 0 : -1;
    case Tevra_D3DDeclUsage::BLENDWEIGHT:
        return uUsageIndex == 0 ? 1 : -1;
    case Tevra_D3DDeclUsage::BLENDINDICES:
        return uUsageIndex == 0 ? 2 : -1;
    case Tevra_D3DDeclUsage::NORMAL:
        return uUsageIndex == 0 ? 3 : -1;
    case Tevra_D3DDeclUsage::COLOUR:
        // Colours 0 and 1 take locations 4 and 5, and colours 2 and 3 take 12 + 2 = 14 and 12 + 3
        // = 15. Those two are also the tangent's and the binormal's, so one layout cannot carry
        // colour 2 together with a tangent, or colour 3 with a binormal.
        return uUsageIndex < 2 ? 4 + uUsageIndex : (uUsageIndex < 4 ? 12 + uUsageIndex : -1);
    case Tevra_D3DDeclUsage::TEXCOORD:
        return uUsageIndex < 8 ? 6 + uUsageIndex : -1;
    case Tevra_D3DDeclUsage::TANGENT:
        return uUsageIndex == 0 ? 14 : -1;
    case Tevra_D3DDeclUsage::BINORMAL:
        return uUsageIndex == 0 ? 15 : -1;
    default:
        return -1;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_GL_Device::ResizeBackBuffer
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_GL_Device::ResizeBackBuffer(u32 uWidth, u32 uHeight)
{
    // The new colour texture and depth buffer are built and checked before the old ones are
    // deleted, so a size that cannot be had leaves the device with its old back buffer and size.
    State& rxState = *m_pxState;
    GLint iMaxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &iMaxSize);
    // Refused before anything is made, so the current target and viewport stay as they are.
    if (uWidth == 0 || uHeight == 0 || uWidth > static_cast<u32>(iMaxSize) || uHeight > static_cast<u32>(iMaxSize))
        return false;

    GLuint uColour = 0;
    GLuint uDepth = 0;
    glGenTextures(1, &uColour);
    glActiveTexture(WORK_TEXTURE_UNIT);
    glBindTexture(GL_TEXTURE_2D, uColour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(uWidth), static_cast<GLsizei>(uHeight), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    // GL expects a chain of levels up to 1000 by default. Without this limit a texture with one
    // level is incomplete when sampled with a mip filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glGenRenderbuffers(1, &uDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, uDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(uWidth),
                          static_cast<GLsizei>(uHeight));
    // Bound directly and not through BindDrawing, so both ways out have to end in SetRenderTarget,
    // which binds the right framebuffer for drawing again.
    glBindFramebuffer(GL_FRAMEBUFFER, rxState.uBackBufferFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, uColour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, uDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        // Back to the buffer there was.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, rxState.uBackBufferColour, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  rxState.uBackBufferDepth);
        glDeleteTextures(1, &uColour);
        glDeleteRenderbuffers(1, &uDepth);
        // Goes back to the target that was set, which also makes the viewport that target's whole
        // size.
        SetRenderTarget(rxState.uTarget);
        return false;
    }
    // On the first call the old name is 0. That merely marks the empty stages as not known, and
    // each costs one bind more.
    ForgetBoundTexture(rxState.xGL, rxState.uBackBufferColour);
    glDeleteTextures(1, &rxState.uBackBufferColour);
    glDeleteRenderbuffers(1, &rxState.uBackBufferDepth);
    rxState.uBackBufferColour = uColour;
    rxState.uBackBufferDepth = uDepth;
    m_uBackBufferWidth = uWidth;
    m_uBackBufferHeight = uHeight;
    // Needs the new size stored above, and SetRenderTarget below needs its choice to bind the
    // right framebuffer. Both handles are cleared in between, so drawing starts on the back buffer
    // with its own depth.
    ChooseBackBuffer();
    rxState.uTarget = 0;
    rxState.uDepthSurface = 0;
    SetRenderTarget(0);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Frame
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_GL_Device::BeginScene()
{
    // Only keeps begin and end in pairs: a second begin answers false, as does an end without a
    // begin. Draws do not look at the flag.
    if (m_pxState->bInScene)
        return false;
    m_pxState->bInScene = true;
    return true;
}

bool Tevra_GL_Device::EndScene()
{
    if (!m_pxState->bInScene)
        return false;
    m_pxState->bInScene = false;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_GL_Device::Present
//   A frame drawn into the window is shown as it stands. A back buffer of its own is stored top row first, and the
//   window's framebuffer wants it bottom row first: it is turned over (and scaled) into the window.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_GL_Device::Present()
{
    State& rxState = *m_pxState;
    if (!rxState.bDrawToWindow)
    {
        s32 iWindowWidth = 0;
        s32 iWindowHeight = 0;
        // The drawable's size in pixels, which on a high-density display can be larger than the
        // window's size in screen units.
        SDL_GL_GetDrawableSize(rxState.pxWindow, &iWindowWidth, &iWindowHeight);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, rxState.uBackBufferFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        const bool bSameSize = static_cast<u32>(iWindowWidth) == m_uBackBufferWidth &&
                               static_cast<u32>(iWindowHeight) == m_uBackBufferHeight;
        // The target's rows are given from iWindowHeight down to 0, which is what turns the
        // picture over: row 0 of the back buffer, its top, lands at the top of the window. Equal
        // sizes copy texel for texel, and others are filtered.
        glBlitFramebuffer(0, 0, static_cast<GLint>(m_uBackBufferWidth), static_cast<GLint>(m_uBackBufferHeight), 0,
                          iWindowHeight, iWindowWidth, 0, GL_COLOR_BUFFER_BIT, bSameSize ? GL_NEAREST : GL_LINEAR);
    }
    SDL_GL_SwapWindow(rxState.pxWindow);
    // The window may have been resized since the last frame, so the choice between window and own
    // buffer is made anew. The depth surface is set again to bind the result, because the blit
    // above left other framebuffers bound.
    ChooseBackBuffer();
    SetDepthStencilSurface(rxState.uDepthSurface);
    rxState.bNewPass = true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_GL_Device::ChooseBackBuffer
//   The window's framebuffer is the back buffer while it can hold it and the window's drawable has the back
//   buffer's size; otherwise frames go to the device's own, which presenting scales into the window. Whoever calls
//   this binds the framebuffer again.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_GL_Device::ChooseBackBuffer()
{
    State& rxState = *m_pxState;
    s32 iWindowWidth = 0;
    s32 iWindowHeight = 0;
    SDL_GL_GetDrawableSize(rxState.pxWindow, &iWindowWidth, &iWindowHeight);
    // For example, a 640 x 480 back buffer in a 1280 x 960 drawable goes through the device's own
    // buffer, and once the window is 640 x 480 frames go straight into it.
    rxState.bDrawToWindow = rxState.bWindowFits && static_cast<u32>(iWindowWidth) == m_uBackBufferWidth &&
                            static_cast<u32>(iWindowHeight) == m_uBackBufferHeight;
    rxState.uWindowRows = m_uBackBufferHeight;
}

bool Tevra_GL_Device::DrawsIntoWindow() const
{
    // Holds until the next Present or ResizeBackBuffer, either of which can change the choice.
    return m_pxState->bDrawToWindow;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_GL_Device::Clear
//   A clear covers the viewport and writes whatever the write masks say.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_GL_Device::Clear(bool bColour, bool bDepth, bool bStencil, u32 uColour, f32 fDepth, u32 uStencil)
{
    const State& rxState = *m_pxState;
    GLbitfield uMask = 0;
    if (bColour)
    {
        // Colours are 0xAARRGGBB words: 0xFF000000 becomes red, green and blue of 0 with an alpha
        // of 1.
        glClearColor(static_cast<f32>((uColour >> 16) & 0xFF) / 255.0f, static_cast<f32>((uColour >> 8) & 0xFF) / 255.0f,
                     static_cast<f32>(uColour & 0xFF) / 255.0f, static_cast<f32>(uColour >> 24) / 255.0f);
        uMask |= GL_COLOR_BUFFER_BIT;
    }
    if (bDepth)
    {
        glClearDepth(fDepth);
        uMask |= GL_DEPTH_BUFFER_BIT;
    }
    if (bStencil)
    {
        glClearStencil(static_cast<GLint>(uStencil));
        uMask |= GL_STENCIL_BUFFER_BIT;
    }
    // glClear leaves depth alone while depth writes are off, so they are turned on for the clear
    // and put back afterwards. The mask to put back comes from the cache, or from GL while
    // SetZWriteEnable has not been called. The colour mask is left as it is, so a colour clear
    // with colour writes off changes nothing.
    GLboolean bDepthMask = GL_TRUE;
    if (rxState.xGL.iDepthWrite >= 0)
        bDepthMask = rxState.xGL.iDepthWrite ? GL_TRUE : GL_FALSE;
    else
        glGetBooleanv(GL_DEPTH_WRITEMASK, &bDepthMask);
    glDepthMask(GL_TRUE);
    // glClear ignores the viewport but keeps to the scissor rectangle, so the viewport is given as
    // one. The draws' own cut does not limit a clear.
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(rxState.xViewport.uX),
              FirstGLRow(rxState, rxState.xViewport.uY, rxState.xViewport.uHeight),
              static_cast<GLsizei>(rxState.xViewport.uWidth), static_cast<GLsizei>(rxState.xViewport.uHeight));
    glClear(uMask);
    // The scissor rectangle was just overwritten: put back the draws' cut, or turn the test off
    // when there is none.
    if (rxState.bScissor)
        ApplyScissor(rxState);
    else
        glDisable(GL_SCISSOR_TEST);
    glDepthMask(bDepthMask);
    m_pxState->bNewPass = true;
}

void Tevra_GL_Device::SetViewport(const Tevra_D3DViewport& xViewport)
{
    // Kept counted from the top-left corner, as it was given. Clear, BindDrawing and the shaders'
    // viewport uniform read it from here, and the turning to GL's rows happens only where it is
    // handed to GL.
    m_pxState->xViewport = xViewport;
    glViewport(static_cast<GLint>(xViewport.uX), FirstGLRow(*m_pxState, xViewport.uY, xViewport.uHeight),
               static_cast<GLsizei>(xViewport.uWidth), static_cast<GLsizei>(xViewport.uHeight));
    glDepthRange(xViewport.fMinZ, xViewport.fMaxZ);
}

void Tevra_GL_Device::SetTransform(eTevra_D3DTransform eWhich, const Tevra_D3DMatrix& xMatrix)
{
    // The slots are taken by number, and PrepareProgram multiplies 0, 1 and 2 as world, view and
    // projection, so the enumeration has to keep that order.
    m_pxState->axTransforms[static_cast<u32>(eWhich)] = xMatrix;
    m_pxState->bTransformsChanged = true;
}

// ---------------------------------------------------------------------------------------------------------------
// Render states
// ---------------------------------------------------------------------------------------------------------------
void Tevra_GL_Device::SetFillMode(bool bWireframe)
{
    // The pattern of the cached setters: nothing happens when GL already holds the value, so
    // uStateChanges counts changes that reached GL and not calls.
    if (!Changes(m_pxState->xGL.iFill, bWireframe))
        return;
    ++m_xCounters.uStateChanges;
    glPolygonMode(GL_FRONT_AND_BACK, bWireframe ? GL_LINE : GL_FILL);
}

void Tevra_GL_Device::SetDither(bool bOn)
{
    if (!Changes(m_pxState->xGL.iDither, bOn))
        return;
    ++m_xCounters.uStateChanges;
    bOn ? glEnable(GL_DITHER) : glDisable(GL_DITHER);
}

void Tevra_GL_Device::SetZEnable(bool bOn)
{
    // While the test is off GL writes no depth either, whatever SetZWriteEnable asked for. A pass
    // that should write depth without comparing needs the test on with the function Always.
    if (!Changes(m_pxState->xGL.iDepthTest, bOn))
        return;
    ++m_xCounters.uStateChanges;
    bOn ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
}

void Tevra_GL_Device::SetZFunc(eTevra_D3DCompare eFunction)
{
    if (!Changes(m_pxState->xGL.iDepthFunc, static_cast<s32>(eFunction)))
        return;
    ++m_xCounters.uStateChanges;
    glDepthFunc(CompareToGL(eFunction));
}

void Tevra_GL_Device::SetStencil(bool bOn, eTevra_D3DCompare eFunction, u32 uReference, eTevra_D3DStencilOp eFail,
                                 eTevra_D3DStencilOp eDepthFail, eTevra_D3DStencilOp ePass)
{
    GLRenderStates& rxGL = m_pxState->xGL;
    // The reference is cut to the 8 bits of the stencil buffer before it is compared, so 0x1FF and
    // 0xFF count as the same setting.
    const u32 auStencil[5] = {static_cast<u32>(eFunction), uReference & 0xFF, static_cast<u32>(eFail),
                              static_cast<u32>(eDepthFail), static_cast<u32>(ePass)};
    // While the test stays off its other settings have no effect and are not compared. Turning it
    // on differs in the flag itself, so function and operations are then sent in full.
    const bool bSame = rxGL.bStencilKnown && rxGL.bStencil == bOn &&
                       (!bOn || std::equal(auStencil, auStencil + 5, rxGL.auStencil));
    if (bSame)
        return;
    rxGL.bStencilKnown = true;
    rxGL.bStencil = bOn;
    std::copy(auStencil, auStencil + 5, rxGL.auStencil);
    ++m_xCounters.uStateChanges;
    // Function and operations are remembered but not sent. That does no harm, since the next call
    // that turns the test on sends them all.
    if (!bOn)
    {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    auto xOperation = [](eTevra_D3DStencilOp eOperation) -> GLenum {
        switch (eOperation)
        {
        case eTevra_D3DStencilOp::Zero: return GL_ZERO;
        case eTevra_D3DStencilOp::Replace: return GL_REPLACE;
        // GL_INCR and GL_DECR stop at 255 and at 0; the count does not wrap around.
        case eTevra_D3DStencilOp::Increment: return GL_INCR;
        case eTevra_D3DStencilOp::Decrement: return GL_DECR;
        case eTevra_D3DStencilOp::Invert: return GL_INVERT;
        case eTevra_D3DStencilOp::Keep: break;
        }
        return GL_KEEP;
    };
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    glStencilFunc(CompareToGL(eFunction), static_cast<GLint>(uReference & 0xFF), 0xFF);
    glStencilOp(xOperation(eFail), xOperation(eDepthFail), xOperation(ePass));
}

void Tevra_GL_Device::SetZWriteEnable(bool bOn)
{
    // Clear reads this cached value to put the depth mask back after it has opened it, so the mask
    // must not be changed past this setter.
    if (!Changes(m_pxState->xGL.iDepthWrite, bOn))
        return;
    ++m_xCounters.uStateChanges;
    glDepthMask(bOn ? GL_TRUE : GL_FALSE);
}

void Tevra_GL_Device::SetAlphaBlendEnable(bool bOn)
{
    if (!Changes(m_pxState->xGL.iBlend, bOn))
        return;
    ++m_xCounters.uStateChanges;
    bOn ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
}

void Tevra_GL_Device::SetBlendFactors(eTevra_D3DBlend eSource, eTevra_D3DBlend eDestination)
{
    GLRenderStates& rxGL = m_pxState->xGL;
    // Both caches are updated before the test. Joined with || in one expression, a change of the
    // source would keep the destination from being stored, and a later call could then skip a
    // change that GL needs.
    const bool bSource = Changes(rxGL.iBlendSource, static_cast<s32>(eSource));
    const bool bDestination = Changes(rxGL.iBlendDestination, static_cast<s32>(eDestination));
    if (!bSource && !bDestination)
        return;
    ++m_xCounters.uStateChanges;
    // The same two factors serve colour and alpha.
    glBlendFunc(BlendToGL(eSource), BlendToGL(eDestination));
}

void Tevra_GL_Device::SetAlphaTestEnable(bool bOn)
{
    // Core OpenGL has no alpha test: the fragment shader does it. On or off and the function
    // choose the program's variant at the next draw, so nothing is sent to GL here.
    m_pxState->bAlphaTest = bOn;
}

void Tevra_GL_Device::SetAlphaRef(u32 uReference)
{
    // Sent as a uniform with the low 8 bits taken, so changing the reference needs no other
    // program, unlike changing the function.
    m_pxState->uAlphaRef = uReference;
}

void Tevra_GL_Device::SetAlphaFunc(eTevra_D3DCompare eFunction)
{
    m_pxState->eAlphaFunc = eFunction;
}

// Fixed-function lighting has no user yet: every renderer lights in its own shaders, and the quads and lines
// of the fixed-function path are drawn unlit.
void Tevra_GL_Device::SetLighting(bool)
{
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_GL_Device::SetCullMode
//   GL's front faces (counter-clockwise in its window coordinates) are the clockwise ones on screen.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_GL_Device::SetCullMode(eTevra_D3DCull eCull)
{
    if (!Changes(m_pxState->xGL.iCull, static_cast<s32>(eCull)))
        return;
    ++m_xCounters.uStateChanges;
    // The mode names the faces that are dropped: Clockwise drops those that turn clockwise on
    // screen, which are GL's front faces.
    switch (eCull)
    {
    case eTevra_D3DCull::None:
        glDisable(GL_CULL_FACE);
        break;
    case eTevra_D3DCull::Clockwise:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        break;
    case eTevra_D3DCull::CounterClockwise:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        break;
    }
}

// GL always clips against the view volume.
void Tevra_GL_Device::SetClipping(bool)
{
}

void Tevra_GL_Device::SetSpecularEnable(bool bOn)
{
    // Like fog and the alpha test, part of the fragment variant that VariantOfDraw picks, so it
    // takes effect with the next draw.
    m_pxState->bSpecular = bOn;
}

// A 24-bit depth buffer resolves steps of one part in 2^24 of the range.
void Tevra_GL_Device::SetDepthBias(f32 fBias, f32 fSlopeScale)
{
    GLRenderStates& rxGL = m_pxState->xGL;
    // Compared exactly: these are values set by callers, not results of a calculation, and a
    // needless difference costs one GL call.
    if (rxGL.bDepthBiasKnown && rxGL.fDepthBias == fBias && rxGL.fSlopeScale == fSlopeScale)
        return;
    rxGL.bDepthBiasKnown = true;
    rxGL.fDepthBias = fBias;
    rxGL.fSlopeScale = fSlopeScale;
    ++m_xCounters.uStateChanges;
    if (fBias == 0.0f && fSlopeScale == 0.0f)
    {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(0.0f, 0.0f);
        return;
    }
    // GL takes the constant part in steps of the depth buffer, while the bias comes as a fraction
    // of the range. With 2^24 = 16777216 steps a bias of 0.0001 becomes about 1678 steps. The
    // slope part needs no scaling.
    glPolygonOffset(fSlopeScale, fBias * 16777216.0f);
    glEnable(GL_POLYGON_OFFSET_FILL);
}

void Tevra_GL_Device::SetScissor(bool bOn, u32 uX0, u32 uY0, u32 uX1, u32 uY1)
{
    State& rxState = *m_pxState;
    // The right and bottom edges lie one past the last pixel. A rectangle whose edges are the
    // wrong way round turns the cut off, while one with equal edges is a real, empty cut and lets
    // nothing through.
    if (!bOn || uX1 < uX0 || uY1 < uY0)
    {
        if (rxState.bScissor)
        {
            ++m_xCounters.uStateChanges;
            glDisable(GL_SCISSOR_TEST);
        }
        rxState.bScissor = false;
        return;
    }
    const u32 auRect[4] = {uX0, uY0, uX1, uY1};
    // Compared only while the cut is on; after it has been turned off, the same rectangle has to
    // be sent and enabled again.
    if (rxState.bScissor && std::equal(auRect, auRect + 4, rxState.auScissor))
        return;
    ++m_xCounters.uStateChanges;
    std::copy(auRect, auRect + 4, rxState.auScissor);
    rxState.bScissor = true;
    // The rectangle is stored before it is applied, because ApplyScissor reads it from the state,
    // as Clear and BindDrawing do when they put it back.
    ApplyScissor(rxState);
}

void Tevra_GL_Device::SetColourWriteEnable(bool bOn)
{
    if (!Changes(m_pxState->xGL.iColourWrite, bOn))
        return;
    ++m_xCounters.uStateChanges;
    const GLboolean bWrite = bOn ? GL_TRUE : GL_FALSE;
    // The mask also holds for Clear, which does not open it.
    glColorMask(bWrite, bWrite, bWrite, bWrite);
}

void Tevra_GL_Device::SetFogEnable(bool bOn)
{
    m_pxState->bFog = bOn;
}

void Tevra_GL_Device::SetFogColour(u32 uColour)
{
    m_pxState->uFogColour = uColour;
}

void Tevra_GL_Device::SetTextureCombiner(u32 uPreset)
{
    // A preset past the table falls back to 0, so the number can serve as part of a program key
    // and as an index without another check.
    m_pxState->uCombiner = uPreset < Tevra_GL_Programs::NUM_COMBINERS ? uPreset : 0;
}

void Tevra_GL_Device::SetTextureFactor(u32 uColour)
{
    m_pxState->uTextureFactor = uColour;
}

Tevra_D3DSampler Tevra_GL_Device::GetSamplerState(u32 uStage) const
{
    // Answers from the cache without asking GL; a caller can keep the value and give it back to
    // SetSamplerState. A stage out of range gives a value-initialised sampler.
    return uStage < NUM_TEXTURE_STAGES ? m_pxState->xGL.axSampler[uStage] : Tevra_D3DSampler{};
}

void Tevra_GL_Device::SetSamplerState(u32 uStage, const Tevra_D3DSampler& xSampler)
{
    if (uStage >= NUM_TEXTURE_STAGES)
        return;
    GLRenderStates& rxGL = m_pxState->xGL;
    if (rxGL.abSamplerKnown[uStage] && SameSampler(rxGL.axSampler[uStage], xSampler))
        return;
    rxGL.abSamplerKnown[uStage] = true;
    rxGL.axSampler[uStage] = xSampler;
    ++m_xCounters.uStateChanges;
    const GLuint uSampler = m_pxState->auSamplers[uStage];
    // Asking for it on either side is enough, since GL has one anisotropy setting for the whole
    // sampler.
    const bool bAnisotropic =
        xSampler.eMinify == eTevra_D3DFilter::Anisotropic || xSampler.eMagnify == eTevra_D3DFilter::Anisotropic;
    // Magnifying knows two filters in GL, so everything but Point becomes linear.
    glSamplerParameteri(uSampler, GL_TEXTURE_MAG_FILTER,
                        xSampler.eMagnify == eTevra_D3DFilter::Point ? GL_NEAREST : GL_LINEAR);
    glSamplerParameteri(uSampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(MinifyFilter(xSampler)));
    // Wrap repeats, and any other address mode holds the edge texel.
    glSamplerParameteri(uSampler, GL_TEXTURE_WRAP_S,
                        xSampler.eAddressU == eTevra_D3DAddress::Wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glSamplerParameteri(uSampler, GL_TEXTURE_WRAP_T,
                        xSampler.eAddressV == eTevra_D3DAddress::Wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    // Set to 1 when anisotropy is not asked for, since the sampler object would otherwise keep the
    // value of an earlier setting. Without the extension the parameter does not exist and is left
    // alone.
    if (m_pxState->bAnisotropy)
        glSamplerParameterf(uSampler, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                            bAnisotropic && xSampler.uMaxAnisotropy > 1 ? static_cast<f32>(xSampler.uMaxAnisotropy)
                                                                         : 1.0f);
}

// ---------------------------------------------------------------------------------------------------------------
// Textures
//   Texels arrive as ARGB words (bytes B, G, R, A) and are uploaded as they are; a format without alpha reads
//   its alpha as 1.
// ---------------------------------------------------------------------------------------------------------------
Tevra_D3DHandle Tevra_GL_Device::CreateTexture(u32 uWidth, u32 uHeight, eTevra_D3DFormat eFormat, bool bRenderTarget)
{
    State& rxState = *m_pxState;
    // The plus sign turns the lambda into a plain function pointer, which FreeSlot needs to work
    // out its template types.
    const Tevra_D3DHandle uHandle = FreeSlot(rxState.axTextures, +[](const Texture& x) { return x.uId != 0; });
    if (!TEVRA_VERIFY(uHandle != 0, "the device's texture table is full"))
        return 0;
    // Colour formats only; depth textures are made by CreateDepthTexture, which also gives them a
    // surface.
    if (uWidth == 0 || uHeight == 0 ||
        (eFormat != eTevra_D3DFormat::A8R8G8B8 && eFormat != eTevra_D3DFormat::X8R8G8B8 &&
         eFormat != eTevra_D3DFormat::R5G6B5))
        return 0;
    GLint iMaxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &iMaxSize);
    if (uWidth > static_cast<u32>(iMaxSize) || uHeight > static_cast<u32>(iMaxSize))
        return 0;

    GLuint uId = 0;
    glGenTextures(1, &uId);
    glActiveTexture(WORK_TEXTURE_UNIT);
    glBindTexture(GL_TEXTURE_2D, uId);
    // The format without alpha is stored with an alpha channel all the same, and the swizzle below
    // hides it. Only R5G6B5 is stored smaller.
    const GLenum eInternal = eFormat == eTevra_D3DFormat::R5G6B5 ? GL_RGB565 : GL_RGBA8;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(eInternal), static_cast<GLsizei>(uWidth),
                 static_cast<GLsizei>(uHeight), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // The fourth byte of these texels means nothing, so sampling answers an alpha of 1 whatever
    // was uploaded.
    if (eFormat != eTevra_D3DFormat::A8R8G8B8)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    rxState.axTextures[uHandle] = Texture{uId, uWidth, uHeight, eFormat, bRenderTarget, 1, 0, 0};
    // The slot may hold the coverage of a released texture.
    rxState.axCoverage[uHandle].Forget();
    return uHandle;
}

bool Tevra_GL_Device::UpdateTexture(Tevra_D3DHandle uTexture, const u8* pucTexels, u32 uPitch)
{
    State& rxState = *m_pxState;
    if (uTexture == 0 || uTexture >= MAX_TEXTURES || rxState.axTextures[uTexture].uId == 0 || !pucTexels)
        return false;
    const Texture& rxTexture = rxState.axTextures[uTexture];
    // The pitch is in bytes. Texels come as 4-byte words for every format, R5G6B5 too, which GL
    // converts while uploading.
    if (uPitch < rxTexture.uWidth * 4)
        return false;
    glActiveTexture(WORK_TEXTURE_UNIT);
    glBindTexture(GL_TEXTURE_2D, rxTexture.uId);
    // GL wants the distance between rows in texels: a pitch of 1040 bytes gives 260, so a
    // 256-texel row is followed by 4 that are skipped. It has to go back to 0 after the upload, or
    // other uploads would be read with this pitch.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(uPitch / 4));
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(rxTexture.uWidth),
                    static_cast<GLsizei>(rxTexture.uHeight), GL_BGRA, GL_UNSIGNED_BYTE, pucTexels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Coverage is worked out from the texels as they arrive, which only a texture with alpha
    // needs. For any other texture older data is dropped, so GetAlphaCoverage answers null.
    if (rxTexture.eFormat == eTevra_D3DFormat::A8R8G8B8 && !rxTexture.bRenderTarget)
        rxState.axCoverage[uTexture].Build(pucTexels, rxTexture.uWidth, rxTexture.uHeight, uPitch);
    else
        rxState.axCoverage[uTexture].Forget();
    // Levels given before this first one may hold other texels: only a texture of one level is known white.
    rxState.axTextures[uTexture].bWhite =
        !rxTexture.bRenderTarget && rxTexture.uLevels == 1 &&
        AllWhite(pucTexels, rxTexture.uWidth, rxTexture.uHeight, uPitch,
                 rxTexture.eFormat == eTevra_D3DFormat::A8R8G8B8);
    return true;
}

bool Tevra_GL_Device::UpdateTextureLevel(Tevra_D3DHandle uTexture, u32 uLevel, const u8* pucTexels, u32 uPitch)
{
    State& rxState = *m_pxState;
    // Level 0 belongs to UpdateTexture. Levels of 32 and more are refused here because shifting a
    // 32-bit size by that much is undefined.
    if (uTexture == 0 || uTexture >= MAX_TEXTURES || rxState.axTextures[uTexture].uId == 0 || !pucTexels ||
        uLevel == 0 || uLevel >= 32)
        return false;
    const Texture& rxTexture = rxState.axTextures[uTexture];
    // Each level halves the size and stops at 1: level 7 of a 256 x 64 texture is 2 x 1, since 64
    // >> 7 is 0.
    const u32 uWidth = rxTexture.uWidth >> uLevel ? rxTexture.uWidth >> uLevel : 1;
    const u32 uHeight = rxTexture.uHeight >> uLevel ? rxTexture.uHeight >> uLevel : 1;
    // The length of a full chain is the bit width of the longer side: 256 has 9 bits and so the
    // levels 0 to 8.
    const u32 uLevels = static_cast<u32>(std::bit_width(std::max(rxTexture.uWidth, rxTexture.uHeight)));
    if (rxTexture.bRenderTarget || uLevel >= uLevels || uPitch < uWidth * 4)
        return false;
    const GLenum eInternal = rxTexture.eFormat == eTevra_D3DFormat::R5G6B5 ? GL_RGB565 : GL_RGBA8;
    glActiveTexture(WORK_TEXTURE_UNIT);
    glBindTexture(GL_TEXTURE_2D, rxTexture.uId);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(uPitch / 4));
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(uLevel), static_cast<GLint>(eInternal),
                 static_cast<GLsizei>(uWidth), static_cast<GLsizei>(uHeight), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 pucTexels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // The level just given becomes the last of the chain. Levels therefore have to come in order
    // from 1 upwards: a gap would leave the texture incomplete, and giving a lower level again
    // ends the chain there.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(uLevel));
    rxState.axTextures[uTexture].uLevels = uLevel + 1;
    // White survives only while every level given so far was white, because minified drawing can
    // read any of them.
    rxState.axTextures[uTexture].bWhite =
        rxTexture.bWhite &&
        AllWhite(pucTexels, uWidth, uHeight, uPitch, rxTexture.eFormat == eTevra_D3DFormat::A8R8G8B8);
    return true;
}

bool Tevra_GL_Device::GenerateMipLevels(Tevra_D3DHandle uTexture)
{
    State& rxState = *m_pxState;
    if (uTexture == 0 || uTexture >= MAX_TEXTURES || rxState.axTextures[uTexture].uId == 0 ||
        rxState.axTextures[uTexture].bRenderTarget)
        return false;
    glActiveTexture(WORK_TEXTURE_UNIT);
    glBindTexture(GL_TEXTURE_2D, rxState.axTextures[uTexture].uId);
    // glGenerateMipmap fills levels up to the maximum level, which CreateTexture set to 0. It is
    // raised to GL's own default first, or no level would be made.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
    glGenerateMipmap(GL_TEXTURE_2D);
    Texture& rxTexture = rxState.axTextures[uTexture];
    // The count of a full chain, so 256 x 64 gives 9. bWhite stays as it was, since averages of
    // white texels are white.
    rxTexture.uLevels = static_cast<u32>(std::bit_width(std::max(rxTexture.uWidth, rxTexture.uHeight)));
    return true;
}

u32 Tevra_GL_Device::GetTextureLevelCount(Tevra_D3DHandle uTexture) const
{
    const State& rxState = *m_pxState;
    if (uTexture == 0 || uTexture >= MAX_TEXTURES || rxState.axTextures[uTexture].uId == 0)
        return 0;
    return rxState.axTextures[uTexture].uLevels;
}

// The most detailed level drawn: GL's base level, held inside the levels the texture has.
void Tevra_GL_Device::SetTextureLOD(Tevra_D3DHandle uTexture, u32 uLevel)
{
    State& rxState = *m_pxState;
    if (uTexture == 0 || uTexture >= MAX_TEXTURES || rxState.axTextures[uTexture].uId == 0)
        return;
    const Texture& rxTexture = rxState.axTextures[uTexture];
    // A texture with 5 levels asked for level 9 draws from level 4. There is at least one level in
    // every texture, so the subtraction does not wrap.
    const u32 uBase = uLevel < rxTexture.uLevels ? uLevel : rxTexture.uLevels - 1;
    glActiveTexture(WORK_TEXTURE_UNIT);
    glBindTexture(GL_TEXTURE_2D, rxTexture.uId);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, static_cast<GLint>(uBase));
    // GetAlphaCoverage needs this: its data describes level 0 and is withheld while drawing starts
    // at a smaller level.
    rxState.axTextures[uTexture].uBaseLevel = uBase;
}

const Tevra_AlphaCoverage* Tevra_GL_Device::GetAlphaCoverage(Tevra_D3DHandle uTexture) const
{
    const State& rxState = *m_pxState;
    if (uTexture == 0 || uTexture >= MAX_TEXTURES || rxState.axTextures[uTexture].uId == 0 ||
        rxState.axTextures[uTexture].uBaseLevel != 0 || !rxState.axCoverage[uTexture].IsKnown())
        return nullptr;
    // Points into the device's table, so the contents change when the texture is updated and the
    // pointer should not be kept past its release.
    return &rxState.axCoverage[uTexture];
}

void Tevra_GL_Device::ReleaseTexture(Tevra_D3DHandle uTexture)
{
    State& rxState = *m_pxState;
    if (uTexture == 0 || uTexture >= MAX_TEXTURES || rxState.axTextures[uTexture].uId == 0)
        return;
    // A texture that is being drawn into is first replaced by the back buffer, which also resets
    // the viewport, so that no framebuffer draws into a deleted texture.
    if (rxState.uTarget == uTexture)
        SetRenderTarget(0);
    // A depth texture takes its surface with it. The surface's slot is only emptied, because both
    // share the one GL name deleted below, and the surface must stop being the current depth
    // before that.
    const Tevra_D3DHandle uDepthSurface = rxState.axTextures[uTexture].uDepthSurface;
    if (uDepthSurface)
    {
        if (rxState.uDepthSurface == uDepthSurface)
            SetDepthStencilSurface(0);
        rxState.axSurfaces[uDepthSurface] = Surface{};
    }
    // Needs the GL name, so it comes before the slot is emptied. The loop after it clears the
    // handles, which VariantOfDraw would otherwise use to look into an empty or reused slot.
    ForgetBoundTexture(rxState.xGL, rxState.axTextures[uTexture].uId);
    for (Tevra_D3DHandle& ruStage : rxState.auStageTextures)
        if (ruStage == uTexture)
            ruStage = 0;
    glDeleteTextures(1, &rxState.axTextures[uTexture].uId);
    rxState.axTextures[uTexture] = Texture{};
}

void Tevra_GL_Device::SetTexture(u32 uStage, Tevra_D3DHandle uTexture)
{
    if (uStage >= NUM_TEXTURE_STAGES)
        return;
    State& rxState = *m_pxState;
    // Slot 0 and released slots hold a name of 0, so setting no texture and setting a stale handle
    // both leave the stage unbound.
    const GLuint uId = uTexture < MAX_TEXTURES ? rxState.axTextures[uTexture].uId : 0;
    const bool bDepth = uId != 0 && rxState.axTextures[uTexture].uDepthSurface != 0;
    rxState.auStageTextures[uStage] = uId != 0 ? uTexture : 0;
    GLRenderStates& rxGL = rxState.xGL;
    if (rxGL.abTextureKnown[uStage] && rxGL.auTexture[uStage] == uId && rxGL.abDepthCompare[uStage] == bDepth)
        return;
    rxGL.abTextureKnown[uStage] = true;
    rxGL.auTexture[uStage] = uId;
    rxGL.abDepthCompare[uStage] = bDepth;
    ++m_xCounters.uStateChanges;
    // The unit stays selected afterwards; code that creates or fills textures selects its own unit
    // first.
    glActiveTexture(GL_TEXTURE0 + uStage);
    glBindTexture(GL_TEXTURE_2D, uId);
    // A depth texture answers the result of comparing a reference depth with the stored one (1
    // where the reference is less or equal) and not the depth itself. The mode is set on the
    // sampler object because that overrides the texture's own.
    glSamplerParameteri(rxState.auSamplers[uStage], GL_TEXTURE_COMPARE_MODE,
                        bDepth ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE);
    glSamplerParameteri(rxState.auSamplers[uStage], GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
}

// ---------------------------------------------------------------------------------------------------------------
// Render targets
// ---------------------------------------------------------------------------------------------------------------
Tevra_D3DHandle Tevra_GL_Device::CreateDepthStencilSurface(u32 uWidth, u32 uHeight, eTevra_D3DFormat eFormat)
{
    State& rxState = *m_pxState;
    const Tevra_D3DHandle uHandle = FreeSlot(rxState.axSurfaces, +[](const Surface& x) { return x.uId != 0; });
    if (!TEVRA_VERIFY(uHandle != 0, "the device's surface table is full"))
        return 0;
    // Both formats are accepted and both get the same 24-bit depth and 8-bit stencil storage, so a
    // caller that asks for D16 gets more than it asked for.
    if (uWidth == 0 || uHeight == 0 || (eFormat != eTevra_D3DFormat::D24S8 && eFormat != eTevra_D3DFormat::D16))
        return 0;
    GLint iMaxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &iMaxSize);
    if (uWidth > static_cast<u32>(iMaxSize) || uHeight > static_cast<u32>(iMaxSize))
        return 0;
    GLuint uId = 0;
    glGenRenderbuffers(1, &uId);
    glBindRenderbuffer(GL_RENDERBUFFER, uId);
    // Depth and stencil always come together, so that either fits the same attachment.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(uWidth),
                          static_cast<GLsizei>(uHeight));
    rxState.axSurfaces[uHandle] = Surface{uId, uWidth, uHeight, false};
    return uHandle;
}

void Tevra_GL_Device::ReleaseDepthStencilSurface(Tevra_D3DHandle uSurface)
{
    State& rxState = *m_pxState;
    // The surface of a depth texture is left alone: it goes when ReleaseTexture releases the
    // texture.
    if (uSurface == 0 || uSurface >= MAX_SURFACES || rxState.axSurfaces[uSurface].uId == 0 ||
        rxState.axSurfaces[uSurface].bTexture)
        return;
    // Drawing goes back to the back buffer's own depth before the renderbuffer is deleted.
    if (rxState.uDepthSurface == uSurface)
        SetDepthStencilSurface(0);
    glDeleteRenderbuffers(1, &rxState.axSurfaces[uSurface].uId);
    rxState.axSurfaces[uSurface] = Surface{};
}

namespace
{
// On a window of 480 rows a rectangle from row 100 with 200 rows ends at row 300 from the top, so
// GL starts it at 480 - 100 - 200 = 180. Framebuffers of the device's own are stored top row first
// and need no change.
GLint FirstGLRow(const Tevra_GL_Device::State& rxState, u32 uY, u32 uHeight)
{
    if (!rxState.bOnWindow)
        return static_cast<GLint>(uY);
    return static_cast<GLint>(rxState.uWindowRows) - static_cast<GLint>(uY) - static_cast<GLint>(uHeight);
}

void BindDrawing(Tevra_GL_Device::State& rxState, GLuint uFramebuffer, bool bWindow)
{
    glBindFramebuffer(GL_FRAMEBUFFER, uFramebuffer);
    const s32 iClipOrigin = bWindow ? GL_UPPER_LEFT : GL_LOWER_LEFT;
    // The call exists only where bWindowFits was found true; elsewhere drawing never goes to the
    // window and GL's default origin is the right one. Depth stays at -1 to 1, the range the
    // shaders write.
    if (rxState.bWindowFits && rxState.iClipOrigin != iClipOrigin)
    {
        glClipControl(static_cast<GLenum>(iClipOrigin), GL_NEGATIVE_ONE_TO_ONE);
        rxState.iClipOrigin = iClipOrigin;
    }
    if (rxState.bOnWindow == bWindow)
        return;
    // Has to be stored before FirstGLRow is called below, which decides by it. The viewport and
    // the cut are unchanged as the callers see them, but GL's numbers for them differ once the
    // rows run the other way, so both are sent again.
    rxState.bOnWindow = bWindow;
    const Tevra_D3DViewport& rxViewport = rxState.xViewport;
    glViewport(static_cast<GLint>(rxViewport.uX), FirstGLRow(rxState, rxViewport.uY, rxViewport.uHeight),
               static_cast<GLsizei>(rxViewport.uWidth), static_cast<GLsizei>(rxViewport.uHeight));
    if (rxState.bScissor)
        ApplyScissor(rxState);
}

void ApplyScissor(const Tevra_GL_Device::State& rxState)
{
    // The edges are left, top, right and bottom; GL wants a corner and a size. This also turns the
    // test on.
    const u32* const puRect = rxState.auScissor;
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(puRect[0]), FirstGLRow(rxState, puRect[1], puRect[3] - puRect[1]),
              static_cast<GLsizei>(puRect[2] - puRect[0]), static_cast<GLsizei>(puRect[3] - puRect[1]));
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_GL_Device::SetRenderTarget
//   The back buffer with its own depth is a framebuffer of its own; any other pairing is put together on the
//   target framebuffer. A new render target makes the viewport its whole size.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_GL_Device::SetRenderTarget(Tevra_D3DHandle uTexture)
{
    State& rxState = *m_pxState;
    // Depth textures are marked as render targets but are refused here: they are drawn into
    // through their surface, given to SetDepthStencilSurface.
    if (uTexture != 0 &&
        (uTexture >= MAX_TEXTURES || rxState.axTextures[uTexture].uId == 0 ||
         !rxState.axTextures[uTexture].bRenderTarget || rxState.axTextures[uTexture].uDepthSurface != 0))
        return false;
    // Stored first, because SetDepthStencilSurface builds the framebuffer from the current target
    // and the given depth. When it cannot, the answer is false, the target stays recorded and the
    // viewport is not changed.
    rxState.uTarget = uTexture;
    if (!SetDepthStencilSurface(rxState.uDepthSurface))
        return false;
    const u32 uWidth = uTexture ? rxState.axTextures[uTexture].uWidth : m_uBackBufferWidth;
    const u32 uHeight = uTexture ? rxState.axTextures[uTexture].uHeight : m_uBackBufferHeight;
    // Resets the depth range to 0..1 too, so a caller who wants another viewport sets it after the
    // target.
    SetViewport(Tevra_D3DViewport{0, 0, uWidth, uHeight, 0.0f, 1.0f});
    return true;
}

bool Tevra_GL_Device::SetDepthStencilSurface(Tevra_D3DHandle uSurface)
{
    State& rxState = *m_pxState;
    if (uSurface != 0 && (uSurface >= MAX_SURFACES || rxState.axSurfaces[uSurface].uId == 0))
        return false;
    // This method is the one that binds the framebuffer for drawing. Setting the current surface
    // again is therefore how Present and the copies return to drawing after they have bound
    // others.
    rxState.uDepthSurface = uSurface;
    rxState.bNewPass = true;
    // 0 stands for the back buffer's own depth. With the back buffer as target too, a ready
    // framebuffer is bound: the window's or the device's own.
    if (rxState.uTarget == 0 && uSurface == 0)
    {
        BindDrawing(rxState, rxState.bDrawToWindow ? 0 : rxState.uBackBufferFramebuffer, rxState.bDrawToWindow);
        return true;
    }
    // While the window is the back buffer, its colour or depth cannot join a framebuffer of the device's: a
    // pairing with either half of the back buffer draws into the device's own buffers of its size instead (nothing
    // draws through such a pairing; it stands between two changes of target).
    const GLuint uColour = rxState.uTarget ? rxState.axTextures[rxState.uTarget].uId : rxState.uBackBufferColour;
    // A render target without a surface of its own shares the back buffer's depth, so the back
    // buffer should be at least as large as the target for the whole target to be drawn.
    const GLuint uDepth = uSurface ? rxState.axSurfaces[uSurface].uId : rxState.uBackBufferDepth;
    BindDrawing(rxState, rxState.uTargetFramebuffer, false);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, uColour, 0);
    // Depth and stencil are attached as one, whichever kind of object holds them. The new
    // attachment replaces the one from the pairing before.
    if (uSurface && rxState.axSurfaces[uSurface].bTexture)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, uDepth, 0);
    else
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, uDepth);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

Tevra_D3DHandle Tevra_GL_Device::GetRenderTarget() const
{
    return m_pxState->uTarget;
}

Tevra_D3DHandle Tevra_GL_Device::GetDepthStencilSurface() const
{
    return m_pxState->uDepthSurface;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_GL_Device::CreateDepthTexture
//   Depth and stencil together, as every surface of this device, so that it fits the same attachment; read as a
//   texture it gives its depth.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_GL_Device::CreateDepthTexture(u32 uWidth, u32 uHeight, eTevra_D3DFormat eFormat,
                                         Tevra_D3DHandle& ruTexture, Tevra_D3DHandle& ruSurface)
{
    State& rxState = *m_pxState;
    // Cleared first, so that the caller holds no stale handles after a failure.
    ruTexture = 0;
    ruSurface = 0;
    if (uWidth == 0 || uHeight == 0 || (eFormat != eTevra_D3DFormat::D24S8 && eFormat != eTevra_D3DFormat::D16))
        return false;
    GLint iMaxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &iMaxSize);
    if (uWidth > static_cast<u32>(iMaxSize) || uHeight > static_cast<u32>(iMaxSize))
        return false;
    // Both slots are looked for before any GL object is made, so a full table leaves nothing to
    // undo.
    const Tevra_D3DHandle uTexture = FreeSlot(rxState.axTextures, +[](const Texture& x) { return x.uId != 0; });
    const Tevra_D3DHandle uSurface = FreeSlot(rxState.axSurfaces, +[](const Surface& x) { return x.uId != 0; });
    if (!TEVRA_VERIFY(uTexture != 0 && uSurface != 0, "the device's texture or surface table is full"))
        return false;
    GLuint uId = 0;
    glGenTextures(1, &uId);
    glActiveTexture(WORK_TEXTURE_UNIT);
    glBindTexture(GL_TEXTURE_2D, uId);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(uWidth), static_cast<GLsizei>(uHeight),
                 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Marked as a render target, which keeps the mip functions off it, and its surface handle is
    // what tells SetTexture to compare and SetRenderTarget to refuse it.
    rxState.axTextures[uTexture] = Texture{uId, uWidth, uHeight, eFormat, true, 1, uSurface, 0};
    rxState.axCoverage[uTexture].Forget();
    // Both slots carry the same GL name; bTexture records that the surface does not own it.
    rxState.axSurfaces[uSurface] = Surface{uId, uWidth, uHeight, true};
    ruTexture = uTexture;
    ruSurface = uSurface;
    return true;
}

bool Tevra_GL_Device::StretchBackBuffer(Tevra_D3DHandle uTexture)
{
    const State& rxState = *m_pxState;
    if (uTexture == 0 || uTexture >= MAX_TEXTURES || rxState.axTextures[uTexture].uId == 0)
        return false;
    const Texture& rxTexture = rxState.axTextures[uTexture];
    // The whole texture is just a part with the largest edges, so both ways share the same mapping
    // from texels to pixels.
    return StretchBackBufferPart(uTexture, 0, 0, rxTexture.uWidth, rxTexture.uHeight);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_GL_Device::StretchBackBufferPart
//   An unfiltered stretch maps texel t to the back buffer's pixel floor((t + 0.5) x source / target). Along each
//   axis the mapping repeats every target / gcd texels, which then cover source / gcd whole pixels: a part whose
//   edges fall on that step is copied by a blit of whole pixels at the same scale, so each texel reads the same
//   pixel as in the whole copy.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_GL_Device::StretchBackBufferPart(Tevra_D3DHandle uTexture, u32 uX0, u32 uY0, u32 uX1, u32 uY1)
{
    State& rxState = *m_pxState;
    if (uTexture == 0 || uTexture >= MAX_TEXTURES || rxState.axTextures[uTexture].uId == 0)
        return false;
    const Texture& rxTexture = rxState.axTextures[uTexture];
    if (m_uBackBufferWidth == 0 || m_uBackBufferHeight == 0 || rxTexture.uWidth == 0 || rxTexture.uHeight == 0)
        return false;
    // Edges past the texture are pulled in, and a part that is empty then counts as done, with
    // nothing copied.
    uX1 = std::min(uX1, rxTexture.uWidth);
    uY1 = std::min(uY1, rxTexture.uHeight);
    if (uX0 >= uX1 || uY0 >= uY1)
        return true;
    // Along one axis: the part's texel edges grown to whole steps, and the pixels they cover.
    struct Span
    {
        GLint iTarget0, iTarget1, iSource0, iSource1;
    };
    // Grows a part outwards to whole steps. For 512 texels from 640 pixels the common divisor is
    // 128, so 4 texels cover 5 pixels: texels 10 to 21 grow to 8 to 24 and read the pixels 10 to
    // 30. The end cannot pass the texture, whose size is a whole number of steps.
    const auto Align = [](u32 uFirst, u32 uEnd, u32 uTarget, u32 uSource) {
        const u32 uCommon = std::gcd(uTarget, uSource);
        const u32 uTargetStep = uTarget / uCommon;
        const u32 uSourceStep = uSource / uCommon;
        const u32 uFirstStep = uFirst / uTargetStep;
        const u32 uEndStep = (uEnd + uTargetStep - 1) / uTargetStep;
        return Span{static_cast<GLint>(uFirstStep * uTargetStep), static_cast<GLint>(uEndStep * uTargetStep),
                    static_cast<GLint>(uFirstStep * uSourceStep), static_cast<GLint>(uEndStep * uSourceStep)};
    };
    // The copy brings in texels the program has not looked at, so the texture can no longer be
    // drawn as constant white.
    rxState.axTextures[uTexture].bWhite = false;
    const Span xX = Align(uX0, uX1, rxTexture.uWidth, m_uBackBufferWidth);
    const Span xY = Align(uY0, uY1, rxTexture.uHeight, m_uBackBufferHeight);
    // Bound for drawing only; CopyOutOfBackBuffer chooses what is read.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, rxState.uCopyFramebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, rxTexture.uId, 0);
    const bool bComplete = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (bComplete)
        CopyOutOfBackBuffer(xX.iSource0, xY.iSource0, xX.iSource1, xY.iSource1, xX.iTarget0, xY.iTarget0, xX.iTarget1,
                            xY.iTarget1);
    // The texture is taken off again, so the copy framebuffer does not hold on to one that may be
    // released later.
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    // Binds the framebuffer of the current target again for reading and drawing, and marks a new
    // pass.
    SetDepthStencilSurface(rxState.uDepthSurface);
    return bComplete;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_GL_Device::CopyOutOfBackBuffer
//   An unfiltered blit of the back buffer's rectangle (rows from the picture's top) into the copy framebuffer's.
//   The window's rows run the other way and the blit turns them over. A texel's centre maps to row
//   (t + 0.5) x p / q for the reduced ratio p / q of the rows: with p odd that is never a row's edge, and the
//   turned blit takes the same row; with p even some centres meet an edge exactly, where a turned blit takes the
//   other row. Those copies first turn the window's rectangle over one to one into the flip texture, stored top
//   row first as the device's own back buffer is, and scale out of that.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_GL_Device::CopyOutOfBackBuffer(s32 iSourceX0, s32 iSourceY0, s32 iSourceX1, s32 iSourceY1, s32 iTargetX0,
                                          s32 iTargetY0, s32 iTargetX1, s32 iTargetY1)
{
    // Expects the copy framebuffer bound for drawing with its texture attached, and leaves the
    // read binding changed; the caller binds the drawing framebuffer again.
    State& rxState = *m_pxState;
    if (!rxState.bDrawToWindow)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, rxState.uBackBufferFramebuffer);
        glBlitFramebuffer(iSourceX0, iSourceY0, iSourceX1, iSourceY1, iTargetX0, iTargetY0, iTargetX1, iTargetY1,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        return;
    }
    const GLint iRows = static_cast<GLint>(rxState.uWindowRows);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    const s32 iSourceRows = iSourceY1 - iSourceY0;
    // For 480 rows into 256 the ratio reduces to 15 / 8, and 15 is odd, so the turned blit is
    // exact. For 480 into 240 it is 2 / 1: the first texel's centre falls on 0.5 x 2 = 1, an edge
    // between rows, and the detour below is taken.
    if ((iSourceRows / std::gcd(iSourceRows, iTargetY1 - iTargetY0)) % 2 != 0)
    {
        // The source rows are given from high to low, which makes the blit turn them over: the
        // picture's rows 0 to 480 are read as GL's rows 480 to 0.
        glBlitFramebuffer(iSourceX0, iRows - iSourceY0, iSourceX1, iRows - iSourceY1, iTargetX0, iTargetY0, iTargetX1,
                          iTargetY1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        return;
    }
    // Made at the first copy that needs it, and again after the back buffer has changed size.
    // Until then it costs no memory.
    if (rxState.auFlipSize[0] != m_uBackBufferWidth || rxState.auFlipSize[1] != m_uBackBufferHeight)
    {
        if (!rxState.uFlipTexture)
            glGenTextures(1, &rxState.uFlipTexture);
        glActiveTexture(WORK_TEXTURE_UNIT);
        glBindTexture(GL_TEXTURE_2D, rxState.uFlipTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(m_uBackBufferWidth),
                     static_cast<GLsizei>(m_uBackBufferHeight), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        rxState.auFlipSize[0] = m_uBackBufferWidth;
        rxState.auFlipSize[1] = m_uBackBufferHeight;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, rxState.uFlipFramebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, rxState.uFlipTexture, 0);
    // The rectangle keeps its place and its size, so the scaling blit below can use the source
    // numbers as they came in, now counted from the top. One to one, no centre meets an edge.
    glBlitFramebuffer(iSourceX0, iRows - iSourceY0, iSourceX1, iRows - iSourceY1, iSourceX0, iSourceY0, iSourceX1,
                      iSourceY1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, rxState.uFlipFramebuffer);
    // The first blit drew into the flip texture; the caller's copy framebuffer has to be the
    // target again before scaling.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, rxState.uCopyFramebuffer);
    glBlitFramebuffer(iSourceX0, iSourceY0, iSourceX1, iSourceY1, iTargetX0, iTargetY0, iTargetX1, iTargetY1,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

bool Tevra_GL_Device::ReadPixels(u32 uX, u32 uY, u32 uWidth, u32 uHeight, u8* pucRGBA)
{
    const State& rxState = *m_pxState;
    // Reads from whatever is being drawn to, so the limits are those of the current target and not
    // always those of the back buffer.
    const u32 uTargetWidth = rxState.uTarget ? rxState.axTextures[rxState.uTarget].uWidth : m_uBackBufferWidth;
    const u32 uTargetHeight = rxState.uTarget ? rxState.axTextures[rxState.uTarget].uHeight : m_uBackBufferHeight;
    // The corner is checked before it is subtracted from the size, so the unsigned differences
    // cannot wrap round and let a rectangle outside the target through.
    if (!pucRGBA || uWidth == 0 || uHeight == 0 || uX > uTargetWidth || uY > uTargetHeight ||
        uWidth > uTargetWidth - uX || uHeight > uTargetHeight - uY)
        return false;
    // Framebuffers of the device are stored top row first, so GL's row order is already the picture's; the
    // window's rows come bottom first and are turned over.
    glReadPixels(static_cast<GLint>(uX), FirstGLRow(rxState, uY, uHeight), static_cast<GLsizei>(uWidth),
                 static_cast<GLsizei>(uHeight), GL_RGBA, GL_UNSIGNED_BYTE, pucRGBA);
    if (rxState.bOnWindow)
    {
        const std::size_t uRowBytes = static_cast<std::size_t>(uWidth) * 4;
        // Swaps rows from both ends inwards: of 5 rows, 0 changes with 4 and 1 with 3, and the
        // middle one stays. The height is at least 1 here, so uHeight - 1 does not wrap.
        for (u32 uTop = 0, uBottom = uHeight - 1; uTop < uBottom; ++uTop, --uBottom)
            std::swap_ranges(pucRGBA + uTop * uRowBytes, pucRGBA + (uTop + 1) * uRowBytes,
                             pucRGBA + uBottom * uRowBytes);
    }
    return glGetError() == GL_NO_ERROR;
}

// ---------------------------------------------------------------------------------------------------------------
// Buffers
//   A lock hands out the buffer's copy in memory; the unlock writes it to GL (with discard into fresh storage,
//   so that draws still reading the old contents are not waited for).
// ---------------------------------------------------------------------------------------------------------------
namespace
{
Tevra_D3DHandle CreateBuffer(Tevra_GL_Device::State& rxState, GLenum eTarget, u32 uBytes, bool bDynamic);
}

Tevra_D3DHandle Tevra_GL_Device::CreateVertexBuffer(u32 uBytes, bool bDynamic)
{
    return CreateBuffer(*m_pxState, GL_ARRAY_BUFFER, uBytes, bDynamic);
}

Tevra_D3DHandle Tevra_GL_Device::CreateIndexBuffer(u32 uBytes, bool bDynamic)
{
    return CreateBuffer(*m_pxState, GL_ELEMENT_ARRAY_BUFFER, uBytes, bDynamic);
}

Tevra_D3DHandle Tevra_GL_Device::CreateIndexBuffer32(u32 uBytes, bool bDynamic)
{
    const Tevra_D3DHandle uHandle = CreateBuffer(*m_pxState, GL_ELEMENT_ARRAY_BUFFER, uBytes, bDynamic);
    // CreateBuffer gives every buffer 2-byte indices; the width is raised afterwards, and only
    // when there is a slot to write to.
    if (uHandle)
        m_pxState->axBuffers[uHandle].uIndexBytes = 4;
    return uHandle;
}

namespace
{
Tevra_D3DHandle CreateBuffer(Tevra_GL_Device::State& rxState, GLenum eTarget, u32 uBytes, bool bDynamic)
{
    const Tevra_D3DHandle uHandle = FreeSlot(rxState.axBuffers, +[](const Buffer& x) { return x.uId != 0; });
    if (!TEVRA_VERIFY(uHandle != 0, "the device's buffer table is full"))
        return 0;
    if (uBytes == 0)
        return 0;
    // The copy in memory is as large as the buffer and is handed out by the locks, so a buffer
    // takes its size twice.
    u8* pucStaging = TEVRA_NEW_ARRAY(u8, uBytes);
    if (!pucStaging)
        return 0;
    GLuint uId = 0;
    glGenBuffers(1, &uId);
    // Element arrays belong to the vertex array object: bind it to the copy target for the upload.
    glBindBuffer(GL_COPY_WRITE_BUFFER, uId);
    // Sets aside the storage without filling it; the contents reach GL with the first unlock.
    glBufferData(GL_COPY_WRITE_BUFFER, uBytes, nullptr, bDynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    rxState.axBuffers[uHandle] = Buffer{uId, eTarget, uBytes, pucStaging, bDynamic, false, 2, 0, 0};
    return uHandle;
}
} // namespace

void Tevra_GL_Device::ReleaseBuffer(Tevra_D3DHandle uBuffer)
{
    State& rxState = *m_pxState;
    if (uBuffer == 0 || uBuffer >= MAX_BUFFERS || rxState.axBuffers[uBuffer].uId == 0)
        return;
    Buffer& rxBuffer = rxState.axBuffers[uBuffer];
    // The draws check these handles and do nothing while they are 0, so a released buffer is not
    // drawn from, nor one that later takes its slot.
    if (rxState.uStreamSource == uBuffer)
        rxState.uStreamSource = 0;
    if (rxState.uIndices == uBuffer)
        rxState.uIndices = 0;
    // GL may give the freed name to a new buffer. With the old layout still on record,
    // PointAttributes would take that buffer for the one it has already pointed at.
    if (rxState.uBoundBuffer == rxBuffer.uId)
        rxState.uBoundLayout = 0xFFFFFFFF;
    glDeleteBuffers(1, &rxBuffer.uId);
    TEVRA_DELETE_ARRAY(rxBuffer.pucStaging);
    rxBuffer = Buffer{};
}

u8* Tevra_GL_Device::LockBuffer(Tevra_D3DHandle uBuffer, bool)
{
    State& rxState = *m_pxState;
    if (uBuffer == 0 || uBuffer >= MAX_BUFFERS || rxState.axBuffers[uBuffer].uId == 0)
        return nullptr;
    rxState.axBuffers[uBuffer].bLocked = true;
    // Makes no GL call and waits for nothing. The whole copy is handed out with its earlier
    // contents, whether or not the caller asked to discard, and it is valid until the buffer is
    // released.
    return rxState.axBuffers[uBuffer].pucStaging;
}

void Tevra_GL_Device::UnlockBuffer(Tevra_D3DHandle uBuffer)
{
    State& rxState = *m_pxState;
    // A released slot is not locked, so this one test also covers a buffer that is gone.
    if (uBuffer == 0 || uBuffer >= MAX_BUFFERS || !rxState.axBuffers[uBuffer].bLocked)
        return;
    Buffer& rxBuffer = rxState.axBuffers[uBuffer];
    rxBuffer.bLocked = false;
    glBindBuffer(GL_COPY_WRITE_BUFFER, rxBuffer.uId);
    // Sends the whole buffer however little was written, giving it new storage each time. For
    // small changes in a large buffer the range lock sends less.
    glBufferData(GL_COPY_WRITE_BUFFER, rxBuffer.uBytes, rxBuffer.pucStaging,
                 rxBuffer.bDynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
}

// A range lock hands out the range of the copy in memory; its unlock maps that range of the GL buffer without
// synchronising (draws reading other ranges go on) and copies it in.
u8* Tevra_GL_Device::LockBufferRange(Tevra_D3DHandle uBuffer, u32 uOffset, u32 uBytes)
{
    State& rxState = *m_pxState;
    if (uBuffer == 0 || uBuffer >= MAX_BUFFERS || rxState.axBuffers[uBuffer].uId == 0)
        return nullptr;
    Buffer& rxBuffer = rxState.axBuffers[uBuffer];
    // Written as a subtraction so that a large offset and size cannot overflow their sum: in a
    // buffer of 100 bytes an offset of 90 leaves room for 10.
    if (!TEVRA_VERIFY(uOffset <= rxBuffer.uBytes && uBytes <= rxBuffer.uBytes - uOffset,
                      "the locked range lies outside its buffer"))
        return nullptr;
    rxBuffer.bLocked = true;
    // One range is remembered per buffer, so each range lock needs its unlock before the next.
    // UnlockBuffer in its place would send the whole buffer.
    rxBuffer.uRangeOffset = uOffset;
    rxBuffer.uRangeBytes = uBytes;
    return rxBuffer.pucStaging + uOffset;
}

void Tevra_GL_Device::UnlockBufferRange(Tevra_D3DHandle uBuffer)
{
    State& rxState = *m_pxState;
    if (uBuffer == 0 || uBuffer >= MAX_BUFFERS || !rxState.axBuffers[uBuffer].bLocked)
        return;
    Buffer& rxBuffer = rxState.axBuffers[uBuffer];
    rxBuffer.bLocked = false;
    // GL refuses to map an empty range, so there is nothing to do.
    if (rxBuffer.uRangeBytes == 0)
        return;
    glBindBuffer(GL_COPY_WRITE_BUFFER, rxBuffer.uId);
    // GL does not wait for draws that still read the buffer. The caller must write only to ranges
    // that no pending draw uses, or that draw may see the new data.
    void* pMapped = glMapBufferRange(GL_COPY_WRITE_BUFFER, rxBuffer.uRangeOffset, rxBuffer.uRangeBytes,
                                     GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    // When mapping fails, the else branch sends the same bytes through glBufferSubData, which GL
    // puts in order with the draws itself.
    if (pMapped)
    {
        std::memcpy(pMapped, rxBuffer.pucStaging + rxBuffer.uRangeOffset, rxBuffer.uRangeBytes);
        glUnmapBuffer(GL_COPY_WRITE_BUFFER);
    }
    else
        glBufferSubData(GL_COPY_WRITE_BUFFER, rxBuffer.uRangeOffset, rxBuffer.uRangeBytes,
                        rxBuffer.pucStaging + rxBuffer.uRangeOffset);
    rxBuffer.uRangeOffset = 0;
    rxBuffer.uRangeBytes = 0;
}

u32 Tevra_GL_Device::GetBufferBytes(Tevra_D3DHandle uBuffer) const
{
    if (uBuffer == 0 || uBuffer >= MAX_BUFFERS)
        return 0;
    return m_pxState->axBuffers[uBuffer].uId ? m_pxState->axBuffers[uBuffer].uBytes : 0;
}

bool Tevra_GL_Device::ReadBuffer(Tevra_D3DHandle uBuffer, u8* pucBytes) const
{
    const u32 uBytes = GetBufferBytes(uBuffer);
    if (uBytes == 0 || !pucBytes)
        return false;
    glBindBuffer(GL_COPY_READ_BUFFER, m_pxState->axBuffers[uBuffer].uId);
    // Reads back what GL holds, not the copy in memory, so it shows whether an unlock arrived. The
    // caller's array must have room for GetBufferBytes bytes.
    glGetBufferSubData(GL_COPY_READ_BUFFER, 0, uBytes, pucBytes);
    return glGetError() == GL_NO_ERROR;
}

void Tevra_GL_Device::SetStreamSource(Tevra_D3DHandle uBuffer, u32 uStride)
{
    // Only noted here; PointAttributes binds the buffer and sets the pointers at the draw, when
    // the layout is known too.
    m_pxState->uStreamSource = uBuffer < MAX_BUFFERS ? uBuffer : 0;
    m_pxState->uStreamStride = uStride;
}

void Tevra_GL_Device::SetIndices(Tevra_D3DHandle uBuffer)
{
    m_pxState->uIndices = uBuffer < MAX_BUFFERS ? uBuffer : 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Vertex processing and shaders
// ---------------------------------------------------------------------------------------------------------------
Tevra_D3DHandle Tevra_GL_Device::CreateVertexDeclaration(const Tevra_D3DVertexElement* pxElements)
{
    State& rxState = *m_pxState;
    if (!pxElements)
        return 0;
    const Tevra_D3DHandle uHandle =
        FreeSlot(rxState.axDeclarations, +[](const GLDeclaration& x) { return x.bUsed; });
    if (!TEVRA_VERIFY(uHandle != 0, "the device's declaration table is full"))
        return 0;
    GLDeclaration& rxDeclaration = rxState.axDeclarations[uHandle];
    u32 uCount = 0;
    // The array has to end with the end marker. One with more than MAX_DECLARATION_ELEMENTS
    // elements before it is refused; the slot is not marked as used until everything is copied, so
    // it stays free then.
    while (!(pxElements[uCount] == TEVRA_D3DDECL_END))
    {
        if (uCount == MAX_DECLARATION_ELEMENTS)
            return 0;
        rxDeclaration.axElements[uCount] = pxElements[uCount];
        ++uCount;
    }
    rxDeclaration.uCount = uCount;
    rxDeclaration.bUsed = true;
    return uHandle;
}

void Tevra_GL_Device::ReleaseVertexDeclaration(Tevra_D3DHandle uDeclaration)
{
    State& rxState = *m_pxState;
    if (uDeclaration == 0 || uDeclaration >= MAX_DECLARATIONS)
        return;
    if (rxState.uLayout == uDeclaration)
        rxState.uLayout = 0;
    // The next declaration may take the same slot and so the same handle, and its layout must not
    // pass for the one already pointed at.
    if (rxState.uBoundLayout == uDeclaration)
        rxState.uBoundLayout = 0xFFFFFFFF;
    rxState.axDeclarations[uDeclaration] = GLDeclaration{};
}

void Tevra_GL_Device::SetVertexDeclaration(Tevra_D3DHandle uDeclaration)
{
    // Shares uLayout with SetFVF, so of a declaration and a vertex format the one set last counts.
    m_pxState->uLayout = uDeclaration < MAX_DECLARATIONS ? uDeclaration : 0;
}

void Tevra_GL_Device::SetFVF(u32 uFVF)
{
    m_pxState->uLayout = LayoutOfFVF(uFVF);
}

namespace
{
// The fragment variant with the alpha test ("greater"), fog and the specular sum all compiled in.
constexpr u32 ALL_FRAGMENT_SWITCHES =
    5 | Tevra_GL_Programs::VARIANT_FOG | Tevra_GL_Programs::VARIANT_SPECULAR;

GLuint CompileShader(GLenum eKind, const char* pcPrologue, const char* pcSource, char* pcErrors, u32 uErrorBytes,
                     const char* pcOpening = "")
{
    const GLuint uId = glCreateShader(eKind);
    // Joined in this order, so what the opening sets up comes before the prologue and the shader's
    // own text.
    const char* apcParts[3] = {pcOpening, pcPrologue, pcSource};
    glShaderSource(uId, 3, apcParts, nullptr);
    glCompileShader(uId);
    GLint iCompiled = GL_FALSE;
    glGetShaderiv(uId, GL_COMPILE_STATUS, &iCompiled);
    if (iCompiled == GL_TRUE)
        return uId;
    // The log is copied only for a caller that gave room for it, and has to be read before the
    // shader is deleted.
    if (pcErrors && uErrorBytes)
    {
        GLsizei iLength = 0;
        glGetShaderInfoLog(uId, static_cast<GLsizei>(uErrorBytes), &iLength, pcErrors);
    }
    glDeleteShader(uId);
    return 0;
}
} // namespace

Tevra_D3DHandle Tevra_GL_Device::CreateVertexShader(const char* pcSource, char* pcErrors, u32 uErrorBytes)
{
    State& rxState = *m_pxState;
    const Tevra_D3DHandle uHandle = FreeSlot(rxState.auVertexShaders, +[](const GLuint& x) { return x != 0; });
    if (!TEVRA_VERIFY(uHandle != 0, "the device's vertex-shader table is full") || !pcSource)
        return 0;
    const GLuint uId =
        CompileShader(GL_VERTEX_SHADER, Tevra_GL_Programs::VERTEX_PROLOGUE, pcSource, pcErrors, uErrorBytes);
    // A failed compile stores 0, which leaves the slot free.
    rxState.auVertexShaders[uHandle] = uId;
    return uId ? uHandle : 0;
}

Tevra_D3DHandle Tevra_GL_Device::CreatePixelShader(const char* pcSource, char* pcErrors, u32 uErrorBytes)
{
    State& rxState = *m_pxState;
    const Tevra_D3DHandle uHandle = FreeSlot(rxState.auPixelShaders, +[](const GLuint& x) { return x != 0; });
    if (!TEVRA_VERIFY(uHandle != 0, "the device's pixel-shader table is full") || !pcSource)
        return 0;
    // Compiled here with every switch on, so that a text that does not compile is said at once; programs compile
    // the variant each draw needs from the kept text.
    char acOpening[256];
    Tevra_GL_Programs::WriteFragmentOpening(ALL_FRAGMENT_SWITCHES, acOpening, sizeof(acOpening));
    const GLuint uId = CompileShader(GL_FRAGMENT_SHADER, Tevra_GL_Programs::FRAGMENT_PROLOGUE, pcSource, pcErrors,
                                     uErrorBytes, acOpening);
    rxState.auPixelShaders[uHandle] = uId;
    if (!uId)
        return 0;
    // The device keeps its own copy of the text, end included, so the caller's may go away.
    // FindOrLinkProgram compiles it again for each variant, and ReleasePixelShader frees it.
    const size_t uLength = std::strlen(pcSource);
    rxState.apcPixelSources[uHandle] = TEVRA_NEW_ARRAY(char, uLength + 1);
    std::memcpy(rxState.apcPixelSources[uHandle], pcSource, uLength + 1);
    return uHandle;
}

namespace
{
// Programs made with a released shader go with it.
void ForgetPrograms(Tevra_GL_Device::State& rxState, bool bVertexSide, u32 uKey)
{
    // Closes the gaps in place: of programs A, B and C with B using the shader, C moves into B's
    // slot and two remain. The emptied tail is reset so that no slot past the count keeps an old
    // name.
    u32 uKept = 0;
    for (u32 u = 0; u < rxState.uNumPrograms; ++u)
    {
        Program& rxProgram = rxState.axPrograms[u];
        const bool bUses = bVertexSide ? rxProgram.uVertexKey == uKey : rxProgram.uPixelKey == uKey;
        if (bUses)
        {
            if (rxProgram.uId)
                glDeleteProgram(rxProgram.uId);
            continue;
        }
        rxState.axPrograms[uKept++] = rxProgram;
    }
    for (u32 u = uKept; u < rxState.uNumPrograms; ++u)
        rxState.axPrograms[u] = Program{};
    rxState.uNumPrograms = uKept;
    // The entries have moved, so the pointer could now name another program. The next draw finds
    // its program again by key.
    rxState.pxCurrentProgram = nullptr;
}
} // namespace

void Tevra_GL_Device::ReleaseVertexShader(Tevra_D3DHandle uShader)
{
    State& rxState = *m_pxState;
    if (uShader == 0 || uShader >= MAX_VERTEX_SHADERS || rxState.auVertexShaders[uShader] == 0)
        return;
    // The programs go first, while the handle still stands for this shader. A new shader may take
    // the same handle later and would otherwise be drawn with the old programs.
    ForgetPrograms(rxState, true, uShader);
    glDeleteShader(rxState.auVertexShaders[uShader]);
    rxState.auVertexShaders[uShader] = 0;
    if (rxState.uVertexShader == uShader)
        rxState.uVertexShader = 0;
}

void Tevra_GL_Device::ReleasePixelShader(Tevra_D3DHandle uShader)
{
    State& rxState = *m_pxState;
    if (uShader == 0 || uShader >= MAX_PIXEL_SHADERS || rxState.auPixelShaders[uShader] == 0)
        return;
    ForgetPrograms(rxState, false, uShader);
    glDeleteShader(rxState.auPixelShaders[uShader]);
    rxState.auPixelShaders[uShader] = 0;
    // Programs already linked do not need the text, but new variants would, so it lives as long as
    // the handle.
    TEVRA_DELETE_ARRAY(rxState.apcPixelSources[uShader]);
    rxState.apcPixelSources[uShader] = nullptr;
    if (rxState.uPixelShader == uShader)
        rxState.uPixelShader = 0;
}

void Tevra_GL_Device::SetVertexShader(Tevra_D3DHandle uShader)
{
    // 0, which also stands for a handle out of range, selects the fixed-function path: the vertex
    // program is then built from the vertex format.
    m_pxState->uVertexShader = uShader < MAX_VERTEX_SHADERS ? uShader : 0;
}

void Tevra_GL_Device::SetPixelShader(Tevra_D3DHandle uShader)
{
    m_pxState->uPixelShader = uShader < MAX_PIXEL_SHADERS ? uShader : 0;
}

void Tevra_GL_Device::SetVertexShaderConstantF(u32 uStart, const f32* pfValues, u32 uCount)
{
    State& rxState = *m_pxState;
    if (!pfValues || uStart >= NUM_VERTEX_CONSTANTS)
        return;
    // Constants are registers of four floats. A run past the end is cut: with 256 registers, 10
    // starting at 250 write only 6. The caller's array holds uCount x 4 floats.
    if (uCount > NUM_VERTEX_CONSTANTS - uStart)
        uCount = NUM_VERTEX_CONSTANTS - uStart;
    std::memcpy(&rxState.afVertexConstants[uStart * 4], pfValues, uCount * 4 * sizeof(f32));
    // Raised even if the values are the same as before; the programs in use are sent the constants
    // again at their next draw.
    ++rxState.uVertexConstantsGeneration;
}

void Tevra_GL_Device::SetPixelShaderConstantF(u32 uStart, const f32* pfValues, u32 uCount)
{
    State& rxState = *m_pxState;
    if (!pfValues || uStart >= NUM_PIXEL_CONSTANTS)
        return;
    // Held to the pixel side's own, separate table; the two sides have their own generations, so a
    // change in one does not send the other.
    if (uCount > NUM_PIXEL_CONSTANTS - uStart)
        uCount = NUM_PIXEL_CONSTANTS - uStart;
    std::memcpy(&rxState.afPixelConstants[uStart * 4], pfValues, uCount * 4 * sizeof(f32));
    ++rxState.uPixelConstantsGeneration;
}

// Every program runs on the GPU's own vertex processing.
void Tevra_GL_Device::SetSoftwareVertexProcessing(bool)
{
}

// ---------------------------------------------------------------------------------------------------------------
// Programs
// ---------------------------------------------------------------------------------------------------------------
namespace
{
bool LinkPair(GLuint uVertex, GLuint uFragment, GLuint& ruProgram, char* pcLog, u32 uLogBytes)
{
    ruProgram = glCreateProgram();
    glAttachShader(ruProgram, uVertex);
    glAttachShader(ruProgram, uFragment);
    glLinkProgram(ruProgram);
    GLint iLinked = GL_FALSE;
    glGetProgramiv(ruProgram, GL_LINK_STATUS, &iLinked);
    // Detached once linked: the program keeps its code, and the caller can delete shaders made for
    // this link without the program holding them.
    glDetachShader(ruProgram, uVertex);
    glDetachShader(ruProgram, uFragment);
    if (iLinked == GL_TRUE)
        return true;
    // The log has to be read before the failed program is deleted. ruProgram is 0 afterwards, so
    // the caller cannot use a dead name.
    GLsizei iLength = 0;
    glGetProgramInfoLog(ruProgram, static_cast<GLsizei>(uLogBytes), &iLength, pcLog);
    glDeleteProgram(ruProgram);
    ruProgram = 0;
    return false;
}

Program* FindOrLinkProgram(Tevra_GL_Device::State& rxState, u32 uVertexKey, u32 uPixelKey, u32 uVariant)
{
    // Successive draws often use the same program, so the one in use is tried before the table is
    // searched.
    Program* pxCurrent = rxState.pxCurrentProgram;
    if (pxCurrent && pxCurrent->uVertexKey == uVertexKey && pxCurrent->uPixelKey == uPixelKey &&
        pxCurrent->uVariant == uVariant)
        return pxCurrent;
    for (u32 u = 0; u < rxState.uNumPrograms; ++u)
    {
        Program& rxProgram = rxState.axPrograms[u];
        if (rxProgram.uVertexKey == uVertexKey && rxProgram.uPixelKey == uPixelKey && rxProgram.uVariant == uVariant)
            return &rxProgram;
    }
    if (!TEVRA_VERIFY(rxState.uNumPrograms < MAX_PROGRAMS, "the device's program table is full"))
        return nullptr;

    char acLog[2048] = {};
    GLuint uVertex = 0;
    GLuint uFragment = 0;
    bool bOwnVertex = false;
    bool bOwnFragment = false;
    // With the high bit set the key is a vertex format and the vertex shader is written for it
    // here. Otherwise the key is a handle whose shader was compiled when it was created.
    if (uVertexKey & FIXED_FUNCTION_KEY)
    {
        char acSource[4096];
        if (Tevra_GL_Programs::BuildFixedFunctionVertex(uVertexKey & ~FIXED_FUNCTION_KEY, acSource, sizeof(acSource)))
            uVertex = CompileShader(GL_VERTEX_SHADER, "", acSource, acLog, sizeof(acLog));
        else
            std::snprintf(acLog, sizeof(acLog), "vertex format 0x%X has no fixed-function program",
                          uVertexKey & ~FIXED_FUNCTION_KEY);
        // Marks the vertex shader as made for this link alone, to be deleted below; one out of the
        // table belongs to its handle and must stay.
        bOwnVertex = true;
    }
    else
    {
        uVertex = rxState.auVertexShaders[uVertexKey];
    }
    // The fragment side is compiled here from its text for the variant at hand. The shader kept
    // under the handle has every switch on and is not the one that gets linked.
    const char* pcFragmentText = (uPixelKey & FIXED_FUNCTION_KEY)
                                     ? Tevra_GL_Programs::CombinerSource(uPixelKey & ~FIXED_FUNCTION_KEY)
                                     : rxState.apcPixelSources[uPixelKey];
    char acOpening[256];
    // Skipped when the vertex side has failed, so that acLog still holds that first error for the
    // report.
    if (uVertex && pcFragmentText && Tevra_GL_Programs::WriteFragmentOpening(uVariant, acOpening, sizeof(acOpening)))
        uFragment = CompileShader(GL_FRAGMENT_SHADER, Tevra_GL_Programs::FRAGMENT_PROLOGUE, pcFragmentText, acLog,
                                  sizeof(acLog), acOpening);
    bOwnFragment = true;

    // The entry is taken even if linking fails and then keeps a uId of 0. Later draws find it and
    // give up quietly, without compiling and reporting again each time.
    Program& rxProgram = rxState.axPrograms[rxState.uNumPrograms++];
    rxProgram = Program{};
    rxProgram.uVertexKey = uVertexKey;
    rxProgram.uPixelKey = uPixelKey;
    rxProgram.uVariant = uVariant;
    GLuint uId = 0;
    if (uVertex && uFragment && LinkPair(uVertex, uFragment, uId, acLog, sizeof(acLog)))
    {
        rxProgram.uId = uId;
        // glUniform1i writes to the program in use, so the new one has to be in use before its
        // samplers are set.
        glUseProgram(uId);
        // Each stage's sampler, and its comparing twin for a depth texture (a program reads one or the other).
        static const char* const s_apcSamplers[Tevra_Direct3D_Device::NUM_TEXTURE_STAGES * 2] = {
            "s0", "s1", "s2", "s3", "sShadow0", "sShadow1", "sShadow2", "sShadow3"};
        // Both names of a stage get the same texture unit: with four stages sShadow2 is number 6,
        // and 6 % 4 = 2, the unit of s2. The units stay with the program, so this is done once.
        for (u32 uSampler = 0; uSampler < Tevra_Direct3D_Device::NUM_TEXTURE_STAGES * 2; ++uSampler)
        {
            const GLint iSampler = glGetUniformLocation(uId, s_apcSamplers[uSampler]);
            if (iSampler >= 0)
                glUniform1i(iSampler, static_cast<GLint>(uSampler % Tevra_Direct3D_Device::NUM_TEXTURE_STAGES));
        }
        rxProgram.iVertexConstants = glGetUniformLocation(uId, "c");
        rxProgram.iPixelConstants = glGetUniformLocation(uId, "pc");
        rxProgram.iViewport = glGetUniformLocation(uId, "uViewport");
        rxProgram.iWorldViewProjection = glGetUniformLocation(uId, "uWorldViewProjection");
        rxProgram.iAlphaTest = glGetUniformLocation(uId, "uAlphaTest");
        rxProgram.iTextureFactor = glGetUniformLocation(uId, "uTextureFactor");
        rxProgram.iSpecularAdd = glGetUniformLocation(uId, "uSpecularAdd");
        rxProgram.iFog = glGetUniformLocation(uId, "uFog");
        rxState.pxCurrentProgram = nullptr; // a different program is in use now
    }
    else
    {
        TEVRA_ASSERT_FORMATTED(false, ("The vertex side 0x%X and the pixel side 0x%X (variant 0x%X) do not make a "
                                       "program:\n%s",
                                       uVertexKey, uPixelKey, uVariant, acLog));
    }
    // The vertex shader is deleted only when it was made here, the fragment shader in any case.
    // The linked program no longer needs them.
    if (bOwnVertex && uVertex)
        glDeleteShader(uVertex);
    if (bOwnFragment && uFragment)
        glDeleteShader(uFragment);
    // A program that did not link is returned as well, with a uId of 0; callers have to check that
    // and not just for null, which means a full table.
    return &rxProgram;
}

// The texture-stage combiners take a white texture of stage 0 or 1 as the constant it is; pixel shaders of the
// table sample their own.
u32 VariantOfDraw(const Tevra_GL_Device::State& rxState)
{
    // The states as they are now decide the variant, so a change of alpha function, fog or
    // specular may link a new program at the next draw.
    u32 uVariant = Tevra_GL_Programs::FragmentVariant(rxState.bAlphaTest, static_cast<u32>(rxState.eAlphaFunc),
                                                      rxState.bFog, rxState.bSpecular);
    if (rxState.uPixelShader == 0)
    {
        // A stage without a texture is not taken as white, and the flags are left out for a pixel
        // shader so that it does not link variants that would be alike.
        const Tevra_D3DHandle uStage0 = rxState.auStageTextures[0];
        const Tevra_D3DHandle uStage1 = rxState.auStageTextures[1];
        if (uStage0 != 0 && rxState.axTextures[uStage0].bWhite)
            uVariant |= Tevra_GL_Programs::VARIANT_WHITE_TEXTURE0;
        if (uStage1 != 0 && rxState.axTextures[uStage1].bWhite)
            uVariant |= Tevra_GL_Programs::VARIANT_WHITE_TEXTURE1;
    }
    return uVariant;
}

void ColourToVec4(u32 uColour, f32 afOut[4])
{
    // Takes 0xAARRGGBB apart into red, green, blue and alpha: 0x80FF0000 gives 1, 0, 0 and 128 /
    // 255, about 0.5.
    afOut[0] = static_cast<f32>((uColour >> 16) & 0xFF) / 255.0f;
    afOut[1] = static_cast<f32>((uColour >> 8) & 0xFF) / 255.0f;
    afOut[2] = static_cast<f32>(uColour & 0xFF) / 255.0f;
    afOut[3] = static_cast<f32>(uColour >> 24) / 255.0f;
}

// Points the attributes at the buffer in the layout; disables the rest.
bool PointAttributes(Tevra_GL_Device::State& rxState, u32 uLayout, GLuint uBuffer, u32 uStride)
{
    // The pointers belong to the one vertex array object and stay until they are set again, so
    // successive draws from the same buffer in the same layout make no calls.
    if (rxState.uBoundLayout == uLayout && rxState.uBoundBuffer == uBuffer && rxState.uBoundStride == uStride)
        return true;
    Tevra_D3DVertexElement axFromFVF[MAX_DECLARATION_ELEMENTS];
    const Tevra_D3DVertexElement* pxElements = axFromFVF;
    u32 uCount = 0;
    if (uLayout & FIXED_FUNCTION_KEY)
    {
        uCount = ElementsOfFVF(uLayout & ~FIXED_FUNCTION_KEY, axFromFVF);
    }
    else if (uLayout != 0 && uLayout < MAX_DECLARATIONS && rxState.axDeclarations[uLayout].bUsed)
    {
        pxElements = rxState.axDeclarations[uLayout].axElements;
        uCount = rxState.axDeclarations[uLayout].uCount;
    }
    else
    {
        // No layout is set or its declaration was released; the draw is then dropped, and the
        // attributes stay as they were.
        return false;
    }
    // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER at the time of the call,
    // so it has to be bound before the loop.
    glBindBuffer(GL_ARRAY_BUFFER, uBuffer);
    bool abEnabled[NUM_ATTRIBUTES] = {};
    for (u32 u = 0; u < uCount; ++u)
    {
        const Tevra_D3DVertexElement& rxElement = pxElements[u];
        const s32 iLocation = Tevra_GL_Device::AttributeLocation(rxElement.uUsage, rxElement.uUsageIndex);
        // There is a single vertex stream, so elements of others are passed over, as are usages
        // without a location.
        if (rxElement.uStream != 0 || iLocation < 0)
            continue;
        const GLuint uLocation = static_cast<GLuint>(iLocation);
        // With a buffer bound GL reads the pointer as a byte offset into it, hence the cast of a
        // plain number.
        const void* pOffset = reinterpret_cast<const void*>(static_cast<uintptr_t>(rxElement.uOffset));
        const GLsizei iStride = static_cast<GLsizei>(uStride);
        switch (rxElement.uType)
        {
        case Tevra_D3DDeclType::FLOAT1:
        case Tevra_D3DDeclType::FLOAT2:
        case Tevra_D3DDeclType::FLOAT3:
        case Tevra_D3DDeclType::FLOAT4:
            // The four float types follow each other in number, so the distance from FLOAT1 gives
            // the number of components: FLOAT3 gives 2 + 1 = 3.
            glVertexAttribPointer(uLocation, rxElement.uType - Tevra_D3DDeclType::FLOAT1 + 1, GL_FLOAT, GL_FALSE,
                                  iStride, pOffset);
            break;
        case Tevra_D3DDeclType::ARGB:
            // GL_BGRA puts the bytes B, G, R, A in their places as red, green, blue and alpha, and
            // normalising turns 0..255 into 0..1.
            glVertexAttribPointer(uLocation, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, iStride, pOffset);
            break;
        case Tevra_D3DDeclType::UBYTE4:
            // Not normalised: a byte of 7 reaches the shader as 7.0, which is what indices need.
            // The short types below keep their whole values in the same way.
            glVertexAttribPointer(uLocation, 4, GL_UNSIGNED_BYTE, GL_FALSE, iStride, pOffset);
            break;
        case Tevra_D3DDeclType::SHORT2:
            glVertexAttribPointer(uLocation, 2, GL_SHORT, GL_FALSE, iStride, pOffset);
            break;
        case Tevra_D3DDeclType::SHORT4:
            glVertexAttribPointer(uLocation, 4, GL_SHORT, GL_FALSE, iStride, pOffset);
            break;
        default:
            // Goes on to the next element, so one of an unknown type leaves its attribute switched
            // off.
            continue;
        }
        abEnabled[uLocation] = true;
    }
    // Attributes left over from the last layout are switched off, or GL would go on reading them
    // with an old buffer and stride.
    for (u32 uLocation = 0; uLocation < NUM_ATTRIBUTES; ++uLocation)
        abEnabled[uLocation] ? glEnableVertexAttribArray(uLocation) : glDisableVertexAttribArray(uLocation);
    rxState.uBoundLayout = uLayout;
    rxState.uBoundBuffer = uBuffer;
    rxState.uBoundStride = uStride;
    return true;
}
} // namespace

bool Tevra_GL_Device::LinkProgram(Tevra_D3DHandle uVertexShader, Tevra_D3DHandle uPixelShader)
{
    State& rxState = *m_pxState;
    // Links ahead of time the program a draw would need, so that the draw does not stop for it.
    // Without a shader handle the vertex format or combiner now set is used, and the variant
    // follows the current states, so these should be set as they will be for the draw.
    const u32 uVertexKey = uVertexShader ? uVertexShader : (FIXED_FUNCTION_KEY | (rxState.uLayout & ~FIXED_FUNCTION_KEY));
    const u32 uPixelKey = uPixelShader ? uPixelShader : (FIXED_FUNCTION_KEY | rxState.uCombiner);
    const Program* pxProgram = FindOrLinkProgram(rxState, uVertexKey, uPixelKey, VariantOfDraw(rxState));
    return pxProgram && pxProgram->uId != 0;
}

namespace
{
// Makes the program of the current shaders current and gives it the current constants. False when there is none
// to draw with.
bool PrepareProgram(Tevra_GL_Device::State& rxState, Tevra_D3DCounters& rxCounters)
{
    u32 uVertexKey = rxState.uVertexShader;
    if (uVertexKey == 0)
    {
        // The fixed-function vertex program is built from a vertex format, so a declaration
        // handle, or no layout at all, cannot take its place.
        if (!(rxState.uLayout & FIXED_FUNCTION_KEY))
        {
            TEVRA_FAIL("A draw without a vertex shader needs a vertex format");
            return false;
        }
        // The layout already carries the high bit, which makes it the program's vertex key as it
        // stands.
        uVertexKey = rxState.uLayout;
    }
    const u32 uPixelKey = rxState.uPixelShader ? rxState.uPixelShader : (FIXED_FUNCTION_KEY | rxState.uCombiner);
    Program* pxProgram = FindOrLinkProgram(rxState, uVertexKey, uPixelKey, VariantOfDraw(rxState));
    if (!pxProgram || pxProgram->uId == 0)
        return false;
    if (rxState.pxCurrentProgram != pxProgram)
    {
        glUseProgram(pxProgram->uId);
        rxState.pxCurrentProgram = pxProgram;
        ++rxCounters.uStateChanges;
    }
    // Sent only when the values have changed since this program last got them. Another program
    // that has missed several changes catches up with one upload, because the whole table is sent
    // each time.
    if (pxProgram->iVertexConstants >= 0 && pxProgram->uVertexConstantsSeen != rxState.uVertexConstantsGeneration)
    {
        glUniform4fv(pxProgram->iVertexConstants, Tevra_Direct3D_Device::NUM_VERTEX_CONSTANTS,
                     rxState.afVertexConstants);
        pxProgram->uVertexConstantsSeen = rxState.uVertexConstantsGeneration;
    }
    if (pxProgram->iPixelConstants >= 0 && pxProgram->uPixelConstantsSeen != rxState.uPixelConstantsGeneration)
    {
        glUniform4fv(pxProgram->iPixelConstants, Tevra_Direct3D_Device::NUM_PIXEL_CONSTANTS,
                     rxState.afPixelConstants);
        pxProgram->uPixelConstantsSeen = rxState.uPixelConstantsGeneration;
    }
    // Given with the row counted from the top, like the stored viewport: the shaders work out
    // positions in the picture, and the clip origin deals with the window's rows.
    if (pxProgram->iViewport >= 0)
        glUniform4f(pxProgram->iViewport, static_cast<f32>(rxState.xViewport.uX),
                    static_cast<f32>(rxState.xViewport.uY), static_cast<f32>(rxState.xViewport.uWidth),
                    static_cast<f32>(rxState.xViewport.uHeight));
    if (pxProgram->iWorldViewProjection >= 0)
    {
        // The product is worked out at the first draw that needs it after a change and then shared
        // by every program, so setting all three matrices costs one calculation.
        if (rxState.bTransformsChanged)
        {
            // Row vectors times world, view and projection: as GL reads the rows as columns, the shader's
            // matrix x column vector is the same product.
            const Tevra_D3DMatrix xProduct = rxState.axTransforms[0]
                                                 .Multiply(rxState.axTransforms[1])
                                                 .Multiply(rxState.axTransforms[2]);
            std::memcpy(rxState.afWorldViewProjection, xProduct.m, sizeof(xProduct.m));
            rxState.bTransformsChanged = false;
        }
        glUniformMatrix4fv(pxProgram->iWorldViewProjection, 1, GL_FALSE, rxState.afWorldViewProjection);
    }
    // The function goes out as its number plus one, which leaves 0 to mean that the test is off.
    // The reference is a whole number from 0 to 255.
    if (pxProgram->iAlphaTest >= 0)
        glUniform2i(pxProgram->iAlphaTest, rxState.bAlphaTest ? static_cast<GLint>(rxState.eAlphaFunc) + 1 : 0,
                    static_cast<GLint>(rxState.uAlphaRef & 0xFF));
    if (pxProgram->iTextureFactor >= 0)
    {
        f32 afFactor[4];
        ColourToVec4(rxState.uTextureFactor, afFactor);
        glUniform4fv(pxProgram->iTextureFactor, 1, afFactor);
    }
    if (pxProgram->iSpecularAdd >= 0)
        glUniform1i(pxProgram->iSpecularAdd, rxState.bSpecular ? 1 : 0);
    if (pxProgram->iFog >= 0)
    {
        f32 afFog[4];
        ColourToVec4(rxState.uFogColour, afFog);
        // The colour's own alpha is not used; the fourth value tells the shader whether fog is on.
        afFog[3] = rxState.bFog ? 1.0f : 0.0f;
        glUniform4fv(pxProgram->iFog, 1, afFog);
    }
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Draws
// ---------------------------------------------------------------------------------------------------------------
void Tevra_GL_Device::CountDraw(State& rxState)
{
    ++m_xCounters.uDrawCalls;
    // Called just before a draw goes to GL, so refused draws are not counted. The first one after
    // a clear, a change of target or a Present also counts as a new pass; a target that is set but
    // not drawn to does not.
    if (rxState.bNewPass)
    {
        ++m_xCounters.uPasses;
        rxState.bNewPass = false;
    }
}

void Tevra_GL_Device::DrawIndexedPrimitive(eTevra_D3DPrimitive ePrimitive, s32 iBaseVertex, u32, u32,
                                           u32 uStartIndex, u32 uPrimitiveCount)
{
    State& rxState = *m_pxState;
    // The two unnamed parameters of this method are not used, so the vertices the indices reach
    // are the caller's responsibility.
    const u32 uStream = rxState.uStreamSource;
    const u32 uIndices = rxState.uIndices;
    if (uPrimitiveCount == 0 || uStream == 0 || uIndices == 0 || rxState.axBuffers[uStream].uId == 0 ||
        rxState.axBuffers[uIndices].uId == 0)
        return;
    const u32 uIndexCount = VerticesOf(ePrimitive, uPrimitiveCount);
    const u32 uIndexBytes = rxState.axBuffers[uIndices].uIndexBytes == 4 ? 4 : 2;
    // 1200 bytes of 2-byte indices hold 600. A start of 590 leaves 10, so a draw of 4 triangles
    // with 12 indices is refused. The subtraction after the first test avoids an overflow in the
    // sum.
    if (!TEVRA_VERIFY(uStartIndex <= rxState.axBuffers[uIndices].uBytes / uIndexBytes &&
                          uIndexCount <= rxState.axBuffers[uIndices].uBytes / uIndexBytes - uStartIndex,
                      "the draw reads past the end of its index buffer"))
        return;
    if (!PrepareProgram(rxState, m_xCounters) ||
        !PointAttributes(rxState, rxState.uLayout, rxState.axBuffers[uStream].uId, rxState.uStreamStride))
        return;
    // The binding belongs to the vertex array object, and releasing a buffer can undo it, so it is
    // made for each draw.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, rxState.axBuffers[uIndices].uId);
    CountDraw(rxState);
    // The start is passed as a byte offset into the index buffer: index 300 of 2 bytes is 600. GL
    // adds the base vertex to each index as it is read.
    glDrawElementsBaseVertex(PrimitiveToGL(ePrimitive), static_cast<GLsizei>(uIndexCount),
                             uIndexBytes == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(static_cast<uintptr_t>(uStartIndex) * uIndexBytes),
                             iBaseVertex);
}

void Tevra_GL_Device::DrawPrimitive(eTevra_D3DPrimitive ePrimitive, u32 uStartVertex, u32 uPrimitiveCount)
{
    State& rxState = *m_pxState;
    const u32 uStream = rxState.uStreamSource;
    const u32 uVertexCount = VerticesOf(ePrimitive, uPrimitiveCount);
    // A stride of 0 is refused here, before the division below.
    if (uVertexCount == 0 || uStream == 0 || rxState.axBuffers[uStream].uId == 0 || rxState.uStreamStride == 0)
        return;
    // Counts whole vertices, with any bytes left over at the end ignored: 1000 bytes at a stride
    // of 28 hold 35.
    const u32 uAvailable = rxState.axBuffers[uStream].uBytes / rxState.uStreamStride;
    if (!TEVRA_VERIFY(uStartVertex <= uAvailable && uVertexCount <= uAvailable - uStartVertex,
                      "the draw reads past the end of its vertex buffer"))
        return;
    if (!PrepareProgram(rxState, m_xCounters) ||
        !PointAttributes(rxState, rxState.uLayout, rxState.axBuffers[uStream].uId, rxState.uStreamStride))
        return;
    CountDraw(rxState);
    glDrawArrays(PrimitiveToGL(ePrimitive), static_cast<GLint>(uStartVertex), static_cast<GLsizei>(uVertexCount));
}

void Tevra_GL_Device::DrawPrimitiveUP(eTevra_D3DPrimitive ePrimitive, u32 uPrimitiveCount, const void* pVertices,
                                      u32 uStride)
{
    State& rxState = *m_pxState;
    const u32 uVertexCount = VerticesOf(ePrimitive, uPrimitiveCount);
    // The limit is tested by division, so a large count times the stride cannot overflow. A call
    // over the limit is dropped without a report.
    if (uVertexCount == 0 || !pVertices || uStride == 0 || uVertexCount > STREAM_BUFFER_BYTES / uStride)
        return;
    if (!PrepareProgram(rxState, m_xCounters))
        return;
    glBindBuffer(GL_ARRAY_BUFFER, rxState.uStreamBuffer);
    // Each call gives the buffer new storage, so draws already issued keep reading their own
    // vertices. The caller's memory is free again as soon as this returns.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uVertexCount) * uStride, pVertices, GL_STREAM_DRAW);
    // Stream 0 is no longer the set one.
    if (!PointAttributes(rxState, rxState.uLayout, rxState.uStreamBuffer, uStride))
        return;
    CountDraw(rxState);
    glDrawArrays(PrimitiveToGL(ePrimitive), 0, static_cast<GLsizei>(uVertexCount));
}
