/*
 * Builds renderer data from the records of characters, objects, object hierarchies and ground
 * cover. The first three share one course: take the key, pass over a record whose key is already
 * loaded, check counts and indices against the data, fill static device buffers, and offer the
 * result to the renderer's store, destroying it if it is refused. Ground cover has no key; a new
 * list replaces the old one. Spans from the reader are only borrowed and are copied before a
 * loader returns. The loaders return true whether or not they made anything, so the result does
 * not tell a loaded record from a refused one.
 */
#include "PC/ChunkSystem/Tevra_PC_ResourceLoaders.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Memory/Tevra_ResourceAllocator.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/Rendering/Tevra_RenderChunkBody.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "PC/Carpet/Tevra_GL_Carpet_Game_Render.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_PlatformRenderCharacter.h"
#include "PC/Rendering/Tevra_PlatformRenderObject.h"
#include "PC/Rendering/Tevra_Platform_RenderObjectHierarchy.h"

#include <bit>
#include <cstring>

namespace
{
constexpr u32 BONE_MAP_RESOURCE_TYPE = 15;
constexpr s32 CHARACTER_VERSION_CONTINUATION = 1; // from this version a byte after each strip says whether more follow
constexpr s32 CHARACTER_VERSION_BONE_MAP = 2;
// A newer object record is reported and then read as this version.
constexpr s32 OBJECT_VERSION = 2;
constexpr s32 HIERARCHY_VERSION = 2;
constexpr u32 HIERARCHY_V0_VERTEX_BYTES = 32;

// True when every index a draw of uTriangles primitives as a triangle strip from uStart reads lies in the
// uIndexCount indices and names one of uVertexCount vertices.
bool StripFits(const u8* pucIndices, u32 uIndexCount, u32 uStart, u32 uTriangles, u32 uVertexCount)
{
    // Leaves before the indices are touched, so a strip that draws nothing passes even with no
    // indices at all.
    if (uTriangles == 0)
        return true;
    // Each triangle after the first adds one index: 1 triangle reads 3, 20 read 22. From a start
    // of 10, those 22 need at least 32 indices.
    const u64 uRead = static_cast<u64>(uTriangles) + 2;
    if (static_cast<u64>(uStart) + uRead > uIndexCount)
        return false;
    // The index count was checked above, so this loop stays inside the data. With 500 vertices,
    // index 499 passes and 500 fails.
    for (u64 u = 0; u < uRead; ++u)
        if (Tevra_ReadLE16(pucIndices + (uStart + u) * 2) >= uVertexCount)
            return false;
    return true;
}

// What a record's counts say it holds, checked against the data left before any span is taken.
bool Fits(const Tevra_RecordReader& rxReader, u64 uBytes)
{
    // A failed reader is turned away first, because counts taken from it mean nothing. Callers
    // widen their counts to 64 bits before multiplying; once this holds, the 32-bit products they
    // pass to ReadSpan cannot have wrapped.
    return !rxReader.Failed() && uBytes <= rxReader.GetRemaining();
}

// ---------------------------------------------------------------------------------------------------------------
// Characters
//   string skin name, then strips: u32 triangles, u32 vertices, u32 indices, u32 material number; the first strip
//   then has its 64-byte vertices (and from version 2 a byte n and an n-byte bone map); every strip then its
//   indices, and from version 1 a byte that is not 0 when another strip follows.
// ---------------------------------------------------------------------------------------------------------------
struct CharacterStripHead
{
    // One of these is filled again for every strip. Its pointers lead into the reader's data and
    // own nothing, so they must be used before that data goes away.
    u32 uTriangles;
    u32 uVertices;
    u32 uIndices;
    s32 iMaterial;
    const u8* pucVertices; // the first strip's
    u8 uBoneMapLength;
    const u8* pucBoneMap;
    const u8* pucIndices;
    // Always false below version 1, where a character is therefore a single strip.
    bool bMore;
};

// One strip from the reader; false when it does not fit or breaks its buffers.
bool ReadCharacterStrip(Tevra_RecordReader& rxReader, s32 iVersion, bool bFirst, u32 uSkinVertices,
                        CharacterStripHead& rxStrip)
{
    // ReadCharacter calls this twice for each strip, once to check and once to build. What is read
    // depends only on the data and the arguments, so the second pass sees the same strips as the
    // first.
    rxStrip.uTriangles = rxReader.ReadU32();
    rxStrip.uVertices = rxReader.ReadU32();
    rxStrip.uIndices = rxReader.ReadU32();
    rxStrip.iMaterial = rxReader.ReadS32();
    rxStrip.pucVertices = nullptr;
    rxStrip.uBoneMapLength = 0;
    rxStrip.pucBoneMap = nullptr;
    // The first strip brings the vertices of the whole skin; later strips carry only indices into
    // them.
    if (bFirst)
    {
        if (!Fits(rxReader, static_cast<u64>(rxStrip.uVertices) * Tevra_PlatformRenderCharacter::VERTEX_BYTES))
            return false;
        rxStrip.pucVertices = rxReader.ReadSpan(rxStrip.uVertices * Tevra_PlatformRenderCharacter::VERTEX_BYTES);
        if (iVersion >= CHARACTER_VERSION_BONE_MAP)
        {
            // A failed read of the length needs no test here, since Fits below also refuses a
            // reader that has failed.
            rxStrip.uBoneMapLength = rxReader.ReadU8();
            rxStrip.pucBoneMap = rxReader.ReadSpan(rxStrip.uBoneMapLength);
        }
    }
    if (!Fits(rxReader, static_cast<u64>(rxStrip.uIndices) * 2))
        return false;
    rxStrip.pucIndices = rxReader.ReadSpan(rxStrip.uIndices * 2);
    // The version is tested first so that older data, which has no such byte, does not lose one
    // from whatever follows.
    rxStrip.bMore = iVersion >= CHARACTER_VERSION_CONTINUATION && rxReader.ReadU8() != 0;
    // While the first strip is read the caller does not know the skin's size yet and passes 0, so
    // that strip is measured against its own count. Later strips are measured against the skin's.
    const u32 uBufferVertices = bFirst ? rxStrip.uVertices : uSkinVertices;
    return !rxReader.Failed() && rxStrip.uVertices <= uBufferVertices &&
           StripFits(rxStrip.pucIndices, rxStrip.uIndices, 0, rxStrip.uTriangles, uBufferVertices);
}
} // namespace

// Makes a device buffer of uCount elements and returns its handle, which the caller then owns, or
// 0 when there is no device, nothing to store, or a device call fails. Each element takes its
// first uStride - uAppendBytes bytes from the data and its last uAppendBytes from pucAppend. That
// first part must not be longer than uFileStride, or the copy would run into the next element and,
// at the last one, past the data.
Tevra_D3DHandle Tevra_PC_ResourceLoaders::MakeStaticBuffer(bool bIndices, const u8* pucData, u32 uCount,
                                                          u32 uFileStride, u32 uStride, const u8* pucAppend,
                                                          u32 uAppendBytes)
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    if (!pxDevice || uCount == 0)
        return 0;
    // The product is 32-bit. The callers have checked uCount times the file stride against their
    // data, and they ask for a stride no larger than that, so it stays in range.
    const u32 uBytes = uCount * uStride;
    const Tevra_D3DHandle uBuffer =
        bIndices ? pxDevice->CreateIndexBuffer(uBytes, false) : pxDevice->CreateVertexBuffer(uBytes, false);
    if (!TEVRA_VERIFY(uBuffer != 0, "Failed to create a resource file buffer."))
        return 0;
    u8* pucLocked = pxDevice->LockBuffer(uBuffer, false);
    if (!TEVRA_VERIFY(pucLocked, "Failed to lock a resource file buffer."))
    {
        // Without a lock the buffer cannot be filled, and returning 0 would lose the only handle
        // to it, so it is released first.
        pxDevice->ReleaseBuffer(uBuffer);
        return 0;
    }
    // Cutting 32-byte vertices to 28 with nothing appended keeps 28 bytes of each. Cutting 32 to
    // 24 with 4 appended keeps 20 and puts the 4 behind them.
    const u32 uKept = uStride - uAppendBytes;
    // Elements that keep their layout are copied in one block; the rest go one by one, because
    // source and target advance by different steps.
    if (uFileStride == uStride && uAppendBytes == 0)
        std::memcpy(pucLocked, pucData, uBytes);
    else
        for (u32 u = 0; u < uCount; ++u)
        {
            std::memcpy(pucLocked + u * uStride, pucData + u * uFileStride, uKept);
            if (uAppendBytes)
                std::memcpy(pucLocked + u * uStride + uKept, pucAppend, uAppendBytes);
        }
    pxDevice->UnlockBuffer(uBuffer);
    return uBuffer;
}

// Works in two passes over the same bytes. The first checks every strip, the second goes back to
// the start and builds, so a fault in the last strip is found before any memory or device buffer
// has been made.
bool Tevra_PC_ResourceLoaders::ReadCharacter(const Tevra_Chunk_Header& rxHeader, Tevra_RecordReader& rxReader)
{
    const s32 iVersion = rxHeader.m_iVersion;
    char acName[TEVRA_STREAM_MAX_STRING_BYTES];
    Tevra_RenderChunk::ReadString(rxReader, acName, sizeof(acName));
    if (!Tevra_InputRefusal::Verify(!rxReader.Failed(), "Character resource has no skin name."))
        return true;
    // The key is the hash of the name, and the store is searched by that alone.
    const u32 uKey = Tevra_HashName(acName);
    if (Tevra_PlatformRenderCharacter::Find(uKey))
        return true; // loaded already: the whole entry is passed over

    // Every strip is read and checked before anything is made.
    const Tevra_RecordReader xStart = rxReader;
    CharacterStripHead xStrip;
    u32 uSkinVertices = 0;
    u32 uStrips = 0;
    do
    {
        // The chain of strips must end: each one takes at least its 16-byte head from the data,
        // and a read beyond the end makes the strip fail.
        if (!Tevra_InputRefusal::Verify(ReadCharacterStrip(rxReader, iVersion, uStrips == 0, uSkinVertices, xStrip),
                                        "Character strip reaches beyond its data or its buffers."))
            return true;
        // Set once, after the first strip, so that all later strips are checked against the
        // vertices they share.
        if (uStrips++ == 0)
            uSkinVertices = xStrip.uVertices;
    } while (xStrip.bMore);

    // Copying the saved reader back returns to the byte after the name.
    rxReader = xStart;
    Tevra_CharacterStrip* pxFirst = nullptr;
    // ppxLink points at the link to be filled next: first pxFirst, then the m_pxNext of the strip
    // just added. The list so keeps the order of the data without a special case for its head.
    Tevra_CharacterStrip** ppxLink = &pxFirst;
    for (u32 u = 0; u < uStrips; ++u)
    {
        // The result is not tested, because the first pass accepted the same bytes with the same
        // arguments.
        ReadCharacterStrip(rxReader, iVersion, u == 0, uSkinVertices, xStrip);
        Tevra_CharacterStrip* pxStrip = TEVRA_NEW Tevra_CharacterStrip();
        pxStrip->m_iMaterial = Tevra_Material_System::ConvertMaterialIndex(xStrip.iMaterial);
        pxStrip->m_uNumberOfIndices = xStrip.uIndices;
        pxStrip->m_uNumberOfVertices = xStrip.uVertices;
        pxStrip->m_uNumberOfTriangles = xStrip.uTriangles;
        pxStrip->m_uIndexBuffer = MakeStaticBuffer(true, xStrip.pucIndices, xStrip.uIndices, 2, 2);
        // Only the first strip owns a vertex buffer and a bone map.
        if (u == 0)
        {
            pxStrip->m_uVertexBuffer =
                MakeStaticBuffer(false, xStrip.pucVertices, xStrip.uVertices, Tevra_PlatformRenderCharacter::VERTEX_BYTES,
                                 Tevra_PlatformRenderCharacter::VERTEX_BYTES);
            if (xStrip.uBoneMapLength)
            {
                Tevra_ResourceStack::Push(BONE_MAP_RESOURCE_TYPE);
                pxStrip->m_pucRenderBones = TEVRA_NEW_ARRAY(u8, xStrip.uBoneMapLength);
                Tevra_ResourceStack::Pop();
                // The bone count is set only together with the array, so a failed allocation
                // leaves no count that speaks of missing bones.
                if (pxStrip->m_pucRenderBones)
                {
                    std::memcpy(pxStrip->m_pucRenderBones, xStrip.pucBoneMap, xStrip.uBoneMapLength);
                    pxStrip->m_uNumberOfRenderBones = xStrip.uBoneMapLength;
                }
            }
        }
        *ppxLink = pxStrip;
        ppxLink = &pxStrip->m_pxNext;
    }
    // If the store refuses the list, nothing else holds it, so it is destroyed here.
    if (!Tevra_PlatformRenderCharacter::Add(uKey, pxFirst))
        Tevra_PlatformRenderCharacter::Destroy(pxFirst);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Objects
//   u32 shape key, u32 triangles, u32 vertices V, u32 indices I, u32 material number, V x 20 vertices, I x u16
//   indices; from version 1 f32 LOD distance and u32 key of the next lower level (0 none).
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_PC_ResourceLoaders::ReadObject(const Tevra_Chunk_Header& rxHeader, Tevra_RecordReader& rxReader)
{
    // A local copy of the version, so that it can be lowered for data that is too new.
    s32 iVersion = rxHeader.m_iVersion;
    if (iVersion > OBJECT_VERSION)
    {
        Tevra_InputRefusal::Report("Unrecognised chunk version");
        iVersion = OBJECT_VERSION;
    }
    const u32 uKey = rxReader.ReadU32();
    if (!Tevra_InputRefusal::Verify(!rxReader.Failed(), "Object resource too short."))
        return true;
    if (Tevra_PlatformRenderObject::Find(uKey))
        return true; // loaded already: the first stays

    const u32 uTriangles = rxReader.ReadU32();
    const u32 uVertices = rxReader.ReadU32();
    const u32 uIndices = rxReader.ReadU32();
    const s32 iMaterial = rxReader.ReadS32();
    // One test covers both arrays before either span is taken: 100 vertices of 20 bytes and 300
    // indices need 2000 + 600 = 2600 bytes.
    if (!Tevra_InputRefusal::Verify(Fits(rxReader, static_cast<u64>(uVertices) * Tevra_PlatformRenderObject::VERTEX_BYTES +
                                                       static_cast<u64>(uIndices) * 2),
                                    "Object resource runs past its data."))
        return true;
    const u8* pucVertices = rxReader.ReadSpan(uVertices * Tevra_PlatformRenderObject::VERTEX_BYTES);
    const u8* pucIndices = rxReader.ReadSpan(uIndices * 2);
    f32 fDistance = 0.0f;
    u32 uNextKey = 0;
    // Version 0 ends after the indices, so such a level keeps distance 0 and has no next level.
    if (iVersion >= 1)
    {
        fDistance = rxReader.ReadF32();
        uNextKey = rxReader.ReadU32();
    }
    // The reader is tested before the strip, so StripFits sees the indices only when all the reads
    // have succeeded.
    if (!Tevra_InputRefusal::Verify(!rxReader.Failed(), "Object resource runs past its data.") ||
        !Tevra_InputRefusal::Verify(StripFits(pucIndices, uIndices, 0, uTriangles, uVertices),
                                    "Object strip reaches beyond its buffers."))
        return true;

    Tevra_ObjectLOD* pxLOD = TEVRA_NEW Tevra_ObjectLOD();
    pxLOD->m_iMaterial = Tevra_Material_System::ConvertMaterialIndex(iMaterial);
    pxLOD->m_uNumberOfIndices = uIndices;
    pxLOD->m_uNumberOfVertices = uVertices;
    pxLOD->m_uNumberOfTriangles = uTriangles;
    pxLOD->m_fLODDistance = fDistance;
    pxLOD->m_uVertexBuffer = MakeStaticBuffer(false, pucVertices, uVertices, Tevra_PlatformRenderObject::VERTEX_BYTES,
                                              Tevra_PlatformRenderObject::VERTEX_BYTES);
    pxLOD->m_uIndexBuffer = MakeStaticBuffer(true, pucIndices, uIndices, 2, 2);
    if (uNextKey != 0)
    {
        // Only a level loaded earlier can follow, so the levels of a shape never loop.
        pxLOD->m_pxNextLOD = Tevra_PlatformRenderObject::Find(uNextKey);
        Tevra_InputRefusal::Verify(pxLOD->m_pxNextLOD != nullptr, "Failed to find LOD shape");
    }
    if (!Tevra_PlatformRenderObject::Add(uKey, pxLOD))
        Tevra_PlatformRenderObject::Destroy(pxLOD);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Object hierarchies
//   string name, u32 strips N, u32 vertices V, u32 indices I, N strips (u32 triangles, u32 start index, u32
//   material number, u32 lowest vertex, u32 vertex count, and from version 1 a u16 node key), V vertices (24 bytes;
//   32 in version 0), I x u16 indices.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_PC_ResourceLoaders::ReadObjectHierarchy(const Tevra_Chunk_Header& rxHeader, Tevra_RecordReader& rxReader)
{
    const s32 iVersion = rxHeader.m_iVersion;
    // Only a report: the record is read on whatever its version. Version 0 has its own layout, and
    // every version from 1 up is read alike.
    Tevra_InputRefusal::Verify(iVersion == HIERARCHY_VERSION, "This object hierarchy chunk is either too old or too new. Please "
                                                              "re-export the level or PCChars.");
    char acName[TEVRA_STREAM_MAX_STRING_BYTES];
    Tevra_RenderChunk::ReadString(rxReader, acName, sizeof(acName));
    if (!Tevra_InputRefusal::Verify(!rxReader.Failed(), "Object hierarchy resource has no name."))
        return true;
    const u32 uKey = Tevra_HashName(acName);
    if (Tevra_Platform_RenderObjectHierarchy::Find(uKey))
        return true;

    // This one test decides three things that belong together: the size of a strip, the size of a
    // vertex, and whether bytes are appended to each vertex below.
    const bool bNodeKeys = iVersion >= 1;
    const u32 uFileVertexBytes =
        bNodeKeys ? Tevra_Platform_RenderObjectHierarchy::VERTEX_BYTES : HIERARCHY_V0_VERTEX_BYTES;
    const u32 uStrips = rxReader.ReadU32();
    const u32 uVertices = rxReader.ReadU32();
    const u32 uIndices = rxReader.ReadU32();
    // A strip is five 32-bit words, 20 bytes, plus 2 for the node key. Ten strips take 220 bytes
    // with keys and 200 without.
    const u64 uStripBytes = static_cast<u64>(uStrips) * (bNodeKeys ? 22 : 20);
    if (!Tevra_InputRefusal::Verify(Fits(rxReader, uStripBytes + static_cast<u64>(uVertices) * uFileVertexBytes +
                                                       static_cast<u64>(uIndices) * 2),
                                    "Object hierarchy resource runs past its data."))
        return true;

    // Unlike the character and object loaders, this one allocates before the strips are checked,
    // so from here on a bad record must go through Destroy.
    Tevra_HierarchyRenderData* pxData = TEVRA_NEW Tevra_HierarchyRenderData();
    pxData->m_pxStrips = TEVRA_NEW_ARRAY(Tevra_HierarchyStrip, uStrips);
    // If the array could not be made the count becomes 0: the read loop is skipped, and the
    // comparison with uStrips below turns the record down.
    pxData->m_uNumberOfStrips = pxData->m_pxStrips ? uStrips : 0;
    for (u32 u = 0; u < pxData->m_uNumberOfStrips; ++u)
    {
        Tevra_HierarchyStrip& rxStrip = pxData->m_pxStrips[u];
        rxStrip.m_uNumberOfTriangles = rxReader.ReadU32();
        rxStrip.m_uStartVertexIndex = rxReader.ReadU32();
        rxStrip.m_iMaterial = rxReader.ReadS32(); // converted once the whole record holds
        rxStrip.m_uLowestVertexUsed = rxReader.ReadU32();
        rxStrip.m_uNumberOfVertices = rxReader.ReadU32();
        // Without node keys in the data, the strip's own number serves as its key.
        rxStrip.m_uNodeKey = bNodeKeys ? rxReader.ReadU16() : static_cast<u16>(u);
    }
    const u8* pucVertices = rxReader.ReadSpan(uVertices * uFileVertexBytes);
    const u8* pucIndices = rxReader.ReadSpan(uIndices * 2);
    bool bGood = !rxReader.Failed() && pxData->m_uNumberOfStrips == uStrips;
    // bGood stands in the loop condition, so the loop stops at the first bad strip and does not
    // run at all if the reads failed.
    for (u32 u = 0; bGood && u < uStrips; ++u)
    {
        const Tevra_HierarchyStrip& rxStrip = pxData->m_pxStrips[u];
        // The vertex range is checked even for a strip without triangles, which StripFits alone
        // would pass.
        bGood = static_cast<u64>(rxStrip.m_uLowestVertexUsed) + rxStrip.m_uNumberOfVertices <= uVertices &&
                StripFits(pucIndices, uIndices, rxStrip.m_uStartVertexIndex, rxStrip.m_uNumberOfTriangles, uVertices);
    }
    if (!Tevra_InputRefusal::Verify(bGood, "Object hierarchy strip reaches beyond its buffers."))
    {
        Tevra_Platform_RenderObjectHierarchy::Destroy(pxData);
        return true;
    }

    // Replaces each file number in place, so it must run exactly once for each strip.
    for (u32 u = 0; u < uStrips; ++u)
        pxData->m_pxStrips[u].m_iMaterial = Tevra_Material_System::ConvertMaterialIndex(pxData->m_pxStrips[u].m_iMaterial);
    pxData->m_uTotalNumberOfVertices = uVertices;
    pxData->m_uTotalNumberOfIndices = uIndices;
    // A version-0 vertex keeps its first 20 bytes and gets an alpha scale of 1.
    u8 aucAlphaScale[4];
    // 1.0f has the bits 0x3F800000, written as the bytes 00 00 80 3F. They are stored
    // little-endian because MakeStaticBuffer copies them unchanged behind the vertex bytes from
    // the file.
    Tevra_WriteLE32(aucAlphaScale, std::bit_cast<u32>(1.0f));
    // A version-0 vertex goes from 32 bytes to 24: the first 20 are kept and the 4 above appended.
    // From version 1 the sizes agree and the data is copied as it is.
    pxData->m_uVertexBuffer =
        MakeStaticBuffer(false, pucVertices, uVertices, uFileVertexBytes, Tevra_Platform_RenderObjectHierarchy::VERTEX_BYTES,
                         bNodeKeys ? nullptr : aucAlphaScale, bNodeKeys ? 0 : 4);
    pxData->m_uIndexBuffer = MakeStaticBuffer(true, pucIndices, uIndices, 2, 2);
    if (!Tevra_Platform_RenderObjectHierarchy::Add(uKey, pxData))
        Tevra_Platform_RenderObjectHierarchy::Destroy(pxData);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Ground cover
//   u32 mesh count, then per mesh: u32 texture name hash, 6 x f32 bounds, f32 draw distance, u32 polygons P,
//   batches Bt, polygon styles Ps, nodes N, styles St, vertices V; then V x 28 vertices (density, colour blue,
//   green, red, position), P x 32 polygons (two unused words, blades, seed, polygon style, vertices A, B, C),
//   Ps x 64 polygon styles (16 style numbers), Bt x 8 batches (first polygon, polygon count), N x 36 nodes (bounds,
//   batch, next sibling, first child; -1 none), St x 40 styles (10 floats).
// ---------------------------------------------------------------------------------------------------------------
namespace
{
// The values come as a minimum and maximum for each axis in turn, 24 bytes in all. Reading them
// one statement at a time fixes that order.
Tevra_BoundingBox ReadBounds(Tevra_RecordReader& rxReader)
{
    Tevra_BoundingBox xBox;
    xBox.MinX = rxReader.ReadF32();
    xBox.MaxX = rxReader.ReadF32();
    xBox.MinY = rxReader.ReadF32();
    xBox.MaxY = rxReader.ReadF32();
    xBox.MinZ = rxReader.ReadF32();
    xBox.MaxZ = rxReader.ReadF32();
    return xBox;
}

// A node link: -1 for none, else a node other than the root that no other link has taken yet.
bool LinkNode(CGRMesh& rxMesh, s32 iNode, u8* pucLinked, CGRRTreeNode*& rpxLink)
{
    // Cleared before the tests, so a refused link is left null.
    rpxLink = nullptr;
    if (iNode == -1)
        return true;
    // In a table of 10 nodes only 1 to 9 can be linked, and each only once. So a walk that starts
    // at node 0 cannot come back to a node it has already passed. The sign is tested before the
    // cast, which would turn a negative number into a large one.
    if (iNode <= 0 || static_cast<u32>(iNode) >= rxMesh.m_uNodeCount || pucLinked[iNode])
        return false;
    pucLinked[iNode] = 1;
    rpxLink = &rxMesh.m_pxNodes[iNode];
    return true;
}

// Fills one mesh: the head with its counts, then the tables in the order they have in the data. On
// failure the mesh is emptied again, so the caller can simply stop at it.
bool ReadCarpetMesh(Tevra_RecordReader& rxReader, CGRMesh& rxMesh)
{
    rxMesh.m_iTexture = Tevra_TextureManagement::FindTexture(rxReader.ReadU32());
    rxMesh.m_xBounds = ReadBounds(rxReader);
    rxMesh.m_fDrawDistance = rxReader.ReadF32();
    rxMesh.m_uPolygonCount = rxReader.ReadU32();
    rxMesh.m_uBatchCount = rxReader.ReadU32();
    rxMesh.m_uPolygonStyleCount = rxReader.ReadU32();
    rxMesh.m_uNodeCount = rxReader.ReadU32();
    rxMesh.m_uStyleCount = rxReader.ReadU32();
    rxMesh.m_uVertexCount = rxReader.ReadU32();
    // The head alone settles the size of the whole mesh, so one test covers every read below. 100
    // vertices and 50 polygons, for example, add 2800 + 1600 = 4400 bytes.
    const u64 uBytes = static_cast<u64>(rxMesh.m_uVertexCount) * 28 + static_cast<u64>(rxMesh.m_uPolygonCount) * 32 +
                       static_cast<u64>(rxMesh.m_uPolygonStyleCount) * 64 + static_cast<u64>(rxMesh.m_uBatchCount) * 8 +
                       static_cast<u64>(rxMesh.m_uNodeCount) * 36 + static_cast<u64>(rxMesh.m_uStyleCount) * 40;
    if (!Tevra_InputRefusal::Verify(Fits(rxReader, uBytes), "CGR mesh runs past its data."))
    {
        // Nothing is allocated yet, so a fresh mesh is enough to clear counts that have no tables
        // behind them.
        rxMesh = CGRMesh();
        return false;
    }
    rxMesh.m_pxVertices = TEVRA_NEW_ARRAY(CGRVertex, rxMesh.m_uVertexCount);
    rxMesh.m_pxPolygons = TEVRA_NEW_ARRAY(CGRPolygon, rxMesh.m_uPolygonCount);
    rxMesh.m_pxPolygonStyles = TEVRA_NEW_ARRAY(CGRPolygonStyle, rxMesh.m_uPolygonStyleCount);
    rxMesh.m_pxBatches = TEVRA_NEW_ARRAY(CGRBatch, rxMesh.m_uBatchCount);
    rxMesh.m_pxNodes = TEVRA_NEW_ARRAY(CGRRTreeNode, rxMesh.m_uNodeCount);
    rxMesh.m_pxStyles = TEVRA_NEW_ARRAY(CGRStyle, rxMesh.m_uStyleCount);
    // One mark for each node, used by LinkNode while the nodes are read and freed on both ways
    // out.
    u8* pucLinked = TEVRA_NEW_ARRAY(u8, rxMesh.m_uNodeCount);
    // A table whose count is 0 may be null; any other null table is a failure, and Free then
    // releases those that were made.
    if (!TEVRA_VERIFY((rxMesh.m_pxVertices || !rxMesh.m_uVertexCount) && (rxMesh.m_pxPolygons || !rxMesh.m_uPolygonCount) &&
                          (rxMesh.m_pxPolygonStyles || !rxMesh.m_uPolygonStyleCount) &&
                          (rxMesh.m_pxBatches || !rxMesh.m_uBatchCount) && (rxMesh.m_pxNodes || !rxMesh.m_uNodeCount) &&
                          (rxMesh.m_pxStyles || !rxMesh.m_uStyleCount) && (pucLinked || !rxMesh.m_uNodeCount),
                      "Out of memory for a CGR mesh."))
    {
        TEVRA_DELETE_ARRAY(pucLinked);
        rxMesh.Free();
        return false;
    }

    // Bad references are gathered here while reading goes on, so there is a single place below
    // that reports and frees.
    bool bGood = true;
    for (u32 u = 0; u < rxMesh.m_uVertexCount; ++u)
    {
        CGRVertex& rxVertex = rxMesh.m_pxVertices[u];
        rxVertex.m_fDensity = rxReader.ReadF32();
        for (f32& rfValue : rxVertex.m_afColour)
            rfValue = rxReader.ReadF32();
        for (f32& rfValue : rxVertex.m_afPosition)
            rfValue = rxReader.ReadF32();
    }
    for (u32 u = 0; u < rxMesh.m_uPolygonCount; ++u)
    {
        CGRPolygon& rxPolygon = rxMesh.m_pxPolygons[u];
        for (u32& ruWord : rxPolygon.m_auUnused)
            ruWord = rxReader.ReadU32();
        rxPolygon.m_uBladeCount = rxReader.ReadU32();
        rxPolygon.m_uSeed = rxReader.ReadU32();
        rxPolygon.m_uPolygonStyle = rxReader.ReadU32();
        for (u32& ruVertex : rxPolygon.m_auVertices)
        {
            ruVertex = rxReader.ReadU32();
            // The comparison is strict, so a mesh without vertices cannot have polygons.
            bGood = bGood && ruVertex < rxMesh.m_uVertexCount;
        }
        bGood = bGood && rxPolygon.m_uPolygonStyle < rxMesh.m_uPolygonStyleCount;
    }
    for (u32 u = 0; u < rxMesh.m_uPolygonStyleCount; ++u)
        for (u32& ruStyle : rxMesh.m_pxPolygonStyles[u].m_auStyles)
        {
            ruStyle = rxReader.ReadU32();
            // All the style numbers of a polygon style must name a style; there is no value for an
            // empty entry.
            bGood = bGood && ruStyle < rxMesh.m_uStyleCount;
        }
    for (u32 u = 0; u < rxMesh.m_uBatchCount; ++u)
    {
        CGRBatch& rxBatch = rxMesh.m_pxBatches[u];
        rxBatch.m_uFirstPolygon = rxReader.ReadU32();
        rxBatch.m_uPolygonCount = rxReader.ReadU32();
        // A batch of 4 polygons from number 8 needs at least 12 polygons. The sum is 64-bit, so a
        // large first polygon cannot wrap round and pass.
        bGood = bGood && static_cast<u64>(rxBatch.m_uFirstPolygon) + rxBatch.m_uPolygonCount <= rxMesh.m_uPolygonCount;
    }
    for (u32 u = 0; u < rxMesh.m_uNodeCount; ++u)
    {
        CGRRTreeNode& rxNode = rxMesh.m_pxNodes[u];
        rxNode.m_xBounds = ReadBounds(rxReader);
        rxNode.m_iBatch = rxReader.ReadS32();
        const s32 iSibling = rxReader.ReadS32();
        const s32 iChild = rxReader.ReadS32();
        // -1 means no batch; every other negative number is refused before the cast to unsigned.
        bGood = bGood && (rxNode.m_iBatch == -1 || (rxNode.m_iBatch >= 0 && static_cast<u32>(rxNode.m_iBatch) < rxMesh.m_uBatchCount));
        // After the first fault LinkNode is no longer called, so later nodes keep unset links.
        // That does no harm, because the whole mesh is freed below.
        bGood = bGood && LinkNode(rxMesh, iSibling, pucLinked, rxNode.m_pxNextSibling) &&
                LinkNode(rxMesh, iChild, pucLinked, rxNode.m_pxFirstChild);
    }
    for (u32 u = 0; u < rxMesh.m_uStyleCount; ++u)
        for (f32& rfValue : rxMesh.m_pxStyles[u].m_afValues)
            rfValue = rxReader.ReadF32();
    // Freed before the result is looked at, so neither way out has to do it.
    TEVRA_DELETE_ARRAY(pucLinked);
    if (!Tevra_InputRefusal::Verify(bGood && !rxReader.Failed(), "CGR mesh names a record beyond its tables."))
    {
        rxMesh.Free();
        return false;
    }
    return true;
}
} // namespace

bool Tevra_PC_ResourceLoaders::ReadCarpet(Tevra_RecordReader& rxReader)
{
    // The head of a mesh: texture hash, six bounds, draw distance and six counts, 56 bytes.
    constexpr u32 MESH_HEAD_BYTES = 4 + 24 + 4 + 24;
    // The old list goes before the new record is looked at, so a refused record leaves no ground
    // cover at all.
    if (Tevra_Direct3D_Carpet_Game_Render::s_pxMeshes)
    {
        Tevra_InputRefusal::Report("Need to clear the CGR Meshes");
        Tevra_Direct3D_Carpet_Game_Render::DestroyMeshes();
    }
    const u32 uCount = rxReader.ReadU32();
    // A mesh takes at least its head, so 560 bytes allow 10 meshes at most. This bounds the array
    // made below.
    if (!Tevra_InputRefusal::Verify(Fits(rxReader, static_cast<u64>(uCount) * MESH_HEAD_BYTES), "CGR mesh count runs past its data."))
        return true;
    CGRMesh* pxMeshes = TEVRA_NEW_ARRAY(CGRMesh, uCount);
    if (!pxMeshes)
        return true;
    // The meshes before the first that fails are kept.
    u32 uRead = 0;
    while (uRead < uCount && ReadCarpetMesh(rxReader, pxMeshes[uRead]))
        ++uRead;
    // OnMeshesLoaded comes last, after the list and its count are in place. The count is the
    // number of meshes read, which may be less than the array holds, even 0 when the first mesh
    // fails.
    Tevra_Direct3D_Carpet_Game_Render::s_pxMeshes = pxMeshes;
    Tevra_Direct3D_Carpet_Game_Render::s_uMeshesCount = uRead;
    Tevra_Direct3D_Carpet_Game_Render::OnMeshesLoaded();
    return true;
}
