#pragma once
// The selectors of the player-state pages: each steps one of the player's choices by the game state's rules and
// keeps it where the game looks for it. Team, skill, class and the multiplayer weapons go into the player's
// settings; the spawn zone and the player to watch into his state object, and the game camera follows them; a
// campaign weapon slot steps through the weapons the armoury he opened offers and goes into his loadout.
// Without a local player (or his state object, for zone and target) a selector shows nothing and changes nothing.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextSelector.h"
#include "Independent/Core/Tevra_Guid.h"

class GLYNT_PlayerState_Client;

// The game's rules for the players' choices and their texts, which the game's start-up gives the selectors. Each
// steps from the current value (-1 left, 0 none, +1 right) and may say whether there is more than one choice; a
// text is a game text ID (-1: an empty text). Without them the selectors show nothing and change nothing.
struct GLYNT_SelectorRules
{
    Tevra_Guid (*pfnNextSpectateTarget)(Tevra_Guid uWatcher, s32 iStep, Tevra_Guid uTarget, bool bAllPlayers,
                                        bool* pbHasChoice) = nullptr;
    s32 (*pfnNextSpawnZone)(Tevra_Guid uPlayer, s32 iStep, s32 iZone, bool* pbHasChoice) = nullptr;
    s32 (*pfnNextClass)(s32 iStep, s32 iClass) = nullptr;
    s32 (*pfnNextSkill)(Tevra_Guid uPlayer, s32 iStep, s32 iSkill, bool* pbHasChoice) = nullptr;
    // The player's own choice of side; false when there is nothing to choose from.
    bool (*pfnNextTeam)(Tevra_Guid uPlayer, s32 iStep, s32& riTeam, bool* pbHasChoice) = nullptr;
    s32 (*pfnNextWeapon)(s32 eWeapon, s32 iStep, s32 iSlot, s32 iSkill, bool* pbHasChoice) = nullptr;
    s32 (*pfnSkillText)(s32 iSkill) = nullptr;
    s32 (*pfnClassText)(s32 iClass) = nullptr;
    s32 (*pfnTeamText)(s32 iTeam) = nullptr;
    s32 (*pfnWeaponSlotText)(s32 iSlot) = nullptr;
    s32 (*pfnWeaponNameText)(s32 eWeapon) = nullptr;

    static void Set(const GLYNT_SelectorRules& rxRules);
    static const GLYNT_SelectorRules& Get();
};

class GLYNT_HUDItem_SpectateTargetSelector : public GLYNT_HUDItem_TextSelector
{
public:
    static constexpr s32 TEXT_HELP = 1073;

    // bAllPlayers: every living player, not only those of the watcher's side.
    GLYNT_HUDItem_SpectateTargetSelector(GLYNT_HUDItem* pxParent, s32 iClass, bool bAllPlayers = false);
    bool Adjust(s32 iStep) override;
    u32 GetValueColour() const override;

private:
    bool m_bAllPlayers;
    s32 m_iTargetTeam = 3;
};

class GLYNT_HUDItem_SpawnZoneSelector : public GLYNT_HUDItem_TextSelector
{
public:
    static constexpr s32 TEXT_HELP = 1083;
    static constexpr s32 TEXT_NO_ZONE = 1449;

    GLYNT_HUDItem_SpawnZoneSelector(GLYNT_HUDItem* pxParent, s32 iClass, bool bHasChoice = true);
    bool Adjust(s32 iStep) override;
    u32 GetValueColour() const override;
    // Whether the game offers a choice of zones at all: a team game, and the selector made to choose.
    bool HasChoices() const;

private:
    bool m_bHasChoice;
    bool m_bHasPlayer = false;
    s32 m_iZoneTeam = 0;
};

class GLYNT_HUDItem_ClassSelector : public GLYNT_HUDItem_TextSelector
{
public:
    static constexpr s32 TEXT_HELP = 1075;

    GLYNT_HUDItem_ClassSelector(GLYNT_HUDItem* pxParent, s32 iClass);
    bool Adjust(s32 iStep) override;
};

class GLYNT_HUDItem_SkillSelector : public GLYNT_HUDItem_TextSelector
{
public:
    static constexpr s32 TEXT_HELP = 1074;

    GLYNT_HUDItem_SkillSelector(GLYNT_HUDItem* pxParent, s32 iClass);
    bool Adjust(s32 iStep) override;
};

class GLYNT_HUDItem_TeamSelector : public GLYNT_HUDItem_TextSelector
{
public:
    static constexpr s32 TEXT_HELP = 1076;

    GLYNT_HUDItem_TeamSelector(GLYNT_HUDItem* pxParent, s32 iClass);
    bool Adjust(s32 iStep) override;
    u32 GetValueColour() const override;

private:
    s32 m_iTeam = 3;
};

class GLYNT_HUDItem_WeaponSlotSelector : public GLYNT_HUDItem_TextSelector
{
public:
    static constexpr s32 NUM_WEAPON_TYPES = 49;

    // iSlot: 1 primary, 2 sidearm, 6 equipment.
    GLYNT_HUDItem_WeaponSlotSelector(GLYNT_HUDItem* pxParent, s32 iClass, s32 iSlot);
    bool Adjust(s32 iStep) override;
    s32 GetSlot() const { return m_iSlot; }

    // The campaign walk: from the current weapon by the step (wrapping over the 49 types) to the first weapon of
    // the slot that the armoury offers (its flag 0); the current weapon when no other is offered. Step 0 keeps it.
    static s32 StepOfferedWeapon(const u8 (&aucNotOffered)[NUM_WEAPON_TYPES], s32 iCurrent, s32 iStep, s32 iSlot);

private:
    bool AdjustCampaign(s32 iStep);
    void ShowWeapon(s32 eWeapon);

    s32 m_iSlot;
};
