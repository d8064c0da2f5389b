/*
 * Turns device calls into lines of text, and keeps just enough state to answer the caller as a
 * device would. Each recording method builds a line from its name and numbers through Record, and
 * Count and Matching search those lines. Handles come from one rising counter; buffers have real
 * memory that LockBuffer hands out and DrawIndexedPrimitive copies from, while textures are only a
 * size and a level count. A draw takes its vertices from the buffer and stride last given to
 * SetStreamSource.
 */
#include "Support/RecordingDevice.h"

#include <bit>
#include <cmath>

size_t RecordingDevice::Count(const std::string& xStart) const
{
    return Matching(xStart).size();
}

std::vector<std::string> RecordingDevice::Matching(const std::string& xStart) const
{
    // The text must end where a word of the line ends: "SetTexture" finds "SetTexture 0 5" but not
    // "SetTextureLOD 5 1", and "ReleaseTexture 1" does not find "ReleaseTexture 12". A text that
    // itself ends in a space is taken as a plain prefix. The text must not be empty, as its last
    // character is read.
    std::vector<std::string> xFound;
    for (const std::string& rxCall : xCalls)
        if (rxCall.compare(0, xStart.size(), xStart) == 0 &&
            (rxCall.size() == xStart.size() || rxCall[xStart.size()] == ' ' || xStart.back() == ' '))
            xFound.push_back(rxCall);
    return xFound;
}

void RecordingDevice::Record(const char* pcName)
{
    xCalls.emplace_back(pcName);
}

void RecordingDevice::Record(const char* pcName, u32 uValue)
{
    xCalls.push_back(std::string(pcName) + " " + std::to_string(uValue));
}

void RecordingDevice::Record(const char* pcName, const std::vector<u32>& xValues)
{
    std::string xLine(pcName);
    // The values follow in decimal, each after one space, so a test can spell out the whole line
    // it expects.
    for (u32 uValue : xValues)
        xLine.append(" ").append(std::to_string(uValue));
    xCalls.push_back(xLine);
}

bool RecordingDevice::ResizeBackBuffer(u32 uWidth, u32 uHeight)
{
    // Recorded before the check, so a refused resize shows in the calls too; the size then stays
    // as it was.
    Record("ResizeBackBuffer", {uWidth, uHeight});
    if (bRefuseResize || uWidth == 0 || uHeight == 0)
        return false;
    m_uWidth = uWidth;
    m_uHeight = uHeight;
    return true;
}

void RecordingDevice::Clear(bool bColour, bool bDepth, bool bStencil, u32 uColour, f32, u32 uStencil)
{
    // Flags become 0 or 1 and the colour a decimal number: an opaque black clear of colour and
    // depth reads "Clear 1 1 0 4278190080 0". The depth value is left out.
    Record("Clear", {bColour, bDepth, bStencil, uColour, uStencil});
}

void RecordingDevice::SetViewport(const Tevra_D3DViewport& xViewport)
{
    Record("SetViewport", {xViewport.uX, xViewport.uY, xViewport.uWidth, xViewport.uHeight});
}

void RecordingDevice::SetTransform(eTevra_D3DTransform eWhich, const Tevra_D3DMatrix& xMatrix)
{
    // The line tells only which transform was set; the matrix is kept here for tests to read. The
    // kind is the index, so it must be below 3.
    axTransforms[static_cast<u32>(eWhich)] = xMatrix;
    Record("SetTransform", static_cast<u32>(eWhich));
}

void RecordingDevice::SetBlendFactors(eTevra_D3DBlend eSource, eTevra_D3DBlend eDestination)
{
    Record("SetBlendFactors", {static_cast<u32>(eSource), static_cast<u32>(eDestination)});
}

void RecordingDevice::SetSamplerState(u32 uStage, const Tevra_D3DSampler& xSampler)
{
    // A stage out of range is recorded but not stored. The line holds four of the sampler's
    // settings; GetSamplerState returns the whole of it.
    if (uStage < NUM_TEXTURE_STAGES)
        m_axSamplers[uStage] = xSampler;
    Record("SetSamplerState", {uStage, static_cast<u32>(xSampler.eMinify), static_cast<u32>(xSampler.eMip),
                               static_cast<u32>(xSampler.eAddressU), xSampler.uMaxAnisotropy});
}

void RecordingDevice::SetStencil(bool bOn, eTevra_D3DCompare eFunction, u32 uReference, eTevra_D3DStencilOp eFail,
                                 eTevra_D3DStencilOp eDepthFail, eTevra_D3DStencilOp ePass)
{
    Record("SetStencil", {bOn, static_cast<u32>(eFunction), uReference, static_cast<u32>(eFail),
                          static_cast<u32>(eDepthFail), static_cast<u32>(ePass)});
}

Tevra_D3DHandle RecordingDevice::CreateTexture(u32 uWidth, u32 uHeight, eTevra_D3DFormat, bool bRenderTarget)
{
    // The new handle comes first in the line, so a test can match it with later calls on the
    // texture.
    const Tevra_D3DHandle uHandle = m_uNextHandle++;
    Record("CreateTexture", {uHandle, uWidth, uHeight, bRenderTarget});
    // A new texture counts one level. The larger side is kept for GenerateMipLevels, which works
    // out the full chain from it.
    m_xTextureLevels[uHandle] = {uWidth > uHeight ? uWidth : uHeight, 1};
    return uHandle;
}

bool RecordingDevice::UpdateTextureLevel(Tevra_D3DHandle uTexture, u32 uLevel, const u8*, u32)
{
    Record("UpdateTextureLevel", {uTexture, uLevel});
    // The count follows the last level written, so a chain is uploaded from level 0 upwards.
    m_xTextureLevels[uTexture].second = uLevel + 1;
    return true;
}

bool RecordingDevice::GenerateMipLevels(Tevra_D3DHandle uTexture)
{
    Record("GenerateMipLevels", uTexture);
    auto& rxLevels = m_xTextureLevels[uTexture];
    // The bit width of the larger side is the length of the chain down to one texel: 256 gives 9,
    // 64 gives 7.
    rxLevels.second = static_cast<u32>(std::bit_width(rxLevels.first));
    return true;
}

u32 RecordingDevice::GetTextureLevelCount(Tevra_D3DHandle uTexture) const
{
    auto xFound = m_xTextureLevels.find(uTexture);
    // Zero for a handle that has no entry, which includes those made by CreateDepthTexture.
    return xFound == m_xTextureLevels.end() ? 0 : xFound->second.second;
}

void RecordingDevice::SetTexture(u32 uStage, Tevra_D3DHandle uTexture)
{
    Record("SetTexture", {uStage, uTexture});
}

Tevra_D3DHandle RecordingDevice::CreateDepthStencilSurface(u32 uWidth, u32 uHeight, eTevra_D3DFormat)
{
    const Tevra_D3DHandle uHandle = m_uNextHandle++;
    Record("CreateDepthStencilSurface", {uHandle, uWidth, uHeight});
    return uHandle;
}

bool RecordingDevice::CreateDepthTexture(u32 uWidth, u32 uHeight, eTevra_D3DFormat, Tevra_D3DHandle& ruTexture,
                                         Tevra_D3DHandle& ruSurface)
{
    // The texture and its surface get two handles in a row, texture first.
    ruTexture = m_uNextHandle++;
    ruSurface = m_uNextHandle++;
    Record("CreateDepthTexture", {ruTexture, ruSurface, uWidth, uHeight});
    return true;
}

// The bias in millionths of the depth range, the slope scale in thousandths (both signed).
void RecordingDevice::SetDepthBias(f32 fBias, f32 fSlopeScale)
{
    // Negative values appear wrapped to 32 bits: a bias of -0.00002 becomes -20 and is recorded as
    // 4294967276. A slope scale of 1.5 is recorded as 1500.
    Record("SetDepthBias", {static_cast<u32>(static_cast<s32>(std::lround(fBias * 1.0e6f))),
                            static_cast<u32>(static_cast<s32>(std::lround(fSlopeScale * 1.0e3f)))});
}

Tevra_D3DHandle RecordingDevice::CreateVertexBuffer(u32 uBytes, bool)
{
    const Tevra_D3DHandle uHandle = m_uNextHandle++;
    // Zero-filled, so vertices the caller has not written compare the same in each run. Index
    // buffers share this map.
    m_xBuffers[uHandle].assign(uBytes, 0);
    Record("CreateVertexBuffer", {uHandle, uBytes});
    return uHandle;
}

Tevra_D3DHandle RecordingDevice::CreateIndexBuffer(u32 uBytes, bool)
{
    const Tevra_D3DHandle uHandle = m_uNextHandle++;
    m_xBuffers[uHandle].assign(uBytes, 0);
    Record("CreateIndexBuffer", {uHandle, uBytes});
    return uHandle;
}

void RecordingDevice::ReleaseBuffer(Tevra_D3DHandle uBuffer)
{
    // Frees the memory, so a pointer from LockBuffer ends here.
    m_xBuffers.erase(uBuffer);
    Record("ReleaseBuffer", uBuffer);
}

u8* RecordingDevice::LockBuffer(Tevra_D3DHandle uBuffer, bool)
{
    Record("LockBuffer", uBuffer);
    // The caller writes straight into the stored bytes, so they count at once, without waiting for
    // UnlockBuffer. An unknown handle gives null.
    auto xFound = m_xBuffers.find(uBuffer);
    return xFound == m_xBuffers.end() ? nullptr : xFound->second.data();
}

void RecordingDevice::SetStreamSource(Tevra_D3DHandle uBuffer, u32 uStride)
{
    m_uStream = uBuffer;
    m_uStride = uStride;
    Record("SetStreamSource", {uBuffer, uStride});
}

void RecordingDevice::DrawIndexedPrimitive(eTevra_D3DPrimitive ePrimitive, s32 iBaseVertex, u32 uMinIndex,
                                           u32 uNumVertices, u32 uStartIndex, u32 uPrimitiveCount)
{
    Record("DrawIndexedPrimitive", {static_cast<u32>(ePrimitive), static_cast<u32>(iBaseVertex), uMinIndex,
                                    uNumVertices, uStartIndex, uPrimitiveCount});
    const std::vector<u8>& rxBuffer = m_xBuffers[m_uStream];
    // Cut to the buffer's size: 4 vertices of 24 bytes need 96, but a buffer of 64 yields 64.
    // Without a stream the copy is empty, yet still added, so the entries stay in step with the
    // indexed draws.
    const size_t uBytes = std::min<size_t>(rxBuffer.size(), static_cast<size_t>(uNumVertices) * m_uStride);
    xDrawnVertices.emplace_back(rxBuffer.begin(), rxBuffer.begin() + static_cast<std::ptrdiff_t>(uBytes));
}

void RecordingDevice::DrawPrimitiveUP(eTevra_D3DPrimitive ePrimitive, u32 uPrimitiveCount, const void*, u32 uStride)
{
    // The vertices belong to the caller and are not copied; xDrawnVertices holds indexed draws
    // only.
    Record("DrawPrimitiveUP", {static_cast<u32>(ePrimitive), uPrimitiveCount, uStride});
}

Tevra_D3DHandle RecordingDevice::CreateVertexDeclaration(const Tevra_D3DVertexElement*)
{
    const Tevra_D3DHandle uHandle = m_uNextHandle++;
    Record("CreateVertexDeclaration", uHandle);
    return uHandle;
}

Tevra_D3DHandle RecordingDevice::CreateVertexShader(const char* pcSource, char*, u32)
{
    // A null source stands for a failed creation: the handle is 0 and no number is used up. The
    // source is not compiled and the error buffer is left alone.
    const Tevra_D3DHandle uHandle = pcSource ? m_uNextHandle++ : 0;
    Record("CreateVertexShader", uHandle);
    return uHandle;
}

Tevra_D3DHandle RecordingDevice::CreatePixelShader(const char* pcSource, char*, u32)
{
    const Tevra_D3DHandle uHandle = pcSource ? m_uNextHandle++ : 0;
    Record("CreatePixelShader", uHandle);
    return uHandle;
}

void RecordingDevice::SetVertexShaderConstantF(u32 uStart, const f32*, u32 uCount)
{
    // Only the range of registers is recorded, not the values.
    Record("SetVertexShaderConstantF", {uStart, uCount});
}

void RecordingDevice::SetPixelShaderConstantF(u32 uStart, const f32*, u32 uCount)
{
    Record("SetPixelShaderConstantF", {uStart, uCount});
}
