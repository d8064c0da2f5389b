/*
 * Keeps a registry of textures by hashed name, giving each a fixed slot index that indexes the
 * parallel arrays for record, load state and flags. A request just reserves the slot and marks
 * work pending; the platform layer loads images later, when the load group changes or
 * LoadPendingTextures is called. Files number their textures locally, so the TEXT reader builds a
 * conversion list from local number to slot, and the TXFL reader then needs that list to place its
 * flags. Initialise must run before requests, because the tree pointer doubles as the initialised
 * flag.
 */
#include "Independent/Rendering/Tevra_TextureManagement.h"

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_ResourceFile.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HandleList.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_HashTree.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/Rendering/Tevra_RenderChunkBody.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"

#include <cstring>

// One allocation reached two ways, through the hash tree and through s_apxRecords. ReleaseTexture
// takes it out of the tree before deleting it, so neither path is left pointing at freed memory.
struct Tevra_TextureRecord
{
    s32 m_iIndex;
    // The key the record was added under, kept so that ReleaseTexture can remove it from the tree
    // without hashing the name again.
    u32 m_uNameHash;
    Tevra_String m_xName;
};

namespace
{
constexpr s32 MAX_TEXTURES = Tevra_TextureManagement::TEVRA_MAX_NO_OF_TEXTURES;
constexpr u32 TEXT_CHUNK = Tevra_MakeChunkID("TEXT");
constexpr u32 TXFL_CHUNK = Tevra_MakeChunkID("TXFL");
using Tevra_RenderChunk::NAME_CHARS;

Tevra_HashTree<Tevra_TextureRecord>* s_pxTextureTree = nullptr;
Tevra_HandleList* s_pxTextureHandleList = nullptr;
// The tree finds a record by hash; this finds it by index.
Tevra_TextureRecord* s_apxRecords[MAX_TEXTURES] = {};
// Per slot: TEVRA_TEXTURE_UNUSED when free, TEVRA_TEXTURE_NOT_LOADED from the request until the
// load, then the load group it was loaded in. The release functions choose their textures by this
// value.
s32 s_aiLoaded[MAX_TEXTURES];
u32 s_auTextureFlags[MAX_TEXTURES] = {};
s32 s_iLoadGroup = Tevra_TextureManagement::LOAD_GROUP_AFTER_STARTUP;
// A single flag for the whole registry: at least one record has been made since the last flush.
bool s_bTexturesPending = false;
s32 s_iNumTextures = 0;
// Set when a new record is made, not when its image arrives. A request that finds an existing
// texture leaves it alone, and releasing that texture puts it back to -1.
s32 s_iLastTextureLoaded = -1;
// Slot index by local texture number, for the latest list created. Each CreateConversionList call
// replaces it.
s32* s_piConversionList = nullptr;
s32 s_iConversionListSize = 0;
// Initialise and Shutdown leave this as it is, so it can be set before the first Initialise and
// runs again on a later one.
void (*s_pfnTextureProjectHook)() = nullptr;

// Checks the range only; a free slot passes, so code that needs a record must also test
// s_apxRecords.
bool IsIndex(s32 iIndex)
{
    return iIndex >= 0 && iIndex < MAX_TEXTURES;
}

void FreeConversionList()
{
    TEVRA_DELETE_ARRAY(s_piConversionList);
    s_piConversionList = nullptr;
    s_iConversionListSize = 0;
}

// Hands every occupied slot to the platform under the group current at that moment, which is why
// SetLoadGroup calls it before changing the group.
void FlushPending()
{
    if (!s_bTexturesPending || !s_pxTextureTree)
        return;
    // Cleared before the loop, so a texture requested while loading runs sets it again and is
    // picked up by the next flush.
    s_bTexturesPending = false;
    for (s32 i = 0; i < MAX_TEXTURES; ++i)
        if (s_apxRecords[i])
            Tevra_PlatformTextureManagement::LoadTexture(s_apxRecords[i]->m_xName.GetTextOrEmpty(), i);
}

// Resource files store images under their folder prefix; the registry is asked with the rest of the name.
s32 RequestStoredTexture(const char* pcName)
{
    // Passing the current group makes both SetLoadGroup calls inside RequestTexture return early,
    // so asking for an index here does not start a flush.
    return Tevra_TextureManagement::RequestTexture(pcName, Tevra_TextureManagement::GetLoadGroup());
}

void LoadStoredTexture(s32 iFileHandle, u32 uDataSize, s32 iIndex)
{
    // The slot is stamped before the platform reads the data, so GetLoaded already gives the group
    // during the read.
    Tevra_TextureManagement::SetLoaded(iIndex, Tevra_TextureManagement::GetLoadGroup());
    Tevra_PlatformTextureManagement::LoadTextureFromFile(iFileHandle, uDataSize, iIndex);
}
} // namespace

void Tevra_TextureManagement::Initialise()
{
    if (!TEVRA_VERIFY(!s_pxTextureTree, "Texture management already initialised"))
        return;
    s_pxTextureTree = TEVRA_NEW Tevra_HashTree<Tevra_TextureRecord>(MAX_TEXTURES);
    s_pxTextureHandleList = TEVRA_NEW Tevra_HandleList(MAX_TEXTURES);
    for (s32 i = 0; i < MAX_TEXTURES; ++i)
    {
        s_aiLoaded[i] = TEVRA_TEXTURE_UNUSED;
        s_auTextureFlags[i] = 0;
        s_apxRecords[i] = nullptr;
    }
    FreeConversionList();
    s_iLoadGroup = LOAD_GROUP_AFTER_STARTUP;
    s_iNumTextures = 0;
    s_iLastTextureLoaded = -1;
    s_bTexturesPending = false;
    Tevra_PlatformTextureManagement::Initialise();

    Tevra_Chunk_Loaders::RegisterChunkReader(TEXT_CHUNK, &ProcessTextureNames);
    Tevra_Chunk_Loaders::RegisterChunkReader(TXFL_CHUNK, &ProcessTextureFlags);
    // The hooks are read, changed and written back, so those that belong to other owners keep
    // their values.
    Tevra_Chunk_ResourceFile::Hooks xHooks = Tevra_Chunk_ResourceFile::GetHooks();
    xHooks.pfnRequestTexture = &RequestStoredTexture;
    xHooks.pfnIsTextureLoaded = [](s32 iIndex) { return GetLoaded(iIndex) >= 1; };
    xHooks.pfnLoadTexture = &LoadStoredTexture;
    Tevra_Chunk_ResourceFile::SetHooks(&xHooks);

    // Runs last, when the tree, the platform layer and the chunk readers are in place, so the hook
    // can already request textures.
    if (s_pfnTextureProjectHook)
        s_pfnTextureProjectHook();
}

void Tevra_TextureManagement::Shutdown()
{
    if (!s_pxTextureTree)
        return;
    // Must come first: each release uses the tree, the handle list and the platform layer, which
    // are taken down below.
    ReleaseAllTextures();
    s_iNumTextures = 0;
    TEVRA_DELETE(s_pxTextureTree);
    s_pxTextureTree = nullptr;
    TEVRA_DELETE(s_pxTextureHandleList);
    s_pxTextureHandleList = nullptr;
    FreeConversionList();
    Tevra_Chunk_Loaders::RegisterChunkReader(TEXT_CHUNK, nullptr);
    Tevra_Chunk_Loaders::RegisterChunkReader(TXFL_CHUNK, nullptr);
    Tevra_Chunk_ResourceFile::Hooks xHooks = Tevra_Chunk_ResourceFile::GetHooks();
    xHooks.pfnRequestTexture = nullptr;
    xHooks.pfnIsTextureLoaded = nullptr;
    xHooks.pfnLoadTexture = nullptr;
    Tevra_Chunk_ResourceFile::SetHooks(&xHooks);
    Tevra_PlatformTextureManagement::Shutdown();
}

bool Tevra_TextureManagement::IsInitialised()
{
    return s_pxTextureTree != nullptr;
}

void Tevra_TextureManagement::SetProjectHook(void (*pfnHook)())
{
    s_pfnTextureProjectHook = pfnHook;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_TextureManagement::RequestTexture
//   The request runs in the asked group: a group other than the current one flushes what is pending on the way
//   in and on the way out, so the new texture is loaded and stamped with its own group before the call returns.
// ---------------------------------------------------------------------------------------------------------------
s32 Tevra_TextureManagement::RequestTexture(const char* pcName, s32 iLoadGroup, bool* pbIsNew)
{
    if (!pcName || !pcName[0] || !s_pxTextureTree)
        return TEVRA_TEXTURE_NONE;
    Tevra_InputRefusal::Verify(!std::strchr(pcName, '/'), "Textures must not contain '/' in them %s", pcName);

    const s32 iPreviousGroup = s_iLoadGroup;
    // Example: the current group is 2 and the request asks for 3. This call flushes what waits in
    // group 2, the new texture is registered under 3, and the restoring call at the end flushes it
    // while 3 is still current, then returns to 2. Asked for group 2 instead, neither call flushes
    // and the texture waits.
    SetLoadGroup(iLoadGroup);
    // Lookup goes by hash alone. Two names with the same hash give the same index, and the record
    // keeps the text of the first.
    const u32 uHash = Tevra_HashNameNoExtension(pcName);
    s32 iIndex = FindTexture(uHash);
    // Set from the lookup, before registration is tried, so it is also true when registration then
    // fails; the returned index tells the two apart. The early return above does not write it.
    if (pbIsNew)
        *pbIsNew = iIndex == TEVRA_TEXTURE_NONE;
    if (iIndex == TEVRA_TEXTURE_NONE)
    {
        // FindTexture answers none for a zero hash without searching, so the second Find in this
        // chain is what stops a zero-hash name from being registered twice.
        if (s_iNumTextures >= MAX_TEXTURES)
            TEVRA_FAIL("Too many textures loaded");
        else if (s_pxTextureTree->Find(uHash) || !s_pxTextureHandleList)
            TEVRA_FAIL("Texture has some hash ID as an earlier texture");
        else if (!s_pxTextureHandleList->AllocateHandle(iIndex))
        {
            TEVRA_FAIL("Failed to get new texture DI");
            // AllocateHandle was given iIndex to fill, so it is put back to none rather than
            // trusting what a failed call left there.
            iIndex = TEVRA_TEXTURE_NONE;
        }
        else
        {
            Tevra_TextureRecord* pxRecord = TEVRA_NEW Tevra_TextureRecord{iIndex, uHash, Tevra_String(pcName)};
            if (!s_pxTextureTree->Add(uHash, pxRecord))
            {
                TEVRA_FAIL("Texture has some hash ID as an earlier texture");
                // The handle has to be freed while iIndex still holds it, before the index is set
                // to none for the caller.
                TEVRA_DELETE(pxRecord);
                s_pxTextureHandleList->FreeHandle(iIndex);
                iIndex = TEVRA_TEXTURE_NONE;
            }
            else
            {
                TEVRA_ASSERT(s_aiLoaded[iIndex] == TEVRA_TEXTURE_UNUSED, "Index already in use in Loaded array");
                s_apxRecords[iIndex] = pxRecord;
                ++s_iNumTextures;
                s_aiLoaded[iIndex] = TEVRA_TEXTURE_NOT_LOADED;
                // ReleaseTexture does not clear the flags, so without this a reused slot would
                // start with those of its former texture.
                s_auTextureFlags[iIndex] = 0;
                s_bTexturesPending = true;
                s_iLastTextureLoaded = iIndex;
            }
        }
    }
    SetLoadGroup(iPreviousGroup);
    return iIndex;
}

// Zero stands for no name here, matching what GetTextureNameHash returns for an empty slot.
s32 Tevra_TextureManagement::FindTexture(u32 uNameHash)
{
    if (uNameHash == 0 || !s_pxTextureTree)
        return TEVRA_TEXTURE_NONE;
    const Tevra_TextureRecord* pxRecord = s_pxTextureTree->Find(uNameHash);
    return pxRecord ? pxRecord->m_iIndex : TEVRA_TEXTURE_NONE;
}

// The pointer is into the record itself and is good only until that texture is released.
const Tevra_String* Tevra_TextureManagement::GetTextureName(s32 iIndex)
{
    return IsIndex(iIndex) && s_apxRecords[iIndex] ? &s_apxRecords[iIndex]->m_xName : nullptr;
}

u32 Tevra_TextureManagement::GetTextureNameHash(s32 iIndex)
{
    const Tevra_String* pxName = GetTextureName(iIndex);
    return pxName ? Tevra_HashNameNoExtension(pxName->GetTextOrEmpty()) : 0;
}

// The caller's array needs room for MAX_TEXTURES entries. Free slots give null, and the other
// pointers last only as long as their records.
void Tevra_TextureManagement::GetTextureNameTable(const char** ppcNames)
{
    for (s32 i = 0; i < MAX_TEXTURES; ++i)
        ppcNames[i] = s_apxRecords[i] ? s_apxRecords[i]->m_xName.GetTextOrEmpty() : nullptr;
}

s32 Tevra_TextureManagement::GetNumTextures()
{
    return s_iNumTextures;
}

// Requests are not counted, so one release ends the texture for every holder of the index, and the
// freed handle may be given to another name.
void Tevra_TextureManagement::ReleaseTexture(s32 iIndex)
{
    if (!IsIndex(iIndex) || !s_apxRecords[iIndex])
        return;
    Tevra_TextureRecord* pxRecord = s_apxRecords[iIndex];
    Tevra_PlatformTextureManagement::ReleaseTexture(iIndex);
    s_aiLoaded[iIndex] = TEVRA_TEXTURE_UNUSED;
    // The hash is read from the record, so this has to come before the delete.
    s_pxTextureTree->Remove(pxRecord->m_uNameHash);
    TEVRA_DELETE(pxRecord);
    s_apxRecords[iIndex] = nullptr;
    s_pxTextureHandleList->FreeHandle(iIndex);
    if (s_iLastTextureLoaded == iIndex)
        s_iLastTextureLoaded = -1;
    --s_iNumTextures;
}

// Keeps textures loaded in LOAD_GROUP_PERMANENT or a lower group. Those still waiting to load go
// whatever group they were requested in, since the slot does not record a group until then.
void Tevra_TextureManagement::ReleaseLevelTextures()
{
    for (s32 i = 0; i < MAX_TEXTURES; ++i)
        if (s_aiLoaded[i] == TEVRA_TEXTURE_NOT_LOADED || s_aiLoaded[i] > LOAD_GROUP_PERMANENT)
            ReleaseTexture(i);
    // The list may name slots just released. Until another is created, ConvertTextureIndex reports
    // and returns none.
    FreeConversionList();
    Tevra_PlatformTextureManagement::OnLevelTexturesReleased();
}

// Matches the stamped group exactly. A texture still waiting to load carries
// TEVRA_TEXTURE_NOT_LOADED instead of its group and stays, so flush first if it should go too.
void Tevra_TextureManagement::ReleaseTexturesOfGroup(s32 iGroup)
{
    for (s32 i = 0; i < MAX_TEXTURES; ++i)
        if (s_aiLoaded[i] == iGroup)
            ReleaseTexture(i);
    FreeConversionList();
    Tevra_PlatformTextureManagement::OnLevelTexturesReleased();
}

void Tevra_TextureManagement::ReleaseAllTextures()
{
    for (s32 i = 0; i < MAX_TEXTURES; ++i)
        ReleaseTexture(i);
}

void Tevra_TextureManagement::SetLoadGroup(s32 iGroup)
{
    if (iGroup == s_iLoadGroup)
        return;
    // Flushing comes before the assignment so that waiting textures load under the group they were
    // requested in.
    FlushPending();
    s_iLoadGroup = iGroup;
}

s32 Tevra_TextureManagement::GetLoadGroup()
{
    return s_iLoadGroup;
}

void Tevra_TextureManagement::LoadPendingTextures()
{
    FlushPending();
}

// When iGroup differs from the current group, the restoring call loads what the file requested
// before this returns. When it is the same, those textures stay pending. The result covers the
// chunk file, not the images.
bool Tevra_TextureManagement::LoadFileInGroup(const char* pcPath, s32 iGroup)
{
    const s32 iPreviousGroup = s_iLoadGroup;
    SetLoadGroup(iGroup);
    const bool bLoaded = Tevra_Chunk_Loaders::LoadFileEx(pcPath, 0);
    SetLoadGroup(iPreviousGroup);
    return bLoaded;
}

s32 Tevra_TextureManagement::GetLastTextureLoaded()
{
    return s_iLastTextureLoaded;
}

s32 Tevra_TextureManagement::GetLoaded(s32 iIndex)
{
    return IsIndex(iIndex) ? s_aiLoaded[iIndex] : TEVRA_TEXTURE_UNUSED;
}

void Tevra_TextureManagement::SetLoaded(s32 iIndex, s32 iValue)
{
    if (IsIndex(iIndex))
        s_aiLoaded[iIndex] = iValue;
}

// ---------------------------------------------------------------------------------------------------------------
// Conversion list
//   Entries start as -1, so a number the TEXT chunk did not fill (a failed request, a chunk cut short) converts to
//   no texture rather than to whatever texture happens to have index 0.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_TextureManagement::CreateConversionList(s32 iCount)
{
    FreeConversionList();
    if (iCount <= 0)
        return;
    s_piConversionList = TEVRA_NEW_ARRAY(s32, static_cast<u32>(iCount));
    if (!TEVRA_VERIFY(s_piConversionList, "out of memory for the texture conversion list"))
        return;
    // Set only once the array exists, so a size above zero implies a list. RequestConvertedTexture
    // relies on this and tests the size alone.
    s_iConversionListSize = iCount;
    for (s32 i = 0; i < iCount; ++i)
        s_piConversionList[i] = TEVRA_TEXTURE_NONE;
}

// The texture is requested even when the local number is out of range; its index is then returned
// but not recorded.
s32 Tevra_TextureManagement::RequestConvertedTexture(const char* pcName, s32 iLocalNumber)
{
    const s32 iIndex = RequestTexture(pcName, s_iLoadGroup);
    if (TEVRA_VERIFY(iLocalNumber >= 0 && iLocalNumber < s_iConversionListSize, "Invalid original index."))
        s_piConversionList[iLocalNumber] = iIndex;
    return iIndex;
}

// None can mean a number outside the list, which is reported, or an entry whose request failed,
// which is returned without a report.
s32 Tevra_TextureManagement::ConvertTextureIndex(s32 iLocalNumber)
{
    if (!Tevra_InputRefusal::Verify(s_piConversionList && iLocalNumber >= 0 && iLocalNumber < s_iConversionListSize,
                                    "Invalid texture index passed for conversion."))
        return TEVRA_TEXTURE_NONE;
    return s_piConversionList[iLocalNumber];
}

s32 Tevra_TextureManagement::GetConversionListSize()
{
    return s_iConversionListSize;
}

u32 Tevra_TextureManagement::GetTextureFlags(s32 iIndex)
{
    return IsIndex(iIndex) ? s_auTextureFlags[iIndex] : 0;
}

void Tevra_TextureManagement::SetTextureFlags(s32 iIndex, u32 uFlags)
{
    if (IsIndex(iIndex))
        s_auTextureFlags[iIndex] = uFlags;
}

// ---------------------------------------------------------------------------------------------------------------
// TEXT: count, then one chunk string per local texture number. A count that the body cannot hold is refused
// before anything is made.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_TextureManagement::ProcessTextureNames(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    const s32 iCount = static_cast<s32>(rxHeader.GetWord(16));
    Tevra_InputRefusal::Verify(rxHeader.m_iVersion <= TEVRA_CHUNK_TEXTURENAMES_VERSION, "Unknown chunk version");
    Tevra_RenderChunkBody xBody(rxHeader, iFileHandle);
    if (!xBody.IsRead())
        return false;
    Tevra_RecordReader& rxReader = xBody.Reader();
    if (!Tevra_RenderChunk::CheckCount(rxReader, iCount, 4, TEXT_CHUNK, "texture count"))
        return false;
    const bool bOldMaterials = rxHeader.m_iVersion < TEVRA_CHUNK_TEXTURENAMES_VERSION;
    CreateConversionList(iCount);
    // Chunks of an older version get one material per local texture number, made in the loop below
    // with that texture in its first slot.
    if (bOldMaterials)
        Tevra_Material_System::CreateConversionArray(iCount);
    for (s32 i = 0; i < iCount; ++i)
    {
        char acName[NAME_CHARS];
        Tevra_RenderChunk::ReadString(rxReader, acName, NAME_CHARS);
        // Tested before the name is used. Textures requested so far stay registered, and the
        // remaining list entries stay none.
        if (rxReader.Failed())
        {
            Tevra_InputRefusal::Report("TEXT chunk ends before its names - refusing the rest of it.");
            return false;
        }
        // Uses the current group, so no flush happens between names and the whole chunk can load
        // in one later pass.
        const s32 iIndex = RequestConvertedTexture(acName, i);
        if (bOldMaterials)
            if (Tevra_Material* pxMaterial =
                    Tevra_Material_System::GetMaterial(Tevra_Material_System::CreateMaterialForOriginalIndex(i)))
                pxMaterial->m_aiTextureIndex[0] = iIndex;
    }
    return true;
}

// Each flag word belongs to the local texture number at its position, so the conversion list must
// still be that of the matching TEXT chunk.
bool Tevra_TextureManagement::ProcessTextureFlags(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    const s32 iCount = static_cast<s32>(rxHeader.GetWord(16));
    Tevra_InputRefusal::Verify(rxHeader.m_iVersion <= TEVRA_CHUNK_TEXTUREFLAGS_VERSION, "Unknown chunk version");
    Tevra_RenderChunkBody xBody(rxHeader, iFileHandle);
    if (!xBody.IsRead())
        return false;
    Tevra_RecordReader& rxReader = xBody.Reader();
    if (!Tevra_RenderChunk::CheckCount(rxReader, iCount, 4, TXFL_CHUNK, "flag count"))
        return false;
    for (s32 i = 0; i < iCount; ++i)
    {
        u32 uFlags = rxReader.ReadU32();
        // Skipping zero words also skips their conversion, so an entry with nothing to set cannot
        // raise a report.
        if (uFlags == 0)
            continue;
        // Version 0 words mix material and texture flags. Were the mask 0x3, a word of 0x5 would
        // give 0x1 to the material and leave 0x4 for the texture.
        if (rxHeader.m_iVersion == 0)
        {
            if (Tevra_Material* pxMaterial =
                    Tevra_Material_System::GetMaterial(Tevra_Material_System::ConvertMaterialIndex(i)))
                pxMaterial->m_uFlags |= uFlags & MATERIAL_FLAG_MASK;
            uFlags &= ~MATERIAL_FLAG_MASK;
        }
        const s32 iIndex = ConvertTextureIndex(i);
        // None is not a usable array index, so those entries are dropped. Flags are added to the
        // ones already set, so a texture named in several files gathers the flags of each.
        if (iIndex != TEVRA_TEXTURE_NONE)
            s_auTextureFlags[iIndex] |= uFlags;
    }
    return true;
}
