#include "Independent/Interface/Tevra_HashedLocalisedText.h"

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Interface/Tevra_LocalisedTextEntries.h"

#include <algorithm>

namespace
{
// Hash to text: the texts in the order they were added, and beside them their hashes sorted (with the place each
// was added at), searched by halving. A store is sorted once, when the chunk has been read, so that a chunk of
// any size or order loads in n log n steps; among equal hashes the one added first is kept.
struct HashEntry
{
    u32 uHash;
    u32 uIndex;
};

const char16_t** s_pwszTexts = nullptr;
HashEntry* s_pxEntries = nullptr;
u32 s_uMaxEntries = 0;
u32 s_uNumAdded = 0;   // texts added, duplicates included
u32 s_uNumEntries = 0; // distinct hashes, once sorted
bool s_bSorted = true;
char16_t* s_pcStringBuffer = nullptr;
u32 s_uBufferChars = 0;
bool s_bTextInitialised = false;

void Sort()
{
    if (s_bSorted)
        return;
    s_bSorted = true;
    std::sort(s_pxEntries, s_pxEntries + s_uNumAdded, [](const HashEntry& rxA, const HashEntry& rxB) {
        return rxA.uHash != rxB.uHash ? rxA.uHash < rxB.uHash : rxA.uIndex < rxB.uIndex;
    });
    u32 uKept = 0;
    for (u32 u = 0; u < s_uNumAdded; ++u)
    {
        if (uKept > 0 && s_pxEntries[uKept - 1].uHash == s_pxEntries[u].uHash)
        {
            Tevra_InputRefusal::Report("Entry for this hash value already exists");
            continue;
        }
        s_pxEntries[uKept++] = s_pxEntries[u];
    }
    s_uNumAdded = s_uNumEntries = uKept;
}

const HashEntry* Find(u32 uHash)
{
    Sort();
    const HashEntry* pxBegin = s_pxEntries;
    const HashEntry* pxEnd = s_pxEntries + s_uNumEntries;
    const HashEntry* pxFound = std::lower_bound(pxBegin, pxEnd, uHash,
                                                [](const HashEntry& rxEntry, u32 uKey) { return rxEntry.uHash < uKey; });
    return pxFound != pxEnd && pxFound->uHash == uHash ? pxFound : nullptr;
}

// Hashed text files may be loaded before any engine system is started: the reader is there from the start.
struct RegisterChunkReader
{
    RegisterChunkReader()
    {
        Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_HTXT, &Tevra_Chunk_HashedLocalisedText::Process);
    }
} s_xRegisterChunkReader;
} // namespace

bool Tevra_HashedLocalisedText::Initialise(u32 uMaxEntries, u32 uBufferChars)
{
    Shutdown();
    s_pwszTexts = TEVRA_NEW_ARRAY(const char16_t*, uMaxEntries);
    s_pxEntries = TEVRA_NEW_ARRAY(HashEntry, uMaxEntries);
    s_pcStringBuffer = TEVRA_NEW_ARRAY(char16_t, uBufferChars);
    if (!TEVRA_VERIFY(s_pwszTexts && s_pxEntries && s_pcStringBuffer, "Out of memory."))
    {
        Shutdown();
        return false;
    }
    s_uMaxEntries = uMaxEntries;
    s_uBufferChars = uBufferChars;
    s_bTextInitialised = true;
    return true;
}

void Tevra_HashedLocalisedText::Shutdown()
{
    TEVRA_DELETE_ARRAY(s_pwszTexts);
    TEVRA_DELETE_ARRAY(s_pxEntries);
    TEVRA_DELETE_ARRAY(s_pcStringBuffer);
    s_uMaxEntries = 0;
    s_uNumAdded = 0;
    s_uNumEntries = 0;
    s_uBufferChars = 0;
    s_bSorted = true;
    s_bTextInitialised = false;
}

bool Tevra_HashedLocalisedText::IsInitialised()
{
    return s_bTextInitialised;
}

const char16_t* Tevra_HashedLocalisedText::GetText(u32 uHash)
{
    Sort();
    if (!Tevra_InputRefusal::Verify(s_uNumEntries > 0, "No strings loaded"))
        return nullptr;
    const HashEntry* pxEntry = Find(uHash);
    if (!Tevra_InputRefusal::Verify(pxEntry != nullptr, "Failed to find string for this hash ID"))
        return nullptr;
    return s_pwszTexts[pxEntry->uIndex];
}

bool Tevra_HashedLocalisedText::Exists(u32 uHash)
{
    return s_bTextInitialised && Find(uHash) != nullptr;
}

u32 Tevra_HashedLocalisedText::GetCount()
{
    Sort();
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
    if (!TEVRA_VERIFY(s_bTextInitialised, "No storage space for strings"))
        return false;
    if (!TEVRA_VERIFY(s_uNumAdded < s_uMaxEntries, "Not enough space was allocated for strings"))
        return false;
    s_pwszTexts[s_uNumAdded] = pwcText;
    s_pxEntries[s_uNumAdded] = HashEntry{uHash, s_uNumAdded};
    ++s_uNumAdded;
    s_bSorted = false;
    return true;
}

bool Tevra_Chunk_HashedLocalisedText::Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    const s32 Version = rxHeader.m_iVersion;
    if (!Tevra_InputRefusal::Verify(Version <= TEVRA_CHUNK_HASHEDLOCALISEDTEXT_VERSION && Version >= 0,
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
    // Duplicates are found and reported as the store is sorted, once, here.
    Tevra_HashedLocalisedText::GetCount();
    return Tevra_InputRefusal::Verify(uUsed == uBufferChars, "alloc error in hashed strings");
}
