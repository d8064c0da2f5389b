/*
 * Builds one row of first-person weapon data per weapon type and hands out read-only pointers to
 * them. The first GetRow call with a valid type constructs the whole table, so the weapon infos
 * must be in place by then; later changes to them do not reach the rows. One rifle row is the
 * template: types with a muzzle flash get it whole, the listed items get it without the gun, and
 * the remaining types stay all zero.
 */
#include "Game/Independent/HUD/GLYNT_HUD_Weapon_Tables.h"

#include "Game/Independent/Rules/GLYNT_Weapon_Info.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Independent/Core/Tevra_HashName.h"

#include <string>

namespace
{
// Action 0 holds the gun still; 1 fires; 4..8 the timed actions; 9 and 10 idle; 11, 15 and 16 the movement
// cycles; 12..14 the equipment (shown with their own models). 2 and 3 are not used by the demo's rifle.
constexpr const char* ACTION_NAMES[GLYNT_HUD_WeaponRow::NUM_ACTIONS] = {
    "hold", "fire", "", "", "reload_end", "holster", "draw", "reload", "reload_empty",
    "idle", "idle_look", "walk", "use_frag", "use_smoke", "use_flash", "swim", "crawl"};

constexpr const char* THROW = GLYNT_HUD_Weapon_Tables::THROW_ACTION;

struct Tables
{
    GLYNT_HUD_WeaponRow m_axRows[GLYNT_NUM_REAL_WEAPONS] = {};

    Tables()
    {
        GLYNT_HUD_WeaponRow xRifle = {};
        xRifle.m_uGunSkin = Tevra_HashName(GLYNT_HUD_Weapon_Tables::RIFLE_SKIN);
        for (u32 u = 0; u < GLYNT_HUD_WeaponRow::NUM_ACTIONS; ++u)
        {
            // Unnamed actions such as 2 and 3 keep the hash 0 in all three tables, which stands
            // for no animation.
            if (ACTION_NAMES[u][0] == 0)
                continue;
            xRifle.m_auGun[u] = Tevra_HashName(("fp_gun_" + std::string(ACTION_NAMES[u])).c_str());
            xRifle.m_auLeftArm[u] = Tevra_HashName(("fp_larm_" + std::string(ACTION_NAMES[u])).c_str());
            xRifle.m_auRightArm[u] = Tevra_HashName(("fp_rarm_" + std::string(ACTION_NAMES[u])).c_str());
        }
        xRifle.m_fKick = 1.0f;
        xRifle.m_fKickReturn = 10.0f;
        xRifle.m_fSwayFactor = 1.0f;
        xRifle.m_bHasAimValues = true;
        const f32 afAim[5] = {0.0f, 1.95f, 0.22f, 0.0f, 0.0f};
        for (u32 u = 0; u < 5; ++u)
            xRifle.m_afAim[u] = afAim[u];
        // Two durations per entry, in the order the row's declaration gives: action 7 takes 1.6
        // and action 8 takes 2.2.
        xRifle.m_axTiming[0] = {true, {1.6f, 2.2f}};
        xRifle.m_axTiming[1] = {true, {0.6f, 0.7f}};
        xRifle.m_axTiming[2] = {true, {0.9f, 1.0f}};
        for (s32 iType = 0; iType < GLYNT_NUM_REAL_WEAPONS; ++iType)
        {
            const GLYNT_Weapon_Info* pxInfo = GLYNT_Weapon_Info::Get(iType);
            // A type that fails this test keeps its zeroed row, for which HasArms() is false,
            // while GetRow still returns a valid pointer.
            if (pxInfo && pxInfo->m_xVisualEffects.m_uMuzzleFlashShape != 0)
                m_axRows[iType] = xRifle;
        }
        // The items attack at the arms' flag: the arms alone, throwing (or placing, or stabbing) on either trigger.
        for (s32 iType : {GLYNT_WEAPON_SATCHEL, GLYNT_WEAPON_FRAG_GRENADE, GLYNT_WEAPON_FLASH_GRENADE,
                          GLYNT_WEAPON_SMOKE_GRENADE, GLYNT_WEAPON_KNIFE, GLYNT_WEAPON_MEDIPACK})
        {
            GLYNT_HUD_WeaponRow& rxRow = m_axRows[iType];
            // Runs after the loop above, so an item's row is replaced whatever its weapon info
            // said. The copy keeps the rifle's arm animations, sway and timings; only what differs
            // is changed below.
            rxRow = xRifle;
            rxRow.m_uGunSkin = 0;
            rxRow.m_bHasAimValues = false;
            rxRow.m_fKick = 0.0f;
            for (u32 uAttack : {1u, 2u})
            {
                rxRow.m_auGun[uAttack] = 0;
                rxRow.m_auLeftArm[uAttack] = Tevra_HashName(("fp_larm_" + std::string(THROW)).c_str());
                rxRow.m_auRightArm[uAttack] = Tevra_HashName(("fp_rarm_" + std::string(THROW)).c_str());
            }
        }
    }
};

const Tables& GetTables()
{
    static const Tables s_xTables;
    return s_xTables;
}
} // namespace

const char* GLYNT_HUD_Weapon_Tables::GetActionName(u32 uAction)
{
    return uAction < GLYNT_HUD_WeaponRow::NUM_ACTIONS ? ACTION_NAMES[uAction] : "";
}

bool GLYNT_HUD_Weapon_Tables::IsAttackAction(u32 uAction)
{
    return uAction >= 12 && uAction <= 14;
}

const GLYNT_HUD_WeaponRow* GLYNT_HUD_Weapon_Tables::GetRow(s32 iWeaponType)
{
    // GLYNT_HUD_Weapon::NO_WEAPON (49) is just past the last type and yields null, so callers must
    // test the result.
    if (iWeaponType < 0 || iWeaponType >= GLYNT_NUM_REAL_WEAPONS)
        return nullptr;
    return &GetTables().m_axRows[iWeaponType];
}
