// The display texts of the players' choices: skills, classes, teams, spawn slots and weapons.

#include "Game/Independent/Startup/GLYNT_Game_State.h"

#include "Game/Independent/Rules/GLYNT_Teams.h"

s32 GLYNT_Game_State::GetSkillText(s32 iSkill)
{
    // Indexed by skill, and the text numbers do not follow the skill order: skill 0 gives 1037,
    // skill 1 gives 1034.
    static constexpr s32 SKILL_TEXTS[] = {1037, 1034, 1035, 1036};
    if (iSkill >= 0 && iSkill < static_cast<s32>(sizeof(SKILL_TEXTS) / sizeof(SKILL_TEXTS[0])))
        return SKILL_TEXTS[iSkill];
    return TEXT_UNKNOWN;
}

s32 GLYNT_Game_State::GetClassText(s32 iClass)
{
    switch (iClass)
    {
    case 0: return 1039;
    case 1: return 1038;
    default: return TEXT_UNKNOWN;
    }
}

s32 GLYNT_Game_State::GetTeamText(s32 iTeam)
{
    switch (iTeam)
    {
    // Deathmatch is a known team value without a team name, so it gives TEXT_NONE and not the
    // TEXT_UNKNOWN of an unexpected value.
    case GLYNT_TEAM_DEATHMATCH: return TEXT_NONE;
    case GLYNT_TEAM_MP_ALPHA: return 1041;
    case GLYNT_TEAM_MP_BETA: return 1040;
    case GLYNT_TEAM_MP_AUTOASSIGN: return 1417;
    default: return TEXT_UNKNOWN;
    }
}

s32 GLYNT_Game_State::GetWeaponSlotText(s32 iSlot)
{
    switch (iSlot)
    {
    case 1: return 258;
    case 2: return 259;
    case 6: return 260;
    default: return TEXT_UNKNOWN;
    }
}

s32 GLYNT_Game_State::GetWeaponNameText(s32 eWeapon)
{
    // Weapon types 1..22 by type; the syringe and the medipack share one name.
    static constexpr s32 WEAPON_TEXTS[] = {TEXT_UNKNOWN, 269, 270, 271, 272, 287, 288, 281, 282, 283, 276, 289,
                                           277,          284, 285, 275, 273, 286, 274, 278, TEXT_UNKNOWN, 280, 279};
    // The table has 23 entries, so types 0 to 22 are answered here, 0 and 20 with TEXT_UNKNOWN. A
    // new type must go in at its own index, or the names after it shift.
    if (eWeapon >= 0 && eWeapon < static_cast<s32>(sizeof(WEAPON_TEXTS) / sizeof(WEAPON_TEXTS[0])))
        return WEAPON_TEXTS[eWeapon];
    // These two types lie beyond the table's end and are matched by value.
    if (eWeapon == 33 || eWeapon == 35)
        return 745;
    return TEXT_UNKNOWN;
}
