#pragma once
// The device over an OpenGL 3.3 core context that SDL opens on the main window (libepoxy resolves the entry
// points; Mesa's llvmpipe serves it where there is no GPU). Nothing beyond 3.3 is used.
//
// The back buffer is the window's framebuffer where the window holds 8-bit colour and alpha, 24-bit depth and 8-bit
// stencil at the back buffer's size; frames are then drawn straight into it with the clip origin on its top row,
// and presenting only swaps. Otherwise it is a framebuffer object of its own of those formats, so its size is the
// device's and not the window's; presenting scales it into the window and turns it the right way up
// (Tevra_GL_Conventions). Programs are linked on first use from the vertex side (a vertex shader, or the
// fixed-function vertex program of a vertex format) and the pixel side (a pixel shader, or the texture-stage
// combiner of a preset), and kept. The constant registers are uniform arrays: vertex c[256], pixel pc[8].
//
// Vertex attributes by usage: position 0, blend weights 1, blend indices 2, normal 3, colour 0 and 1 at 4 and 5,
// texture coordinates 0..7 at 6..13, tangent 14, binormal 15 (colours 2 and 3 share 14 and 15). A missing
// attribute reads (0, 0, 0, 1). Colours are read as normalised BGRA bytes.
//
// Tables are fixed: running out of a kind of handle is reported and the request answers 0.

#include "PC/Rendering/Tevra_RenderDevice.h"

struct SDL_Window;

class Tevra_GL_Device final : public Tevra_Direct3D_Device
{
public:
    // Opens the context on the window and makes a back buffer of the size. Null when the context cannot be had:
    // the reason goes into pcReason.
    static Tevra_GL_Device* Create(SDL_Window* pxWindow, u32 uWidth, u32 uHeight, char* pcReason, u32 uReasonBytes);
    ~Tevra_GL_Device() override;

    // The vertex attribute location of a declaration usage and index; -1 for none.
    static s32 AttributeLocation(u8 uUsage, u8 uUsageIndex);

    u32 GetBackBufferWidth() const override { return m_uBackBufferWidth; }
    u32 GetBackBufferHeight() const override { return m_uBackBufferHeight; }
    bool ResizeBackBuffer(u32 uWidth, u32 uHeight) override;

    bool BeginScene() override;
    bool EndScene() override;
    void Present() override;
    void Clear(bool bColour, bool bDepth, bool bStencil, u32 uColour, f32 fDepth, u32 uStencil) override;
    void SetViewport(const Tevra_D3DViewport& xViewport) override;
    void SetTransform(eTevra_D3DTransform eWhich, const Tevra_D3DMatrix& xMatrix) override;

    void SetFillMode(bool bWireframe) override;
    void SetDither(bool bOn) override;
    void SetZEnable(bool bOn) override;
    void SetZFunc(eTevra_D3DCompare eFunction) override;
    void SetZWriteEnable(bool bOn) override;
    void SetAlphaBlendEnable(bool bOn) override;
    void SetBlendFactors(eTevra_D3DBlend eSource, eTevra_D3DBlend eDestination) override;
    void SetAlphaTestEnable(bool bOn) override;
    void SetAlphaRef(u32 uReference) override;
    void SetAlphaFunc(eTevra_D3DCompare eFunction) override;
    void SetLighting(bool bOn) override;
    void SetCullMode(eTevra_D3DCull eCull) override;
    void SetClipping(bool bOn) override;
    void SetSpecularEnable(bool bOn) override;
    void SetDepthBias(f32 fBias, f32 fSlopeScale) override;
    void SetColourWriteEnable(bool bOn) override;
    void SetScissor(bool bOn, u32 uX0, u32 uY0, u32 uX1, u32 uY1) override;
    void SetFogEnable(bool bOn) override;
    void SetFogColour(u32 uColour) override;
    void SetStencil(bool bOn, eTevra_D3DCompare eFunction, u32 uReference, eTevra_D3DStencilOp eFail,
                    eTevra_D3DStencilOp eDepthFail, eTevra_D3DStencilOp ePass) override;

    void SetTextureCombiner(u32 uPreset) override;
    void SetTextureFactor(u32 uColour) override;
    void SetSamplerState(u32 uStage, const Tevra_D3DSampler& xSampler) override;
    Tevra_D3DSampler GetSamplerState(u32 uStage) const override;

    Tevra_D3DHandle CreateTexture(u32 uWidth, u32 uHeight, eTevra_D3DFormat eFormat, bool bRenderTarget) override;
    bool UpdateTexture(Tevra_D3DHandle uTexture, const u8* pucTexels, u32 uPitch) override;
    bool UpdateTextureLevel(Tevra_D3DHandle uTexture, u32 uLevel, const u8* pucTexels, u32 uPitch) override;
    bool GenerateMipLevels(Tevra_D3DHandle uTexture) override;
    u32 GetTextureLevelCount(Tevra_D3DHandle uTexture) const override;
    void SetTextureLOD(Tevra_D3DHandle uTexture, u32 uLevel) override;
    void ReleaseTexture(Tevra_D3DHandle uTexture) override;
    void SetTexture(u32 uStage, Tevra_D3DHandle uTexture) override;
    const Tevra_AlphaCoverage* GetAlphaCoverage(Tevra_D3DHandle uTexture) const override;

    Tevra_D3DHandle CreateDepthStencilSurface(u32 uWidth, u32 uHeight, eTevra_D3DFormat eFormat) override;
    void ReleaseDepthStencilSurface(Tevra_D3DHandle uSurface) override;
    bool SetRenderTarget(Tevra_D3DHandle uTexture) override;
    bool SetDepthStencilSurface(Tevra_D3DHandle uSurface) override;
    Tevra_D3DHandle GetRenderTarget() const override;
    Tevra_D3DHandle GetDepthStencilSurface() const override;
    bool CreateDepthTexture(u32 uWidth, u32 uHeight, eTevra_D3DFormat eFormat, Tevra_D3DHandle& ruTexture,
                            Tevra_D3DHandle& ruSurface) override;
    bool StretchBackBuffer(Tevra_D3DHandle uTexture) override;
    bool StretchBackBufferPart(Tevra_D3DHandle uTexture, u32 uX0, u32 uY0, u32 uX1, u32 uY1) override;
    bool ReadPixels(u32 uX, u32 uY, u32 uWidth, u32 uHeight, u8* pucRGBA) override;

    Tevra_D3DHandle CreateVertexBuffer(u32 uBytes, bool bDynamic) override;
    Tevra_D3DHandle CreateIndexBuffer(u32 uBytes, bool bDynamic) override;
    void ReleaseBuffer(Tevra_D3DHandle uBuffer) override;
    u8* LockBuffer(Tevra_D3DHandle uBuffer, bool bDiscard) override;
    void UnlockBuffer(Tevra_D3DHandle uBuffer) override;
    Tevra_D3DHandle CreateIndexBuffer32(u32 uBytes, bool bDynamic) override;
    u8* LockBufferRange(Tevra_D3DHandle uBuffer, u32 uOffset, u32 uBytes) override;
    void UnlockBufferRange(Tevra_D3DHandle uBuffer) override;
    void SetStreamSource(Tevra_D3DHandle uBuffer, u32 uStride) override;
    void SetIndices(Tevra_D3DHandle uBuffer) override;

    void DrawIndexedPrimitive(eTevra_D3DPrimitive ePrimitive, s32 iBaseVertex, u32 uMinIndex, u32 uNumVertices,
                              u32 uStartIndex, u32 uPrimitiveCount) override;
    void DrawPrimitive(eTevra_D3DPrimitive ePrimitive, u32 uStartVertex, u32 uPrimitiveCount) override;
    void DrawPrimitiveUP(eTevra_D3DPrimitive ePrimitive, u32 uPrimitiveCount, const void* pVertices,
                         u32 uStride) override;

    Tevra_D3DHandle CreateVertexDeclaration(const Tevra_D3DVertexElement* pxElements) override;
    void ReleaseVertexDeclaration(Tevra_D3DHandle uDeclaration) override;
    void SetVertexDeclaration(Tevra_D3DHandle uDeclaration) override;
    void SetFVF(u32 uFVF) override;
    Tevra_D3DHandle CreateVertexShader(const char* pcSource, char* pcErrors, u32 uErrorBytes) override;
    Tevra_D3DHandle CreatePixelShader(const char* pcSource, char* pcErrors, u32 uErrorBytes) override;
    void ReleaseVertexShader(Tevra_D3DHandle uShader) override;
    void ReleasePixelShader(Tevra_D3DHandle uShader) override;
    void SetVertexShader(Tevra_D3DHandle uShader) override;
    void SetPixelShader(Tevra_D3DHandle uShader) override;
    void SetVertexShaderConstantF(u32 uStart, const f32* pfValues, u32 uCount) override;
    void SetPixelShaderConstantF(u32 uStart, const f32* pfValues, u32 uCount) override;
    void SetSoftwareVertexProcessing(bool bOn) override;

    // A buffer's size in bytes (0 for none), and its contents as GL holds them (what the last unlock stored).
    u32 GetBufferBytes(Tevra_D3DHandle uBuffer) const;
    bool ReadBuffer(Tevra_D3DHandle uBuffer, u8* pucBytes) const;

    // Links the program of a vertex shader and a pixel shader now (0: the fixed-function side of the current
    // vertex format or texture-stage preset). False when it does not link; the reason has been reported.
    bool LinkProgram(Tevra_D3DHandle uVertexShader, Tevra_D3DHandle uPixelShader);

    // True while frames are drawn straight into the window's framebuffer (see Present).
    bool DrawsIntoWindow() const;

    struct State;

private:
    Tevra_GL_Device();
    // A draw about to reach GL: counted, and a pass begun when drawing has moved to a new target or clear.
    void CountDraw(State& rxState);
    void ChooseBackBuffer();
    void CopyOutOfBackBuffer(s32 iSourceX0, s32 iSourceY0, s32 iSourceX1, s32 iSourceY1, s32 iTargetX0, s32 iTargetY0,
                             s32 iTargetX1, s32 iTargetY1);
    State* m_pxState;
    u32 m_uBackBufferWidth;
    u32 m_uBackBufferHeight;
};
