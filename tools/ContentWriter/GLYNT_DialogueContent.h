#pragma once
// The spoken lines' content: a dialogue type's takes as short synthesised sounds under the sound IDs the dialogue
// memories ask for, and the subtitle page of the speakers' lines (page 0xBF7B013B) with a text for each take, in
// the order of the memories' take tables. Shares those tables with the game (GLYNT_Sound_DialogueMemory).

#include "Independent/Core/Tevra_Types.h"

#include <string>
#include <utility>
#include <vector>

class Tevra_ChunkWriter;

namespace GLYNT_DialogueContent
{
// Every take of lines uFirst..uLast of the type (0..4) as a sound resource: a voice-like tone, a little higher for
// each line and take, fSeconds long. False, with the reason, for a type or line outside the tables. Given a list,
// the takes go there instead (sound ID and RIFF WAVE image), to be written as replaceable sounds.
bool WriteTakes(Tevra_ChunkWriter& rxWriter, s32 eType, u32 uFirst, u32 uLast, f32 fSeconds, std::string& rxError,
                std::vector<std::pair<u32, std::vector<u8>>>* pxReplaceable = nullptr);
// The subtitle page of the troops', enemies', civilians' and player's lines: the wording of each line for all its
// takes (the squad's chatter lines worded, the others named by number).
void WriteSubtitlePage(Tevra_ChunkWriter& rxWriter);
// The subtitle page of the announced lines: loudspeaker line n is text n (the scripted lines follow from text 48).
void WriteAnnouncedPage(Tevra_ChunkWriter& rxWriter, const std::vector<std::string>& xLoudspeakerTexts);
} // namespace GLYNT_DialogueContent
