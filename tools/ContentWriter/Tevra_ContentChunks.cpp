/*
 * Puts out the container's own chunks and the text chunks, and builds the data blocks for two
 * kinds of sound resource. Each Write function opens a chunk on the caller's writer, adds the body
 * and closes it again, with counts and sizes taken from the arguments. The two Make functions fill
 * a writer of their own and return its bytes, which the caller then passes to WriteResource as
 * data. Texts are stored from UTF-16 strings, and Widen makes those from UTF-8.
 */
#include "tools/ContentWriter/Tevra_ContentChunks.h"

namespace Tevra_ContentChunks
{
void WriteFileInfo(Tevra_ChunkWriter& rxWriter, u32 uTotalSize, s32 iVersion)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_FNFO, iVersion);
    rxWriter.WriteU32(uTotalSize);
    // The size has to stay the first word of the body: a description's "fnfo auto" patches the
    // word right behind the header once the file's size is known.
    if (iVersion >= 1)
        rxWriter.WriteU32(0);
    rxWriter.EndChunk();
}

void WritePadding(Tevra_ChunkWriter& rxWriter, u32 uBodyBytes, u8 uFill)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_PADD, 0);
    rxWriter.WriteFill(uBodyBytes, uFill);
    rxWriter.EndChunk();
}

void WriteIgnored(Tevra_ChunkWriter& rxWriter, u32 uBodyBytes)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_ENGU, 0);
    rxWriter.WriteFill(uBodyBytes);
    rxWriter.EndChunk();
}

void WriteResourceList(Tevra_ChunkWriter& rxWriter, u32 uCount, const std::vector<u8>& xBody)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_RSFL, 0, 0, {uCount});
    rxWriter.WriteBytes(xBody.data(), xBody.size());
    rxWriter.EndChunk();
}

void WriteResource(Tevra_ChunkWriter& rxWriter, u32 uResourceType, u32 uParameter, const char* pcName,
                   const std::vector<u8>& xData, s32 iVersion, s32 iFlags)
{
    // The size in the header counts the data alone; the name that comes before it in the body is
    // not included.
    rxWriter.BeginChunk(TEVRA_CHUNK_RSCF, iVersion, iFlags, {uResourceType, uParameter, static_cast<u32>(xData.size())});
    rxWriter.WriteString(pcName);
    rxWriter.WriteBytes(xData.data(), xData.size());
    rxWriter.EndChunk();
}

std::vector<u8> MakeSoundPropertiesData(const std::vector<SoundProperties>& xEntries, s32 iVersion)
{
    Tevra_ChunkWriter xData(false);
    xData.WriteS32(iVersion);
    xData.WriteU32(static_cast<u32>(xEntries.size()));
    for (const SoundProperties& rxEntry : xEntries)
    {
        xData.WriteU32(rxEntry.uSoundID);
        for (f32 fValue : rxEntry.afValues)
            xData.WriteF32(fValue);
    }
    return xData.GetData();
}

std::vector<u8> MakeSoundAliasesData(const std::vector<std::pair<u32, u32>>& xAliases, s32 iVersion)
{
    Tevra_ChunkWriter xData(false);
    xData.WriteS32(iVersion);
    xData.WriteU32(static_cast<u32>(xAliases.size()));
    for (const std::pair<u32, u32>& rxAlias : xAliases)
    {
        xData.WriteU32(rxAlias.first);
        xData.WriteU32(rxAlias.second);
    }
    return xData.GetData();
}

void WriteLocalText(Tevra_ChunkWriter& rxWriter, const std::vector<std::u16string>& xTexts, s32 iVersion)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_LTXT, iVersion, 0, {static_cast<u32>(xTexts.size())});
    for (const std::u16string& rxText : xTexts)
        rxWriter.WriteTextEntry(rxText);
    rxWriter.EndChunk();
}

void WriteTextPage(Tevra_ChunkWriter& rxWriter, u32 uPageID, u32 uLanguage, const char* pcName,
                   const std::vector<std::u16string>& xTexts, s32 iVersion)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_PTXT, iVersion, 0, {uPageID, static_cast<u32>(xTexts.size())});
    // The language goes in before the name. For a version too old to hold one of them the argument
    // is ignored.
    if (iVersion >= CHUNK_LOCAL_TEXT_PAGE_LANGUAGE_VERSION)
        rxWriter.WriteU32(uLanguage);
    if (iVersion >= CHUNK_LOCAL_TEXT_PAGE_NAME_VERSION)
        rxWriter.WriteString(pcName);
    for (const std::u16string& rxText : xTexts)
        rxWriter.WriteTextEntry(rxText);
    rxWriter.EndChunk();
}

void WriteHashedText(Tevra_ChunkWriter& rxWriter, const std::vector<std::pair<u32, std::u16string>>& xTexts,
                     s32 iVersion)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_HTXT, iVersion, 0, {static_cast<u32>(xTexts.size())});
    for (const std::pair<u32, std::u16string>& rxEntry : xTexts)
    {
        rxWriter.WriteU32(rxEntry.first);
        rxWriter.WriteTextEntry(rxEntry.second);
    }
    rxWriter.EndChunk();
}

// The lead byte tells how many bytes follow and gives the top bits; each further byte adds six. E2
// 82 AC starts as 2, becomes 0x82 and then 0x20AC.
std::u16string Widen(const std::string& xUtf8)
{
    std::u16string xResult;
    std::size_t u = 0;
    while (u < xUtf8.size())
    {
        // The cast matters where char is signed: 0xE2 would otherwise be negative and miss the
        // range tests below.
        const u8 uLead = static_cast<u8>(xUtf8[u]);
        u32 uCodePoint = uLead;
        std::size_t uExtra = 0;
        if (uLead >= 0xF0)
        {
            uCodePoint = uLead & 0x07;
            uExtra = 3;
        }
        else if (uLead >= 0xE0)
        {
            uCodePoint = uLead & 0x0F;
            uExtra = 2;
        }
        else if (uLead >= 0xC0)
        {
            uCodePoint = uLead & 0x1F;
            uExtra = 1;
        }
        ++u;
        // The second test ends a sequence that is cut off by the end of the string.
        for (std::size_t uByte = 0; uByte < uExtra && u < xUtf8.size(); ++uByte, ++u)
            uCodePoint = uCodePoint << 6 | (static_cast<u8>(xUtf8[u]) & 0x3F);
        if (uCodePoint >= 0x10000)
        {
            // U+1F600 leaves 0xF600 here: its top ten bits, 0x3D, give D83D and its low ten,
            // 0x200, give DE00.
            uCodePoint -= 0x10000;
            xResult.push_back(static_cast<char16_t>(0xD800 + (uCodePoint >> 10)));
            xResult.push_back(static_cast<char16_t>(0xDC00 + (uCodePoint & 0x3FF)));
        }
        else
        {
            xResult.push_back(static_cast<char16_t>(uCodePoint));
        }
    }
    return xResult;
}
} // namespace Tevra_ContentChunks
