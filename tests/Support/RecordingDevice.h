/*
 * Stands in for the real device so that tests can check what the render layers ask of it without a
 * window or a graphics driver. A test hands it to the code under test, lets that code run, and
 * then reads xCalls, directly or through Count and Matching, along with xDrawnVertices and
 * axTransforms. Calls that change state or draw add a line; the getters and ReadPixels answer
 * without one. The public fields bRefuseResize and pxCoverage are set by the test to steer the
 * answers.
 */
#pragma once
// Test support: a device that draws nothing and records every call it receives as a line of text ("SetZFunc 3",
// "DrawIndexedPrimitive 3 0 0 1024 0 512"), so that tests can see which device calls the render layers make and
// how often. Buffers are kept in memory; a draw keeps a copy of the vertices it reads.

#include "PC/Rendering/Tevra_RenderDevice.h"

#include <bit>
#include <map>
#include <string>
#include <vector>

// Successful answers are the rule here: apart from a refused resize, a null shader source, an
// unknown buffer and ReadPixels, the creating and setting calls report success, so the caller goes
// on along its normal path.
class RecordingDevice final : public Tevra_Direct3D_Device
{
public:
    // The starting size is only stored; it adds no line to the calls.
    RecordingDevice(u32 uWidth = 1024, u32 uHeight = 768) : m_uWidth(uWidth), m_uHeight(uHeight) {}

    // One line per recorded call, oldest first, so the order of calls can be checked as well as
    // their number.
    std::vector<std::string> xCalls;
    // The vertices and the stride of each indexed draw, in order.
    std::vector<std::vector<u8>> xDrawnVertices;
    // Set to true to see how the caller copes when the back buffer cannot be resized.
    bool bRefuseResize = false;

    // Empties the record only. Handles, buffers, samplers, transforms and the size stay, so a test
    // can set up its scene, clear, and count the calls of one draw alone. The overload with six
    // arguments is the device's own clear, which adds a line.
    void Clear()
    {
        xCalls.clear();
        xDrawnVertices.clear();
    }
    // Calls whose line starts with the text.
    size_t Count(const std::string& xStart) const;
    // Returns copies, which stay valid when further calls are recorded or the record is cleared.
    std::vector<std::string> Matching(const std::string& xStart) const;

    // Follows a successful ResizeBackBuffer, so callers that lay out by the back buffer see the
    // new size.
    u32 GetBackBufferWidth() const override { return m_uWidth; }
    u32 GetBackBufferHeight() const override { return m_uHeight; }
    bool ResizeBackBuffer(u32 uWidth, u32 uHeight) override;
    // Record returns nothing, so the comma runs it first and then yields the answer true. The
    // other one-line methods that return a bool do the same.
    bool BeginScene() override { return Record("BeginScene"), true; }
    bool EndScene() override { return Record("EndScene"), true; }
    void Present() override { Record("Present"); }
    void Clear(bool bColour, bool bDepth, bool bStencil, u32 uColour, f32 fDepth, u32 uStencil) override;
    void SetViewport(const Tevra_D3DViewport& xViewport) override;
    void SetTransform(eTevra_D3DTransform eWhich, const Tevra_D3DMatrix& xMatrix) override;
    // A flag converts to a number, so on is recorded as 1 and off as 0: "SetFillMode 1" is
    // wireframe.
    void SetFillMode(bool bWireframe) override { Record("SetFillMode", bWireframe); }
    void SetDither(bool bOn) override { Record("SetDither", bOn); }
    void SetZEnable(bool bOn) override { Record("SetZEnable", bOn); }
    // Enumerations are recorded by their numeric value, so the expected lines in tests depend on
    // the order of the enumerators.
    void SetZFunc(eTevra_D3DCompare eFunction) override { Record("SetZFunc", static_cast<u32>(eFunction)); }
    void SetZWriteEnable(bool bOn) override { Record("SetZWriteEnable", bOn); }
    void SetAlphaBlendEnable(bool bOn) override { Record("SetAlphaBlendEnable", bOn); }
    void SetBlendFactors(eTevra_D3DBlend eSource, eTevra_D3DBlend eDestination) override;
    void SetAlphaTestEnable(bool bOn) override { Record("SetAlphaTestEnable", bOn); }
    void SetAlphaRef(u32 uReference) override { Record("SetAlphaRef", uReference); }
    void SetAlphaFunc(eTevra_D3DCompare eFunction) override { Record("SetAlphaFunc", static_cast<u32>(eFunction)); }
    void SetLighting(bool bOn) override { Record("SetLighting", bOn); }
    void SetCullMode(eTevra_D3DCull eCull) override { Record("SetCullMode", static_cast<u32>(eCull)); }
    void SetClipping(bool bOn) override { Record("SetClipping", bOn); }
    void SetSpecularEnable(bool bOn) override { Record("SetSpecularEnable", bOn); }
    void SetColourWriteEnable(bool bOn) override { Record("SetColourWriteEnable", bOn); }
    void SetFogEnable(bool bOn) override { Record("SetFogEnable", bOn); }
    void SetFogColour(u32 uColour) override { Record("SetFogColour", uColour); }
    void SetStencil(bool bOn, eTevra_D3DCompare eFunction, u32 uReference, eTevra_D3DStencilOp eFail,
                    eTevra_D3DStencilOp eDepthFail, eTevra_D3DStencilOp ePass) override;
    void SetTextureCombiner(u32 uPreset) override { Record("SetTextureCombiner", uPreset); }
    void SetTextureFactor(u32 uColour) override { Record("SetTextureFactor", uColour); }
    void SetSamplerState(u32 uStage, const Tevra_D3DSampler& xSampler) override;
    // Gives back what SetSamplerState stored, or a default sampler for a stage that was not set or
    // is out of range.
    Tevra_D3DSampler GetSamplerState(u32 uStage) const override
    {
        return uStage < NUM_TEXTURE_STAGES ? m_axSamplers[uStage] : Tevra_D3DSampler{};
    }
    Tevra_D3DHandle CreateTexture(u32 uWidth, u32 uHeight, eTevra_D3DFormat eFormat, bool bRenderTarget) override;
    // Neither the texels nor the pitch is kept, and the level count does not change.
    bool UpdateTexture(Tevra_D3DHandle uTexture, const u8*, u32) override { return Record("UpdateTexture", uTexture), true; }
    bool UpdateTextureLevel(Tevra_D3DHandle uTexture, u32 uLevel, const u8*, u32) override;
    bool GenerateMipLevels(Tevra_D3DHandle uTexture) override;
    // Lets code that depends on a full mip chain see the effect of its own uploads or of
    // GenerateMipLevels.
    u32 GetTextureLevelCount(Tevra_D3DHandle uTexture) const override;
    void SetTextureLOD(Tevra_D3DHandle uTexture, u32 uLevel) override { Record("SetTextureLOD", {uTexture, uLevel}); }
    // Only recorded: the texture's level count stays known afterwards, and its handle is not given
    // out again.
    void ReleaseTexture(Tevra_D3DHandle uTexture) override { Record("ReleaseTexture", uTexture); }
    void SetTexture(u32 uStage, Tevra_D3DHandle uTexture) override;
    // What GetAlphaCoverage answers for every texture (null: not known).
    const Tevra_AlphaCoverage* pxCoverage = nullptr;
    // The same pointer for whichever texture is asked about. The device does not own it, so the
    // test keeps the object alive while it is in use.
    const Tevra_AlphaCoverage* GetAlphaCoverage(Tevra_D3DHandle) const override { return pxCoverage; }
    Tevra_D3DHandle CreateDepthStencilSurface(u32 uWidth, u32 uHeight, eTevra_D3DFormat) override;
    void ReleaseDepthStencilSurface(Tevra_D3DHandle uSurface) override { Record("ReleaseDepthStencilSurface", uSurface); }
    bool SetRenderTarget(Tevra_D3DHandle uTexture) override { return Record("SetRenderTarget", uTexture), true; }
    bool SetDepthStencilSurface(Tevra_D3DHandle uSurface) override { return Record("SetDepthStencilSurface", uSurface), true; }
    // The target set before is not remembered: code that saves the current target and restores it
    // later records "SetRenderTarget 0" at the end. The depth surface below works alike.
    Tevra_D3DHandle GetRenderTarget() const override { return 0; }
    Tevra_D3DHandle GetDepthStencilSurface() const override { return 0; }
    bool CreateDepthTexture(u32 uWidth, u32 uHeight, eTevra_D3DFormat, Tevra_D3DHandle& ruTexture,
                            Tevra_D3DHandle& ruSurface) override;
    void SetDepthBias(f32 fBias, f32 fSlopeScale) override;
    bool StretchBackBuffer(Tevra_D3DHandle uTexture) override { return Record("StretchBackBuffer", uTexture), true; }
    // There are no pixels to read, so this fails and leaves the caller's memory untouched.
    bool ReadPixels(u32, u32, u32, u32, u8*) override { return false; }
    Tevra_D3DHandle CreateVertexBuffer(u32 uBytes, bool bDynamic) override;
    Tevra_D3DHandle CreateIndexBuffer(u32 uBytes, bool bDynamic) override;
    void ReleaseBuffer(Tevra_D3DHandle uBuffer) override;
    // The pointer stays good until the buffer is released, since a buffer keeps the size it was
    // created with.
    u8* LockBuffer(Tevra_D3DHandle uBuffer, bool bDiscard) override;
    void UnlockBuffer(Tevra_D3DHandle uBuffer) override { Record("UnlockBuffer", uBuffer); }
    void SetStreamSource(Tevra_D3DHandle uBuffer, u32 uStride) override;
    // The index buffer is recorded but not remembered, as a draw copies vertices and does not look
    // at the indices.
    void SetIndices(Tevra_D3DHandle uBuffer) override { Record("SetIndices", uBuffer); }
    void DrawIndexedPrimitive(eTevra_D3DPrimitive ePrimitive, s32 iBaseVertex, u32 uMinIndex, u32 uNumVertices,
                              u32 uStartIndex, u32 uPrimitiveCount) override;
    // Adds a line only; no vertices are copied for a draw without indices.
    void DrawPrimitive(eTevra_D3DPrimitive ePrimitive, u32 uStartVertex, u32 uPrimitiveCount) override
    {
        Record("DrawPrimitive", {static_cast<u32>(ePrimitive), uStartVertex, uPrimitiveCount});
    }
    void DrawPrimitiveUP(eTevra_D3DPrimitive ePrimitive, u32 uPrimitiveCount, const void*, u32 uStride) override;
    // The elements are not looked at; the declaration exists only as its handle.
    Tevra_D3DHandle CreateVertexDeclaration(const Tevra_D3DVertexElement*) override;
    void ReleaseVertexDeclaration(Tevra_D3DHandle uDeclaration) override { Record("ReleaseVertexDeclaration", uDeclaration); }
    void SetVertexDeclaration(Tevra_D3DHandle uDeclaration) override { Record("SetVertexDeclaration", uDeclaration); }
    void SetFVF(u32 uFVF) override { Record("SetFVF", uFVF); }
    Tevra_D3DHandle CreateVertexShader(const char* pcSource, char*, u32) override;
    Tevra_D3DHandle CreatePixelShader(const char* pcSource, char*, u32) override;
    void ReleaseVertexShader(Tevra_D3DHandle uShader) override { Record("ReleaseVertexShader", uShader); }
    void ReleasePixelShader(Tevra_D3DHandle uShader) override { Record("ReleasePixelShader", uShader); }
    void SetVertexShader(Tevra_D3DHandle uShader) override { Record("SetVertexShader", uShader); }
    void SetPixelShader(Tevra_D3DHandle uShader) override { Record("SetPixelShader", uShader); }
    void SetVertexShaderConstantF(u32 uStart, const f32*, u32 uCount) override;
    void SetPixelShaderConstantF(u32 uStart, const f32*, u32 uCount) override;
    void SetSoftwareVertexProcessing(bool bOn) override { Record("SetSoftwareVertexProcessing", bOn); }

    // The last transform of each kind.
    Tevra_D3DMatrix axTransforms[3] = {};

private:
    // The three forms write the name alone, with one number, or with a list of numbers. A braced
    // list of several values selects the last one.
    void Record(const char* pcName);
    void Record(const char* pcName, u32 uValue);
    void Record(const char* pcName, const std::vector<u32>& xValues);

    u32 m_uWidth;
    u32 m_uHeight;
    // Shared by textures, surfaces, buffers, declarations and shaders, so no two objects have the
    // same handle. It starts at 1 because 0 stands for no object.
    Tevra_D3DHandle m_uNextHandle = 1;
    // The bytes of each live vertex and index buffer, by handle. A map keeps its entries in place,
    // so creating another buffer does not disturb a locked pointer.
    std::map<Tevra_D3DHandle, std::vector<u8>> m_xBuffers;
    // Per texture: its larger side and the levels it holds.
    std::map<Tevra_D3DHandle, std::pair<u32, u32>> m_xTextureLevels;
    // Written by SetSamplerState for valid stages, and kept whole because the recorded line shows
    // only part of a sampler.
    Tevra_D3DSampler m_axSamplers[NUM_TEXTURE_STAGES] = {};
    // The buffer and the stride of the last SetStreamSource, from which the next indexed draw
    // works out what to copy. Zero means none was set.
    Tevra_D3DHandle m_uStream = 0;
    u32 m_uStride = 0;
};
