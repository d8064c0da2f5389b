#pragma once
// Writers of the chunks that belong to the container and to the localised text, each matching its reader:
// FNFO, PADD, ENGU, RSFL, RSCF (with its sound-property and sound-alias tables), LTXT, PTXT and HTXT.

#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include <string>
#include <utility>
#include <vector>

namespace Tevra_ContentChunks
{
// FNFO: the total size of the file's content (the loading bar measures against it); version 1 adds a word.
void WriteFileInfo(Tevra_ChunkWriter& rxWriter, u32 uTotalSize, s32 iVersion = TEVRA_CHUNK_FILEINFO_VERSION);
// PADD: uBodyBytes bytes of padding (filled with uFill).
void WritePadding(Tevra_ChunkWriter& rxWriter, u32 uBodyBytes, u8 uFill = 0);
// ENGU: a chunk the engine ignores.
void WriteIgnored(Tevra_ChunkWriter& rxWriter, u32 uBodyBytes);
// RSFL: a resource list (header word: the count); the body is skipped by the engine.
void WriteResourceList(Tevra_ChunkWriter& rxWriter, u32 uCount, const std::vector<u8>& xBody = {});

// RSCF: one resource: header words type, parameter and data size; body: the name as a chunk string, then the data.
void WriteResource(Tevra_ChunkWriter& rxWriter, u32 uResourceType, u32 uParameter, const char* pcName,
                   const std::vector<u8>& xData, s32 iVersion = 0, s32 iFlags = 0);

// The data of an RSCF of resource type 4: sound property overrides (negative values leave a property alone).
struct SoundProperties
{
    u32 uSoundID;
    f32 afValues[4];
};
std::vector<u8> MakeSoundPropertiesData(const std::vector<SoundProperties>& xEntries,
                                        s32 iVersion = TEVRA_CHUNK_SOUND_TABLE_VERSION);
// The data of an RSCF of resource type 5: pairs (new sound ID, existing sound ID).
std::vector<u8> MakeSoundAliasesData(const std::vector<std::pair<u32, u32>>& xAliases,
                                     s32 iVersion = TEVRA_CHUNK_SOUND_TABLE_VERSION);

// LTXT: the project texts; entry i is text ID i.
void WriteLocalText(Tevra_ChunkWriter& rxWriter, const std::vector<std::u16string>& xTexts,
                    s32 iVersion = CHUNK_LOCAL_TEXT_VERSION);
// PTXT: a page of texts. Version 5 and later carry the language, version 4 and later the page name.
void WriteTextPage(Tevra_ChunkWriter& rxWriter, u32 uPageID, u32 uLanguage, const char* pcName,
                   const std::vector<std::u16string>& xTexts, s32 iVersion = CHUNK_LOCAL_TEXT_PAGE_VERSION);
// HTXT: texts by 32-bit hash, in the order given.
void WriteHashedText(Tevra_ChunkWriter& rxWriter, const std::vector<std::pair<u32, std::u16string>>& xTexts,
                     s32 iVersion = TEVRA_CHUNK_HASHEDLOCALISEDTEXT_VERSION);

// UTF-8 to UTF-16 for texts written in the tools' sources; characters beyond 16 bits become surrogate pairs.
std::u16string Widen(const std::string& xUtf8);
} // namespace Tevra_ContentChunks
