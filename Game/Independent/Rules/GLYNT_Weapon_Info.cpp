/*
 * Derives the effects record of each weapon type from a single choice, its muzzle-flash shape.
 * FlashOf picks the shape by type, ShellCaseOf turns the shape into a shell case, and the table's
 * constructor works out tracers, impact shake, vibration and muzzle effects from it. The table is
 * built on the first lookup and handed out through const pointers, which stay valid until static
 * destruction.
 */
#include "Game/Independent/Rules/GLYNT_Weapon_Info.h"

#include "Independent/Core/Tevra_HashName.h"

namespace
{
// The muzzle-flash shape by kind of gun (indices of the weapon fire effects' table).
enum : u32
{
    FLASH_NONE = 0,
    FLASH_RIFLE = 1,
    FLASH_PISTOL = 2,
    FLASH_SHOTGUN = 3,
    FLASH_MACHINE_GUN = 4,
    FLASH_LAUNCHER = 5,
    FLASH_SNIPER = 6,
    FLASH_TWIN = 7,
    FLASH_HEAVY = 8,
    FLASH_MINIGUN = 9,
};

// Shell cases: 1 rifle, 2 pistol, 3 shotgun shell, 4 heavy.
u32 FlashOf(GLYNT_Weapon_Type eType)
{
    switch (eType)
    {
    case GLYNT_WEAPON_M16:
    case GLYNT_WEAPON_M16_M203:
    case GLYNT_WEAPON_CAR15:
    case GLYNT_WEAPON_CAR15_M203:
    case GLYNT_WEAPON_G3:
    case GLYNT_WEAPON_CAG10:
    case GLYNT_WEAPON_M21:
    case GLYNT_WEAPON_SHAVOFF7:
    case GLYNT_WEAPON_AK47:
    case GLYNT_WEAPON_NPC_M16:
        return FLASH_RIFLE;
    case GLYNT_WEAPON_M24:
    case GLYNT_WEAPON_MCRT:
    case GLYNT_WEAPON_BARRET:
    case GLYNT_WEAPON_PSG1:
    case GLYNT_WEAPON_NPC_M21:
        return FLASH_SNIPER;
    case GLYNT_WEAPON_M249:
    case GLYNT_WEAPON_M60:
    case GLYNT_WEAPON_M240:
    case GLYNT_WEAPON_NPC_M249:
        return FLASH_MACHINE_GUN;
    case GLYNT_WEAPON_DASHKOV12:
    case GLYNT_WEAPON_COLT45:
        return FLASH_PISTOL;
    case GLYNT_WEAPON_SHOTGUN:
    case GLYNT_WEAPON_NPC_SHOTGUN:
        return FLASH_SHOTGUN;
    case GLYNT_WEAPON_AT4:
    case GLYNT_WEAPON_RPG:
        return FLASH_LAUNCHER;
    case GLYNT_WEAPON_FIFTYCAL:
        return FLASH_HEAVY;
    case GLYNT_WEAPON_MINIGUN:
        return FLASH_MINIGUN;
    case GLYNT_WEAPON_TWIN_GUN:
        return FLASH_TWIN;
    // Grenades, tools, the knife and the spare types end here, which leaves them without tracers,
    // muzzle effect or vibration.
    default:
        return FLASH_NONE;
    }
}

u32 ShellCaseOf(u32 uFlash)
{
    switch (uFlash)
    {
    case FLASH_RIFLE:
    case FLASH_SNIPER:
    case FLASH_MACHINE_GUN:
    case FLASH_TWIN:
    case FLASH_MINIGUN:
        return 1;
    case FLASH_PISTOL:
        return 2;
    case FLASH_SHOTGUN:
        return 3;
    case FLASH_HEAVY:
        return 4;
    default:
        return GLYNT_Weapon_Info::SHELL_CASE_NONE;
    }
}

struct InfoTable
{
    GLYNT_Weapon_Info m_axInfo[GLYNT_NUM_WEAPONS];

    InfoTable()
    {
        const u32 uMuzzle = Tevra_HashName(GLYNT_Weapon_Info::MUZZLE_EFFECT_NAME);
        for (GLYNT_Weapon_Type eType = 0; eType < GLYNT_NUM_WEAPONS; ++eType)
        {
            const u32 uFlash = FlashOf(eType);
            // Launchers have a flash but get no tracers or near-miss effects; their impacts shake
            // the camera instead. The AT4 has shape 5, shake 1 and shell case 0; the M16 has shape
            // 1, shake 0 and shell case 1.
            const bool bGun = uFlash != FLASH_NONE && uFlash != FLASH_LAUNCHER;
            GLYNT_Weapon_Info& rxInfo = m_axInfo[eType];
            rxInfo.m_xBallistics = {uFlash == FLASH_LAUNCHER ? 1.0f : 0.0f, bGun, bGun};
            rxInfo.m_xSounds = {0, 0};
            // A type without a flash needs the explicit VIBRATION_NONE, because 0 is the vibration
            // kind that the firearms use.
            rxInfo.m_xVisualEffects = {ShellCaseOf(uFlash), uFlash != FLASH_NONE ? uMuzzle : 0u,
                                       uFlash != FLASH_NONE ? 0u : GLYNT_Weapon_Info::VIBRATION_NONE,
                                       uFlash != FLASH_NONE ? uMuzzle : 0u, uFlash};
        }
    }
};

const InfoTable& GetInfoTable()
{
    static const InfoTable s_xTable;
    return s_xTable;
}
} // namespace

const GLYNT_Weapon_Info* GLYNT_Weapon_Info::Get(GLYNT_Weapon_Type eType)
{
    if (eType < 0 || eType >= GLYNT_NUM_WEAPONS)
        return nullptr;
    return &GetInfoTable().m_axInfo[eType];
}
