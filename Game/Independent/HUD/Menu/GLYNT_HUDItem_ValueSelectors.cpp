/*
 * Steps the menu's choices of spectate target, spawn zone, class, skill, team and weapons. An
 * Adjust reads the stored value, asks a function in a shared rule table for the next one, stores
 * and shows the result and answers whether it differs from the value read; this runs at step 0
 * too, so an update can correct a stored value. Campaign weapons are the exception: they are
 * stepped here, through what the opened armoury offers. The table is one object for all selectors,
 * filled through GLYNT_SelectorRules::Set, and a selector whose stepping function is null answers
 * false.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ValueSelectors.h"

#include "Game/Independent/Entity/PhysicalObject/StaticObject/Armoury/GLYNT_ClientEntity_Armoury.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPSpawnZone.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_Decorations.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "Game/Independent/Player/Client/GLYNT_ClientEntity_Player.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Player/Control/GLYNT_PlayerState_Client.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Properties.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Network.h"

namespace
{
constexpr s32 VALUE_COLOUR = 4;
constexpr s32 TEXT_EMPTY = -1;

GLYNT_SelectorRules s_xSelectorRules;

const char16_t* SelectorText(s32 iTextID)
{
    // Both the empty ID and an ID without a text end as an empty string, so callers do not have to
    // test for null.
    if (iTextID == TEXT_EMPTY)
        return u"";
    const char16_t* pwcText = GLYNT_Text_Enums::GetText(iTextID);
    return pwcText ? pwcText : u"";
}

void SetBoxText(GLYNT_HUDItem_BufferedTextBox* pxBox, s32 iTextID)
{
    pxBox->SetLiteralText(SelectorText(iTextID));
}

const GLYNT_MPSettings& SelectorSettings(const GLYNT_HUDItem& rxItem)
{
    return GLYNT_Core_Data::Get().GetPlayerSettings(static_cast<u32>(rxItem.GetLocalPlayerIndex())).m_xMPSettings;
}

// The player the selector chooses for: his controller's entity, else the item's own player number.
Tevra_Guid SelectorPlayer(const GLYNT_HUDItem& rxItem)
{
    const GLYNT_ControllerEntity* pxController = rxItem.GetLocalPlayer();
    return pxController ? pxController->GetGuid() : static_cast<Tevra_Guid>(rxItem.GetPlayer());
}

void SetSelectableArrows(GLYNT_HUDItem_TextSelector& rxSelector, bool bChoice)
{
    // UpdateSelf sets the arrows from the same flag, but OnLeft and OnRight call Adjust outside
    // it, so the arrows are switched here as well.
    rxSelector.SetSelectable(bChoice);
    rxSelector.GetArrows()->SetVisible(bChoice, true);
}
s32 TextOf(s32 (*pfnText)(s32), s32 iValue)
{
    // A rule table without this text function leads to an empty box instead of a call through
    // null.
    return pfnText ? pfnText(iValue) : TEXT_EMPTY;
}
} // namespace

void GLYNT_SelectorRules::Set(const GLYNT_SelectorRules& rxRules)
{
    // Replaces the whole table at once: an entry that is null in rxRules switches the matching
    // function off, even if it was set before.
    s_xSelectorRules = rxRules;
}

const GLYNT_SelectorRules& GLYNT_SelectorRules::Get()
{
    return s_xSelectorRules;
}

// ---- Spectate target -----------------------------------------------------------------------------------------

GLYNT_HUDItem_SpectateTargetSelector::GLYNT_HUDItem_SpectateTargetSelector(GLYNT_HUDItem* pxParent, s32 iClass,
                                                                           bool bAllPlayers)
    : GLYNT_HUDItem_TextSelector(pxParent, iClass), m_bAllPlayers(bAllPlayers)
{
    // The label stays hidden; its text is what GetHelpText hands to the help line while this
    // selector has the focus.
    SetBoxText(m_pxLabel, TEXT_HELP);
}

bool GLYNT_HUDItem_SpectateTargetSelector::Adjust(s32 iStep)
{
    // A hidden selector leaves the stored target and the camera alone, so it does not compete with
    // whatever else steers the camera.
    if (!IsVisible())
        return false;
    GLYNT_ControllerEntity* pxController = GetLocalPlayer();
    GLYNT_PlayerState_Client* pxState = pxController ? pxController->GetPlayerState() : nullptr;
    // Without a player, his state or the rule there is no target to show; the answer false also
    // keeps the row from flashing.
    if (!pxState || !s_xSelectorRules.pfnNextSpectateTarget)
    {
        m_pxValue->SetLiteralText(u"");
        return false;
    }
    const Tevra_Guid uOld = pxState->GetSpectateTarget();
    // Starts as false, so a rule that does not write it leaves the selector unselectable and
    // without arrows.
    bool bChoice = false;
    const Tevra_Guid uTarget =
        s_xSelectorRules.pfnNextSpectateTarget(pxController->GetGuid(), iStep, uOld, m_bAllPlayers, &bChoice);
    SetSelectableArrows(*this, bChoice);
    // Target and camera are set on every call, including step 0, so while the selector is visible
    // each update points the camera at the target again.
    pxState->SetSpectateTarget(uTarget);
    pxController->GetGameCamera().SetFollowEntity(uTarget);
    const char16_t* pwcName = Tevra_Network::GetPlayerName(uTarget);
    m_pxValue->SetLiteralText(pwcName ? pwcName : u"");
    GLYNT_ClientEntity_Player* pxTarget = GLYNT_ClientEntity_Player::FindEntity(uTarget);
    // Looked up on every call, so a target that changes team gets its new colour at the next
    // update. A target without an entity counts as deathmatch.
    m_iTargetTeam = pxTarget ? pxTarget->GetTeam() : GLYNT_TEAM_DEATHMATCH;
    return uTarget != uOld;
}

u32 GLYNT_HUDItem_SpectateTargetSelector::GetValueColour() const
{
    return GLYNT_Font_System::GetTextTypeColour(m_iTargetTeam, 1.0f);
}

// ---- Spawn zone ----------------------------------------------------------------------------------------------

GLYNT_HUDItem_SpawnZoneSelector::GLYNT_HUDItem_SpawnZoneSelector(GLYNT_HUDItem* pxParent, s32 iClass,
                                                                 bool bHasChoice)
    : GLYNT_HUDItem_TextSelector(pxParent, iClass), m_bHasChoice(bHasChoice)
{
    SetBoxText(m_pxLabel, TEXT_HELP);
}

bool GLYNT_HUDItem_SpawnZoneSelector::HasChoices() const
{
    // The flag given to the constructor counts only in a team game.
    return GLYNT_GetCurrentGameRules().m_bTeamGame && m_bHasChoice;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_SpawnZoneSelector::Adjust
//   While the selector shows, the player's camera looks at the chosen tent; with no tent chosen, at himself.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_HUDItem_SpawnZoneSelector::Adjust(s32 iStep)
{
    GLYNT_ControllerEntity* pxController = GetLocalPlayer();
    GLYNT_PlayerState_Client* pxState = pxController ? pxController->GetPlayerState() : nullptr;
    // Stored before the early return, because GetValueColour uses it to fall back to the base
    // colour when there is no player.
    m_bHasPlayer = pxState != nullptr;
    if (!pxState || !s_xSelectorRules.pfnNextSpawnZone)
    {
        m_pxValue->SetLiteralText(u"");
        return false;
    }
    const s32 iOld = pxState->GetSpawnChoice();
    bool bChoice = false;
    const s32 iZone = s_xSelectorRules.pfnNextSpawnZone(pxController->GetGuid(), iStep, iOld, &bChoice);
    SetSelectableArrows(*this, bChoice);
    // The index from the rule may match no zone; the lookup then gives null and the branch for no
    // tent runs.
    GLYNT_ClientEntity_MPSpawnZone* pxZone = GLYNT_ClientEntity_MPSpawnZone::FindSpawnZoneByIndex(iZone);
    if (pxZone)
    {
        SetBoxText(m_pxLabel, TEXT_HELP);
        const char16_t* pwcName = GLYNT_ClientEntity_MPSpawnZone::GetSpawnZoneName(iZone);
        m_pxValue->SetLiteralText(pwcName ? pwcName : u"");
        // Unlike the spectate selector, this one goes on working while hidden, and then turns the
        // camera back to the player himself.
        pxController->GetGameCamera().SetFollowEntity(IsVisible() ? pxZone->GetGuid() : pxController->GetGuid());
        m_iZoneTeam = pxZone->GetOwnerTeam();
    }
    else
    {
        SetBoxText(m_pxValue, TEXT_NO_ZONE);
        pxController->GetGameCamera().SetFollowEntity(pxController->GetGuid());
        m_iZoneTeam = 0;
    }
    // The rule's answer is stored even when no zone was found for it, so the next call starts from
    // that same index.
    pxState->SetSpawnChoice(iZone);
    return iZone != iOld;
}

u32 GLYNT_HUDItem_SpawnZoneSelector::GetValueColour() const
{
    // The base colour goes by whether the row is selectable; with a player present the tent's
    // owner decides instead.
    if (!m_bHasPlayer)
        return GLYNT_HUDItem_TextSelector::GetValueColour();
    // Only tents owned by one of these two teams take a team colour; for other owners, and with no
    // tent, the plain value colour is used.
    if (m_iZoneTeam == GLYNT_TEAM_MP_ALPHA || m_iZoneTeam == GLYNT_TEAM_MP_BETA)
        return GLYNT_Font_System::GetTextTypeColour(m_iZoneTeam, 1.0f);
    return GLYNT_Font_System::GetColour(VALUE_COLOUR, 1.0f);
}

// ---- Class -----------------------------------------------------------------------------------------------------

GLYNT_HUDItem_ClassSelector::GLYNT_HUDItem_ClassSelector(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem_TextSelector(pxParent, iClass)
{
    SetBoxText(m_pxLabel, TEXT_HELP);
}

bool GLYNT_HUDItem_ClassSelector::Adjust(s32 iStep)
{
    // Leaves the shown text as it is, whereas the spectate and spawn zone selectors clear theirs
    // when their rule is absent.
    if (!s_xSelectorRules.pfnNextClass)
        return false;
    // Copied out before SetClass stores the new class, so the comparison at the end still sees the
    // old one.
    const s32 iOld = SelectorSettings(*this).m_uClass;
    // This rule reports no choice flag, so stepping the class leaves the selectable state and the
    // arrows as they were.
    const s32 iValue = s_xSelectorRules.pfnNextClass(iStep, iOld);
    SetBoxText(m_pxValue, TextOf(s_xSelectorRules.pfnClassText, iValue));
    GLYNT_Core_Data::Get().SetClass(static_cast<u32>(GetLocalPlayerIndex()), iValue);
    return iValue != iOld;
}

// ---- Skill -----------------------------------------------------------------------------------------------------

GLYNT_HUDItem_SkillSelector::GLYNT_HUDItem_SkillSelector(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem_TextSelector(pxParent, iClass)
{
    SetBoxText(m_pxLabel, TEXT_HELP);
}

bool GLYNT_HUDItem_SkillSelector::Adjust(s32 iStep)
{
    if (!s_xSelectorRules.pfnNextSkill)
        return false;
    const s32 iOld = SelectorSettings(*this).m_uSkill;
    bool bChoice = false;
    // The rule gets the player as well as the old skill, so its answer can differ from one player
    // to another.
    const s32 iValue = s_xSelectorRules.pfnNextSkill(SelectorPlayer(*this), iStep, iOld, &bChoice);
    SetSelectableArrows(*this, bChoice);
    SetBoxText(m_pxValue, TextOf(s_xSelectorRules.pfnSkillText, iValue));
    // Stored at step 0 too. If the settings hold 5 and the rule answers 2 for step 0, 2 is saved,
    // the result is true and UpdateSelf flashes the row; the next update reads 2 and is quiet if
    // the rule keeps it.
    GLYNT_Core_Data::Get().SetSkill(static_cast<u32>(GetLocalPlayerIndex()), iValue);
    return iValue != iOld;
}

// ---- Team ------------------------------------------------------------------------------------------------------

GLYNT_HUDItem_TeamSelector::GLYNT_HUDItem_TeamSelector(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem_TextSelector(pxParent, iClass)
{
    SetBoxText(m_pxLabel, TEXT_HELP);
}

bool GLYNT_HUDItem_TeamSelector::Adjust(s32 iStep)
{
    if (!s_xSelectorRules.pfnNextTeam)
        return false;
    const s32 iOld = SelectorSettings(*this).m_uTeam;
    // The team rule changes this variable in place instead of returning the result, so it starts
    // as a copy and iOld stays for the comparison.
    s32 iTeam = iOld;
    bool bChoice = false;
    s_xSelectorRules.pfnNextTeam(SelectorPlayer(*this), iStep, iTeam, &bChoice);
    SetSelectableArrows(*this, bChoice);
    GLYNT_Core_Data::Get().SetTeam(static_cast<u32>(GetLocalPlayerIndex()), iTeam);
    // Passed as an argument and not as the format itself, so a percent sign in the name is not
    // read as a conversion.
    m_pxValue->SetText(u"%s", SelectorText(TextOf(s_xSelectorRules.pfnTeamText, iTeam)));
    // Kept for GetValueColour, which UpdateSelf calls after Adjust and which therefore sees the
    // team just chosen.
    m_iTeam = iTeam;
    return iTeam != iOld;
}

u32 GLYNT_HUDItem_TeamSelector::GetValueColour() const
{
    return GLYNT_Font_System::GetTextTypeColour(m_iTeam, 1.0f);
}

// ---- Weapon slot -------------------------------------------------------------------------------------------

GLYNT_HUDItem_WeaponSlotSelector::GLYNT_HUDItem_WeaponSlotSelector(GLYNT_HUDItem* pxParent, s32 iClass, s32 iSlot)
    : GLYNT_HUDItem_TextSelector(pxParent, iClass), m_iSlot(iSlot)
{
    // Read once, here: the rule table must be set before the selector is built, or the label and
    // with it the help text stay empty.
    SetBoxText(m_pxLabel, TextOf(s_xSelectorRules.pfnWeaponSlotText, iSlot));
}

void GLYNT_HUDItem_WeaponSlotSelector::ShowWeapon(s32 eWeapon)
{
    m_pxValue->SetText(u"%s", SelectorText(TextOf(s_xSelectorRules.pfnWeaponNameText, eWeapon)));
}

s32 GLYNT_HUDItem_WeaponSlotSelector::StepOfferedWeapon(const u8 (&aucNotOffered)[NUM_WEAPON_TYPES], s32 iCurrent,
                                                        s32 iStep, s32 iSlot)
{
    // A refresh keeps the current weapon even if the armoury does not offer it; only a real step
    // leaves it.
    if (iStep == 0)
        return iCurrent;
    // The remainder of a negative number is negative in C++, so the count is added and the
    // remainder taken again. With 10 types, -1 gives -1, then 9, then 9.
    const s32 iStart = ((iCurrent % NUM_WEAPON_TYPES) + NUM_WEAPON_TYPES) % NUM_WEAPON_TYPES;
    s32 iWeapon = iStart;
    // At most one try fewer than there are types, so the search ends even when nothing fits. With
    // a step of 1 or -1 it visits every other type once and does not come back to the start.
    for (s32 i = 1; i < NUM_WEAPON_TYPES; ++i)
    {
        // Wraps at both ends: with 10 types, a step of -1 from 0 leads to 9 and a step of 1 from 9
        // leads to 0.
        iWeapon = ((iWeapon + iStep) % NUM_WEAPON_TYPES + NUM_WEAPON_TYPES) % NUM_WEAPON_TYPES;
        const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(iWeapon);
        // A weapon counts when its flag is 0, it has properties and it belongs to this slot; the
        // others are passed over, so one press can skip several types.
        if (aucNotOffered[iWeapon] == 0 && pxProperties && pxProperties->m_eSlot == iSlot)
            return iWeapon;
    }
    // Returns the value as it came in, not the wrapped start, so a search without a result is not
    // reported as a change.
    return iCurrent;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_WeaponSlotSelector::AdjustCampaign
//   The armoury is the one the player opened (his selected entity); the loadout is his local player slot's.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_HUDItem_WeaponSlotSelector::AdjustCampaign(s32 iStep)
{
    const GLYNT_ControllerEntity* pxController = GetLocalPlayer();
    const GLYNT_ClientEntity_Armoury* pxArmoury =
        pxController ? GLYNT_ClientEntity_Armoury::FindEntity(pxController->GetSelectedEntityGuid()) : nullptr;
    // With no armoury opened the loadout and the shown text both stay as they are.
    if (!pxArmoury)
        return false;
    GLYNT_LocalPlayerSlot& rxLoadout = GLYNT_Core_Data::Get().GetLocalPlayerSlot(static_cast<u32>(GetLocalPlayerIndex()));
    // Points into the loadout itself, so the assignment further down already stores the new weapon
    // and no setter is called.
    s32* piWeapon = m_iSlot == 1   ? &rxLoadout.m_iPrimaryWeapon
                    : m_iSlot == 2 ? &rxLoadout.m_iSidearmWeapon
                    : m_iSlot == 6 ? &rxLoadout.m_iThirdWeapon
                                   : nullptr;
    if (!piWeapon)
    {
        TEVRA_ASSERT(false, "Invalid slot.");
        return false;
    }
    u8 aucNotOffered[NUM_WEAPON_TYPES] = {};
    // A flag other than 0 means not offered. The flags are read again on each call, so a change in
    // the armoury counts from the next step.
    for (s32 i = 0; i < NUM_WEAPON_TYPES; ++i)
        aucNotOffered[i] = pxArmoury->GetWeaponFlag(i);
    // Taken by value before the write through the pointer, otherwise the comparison at the end
    // would always find them equal.
    const s32 iOld = *piWeapon;
    *piWeapon = StepOfferedWeapon(aucNotOffered, iOld, iStep, m_iSlot);
    // There is no choice flag on this path, so the arrows stay as they were even when the slot has
    // a single weapon on offer.
    ShowWeapon(*piWeapon);
    return *piWeapon != iOld;
}

bool GLYNT_HUDItem_WeaponSlotSelector::Adjust(s32 iStep)
{
    // Asked on every call and not kept, so the same selector serves both kinds of game.
    if (!GLYNT_GetCurrentGameRules().m_bMultiplayerRules)
        return AdjustCampaign(iStep);
    const GLYNT_MPSettings& rxSettings = SelectorSettings(*this);
    // Read-only here, unlike the campaign loadout: the new weapon goes back through
    // SetWeaponChoice with the slot number.
    const s32* piWeapon = m_iSlot == 1   ? &rxSettings.m_uPrimaryWeapon
                          : m_iSlot == 2 ? &rxSettings.m_uSecondaryWeapon
                          : m_iSlot == 6 ? &rxSettings.m_uEquipment
                                         : nullptr;
    if (!piWeapon)
    {
        TEVRA_ASSERT(false, "Invalid slot.");
        return false;
    }
    // Tested after the slot, so an invalid slot is reported even while no weapon rule is set.
    if (!s_xSelectorRules.pfnNextWeapon)
        return false;
    const s32 iOld = *piWeapon;
    bool bChoice = false;
    // The stored skill goes along each time, so a change of skill can alter the weapon at the next
    // update without any input on this row.
    const s32 iWeapon = s_xSelectorRules.pfnNextWeapon(iOld, iStep, m_iSlot, rxSettings.m_uSkill, &bChoice);
    SetSelectableArrows(*this, bChoice);
    GLYNT_Core_Data::Get().SetWeaponChoice(static_cast<u32>(GetLocalPlayerIndex()), m_iSlot, iWeapon);
    ShowWeapon(iWeapon);
    return iWeapon != iOld;
}
