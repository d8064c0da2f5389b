// The PC resource file: any bytes, loaded as a chunk file whose RSCF resources of type 0 fill the renderers'
// stores on a device that keeps its buffers in memory (each exactly as large as asked for). Whatever loaded is
// then walked as a renderer draws it: every strip's indices read from its index buffer and every vertex they name
// read from its vertex buffer, every ground-cover tree from its root with its batches, polygons, styles and blades. Malformed data must be refused without a crash, a read or write out of bounds, a
// hang or a leak.

#include "FuzzSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_LittleEndian.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "PC/ChunkSystem/Tevra_Chunk_ResourceFile_PC.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Carpet/Tevra_GL_Carpet_Blades.h"
#include "PC/Carpet/Tevra_GL_Carpet_Game_Render.h"
#include "PC/Rendering/Tevra_EnvironmentGeometry.h"
#include "PC/Rendering/Tevra_PlatformRenderCharacter.h"
#include "PC/Rendering/Tevra_PlatformRenderObject.h"
#include "PC/Rendering/Tevra_Platform_RenderObjectHierarchy.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace
{
// A device that draws nothing; its buffers are plain memory of the size asked for.
class MemoryDevice final : public Tevra_Direct3D_Device
{
public:
    // Each buffer is a vector of the size asked for, keyed by its handle, with no padding, so a
    // read past a strip's data leaves the vector instead of landing in slack space. Vertex and
    // index buffers share the map.
    std::map<Tevra_D3DHandle, std::vector<u8>> xBuffers;

    // Gives null for handle 0, for a released buffer and for handles of textures or shaders, which
    // have no storage here. The pointer holds until ReleaseBuffer erases the entry; adding other
    // buffers does not move it.
    const std::vector<u8>* Find(Tevra_D3DHandle uBuffer) const
    {
        auto xFound = xBuffers.find(uBuffer);
        return xFound == xBuffers.end() ? nullptr : &xFound->second;
    }

    u32 GetBackBufferWidth() const override { return 64; }
    u32 GetBackBufferHeight() const override { return 64; }
    bool ResizeBackBuffer(u32, u32) override { return true; }
    bool BeginScene() override { return true; }
    bool EndScene() override { return true; }
    void Present() override {}
    void Clear(bool, bool, bool, u32, f32, u32) override {}
    void SetViewport(const Tevra_D3DViewport&) override {}
    void SetTransform(eTevra_D3DTransform, const Tevra_D3DMatrix&) override {}
    void SetFillMode(bool) override {}
    void SetDither(bool) override {}
    void SetZEnable(bool) override {}
    void SetZFunc(eTevra_D3DCompare) override {}
    void SetZWriteEnable(bool) override {}
    void SetAlphaBlendEnable(bool) override {}
    void SetBlendFactors(eTevra_D3DBlend, eTevra_D3DBlend) override {}
    void SetAlphaTestEnable(bool) override {}
    void SetAlphaRef(u32) override {}
    void SetAlphaFunc(eTevra_D3DCompare) override {}
    void SetLighting(bool) override {}
    void SetCullMode(eTevra_D3DCull) override {}
    void SetClipping(bool) override {}
    void SetSpecularEnable(bool) override {}
    void SetColourWriteEnable(bool) override {}
    void SetFogEnable(bool) override {}
    void SetFogColour(u32) override {}
    void SetStencil(bool, eTevra_D3DCompare, u32, eTevra_D3DStencilOp, eTevra_D3DStencilOp, eTevra_D3DStencilOp) override {}
    void SetTextureCombiner(u32) override {}
    void SetTextureFactor(u32) override {}
    void SetSamplerState(u32, const Tevra_D3DSampler&) override {}
    Tevra_D3DSampler GetSamplerState(u32) const override { return Tevra_D3DSampler{}; }
    // Textures, surfaces, shaders and declarations take their handles from the same counter as the
    // buffers, so a texture's handle passed as a buffer finds nothing in the map rather than
    // someone else's bytes.
    Tevra_D3DHandle CreateTexture(u32, u32, eTevra_D3DFormat, bool) override { return m_uNext++; }
    bool UpdateTexture(Tevra_D3DHandle, const u8*, u32) override { return true; }
    bool UpdateTextureLevel(Tevra_D3DHandle, u32, const u8*, u32) override { return true; }
    bool GenerateMipLevels(Tevra_D3DHandle) override { return true; }
    u32 GetTextureLevelCount(Tevra_D3DHandle) const override { return 1; }
    void SetTextureLOD(Tevra_D3DHandle, u32) override {}
    void ReleaseTexture(Tevra_D3DHandle) override {}
    void SetTexture(u32, Tevra_D3DHandle) override {}
    Tevra_D3DHandle CreateDepthStencilSurface(u32, u32, eTevra_D3DFormat) override { return m_uNext++; }
    void ReleaseDepthStencilSurface(Tevra_D3DHandle) override {}
    bool SetRenderTarget(Tevra_D3DHandle) override { return true; }
    bool SetDepthStencilSurface(Tevra_D3DHandle) override { return true; }
    Tevra_D3DHandle GetRenderTarget() const override { return 0; }
    Tevra_D3DHandle GetDepthStencilSurface() const override { return 0; }
    bool CreateDepthTexture(u32, u32, eTevra_D3DFormat, Tevra_D3DHandle& ruTexture, Tevra_D3DHandle& ruSurface) override
    {
        ruTexture = m_uNext++;
        ruSurface = m_uNext++;
        return true;
    }
    void SetDepthBias(f32, f32) override {}
    bool StretchBackBuffer(Tevra_D3DHandle) override { return true; }
    // There are no pixels to give, so the read reports failure and leaves the caller's memory
    // untouched.
    bool ReadPixels(u32, u32, u32, u32, u8*) override { return false; }
    Tevra_D3DHandle CreateVertexBuffer(u32 uBytes, bool) override { return Make(uBytes); }
    Tevra_D3DHandle CreateIndexBuffer(u32 uBytes, bool) override { return Make(uBytes); }
    void ReleaseBuffer(Tevra_D3DHandle uBuffer) override { xBuffers.erase(uBuffer); }
    // Hands out the storage itself, not a copy: what a loader writes is what the walks below read,
    // and UnlockBuffer has nothing to do. An unknown handle gives null.
    u8* LockBuffer(Tevra_D3DHandle uBuffer, bool) override
    {
        auto xFound = xBuffers.find(uBuffer);
        return xFound == xBuffers.end() ? nullptr : xFound->second.data();
    }
    void UnlockBuffer(Tevra_D3DHandle) override {}
    void SetStreamSource(Tevra_D3DHandle, u32) override {}
    void SetIndices(Tevra_D3DHandle) override {}
    void DrawIndexedPrimitive(eTevra_D3DPrimitive, s32, u32, u32, u32, u32) override {}
    void DrawPrimitive(eTevra_D3DPrimitive, u32, u32) override {}
    void DrawPrimitiveUP(eTevra_D3DPrimitive, u32, const void*, u32) override {}
    Tevra_D3DHandle CreateVertexDeclaration(const Tevra_D3DVertexElement*) override { return m_uNext++; }
    void ReleaseVertexDeclaration(Tevra_D3DHandle) override {}
    void SetVertexDeclaration(Tevra_D3DHandle) override {}
    void SetFVF(u32) override {}
    Tevra_D3DHandle CreateVertexShader(const char*, char*, u32) override { return m_uNext++; }
    Tevra_D3DHandle CreatePixelShader(const char*, char*, u32) override { return m_uNext++; }
    void ReleaseVertexShader(Tevra_D3DHandle) override {}
    void ReleasePixelShader(Tevra_D3DHandle) override {}
    void SetVertexShader(Tevra_D3DHandle) override {}
    void SetPixelShader(Tevra_D3DHandle) override {}
    void SetVertexShaderConstantF(u32, const f32*, u32) override {}
    void SetPixelShaderConstantF(u32, const f32*, u32) override {}
    void SetSoftwareVertexProcessing(bool) override {}

private:
    // Stores the buffer under the current counter value and only then advances it, so the key and
    // the returned handle are the same.
    Tevra_D3DHandle Make(u32 uBytes)
    {
        // A buffer of no bytes gets handle 0, which the map never holds; Find then returns null
        // and the walks skip the strip.
        if (uBytes == 0)
            return 0;
        // The bytes start as zero, so an index the loader left unwritten names vertex 0.
        xBuffers[m_uNext].assign(uBytes, 0);
        return m_uNext++;
    }
    // Starts at 1 to keep 0 free for "no buffer". It is not reset between inputs, so a handle kept
    // from an earlier input does not match a new buffer.
    Tevra_D3DHandle m_uNext = 1;
};

// Set once in LLVMFuzzerInitialize, before any walk; the walks use it without a null check.
MemoryDevice* s_pxDevice = nullptr;
// Volatile, so the compiler has to keep the reads whose values are added here; nothing uses the
// sum.
volatile u32 s_uSink = 0;

// Reads the indices a strip draws from its index buffer and the last byte of every vertex they name.
void WalkStrip(Tevra_D3DHandle uVertexBuffer, u32 uVertexBytes, Tevra_D3DHandle uIndexBuffer, u32 uStart,
               u32 uTriangles)
{
    const std::vector<u8>* pxVertices = s_pxDevice->Find(uVertexBuffer);
    const std::vector<u8>* pxIndices = s_pxDevice->Find(uIndexBuffer);
    // The test for no triangles matters because the loop below would still read two indices for an
    // empty strip.
    if (!pxVertices || !pxIndices || uTriangles == 0)
        return;
    // A strip of n triangles draws n + 2 indices: 4 triangles read 6.
    for (u32 uIndex = 0; uIndex < uTriangles + 2; ++uIndex)
    {
        // Indices are 16-bit and uStart counts indices, not bytes: start 10 with uIndex 3 reads
        // bytes 26 and 27.
        const u32 uVertex = Tevra_ReadLE16(pxIndices->data() + (uStart + uIndex) * 2);
        // Reading the last byte is enough to show that the whole vertex fits: with 32-byte
        // vertices, vertex 2 covers bytes 64 to 95 and byte 95 is read.
        s_uSink = s_uSink + pxVertices->data()[(uVertex + 1) * uVertexBytes - 1];
    }
}

// Every node of a ground-cover tree from its root, with the polygons of its batch and their vertices.
void WalkCarpet(const CGRMesh& rxMesh, const CGRRTreeNode* pxNode, u32 uDepth)
{
    // Siblings are followed by the loop and children by recursion. uDepth grows on both, so a ring
    // of siblings ends at the limit instead of running for ever.
    for (; pxNode && uDepth < 100000; pxNode = pxNode->m_pxNextSibling, ++uDepth)
    {
        // A negative batch marks a node without one; its children are still walked.
        if (pxNode->m_iBatch >= 0)
        {
            // The batch, polygon, style and vertex numbers are used as they were loaded, with no
            // range check here. The loader has to have refused bad ones, and one that got through
            // shows as a bad read.
            const CGRBatch& rxBatch = rxMesh.m_pxBatches[pxNode->m_iBatch];
            for (u32 u = 0; u < rxBatch.m_uPolygonCount; ++u)
            {
                const CGRPolygon& rxPolygon = rxMesh.m_pxPolygons[rxBatch.m_uFirstPolygon + u];
                const CGRPolygonStyle& rxStyles = rxMesh.m_pxPolygonStyles[rxPolygon.m_uPolygonStyle];
                // The float's bits are added rather than its value, since converting a NaN or an
                // out-of-range float to u32 is undefined.
                for (u32 uStyle : rxStyles.m_auStyles)
                    s_uSink = s_uSink + std::bit_cast<u32>(rxMesh.m_pxStyles[uStyle].m_afValues[0]);
                for (u32 uVertex : rxPolygon.m_auVertices)
                    s_uSink = s_uSink + std::bit_cast<u32>(rxMesh.m_pxVertices[uVertex].m_fDensity);
            }
            // Its blades, into a range that may be too small for them: never written past.
            CGRBladeVertex axBlades[256];
            // The last argument is the room in axBlades, counted in vertices; it has to match the
            // array's size.
            const u32 uWritten = Tevra_Carpet_Blades::FillBatch(rxMesh, rxBatch, axBlades, 256);
            // Two bounds are checked: a batch needing 400 vertices may write at most 256, and one
            // needing 90 at most 90.
            FuzzSupport::Check(uWritten <= 256 && uWritten <= Tevra_Carpet_Blades::GetBatchVertexNeed(rxMesh, rxBatch));
        }
        WalkCarpet(rxMesh, pxNode->m_pxFirstChild, uDepth + 1);
    }
}

void WalkModels(const u8* pucData, size_t uSize)
{
    // Keys the input may have used: its own words.
    for (size_t u = 0; u + 4 <= uSize && u < 4096; u += 4)
    {
        // Only words at multiples of four within the first 4096 bytes are tried, at most 1024
        // keys, and a tail shorter than a word is left out: 10 bytes give the words at 0 and 4.
        const u32 uKey = Tevra_ReadLE32(pucData + u);
        for (const Tevra_CharacterStrip* pxStrip = Tevra_PlatformRenderCharacter::Find(uKey); pxStrip;
             pxStrip = pxStrip->m_pxNext)
        {
            // The strips of a character share the vertex buffer of the first one in the chain;
            // only the index buffer is each strip's own.
            const Tevra_CharacterStrip* pxFirst = Tevra_PlatformRenderCharacter::Find(uKey);
            WalkStrip(pxFirst->m_uVertexBuffer, Tevra_PlatformRenderCharacter::VERTEX_BYTES, pxStrip->m_uIndexBuffer,
                      0, pxStrip->m_uNumberOfTriangles);
        }
        // Unlike a character's strips, each level of detail brings its own vertex buffer.
        for (const Tevra_ObjectLOD* pxLOD = Tevra_PlatformRenderObject::Find(uKey); pxLOD; pxLOD = pxLOD->m_pxNextLOD)
            WalkStrip(pxLOD->m_uVertexBuffer, Tevra_PlatformRenderObject::VERTEX_BYTES, pxLOD->m_uIndexBuffer, 0,
                      pxLOD->m_uNumberOfTriangles);
    }
    // These names are looked up by hash whatever the input's words are, and hierarchies are looked
    // up only here.
    for (const char* pcName : {"soldier", "truck"})
    {
        const u32 uKey = Tevra_HashName(pcName);
        for (const Tevra_CharacterStrip* pxStrip = Tevra_PlatformRenderCharacter::Find(uKey); pxStrip;
             pxStrip = pxStrip->m_pxNext)
            WalkStrip(Tevra_PlatformRenderCharacter::Find(uKey)->m_uVertexBuffer,
                      Tevra_PlatformRenderCharacter::VERTEX_BYTES, pxStrip->m_uIndexBuffer, 0,
                      pxStrip->m_uNumberOfTriangles);
        // All strips of a hierarchy share one pair of buffers, so each passes its own start in the
        // index buffer where the other models pass 0.
        if (const Tevra_HierarchyRenderData* pxData = Tevra_Platform_RenderObjectHierarchy::Find(uKey))
            for (u32 u = 0; u < pxData->m_uNumberOfStrips; ++u)
                WalkStrip(pxData->m_uVertexBuffer, Tevra_Platform_RenderObjectHierarchy::VERTEX_BYTES,
                          pxData->m_uIndexBuffer, pxData->m_pxStrips[u].m_uStartVertexIndex,
                          pxData->m_pxStrips[u].m_uNumberOfTriangles);
    }
    for (u32 u = 0; u < Tevra_Direct3D_Carpet_Game_Render::s_uMeshesCount; ++u)
    {
        const CGRMesh& rxMesh = Tevra_Direct3D_Carpet_Game_Render::s_pxMeshes[u];
        // The first node is the root, so a mesh without nodes has nothing to start from.
        if (rxMesh.m_uNodeCount)
            WalkCarpet(rxMesh, rxMesh.m_pxNodes, 0);
    }
}

// Reads what a draw of each strip reads, so that a strip beyond its buffers shows as an out-of-bounds read.
void WalkStore(const Tevra_EnvironmentGeometry& rxStore)
{
    for (u32 uMesh = 0; uMesh < rxStore.GetNumberOfMeshes(); ++uMesh)
    {
        const Tevra_EnvironmentMesh& rxMesh = rxStore.GetMesh(uMesh);
        for (u32 u = 0; u < rxMesh.m_uNumberOfStrips; ++u)
        {
            // A mesh names a run in the store's one list of strips: first strip 7 with u 2 is
            // strip 9.
            const Tevra_EnvironmentStrip& rxStrip = rxStore.GetStrip(rxMesh.m_uFirstStrip + u);
            const Tevra_EnvironmentBuffer& rxBuffer = rxStore.GetBuffer(rxStrip.m_uBufferIndex);
            const std::vector<u8>* pxVertices = s_pxDevice->Find(rxBuffer.m_uVertexBuffer);
            const std::vector<u8>* pxIndices = s_pxDevice->Find(rxBuffer.m_uIndexBuffer);
            // Skips this strip only; the mesh's later strips may use other buffers.
            if (!pxVertices || !pxIndices || rxStrip.m_uNumberOfTriangles == 0)
                continue;
            for (u32 uIndex = 0; uIndex < rxStrip.m_uNumberOfTriangles + 2; ++uIndex)
            {
                const u32 uVertex = Tevra_ReadLE16(pxIndices->data() + (rxStrip.m_uStartIndex + uIndex) * 2);
                // The vertex size is asked of the store, as this walk serves both the high-end and
                // the standard one.
                s_uSink = s_uSink + pxVertices->data()[(uVertex + 1) * rxStore.GetVertexBytes() - 1];
            }
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_FileAccess::Initialise();
    Tevra_Chunk_ResourceFile_PC::Initialise();
    Tevra_Chunk_ResourceFile_PC::SoundHooks xHooks;
    // Takes even sound IDs and refuses odd ones, so an input can reach both outcomes of adding a
    // sound.
    xHooks.pfnAdd = [](u32 uSoundID, u32, u32) { return (uSoundID & 1) == 0; };
    Tevra_Chunk_ResourceFile_PC::SetSoundHooks(xHooks);
    // Static, because the renderer and s_pxDevice go on using the device after this function
    // returns.
    static MemoryDevice s_xDevice;
    s_pxDevice = &s_xDevice;
    Tevra_Direct3D::CreateDeviceOn(s_pxDevice);
    // From here on an assertion is a finding: every reader this target reaches refuses bad bytes with a report.
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    // Inputs above 256 KiB are passed over, as is one that could not be written to the scratch
    // file.
    if (uSize > 0x40000 || !FuzzSupport::WriteScratch(pucData, uSize))
        return 0;
    // Both renderers' stores are reached: the high-end one on even sizes.
    Tevra_Render::SetHighEndEnvironment((uSize & 1) == 0);
    // The walks follow whatever the outcome of the load, so what a partly refused file left in the
    // stores is read too.
    Tevra_Chunk_Loaders::LoadFile(FuzzSupport::ScratchPath().c_str());
    WalkStore(Tevra_EnvironmentGeometry::HighEnd());
    WalkStore(Tevra_EnvironmentGeometry::Standard());
    WalkModels(pucData, uSize);
    // Has to come after the walks, which follow pointers into the loaded data. The device outlives
    // the input, so a buffer not released by now would stay in its map during later ones.
    Tevra_Chunk_ResourceFile_PC::FreeLevelData();
    return 0;
}
