#pragma once
// Identifiers and limits shared by the sound system and its platform layer.
//   sound ID          signed 32-bit, chosen by the resource files; 0 is no sound
//   loaded index      0..3071, given to a sound ID when it is loaded, mapped or registered
//   sound handle      an active sound (being played or about to be); -1 none
//   voice             0..99, a platform voice an active sound holds while it can be heard; -1 none
//   streaming handle  0..3, a stream slot of the platform; -1 none

#include "Independent/Core/Tevra_Types.h"

constexpr s32 TEVRA_SID_NO_SOUND = 0;
constexpr s32 TEVRA_MAX_NUMBER_OF_LOADED_SOUNDS = 3072;
constexpr s32 TEVRA_MAX_ACTIVE_SOUNDS = 128;
constexpr s32 TEVRA_SOUND_MAX_SPLIT_SCREENS = 4;
constexpr s32 TEVRA_SOUND_MAX_NUMBER_OF_EQ_FILTERS = 2;
constexpr s32 NUM_EQ_TYPES = 3;
constexpr s32 NUM_REVERB_TYPES = 7;
constexpr s32 TEVRA_SOUND_NUM_VOLUME_CATEGORIES = 2; // 0 sound effects and ambience, 1 music

// Every volume and stream volume reaches the platform multiplied by this: 1 arrives as 0.75, and anything from
// 1.333 up is clipped to 1.
constexpr f32 TEVRA_SOUND_HEADROOM = 0.75f;

// The platform's limits on PC.
constexpr s32 TEVRA_DIRECTX_MAX_NUMBER_OF_ACTIVE_SOUNDS = 100;
constexpr s32 TEVRA_PC_MAX_CONCURRENT_SOUNDSTREAMS = 4;
constexpr s32 TEVRA_PC_MAX_ACTIVE_REPLACEABLE_SOUNDS = 4;
