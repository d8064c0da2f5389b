#pragma once
// The one list of the names the game's tables give to skins, marker points, helmets and animation states. The game's
// tables (GLYNT_SkinNames, GLYNT_Attachments, GLYNT_HelmetAttachment_Table, the state table behind
// GLYNT_Project_AnimTable) hash these names, and the content writer (tools/) names what it makes after them, so the
// data and the code cannot drift apart.
//
// Some entries share a name on purpose: several human skin indices use one skin (1 and 2; 31, 47, 48 and 49 are
// "civillian_male"), as do several vehicle types.

#include "Independent/Core/Tevra_Types.h"

constexpr u32 NUM_GLYNT_HUMANSKIN = 125;
constexpr u32 NUM_GLYNT_WHEELEDVEHICLE_TYPES = 12;
constexpr u32 NUM_GLYNT_HELICOPTER_TYPES = 3;
constexpr u32 NUM_GLYNT_GUNTURRET_TYPES = 3;
constexpr u32 NUM_GLYNT_BOAT_TYPES = 3;
constexpr u32 NUM_GLYNT_ATTACHMENTS = 14;
constexpr u32 NUM_GLYNT_HELMET_ATTACHMENTS = 15;
constexpr u32 NUM_GLYNT_WEAPON_STATES = 19; // one per page of an animation table
constexpr u32 NUM_GLYNT_VEHICLE_STATES = 6;
constexpr u32 NUM_GLYNT_ANIMATION_STATES = NUM_GLYNT_WEAPON_STATES + NUM_GLYNT_VEHICLE_STATES;

// Human skins by skin index.
inline constexpr const char* GLYNT_HUMAN_SKIN_NAMES[NUM_GLYNT_HUMANSKIN] = {
    "ranger_player", "ranger_squad", "ranger_squad", "militia_003", "militia_004", // 0..4
    "militia_005", "guerrilla_006", "militia_007", "militia_008", "militia_009", // 5..9
    "guerrilla_010", "militia_011", "guerrilla_012", "militia_013", "guerrilla_014", // 10..14
    "guerrilla_015", "militia_016", "guerrilla_017", "militia_018", "militia_019", // 15..19
    "guerrilla_020", "militia_021", "guerrilla_022", "guerrilla_023", "militia_024", // 20..24
    "militia_025", "militia_026", "ranger_027", "ranger_028", "ranger_029", // 25..29
    "militia_030", "civillian_male", "delta_032", "delta_033", "delta_034", // 30..34
    "delta_035", "ranger_036", "ranger_037", "ranger_038", "ranger_039", // 35..39
    "guerrilla_040", "guerrilla_041", "guerrilla_042", "guerrilla_043", "guerrilla_044", // 40..44
    "guerrilla_045", "guerrilla_046", "civillian_male", "civillian_male", "civillian_male", // 45..49
    "guerrilla_050", "guerrilla_051", "guerrilla_052", "guerrilla_053", "guerrilla_054", // 50..54
    "militia_055", "guerrilla_056", "militia_057", "militia_058", "militia_059", // 55..59
    "guerrilla_060", "guerrilla_061", "guerrilla_062", "ranger_063", "ranger_064", // 60..64
    "ranger_065", "ranger_066", "guerrilla_067", "guerrilla_068", "guerrilla_069", // 65..69
    "guerrilla_070", "militia_071", "militia_072", "militia_073", "militia_074", // 70..74
    "militia_075", "militia_076", "militia_077", "militia_078", "militia_079", // 75..79
    "militia_080", "militia_081", "militia_082", "militia_083", "militia_084", // 80..84
    "militia_085", "militia_086", "militia_087", "militia_088", "militia_089", // 85..89
    "militia_090", "militia_091", "militia_092", "militia_093", "militia_094", // 90..94
    "militia_095", "militia_096", "militia_097", "pilot_098", "pilot_099", // 95..99
    "militia_100", "militia_101", "militia_102", "militia_103", "militia_104", // 100..104
    "militia_105", "militia_106", "militia_107", "militia_108", "militia_109", // 105..109
    "militia_110", "militia_111", "militia_112", "militia_113", "militia_114", // 110..114
    "militia_115", "militia_116", "militia_117", "militia_118", "militia_119", // 115..119
    "militia_120", "militia_121", "militia_122", "militia_123", "militia_124", // 120..124
};

// Wheeled vehicles by type: types 0, 9 and 10 share a skin, as do 4, 7 and 8.
inline constexpr const char* GLYNT_WHEELEDVEHICLE_SKIN_NAMES[NUM_GLYNT_WHEELEDVEHICLE_TYPES] = {
    "wv_jeep", "wv_truck", "wv_apc", "wv_pickup", "wv_humvee", "wv_bus",
    "wv_sedan", "wv_humvee", "wv_humvee", "wv_jeep", "wv_jeep", "wv_motorbike",
};

inline constexpr const char* GLYNT_HELICOPTER_SKIN_NAMES[NUM_GLYNT_HELICOPTER_TYPES] = {
    "heli_transport", "heli_gunship", "heli_scout",
};

inline constexpr const char* GLYNT_GUNTURRET_SKIN_NAMES[NUM_GLYNT_GUNTURRET_TYPES] = {
    "turret_mg", "turret_aa", "turret_grenade",
};

// Boat types 0 and 1 share a skin.
inline constexpr const char* GLYNT_BOAT_SKIN_NAMES[NUM_GLYNT_BOAT_TYPES] = {
    "boat_dinghy", "boat_dinghy", "boat_patrol",
};

// Marker points by game attachment point. Index 2 is the weapon's ejection point; 7..13 a vehicle's tyres, exhausts and
// damage point.
inline constexpr const char* GLYNT_ATTACHMENT_MARKER_NAMES[NUM_GLYNT_ATTACHMENTS] = {
    "muzzle", "weapon_left_hand", "ejection_point", "back_holster",
    "flag_blue_multi", "flag_red_multi", "flag_ball",
    "trail1", "trail2", "trail3", "trail4",
    "exhaust", "exhaust2", "damage",
};

// Helmets and hats by helmet index: the rest animation and the skin; none (null) for indices 0 and 3.
inline constexpr const char* GLYNT_HELMET_REST_ANIMATION_NAMES[NUM_GLYNT_HELMET_ATTACHMENTS] = {
    nullptr, "ranger_helmet_rest", "delta_helmet_rest", nullptr,
    "hat01_rest", "hat02_rest", "hat03_rest", "hat04_rest", "hat05_rest", "hat06_rest",
    "hat07_rest", "hat08_rest", "hat09_rest", "hat10_rest", "hat11_rest",
};
inline constexpr const char* GLYNT_HELMET_SKIN_NAMES[NUM_GLYNT_HELMET_ATTACHMENTS] = {
    nullptr, "ranger_helmet", "delta_helmet", nullptr,
    "hat01", "hat02", "hat03", "hat04", "hat05", "hat06", "hat07", "hat08", "hat09", "hat10", "hat11",
};

// The animation states, searched in order: first the weapon states, one per animation-table page 0..18 in row
// order, then the vehicle states on pages 0..5 (pages 0, 1, 4 and 5 carry the names of wheeled-vehicle skins 0, 1,
// 6 and 11).
struct GLYNT_AnimationStateName
{
    const char* pcName;
    s32 iPage;
};
inline constexpr GLYNT_AnimationStateName GLYNT_ANIMATION_STATE_NAMES[NUM_GLYNT_ANIMATION_STATES] = {
    {"unarmed", 0},      {"pistol", 1},     {"rifle", 2},     {"smg", 3},          {"shotgun", 4},
    {"sniper", 5},       {"machinegun", 6}, {"rocket", 7},    {"grenade", 8},      {"satchel", 9},
    {"binoculars", 10},  {"medikit", 11},   {"claymore", 12}, {"carry_flag", 13},  {"intel", 14},
    {"launcher", 15},    {"knife", 16},     {"detonator", 17}, {"mounted_gun", 18},
    {"wv_jeep", 0},      {"wv_truck", 1},   {"passenger", 2}, {"vehicle_gunner", 3}, {"wv_sedan", 4},
    {"wv_motorbike", 5},
};
