#pragma once
// Writers of the animation chunks besides the hierarchy ones, each matching its reader: ATBL (a page of an animation
// table), ATEX (a whole exported table), TXAN (a texture animation), HBPT (a body-part table) and DAFN (death-
// animation file names). The layouts are drawn in Independent/Animation/Tevra_AnimationChunkFormat.h; HBPT and DAFN
// are written by the engine's own writers.

#include "Independent/Animation/Tevra_AnimationChunkFormat.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include <optional>
#include <string>
#include <vector>

struct Tevra_Hierarchy_BodyPartTable;

namespace Tevra_AnimationChunks
{
// One page of a table. Names are written as their hashes; an entry named "0" keeps what the page holds there.
struct AnimTablePage
{
    std::string xTable;
    u32 uPrimaryStates = 0;
    u32 uSecondaryStates = 0;
    std::optional<std::string> xMaster; // a slave page of this master table
    std::string xWeaponState;           // a state of the game's state table
    std::vector<std::string> xEntries;  // primary states x secondary states, primary state outer
};
// ATBL. bHeaderOnly writes the 24-byte header alone (a chunk that holds no page).
void WriteAnimTablePage(Tevra_ChunkWriter& rxWriter, const AnimTablePage& rxPage,
                        s32 iVersion = TEVRA_CHUNK_ANIMATIONTABLE_VERSION, bool bHeaderOnly = false);

struct ExportedAnimTable
{
    std::string xTable;
    u32 uPages = 0;
    u32 uPrimaryStates = 0;
    u32 uSecondaryStates = 0;
    std::vector<u32> xEntries; // pages x primary x secondary animation IDs, page outer
};
// ATEX.
void WriteExportedAnimTable(Tevra_ChunkWriter& rxWriter, const ExportedAnimTable& rxTable,
                            s32 iVersion = TEVRA_CHUNK_EXPORTEDANIMATIONTABLE_VERSION);

struct TextureFrame
{
    f32 fU = 0.0f;
    f32 fV = 0.0f;
    f32 fStart = 0.0f;
    u32 uSetFlags = 0;
    u32 uClearFlags = 0;
};

struct TextureSequence
{
    f32 fDuration = 1.0f;
    u32 uFlags = 0;
    std::vector<TextureFrame> xFrames;
};

struct TextureAnimation
{
    std::string xName;
    std::vector<TextureSequence> xSequences;
};
// TXAN: the frames' flag words from version 1 on.
void WriteTextureAnimation(Tevra_ChunkWriter& rxWriter, const TextureAnimation& rxAnimation,
                           s32 iVersion = TEVRA_CHUNK_TEXTUREANIMATION_VERSION);

// HBPT, through the engine's writer.
void WriteBodyParts(Tevra_ChunkWriter& rxWriter, const Tevra_Hierarchy_BodyPartTable& rxTable);
// DAFN, through the engine's writer; nothing for no names.
void WriteDeathAnimFileNames(Tevra_ChunkWriter& rxWriter, const std::vector<std::string>& xNames);
} // namespace Tevra_AnimationChunks
