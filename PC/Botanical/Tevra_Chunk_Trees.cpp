/*
 * Turns the two tree chunks of a level into instance sets and tree types and hands them to the
 * render manager. Each registered reader loads its chunk's body; a parser then checks version and
 * count and builds everything in a local array. The record reader moves forward through the body,
 * so fields must be read in their stored order. Sizes are checked against the bytes left before
 * memory is taken for a count from the file. The manager is given the result only once the whole
 * body has passed, so a refused chunk leaves its sets and types as they were.
 */
#include "PC/Botanical/Tevra_Chunk_Trees.h"

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Body.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_LittleEndian.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Rendering/Tevra_RenderChunkBody.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "PC/Botanical/Tevra_Direct3D_Botanicals_Game_Render_Manager.h"

#include <bit>
#include <initializer_list>
#include <cmath>

namespace
{
constexpr u32 TEVRA_CHUNK_TRIS = Tevra_MakeChunkID("TRIS");
constexpr u32 TEVRA_CHUNK_TRTY = Tevra_MakeChunkID("TRTY");
// The fewest bytes one set, type, level or page can take, used to bound a count before allocating.
// A level has at least a 4-byte string, 5 floats and 2 counts, 4 + 20 + 8 = 32; a page has a
// string and 8 floats, 4 + 32 = 36. A change to the stored fields must be followed here.
constexpr u32 SET_HEAD_BYTES = 8;
constexpr u32 TYPE_HEAD_BYTES = 32;
constexpr u32 LEVEL_HEAD_BYTES = 32;
constexpr u32 PAGE_BYTES = 36;

using Manager = Tevra_Direct3D_Botanicals_Game_Render_Manager;

// The size is 64-bit so that a count times a record size cannot wrap: 0x20000000 sets of 8 bytes
// would come to 0 in 32 bits. A reader that has already failed fits nothing, not even 0 bytes.
bool Fits(const Tevra_RecordReader& rxReader, u64 uBytes)
{
    return !rxReader.Failed() && uBytes <= rxReader.GetRemaining();
}

bool IsFinite(f32 fValue)
{
    return std::isfinite(fValue);
}

// A texture by name, asked for in the level's load group; -1 for none.
s32 ReadTexture(Tevra_RecordReader& rxReader)
{
    char acName[Tevra_RenderChunk::NAME_CHARS];
    bool bPresent = false;
    // The string is read before any test so that the reader moves past it in every case; the
    // fields behind it depend on that. Without an initialised texture manager the level or page
    // still loads, with texture -1.
    Tevra_RenderChunk::ReadString(rxReader, acName, sizeof(acName), &bPresent);
    if (!bPresent || acName[0] == '\0' || rxReader.Failed() || !Tevra_TextureManagement::IsInitialised())
        return -1;
    return Tevra_TextureManagement::RequestTexture(acName, Tevra_TextureManagement::GetLoadGroup());
}

// Moves the caller's pointer on by 4, so successive calls lay the fields side by side.
void PutF32(u8*& rpucOut, f32 fValue)
{
    Tevra_WriteLE32(rpucOut, std::bit_cast<u32>(fValue));
    rpucOut += 4;
}

// One level: its source vertices turned into the buffer's layout.
bool ReadLevel(Tevra_RecordReader& rxReader, bool bLeaves, Tevra_Botanical_Geometry& rxLevel)
{
    rxLevel.m_iTexture = ReadTexture(rxReader);
    rxLevel.m_fNearStart = rxReader.ReadF32();
    rxLevel.m_fNearEnd = rxReader.ReadF32();
    rxLevel.m_fFarStart = rxReader.ReadF32();
    rxLevel.m_fFarEnd = rxReader.ReadF32();
    rxLevel.m_fMinimumFade = rxReader.ReadF32();
    const u32 uVertices = rxReader.ReadU32();
    const u32 uIndices = rxReader.ReadU32();
    const u32 uStride = bLeaves ? Tevra_Botanical_Geometry::LEAF_VERTEX_BYTES
                                : Tevra_Botanical_Geometry::GEOMETRY_VERTEX_BYTES;
    // NaN and infinity are refused before UpdateLevelRange derives its reciprocals from the
    // ranges.
    for (f32 fValue : {rxLevel.m_fNearStart, rxLevel.m_fNearEnd, rxLevel.m_fFarStart, rxLevel.m_fFarEnd,
                       rxLevel.m_fMinimumFade})
        if (!IsFinite(fValue))
            return false;
    // Vertices and indices are measured together against what is left. Passing also keeps the
    // 32-bit product in the Allocate call below from wrapping, since the body's own size is a u32.
    if (uIndices % 3 != 0 || !Fits(rxReader, static_cast<u64>(uVertices) * uStride + static_cast<u64>(uIndices) * 4))
        return false;
    if (!rxLevel.m_xSourceVertices.Allocate(uVertices * uStride) || !rxLevel.m_xSourceIndices.Allocate(uIndices))
        return false;
    rxLevel.m_uSourceVertexCount = uVertices;
    for (u32 u = 0; u < uVertices; ++u)
    {
        // The stored order is position, extras, colour, u, v, but the buffer has the colour at
        // byte 12 and the extras last, so they wait in afExtra. A leaf's corner moves from bytes
        // 12-19 to 24-31, a trunk's normal from 12-23 to 24-35.
        u8* pucOut = rxLevel.m_xSourceVertices.Data() + static_cast<size_t>(u) * uStride;
        f32 afPosition[3], afExtra[3];
        for (f32& rfValue : afPosition)
            rfValue = rxReader.ReadF32();
        for (u32 uExtra = 0; uExtra < (bLeaves ? 2u : 3u); ++uExtra)
            afExtra[uExtra] = rxReader.ReadF32();
        const u32 uColour = rxReader.ReadU32();
        const f32 fU = rxReader.ReadF32();
        const f32 fV = rxReader.ReadF32();
        for (f32 fValue : afPosition)
            PutF32(pucOut, fValue);
        Tevra_WriteLE32(pucOut, uColour);
        pucOut += 4;
        PutF32(pucOut, fU);
        PutF32(pucOut, fV);
        for (u32 uExtra = 0; uExtra < (bLeaves ? 2u : 3u); ++uExtra)
            PutF32(pucOut, afExtra[uExtra]);
    }
    for (u32 u = 0; u < uIndices; ++u)
    {
        rxLevel.m_xSourceIndices[u] = rxReader.ReadU32();
        // An index must name a vertex of this level, so a level without vertices can have no
        // indices.
        if (rxLevel.m_xSourceIndices[u] >= uVertices)
            return false;
    }
    rxLevel.UpdateLevelRange();
    return !rxReader.Failed();
}

bool ReadLevels(Tevra_RecordReader& rxReader, u32 uCount, bool bLeaves,
                Tevra_Botanical_Array<Tevra_Botanical_Geometry>& rxLevels)
{
    if (!rxLevels.Allocate(uCount))
        return false;
    for (u32 u = 0; u < uCount; ++u)
        if (!ReadLevel(rxReader, bLeaves, rxLevels[u]))
            return false;
    return true;
}

bool ReadType(Tevra_RecordReader& rxReader, Tevra_Botanical_TreeType& rxType)
{
    rxType.m_uTreeId = rxReader.ReadU32();
    rxType.m_fImposterBlendStart = rxReader.ReadF32();
    rxType.m_fImposterBlendRange = rxReader.ReadF32();
    rxType.m_uInstancesPerDrawLimit = rxReader.ReadU32();
    u32 auCounts[4];
    for (u32& ruCount : auCounts)
        ruCount = rxReader.ReadU32();
    // The negated comparison also catches a NaN range, which compares false with everything; an
    // infinite one needs the IsFinite test beside it.
    if (rxReader.Failed() || rxType.m_uTreeId == Tevra_Direct3D_BGR_TypeID::INVALID_ID ||
        rxType.m_uTreeId > Manager::MAX_TREE_TYPE_ID || !IsFinite(rxType.m_fImposterBlendStart) ||
        !(rxType.m_fImposterBlendRange > 0.0f) || !IsFinite(rxType.m_fImposterBlendRange) ||
        rxType.m_uInstancesPerDrawLimit == 0 || rxType.m_uInstancesPerDrawLimit > 256)
        return false;
    // A lower bound for each count on its own: 16 pages need at least 576 bytes. Levels check
    // their vertices and indices again as they are read, and pages that run short are caught by
    // the Failed test at the end.
    for (u32 u = 0; u < 4; ++u)
        if (auCounts[u] > TEVRA_TREE_MAX_LEVELS ||
            !Fits(rxReader, static_cast<u64>(auCounts[u]) * (u == 3 ? PAGE_BYTES : LEVEL_HEAD_BYTES)))
            return false;
    // The calls stand in stored order, and the first failure stops the chain, so no list is read
    // from a wrong position.
    if (!ReadLevels(rxReader, auCounts[0], false, rxType.m_xGeometryA) ||
        !ReadLevels(rxReader, auCounts[1], false, rxType.m_xGeometryB) ||
        !ReadLevels(rxReader, auCounts[2], true, rxType.m_xLeaves) || !rxType.m_xPages.Allocate(auCounts[3]))
        return false;
    for (u32 u = 0; u < auCounts[3]; ++u)
    {
        Tevra_Botanical_ImposterPage& rxPage = rxType.m_xPages[u];
        rxPage.m_iTexture = ReadTexture(rxReader);
        rxPage.m_fNear = rxReader.ReadF32();
        rxPage.m_fFar = rxReader.ReadF32();
        rxPage.m_fWidth = rxReader.ReadF32();
        rxPage.m_fHeight = rxReader.ReadF32();
        for (f32& rfValue : rxPage.m_afUV)
            rfValue = rxReader.ReadF32();
        // A page from a chunk always carries its own rectangle, so the 0.5 coordinates do not
        // apply to it.
        rxPage.m_bHasDescription = true;
        for (f32 fValue : {rxPage.m_fNear, rxPage.m_fFar, rxPage.m_fWidth, rxPage.m_fHeight, rxPage.m_afUV[0],
                           rxPage.m_afUV[1], rxPage.m_afUV[2], rxPage.m_afUV[3]})
            if (!IsFinite(fValue))
                return false;
    }
    return !rxReader.Failed();
}

// For sets the manager has not been given. When reading stopped early, the slots past that point
// were never filled, so this counts on Allocate leaving them null.
void DeleteSets(Tevra_Botanical_Array<Tevra_Botanical_InstanceSet*>& rxSets)
{
    for (u32 u = 0; u < rxSets.Size(); ++u)
        TEVRA_DELETE(rxSets[u]);
    rxSets.Clear();
}
} // namespace

u32 Tevra_Chunk_Trees::GetSetsChunkID()
{
    return TEVRA_CHUNK_TRIS;
}

u32 Tevra_Chunk_Trees::GetTypesChunkID()
{
    return TEVRA_CHUNK_TRTY;
}

bool Tevra_Chunk_Trees::ReadInstanceSets(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    // xBody holds the bytes until the return; the parser copies the instances out, so the sets it
    // keeps do not point into them.
    const Tevra_Chunk_Body xBody(iFileHandle, rxHeader.GetBodyBytes());
    if (!Tevra_InputRefusal::Verify(xBody.IsRead(), "Tree instance sets could not be read."))
        return false;
    return ParseInstanceSets(rxHeader.m_iVersion, xBody.GetBytes(), xBody.GetSize());
}

bool Tevra_Chunk_Trees::ReadTreeTypes(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    const Tevra_Chunk_Body xBody(iFileHandle, rxHeader.GetBodyBytes());
    if (!Tevra_InputRefusal::Verify(xBody.IsRead(), "Tree types could not be read."))
        return false;
    return ParseTreeTypes(rxHeader.m_iVersion, xBody.GetBytes(), xBody.GetSize());
}

bool Tevra_Chunk_Trees::ParseInstanceSets(s32 iVersion, const u8* pucBody, u32 uBodyBytes)
{
    if (!Tevra_InputRefusal::Verify(iVersion == TEVRA_CHUNK_TREE_SETS_VERSION,
                                    "Unknown version of tree instance sets (%d) - refusing them.",
                                    static_cast<int>(iVersion)))
        return false;
    Tevra_RecordReader xReader(pucBody, uBodyBytes);
    const u32 uCount = xReader.ReadU32();
    // A body too short for the count itself is refused here as well, because Fits also tests
    // whether the reader has failed.
    if (!Tevra_InputRefusal::Verify(Fits(xReader, static_cast<u64>(uCount) * SET_HEAD_BYTES),
                                    "Tree instance set count (%u) runs past its chunk - refusing them.", uCount))
        return false;
    Tevra_Botanical_Array<Tevra_Botanical_InstanceSet*> xSets;
    if (!xSets.Allocate(uCount))
        return false;
    bool bGood = true;
    for (u32 u = 0; u < uCount && bGood; ++u)
    {
        const u32 uId = xReader.ReadU32();
        const u32 uInstances = xReader.ReadU32();
        // Checked before the set is made, so a damaged count cannot ask for more instances than
        // the body holds, and the reads below cannot run short. 100 instances need 3,600 bytes.
        bGood = uId != Tevra_Direct3D_BGR_TypeID::INVALID_ID && uId <= Manager::MAX_TREE_TYPE_ID &&
                Fits(xReader, static_cast<u64>(uInstances) * Tevra_Botanical_PackedInstance::BYTES);
        if (!bGood)
            break;
        xSets[u] = Tevra_Direct3D_Botanicals_Game_Render_MakeData(uInstances);
        bGood = xSets[u] != nullptr;
        if (!bGood)
            break;
        xSets[u]->m_uTreeTypeId = uId;
        for (u32 uInstance = 0; uInstance < uInstances; ++uInstance)
            xSets[u]->m_xInstances[uInstance].Read(xReader);
        // Only the positions need this test; rotation and lighting come from single bytes, which
        // are finite whatever they hold.
        for (u32 uInstance = 0; uInstance < uInstances && bGood; ++uInstance)
            for (f32 fValue : xSets[u]->m_xInstances[uInstance].m_afPosition)
                bGood = bGood && IsFinite(fValue);
    }
    if (!Tevra_InputRefusal::Verify(bGood && !xReader.Failed(),
                                    "Tree instance sets are damaged (a bad type id, a bad position or too short) - "
                                    "refusing them."))
    {
        DeleteSets(xSets);
        return false;
    }
    Manager& rxManager = Manager::GetInstance();
    // From here on the sets are the manager's, and nothing below may delete them.
    rxManager.SetInstanceSets(xSets);
    rxManager.MarkBuffersStale();
    return true;
}

bool Tevra_Chunk_Trees::ParseTreeTypes(s32 iVersion, const u8* pucBody, u32 uBodyBytes)
{
    if (!Tevra_InputRefusal::Verify(iVersion == TEVRA_CHUNK_TREE_TYPES_VERSION,
                                    "Unknown version of tree types (%d) - refusing them.", static_cast<int>(iVersion)))
        return false;
    Tevra_RecordReader xReader(pucBody, uBodyBytes);
    const u32 uCount = xReader.ReadU32();
    if (!Tevra_InputRefusal::Verify(Fits(xReader, static_cast<u64>(uCount) * TYPE_HEAD_BYTES),
                                    "Tree type count (%u) runs past its chunk - refusing them.", uCount))
        return false;
    Tevra_Botanical_Array<Tevra_Botanical_TreeType> xTypes;
    if (!xTypes.Allocate(uCount))
        return false;
    bool bGood = true;
    for (u32 u = 0; u < uCount && bGood; ++u)
    {
        bGood = ReadType(xReader, xTypes[u]);
        // Compares the new id with each earlier one, so a repeated id refuses the whole chunk.
        // After a failed ReadType the loop does not run, as the id may not have been read.
        for (u32 uEarlier = 0; uEarlier < u && bGood; ++uEarlier)
            bGood = xTypes[uEarlier].GetTreeId() != xTypes[u].GetTreeId();
    }
    // The types are held by value in xTypes, so this path needs no counterpart to DeleteSets.
    if (!Tevra_InputRefusal::Verify(bGood && !xReader.Failed(),
                                    "Tree types are damaged (a bad id, level or index, or too short) - refusing them."))
        return false;
    Manager& rxManager = Manager::GetInstance();
    // Must come before the registration, which takes no argument and so can only work on what the
    // manager already holds.
    rxManager.SetTreeTypes(xTypes);
    rxManager.RegisterTreeTypes();
    rxManager.MarkBuffersStale();
    return true;
}

void Tevra_Chunk_Trees::RegisterChunkReaders()
{
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_TRIS, &Tevra_Chunk_Trees::ReadInstanceSets);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_TRTY, &Tevra_Chunk_Trees::ReadTreeTypes);
}

// Puts null in place of each reader under the same ID, so a chunk added to the registration above
// needs its line here too.
void Tevra_Chunk_Trees::UnregisterChunkReaders()
{
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_TRIS, nullptr);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_TRTY, nullptr);
}
