/*
 * Keeps a fixed table of materials and answers questions about them by id. While a resource file
 * is read, ProcessMaterials sizes the conversion array, makes one material per record and notes
 * its id there, so that strips and collision meshes read later can turn their file numbers into
 * ids. Every lookup by id goes through SlotOf, which yields nothing for free slots, and callers
 * then get -1, 0, false or null. The load group array doubles as the in-use mark: 0 is a free
 * slot. Initialise has to run before materials can be made, and Reset empties the table without
 * releasing it.
 */
#include "Independent/Rendering/Tevra_Material_System.h"

#include "Independent/Core/Tevra_Vector_2.h"

#include "Independent/Animation/Tevra_TextureAnimation.h"
#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HandleList.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Mesh/Tevra_CollisionMesh.h"
#include "Independent/Rendering/Tevra_RenderChunkBody.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"

#include <initializer_list>

namespace
{
constexpr s32 MAX_MATERIALS = Tevra_Material_System::TEVRA_MAX_NO_OF_MATERIALS;
constexpr s32 FIRST_ID = Tevra_Material_System::FIRST_ID;
constexpr u32 MTRL_CHUNK = Tevra_MakeChunkID("MTRL");
constexpr u32 MTNM_CHUNK = Tevra_MakeChunkID("MTNM");

// Null until Initialise has run; the other methods use this as the test for a live system.
Tevra_Material* s_pxMaterials = nullptr;
Tevra_HandleList* s_pxMaterialHandleList = nullptr;
// One entry per slot: the load group that was current when the material was made, or 0 while the
// slot is free. It has to change together with the handle list, because lookups trust this array
// and allocation trusts the list.
s32* s_piLoadGroups = nullptr;
// Indexed by the file's material number and holding ids, not slots: if file number 3 landed in
// slot 7, entry 3 is 1007.
s32* s_piConversionArray = nullptr;
s32 s_iConversionArraySize = 0;
Tevra_Material_System::FrameFlagsHook s_pfnFrameFlags = nullptr;

// Collision meshes read from a file name its materials by their numbers in that file, as strips do.
s16 ConvertCollisionMaterial(s16 sFileIndex)
{
    // The narrowing loses nothing: ids run from 1000 to 1499 and "none" is -1, all of which fit in
    // 16 bits.
    return static_cast<s16>(Tevra_Material_System::ConvertMaterialIndex(sFileIndex));
}

void FreeConversionArray()
{
    TEVRA_DELETE_ARRAY(s_piConversionArray);
    s_piConversionArray = nullptr;
    // With the size at 0, every number fails the range test in ConvertMaterialIndex, so the null
    // array is not read.
    s_iConversionArraySize = 0;
}

// The slot of an id in use; -1 otherwise (quietly for -1 and free slots, reported for ids out of range).
s32 SlotOf(s32 iId)
{
    if (iId == -1 || !s_pxMaterials)
        return -1;
    // The last valid id is 1499 (slot 499); 1500 is reported. The message shows the slot number,
    // so an id of 3 appears there as -997.
    if (iId < FIRST_ID || iId >= FIRST_ID + MAX_MATERIALS)
    {
        TEVRA_ASSERT_FORMATTED(false, ("Invalid material index: %i", static_cast<int>(iId - FIRST_ID)));
        return -1;
    }
    const s32 iSlot = iId - FIRST_ID;
    return s_piLoadGroups[iSlot] != Tevra_TextureManagement::TEVRA_TEXTURE_NOT_LOADED ? iSlot : -1;
}

bool IsLayer(s32 iLayer)
{
    return iLayer >= 0 && iLayer < static_cast<s32>(Tevra_Material::TEVRA_MATERIAL_MAXTEXTURES);
}

// Turns a texture number local to the file into a texture index. -1 means that the layer has no
// texture and passes through without a lookup.
s32 ConvertTexture(s32 iLocalNumber)
{
    return iLocalNumber == -1 ? -1 : Tevra_TextureManagement::ConvertTextureIndex(iLocalNumber);
}
} // namespace

void Tevra_Material::Clear()
{
    for (u32 u = 0; u < TEVRA_MATERIAL_MAXTEXTURES; ++u)
        m_aiTextureIndex[u] = m_aiNormalMapIndex[u] = m_aiSpecularMapIndex[u] = -1;
    m_uFlags = m_uSurfaceType = m_uTextureAnimation = 0;
}

// Sets up the table and its bookkeeping, then registers the chunk readers last, so that the
// storage is there before a chunk can arrive. A second call without a Shutdown between is reported
// and leaves the existing table alone.
void Tevra_Material_System::Initialise()
{
    if (!TEVRA_VERIFY(!s_pxMaterials, "Already initialised"))
        return;
    s_pxMaterials = TEVRA_NEW_ARRAY(Tevra_Material, MAX_MATERIALS);
    if (!TEVRA_VERIFY(s_pxMaterials, "Failed to allocated materials"))
        return;
    s_pxMaterialHandleList = TEVRA_NEW Tevra_HandleList(MAX_MATERIALS);
    s_piLoadGroups = TEVRA_NEW_ARRAY(s32, MAX_MATERIALS);
    FreeConversionArray();
    Tevra_Chunk_Loaders::RegisterChunkReader(MTRL_CHUNK, &ProcessMaterials);
    Tevra_Chunk_Loaders::RegisterChunkReader(MTNM_CHUNK, &ProcessMaterialNames);
    Tevra_CollisionMesh::SetMaterialConverter(&ConvertCollisionMaterial);
}

// Releases the storage and withdraws the two chunk readers and the collision converter, which
// would otherwise still lead into this system. Material pointers handed out earlier are dead after
// this.
void Tevra_Material_System::Shutdown()
{
    TEVRA_DELETE_ARRAY(s_pxMaterials);
    s_pxMaterials = nullptr;
    TEVRA_DELETE(s_pxMaterialHandleList);
    s_pxMaterialHandleList = nullptr;
    TEVRA_DELETE_ARRAY(s_piLoadGroups);
    s_piLoadGroups = nullptr;
    FreeConversionArray();
    Tevra_Chunk_Loaders::RegisterChunkReader(MTRL_CHUNK, nullptr);
    Tevra_Chunk_Loaders::RegisterChunkReader(MTNM_CHUNK, nullptr);
    Tevra_CollisionMesh::SetMaterialConverter(nullptr);
}

// Forgets all materials but keeps the storage and the registered readers, so the next level can
// load at once. Old contents stay in the slots until CreateMaterial clears them.
void Tevra_Material_System::Reset()
{
    if (!s_pxMaterials)
        return;
    // Freed from the top down, the slots are given out again from 0 upwards.
    for (s32 i = MAX_MATERIALS - 1; i >= 0; --i)
    {
        if (s_pxMaterialHandleList->IsHandleInUse(i))
            s_pxMaterialHandleList->FreeHandle(i);
        s_piLoadGroups[i] = 0;
    }
    FreeConversionArray();
}

bool Tevra_Material_System::IsInitialised()
{
    return s_pxMaterials != nullptr;
}

// The pointer leads into the table itself, so writes through it change the material. The slot can
// be given to another material after DestroyMaterial or Reset, so keep the id rather than the
// pointer.
Tevra_Material* Tevra_Material_System::GetMaterial(s32 iId)
{
    const s32 iSlot = SlotOf(iId);
    return iSlot < 0 ? nullptr : &s_pxMaterials[iSlot];
}

s32 Tevra_Material_System::GetTextureIndex(s32 iId, s32 iLayer)
{
    const Tevra_Material* pxMaterial = GetMaterial(iId);
    // The material is tested first, so an id without a material answers -1 quietly and a bad layer
    // is reported just for a material that exists.
    if (!pxMaterial || !TEVRA_VERIFY(IsLayer(iLayer), "Invalid texture index"))
        return -1;
    return pxMaterial->m_aiTextureIndex[iLayer];
}

s32 Tevra_Material_System::GetNormalMapIndex(s32 iId, s32 iLayer)
{
    const Tevra_Material* pxMaterial = GetMaterial(iId);
    if (!pxMaterial || !TEVRA_VERIFY(IsLayer(iLayer), "Invalid normal map index"))
        return -1;
    return pxMaterial->m_aiNormalMapIndex[iLayer];
}

s32 Tevra_Material_System::GetSpecularMapIndex(s32 iId, s32 iLayer)
{
    const Tevra_Material* pxMaterial = GetMaterial(iId);
    if (!pxMaterial || !TEVRA_VERIFY(IsLayer(iLayer), "Invalid specular map index"))
        return -1;
    return pxMaterial->m_aiSpecularMapIndex[iLayer];
}

// Takes a free slot, stamps it with the current load group and clears it, since a reused slot
// still holds its former material. A full table is reported and gives -1.
s32 Tevra_Material_System::CreateMaterial()
{
    s32 iSlot = -1;
    if (!s_pxMaterialHandleList || !s_pxMaterialHandleList->AllocateHandle(iSlot))
    {
        TEVRA_FAIL("Unable to create another material");
        return -1;
    }
    TEVRA_ASSERT(s_piLoadGroups[iSlot] == 0, "Material slot already in use");
    s_piLoadGroups[iSlot] = Tevra_TextureManagement::GetLoadGroup();
    s_pxMaterials[iSlot].Clear();
    return FIRST_ID + iSlot;
}

// Makes a material and records it under the file's number. CreateConversionArray has to come first
// with a large enough count; for a number outside the array the material is still made and
// returned, but file numbers cannot reach it.
s32 Tevra_Material_System::CreateMaterialForOriginalIndex(s32 iLocalNumber)
{
    // If the table is full this is -1, and storing it makes the file number convert to no
    // material.
    const s32 iId = CreateMaterial();
    if (TEVRA_VERIFY(iLocalNumber >= 0 && iLocalNumber < s_iConversionArraySize, "Invalid original index"))
        s_piConversionArray[iLocalNumber] = iId;
    return iId;
}

// Marks the slot free in both places. Conversion array entries that name this id are left as they
// are, so a later lookup through them finds nothing, or the slot's next owner.
void Tevra_Material_System::DestroyMaterial(s32 iId)
{
    if (!s_pxMaterials)
        return;
    if (!TEVRA_VERIFY(iId >= FIRST_ID && iId < FIRST_ID + MAX_MATERIALS, "Invalid material index"))
        return;
    const s32 iSlot = iId - FIRST_ID;
    if (!TEVRA_VERIFY(s_piLoadGroups[iSlot] != 0, "Material destroyed twice?"))
        return;
    s_piLoadGroups[iSlot] = 0;
    s_pxMaterialHandleList->FreeHandle(iSlot);
}

void Tevra_Material_System::DestroyMaterialsOfGroup(s32 iGroup)
{
    // 0 marks free slots, so taking it as a group would try to destroy each of them and report
    // them all.
    if (iGroup == 0 || !s_pxMaterials)
        return;
    for (s32 i = 0; i < MAX_MATERIALS; ++i)
        if (s_piLoadGroups[i] == iGroup)
            DestroyMaterial(FIRST_ID + i);
}

s32 Tevra_Material_System::GetLoadGroup(s32 iId)
{
    const s32 iSlot = SlotOf(iId);
    return iSlot < 0 ? 0 : s_piLoadGroups[iSlot];
}

// Counts the handles in use, not the slots scanned, so it costs nothing to call often.
s32 Tevra_Material_System::GetNumMaterials()
{
    return s_pxMaterialHandleList ? static_cast<s32>(s_pxMaterialHandleList->GetCount()) : 0;
}

// Entries start as -1: a number the chunk never reached (it stopped early) converts to no material.
void Tevra_Material_System::CreateConversionArray(s32 iCount)
{
    // One array serves one file at a time: the former file's numbers stop converting here, even
    // when the new count is 0.
    FreeConversionArray();
    if (iCount <= 0)
        return;
    s_piConversionArray = TEVRA_NEW_ARRAY(s32, static_cast<u32>(iCount));
    if (!TEVRA_VERIFY(s_piConversionArray, "out of memory for the material conversion array"))
        return;
    // Set after the allocation is known to have worked, so a failure leaves a size of 0 and every
    // conversion is refused.
    s_iConversionArraySize = iCount;
    for (s32 i = 0; i < iCount; ++i)
        s_piConversionArray[i] = -1;
}

// Turns a file's material number into an id. -1 is a legal "none" and passes quietly, while other
// numbers outside the array are reported as bad input and also give -1.
s32 Tevra_Material_System::ConvertMaterialIndex(s32 iLocalNumber)
{
    if (iLocalNumber == -1)
        return -1;
    if (!Tevra_InputRefusal::Verify(iLocalNumber >= 0 && iLocalNumber < s_iConversionArraySize, "Invalid original index"))
        return -1;
    return s_piConversionArray[iLocalNumber];
}

// Looks for a material whose first layer uses this texture and returns the one in the lowest slot.
// The second layer, maps and flags are not compared, so the result may carry more than the plain
// texture. The index is a converted one, as the materials store it. With bCreate false a miss
// gives -1.
s32 Tevra_Material_System::FindOrCreateMaterialForTexture(s32 iTextureIndex, bool bCreate)
{
    if (iTextureIndex == -1 || !s_pxMaterials)
        return -1;
    for (s32 i = 0; i < MAX_MATERIALS; ++i)
        if (s_piLoadGroups[i] != 0 && s_pxMaterials[i].m_aiTextureIndex[0] == iTextureIndex)
            return FIRST_ID + i;
    if (!bCreate)
        return -1;
    const s32 iId = CreateMaterial();
    // GetMaterial gives null for the -1 of a full table, and that -1 is then returned.
    if (Tevra_Material* pxMaterial = GetMaterial(iId))
        pxMaterial->m_aiTextureIndex[0] = iTextureIndex;
    return iId;
}

bool Tevra_Material_System::HasNormalMap(s32 iId)
{
    const Tevra_Material* pxMaterial = GetMaterial(iId);
    return pxMaterial && pxMaterial->m_aiNormalMapIndex[0] != -1;
}

bool Tevra_Material_System::HasSecondNormalMap(s32 iId)
{
    const Tevra_Material* pxMaterial = GetMaterial(iId);
    return pxMaterial && pxMaterial->m_aiNormalMapIndex[1] != -1;
}

bool Tevra_Material_System::HasSecondTexture(s32 iId)
{
    const Tevra_Material* pxMaterial = GetMaterial(iId);
    return pxMaterial && pxMaterial->m_aiTextureIndex[1] != -1;
}

u32 Tevra_Material_System::GetFlags(s32 iId)
{
    const Tevra_Material* pxMaterial = GetMaterial(iId);
    return pxMaterial ? pxMaterial->m_uFlags : 0;
}

// Reads the stored word, so a texture animation cannot switch this bit; the same holds for bit 17
// and IsAdditive.
bool Tevra_Material_System::IsFlagBit1Set(s32 iId)
{
    return (GetFlags(iId) & FLAG_ALPHA) != 0;
}

bool Tevra_Material_System::IsFlagBit17Set(s32 iId)
{
    return (GetFlags(iId) & FLAG_BIT17) != 0;
}

void Tevra_Material_System::SetFrameFlagsHook(FrameFlagsHook pfnHook)
{
    s_pfnFrameFlags = pfnHook;
}

// Gives the flag word for the animation's current frame without changing the stored one. A
// material without an animation (hash 0) answers its stored word directly, and an installed hook
// replaces the texture-animation system entirely.
u32 Tevra_Material_System::GetAnimatedFlagsOf(const Tevra_Material& rxMaterial)
{
    if (rxMaterial.m_uTextureAnimation == 0)
        return rxMaterial.m_uFlags;
    if (s_pfnFrameFlags)
    {
        u32 uSet = 0;
        u32 uClear = 0;
        // Clearing comes after setting, so a bit in both masks ends up off. Stored 0x1 with set
        // 0x4 and clear 0x1 gives 0x4.
        return s_pfnFrameFlags(rxMaterial.m_uTextureAnimation, uSet, uClear) ? (rxMaterial.m_uFlags | uSet) & ~uClear
                                                                                : rxMaterial.m_uFlags;
    }
    // Starts from the stored word, so it is also the answer if the call leaves the variable alone.
    u32 uFlags = rxMaterial.m_uFlags;
    Tevra_TextureAnimation::GetFrameFlags(rxMaterial.m_uTextureAnimation, nullptr, uFlags);
    return uFlags;
}

u32 Tevra_Material_System::GetAnimatedFlags(s32 iId)
{
    const Tevra_Material* pxMaterial = GetMaterial(iId);
    return pxMaterial ? GetAnimatedFlagsOf(*pxMaterial) : 0;
}

bool Tevra_Material_System::IsAnimatedFlagBit15Set(s32 iId)
{
    return (GetAnimatedFlags(iId) & FLAG_BIT15) != 0;
}

bool Tevra_Material_System::IsAnimatedFlagBit16Set(s32 iId)
{
    return (GetAnimatedFlags(iId) & FLAG_BIT16) != 0;
}

bool Tevra_Material_System::IsSelfIlluminated(s32 iId)
{
    return (GetAnimatedFlags(iId) & FLAG_SELF_ILLUMINATED) != 0;
}

bool Tevra_Material_System::HasDetailMap(s32 iId)
{
    return (GetAnimatedFlags(iId) & FLAG_DETAIL_MAP) != 0;
}

bool Tevra_Material_System::IsReflective(s32 iId)
{
    return (GetAnimatedFlags(iId) & FLAG_REFLECTIVE) != 0;
}

bool Tevra_Material_System::IsFlowingWater(s32 iId)
{
    return (GetAnimatedFlags(iId) & FLAG_FLOWING_WATER) != 0;
}

bool Tevra_Material_System::IsScrolling(s32 iId)
{
    return (GetAnimatedFlags(iId) & FLAG_SCROLLING) != 0;
}

bool Tevra_Material_System::HasRainSplashes(s32 iId)
{
    return (GetAnimatedFlags(iId) & FLAG_RAIN_SPLASHES) != 0;
}

bool Tevra_Material_System::IsHiddenFromEnvironment(s32 iId)
{
    return (GetAnimatedFlags(iId) & FLAG_NOT_IN_ENVIRONMENT) != 0;
}

bool Tevra_Material_System::IsAdditive(s32 iId)
{
    return (GetFlags(iId) & FLAG_ADDITIVE) != 0;
}

// Copies the current frame's offset out. rfU and rfV are written just before true is returned, so
// on false the caller's values stay as they were.
bool Tevra_Material_System::GetAnimationFrameOffset(s32 iId, f32& rfU, f32& rfV)
{
    const Tevra_Material* pxMaterial = GetMaterial(iId);
    if (!pxMaterial || pxMaterial->m_uTextureAnimation == 0)
        return false;
    Tevra_Vector_2 xOffset;
    if (!Tevra_TextureAnimation::GetFrameOffset(pxMaterial->m_uTextureAnimation, nullptr, xOffset))
        return false;
    rfU = xOffset.x;
    rfV = xOffset.y;
    return true;
}

// A specular map index alone is not enough: bit 15 or 16 must also be on in the animated word. An
// animation can therefore turn the answer on and off from frame to frame.
bool Tevra_Material_System::HasSpecularMap(s32 iId)
{
    const Tevra_Material* pxMaterial = GetMaterial(iId);
    return pxMaterial && (GetAnimatedFlagsOf(*pxMaterial) & (FLAG_BIT15 | FLAG_BIT16)) &&
           pxMaterial->m_aiSpecularMapIndex[0] != -1;
}

bool Tevra_Material_System::HasSecondSpecularMap(s32 iId)
{
    const Tevra_Material* pxMaterial = GetMaterial(iId);
    // HasSpecularMap is true just for an existing material, so it has to stand before the use of
    // pxMaterial.
    return HasSpecularMap(iId) && pxMaterial->m_aiSpecularMapIndex[1] != -1;
}

// Gives a strict order over ids: bit 17 decides first, then alpha, then the textures layer by
// layer, then the id. An id without a material counts as flags 0 and textures -1. Swapping the
// arguments flips the sign, which a sort relies on.
s32 Tevra_Material_System::CompareMaterials(s32 iIdA, s32 iIdB)
{
    if (iIdA == iIdB)
        return 0;
    const Tevra_Material* pxA = GetMaterial(iIdA);
    const Tevra_Material* pxB = GetMaterial(iIdB);
    const u32 uFlagsA = pxA ? pxA->m_uFlags : 0;
    const u32 uFlagsB = pxB ? pxB->m_uFlags : 0;
    // The order of this list is the priority. Flags 0x20000 against 0x2 gives 1, because bit 17 is
    // looked at before alpha.
    for (u32 uBit : {FLAG_BIT17, FLAG_ALPHA})
        if ((uFlagsA & uBit) != (uFlagsB & uBit))
            return (uFlagsA & uBit) ? 1 : -1;
    for (u32 uLayer = 0; uLayer < Tevra_Material::TEVRA_MATERIAL_MAXTEXTURES; ++uLayer)
    {
        const s32 iA = pxA ? pxA->m_aiTextureIndex[uLayer] : -1;
        const s32 iB = pxB ? pxB->m_aiTextureIndex[uLayer] : -1;
        // The lower index gives 1, so texture 5 against texture 9 returns 1. The ids below follow
        // the same direction.
        if (iA != iB)
            return iA < iB ? 1 : -1;
    }
    // Two different ids never compare equal, so materials that look alike still keep a fixed
    // order.
    return iIdA < iIdB ? 1 : -1;
}

// ---------------------------------------------------------------------------------------------------------------
// MTRL: the count is checked against the smallest record its version allows before any material is made.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Material_System::ProcessMaterials(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    const s32 iVersion = rxHeader.m_iVersion;
    const s32 iCount = static_cast<s32>(rxHeader.GetWord(16));
    Tevra_InputRefusal::Verify(iVersion <= TEVRA_CHUNK_MATERIAL_VERSION, "Unknown chunk version");
    Tevra_RenderChunkBody xBody(rxHeader, iFileHandle);
    if (!xBody.IsRead())
        return false;
    Tevra_RecordReader& rxReader = xBody.Reader();
    const u32 uLayers = iVersion >= 2 ? 2 : 1;
    const u32 uPerLayer = 1 + (iVersion >= 3 ? 1 : 0) + (iVersion >= 5 ? 1 : 0);
    // Each field is 4 bytes; the 1 in the middle is the flag word. Version 0 has one texture and
    // the flags, 8 bytes. Version 3 has 2 layers of 2 numbers, flags and surface type, 24 bytes.
    // Version 5 has 2 layers of 3 numbers and three single words, 36 bytes. It must match the
    // reads in the loop below.
    const u32 uRecordBytes = 4 * (uLayers * uPerLayer + 1 + (iVersion >= 1 ? 1 : 0) + (iVersion >= 4 ? 1 : 0));
    if (!Tevra_RenderChunk::CheckCount(rxReader, iCount, uRecordBytes, MTRL_CHUNK, "material count"))
        return false;
    // Has to precede the loop, as CreateMaterialForOriginalIndex stores each id in this array.
    CreateConversionArray(iCount);
    for (s32 i = 0; i < iCount; ++i)
    {
        Tevra_Material* pxMaterial = GetMaterial(CreateMaterialForOriginalIndex(i));
        // The table is full. Materials made so far stay, and the remaining file numbers keep
        // converting to -1.
        if (!pxMaterial)
            return false;
        for (u32 uLayer = 0; uLayer < uLayers; ++uLayer)
        {
            // The reads must keep this order, since the fields follow each other in the record and
            // each one moves the reader on.
            pxMaterial->m_aiTextureIndex[uLayer] = rxReader.ReadS32();
            if (iVersion >= 3)
                pxMaterial->m_aiNormalMapIndex[uLayer] = rxReader.ReadS32();
            if (iVersion >= 5)
                pxMaterial->m_aiSpecularMapIndex[uLayer] = rxReader.ReadS32();
        }
        pxMaterial->m_uFlags = rxReader.ReadU32();
        if (iVersion >= 1)
            pxMaterial->m_uSurfaceType = rxReader.ReadU32();
        if (iVersion >= 4)
            pxMaterial->m_uTextureAnimation = rxReader.ReadU32();
        // Runs over both layers whatever the version: fields the record lacked still hold the -1
        // from Clear, which ConvertTexture passes through.
        for (u32 uLayer = 0; uLayer < Tevra_Material::TEVRA_MATERIAL_MAXTEXTURES; ++uLayer)
        {
            pxMaterial->m_aiTextureIndex[uLayer] = ConvertTexture(pxMaterial->m_aiTextureIndex[uLayer]);
            pxMaterial->m_aiNormalMapIndex[uLayer] = ConvertTexture(pxMaterial->m_aiNormalMapIndex[uLayer]);
            pxMaterial->m_aiSpecularMapIndex[uLayer] = ConvertTexture(pxMaterial->m_aiSpecularMapIndex[uLayer]);
        }
    }
    return true;
}

// Reads nothing and stores nothing, so materials in this table can be found by number but not by
// name.
bool Tevra_Material_System::ProcessMaterialNames(Tevra_Chunk_Header&, s32)
{
    return false;
}
