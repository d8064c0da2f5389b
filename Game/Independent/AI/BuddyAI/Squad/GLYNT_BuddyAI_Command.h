#pragma once
// GLYNT_BuddyAI_Command: one order of the player's squad, three words. -1 in a word means unknown, or, in an order
// being issued, leave that word as it is. The squad keeps three of them: the order in force, the one before it and
// the last movement order it falls back to.

#include "Independent/Core/Tevra_Types.h"

enum : s32
{
    GLYNT_BUDDYAI_FORMATION_UNKNOWN = -1,
    GLYNT_BUDDYAI_FORMATION_LINE = 0,
    GLYNT_BUDDYAI_FORMATION_FILE = 1,
    GLYNT_BUDDYAI_FORMATION_WEDGE = 2,
};

enum : s32
{
    GLYNT_BUDDYAI_RULESOFENGAGEMENT_UNKNOWN = -1,
    GLYNT_BUDDYAI_RULESOFENGAGEMENT_HOLDFIRE = 0,
    GLYNT_BUDDYAI_RULESOFENGAGEMENT_WEAPONSREADY = 1,
};

enum : s32
{
    GLYNT_BUDDYAI_STATE_NONE = -1,
    GLYNT_BUDDYAI_STATE_GOTO_POSITION = 0,
    GLYNT_BUDDYAI_STATE_FOLLOW = 1,
    GLYNT_BUDDYAI_STATE_HEAL_PLAYER = 5,
    GLYNT_BUDDYAI_STATE_HEAL_TEAM = 6,
    GLYNT_BUDDYAI_STATE_GIVE_AMMO = 7,
    GLYNT_BUDDYAI_STATE_SUPPRESSINGFIRE = 9,
};

constexpr u32 GLYNT_BUDDYAI_MAX_BUDDIES_IN_SINGLE_PLAYER = 4;

struct GLYNT_BuddyAI_Command
{
    s32 m_eFormation = GLYNT_BUDDYAI_FORMATION_UNKNOWN;
    s32 m_eRulesOfEngagement = GLYNT_BUDDYAI_RULESOFENGAGEMENT_UNKNOWN;
    s32 m_eCommandType = GLYNT_BUDDYAI_STATE_NONE;

    // No word is unknown.
    bool IsComplete() const
    {
        return m_eFormation != GLYNT_BUDDYAI_FORMATION_UNKNOWN &&
               m_eRulesOfEngagement != GLYNT_BUDDYAI_RULESOFENGAGEMENT_UNKNOWN &&
               m_eCommandType != GLYNT_BUDDYAI_STATE_NONE;
    }
    bool operator==(const GLYNT_BuddyAI_Command& rxOther) const = default;
};
