#pragma once
// The flag model of flag bays and hills, by team: its skin (the name the body draws it by), the shape file that
// holds it, and the one rest animation every flag plays. The content writer writes them under these names.

#include "Independent/Core/Tevra_Types.h"

namespace GLYNT_FlagBayModels
{
constexpr const char* SKIN_NEUTRAL = "flag_neutral";
constexpr const char* SKIN_BLUE = "flag_blue";
constexpr const char* SKIN_RED = "flag_red";
constexpr const char* ANIMATION = "Flag_red_rest";
constexpr const char* SHAPE_FILE_NEUTRAL = "Objects\\multiplayer\\flags\\flag_neutral.tvx";
constexpr const char* SHAPE_FILE_BLUE = "Objects\\multiplayer\\flags\\flag_blue.tvx";
constexpr const char* SHAPE_FILE_RED = "Objects\\multiplayer\\flags\\flag_red.tvx";
constexpr const char* ANIMATION_FILE = "Objects\\multiplayer\\flags\\anims\\flag_red_rest.tvx";

// The skin's name for the team (4 blue, 5 red, any other the neutral flag).
const char* GetSkinName(s32 iTeam);
u32 GetSkinID(s32 iTeam);
u32 GetAnimationID();
} // namespace GLYNT_FlagBayModels
