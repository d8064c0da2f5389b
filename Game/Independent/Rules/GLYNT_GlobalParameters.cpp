/*
 * Holds a level's global parameters as static values shared by the whole program and fills them
 * from a versioned chunk. ResetToDefaults restores the starting values, and ReadChunk replaces
 * them when a chunk is accepted. Fields that a chunk's version lacks keep their current values, so
 * a reset must come before the read if values from an earlier level are not to carry over.
 */
#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"

namespace
{
// Used by both the static initialisers and ResetToDefaults, so that a reset gives the same values
// as program start.
constexpr f32 START_AI_DISTANCE_SCALE = 1.0f;
constexpr f32 START_MISSION_VOLUME_NEAR = 40.0f;
constexpr f32 START_MISSION_VOLUME_EXTRA = 10.0f;
constexpr f32 START_RESERVED = 5.0f;
} // namespace

f32 GLYNT_GlobalParameters::s_fSeaHeight = 0.0f;
f32 GLYNT_GlobalParameters::s_fDirectionOffset = 0.0f;
f32 GLYNT_GlobalParameters::s_fAIDistanceScale = START_AI_DISTANCE_SCALE;
f32 GLYNT_GlobalParameters::s_fMissionVolumeNear = START_MISSION_VOLUME_NEAR;
f32 GLYNT_GlobalParameters::s_fMissionVolumeExtra = START_MISSION_VOLUME_EXTRA;
f32 GLYNT_GlobalParameters::s_fReserved = START_RESERVED;
f32 GLYNT_GlobalParameters::s_afUnderwaterColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
u32 GLYNT_GlobalParameters::s_uSwitches = 0;

void GLYNT_GlobalParameters::ResetToDefaults()
{
    s_fSeaHeight = 0.0f;
    s_fDirectionOffset = 0.0f;
    s_fAIDistanceScale = START_AI_DISTANCE_SCALE;
    s_fMissionVolumeNear = START_MISSION_VOLUME_NEAR;
    s_fMissionVolumeExtra = START_MISSION_VOLUME_EXTRA;
    s_fReserved = START_RESERVED;
    for (f32& rfComponent : s_afUnderwaterColour)
        rfComponent = 0.0f;
    s_uSwitches = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_GlobalParameters::ReadChunk
//   Everything is read into a copy first and taken over only once the whole chunk has been read, so a chunk that
//   is cut short leaves the level's values as they were instead of half-replaced.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_GlobalParameters::ReadChunk(Tevra_Chunk_Stream& rxStream, s32 iVersion)
{
    if (!Tevra_InputRefusal::Verify(iVersion >= 0 && iVersion <= MAX_VERSION, "glob chunk of an unknown version %d: not read",
                                    static_cast<int>(iVersion)))
        return false;

    // Sea height and switches are read in every version, so their copies can start at zero; the
    // others start from the current values because older versions do not contain them.
    f32 fSeaHeight = 0.0f;
    f32 fDirectionOffset = s_fDirectionOffset;
    f32 fAIDistanceScale = s_fAIDistanceScale;
    f32 fMissionVolumeNear = s_fMissionVolumeNear;
    f32 fMissionVolumeExtra = s_fMissionVolumeExtra;
    f32 fReserved = s_fReserved;
    f32 afUnderwaterColour[4] = {s_afUnderwaterColour[0], s_afUnderwaterColour[1], s_afUnderwaterColour[2],
                                 s_afUnderwaterColour[3]};
    u32 uSwitches = 0;

    rxStream >> fSeaHeight;
    if (iVersion >= 1)
        rxStream >> fDirectionOffset;
    if (iVersion >= 3)
        rxStream >> fAIDistanceScale;
    if (iVersion >= 4)
        rxStream >> fMissionVolumeNear >> fMissionVolumeExtra;
    if (iVersion >= 5)
        rxStream >> fReserved;
    // The tests follow the order of the fields in the chunk, not the version numbers: the colour
    // came with version 2 but lies after the fields of versions 3 to 5. A version 3 chunk thus
    // holds sea height, direction offset, AI distance scale, colour and switches.
    if (iVersion >= 2)
    {
        for (f32& rfComponent : afUnderwaterColour)
            rxStream >> rfComponent;
    }
    // Only version 6 has this string. It must still be read, or the switches would be taken from
    // its bytes.
    if (iVersion == 6)
    {
        Tevra_String strDiscarded;
        rxStream >> strDiscarded;
    }
    rxStream >> uSwitches;

    // The position is tested as well, since a read can succeed by running on into data after this
    // chunk.
    const bool bWhole = !rxStream.HasFailed() && rxStream.Tell() <= rxStream.GetChunkEnd();
    if (!Tevra_InputRefusal::Verify(bWhole, "glob chunk cut short: the level's global parameters are unchanged"))
        return false;

    s_fSeaHeight = fSeaHeight;
    s_fDirectionOffset = fDirectionOffset;
    s_fAIDistanceScale = fAIDistanceScale;
    s_fMissionVolumeNear = fMissionVolumeNear;
    s_fMissionVolumeExtra = fMissionVolumeExtra;
    s_fReserved = fReserved;
    for (u32 u = 0; u < 4; ++u)
        s_afUnderwaterColour[u] = afUnderwaterColour[u];
    s_uSwitches = uSwitches;
    return true;
}
