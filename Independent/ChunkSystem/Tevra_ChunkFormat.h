#pragma once
// The chunk file format, shared by the readers and by the content writer (tools/), so that both sides agree on
// every magic, type, header length and version.
//
// A chunk file:
//   offset 0   8 bytes   "Tevra   " (only the first five characters are compared, without case), or "TevraCmp"
//                        followed by the Huffman package and the coded form of a whole plain chunk file
//   offset 8   chunks    each a 16-byte common header (type, size, version, flags; little-endian 32-bit words),
//                        the type's header extension and the body; the size covers all three
//   end        16 bytes  zeros: a chunk type of 0 ends the list
// Strings inside chunks are NUL-terminated and padded with zero bytes to a multiple of 4; the word 0x00FFFF00
// (bytes 00 FF FF 00) stands for a missing string; a string holds at most 512 bytes.

#include "Independent/Compression/Tevra_HuffmanReader.h"
#include "Independent/Core/Tevra_LittleEndian.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"

// Four characters as a chunk type: the first character in the lowest byte, as the type is stored.
constexpr u32 Tevra_MakeChunkID(const char (&acText)[5])
{
    return static_cast<u32>(static_cast<u8>(acText[0])) | static_cast<u32>(static_cast<u8>(acText[1])) << 8 |
           static_cast<u32>(static_cast<u8>(acText[2])) << 16 | static_cast<u32>(static_cast<u8>(acText[3])) << 24;
}

// A chunk type's four characters in file order, as four int arguments of a "%c%c%c%c" report.
#define TEVRA_CHUNK_TYPE_CHARS(uType)                                                                                \
    static_cast<int>((uType) & 0xFF), static_cast<int>(((uType) >> 8) & 0xFF),                                      \
        static_cast<int>(((uType) >> 16) & 0xFF), static_cast<int>(((uType) >> 24) & 0xFF)

constexpr char TEVRA_CHUNK_MAGIC[] = "Tevra   ";
inline constexpr const auto& TEVRA_CHUNK_COMPRESSED_MAGIC = Tevra_HuffmanReader::MAGIC; // "TevraCmp"
constexpr u32 TEVRA_CHUNK_MAGIC_BYTES = 8;
static_assert(Tevra_HuffmanReader::MAGIC_BYTES == TEVRA_CHUNK_MAGIC_BYTES, "both magics take the first 8 bytes");
constexpr u32 TEVRA_CHUNK_MAGIC_COMPARED_BYTES = 5; // "Tevra", without case
constexpr u32 TEVRA_CHUNK_HEADER_BYTES = 16;
constexpr u32 TEVRA_CHUNK_END_MARKER_BYTES = 16;
constexpr u32 TEVRA_CHUNK_MAX_HEADER_BYTES = 116; // the longest header of any type (GISN)

constexpr u32 TEVRA_STREAM_NULL_STRING = Tevra_FileAccess::NULL_STRING_WORD; // 0x00FFFF00
constexpr u32 TEVRA_STREAM_MAX_STRING_BYTES = 512;

// The chunk types of the container and of the localised text.
constexpr u32 TEVRA_CHUNK_ENGU = Tevra_MakeChunkID("ENGU");
constexpr u32 TEVRA_CHUNK_PADD = Tevra_MakeChunkID("PADD");
constexpr u32 TEVRA_CHUNK_FNFO = Tevra_MakeChunkID("FNFO");
constexpr u32 TEVRA_CHUNK_RSCF = Tevra_MakeChunkID("RSCF");
constexpr u32 TEVRA_CHUNK_RSFL = Tevra_MakeChunkID("RSFL");
constexpr u32 TEVRA_CHUNK_HTXT = Tevra_MakeChunkID("HTXT");
constexpr u32 TEVRA_CHUNK_LTXT = Tevra_MakeChunkID("LTXT");
constexpr u32 TEVRA_CHUNK_PTXT = Tevra_MakeChunkID("PTXT");

constexpr s32 TEVRA_CHUNK_FILEINFO_VERSION = 1;
constexpr s32 CHUNK_LOCAL_TEXT_VERSION = 3;      // LTXT: only this version is read
constexpr s32 CHUNK_LOCAL_TEXT_PAGE_VERSION = 5; // PTXT: versions 0..5
constexpr s32 CHUNK_LOCAL_TEXT_PAGE_LANGUAGE_VERSION = 5; // the language word appears
constexpr s32 CHUNK_LOCAL_TEXT_PAGE_NAME_VERSION = 4;     // the page name appears
constexpr s32 TEVRA_CHUNK_HASHEDLOCALISEDTEXT_VERSION = 0;
constexpr s32 TEVRA_CHUNK_SOUND_TABLE_VERSION = 0; // RSCF sound properties and aliases

// Header lengths (common 16 bytes plus the type's extension) of the container's own chunks.
constexpr u32 TEVRA_CHUNK_FNFO_HEADER_BYTES = 16;
constexpr u32 TEVRA_CHUNK_PADD_HEADER_BYTES = 16;
constexpr u32 TEVRA_CHUNK_ENGU_HEADER_BYTES = 16;
constexpr u32 TEVRA_CHUNK_RSFL_HEADER_BYTES = 20;
constexpr u32 TEVRA_CHUNK_RSCF_HEADER_BYTES = 28;
constexpr u32 TEVRA_CHUNK_LTXT_HEADER_BYTES = 20;
constexpr u32 TEVRA_CHUNK_PTXT_HEADER_BYTES = 24;
constexpr u32 TEVRA_CHUNK_HTXT_HEADER_BYTES = 20;

// Resource types of an RSCF chunk.
enum Tevra_ResourceType : u32
{
    TEVRA_RESOURCE_PLATFORM = 0,
    TEVRA_RESOURCE_NONE = 1,
    TEVRA_RESOURCE_TEXTURE = 2,
    TEVRA_RESOURCE_SOUND = 3,
    TEVRA_RESOURCE_SOUND_PROPERTIES = 4,
    TEVRA_RESOURCE_SOUND_ALIASES = 5,
    TEVRA_RESOURCE_FILE = 6,
};

// Languages of the localised text, by index.
constexpr u32 TEVRA_LT_L_NUM_LANGUAGES = 8;

// Every chunk type the engine knows, with the header length its reader is handed. Types not listed here go to
// the game's chunk hook.
struct Tevra_ChunkTypeInfo
{
    u32 uType;
    u32 uHeaderBytes;
};

inline constexpr Tevra_ChunkTypeInfo TEVRA_CHUNK_TYPES[] = {
    {Tevra_MakeChunkID("ENGU"), 16},  {Tevra_MakeChunkID("PADD"), 16},  {Tevra_MakeChunkID("FNFO"), 16},
    {Tevra_MakeChunkID("RSCF"), 28},  {Tevra_MakeChunkID("RSFL"), 20},  {Tevra_MakeChunkID("HTXT"), 20},
    {Tevra_MakeChunkID("LTXT"), 20},  {Tevra_MakeChunkID("PTXT"), 24},  {Tevra_MakeChunkID("ENTI"), 24},
    {Tevra_MakeChunkID("SMSG"), 20},  {Tevra_MakeChunkID("ENTT"), 32},  {Tevra_MakeChunkID("STPS"), 64},
    {Tevra_MakeChunkID("LBAB"), 16},  {Tevra_MakeChunkID("EMOD"), 20},  {Tevra_MakeChunkID("HSKN"), 24},
    {Tevra_MakeChunkID("HSKL"), 16},  {Tevra_MakeChunkID("HSBB"), 16},  {Tevra_MakeChunkID("HSND"), 20},
    {Tevra_MakeChunkID("HCAN"), 44},  {Tevra_MakeChunkID("HANM"), 16},  {Tevra_MakeChunkID("HMPT"), 20},
    {Tevra_MakeChunkID("ATBL"), 24},  {Tevra_MakeChunkID("ATEX"), 16},  {Tevra_MakeChunkID("TXAN"), 16},
    {Tevra_MakeChunkID("CUTS"), 36},  {Tevra_MakeChunkID("CTAC"), 24},  {Tevra_MakeChunkID("CTAT"), 20},
    {Tevra_MakeChunkID("CTEV"), 24},  {Tevra_MakeChunkID("CTTR"), 20},  {Tevra_MakeChunkID("SUBT"), 16},
    {Tevra_MakeChunkID("NAV1"), 24},  {Tevra_MakeChunkID("FOG "), 16},  {Tevra_MakeChunkID("REND"), 16},
    {Tevra_MakeChunkID("SHAP"), 16},  {Tevra_MakeChunkID("SHPD"), 16},  {Tevra_MakeChunkID("SHSN"), 20},
    {Tevra_MakeChunkID("BOTD"), 16},  {Tevra_MakeChunkID("BOTI"), 16},  {Tevra_MakeChunkID("BOTT"), 16},
    {Tevra_MakeChunkID("LITE"), 32},  {Tevra_MakeChunkID("LVIS"), 20},  {Tevra_MakeChunkID("PHON"), 20},
    {Tevra_MakeChunkID("GISN"), 116}, {Tevra_MakeChunkID("MLIN"), 20},  {Tevra_MakeChunkID("WTPK"), 24},
    {Tevra_MakeChunkID("WTCN"), 16},  {Tevra_MakeChunkID("TEXT"), 20},  {Tevra_MakeChunkID("TXFL"), 20},
    {Tevra_MakeChunkID("TTXT"), 20},  {Tevra_MakeChunkID("MTRL"), 20},  {Tevra_MakeChunkID("MTNM"), 20},
    {Tevra_MakeChunkID("FONT"), 16},  {Tevra_MakeChunkID("FNTK"), 16},  {Tevra_MakeChunkID("MRVB"), 24},
    {Tevra_MakeChunkID("RUDE"), 20},  {Tevra_MakeChunkID("MMUS"), 20},  {Tevra_MakeChunkID("SBSN"), 28},
    {Tevra_MakeChunkID("CRNA"), 20},  {Tevra_MakeChunkID("SKYB"), 28},  {Tevra_MakeChunkID("FSX2"), 16},
    {Tevra_MakeChunkID("FRAG"), 16},  {Tevra_MakeChunkID("WTHR"), 16},  {Tevra_MakeChunkID("FXET"), 20},
    {Tevra_MakeChunkID("FXPT"), 20},  {Tevra_MakeChunkID("FXST"), 20},
    // The instanced trees' sets and types.
    {Tevra_MakeChunkID("TRIS"), 16},  {Tevra_MakeChunkID("TRTY"), 16},
};

constexpr u32 TEVRA_NUM_CHUNK_TYPES = sizeof(TEVRA_CHUNK_TYPES) / sizeof(TEVRA_CHUNK_TYPES[0]);
static_assert(TEVRA_NUM_CHUNK_TYPES == 67, "the engine knows 67 chunk types");

// The header length of a known type, or 0 for a type the engine does not know.
constexpr u32 Tevra_GetChunkHeaderBytes(u32 uType)
{
    for (const Tevra_ChunkTypeInfo& rxInfo : TEVRA_CHUNK_TYPES)
        if (rxInfo.uType == uType)
            return rxInfo.uHeaderBytes;
    return 0;
}
