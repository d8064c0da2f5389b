#pragma once
// GLYNT_GlobalParameters: the settings a level carries in its one glob chunk and that many game systems read: the
// sea, the heading offset of the HUD's direction display, AI and mission-volume distances, the underwater colour,
// and switches that select effects and skin sets. Only the glob reader writes them; a value that a chunk does not
// carry keeps what an earlier chunk set, or its start value.
//
// glob chunk (16-byte header; version v from it; values little-endian, floats 32-bit), in file order:
//   f32   sea height                                   always
//   f32   direction offset (radians)                   v >= 1
//   f32   AI distance scale                            v >= 3
//   f32   mission-volume near distance                 v >= 4
//   f32   mission-volume extra distance                v >= 4
//   f32   reserved                                     v >= 5
//   f32x4 underwater colour                            v >= 2 (it follows the reserved float in the file)
//   chunk string, read and discarded                   v = 6
//   u32   switches (SWITCH_* below)                    always
// A chunk of a later version than 6 is refused whole: its layout is unknown, so reading it would misread it.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Chunk_Stream;

class GLYNT_GlobalParameters
{
public:
    static constexpr s32 MAX_VERSION = 6;
    static constexpr u32 HEADER_BYTES = 16;

    enum : u32
    {
        SWITCH_SEA = 1u << 0,
        SWITCH_RESERVED_1 = 1u << 1,
        SWITCH_HEAT_HAZE = 1u << 2,
        SWITCH_GLOW_AND_UNDERWATER = 1u << 3,
        SWITCH_CONTROLLER_AND_MISSION_VOLUME = 1u << 4,
        SWITCH_DELTA_SKINS = 1u << 5,
        SWITCH_RANGER_SKINS = 1u << 6,
        SWITCH_RESERVED_7 = 1u << 7,
    };

    // Reads the body of a glob chunk whose header (with the version) has been read. The values change only when
    // the whole chunk was read: a cut-short chunk, or one of an unknown version, is reported and changes nothing.
    static bool ReadChunk(Tevra_Chunk_Stream& rxStream, s32 iVersion);
    // Every value back to its start value.
    static void ResetToDefaults();

    static f32 GetSeaHeight() { return s_fSeaHeight; }
    // The sea height when the level has a sea; false (the height untouched) when it has none.
    static bool GetSeaLevel(f32& rfSeaLevel)
    {
        if (!IsSeaEnabled())
            return false;
        rfSeaLevel = s_fSeaHeight;
        return true;
    }
    static f32 GetDirectionOffset() { return s_fDirectionOffset; }
    static f32 GetAIDistanceScale() { return s_fAIDistanceScale; }
    static f32 GetMissionVolumeNearDistance() { return s_fMissionVolumeNear; }
    static f32 GetMissionVolumeExtraDistance() { return s_fMissionVolumeExtra; }
    static f32 GetReservedValue() { return s_fReserved; }
    // Component 0..3 of the underwater colour (0 outside that range).
    static f32 GetUnderwaterColour(u32 uComponent) { return uComponent < 4 ? s_afUnderwaterColour[uComponent] : 0.0f; }
    static u32 GetSwitches() { return s_uSwitches; }
    static bool IsSeaEnabled() { return (s_uSwitches & SWITCH_SEA) != 0; }
    static bool IsHeatHazeEnabled() { return (s_uSwitches & SWITCH_HEAT_HAZE) != 0; }
    static bool IsGlowAndUnderwaterSwitchSet() { return (s_uSwitches & SWITCH_GLOW_AND_UNDERWATER) != 0; }
    static bool IsControllerAndMissionVolumeSwitchSet()
    {
        return (s_uSwitches & SWITCH_CONTROLLER_AND_MISSION_VOLUME) != 0;
    }
    static bool UseDeltaSkins() { return (s_uSwitches & SWITCH_DELTA_SKINS) != 0; }
    static bool UseRangerSkins() { return (s_uSwitches & SWITCH_RANGER_SKINS) != 0; }

private:
    static f32 s_fSeaHeight;
    static f32 s_fDirectionOffset;
    static f32 s_fAIDistanceScale;
    static f32 s_fMissionVolumeNear;
    static f32 s_fMissionVolumeExtra;
    static f32 s_fReserved;
    static f32 s_afUnderwaterColour[4];
    static u32 s_uSwitches;
};
