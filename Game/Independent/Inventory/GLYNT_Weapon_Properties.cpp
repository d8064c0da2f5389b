#include "Game/Independent/Inventory/GLYNT_Weapon_Properties.h"

namespace
{
// Types 0, 16, 17, 19, 20, 23..26, 28 and 29 keep their class mask with bits 8..31 set; only the low byte is read.
constexpr u32 HIGH = 0xFFFFFF00u;

constexpr GLYNT_Weapon_Properties s_axProperties[GLYNT_NUM_WEAPONS] = {
    {0, HIGH | 0x3F}, // 0 empty hands
    {1, 0x33},        // 1 M16
    {1, 0x22},        // 2 M16 with M203
    {1, 0x33},        // 3 CAR15
    {1, 0x22},        // 4 CAR15 with M203
    {1, 0x22},        // 5 G3
    {1, 0x13},        // 6 CAG10
    {1, 0x38},        // 7 M21
    {1, 0x28},        // 8 M24
    {1, 0x18},        // 9 MCRT
    {1, 0x28},        // 10 Barret
    {1, 0x18},        // 11 PSG1
    {1, 0x34},        // 12 M249
    {1, 0x24},        // 13 M60
    {1, 0x34},        // 14 M240
    {1, 0x13},        // 15 Shavoff7
    {2, HIGH | 0x3F}, // 16 Dashkov12
    {2, HIGH | 0x3F}, // 17 Colt45
    {2, 0x22},        // 18 shotgun
    {6, HIGH | 0x32}, // 19 satchel
    {7, HIGH | 0x3E}, // 20 detonator
    {6, 0x3A},        // 21 claymore
    {6, 0x34},        // 22 AT4
    {0, HIGH | 0x3F}, // 23 fifty cal
    {0, HIGH | 0x3F}, // 24 minigun
    {3, HIGH | 0x3F}, // 25 frag grenade
    {4, HIGH | 0x36}, // 26 flash grenade
    {5, 0x39},        // 27 smoke grenade
    {0, HIGH | 0x3F}, // 28 binoculars
    {9, HIGH | 0x3E}, // 29 knife
    {1, 0x40},        // 30 AK47
    {6, 0xC0},        // 31 RPG
    {1, 0xC0},        // 32 NPC M21
    {8, 0x31},        // 33 syringe
    {1, 0x00},        // 34 twin gun
    {6, 0x31},        // 35 medipack
    {1, 0x40},        // 36 NPC M16
    {1, 0x40},        // 37 NPC shotgun
    {1, 0x40},        // 38 NPC M249
    {1, 0x40},        // 39 spare types 39..48
    {1, 0x40},
    {1, 0x40},
    {1, 0x40},
    {1, 0x40},
    {1, 0x40},
    {1, 0x40},
    {1, 0x40},
    {1, 0x40},
    {1, 0x40},
    {0, 0xC0},        // 49 rock
    {0, 0x34},        // 50 ammo bag
    {0, 0x31},        // 51 syringe item
};
} // namespace

const GLYNT_Weapon_Properties* GLYNT_Weapon_Properties::GetProperties(GLYNT_Weapon_Type eType)
{
    if (eType < 0 || eType >= GLYNT_NUM_WEAPONS)
        return nullptr;
    return &s_axProperties[eType];
}
