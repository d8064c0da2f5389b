#pragma once
// The entity chunks, shared by their readers (Tevra_Chunk_Entity) and the content writer (tools/).
//
// ENTI, one entity of a level file or of a saved game (24-byte header):
//   0   type "ENTI"            4   size (header included)     8   version (1 in saved games; below 1 the
//   12  flags, 0               16  GUID                            extension flag is ignored)
//   20  u16 classification     22  u8 extension flag          23  u8 padding, 0
//   24  body: the project extension's data when flagged, then the kind's record (its layout is the kind's)
//
// SMSG, one message set of a level file (20-byte header):
//   common header: the low 16 bits of the version are the format version (at most 4); a non-zero high half pads
//   the count table to a multiple of 4; flag bit 0 puts a reserved word in each record (format 4)
//   16  u32 number of blocks N
//   body: u32 set index (format 2 and later; set 0 before), N bytes of message counts (0 = an empty block), the
//   padding, then the records of every block in order:
//     format 0:    u16 message ID, u16 ignored, u32 To
//     format 1..4: u16 message ID, u16 data size, u32 To, [f32 delay from format 3], [u32 reserved in format 4
//                  with flag bit 0], the data padded with zeros to a multiple of 4
//
// STPS, one start position of a level file (64-byte header): the layout is in
// Independent/Entity/Spawners/Tevra_StartPositions.h.
//
// SMGM, the delayed static messages of a saved game (16-byte header, version 0): u32 count (at most 100), then
// per message u16 block ID, u16 message index, f32 seconds still to wait, u32 sender GUID.

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"

constexpr u32 TEVRA_CHUNK_ENTI = Tevra_MakeChunkID("ENTI");
constexpr u32 TEVRA_CHUNK_SMSG = Tevra_MakeChunkID("SMSG");
constexpr u32 TEVRA_CHUNK_SMGM = Tevra_MakeChunkID("SMGM");
constexpr u32 TEVRA_CHUNK_STPS = Tevra_MakeChunkID("STPS");

constexpr u32 TEVRA_CHUNK_ENTI_HEADER_BYTES = 24;
constexpr u32 TEVRA_CHUNK_SMSG_HEADER_BYTES = 20;
constexpr u32 TEVRA_CHUNK_SMGM_HEADER_BYTES = 16;
constexpr u32 TEVRA_CHUNK_STPS_HEADER_BYTES = 64;
static_assert(Tevra_GetChunkHeaderBytes(TEVRA_CHUNK_ENTI) == TEVRA_CHUNK_ENTI_HEADER_BYTES, "ENTI header length");
static_assert(Tevra_GetChunkHeaderBytes(TEVRA_CHUNK_SMSG) == TEVRA_CHUNK_SMSG_HEADER_BYTES, "SMSG header length");
static_assert(Tevra_GetChunkHeaderBytes(TEVRA_CHUNK_STPS) == TEVRA_CHUNK_STPS_HEADER_BYTES, "STPS header length");

constexpr s32 TEVRA_CHUNK_ENTITY_VERSION = 1;
constexpr u32 TEVRA_CHUNK_ENTI_GUID_OFFSET = 16;
constexpr u32 TEVRA_CHUNK_ENTI_CLASS_OFFSET = 20; // classification, extension flag and padding in one word

constexpr u32 TEVRA_CHUNK_STATICMESSAGES_VERSION = 4;
constexpr u32 TEVRA_CHUNK_STATICMESSAGES_SET_VERSION = 2;      // the set index appears
constexpr u32 TEVRA_CHUNK_STATICMESSAGES_DELAY_VERSION = 3;    // the delay appears
constexpr u32 TEVRA_CHUNK_STATICMESSAGES_RESERVED_VERSION = 4; // the reserved word may appear
constexpr u32 TEVRA_CHUNK_STATICMESSAGES_VERSION_MASK = 0xFFFF;
constexpr s32 TEVRA_CHUNK_STATICMESSAGES_FLAG_RESERVED = 1;
constexpr u32 TEVRA_CHUNK_SMSG_COUNT_OFFSET = 16;

constexpr s32 TEVRA_CHUNK_STATICMESSAGESTATE_VERSION = 0;
constexpr u32 TEVRA_CHUNK_SMGM_ENTRY_BYTES = 12;

// The word at offset 20 of an ENTI header.
constexpr u32 Tevra_MakeEntityClassWord(u16 uClassification, bool bExtension)
{
    return static_cast<u32>(uClassification) | (bExtension ? 1u << 16 : 0u);
}
