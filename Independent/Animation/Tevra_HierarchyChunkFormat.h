#pragma once
// The hierarchy chunks: skins, their levels of detail, section boxes, sound definitions, plain and compressed
// animations and marker points. Shared by the readers (Tevra_Chunk_Hierarchy) and the content writer (tools/),
// so that both sides agree on every type, version, flag and header word. The layouts are drawn in
// Tevra_Chunk_Hierarchy.h.

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"

constexpr u32 TEVRA_CHUNK_HSKN = Tevra_MakeChunkID("HSKN"); // skin
constexpr u32 TEVRA_CHUNK_HSKL = Tevra_MakeChunkID("HSKL"); // lower level of detail of a skin
constexpr u32 TEVRA_CHUNK_HSBB = Tevra_MakeChunkID("HSBB"); // section bounding boxes
constexpr u32 TEVRA_CHUNK_HSND = Tevra_MakeChunkID("HSND"); // sound definitions of a skin or an animation
constexpr u32 TEVRA_CHUNK_HANM = Tevra_MakeChunkID("HANM"); // plain animation
constexpr u32 TEVRA_CHUNK_HCAN = Tevra_MakeChunkID("HCAN"); // compressed animation
constexpr u32 TEVRA_CHUNK_HMPT = Tevra_MakeChunkID("HMPT"); // marker points

// Header lengths (the common 16 bytes and the type's words).
constexpr u32 TEVRA_CHUNK_HSKN_HEADER_BYTES = 24;
constexpr u32 TEVRA_CHUNK_HSKL_HEADER_BYTES = 16;
constexpr u32 TEVRA_CHUNK_HSBB_HEADER_BYTES = 16;
constexpr u32 TEVRA_CHUNK_HSND_HEADER_BYTES = 20;
constexpr u32 TEVRA_CHUNK_HANM_HEADER_BYTES = 16;
constexpr u32 TEVRA_CHUNK_HCAN_HEADER_BYTES = 44;
constexpr u32 TEVRA_CHUNK_HMPT_HEADER_BYTES = 20;

// Versions: the newest each reader knows, and the oldest HSKN it reads.
constexpr s32 TEVRA_CHUNK_HIERARCHY_SKIN_VERSION = 6;
constexpr s32 TEVRA_CHUNK_HIERARCHY_SKIN_OLDEST_VERSION = 4;
constexpr s32 TEVRA_CHUNK_HIERARCHY_SKIN_BOX_VERSION = 5;  // flag bit 1 counts from here
constexpr s32 TEVRA_CHUNK_HIERARCHY_SKIN_MESH_VERSION = 6; // flag bit 2 counts from here
constexpr s32 TEVRA_CHUNK_HIERARCHY_SKELETON_VERSION = 0;
constexpr s32 TEVRA_CHUNK_HIERARCHY_SECTIONBBS_VERSION = 1;
constexpr s32 TEVRA_CHUNK_HIERARCHY_SOUNDS_VERSION = 3;
constexpr s32 TEVRA_CHUNK_HIERARCHY_ANIM_VERSION = 11;
constexpr s32 TEVRA_CHUNK_HIERARCHY_COMPRESSEDANIM_VERSION = 5;
constexpr s32 TEVRA_CHUNK_HIERARCHY_MARKERPOINTS_VERSION = 0; // every version is read alike

// HSKN header words and flags.
constexpr u32 TEVRA_CHUNK_HSKN_CHARACTER_SECTIONS_OFFSET = 16;
constexpr u32 TEVRA_CHUNK_HSKN_BONES_OFFSET = 20;
constexpr s32 TEVRA_CHUNK_HSKN_FLAG_BONE_MESHES = 0x1;
constexpr s32 TEVRA_CHUNK_HSKN_FLAG_COLLISION_BOX = 0x2;
constexpr s32 TEVRA_CHUNK_HSKN_FLAG_COLLISION_MESH = 0x4;
// The character records of HSKN and HSKL: skipped, their content is the character renderer's own.
constexpr u32 TEVRA_CHUNK_CHARACTER_SECTION_BYTES = 72;

// HSND header word and flag.
constexpr u32 TEVRA_CHUNK_HSND_COUNT_OFFSET = 16;
constexpr s32 TEVRA_CHUNK_HSND_FLAG_ANIMATION = 0x1;
constexpr s32 TEVRA_CHUNK_HSND_VOLUME_VERSION = 1;
constexpr s32 TEVRA_CHUNK_HSND_RADII_VERSION = 2;
constexpr s32 TEVRA_CHUNK_HSND_PITCH_VERSION = 3;

// HANM and HCAN flags.
constexpr s32 TEVRA_CHUNK_ANIM_FLAG_BONE_LENGTHS = 0x1;
constexpr s32 TEVRA_CHUNK_ANIM_FLAG_ADDITIVE = 0x2;
constexpr s32 TEVRA_CHUNK_ANIM_FLAG_BOX = 0x8;
constexpr s32 TEVRA_CHUNK_ANIM_FLAG_MOTION_TRACK = 0x10;
constexpr s32 TEVRA_CHUNK_HCAN_FLAG_SHORT_TRACKS = 0x20;   // 8-byte track records
constexpr s32 TEVRA_CHUNK_HANM_FLAG_BONE_EXTRAS = 0x40;    // per-bone data that is skipped

// HANM versions at which parts of the layout appear.
constexpr s32 TEVRA_CHUNK_HANM_SINGLE_POSITION_VERSION = 3; // key frames and shared positions
constexpr s32 TEVRA_CHUNK_HANM_MOVEMENT_VERSION = 2;
constexpr s32 TEVRA_CHUNK_HANM_TRIGGERS_VERSION = 5;
constexpr s32 TEVRA_CHUNK_HANM_NAME_STRING_VERSION = 6;     // before: a 256-byte name field
constexpr s32 TEVRA_CHUNK_HANM_BOX_VERSION = 7;
constexpr s32 TEVRA_CHUNK_HANM_LOOP_START_VERSION = 8;
constexpr s32 TEVRA_CHUNK_HANM_SOUND_EVENTS_VERSION = 9;
constexpr s32 TEVRA_CHUNK_HANM_BONE_EXTRAS_VERSION = 11;
constexpr u32 TEVRA_CHUNK_HANM_OLD_NAME_BYTES = 256;

// HCAN header words and the versions at which parts of the layout appear.
constexpr u32 TEVRA_CHUNK_HCAN_BONES_OFFSET = 16;
constexpr u32 TEVRA_CHUNK_HCAN_LENGTH_OFFSET = 20;
constexpr u32 TEVRA_CHUNK_HCAN_SPEED_OFFSET = 24;
constexpr u32 TEVRA_CHUNK_HCAN_HEADING_OFFSET = 28;
constexpr u32 TEVRA_CHUNK_HCAN_KEYS_OFFSET = 32;
constexpr u32 TEVRA_CHUNK_HCAN_POSITIONS_OFFSET = 36;
constexpr u32 TEVRA_CHUNK_HCAN_TRIGGERS_OFFSET = 40;
constexpr s32 TEVRA_CHUNK_HCAN_BOX_VERSION = 1;
constexpr s32 TEVRA_CHUNK_HCAN_LOOP_START_VERSION = 2;
constexpr s32 TEVRA_CHUNK_HCAN_SOUND_EVENTS_VERSION = 3;
constexpr s32 TEVRA_CHUNK_HCAN_PACKED_KEYS_VERSION = 5; // before: keys in the older 32-bit form

// HMPT header word.
constexpr u32 TEVRA_CHUNK_HMPT_COUNT_OFFSET = 16;

// Record sizes in bytes.
constexpr u32 TEVRA_CHUNK_BONE_REST_POSE_BYTES = 28;   // position, rotation
constexpr u32 TEVRA_CHUNK_SECTION_BOX_BYTES = 28;      // box, flags
constexpr u32 TEVRA_CHUNK_OLD_KEY_BYTES = 32;          // position, rotation, time (HANM before version 3)
constexpr u32 TEVRA_CHUNK_KEY_FRAME_BYTES = 20;        // rotation, time
constexpr u32 TEVRA_CHUNK_POSITION_BYTES = 12;
constexpr u32 TEVRA_CHUNK_TRIGGER_BYTES = 12;          // bits, start, end
constexpr u32 TEVRA_CHUNK_SOUND_EVENT_BYTES = 8;       // time, key
constexpr u32 TEVRA_CHUNK_BOX_BYTES = 24;
constexpr u32 TEVRA_CHUNK_SHORT_TRACK_BYTES = 8;
constexpr u32 TEVRA_CHUNK_LONG_TRACK_BYTES = 16;
constexpr u32 TEVRA_CHUNK_MARKER_POINT_BYTES = 52;     // position, rotation matrix, bone; then the name
