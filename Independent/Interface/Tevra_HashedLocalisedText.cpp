#include "Independent/Interface/Tevra_HashedLocalisedText.h"

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashTree.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Interface/Tevra_LocalisedTextEntries.h"

namespace
{
// Hash to index: the tree numbers its nodes in the order the hashes are added, which is their place in the table.
Tevra_HashTree<>* s_pxHashTree = nullptr;
const char16_t** s_pwszTexts = nullptr;
u32 s_uMaxEntries = 0;
u32 s_uNumEntries = 0;
char16_t* s_pcStringBuffer = nullptr;
u32 s_uBufferChars = 0;
} // namespace

bool Tevra_HashedLocalisedText::Initialise(u32 uMaxEntries, u32 uBufferChars)
{
    Shutdown();
    s_pxHashTree = TEVRA_NEW Tevra_HashTree<>();
    s_pwszTexts = TEVRA_NEW_ARRAY(const char16_t*, uMaxEntries);
    s_pcStringBuffer = TEVRA_NEW_ARRAY(char16_t, uBufferChars);
    if (!TEVRA_VERIFY(s_pwszTexts && s_pcStringBuffer, "Out of memory."))
    {
        Shutdown();
        return false;
    }
    s_uMaxEntries = uMaxEntries;
    s_uBufferChars = uBufferChars;
    s_uNumEntries = 0;
    return true;
}

void Tevra_HashedLocalisedText::Shutdown()
{
    TEVRA_DELETE(s_pxHashTree);
    TEVRA_DELETE_ARRAY(s_pwszTexts);
    TEVRA_DELETE_ARRAY(s_pcStringBuffer);
    s_uMaxEntries = 0;
    s_uNumEntries = 0;
    s_uBufferChars = 0;
}

bool Tevra_HashedLocalisedText::IsInitialised()
{
    return s_pxHashTree != nullptr;
}

const char16_t* Tevra_HashedLocalisedText::GetText(u32 uHash)
{
    if (!TEVRA_VERIFY(s_uNumEntries > 0, "No strings loaded"))
        return nullptr;
    const s32 iIndex = s_pxHashTree->FindHandle(uHash);
    if (!TEVRA_VERIFY(iIndex >= 0 && static_cast<u32>(iIndex) < s_uNumEntries,
                      "Failed to find string for this hash ID"))
        return nullptr;
    return s_pwszTexts[iIndex];
}

bool Tevra_HashedLocalisedText::Exists(u32 uHash)
{
    return s_pxHashTree && s_pxHashTree->FindHandle(uHash) >= 0;
}

u32 Tevra_HashedLocalisedText::GetCount()
{
    return s_uNumEntries;
}

char16_t* Tevra_HashedLocalisedText::GetBuffer()
{
    return s_pcStringBuffer;
}

u32 Tevra_HashedLocalisedText::GetBufferChars()
{
    return s_uBufferChars;
}

bool Tevra_HashedLocalisedText::AddText(u32 uHash, const char16_t* pwcText)
{
    if (!TEVRA_VERIFY(s_pxHashTree, "No storage space for strings"))
        return false;
    if (!TEVRA_VERIFY(s_uNumEntries < s_uMaxEntries, "Not enough space was allocated for strings"))
        return false;
    s32 iIndex = -1;
    if (!TEVRA_VERIFY(!s_pxHashTree->FindOrAdd(uHash, true, iIndex), "Entry for this hash value already exists"))
        return false;
    if (!TEVRA_VERIFY(iIndex >= 0 && static_cast<u32>(iIndex) == s_uNumEntries, "Out of memory."))
        return false;
    s_pwszTexts[s_uNumEntries++] = pwcText;
    return true;
}

bool Tevra_Chunk_HashedLocalisedText::Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    const s32 Version = rxHeader.m_iVersion;
    if (!TEVRA_VERIFY(Version <= TEVRA_CHUNK_HASHEDLOCALISEDTEXT_VERSION && Version >= 0,
                      "Chunk version is greater than highest supported!"))
        return false;
    const u32 uCount = rxHeader.GetWord(16);
    if (uCount == 0)
        return true;
    u32 uBufferChars = 0;
    if (!Tevra_LocalisedTextEntries::ComputeBufferChars(rxHeader.GetBodyBytes(), 0, uCount, 2, uBufferChars))
        return false;
    if (!Tevra_HashedLocalisedText::Initialise(uCount, uBufferChars))
        return false;
    char16_t* pwcBuffer = Tevra_HashedLocalisedText::GetBuffer();
    u32 uUsed = 0;
    for (u32 u = 0; u < uCount; ++u)
    {
        u8 aucHash[4];
        const char16_t* pwcText = nullptr;
        if (!Tevra_FileAccess::Read(iFileHandle, aucHash, 4) ||
            !Tevra_LocalisedTextEntries::ReadEntry(iFileHandle, pwcBuffer, uBufferChars, uUsed, pwcText))
            return false;
        // A text that is not added stays unused in the buffer.
        if (pwcText)
            Tevra_HashedLocalisedText::AddText(Tevra_ReadLE32(aucHash), pwcText);
    }
    return TEVRA_VERIFY(uUsed == uBufferChars, "alloc error in hashed strings");
}
