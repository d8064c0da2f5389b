/*
 * Loads the PC-only resources of a level through a hook of the shared resource chunk reader. The
 * subtype in the chunk header picks the reader, and the data is read whole into memory first, so
 * how far a reader gets does not move the stream. An environment goes through temporary tables: it
 * is read, cross-checked, and only then given device buffers and handed to a geometry store. The
 * sound table goes entry by entry to the hooks from SetSoundHooks, which must be set before the
 * table is read. The other kinds are passed to Tevra_PC_ResourceLoaders.
 */
#include "PC/ChunkSystem/Tevra_Chunk_ResourceFile_PC.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Body.h"
#include "Independent/ChunkSystem/Tevra_Chunk_ResourceFile.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Memory/Tevra_ResourceAllocator.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "PC/ChunkSystem/Tevra_PC_ResourceLoaders.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_EnvironmentGeometry.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"

#include <cstring>

namespace
{
// Either pointer may be null, so each is tested before it is called.
Tevra_Chunk_ResourceFile_PC::SoundHooks s_xSoundHooks;

// These are sizes in the data, not of the structs: a mesh is three 32-bit words, a strip five, a
// buffer's head two. They must change together with the reads in ReadEnvironmentData.
constexpr u32 MESH_BYTES = 12;
constexpr u32 STRIP_BYTES = 20;
constexpr u32 BUFFER_HEAD_BYTES = 8;

// Skip takes a signed count, so a size above 0x7FFFFFFF gives false and leaves the stream where it
// is instead of turning negative in the cast.
bool SkipData(s32 iFileHandle, u32 uNumBytes)
{
    return uNumBytes == 0 ||
           (uNumBytes <= 0x7FFFFFFFu && Tevra_FileAccess::Skip(iFileHandle, static_cast<s32>(uNumBytes)));
}

// One buffer pair of an environment as it lies in the data.
struct FileBuffer
{
    u32 uNumberOfVertices;
    u32 uNumberOfIndices;
    // Both pointers lead into the resource's data and are not owned; they hold only while the body
    // read in Process lives.
    const u8* pucVertices;
    const u8* pucIndices;
};

// The tables of an environment while it is read and checked; whatever is still held at the end is freed.
struct EnvironmentTables
{
    Tevra_EnvironmentMesh* pxMeshes = nullptr;
    Tevra_EnvironmentStrip* pxStrips = nullptr;
    FileBuffer* pxFileBuffers = nullptr;
    Tevra_EnvironmentBuffer* pxBuffers = nullptr;

    // Runs on every return of ReadEnvironmentData, so the early ones need no clean-up. A table
    // that is handed on must have its pointer set to null, or it would be freed under its new
    // owner.
    ~EnvironmentTables()
    {
        TEVRA_DELETE_ARRAY(pxMeshes);
        TEVRA_DELETE_ARRAY(pxStrips);
        TEVRA_DELETE_ARRAY(pxFileBuffers);
        TEVRA_DELETE_ARRAY(pxBuffers);
    }
};

// Every strip against its mesh's buffer pair: the indices it reads inside the index buffer, its vertex range and
// each index it reads inside the vertex buffer. A pair without buffers is never drawn and needs no check.
bool CheckStrip(const Tevra_EnvironmentStrip& rxStrip, const FileBuffer& rxBuffer, bool bTriangleStrips)
{
    // Without this exit a strip of 0 triangles would be taken to read 0 + 2 indices.
    if (rxBuffer.uNumberOfVertices == 0 || rxBuffer.uNumberOfIndices == 0 || rxStrip.m_uNumberOfTriangles == 0)
        return true;
    // As a triangle strip, 10 triangles read 10 + 2 = 12 indices; as a list they read 10 x 3 = 30.
    // The count is widened first so that a huge one cannot wrap round to a small number.
    const u64 uIndicesRead = bTriangleStrips ? static_cast<u64>(rxStrip.m_uNumberOfTriangles) + 2
                                             : static_cast<u64>(rxStrip.m_uNumberOfTriangles) * 3;
    // With 100 indices, a start of 90 and 12 to read need 102, so the strip fails. This must come
    // before the loop below, which reads the indices without a further bound.
    if (static_cast<u64>(rxStrip.m_uStartIndex) + uIndicesRead > rxBuffer.uNumberOfIndices)
        return false;
    if (static_cast<u64>(rxStrip.m_uLowestVertexUsed) + rxStrip.m_uNumberOfVertices > rxBuffer.uNumberOfVertices)
        return false;
    // Each index is held against the size of the whole buffer, not the strip's own vertex range.
    // Indices are 2 bytes, so index 5 starts at byte 10.
    for (u64 u = 0; u < uIndicesRead; ++u)
        if (Tevra_ReadLE16(rxBuffer.pucIndices + (rxStrip.m_uStartIndex + u) * 2) >= rxBuffer.uNumberOfVertices)
            return false;
    return true;
}

// Subtypes 0 and 7: the meshes, strips and buffer pairs of the level's environment, into rxStore with its vertex
// size (vertices of uFileVertexBytes in the file are cut to it).
bool ReadEnvironmentData(Tevra_RecordReader& rxReader, Tevra_EnvironmentGeometry& rxStore, u32 uFileVertexBytes)
{
    const bool bTriangleStrips = true;
    const u32 uNumberOfMeshes = rxReader.ReadU32();
    const u32 uNumberOfStrips = rxReader.ReadU32();
    const u32 uNumberOfBuffers = rxReader.ReadU32();
    // The counts size the allocations below, so they are weighed against the data first. For 2
    // meshes, 10 strips and 2 buffers, 24 + 200 + 16 = 240 bytes must be left. Vertices and
    // indices are not in this sum; they are checked buffer by buffer.
    if (rxReader.Failed() ||
        static_cast<u64>(uNumberOfMeshes) * MESH_BYTES + static_cast<u64>(uNumberOfStrips) * STRIP_BYTES +
                static_cast<u64>(uNumberOfBuffers) * BUFFER_HEAD_BYTES >
            rxReader.GetRemaining())
        return Tevra_InputRefusal::Verify(false, "Environment counts run past the resource's data.");

    EnvironmentTables xTables;
    xTables.pxMeshes = TEVRA_NEW_ARRAY(Tevra_EnvironmentMesh, uNumberOfMeshes);
    xTables.pxStrips = TEVRA_NEW_ARRAY(Tevra_EnvironmentStrip, uNumberOfStrips);
    xTables.pxFileBuffers = TEVRA_NEW_ARRAY(FileBuffer, uNumberOfBuffers);
    xTables.pxBuffers = TEVRA_NEW_ARRAY(Tevra_EnvironmentBuffer, uNumberOfBuffers);
    if (!TEVRA_VERIFY((xTables.pxMeshes || !uNumberOfMeshes) && (xTables.pxStrips || !uNumberOfStrips) &&
                          (xTables.pxBuffers || !uNumberOfBuffers) && (xTables.pxFileBuffers || !uNumberOfBuffers),
                      "Out of memory for the environment tables."))
        return false;

    for (u32 u = 0; u < uNumberOfMeshes; ++u)
    {
        Tevra_EnvironmentMesh& rxMesh = xTables.pxMeshes[u];
        rxMesh.m_uNumberOfStrips = rxReader.ReadU32();
        rxMesh.m_uFirstStrip = rxReader.ReadU32();
        rxMesh.m_uBufferIndex = rxReader.ReadU32();
    }
    for (u32 u = 0; u < uNumberOfStrips; ++u)
    {
        Tevra_EnvironmentStrip& rxStrip = xTables.pxStrips[u];
        rxStrip.m_uNumberOfTriangles = rxReader.ReadU32();
        rxStrip.m_uStartIndex = rxReader.ReadU32();
        rxStrip.m_iMaterial = Tevra_Material_System::ConvertMaterialIndex(rxReader.ReadS32());
        rxStrip.m_uLowestVertexUsed = rxReader.ReadU32();
        rxStrip.m_uNumberOfVertices = rxReader.ReadU32();
        // Both values come from the owning mesh further down. Until then the module index holds a
        // value no mesh number can reach, which marks an unclaimed strip.
        rxStrip.m_uBufferIndex = 0;
        rxStrip.m_uModuleIndex = 0xFFFFFFFFu;
    }
    for (u32 u = 0; u < uNumberOfBuffers; ++u)
    {
        FileBuffer& rxBuffer = xTables.pxFileBuffers[u];
        rxBuffer.uNumberOfVertices = rxReader.ReadU32();
        rxBuffer.uNumberOfIndices = rxReader.ReadU32();
        // For 100 vertices of 28 bytes and 300 indices, 2800 + 600 = 3400 bytes must be left. Once
        // this holds, the 32-bit products passed to ReadSpan cannot overflow.
        if (rxReader.Failed() ||
            static_cast<u64>(rxBuffer.uNumberOfVertices) * uFileVertexBytes +
                    static_cast<u64>(rxBuffer.uNumberOfIndices) * 2 >
                rxReader.GetRemaining())
            return Tevra_InputRefusal::Verify(false, "Environment buffer runs past the resource's data.");
        rxBuffer.pucVertices = rxReader.ReadSpan(rxBuffer.uNumberOfVertices * uFileVertexBytes);
        rxBuffer.pucIndices = rxReader.ReadSpan(rxBuffer.uNumberOfIndices * 2);
    }
    if (!Tevra_InputRefusal::Verify(!rxReader.Failed(), "Environment data runs past the resource's data."))
        return false;

    // Each strip takes its mesh's buffer index and number; a mesh must stay inside the strip and buffer tables.
    for (u32 u = 0; u < uNumberOfMeshes; ++u)
    {
        const Tevra_EnvironmentMesh& rxMesh = xTables.pxMeshes[u];
        if (rxMesh.m_uNumberOfStrips == 0)
            continue;
        if (!Tevra_InputRefusal::Verify(static_cast<u64>(rxMesh.m_uFirstStrip) + rxMesh.m_uNumberOfStrips <= uNumberOfStrips &&
                                            rxMesh.m_uBufferIndex < uNumberOfBuffers,
                                        "Environment mesh names strips or a buffer beyond its tables."))
            return false;
        for (u32 uStrip = 0; uStrip < rxMesh.m_uNumberOfStrips; ++uStrip)
        {
            // If two meshes name the same strip, the later mesh's buffer and number stay.
            xTables.pxStrips[rxMesh.m_uFirstStrip + uStrip].m_uBufferIndex = rxMesh.m_uBufferIndex;
            xTables.pxStrips[rxMesh.m_uFirstStrip + uStrip].m_uModuleIndex = u;
        }
    }
    for (u32 u = 0; u < uNumberOfStrips; ++u)
    {
        const Tevra_EnvironmentStrip& rxStrip = xTables.pxStrips[u];
        // The order matters: only a claimed strip has a buffer index that was checked against the
        // table, and the second test uses that index for its lookup.
        if (!Tevra_InputRefusal::Verify(rxStrip.m_uModuleIndex != 0xFFFFFFFFu, "Environment strip belongs to no mesh.") ||
            !Tevra_InputRefusal::Verify(CheckStrip(rxStrip, xTables.pxFileBuffers[rxStrip.m_uBufferIndex], bTriangleStrips),
                                        "Environment strip reaches beyond its buffers."))
            return false;
        const FileBuffer& rxFile = xTables.pxFileBuffers[rxStrip.m_uBufferIndex];
        // The bounds are measured on the data itself, so they use the file's vertex size, and only
        // after CheckStrip has passed the indices they go through.
        if (rxFile.uNumberOfVertices != 0 && rxFile.uNumberOfIndices != 0)
            Tevra_EnvironmentGeometry::FindStripBounds(xTables.pxStrips[u], rxFile.pucVertices, uFileVertexBytes,
                                                       rxFile.pucIndices, bTriangleStrips);
    }

    // Everything holds: the buffers are made and the store takes the tables.
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    // The store sets the vertex size on the device. When it is smaller than the file's, each
    // vertex loses its tail: of 32 bytes the first 28 stay.
    const u32 uVertexBytes = rxStore.GetVertexBytes();
    for (u32 u = 0; u < uNumberOfBuffers; ++u)
    {
        const FileBuffer& rxFile = xTables.pxFileBuffers[u];
        Tevra_EnvironmentBuffer& rxBuffer = xTables.pxBuffers[u];
        rxBuffer.m_uNumberOfVertices = rxFile.uNumberOfVertices;
        rxBuffer.m_uNumberOfIndices = rxFile.uNumberOfIndices;
        // An empty pair keeps its place in the table, because strips name buffers by index, but it
        // gets no device buffers.
        if (rxFile.uNumberOfVertices == 0 || rxFile.uNumberOfIndices == 0)
            continue;
        rxBuffer.m_uVertexBuffer = Tevra_PC_ResourceLoaders::MakeStaticBuffer(
            false, rxFile.pucVertices, rxFile.uNumberOfVertices, uFileVertexBytes, uVertexBytes);
        rxBuffer.m_uIndexBuffer =
            Tevra_PC_ResourceLoaders::MakeStaticBuffer(true, rxFile.pucIndices, rxFile.uNumberOfIndices, 2, 2);
    }
    rxStore.Take(xTables.pxMeshes, uNumberOfMeshes, xTables.pxStrips, uNumberOfStrips, xTables.pxBuffers,
                 uNumberOfBuffers, bTriangleStrips, pxDevice);
    // The store owns these three tables now, so the destructor must not find them. pxFileBuffers
    // stays behind and is freed on return.
    xTables.pxMeshes = nullptr;
    xTables.pxStrips = nullptr;
    xTables.pxBuffers = nullptr;
    return true;
}

bool ReadEnvironment(const Tevra_Chunk_Header& rxHeader, Tevra_RecordReader& rxReader, bool bHighEndFormat)
{
    // The switch must come before the store is chosen below, which asks whether the high-end
    // renderer is on.
    if (!bHighEndFormat)
    {
        Tevra_InputRefusal::Report("Level was not exported using TEVRA_USE_SPECULAR_MAPS. Please re-export level.");
        Tevra_Render::SetHighEndEnvironment(false);
    }
    if ((rxHeader.m_iFlags & Tevra_Chunk_ResourceFile_PC::ENV_FLAG_DUALTEXTURE) == 0)
    {
        Tevra_InputRefusal::Report("This export format is no longer supported. Please re-export this level.");
        return true;
    }
    Tevra_EnvironmentGeometry& rxStore = bHighEndFormat && Tevra_Render::IsHighEndEnvironment()
                                             ? Tevra_EnvironmentGeometry::HighEnd()
                                             : Tevra_EnvironmentGeometry::Standard();
    // Push and Pop stand outside ReadEnvironmentData because each of its early returns would
    // otherwise need a Pop of its own.
    Tevra_ResourceStack::Push(Tevra_Chunk_ResourceFile_PC::ENVIRONMENT_RESOURCE_TYPE);
    // The vertex size follows the format of the data, not the chosen store, since it is the stride
    // at which the data is walked. The result is dropped: a refused environment still counts as
    // handled.
    ReadEnvironmentData(rxReader,
                        rxStore,
                        bHighEndFormat ? Tevra_EnvironmentGeometry::HIGHEND_VERTEX_BYTES
                                       : Tevra_EnvironmentGeometry::STANDARD_VERTEX_BYTES);
    Tevra_ResourceStack::Pop();
    return true;
}

// Subtype 3: the table of sounds whose data stays in this file until they are wanted. An entry whose data does not
// lie inside the file, or that the sound system refuses, is reported and left out.
bool ReadReplaceableSounds(Tevra_RecordReader& rxReader, s32 iFileHandle)
{
    constexpr u32 ENTRY_BYTES = 12;
    const u32 uVersion = rxReader.ReadU32();
    const u32 uCount = rxReader.ReadU32();
    if (!Tevra_InputRefusal::Verify(!rxReader.Failed(), "Replaceable sound table too short."))
        return true;
    // An unknown version is only reported; the table is then read in the same layout.
    if (uVersion != Tevra_Chunk_ResourceFile_PC::REPLACEABLE_SOUNDS_VERSION)
        Tevra_InputRefusal::Report("unknown PC sound version");
    // Dividing the bytes left avoids a product that could overflow: 120 bytes hold at most 10
    // entries.
    if (!Tevra_InputRefusal::Verify(uCount < Tevra_Chunk_ResourceFile_PC::MAX_REPLACEABLE_SOUNDS, "too many replaceable sounds") ||
        !Tevra_InputRefusal::Verify(uCount <= rxReader.GetRemaining() / ENTRY_BYTES,
                                    "Replaceable sound table holds more entries than its data."))
        return true;
    const char* pcFileName = Tevra_FileAccess::GetFileName(iFileHandle);
    const u32 uFileSize = Tevra_FileAccess::GetSize(iFileHandle);
    // The hook gets the full count before any entry is checked, so fewer accepted sounds may
    // follow.
    if (s_xSoundHooks.pfnStart)
        s_xSoundHooks.pfnStart(uCount, pcFileName ? pcFileName : "");
    for (u32 u = 0; u < uCount; ++u)
    {
        const u32 uSoundID = rxReader.ReadU32();
        const u32 uOffset = rxReader.ReadU32();
        const u32 uSize = rxReader.ReadU32();
        // In a file of 1000 bytes, offset 900 with size 100 just fits, and size 101 does not. The
        // 64-bit sum keeps a large offset from wrapping round into the file.
        const bool bInFile = uSize != 0 && static_cast<u64>(uOffset) + uSize <= uFileSize;
        const bool bAdded = bInFile && (!s_xSoundHooks.pfnAdd || s_xSoundHooks.pfnAdd(uSoundID, uOffset, uSize));
        // A refused entry does not end the loop, so the ones after it are still offered.
        Tevra_InputRefusal::Verify(bAdded, "failed to add replaceable sound info");
    }
    return true;
}

bool ProcessPlatformResource(const Tevra_Chunk_Header& rxHeader, s32 iFileHandle, const char* pcName)
{
    return Tevra_Chunk_ResourceFile_PC::Process(rxHeader, iFileHandle, pcName);
}
} // namespace

void Tevra_Chunk_ResourceFile_PC::SetSoundHooks(const SoundHooks& xHooks)
{
    // The hooks are copied, so the caller's struct need not outlive the call.
    s_xSoundHooks = xHooks;
}

// Fetches the current hooks, changes one and sets them again, so that the others stay as they
// were.
void Tevra_Chunk_ResourceFile_PC::Initialise()
{
    Tevra_Chunk_ResourceFile::Hooks xHooks = Tevra_Chunk_ResourceFile::GetHooks();
    xHooks.pfnProcessPlatformResource = &ProcessPlatformResource;
    Tevra_Chunk_ResourceFile::SetHooks(&xHooks);
}

void Tevra_Chunk_ResourceFile_PC::Shutdown()
{
    Tevra_Chunk_ResourceFile::Hooks xHooks = Tevra_Chunk_ResourceFile::GetHooks();
    // The hook is cleared only while it is still this one, so a handler installed later by other
    // code survives.
    if (xHooks.pfnProcessPlatformResource == &ProcessPlatformResource)
        xHooks.pfnProcessPlatformResource = nullptr;
    Tevra_Chunk_ResourceFile::SetHooks(&xHooks);
    FreeLevelData();
}

// False comes back only for the unused and the unrecognised subtypes. A resource refused for its
// content gives true just like a loaded one, so true does not mean that anything was made.
bool Tevra_Chunk_ResourceFile_PC::Process(const Tevra_Chunk_Header& rxHeader, s32 iFileHandle, const char* pcName)
{
    const u32 uSubtype = rxHeader.GetWord(20);
    const u32 uDataSize = rxHeader.GetWord(24);
    if (uSubtype == SUBTYPE_UNUSED)
    {
        SkipData(iFileHandle, uDataSize);
        return false;
    }
    // This compares with the highest subtype, so adding one above it means moving this bound as
    // well as adding a case below.
    if (uSubtype > SUBTYPE_ENVIRONMENT_HIGHEND)
    {
        Tevra_InputRefusal::Report("Unrecognised resource file subtype.");
        SkipData(iFileHandle, uDataSize);
        return false;
    }

    // The data is read whole: no count in it can make a read leave it, and the stream ends up after it.
    Tevra_Chunk_Body xBody(iFileHandle, uDataSize);
    if (!Tevra_InputRefusal::Verify(xBody.IsRead(), "Failed to read a PC resource."))
        return true;
    // The reader walks the bytes that xBody holds, so a loader must copy whatever is to outlast
    // this call.
    Tevra_RecordReader xReader(xBody.GetBytes(), xBody.GetSize());
    switch (uSubtype)
    {
    case SUBTYPE_ENVIRONMENT:
        return ReadEnvironment(rxHeader, xReader, false);
    case SUBTYPE_ENVIRONMENT_HIGHEND:
        return ReadEnvironment(rxHeader, xReader, true);
    case SUBTYPE_REPLACEABLE_SOUNDS:
        // The handle is used only to ask for the file's name and size; the table itself comes from
        // the reader.
        return ReadReplaceableSounds(xReader, iFileHandle);
    case SUBTYPE_CHARACTER:
        return Tevra_PC_ResourceLoaders::ReadCharacter(rxHeader, xReader);
    case SUBTYPE_OBJECT:
        return Tevra_PC_ResourceLoaders::ReadObject(rxHeader, xReader);
    case SUBTYPE_OBJECT_HIERARCHY:
        return Tevra_PC_ResourceLoaders::ReadObjectHierarchy(rxHeader, xReader);
    case SUBTYPE_CARPET:
        return Tevra_PC_ResourceLoaders::ReadCarpet(xReader);
    default:
        return true;
    }
}

void Tevra_Chunk_ResourceFile_PC::FreeLevelData()
{
    Tevra_Platform_Render::Reset();
}

// The memory is made as a u8 array and must go back through Free.
void* Tevra_Platform_Chunk_Loaders::Allocate(u32 uSize)
{
    return TEVRA_NEW_ARRAY(u8, uSize);
}

void Tevra_Platform_Chunk_Loaders::Free(void* pMemory)
{
    // The cast restores the element type that Allocate made the array with.
    u8* pucMemory = static_cast<u8*>(pMemory);
    TEVRA_DELETE_ARRAY(pucMemory);
}
