// The tree renderer's device side: the three shared buffer sets laid out and filled from the types and sets, the
// passes' constants and states, and the batch and imposter draws.
//
// Trunks and leaves are stored as N copies of each level's mesh, copy c with c in its colour's alpha byte and its
// indices c x (vertices of one copy) + i, so that one draw of N copies lets each read its own instance's
// registers. Copies are drawn from the level's first vertex (the base vertex), so their indices stay below 65,536
// unless one copy alone passes that: such a set's indices are 32-bit. Imposters are one quad per instance with
// the instance's lighting in its vertices; their indices count from the buffer's start and are 32-bit once the
// buffer passes 65,536 vertices.

#include "PC/Botanical/Tevra_Direct3D_Botanicals_Game_Render_Manager.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_LittleEndian.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_Fog.h"
#include "PC/Botanical/Tevra_Botanical_FrameConstants.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_Render_States.h"

#include <bit>
#include <initializer_list>
#include <cstring>

namespace
{
using Manager = Tevra_Direct3D_Botanicals_Game_Render_Manager;
using Tevra_Botanical_FrameConstants::SetVector;
// Vertices 0 to 65,535 fit a 16-bit index, so the checks use "greater than": exactly 65,536
// vertices still take 16-bit indices.
constexpr u32 SIXTEEN_BIT_VERTICES = 65536;
// c0-c3 hold view x projection, c4-c6 the camera axes, c7 the fog maximum with three fixed values,
// and c8 the fog plane.
constexpr u32 FRAME_REGISTERS = 9;
constexpr u32 IMPOSTER_REGISTERS = 14; // c12-c25
constexpr u32 CORNER_WORDS[4] = {0x00000000u, 0x01FF0000u, 0x02FFFF00u, 0x0300FF00u};

// Calls fnList once per level list of the tree type. The flag is true for leaves, which live in a
// buffer set of their own with a different vertex size; both trunk lists share the geometry set.
template <class Function> void ForEachLevelList(Tevra_Botanical_TreeType& rxTree, Function fnList)
{
    fnList(rxTree.m_xGeometryA, false);
    fnList(rxTree.m_xGeometryB, false);
    fnList(rxTree.m_xLeaves, true);
}

// Unlocks whatever is still locked, releases both buffers and returns the record to its defaults.
// Safe to call on a set that was never created or only half created, since each handle and pointer
// is tested first.
void ReleaseSet(Manager::BufferSet& rxSet)
{
    Tevra_Direct3D_Device* const pxDevice = Tevra_Direct3D::D3DDevice;
    if (pxDevice)
    {
        if (rxSet.m_pxArrayVertex)
        {
            TEVRA_ASSERT(rxSet.m_pxVertexBuffer, "The VB needs unlocking but the VB is not allocated!");
            pxDevice->UnlockBuffer(rxSet.m_pxVertexBuffer);
        }
        if (rxSet.m_pxArrayIndex)
        {
            TEVRA_ASSERT(rxSet.m_pxIndexBuffer, "The IB needs unlocking but the IB is not allocated!");
            pxDevice->UnlockBuffer(rxSet.m_pxIndexBuffer);
        }
        for (Tevra_D3DHandle uBuffer : {rxSet.m_pxVertexBuffer, rxSet.m_pxIndexBuffer})
            if (uBuffer)
                pxDevice->ReleaseBuffer(uBuffer);
    }
    // The vertex size describes the set's format and not its contents, so it outlives the reset;
    // the running sizes and the 32-bit flag go back to their defaults.
    const u32 uVertexBytes = rxSet.m_uVertexBytes;
    rxSet = Manager::BufferSet();
    rxSet.m_uVertexBytes = uVertexBytes;
}

// Makes the two buffers at the sizes the layout added up and leaves them locked for filling.
// m_uVBSize counts vertices and m_uIBSize counts indices, hence the multiplications to bytes. On
// an empty set, a missing device or a failed creation the array pointers stay null, which is what
// the fill methods test before writing.
void CreateAndLock(Manager::BufferSet& rxSet)
{
    Tevra_Direct3D_Device* const pxDevice = Tevra_Direct3D::D3DDevice;
    if (!pxDevice || rxSet.m_uVBSize == 0 || rxSet.m_uIBSize == 0)
        return;
    rxSet.m_pxVertexBuffer = pxDevice->CreateVertexBuffer(rxSet.m_uVBSize * rxSet.m_uVertexBytes, false);
    rxSet.m_pxIndexBuffer = rxSet.m_b32BitIndices ? pxDevice->CreateIndexBuffer32(rxSet.m_uIBSize * 4, false)
                                                  : pxDevice->CreateIndexBuffer(rxSet.m_uIBSize * 2, false);
    if (!TEVRA_VERIFY(rxSet.m_pxVertexBuffer && rxSet.m_pxIndexBuffer, "The tree buffers could not be made."))
    {
        // One buffer may exist without the other here; releasing the set drops it, so a set has
        // both buffers or neither.
        ReleaseSet(rxSet);
        return;
    }
    rxSet.m_pxArrayVertex = pxDevice->LockBuffer(rxSet.m_pxVertexBuffer, false);
    rxSet.m_pxArrayIndex = pxDevice->LockBuffer(rxSet.m_pxIndexBuffer, false);
}

void Unlock(Manager::BufferSet& rxSet)
{
    Tevra_Direct3D_Device* const pxDevice = Tevra_Direct3D::D3DDevice;
    if (pxDevice && rxSet.m_pxArrayVertex)
        pxDevice->UnlockBuffer(rxSet.m_pxVertexBuffer);
    if (pxDevice && rxSet.m_pxArrayIndex)
        pxDevice->UnlockBuffer(rxSet.m_pxIndexBuffer);
    // Null pointers mark the set as unlocked, so a later ReleaseSet does not unlock it a second
    // time.
    rxSet.m_pxArrayVertex = nullptr;
    rxSet.m_pxArrayIndex = nullptr;
}

// uAt is a position counted in indices from the start of the buffer, not in bytes. The width must
// match the one CreateAndLock used, so the 32-bit flag may not change between creating the buffers
// and filling them.
void WriteIndex(Manager::BufferSet& rxSet, u32 uAt, u32 uIndex)
{
    if (!TEVRA_VERIFY(uAt < rxSet.m_uIBSize, "IB Index Pointer out of range"))
        return;
    if (rxSet.m_b32BitIndices)
        Tevra_WriteLE32(rxSet.m_pxArrayIndex + uAt * 4, uIndex);
    else
        Tevra_WriteLE16(rxSet.m_pxArrayIndex + uAt * 2, static_cast<u16>(uIndex));
}

// Writes the float's bit pattern and moves the caller's pointer on by 4, so consecutive calls lay
// out consecutive vertex fields.
void WriteF32(u8*& rpucOut, f32 fValue)
{
    Tevra_WriteLE32(rpucOut, std::bit_cast<u32>(fValue));
    rpucOut += 4;
}

// Fixed filtering for the tree passes, independent of the user's options; RestoreStates brings the
// user's filtering back.
Tevra_D3DSampler WrapSampler()
{
    return Tevra_D3DSampler{eTevra_D3DFilter::Linear, eTevra_D3DFilter::Linear, eTevra_D3DFilter::Linear,
                            eTevra_D3DAddress::Wrap, eTevra_D3DAddress::Wrap, 1};
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D_Botanicals_Game_Render_Manager::LayoutLevel(Tevra_Botanical_Geometry& rxLevel, BufferSet& rxSet,
                                                                u32 uLimit)
{
    // Reserves a level's stretch of the shared buffers. The set's sizes serve as running totals:
    // the level starts where the total stands, then the total grows by all its copies. With 1,000
    // vertices already laid out, a level of 300 vertices, 900 indices and 10 copies starts at
    // vertex 1,000 and moves the totals on by 3,000 vertices and 9,000 indices.
    rxLevel.m_uVBSize = rxLevel.m_uSourceVertexCount;
    rxLevel.m_uIBSize = rxLevel.m_xSourceIndices.Size();
    rxLevel.m_uPrimitiveCount = rxLevel.m_uIBSize / 3;
    TEVRA_ASSERT(rxLevel.m_uPrimitiveCount * 3 == rxLevel.m_uIBSize,
                 "Index Buffer Size is not multiple of 3. This might not be in Triangle List Format!");
    if (rxLevel.m_uPrimitiveCount == 0 || rxLevel.m_uVBSize == 0)
    {
        // A primitive count of 0 is the mark of an empty level: FillLevel and SetupLevelPass both
        // test it. It is forced here because a level with indices but no vertices would otherwise
        // have a count above 0.
        rxLevel.m_uPrimitiveCount = 0;
        rxLevel.m_uBufferInstances = 0;
        return;
    }
    const u32 uConstants = Tevra_Direct3D_Caps::GetNumberOfVertexShaderConstants();
    TEVRA_ASSERT(VS_CONSTANT_INSTANCE0 < uConstants, "There does notseem to be enought VertexShader Constants!");
    // The number of copies is also the most instances one DrawBatch call can draw. It is worked
    // out from the mesh size, the shader constants available and the tree type's own limit.
    rxLevel.m_uBufferInstances =
        Tevra_Botanical_Layout::GetBufferInstances(rxLevel.m_uVBSize, rxLevel.m_uIBSize, uConstants, uLimit);
    rxLevel.m_uVBStart = rxSet.m_uVBSize;
    rxLevel.m_uIBStart = rxSet.m_uIBSize;
    rxSet.m_uVBSize += rxLevel.m_uBufferInstances * rxLevel.m_uVBSize;
    rxSet.m_uIBSize += rxLevel.m_uBufferInstances * rxLevel.m_uIBSize;
    // Only this level's own span counts, because the base vertex is added at draw time. One level
    // above the limit turns the whole set to 32 bits, as all its levels share one index buffer.
    if (rxLevel.m_uBufferInstances * rxLevel.m_uVBSize > SIXTEEN_BIT_VERTICES)
        rxSet.m_b32BitIndices = true;
}

void Tevra_Direct3D_Botanicals_Game_Render_Manager::LayoutImposters(Tevra_Botanical_InstanceSet& rxSet,
                                                                    BufferSet& rxBuffers)
{
    // These hold because ReleaseBuffers zeroes the fields before each layout. A set that has
    // instances must be laid out once per build, or its first range would be lost.
    TEVRA_ASSERT(0 == rxSet.m_uImposterVBStart && 0 == rxSet.m_uImposterVBSize, "VB Start already setup!");
    TEVRA_ASSERT(0 == rxSet.m_uImposterIBStart && 0 == rxSet.m_uImposterIBSize, "IB Start already setup!");
    const u32 uCount = rxSet.m_xInstances.Size();
    rxSet.m_uImposterVBStart = rxBuffers.m_uVBSize;
    rxSet.m_uImposterVBSize = 4 * uCount;
    rxSet.m_uImposterIBStart = rxBuffers.m_uIBSize;
    rxSet.m_uImposterIBSize = 6 * uCount;
    rxBuffers.m_uVBSize += rxSet.m_uImposterVBSize;
    rxBuffers.m_uIBSize += rxSet.m_uImposterIBSize;
    // The running total is tested here, not the set's own size, because imposter indices count
    // from the buffer's start. Sets laid out earlier are not affected by a late switch to 32 bits,
    // since no index has been written yet.
    if (rxBuffers.m_uVBSize > SIXTEEN_BIT_VERTICES)
        rxBuffers.m_b32BitIndices = true;
}

// Two triangles sharing the edge between corners 1 and 2. A first vertex of 8 gives 8, 9, 10 and
// 9, 10, 11. The two wind in opposite directions, so culling by winding would drop one half of the
// quad.
void Tevra_Direct3D_Botanicals_Game_Render_Manager::WriteImposterIndices(u32 uFirstVertex, u32* puOut)
{
    const u32 auPattern[6] = {0, 1, 2, 1, 2, 3};
    for (u32 u = 0; u < 6; ++u)
        puOut[u] = uFirstVertex + auPattern[u];
}

// ---------------------------------------------------------------------------------------------------------------
// BuildBuffers: released, laid out, made, filled. Without a device the layout is still made (nothing is drawn).
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D_Botanicals_Game_Render_Manager::BuildBuffers(bool bOnDevice)
{
    // Must come first: the layout adds to the sets' sizes and asserts that the imposter ranges are
    // zero, so leftovers from an earlier build would shift every start.
    ReleaseBuffers();
    m_xD3DBuffer3DGeomtery.m_uVertexBytes = Tevra_Botanical_Geometry::GEOMETRY_VERTEX_BYTES;
    m_xD3DBuffer3DLeaves.m_uVertexBytes = Tevra_Botanical_Geometry::LEAF_VERTEX_BYTES;
    m_xD3DBufferImposter.m_uVertexBytes = IMPOSTER_VERTEX_BYTES;
    for (u32 uType = 0; uType < m_xTreeTypes.Size(); ++uType)
    {
        Tevra_Botanical_TreeType& rxTree = m_xTreeTypes[uType];
        ForEachLevelList(rxTree, [&](Tevra_Botanical_Array<Tevra_Botanical_Geometry>& rxLevels, bool bLeaves) {
            for (u32 u = 0; u < rxLevels.Size(); ++u)
                LayoutLevel(rxLevels[u], bLeaves ? m_xD3DBuffer3DLeaves : m_xD3DBuffer3DGeomtery,
                            rxTree.m_uInstancesPerDrawLimit);
        });
        // Going through the sets once per tree type places all imposters of one type next to each
        // other in the buffer, whatever order the sets themselves are in. Empty slots are skipped.
        for (u32 uSet = 0; uSet < m_xInstanceSets.Size(); ++uSet)
            if (m_xInstanceSets[uSet] && m_xInstanceSets[uSet]->m_uTreeTypeId == rxTree.GetTreeId())
                LayoutImposters(*m_xInstanceSets[uSet], m_xD3DBufferImposter);
    }
    if (!bOnDevice)
        return;
    // Creation waits until every level and set is laid out, because only then are the totals and
    // the index width final.
    for (BufferSet* pxSet : {&m_xD3DBuffer3DGeomtery, &m_xD3DBuffer3DLeaves, &m_xD3DBufferImposter})
        CreateAndLock(*pxSet);
    // The second walk writes each level and set at the start stored during layout, so it relies on
    // those fields and not on the order of the walk.
    for (u32 uType = 0; uType < m_xTreeTypes.Size(); ++uType)
    {
        Tevra_Botanical_TreeType& rxTree = m_xTreeTypes[uType];
        ForEachLevelList(rxTree, [&](Tevra_Botanical_Array<Tevra_Botanical_Geometry>& rxLevels, bool bLeaves) {
            for (u32 u = 0; u < rxLevels.Size(); ++u)
                FillLevel(rxLevels[u], bLeaves ? m_xD3DBuffer3DLeaves : m_xD3DBuffer3DGeomtery);
        });
        for (u32 uSet = 0; uSet < m_xInstanceSets.Size(); ++uSet)
            if (m_xInstanceSets[uSet] && m_xInstanceSets[uSet]->m_uTreeTypeId == rxTree.GetTreeId())
                FillImposters(*m_xInstanceSets[uSet]);
    }
    // Filling needs the buffers locked; they are unlocked here, before any draw reads them.
    for (BufferSet* pxSet : {&m_xD3DBuffer3DGeomtery, &m_xD3DBuffer3DLeaves, &m_xD3DBufferImposter})
        Unlock(*pxSet);
}

// Undoes a build but keeps each level's source vertices and indices, so BuildBuffers can run again
// from them. Levels hold copies of the buffer handles, so these are cleared together with the
// sets; otherwise a level would still point at a released buffer.
void Tevra_Direct3D_Botanicals_Game_Render_Manager::ReleaseBuffers()
{
    for (u32 uType = 0; uType < m_xTreeTypes.Size(); ++uType)
        ForEachLevelList(m_xTreeTypes[uType], [](Tevra_Botanical_Array<Tevra_Botanical_Geometry>& rxLevels, bool) {
            for (u32 u = 0; u < rxLevels.Size(); ++u)
            {
                Tevra_Botanical_Geometry& rxLevel = rxLevels[u];
                rxLevel.m_uVertexBuffer = 0;
                rxLevel.m_uIndexBuffer = 0;
                rxLevel.m_uBufferInstances = 0;
                rxLevel.m_uVBStart = rxLevel.m_uVBSize = rxLevel.m_uIBStart = rxLevel.m_uIBSize = 0;
                rxLevel.m_uPrimitiveCount = 0;
            }
        });
    for (u32 uSet = 0; uSet < m_xInstanceSets.Size(); ++uSet)
        if (Tevra_Botanical_InstanceSet* pxSet = m_xInstanceSets[uSet])
            pxSet->m_uImposterVBStart = pxSet->m_uImposterVBSize = pxSet->m_uImposterIBStart =
                pxSet->m_uImposterIBSize = 0;
    for (BufferSet* pxSet : {&m_xD3DBuffer3DGeomtery, &m_xD3DBuffer3DLeaves, &m_xD3DBufferImposter})
        ReleaseSet(*pxSet);
}

// Writes all copies of one level into its reserved stretch and gives the level the handles it
// draws with. If the buffers are not locked it leaves the handles at 0, and SetupLevelPass then
// refuses the level.
void Tevra_Direct3D_Botanicals_Game_Render_Manager::FillLevel(Tevra_Botanical_Geometry& rxLevel, BufferSet& rxSet)
{
    if (rxLevel.m_uPrimitiveCount == 0 || !rxSet.m_pxArrayVertex || !rxSet.m_pxArrayIndex)
        return;
    TEVRA_ASSERT(!rxLevel.m_uVertexBuffer, "VB Already Setup!");
    TEVRA_ASSERT(!rxLevel.m_uIndexBuffer, "IB Already Setup!");
    rxLevel.m_uVertexBuffer = rxSet.m_pxVertexBuffer;
    rxLevel.m_uIndexBuffer = rxSet.m_pxIndexBuffer;
    const u32 uStride = rxSet.m_uVertexBytes;
    const u32 uVertices = rxLevel.m_uVBSize;
    for (u32 uCopy = 0; uCopy < rxLevel.m_uBufferInstances; ++uCopy)
    {
        // With 300 vertices and 900 indices, copy 2 begins 600 vertices after the level's first
        // vertex and 1,800 indices after its first index, and 600 is added to each of its source
        // indices.
        const u32 uFirst = rxLevel.m_uVBStart + uCopy * uVertices;
        if (!TEVRA_VERIFY(uFirst + uVertices <= rxSet.m_uVBSize, "VB Vertex Pointer out of range"))
            return;
        u8* const pucCopy = rxSet.m_pxArrayVertex + static_cast<size_t>(uFirst) * uStride;
        std::memcpy(pucCopy, rxLevel.m_xSourceVertices.Data(), static_cast<size_t>(uVertices) * uStride);
        // Overwrites the source alpha after the copy. The number is stored in one byte, so copy
        // numbers are distinct only up to 255.
        for (u32 u = 0; u < uVertices; ++u)
            pucCopy[static_cast<size_t>(u) * uStride + Tevra_Botanical_Geometry::COLOUR_OFFSET + 3] =
                static_cast<u8>(uCopy);
        // The level's first vertex is left out of the value on purpose: DrawBatch passes it as the
        // base vertex, and adding it here too would count it twice.
        for (u32 u = 0; u < rxLevel.m_uIBSize; ++u)
            WriteIndex(rxSet, rxLevel.m_uIBStart + uCopy * rxLevel.m_uIBSize + u,
                       uCopy * uVertices + rxLevel.m_xSourceIndices[u]);
    }
}

// Instance k takes vertices 4k to 4k + 3 and indices 6k to 6k + 5 of the set's range, so a run of
// neighbouring instances is also one unbroken run of indices.
void Tevra_Direct3D_Botanicals_Game_Render_Manager::FillImposters(const Tevra_Botanical_InstanceSet& rxSet)
{
    BufferSet& rxBuffers = m_xD3DBufferImposter;
    if (!rxBuffers.m_pxArrayVertex || !rxBuffers.m_pxArrayIndex)
        return;
    for (u32 uInstance = 0; uInstance < rxSet.m_xInstances.Size(); ++uInstance)
    {
        const Tevra_Botanical_PackedInstance& rxPacked = rxSet.m_xInstances[uInstance];
        const u32 uFirst = rxSet.m_uImposterVBStart + 4 * uInstance;
        if (!TEVRA_VERIFY(uFirst + 4 <= rxBuffers.m_uVBSize, "VB Vertex Pointer out of range"))
            return;
        // One packed colour per lighting channel, worked out once per instance and repeated in its
        // four corners.
        u32 auColours[3];
        const s8* const apcChannels[3] = {rxPacked.m_acSphericalR, rxPacked.m_acSphericalG, rxPacked.m_acSphericalB};
        for (u32 uChannel = 0; uChannel < 3; ++uChannel)
        {
            const s8* pc = apcChannels[uChannel];
            // Coefficients 0..3 in the red, green, blue and alpha bytes.
            auColours[uChannel] = static_cast<u32>(Tevra_Botanical_Layout::PackImposterCoefficient(pc[0])) << 16 |
                                  static_cast<u32>(Tevra_Botanical_Layout::PackImposterCoefficient(pc[1])) << 8 |
                                  static_cast<u32>(Tevra_Botanical_Layout::PackImposterCoefficient(pc[2])) |
                                  static_cast<u32>(Tevra_Botanical_Layout::PackImposterCoefficient(pc[3])) << 24;
        }
        // The four vertices differ only in their corner word; position, rotation and lighting are
        // the same. The order of the writes is the vertex layout, so it has to agree with
        // IMPOSTER_VERTEX_BYTES and with what the imposter shader reads.
        for (u32 uCorner = 0; uCorner < 4; ++uCorner)
        {
            u8* pucOut = rxBuffers.m_pxArrayVertex + static_cast<size_t>(uFirst + uCorner) * IMPOSTER_VERTEX_BYTES;
            for (f32 fValue : rxPacked.m_afPosition)
                WriteF32(pucOut, fValue);
            Tevra_WriteLE32(pucOut, CORNER_WORDS[uCorner]);
            pucOut += 4;
            // Takes entries 1, 4 and 7, the middle column of the 3 x 3 rotation. The division
            // undoes the fixed-point storage: 32 becomes 1.0 and -16 becomes -0.5.
            for (u32 uRow = 0; uRow < 3; ++uRow)
                WriteF32(pucOut, static_cast<f32>(rxPacked.m_acRotation[uRow * 3 + 1]) / 32.0f);
            for (u32 uColour : auColours)
            {
                Tevra_WriteLE32(pucOut, uColour);
                pucOut += 4;
            }
        }
        u32 auIndices[6];
        // uFirst counts from the start of the buffer, so these indices are complete as they stand
        // and are drawn with a base vertex of 0.
        WriteImposterIndices(uFirst, auIndices);
        for (u32 u = 0; u < 6; ++u)
            WriteIndex(rxBuffers, rxSet.m_uImposterIBStart + 6 * uInstance + u, auIndices[u]);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Passes
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Direct3D_Botanicals_Game_Render_Manager::SetFrameConstants()
{
    Tevra_Direct3D_Device* const pxDevice = Tevra_Direct3D::D3DDevice;
    if (!TEVRA_VERIFY(NULL != pxDevice, "It would be nice for Direct3D to be setup!"))
        return false;
    // The constants and states are sent once and then kept until RestoreStates clears the flag. A
    // change of camera or fog in between is not picked up, so each camera's pass has to end with
    // RestoreStates.
    if (m_bFrameStateSet)
        return true;
    f32 af[FRAME_REGISTERS * 4] = {};
    Tevra_Botanical_FrameConstants::SetViewProjection(af, 0);
    f32 afAxis[3];
    Tevra_Botanical_FrameConstants::GetCameraAxis(0, afAxis);
    SetVector(af, 4, afAxis[0], afAxis[1], afAxis[2], 1.0f);
    Tevra_Botanical_FrameConstants::GetCameraAxis(1, afAxis);
    SetVector(af, 5, afAxis[0], afAxis[1], afAxis[2], 1.0f);
    Tevra_Botanical_FrameConstants::GetCameraAxis(2, afAxis);
    // The forward axis is negated, so c6 points from the scene back towards the camera.
    SetVector(af, 6, -afAxis[0], -afAxis[1], -afAxis[2], 1.0f);
    SetVector(af, 7, Tevra_Fog::IsFogEnabled() ? -Tevra_Fog::GetFogMaximum() : 0.0f, 1.0f, 0.75f, 0.5f);
    Tevra_Botanical_FrameConstants::SetFogPlane(af, 8);
    // These registers lie below the per-instance ones, so batches and imposter pages can replace
    // their own constants without disturbing the frame's.
    pxDevice->SetVertexShaderConstantF(0, af, FRAME_REGISTERS);

    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestBlendMode(0);
    rxStates.RequestFillMode(false);
    rxStates.RequestAlphaTest(true, 0);
    rxStates.RequestZEnable(true);
    rxStates.RequestZFunc(0);
    rxStates.RequestZWriteEnable(true);
    rxStates.RequestCullMode(0);
    if (Tevra_Fog::IsFogEnabled())
        pxDevice->SetFogColour(Tevra_Fog::GetFogColourARGB());
    pxDevice->SetFogEnable(Tevra_Fog::IsFogEnabled());
    pxDevice->SetSamplerState(0, WrapSampler());
    m_bFrameStateSet = true;
    return true;
}

// Readies shaders and texture for one level's batches. An empty level answers true without
// touching the device, since having nothing to draw is not a failure; false means there is no
// device or the level has no buffers.
bool Tevra_Direct3D_Botanicals_Game_Render_Manager::SetupLevelPass(const Tevra_Botanical_Geometry& rxLevel, bool bLeaves)
{
    if (rxLevel.m_uPrimitiveCount == 0)
        return true;
    if (!SetFrameConstants() || !rxLevel.m_uVertexBuffer || !rxLevel.m_uIndexBuffer)
        return false;
    Tevra_Direct3D_Shaders::SetVertexShader(bLeaves ? VERTEX_SHADER_LEAF : VERTEX_SHADER_GEOMETRY, true);
    Tevra_Direct3D_Shaders::SetPixelShader(PIXEL_SHADER_TREE);
    Tevra_Render_States::Get().RequestTextureIndex(0, rxLevel.m_iTexture);
    return true;
}

// Draws as many of the uCount instances as the level has copies and returns how many it took, so a
// longer list needs repeated calls: 25 instances with 10 copies go as 10, 10 and 5. A result of 0
// means nothing could be drawn, and a loop that advances by the result must stop on it.
u32 Tevra_Direct3D_Botanicals_Game_Render_Manager::DrawBatch(Tevra_Botanical_Geometry& rxLevel,
                                                             const Tevra_Botanical_InstanceConstants* pxFirst,
                                                             u32 uCount, u32 uStride)
{
    // A level without copies counts as having one, so a batch handed to the hook still advances.
    const u32 uCopies = rxLevel.m_uBufferInstances ? rxLevel.m_uBufferInstances : 1;
    const u32 uDraw = uCount < uCopies ? uCount : uCopies;
    ++m_xCounters.uBatches;
    m_xCounters.uInstancesDrawn += uDraw;
    // A registered hook takes the place of the device draw, so batches can be observed without a
    // device or buffers.
    if (m_pfnBatchHook)
    {
        m_pfnBatchHook(rxLevel, pxFirst, uDraw, m_pBatchHookUser);
        return uDraw;
    }
    Tevra_Direct3D_Device* const pxDevice = Tevra_Direct3D::D3DDevice;
    if (!pxDevice || !rxLevel.m_uVertexBuffer)
        return 0;
    pxDevice->SetStreamSource(rxLevel.m_uVertexBuffer, uStride);
    pxDevice->SetIndices(rxLevel.m_uIndexBuffer);
    // The instances must lie one after another in memory from pxFirst. Copy c reads the c-th block
    // of registers, which is why the block order and the copy numbers have to agree.
    pxDevice->SetVertexShaderConstantF(VS_CONSTANT_INSTANCE0, pxFirst->m_af,
                                       uDraw * Tevra_Botanical_InstanceConstants::REGISTERS);
    // Copies are stored in order, so the first uDraw of them form one unbroken range. Five copies
    // of a level with 300 vertices and 900 indices use 1,500 vertices and 4,500 indices, or 1,500
    // triangles.
    pxDevice->DrawIndexedPrimitive(eTevra_D3DPrimitive::TriangleList, static_cast<s32>(rxLevel.m_uVBStart), 0,
                                   uDraw * rxLevel.m_uVBSize, rxLevel.m_uIBStart, uDraw * rxLevel.m_uIBSize / 3);
    return uDraw;
}

void Tevra_Direct3D_Botanicals_Game_Render_Manager::SetupImposterPass(const Tevra_Botanical_TreeType& rxTree,
                                                                      const Tevra_Botanical_ImposterPage& rxPage)
{
    Tevra_Direct3D_Device* const pxDevice = Tevra_Direct3D::D3DDevice;
    if (!SetFrameConstants())
        return;
    // The page's near and far are fractions of the tree type's blend range, turned into distances
    // here.
    const f32 fNear = rxPage.m_fNear * rxTree.m_fImposterBlendRange + rxTree.m_fImposterBlendStart;
    const f32 fFar = rxPage.m_fFar * rxTree.m_fImposterBlendRange + rxTree.m_fImposterBlendStart;
    // Together with the offset in the second register this makes a line from 1.0 at near to 0.5 at
    // far. Near 100 and far 200 give a scale of -0.005 and an offset of 1.5. If far is not beyond
    // near, the scale is 0 and the result is 0.5 everywhere.
    const f32 fScale = fFar > fNear ? -0.5f / (fFar - fNear) : 0.0f;
    f32 af[IMPOSTER_REGISTERS * 4] = {};
    SetVector(af, 0, m_xCameraPosition.x, m_xCameraPosition.y, m_xCameraPosition.z, 1.0f);
    SetVector(af, 1, fScale, -fScale * fFar + 0.5f, 0.0f, 0.0f);
    const f32 fHalf = rxPage.m_fWidth * 0.5f;
    const f32 fHeight = rxPage.m_fHeight;
    // The corners run left low, left high, right low, right high in y, and the texture coordinates
    // below use the same order; changing one list means changing the other.
    SetVector(af, 2, -fHalf, -fHeight, 0.0f, 0.0f);
    SetVector(af, 3, -fHalf, 0.0f, 0.0f, 0.0f);
    SetVector(af, 4, fHalf, -fHeight, 0.0f, 0.0f);
    SetVector(af, 5, fHalf, 0.0f, 0.0f, 0.0f);
    const f32* const pfUV = rxPage.m_afUV;
    const f32 afCorners[4][2] = {{pfUV[0], pfUV[1]}, {pfUV[0], pfUV[3]}, {pfUV[2], pfUV[1]}, {pfUV[2], pfUV[3]}};
    // Without a description all four corners share the texture coordinate (0.5, 0.5), so the quad
    // shows the single point at the texture's centre.
    for (u32 u = 0; u < 4; ++u)
        SetVector(af, 6 + u, rxPage.m_bHasDescription ? afCorners[u][0] : 0.5f,
                  rxPage.m_bHasDescription ? afCorners[u][1] : 0.5f, 1.0f, 1.0f);
    // The same registers hold the instance constants of trunk and leaf batches. Drawing such a
    // batch overwrites them, so this setup has to run again before more imposters are drawn.
    pxDevice->SetVertexShaderConstantF(VS_CONSTANT_INSTANCE0, af, IMPOSTER_REGISTERS);
    pxDevice->SetStreamSource(m_xD3DBufferImposter.m_pxVertexBuffer, IMPOSTER_VERTEX_BYTES);
    pxDevice->SetIndices(m_xD3DBufferImposter.m_pxIndexBuffer);
    Tevra_Direct3D_Shaders::SetVertexShader(VERTEX_SHADER_IMPOSTER, true);
    Tevra_Direct3D_Shaders::SetPixelShader(PIXEL_SHADER_TREE);
    Tevra_Render_States::Get().RequestTextureIndex(0, rxPage.m_iTexture);
}

// Callback for one run of imposter indices; pUser must be the manager, whose counters it updates.
// The page's constants, buffers and texture have to be set by SetupImposterPass beforehand.
void Tevra_Direct3D_Botanicals_Game_Render_Manager::DrawImposterRange(const Tevra_Direct3D_DIPCache::Range& rxRange,
                                                                      void* pUser)
{
    Manager& rxManager = *static_cast<Manager*>(pUser);
    Tevra_Direct3D_Device* const pxDevice = Tevra_Direct3D::D3DDevice;
    if (!pxDevice)
        return;
    // Whole quads a draw, at most 65,536 indices.
    constexpr u32 MAX_INDICES = (MAX_IMPOSTER_DRAW_INDICES / 6) * 6;
    for (u32 uIndex = rxRange.uFirstIndex; uIndex < rxRange.uEndIndex;)
    {
        // The limit is rounded down to a multiple of 6 so that no quad is split between draws.
        // With 65,536 it becomes 65,532, or 10,922 quads, and a range of 90,000 indices goes as
        // 65,532 and then 24,468.
        const u32 uIndices = rxRange.uEndIndex - uIndex < MAX_INDICES ? rxRange.uEndIndex - uIndex : MAX_INDICES;
        // Each piece passes the vertex bounds of the whole range, which are wider than a piece
        // needs but still contain all its vertices.
        pxDevice->DrawIndexedPrimitive(eTevra_D3DPrimitive::TriangleList, 0, rxRange.uMinVertex,
                                       rxRange.uMaxVertex - rxRange.uMinVertex, uIndex, uIndices / 3);
        ++rxManager.m_xCounters.uImposterDraws;
        uIndex += uIndices;
    }
}

// Ends the pass. It does nothing when SetFrameConstants has not run since the last call, so
// calling it twice is harmless.
void Tevra_Direct3D_Botanicals_Game_Render_Manager::RestoreStates()
{
    Tevra_Direct3D_Device* const pxDevice = Tevra_Direct3D::D3DDevice;
    if (!m_bFrameStateSet || !pxDevice)
        return;
    Tevra_Direct3D_Shaders::SetPixelShader(Tevra_Direct3D_Shaders::PIXEL_SHADER_NONE);
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestAlphaTest(false, Tevra_Render_States::DEFAULT_ALPHA_REFERENCE);
    rxStates.RequestBlendMode(0);
    rxStates.RequestZWriteEnable(true);
    pxDevice->SetFogEnable(false);
    Tevra_Botanical_FrameConstants::RestoreStageSampler();
    // Clearing the flag makes the next pass send its constants and states afresh.
    m_bFrameStateSet = false;
}
