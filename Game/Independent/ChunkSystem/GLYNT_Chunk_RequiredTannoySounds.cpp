/*
 * Records which tannoy and scripted sounds a level needs as two flag tables indexed by sound ID.
 * Process reads the two lists through ReadList into local tables and copies them over the
 * file-level ones only when both succeeded. The queries look up those tables, and Reset empties
 * them for a new level.
 */
#include "Game/Independent/ChunkSystem/GLYNT_Chunk_RequiredTannoySounds.h"

#include "Game/Independent/Rules/GLYNT_ChunkFormat.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"

#include <cstring>

namespace
{
bool s_abTannoy[GLYNT_REQUIRED_SOUND_IDS] = {};
bool s_abScripted[GLYNT_REQUIRED_SOUND_IDS] = {};
bool s_bLoaded = false;

// One list: a count, then that many IDs, each marked in the table.
bool ReadList(Tevra_Chunk_Stream& rxStream, bool (&abFlags)[GLYNT_REQUIRED_SOUND_IDS], const char* pcCountCheck)
{
    u32 uCount = 0;
    rxStream >> uCount;
    const s64 iLeft = static_cast<s64>(rxStream.GetChunkEnd()) - rxStream.Tell();
    // A failed read of the count is caught here together with one that is too large, before uCount
    // is used for anything.
    if (!Tevra_InputRefusal::Verify(!rxStream.HasFailed() && uCount < GLYNT_CHUNK_RQTS_COUNT_LIMIT, "%s", pcCountCheck))
        return false;
    // Each ID takes 4 bytes, and the product is formed in 64 bits so it cannot wrap. With 10 bytes
    // left, two IDs (8 bytes) pass and three (12) are refused.
    if (!Tevra_InputRefusal::Verify(static_cast<s64>(uCount) * 4 <= iLeft,
                                    "rqts sound list runs past the end of its chunk"))
        return false;
    // Collects stray IDs so that a list is reported once at its end, however many it holds. An ID
    // listed twice merely sets the same flag again.
    bool bOutside = false;
    for (u32 u = 0; u < uCount; ++u)
    {
        u32 uSoundID = 0;
        rxStream >> uSoundID;
        if (uSoundID < GLYNT_REQUIRED_SOUND_IDS)
            abFlags[uSoundID] = true;
        else
            bOutside = true;
    }
    // The result is ignored on purpose of the return below: an ID outside the table does not make
    // the list fail.
    Tevra_InputRefusal::Verify(!bOutside, "rqts lists a sound ID of 1000 or more - passed over");
    return !rxStream.HasFailed();
}
} // namespace

bool GLYNT_Chunk_RequiredTannoySounds::Process(Tevra_Chunk_Stream& rxStream, const Tevra_Chunk_Header& rxHeader)
{
    // A different version counts as handled, so the result is true although nothing was taken;
    // AreLoaded tells whether tables are present.
    if (rxHeader.m_iVersion != GLYNT_CHUNK_RQTS_VERSION)
    {
        const s64 iLeft = static_cast<s64>(rxStream.GetChunkEnd()) - rxStream.Tell();
        if (iLeft > 0)
            rxStream.Skip(static_cast<u32>(iLeft));
        return true;
    }
    // Both lists are read into new tables first: a chunk that cannot be read whole leaves the level's as they were.
    bool abTannoy[GLYNT_REQUIRED_SOUND_IDS] = {};
    bool abScripted[GLYNT_REQUIRED_SOUND_IDS] = {};
    // The tannoy list comes first in the chunk. If it fails, the scripted list is not attempted,
    // since its start is then unknown.
    if (!ReadList(rxStream, abTannoy, "uNumberOfTannoySounds < 65535") ||
        !ReadList(rxStream, abScripted, "uNumberOfScriptedSounds < 65535"))
        return false;
    // The tables are replaced, not merged: a second valid chunk drops the flags of the first.
    std::memcpy(s_abTannoy, abTannoy, sizeof(s_abTannoy));
    std::memcpy(s_abScripted, abScripted, sizeof(s_abScripted));
    s_bLoaded = true;
    return true;
}

// Tells a level that lists no sounds from one whose lists were never taken; the two queries below
// answer false in both cases.
bool GLYNT_Chunk_RequiredTannoySounds::AreLoaded()
{
    return s_bLoaded;
}

// The range test comes before the lookup, so an ID past the table answers false rather than
// reading beyond it.
bool GLYNT_Chunk_RequiredTannoySounds::IsTannoySoundRequired(u32 uSoundID)
{
    return uSoundID < GLYNT_REQUIRED_SOUND_IDS && s_abTannoy[uSoundID];
}

bool GLYNT_Chunk_RequiredTannoySounds::IsScriptedSoundRequired(u32 uSoundID)
{
    return uSoundID < GLYNT_REQUIRED_SOUND_IDS && s_abScripted[uSoundID];
}

void GLYNT_Chunk_RequiredTannoySounds::Reset()
{
    std::memset(s_abTannoy, 0, sizeof(s_abTannoy));
    std::memset(s_abScripted, 0, sizeof(s_abScripted));
    s_bLoaded = false;
}
