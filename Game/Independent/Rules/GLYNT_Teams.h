#pragma once
// Teams of actors and players, and which teams are hostile to each other.

#include "Independent/Core/Tevra_Types.h"

enum eGLYNT_Team : s32
{
    GLYNT_TEAM_NEUTRAL = 0,
    GLYNT_TEAM_USARMY = 1,
    GLYNT_TEAM_MILITIA = 2,
    GLYNT_TEAM_DEATHMATCH = 3,    // every player for himself
    GLYNT_TEAM_MP_ALPHA = 4,
    GLYNT_TEAM_MP_BETA = 5,
    GLYNT_TEAM_MP_AUTOASSIGN = 7, // a request only: the server chooses the team
};

// Auto-assign is nobody's enemy yet; deathmatch players are hostile to everyone, neutrals to no one, and other
// teams to every team but their own.
inline bool GLYNT_IsHostileTeam(s32 iTeamA, s32 iTeamB)
{
    if (iTeamA == GLYNT_TEAM_MP_AUTOASSIGN || iTeamB == GLYNT_TEAM_MP_AUTOASSIGN)
        return false;
    if (iTeamA == GLYNT_TEAM_DEATHMATCH || iTeamB == GLYNT_TEAM_DEATHMATCH)
        return true;
    if (iTeamA == GLYNT_TEAM_NEUTRAL || iTeamB == GLYNT_TEAM_NEUTRAL)
        return false;
    return iTeamA != iTeamB;
}

// A team's colour, ARGB, its alpha byte the alpha (0..1) x 255 rounded: white for neutral, blue for the US Army and
// team alpha, red for the militia and team beta, green for deathmatch; white for a value that names no side.
inline u32 GLYNT_GetTeamColour(s32 iTeam, f32 fAlpha)
{
    static constexpr u32 TEAM_RGB[6] = {0xFFFFFFu, 0x1717A0u, 0xA01717u, 0x17A017u, 0x1717A0u, 0xA01717u};
    const f32 fClamped = fAlpha < 0.0f ? 0.0f : (fAlpha > 1.0f ? 1.0f : fAlpha);
    const u32 uAlpha = static_cast<u32>(fClamped * 255.0f + 0.5f);
    const u32 uRGB = iTeam >= 0 && iTeam < 6 ? TEAM_RGB[iTeam] : 0xFFFFFFu;
    return (uAlpha << 24) | uRGB;
}

// The actors' hostility rule: team 3 (deathmatch) is hostile to every team, itself included; team 0 (neutral) to
// nobody else; other teams to every team but their own. Friendly is its negation.
struct GLYNT_Teams
{
    static bool AreHostile(s32 iTeamA, s32 iTeamB)
    {
        if (iTeamA == GLYNT_TEAM_DEATHMATCH || iTeamB == GLYNT_TEAM_DEATHMATCH)
            return true;
        return iTeamA != iTeamB && iTeamA != GLYNT_TEAM_NEUTRAL && iTeamB != GLYNT_TEAM_NEUTRAL;
    }
    static bool AreFriendly(s32 iTeamA, s32 iTeamB) { return !AreHostile(iTeamA, iTeamB); }
};
