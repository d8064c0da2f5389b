/*
 * Handles one resource of an open resource file: the chunk header gives its type, parameter and
 * data size, the body gives its name, and the data then goes to an installed hook, a table reader
 * or the loader of a nested file. Process checks the data size against the chunk's end before it
 * picks a case, so the later steps can build on it. The hooks are one static set shared by every
 * call; where a loading hook is null, the data is passed over. The two table readers remember
 * where their data began and skip whatever they left unread, so a refused table does not shift
 * what follows.
 */
#include "Independent/ChunkSystem/Tevra_Chunk_ResourceFile.h"

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"

#include <cstring>

namespace
{
// Starts with every hook null, so resources can be processed before any system has installed its
// own.
Tevra_Chunk_ResourceFile::Hooks s_xHooks;

bool SkipData(s32 iFileHandle, u32 uNumBytes)
{
    // The file layer's skip takes a signed count, so anything above 0x7FFFFFFF is refused instead
    // of turning negative. A count of 0 succeeds without touching the file.
    return uNumBytes == 0 || (uNumBytes <= 0x7FFFFFFFu && Tevra_FileAccess::Skip(iFileHandle, static_cast<s32>(uNumBytes)));
}

// Skips what is left of uDataSize bytes that began at uStart.
bool SkipRest(s32 iFileHandle, u32 uStart, u32 uDataSize)
{
    // With 48 bytes of data of which 28 are read, 20 are skipped. When the position is already at
    // or past the end, the comparison below gives 0, so the unsigned subtraction cannot wrap.
    const u32 uUsed = Tevra_FileAccess::GetPosition(iFileHandle) - uStart;
    return SkipData(iFileHandle, uDataSize > uUsed ? uDataSize - uUsed : 0);
}

bool ReadWord(s32 iFileHandle, u32& ruWord)
{
    u8 aucWord[4];
    if (!Tevra_FileAccess::Read(iFileHandle, aucWord, 4))
        return false;
    // Reached only after a full read: on failure the caller's word keeps its old value.
    ruWord = Tevra_ReadLE32(aucWord);
    return true;
}

// The version and count at the head of a sound table, checked against the table's data size and entry size.
bool ReadTableHead(s32 iFileHandle, u32 uDataSize, u32 uEntryBytes, u32& ruCount)
{
    u32 uVersion = 0;
    // The size check comes first because the entry limit further down subtracts these 8 bytes from
    // the data size.
    if (!Tevra_InputRefusal::Verify(uDataSize >= 8, "Sound table too short.") || !ReadWord(iFileHandle, uVersion) ||
        !ReadWord(iFileHandle, ruCount))
        return false;
    const s32 iVersion = static_cast<s32>(uVersion);
    if (!Tevra_InputRefusal::Verify(iVersion <= 0, "Unknown chunk version."))
        return false;
    // Dividing the room instead of multiplying the count keeps a huge count from overflowing: 48
    // bytes of data with 20-byte entries allow (48 - 8) / 20 = 2 entries.
    return Tevra_InputRefusal::Verify(ruCount <= (uDataSize - 8) / uEntryBytes,
                                      "Sound table holds more entries than its data.");
}
} // namespace

void Tevra_Chunk_ResourceFile::SetHooks(const Hooks* pxHooks)
{
    s_xHooks = pxHooks ? *pxHooks : Hooks();
}

const Tevra_Chunk_ResourceFile::Hooks& Tevra_Chunk_ResourceFile::GetHooks()
{
    return s_xHooks;
}

bool Tevra_Chunk_ResourceFile::ProcessList(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    return SkipData(iFileHandle, rxHeader.GetBodyBytes());
}

bool Tevra_Chunk_ResourceFile::Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    const u32 uResourceType = rxHeader.GetWord(16);
    const u32 uParameter = rxHeader.GetWord(20);
    const u32 uDataSize = rxHeader.GetWord(24);
    // Counts on the file standing right behind the header. The sum is made in 64 bits so that a
    // large body size cannot wrap to a small end.
    const u64 uChunkEnd = static_cast<u64>(Tevra_FileAccess::GetPosition(iFileHandle)) + rxHeader.GetBodyBytes();

    // The name is copied: the file layer's string buffer is shared with whatever the resource's loader reads.
    char acName[Tevra_FileAccess::MAX_STRING_CHARS + 1];
    u32 uNameLength = 0;
    const char* pcRead = Tevra_FileAccess::ReadString(iFileHandle, &uNameLength);
    // The extra byte takes the terminator along.
    std::memcpy(acName, pcRead ? pcRead : "", uNameLength + 1);

    const u32 uPosition = Tevra_FileAccess::GetPosition(iFileHandle);
    if (uPosition > uChunkEnd)
        return false; // the name ran past the chunk: the loader reports it
    // The check above has ruled out a position past the end, so this subtraction cannot wrap.
    if (!Tevra_InputRefusal::Verify(uDataSize <= uChunkEnd - uPosition, "Resource data runs past the end of its chunk."))
        return false;

    switch (uResourceType)
    {
    case TEVRA_RESOURCE_PLATFORM:
        if (s_xHooks.pfnProcessPlatformResource)
            return s_xHooks.pfnProcessPlatformResource(rxHeader, iFileHandle, acName);
        SkipData(iFileHandle, uDataSize);
        return false;
    case TEVRA_RESOURCE_NONE:
        return false;
    case TEVRA_RESOURCE_TEXTURE:
        if (uDataSize == 0)
            Tevra_InputRefusal::Report("Resource file texture %s is of 0 size.", acName);
        else
            LoadTexture(iFileHandle, uDataSize, acName);
        // The result says that the resource was dealt with, not that a texture was loaded: an
        // empty or refused one returns true as well. The two table cases below do the same.
        return true;
    case TEVRA_RESOURCE_SOUND:
        if (s_xHooks.pfnLoadSound)
            return s_xHooks.pfnLoadSound(iFileHandle, uDataSize, uParameter, acName);
        SkipData(iFileHandle, uDataSize);
        return false;
    case TEVRA_RESOURCE_SOUND_PROPERTIES:
        ProcessSoundProperties(iFileHandle, uDataSize);
        return true;
    case TEVRA_RESOURCE_SOUND_ALIASES:
        ProcessSoundAliases(iFileHandle, uDataSize);
        return true;
    case TEVRA_RESOURCE_FILE:
    {
        // At most 199 characters pass, which leaves room for the terminator in the local copy.
        if (!Tevra_InputRefusal::Verify(uNameLength < MAX_NESTED_NAME_CHARS, "Resource file name too long."))
            return false;
        char acNested[MAX_NESTED_NAME_CHARS];
        std::memcpy(acNested, acName, uNameLength + 1);
        // The file layer holds one file at a time, so a nested file cannot be opened while this one is: the
        // failure is reported, not passed over, and the file's request is refused before any open is tried.
        if (!Tevra_InputRefusal::Verify(Tevra_FileAccess::HasFreeHandle(),
                                        "Unable to load nested resource file \"%s\" (too many files open).", acNested))
            return false;
        if (Tevra_Chunk_Loaders::LoadFile(acNested))
            return true;
        Tevra_PlatformLogfile::DebugPrintf("Unable to load nested resource file \"%s\".\n", acNested);
        return false;
    }
    default:
        Tevra_InputRefusal::Report("Unknown Resource Type %u", static_cast<unsigned>(uResourceType));
        return false;
    }
}

bool Tevra_Chunk_ResourceFile::LoadTexture(s32 iFileHandle, u32 uDataSize, const char* pcName)
{
    while (*pcName == ' ')
        ++pcName;
    // More than the prefix is required, so at least one character is left after it: 9 characters
    // are refused, 10 leave a name of one.
    if (!Tevra_InputRefusal::Verify(std::strlen(pcName) > TEXTURE_NAME_PREFIX_CHARS, "Resource file texture name is too short."))
        return SkipData(iFileHandle, uDataSize);
    const s32 iTextureIndex =
        s_xHooks.pfnRequestTexture ? s_xHooks.pfnRequestTexture(pcName + TEXTURE_NAME_PREFIX_CHARS) : -1;
    // Each way of not loading still moves past the image data, so the file stands at the same
    // place as after a load.
    if (iTextureIndex == -1 || IsTextureLoaded(iTextureIndex) || !s_xHooks.pfnLoadTexture)
        return SkipData(iFileHandle, uDataSize);
    s_xHooks.pfnLoadTexture(iFileHandle, uDataSize, iTextureIndex);
    return true;
}

bool Tevra_Chunk_ResourceFile::IsTextureLoaded(s32 iTextureIndex)
{
    return s_xHooks.pfnIsTextureLoaded && s_xHooks.pfnIsTextureLoaded(iTextureIndex);
}

bool Tevra_Chunk_ResourceFile::ProcessSoundProperties(s32 iFileHandle, u32 uDataSize)
{
    constexpr u32 ENTRY_BYTES = 20;
    // Taken before the version and count are read, since the data size includes those 8 bytes.
    const u32 uStart = Tevra_FileAccess::GetPosition(iFileHandle);
    u32 uCount = 0;
    bool bRead = ReadTableHead(iFileHandle, uDataSize, ENTRY_BYTES, uCount);
    for (u32 u = 0; bRead && u < uCount; ++u)
    {
        u32 auEntry[5];
        for (u32& ruWord : auEntry)
            bRead = bRead && ReadWord(iFileHandle, ruWord);
        // Without the hook the entries are still read one by one, only not delivered.
        if (!bRead || !s_xHooks.pfnSetSoundProperties)
            continue;
        f32 afValues[4];
        // The words after the sound ID are float bit patterns, so they are copied as bits, not
        // converted as numbers.
        std::memcpy(afValues, &auEntry[1], sizeof(afValues));
        s_xHooks.pfnSetSoundProperties(auEntry[0], afValues);
    }
    // The skip stands first so that it also runs after a failed read; with the operands swapped, a
    // refused table would leave its rest unread.
    return SkipRest(iFileHandle, uStart, uDataSize) && bRead;
}

bool Tevra_Chunk_ResourceFile::ProcessSoundAliases(s32 iFileHandle, u32 uDataSize)
{
    constexpr u32 ENTRY_BYTES = 8;
    const u32 uStart = Tevra_FileAccess::GetPosition(iFileHandle);
    u32 uCount = 0;
    bool bRead = ReadTableHead(iFileHandle, uDataSize, ENTRY_BYTES, uCount);
    for (u32 u = 0; bRead && u < uCount; ++u)
    {
        u32 uNew = 0;
        u32 uExisting = 0;
        // A pair is passed on only when both of its words were read.
        bRead = ReadWord(iFileHandle, uNew) && ReadWord(iFileHandle, uExisting);
        if (bRead && s_xHooks.pfnMapSound)
            s_xHooks.pfnMapSound(uNew, uExisting);
    }
    return SkipRest(iFileHandle, uStart, uDataSize) && bRead;
}
