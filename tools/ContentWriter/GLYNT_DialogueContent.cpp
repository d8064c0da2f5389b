/*
 * Makes the dialogue's sounds as synthesised tones, one for each take, and the text pages that go
 * with them. The sounds and the speech page both walk the lines and takes of
 * GLYNT_Sound_DialogueMemory and number a take the same way: the type's base, plus the line's
 * first take, plus the take's place in the line. That shared sum is what pairs a sound with its
 * subtitle, so a change to one side needs the same change to the other. The announced page stands
 * apart and takes its texts from the caller.
 */
#include "tools/ContentWriter/GLYNT_DialogueContent.h"

#include "tools/ContentWriter/Tevra_ContentChunks.h"
#include "tools/ContentWriter/Tevra_SoundContent.h"
#include "Game/Independent/Sound/Dialogue/GLYNT_Sound_DialogueMemory.h"
#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"

#include <vector>

namespace
{
// Both tables are indexed by dialogue type and must keep the same order. The bases do not rise
// with the type: type 4 lies below type 3 in each, so type 3 has the last range.
constexpr s32 SOUND_BASES[5] = {10000, 11000, 11100, 11300, 11200};
constexpr s32 TEXT_BASES[5] = {0, 559, 568, 599, 588};
constexpr u32 PAGE_TEXTS = 599 + 40; // the player's takes end the page

// The squad's remarks (delta lines; the ranger take of line n is line n + 45 and says the same).
const char* SquadWording(s32 iLine)
{
    // Null means the line has no wording here, and WriteSubtitlePage then shows its type and
    // number instead.
    switch (iLine)
    {
    case 1: return "Watch it, that's a civilian!";
    case 9: return "Contact front!";
    case 10: return "Contact rear!";
    case 11: return "Contact left!";
    case 12: return "Contact right!";
    case 13: return "Check your fire!";
    case 14: return "Friendly fire!";
    case 15: return "Got him!";
    case 16: return "Man down!";
    case 19: return "Taking fire!";
    case 24: return "Nice shot!";
    default: return nullptr;
    }
}
} // namespace

bool GLYNT_DialogueContent::WriteTakes(Tevra_ChunkWriter& rxWriter, s32 eType, u32 uFirst, u32 uLast, f32 fSeconds,
                                       std::string& rxError, std::vector<std::pair<u32, std::vector<u8>>>* pxReplaceable)
{
    // The type is checked first because it goes on to GetNumLines and later indexes SOUND_BASES.
    // Writing the length test as a negated range also refuses NaN. Everything is checked before
    // the first take, so a refusal leaves the writer and the list untouched.
    if (eType < 0 || eType > 4 || uFirst > uLast || uLast >= GLYNT_Sound_DialogueMemory::GetNumLines(eType) ||
        !(fSeconds > 0.0f && fSeconds <= 10.0f))
    {
        rxError = "dialogue type=0..4 lines=A-B within the type's lines [seconds=S, 0..10]";
        return false;
    }
    for (u32 uLine = uFirst; uLine <= uLast; ++uLine)
    {
        const GLYNT_Sound_DialogueMemory::TakeState* pxState =
            GLYNT_Sound_DialogueMemory::GetTakeState(eType, static_cast<s32>(uLine));
        const s32 iFirstTake = GLYNT_Sound_DialogueMemory::GetFirstTake(eType, static_cast<s32>(uLine));
        // A line without a take state yields no sound and is passed over without an error.
        for (u32 uTake = 0; pxState && uTake < pxState->ucCount; ++uTake)
        {
            Tevra_SoundContent::Synthesis xVoice;
            xVoice.fSeconds = fSeconds;
            xVoice.fToneHz = 180.0f + 7.0f * static_cast<f32>(uLine % 40) + 3.0f * static_cast<f32>(uTake);
            xVoice.fSweepHz = xVoice.fToneHz * 0.8f;
            xVoice.fNoise = 0.1f;
            xVoice.fAttack = 0.02f;
            xVoice.fRelease = fSeconds * 0.3f;
            xVoice.fPeak = 0.4f;
            xVoice.uSeed = uLine * 64 + uTake + 1;
            const s32 eSound = SOUND_BASES[eType] + iFirstTake + static_cast<s32>(uTake);
            const std::string xName = "sounds\\dialogue\\" + std::to_string(eSound);
            // With a list given, the waves are appended to it under their sound IDs and nothing
            // goes to the writer; what the list already held stays.
            if (pxReplaceable)
            {
                pxReplaceable->emplace_back(static_cast<u32>(eSound),
                                            Tevra_SoundContent::MakeSynthesisedWave(xVoice, 22050, 1, 16));
                continue;
            }
            Tevra_ContentChunks::WriteResource(rxWriter, TEVRA_RESOURCE_SOUND, static_cast<u32>(eSound), xName.c_str(),
                                               Tevra_SoundContent::MakeSynthesisedWave(xVoice, 22050, 1, 16));
        }
    }
    return true;
}

void GLYNT_DialogueContent::WriteSubtitlePage(Tevra_ChunkWriter& rxWriter)
{
    // The page has its full size from the start, so texts can be placed by index in any order and
    // an entry no take reaches stays empty without moving the others.
    std::vector<std::u16string> xTexts(PAGE_TEXTS);
    for (s32 eType = 0; eType < 5; ++eType)
        for (u32 uLine = 0; uLine < GLYNT_Sound_DialogueMemory::GetNumLines(eType); ++uLine)
        {
            const s32 iLine = static_cast<s32>(uLine);
            const GLYNT_Sound_DialogueMemory::TakeState* pxState = GLYNT_Sound_DialogueMemory::GetTakeState(eType, iLine);
            const s32 iDelta = eType == 0 && iLine >= GLYNT_UDID_FIRST_RANGER ? iLine - GLYNT_UDID_FIRST_RANGER : iLine;
            const char* pcWording = eType == 0 ? SquadWording(iDelta) : nullptr;
            const std::string xText = pcWording ? pcWording : "(line " + std::to_string(eType) + "." + std::to_string(iLine) + ")";
            for (u32 uTake = 0; pxState && uTake < pxState->ucCount; ++uTake)
            {
                // All takes of a line carry the same text, each at its own index. Type 3 with
                // first take 2 puts take 1 at 599 + 2 + 1 = 602, beside sound 11303.
                const u32 uIndex = static_cast<u32>(TEXT_BASES[eType] + GLYNT_Sound_DialogueMemory::GetFirstTake(eType, iLine)) + uTake;
                if (uIndex < xTexts.size())
                    xTexts[uIndex] = Tevra_ContentChunks::Widen(xText);
            }
        }
    Tevra_ContentChunks::WriteTextPage(rxWriter, GLYNT_SUBTITLE_PAGE_SPEECH, 0, "Dialogue", xTexts);
}

void GLYNT_DialogueContent::WriteAnnouncedPage(Tevra_ChunkWriter& rxWriter, const std::vector<std::string>& xLoudspeakerTexts)
{
    // A text's index is its position in the list, so an entry left out by the caller would shift
    // all those after it.
    std::vector<std::u16string> xTexts;
    for (const std::string& rxText : xLoudspeakerTexts)
        xTexts.push_back(Tevra_ContentChunks::Widen(rxText));
    Tevra_ContentChunks::WriteTextPage(rxWriter, GLYNT_SUBTITLE_PAGE_ANNOUNCED, 0, "Announced", xTexts);
}
