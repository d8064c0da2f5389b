/*
 * Turns two constant tables and a set of per-type rules into property records looked up by weapon
 * type. The first lookup builds one static PropertiesTable: for each type its constructor reads
 * the type row and the fire row, calls the helper functions and links their results into one
 * record by pointer. Bullet, fire and zoom pointers are null where a type has no such record, so
 * callers must test them. GetProperties hands out these records, and GetMaxHeld takes carrying
 * limits from them and from a small ammunition table.
 */
#include "Game/Independent/Rules/GLYNT_Weapon_Properties.h"

#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
// Types 0, 16, 17, 19, 20, 23..26, 28 and 29 keep their class mask with bits 8..31 set; only the low byte is read.
constexpr u32 HIGH = 0xFFFFFF00u;

// Rows are filled by position and indexed by weapon type, so a row inserted in the middle would
// shift every later type.
struct TypeRow
{
    s32 iSlot;
    // One bit per class in the low byte: 0x33 is binary 00110011, bits 0, 1, 4 and 5. The NPC
    // M16's 0x40 is bit 6 alone, and the twin gun has no bit set.
    u32 uClassMask;
    // 5 for the grenades, satchel, claymore and medipack, 1 for the rest.
    u32 uMaxHeld;
    s32 iAmmo; // GLYNT_AMMO_NONE for types without a bullet record when bBullet is false
    // False for types 49 to 51 alone; the constructor then leaves their bullet pointer null.
    bool bBullet;
    const char* pcModel;
    const char* pcRest;
    s32 iAnimationGroup;
    s32 iRecoilStyle;
};

// The mounted guns, the knife and the syringe use NONE and still have a bullet record, so NONE
// does not mean that the record is absent.
constexpr s32 NONE = GLYNT_AMMO_NONE;
constexpr s32 SELF = GLYNT_AMMO_SELF;

// Slot, class mask, most held, ammunition, bullet record, held model, resting model, animation group, recoil style.
constexpr TypeRow s_axTypes[GLYNT_NUM_WEAPONS] = {
    {0, HIGH | 0x3F, 1, 0, true, "", "", 0, 9},                            // 0 empty hands
    {1, 0x33, 1, 0, true, "M16", "M16_rest", 1, 0},                        // 1 M16
    {1, 0x22, 1, 0, true, "M16_M203", "M16_M203_rest", 1, 0},              // 2 M16 with M203
    {1, 0x33, 1, 0, true, "CAR15", "CAR15_rest", 1, 0},                    // 3 CAR15
    {1, 0x22, 1, 0, true, "CAR15_M203", "CAR15_M203_rest", 1, 0},          // 4 CAR15 with M203
    {1, 0x22, 1, 0, true, "G3", "G3_rest", 1, 0},                          // 5 G3
    {1, 0x13, 1, 0, true, "Cag_10", "Cag10_rest", 1, 0},                   // 6 CAG10
    {1, 0x38, 1, 0, true, "M21_Sniper", "M21_sniper_rest", 2, 1},          // 7 M21
    {1, 0x28, 1, 0, true, "M24", "M24_rest", 2, 1},                        // 8 M24
    {1, 0x18, 1, 0, true, "MCRT_Tactical", "MCRT_Tactical_rest", 2, 1},    // 9 MCRT
    {1, 0x28, 1, 0, true, "Barret", "barret_rest", 2, 1},                  // 10 Barret
    {1, 0x18, 1, 0, true, "PSG1", "PSG1_rest", 2, 1},                      // 11 PSG1
    {1, 0x34, 1, 0, true, "M249_saw", "M249_saw_rest", 3, 0},              // 12 M249
    {1, 0x24, 1, 0, true, "M60", "M60_rest", 3, 0},                        // 13 M60
    {1, 0x34, 1, 0, true, "M240", "M240_rest", 3, 0},                      // 14 M240
    {1, 0x13, 1, 0, true, "Shavoff7", "Shavoff7_rest", 1, 0},              // 15 Shavoff7
    {2, HIGH | 0x3F, 1, 1, true, "Dashkov_12", "Dashkov12_rest", 5, 2},    // 16 Dashkov12
    {2, HIGH | 0x3F, 1, 1, true, "Colt45", "Colt45_rest", 5, 2},           // 17 Colt45
    {2, 0x22, 1, 1, true, "M14_Shotgun", "Shotgun_rest", 6, 0},            // 18 shotgun
    {6, HIGH | 0x32, 5, 0, true, "satchel", "satchel_rest", 0, 9},         // 19 satchel
    {7, HIGH | 0x3E, 1, 0, true, "detonator", "detonator_rest", 0, 9},     // 20 detonator
    {6, 0x3A, 5, 0, true, "claymore", "claymore_rest", 0, 9},              // 21 claymore
    {6, 0x34, 1, SELF, true, "AT4", "AT4_rest", 0, 9},                     // 22 AT4
    {0, HIGH | 0x3F, 1, NONE, true, "", "", 8, 9},                         // 23 fifty cal
    {0, HIGH | 0x3F, 1, NONE, true, "", "Minigun_rest", 9, 9},             // 24 minigun
    {3, HIGH | 0x3F, 5, SELF, true, "frag_grenade", "frag_grenade_rest", 0, 9},   // 25 frag grenade
    {4, HIGH | 0x36, 5, SELF, true, "flash_grenade", "flash_grenade_rest", 0, 9}, // 26 flash grenade
    {5, 0x39, 5, SELF, true, "smoke_grenade", "smoke_grenade_rest", 0, 9},        // 27 smoke grenade
    {0, HIGH | 0x3F, 1, 0, true, "binocs", "binocs_rest", 0, 9},           // 28 binoculars
    {9, HIGH | 0x3E, 1, NONE, true, "knife", "Knife_rest", 0, 9},          // 29 knife
    {1, 0x40, 1, 0, true, "ak47", "ak47_rest", 7, 0},                      // 30 AK47
    {6, 0xC0, 1, 0, true, "RPG", "RPG_rest", 0, 9},                        // 31 RPG
    {1, 0xC0, 1, 0, true, "M21_Sniper", "M21_sniper_rest", 2, 1},          // 32 NPC M21
    {8, 0x31, 1, NONE, true, "Syringe", "Syringe_rest", 0, 9},             // 33 syringe
    {1, 0x00, 1, NONE, true, "", "", 10, 9},                               // 34 twin gun
    {6, 0x31, 5, 0, true, "satchel", "satchel_rest", 0, 9},                // 35 medipack
    {1, 0x40, 1, 0, true, "Enemy_M16", "Enemy_M16_rest", 1, 0},            // 36 NPC M16
    {1, 0x40, 1, 1, true, "Shotgun", "Shotgun_rest", 6, 0},                // 37 NPC shotgun
    {1, 0x40, 1, 0, true, "M249_saw", "M249_saw_rest", 3, 0},              // 38 NPC M249
    {1, 0x40, 1, 0, true, "", "", 1, 0},                                   // 39..48 spare types
    {1, 0x40, 1, 0, true, "", "", 1, 0},
    {1, 0x40, 1, 0, true, "", "", 1, 0},
    {1, 0x40, 1, 0, true, "", "", 1, 0},
    {1, 0x40, 1, 0, true, "", "", 1, 0},
    {1, 0x40, 1, 0, true, "", "", 1, 0},
    {1, 0x40, 1, 0, true, "", "", 1, 0},
    {1, 0x40, 1, 0, true, "", "", 1, 0},
    {1, 0x40, 1, 0, true, "", "", 1, 0},
    {1, 0x40, 1, 0, true, "", "", 1, 0},
    {0, 0xC0, 1, NONE, false, "rock", "rock_rest", 0, 9},                  // 49 rock
    {0, 0x34, 1, NONE, false, "Ammo_Bag", "Ammo_Bag_Rest", 0, 9},          // 50 ammo bag
    {0, 0x31, 1, NONE, false, "Syringe", "Syringe_rest", 0, 9},            // 51 syringe item
};

// Fire interval, fire-mode bits, magazine, ammunition given, reload, range, full-accuracy distance, damage, draw,
// holster. Type 28 has no fire record (its interval is negative here); its bullet and handling values still count.
struct FireRow
{
    // A negative value marks a type without a fire record. The constructor tests the sign, so 0
    // would still count as having one.
    f32 fInterval;
    // A mask built with M(), one bit per mode: the M16's M(0) | M(1) is 3, the CAR15's M(1) | M(2)
    // is 6.
    u32 uModes;
    u32 uMagazine;
    // Counted in rounds, not magazines: the M16's 180 is six magazines of 30.
    u32 uGiven;
    f32 fReload;
    f32 fRange;
    f32 fFullAccuracy;
    // Goes into the bullet record, not the fire record. Both launchers have 0 here, and the NPC
    // M16 has 2.5 against the M16's 30.
    f32 fDamage;
    f32 fDraw;
    f32 fHolster;
};

constexpr u32 M(u32 uMode) { return 1u << uMode; }

// The position is the weapon type, 0 to 48; the numbers at the row ends are just reminders. Higher
// types have no row and take a fallback in the constructor.
constexpr FireRow s_axFire[GLYNT_NUM_REAL_WEAPONS] = {
    {0.03f, M(1), 32, 32, 1.0f, 145, 5, 30, 0.0f, 0.0f},                  // 0
    {0.085f, M(0) | M(1), 30, 180, 2.2f, 145, 5, 30, 0.433f, 0.533f},     // 1
    {0.085f, M(0) | M(1), 30, 150, 2.2f, 145, 5, 30, 0.533f, 0.533f},     // 2
    {0.09f, M(1) | M(2), 30, 180, 2.2f, 115, 5, 25, 0.667f, 0.533f},      // 3
    {0.09f, M(1) | M(2), 30, 150, 2.2f, 115, 5, 25, 0.533f, 0.533f},      // 4
    {0.11f, M(1) | M(2), 20, 120, 2.2f, 100, 5, 40, 0.833f, 0.533f},      // 5
    {0.08f, M(1) | M(2), 30, 180, 2.2f, 130, 5, 27.5f, 0.533f, 0.533f},   // 6
    {0.5f, M(1), 20, 60, 2.2f, 300, 30, 70, 0.467f, 0.533f},              // 7
    {0.6f, M(1), 6, 60, 4.2f, 350, 30, 75, 0.467f, 0.533f},               // 8
    {0.6f, M(1), 4, 40, 4.2f, 400, 30, 125, 0.533f, 0.533f},              // 9
    {1.0f, M(1), 10, 40, 2.2f, 500, 50, 175, 0.533f, 0.533f},             // 10
    {0.45f, M(1), 20, 60, 2.2f, 500, 50, 70, 0.533f, 0.533f},             // 11
    {0.1f, M(2), 100, 400, 5.53f, 150, 50, 27, 0.867f, 0.533f},           // 12
    {0.12f, M(2), 200, 400, 5.53f, 200, 60, 44, 0.6f, 0.533f},            // 13
    {0.08f, M(2), 100, 300, 5.533f, 200, 60, 44, 0.533f, 0.533f},         // 14
    {0.08f, M(2), 30, 240, 2.2f, 100, 10, 50, 0.433f, 0.533f},            // 15
    {0.25f, M(1), 15, 45, 2.2f, 100, 5, 25, 0.867f, 0.533f},              // 16
    {0.25f, M(1), 7, 35, 2.2f, 100, 5, 30, 0.9f, 0.533f},                 // 17
    {1.0f, M(3), 28, 84, 4.2f, 40, 10, 37.5f, 0.933f, 0.533f},            // 18
    {2.0f, M(1), 0, 0, 0.0f, 145, 5, 30, 0.533f, 0.533f},                 // 19
    {2.0f, M(1), 0, 0, 0.0f, 145, 5, 30, 0.533f, 0.533f},                 // 20
    {2.7f, M(1), 0, 0, 0.0f, 145, 5, 30, 0.533f, 0.533f},                 // 21
    {0.1f, M(1), 1, 1, 3.5f, 100, 25, 0, 0.833f, 0.533f},                 // 22
    {0.15f, M(2), 25, 25, 0.0f, 200, 50, 150, 0.0f, 0.0f},                // 23
    {0.03f, M(2), 300, 300, 0.0f, 200, 50, 150, 0.0f, 0.0f},              // 24
    {2.0f, M(1), 0, 0, 0.0f, 145, 5, 30, 0.5f, 0.5f},                     // 25
    {2.0f, M(1), 0, 0, 0.0f, 145, 5, 30, 0.5f, 0.5f},                     // 26
    {2.0f, M(1), 0, 0, 0.0f, 145, 5, 30, 0.5f, 0.5f},                     // 27
    {-1.0f, 0, 0, 0, 0.0f, 145, 5, 30, 0.5f, 0.5f},                       // 28 (no fire record)
    {1.4f, M(1), 0, 0, 0.0f, 2, 1, 80, 0.533f, 0.533f},                   // 29
    {0.15f, M(2), 30, 150, 4.0f, 100, 5, 2, 0.5f, 0.5f},                  // 30
    {3.0f, M(1), 1, 100, 3.5f, 100, 25, 0, 0.5f, 0.5f},                   // 31
    {2.0f, M(1), 6, 150, 4.0f, 200, 100, 30, 0.5f, 0.5f},                 // 32
    {1.5f, M(1), 0, 0, 0.0f, 2, 1, 100, 0.5f, 0.5f},                      // 33
    {0.03f, M(2), 300, 300, 1.0f, 200, 50, 150, 0.5f, 0.5f},              // 34
    {2.0f, M(1), 0, 0, 0.0f, 145, 5, 30, 0.5f, 0.5f},                     // 35
    {0.15f, M(0), 30, 150, 4.0f, 100, 5, 2.5f, 0.5f, 0.5f},               // 36
    {1.0f, M(3), 28, 84, 4.2f, 40, 10, 5, 0.5f, 0.5f},                    // 37
    {0.1f, M(2), 100, 400, 5.53f, 150, 50, 4, 0.5f, 0.5f},                // 38
    {0.1f, M(2), 100, 400, 5.53f, 145, 5, 30, 0.5f, 0.5f},                // 39..48
    {0.1f, M(2), 100, 400, 5.53f, 145, 5, 30, 0.5f, 0.5f},
    {0.1f, M(2), 100, 400, 5.53f, 145, 5, 30, 0.5f, 0.5f},
    {0.1f, M(2), 100, 400, 5.53f, 145, 5, 30, 0.5f, 0.5f},
    {0.1f, M(2), 100, 400, 5.53f, 145, 5, 30, 0.5f, 0.5f},
    {0.1f, M(2), 100, 400, 5.53f, 145, 5, 30, 0.5f, 0.5f},
    {0.1f, M(2), 100, 400, 5.53f, 145, 5, 30, 0.5f, 0.5f},
    {0.1f, M(2), 100, 400, 5.53f, 145, 5, 30, 0.5f, 0.5f},
    {0.1f, M(2), 100, 400, 5.53f, 145, 5, 30, 0.5f, 0.5f},
    {0.1f, M(2), 100, 400, 5.53f, 145, 5, 30, 0.5f, 0.5f},
};

// Starts from defaults and overrides them by type, so a type without a case still gets a full
// record: the grenades, the twin gun, the NPC shotgun and the spare types keep 4.5, 4.5, 1 and 2.
GLYNT_Weapon_AccuracyProperties MakeAccuracy(s32 iType)
{
    f32 fA = 4.5f, fB = 4.5f, fMovement = 1.0f, fRecoil = 2.0f;
    // Writes the four locals by reference. All parameters have the same type, so arguments in the
    // wrong order would compile unnoticed.
    auto Set = [&](f32 a, f32 b, f32 m, f32 r) { fA = a, fB = b, fMovement = m, fRecoil = r; };
    switch (iType)
    {
    case GLYNT_WEAPON_EMPTYHANDS: Set(0, 0, 2, 0); break;
    case GLYNT_WEAPON_M16: Set(1.5f, 1, 1, 1); break;
    case GLYNT_WEAPON_M16_M203: Set(1.5f, 1, 1.1f, 1); break;
    case GLYNT_WEAPON_CAR15: Set(1.75f, 2, 0.7f, 1.25f); break;
    case GLYNT_WEAPON_CAR15_M203: Set(1.75f, 2, 0.8f, 1.25f); break;
    case GLYNT_WEAPON_G3: Set(1.65f, 1.65f, 0.5f, 1.5f); break;
    case GLYNT_WEAPON_CAG10: Set(1.65f, 2, 0.9f, 1); break;
    case GLYNT_WEAPON_M21: Set(0.25f, 0.4f, 1.4f, 1.25f); break;
    case GLYNT_WEAPON_M24: Set(0.15f, 0.15f, 1.6f, 0.25f); break;
    case GLYNT_WEAPON_MCRT: Set(0.1f, 0.1f, 1.8f, 0.25f); break;
    case GLYNT_WEAPON_BARRET: Set(0.05f, 0.05f, 3, 6); break;
    case GLYNT_WEAPON_PSG1: Set(0.2f, 0.2f, 2, 1.75f); break;
    case GLYNT_WEAPON_M249: Set(1.9f, 3, 1.4f, 1); break;
    case GLYNT_WEAPON_M60: Set(2.15f, 3.5f, 1.7f, 1.2f); break;
    case GLYNT_WEAPON_M240: Set(2.3f, 4, 2.5f, 1.2f); break;
    case GLYNT_WEAPON_SHAVOFF7: Set(1.75f, 1.45f, 0.3f, 0.7f); break;
    case GLYNT_WEAPON_DASHKOV12: Set(1.3f, 1.3f, 0.1f, 0.6f); break;
    case GLYNT_WEAPON_COLT45: Set(1.1f, 1.1f, 0.2f, 1.5f); break;
    case GLYNT_WEAPON_SHOTGUN: Set(4, 4, 0.5f, 3); break;
    case GLYNT_WEAPON_AT4: Set(2, 2, 2, 0); break;
    case GLYNT_WEAPON_MINIGUN:
    case GLYNT_WEAPON_RPG: Set(2, 2, 1, 0); break;
    case GLYNT_WEAPON_FIFTYCAL: Set(2, 2, 1, 0.1f); break;
    case GLYNT_WEAPON_KNIFE:
    case GLYNT_WEAPON_SYRINGE: Set(1, 1, 2, 0); break;
    case GLYNT_WEAPON_AK47:
    case GLYNT_WEAPON_NPC_M21: Set(3, 3, 1, 2); break;
    case GLYNT_WEAPON_NPC_M16: Set(2.5f, 2.5f, 1, 2); break;
    case GLYNT_WEAPON_NPC_M249: Set(3.75f, 3.75f, 1, 2); break;
    default: break;
    }
    // The M21 to the PSG1. The NPC M21 (32) lies outside the range although it shares the M21's
    // model, so it gets the ordinary values.
    const bool bSniper = iType >= 7 && iType <= 11;
    const f32 fLimit = iType == 10 ? 30.0f : (iType == 11 ? 15.0f : 10.0f);
    // Filled by position, so the order must follow the structure's declaration. The Barret gives
    // 0.05, 0.05, 3, 3, 6, 30, false; the M16 gives 1.5, 1, 0, 1, 1, 10, true.
    return {fA, fB, bSniper ? 3.0f : 0.0f, fMovement, fRecoil, fLimit, !bSniper};
}

// Separates guns from other types by number. The launchers 22 and 31 are not included; MakeFire
// adds them itself, while the constructor uses the plain answer for the bullet flag and the shell
// case. The spare types 39 to 48 count as guns. A new gun outside these ranges must be added here,
// or it gets no empty sound, aim assist or shell case.
bool IsGun(s32 iType)
{
    return (iType >= 1 && iType <= 18) || iType == 23 || iType == 24 || iType == 30 || iType == 32 ||
           iType == 34 || (iType >= 36 && iType <= 48);
}

// Combines the fire row with rules for single types. The row is indexed without a check, so the
// type must be one that has a row; the constructor makes sure of this before it calls.
GLYNT_Weapon_FireProperties MakeFire(s32 iType)
{
    const FireRow& rxRow = s_axFire[iType];
    // Zeroed first, so a member that is not assigned below holds 0 and not an indeterminate value.
    GLYNT_Weapon_FireProperties xFire{};
    xFire.m_fFireInterval = rxRow.fInterval;
    // Wider than IsGun, so that the AT4 and the RPG also get an empty sound, a firing effect and
    // aim assist.
    const bool bGun = IsGun(iType) || iType == 22 || iType == 31;
    // The first match wins, so the three single types must stand before the general test. The
    // Dashkov12 gets 1018, the M16 1001 and a grenade 0.
    xFire.m_uEmptySound = iType == 16 ? 1018u : iType == 15 ? 1024u : iType == 6 ? 1031u : bGun ? 1001u : 0u;
    // Each type up to 32 that has an effect gets its own number, and later ones share the last:
    // the M16 gets 1001, the knife 1029, and the twin gun (34) and NPC M16 (36) both get 1032,
    // like the NPC M21.
    xFire.m_uFiringEffect = bGun || iType == 29 ? 1000u + static_cast<u32>(iType < 33 ? iType : 32) : 0u;
    xFire.m_uFiringEffectCount = iType == GLYNT_WEAPON_KNIFE ? 3u : 1u;
    xFire.m_bHasSecondaryFire = iType == GLYNT_WEAPON_M16_M203 || iType == GLYNT_WEAPON_CAR15_M203;
    // Cleared for the three mounted guns and for types 36 and up; the AK47 and the NPC M21 keep it
    // although they are below that limit.
    xFire.m_bControllerFlag = !(iType == 23 || iType == 24 || iType == 34 || iType >= 36);
    xFire.m_uAvailableFireModes = rxRow.uModes;
    xFire.m_uMagazineSize = rxRow.uMagazine;
    xFire.m_uAmmoGiven = rxRow.uGiven;
    xFire.m_fReloadTime = rxRow.fReload;
    xFire.m_fReloadTail = iType == GLYNT_WEAPON_M240 ? 0.5f : 0.0f;
    xFire.m_iAimAssistClass = bGun ? GLYNT_AIM_ASSIST_NORMAL : GLYNT_AIM_ASSIST_NONE;
    // Narrower than the class above: the sniper rifles, the M240 and the shotgun have the normal
    // class but are not allowed the assist. The NPC shotgun (37) is not excluded.
    xFire.m_bAimAssistAllowed = bGun && !(iType >= 7 && iType <= 11) && iType != 14 && iType != 18;
    // The satchel, the three grenades, the knife and the medipack. The claymore is not among them
    // and has a use time instead.
    xFire.m_bDoAttackOnAnimFlag = iType == 19 || (iType >= 25 && iType <= 27) || iType == 29 || iType == 35;
    xFire.m_bRandomPrimaryOrSecondaryAttack = iType == GLYNT_WEAPON_KNIFE;
    xFire.m_fUseTime = iType == GLYNT_WEAPON_CLAYMORE ? 2.5f : (iType == GLYNT_WEAPON_SYRINGE ? 1.25f : 0.0f);
    xFire.m_bUsableUnderWater = iType == GLYNT_WEAPON_DETONATOR || iType == GLYNT_WEAPON_KNIFE;
    return xFire;
}

// bKeep is the last parameter so that it can default to false, but it is the first member of the
// record. The two groups in the middle are zeroed. The last three values are the zoom steps; a
// weapon with a single strength repeats it, as the Barret does with 9, 9, 9.
GLYNT_Weapon_ZoomProperties MakeZoom(f32 fIn, f32 fOut, bool bOverlay, bool bSmooth, f32 f0, f32 f1, f32 f2,
                                     bool bKeep = false)
{
    return {bKeep, fIn, fOut, bOverlay, bSmooth, {0, 0, 0}, {0, 0}, {f0, f1, f2}};
}

// Writes rxZoom just when it returns true. On false the record is left as it was, and the
// constructor stores a null pointer instead of its address.
bool HasZoom(s32 iType, GLYNT_Weapon_ZoomProperties& rxZoom)
{
    switch (iType)
    {
    case GLYNT_WEAPON_M16: rxZoom = MakeZoom(0.15f, 0.2f, false, true, 1.733f, 1.733f, 1.733f); return true;
    case GLYNT_WEAPON_M16_M203: rxZoom = MakeZoom(0.2f, 0.2f, false, true, 1.733f, 1.733f, 1.733f); return true;
    case GLYNT_WEAPON_CAR15: rxZoom = MakeZoom(0.25f, 0.4f, false, false, 2, 2, 2); return true;
    case GLYNT_WEAPON_CAR15_M203: rxZoom = MakeZoom(0.3f, 0.4f, false, false, 2, 2, 2); return true;
    case GLYNT_WEAPON_G3: rxZoom = MakeZoom(0.15f, 0.2f, false, true, 1.733f, 1.733f, 1.733f); return true;
    case GLYNT_WEAPON_CAG10: rxZoom = MakeZoom(0.25f, 0.4f, false, false, 2.15f, 2.15f, 2.15f); return true;
    case GLYNT_WEAPON_M21: rxZoom = MakeZoom(0.25f, 0.4f, true, false, 2.8f, 5, 8); return true;
    case GLYNT_WEAPON_M24:
    case GLYNT_WEAPON_PSG1: rxZoom = MakeZoom(0.25f, 0.4f, true, false, 3.2f, 5.5f, 10); return true;
    case GLYNT_WEAPON_MCRT: rxZoom = MakeZoom(0.25f, 0.4f, true, false, 4.5f, 7, 12); return true;
    case GLYNT_WEAPON_BARRET: rxZoom = MakeZoom(0.3f, 0.4f, true, false, 9, 9, 9); return true;
    case GLYNT_WEAPON_SHAVOFF7: rxZoom = MakeZoom(0.15f, 0.2f, false, true, 1.533f, 1.533f, 1.533f); return true;
    case GLYNT_WEAPON_BINOCULARS: rxZoom = MakeZoom(0.25f, 0.4f, true, false, 6, 6, 6, true); return true;
    default:
        // The spare types share the M16's zoom values. The test relies on their enumerators being
        // consecutive.
        if (iType >= GLYNT_WEAPON_SPARE_0 && iType <= GLYNT_WEAPON_SPARE_9)
        {
            rxZoom = MakeZoom(0.15f, 0.2f, false, true, 1.733f, 1.733f, 1.733f);
            return true;
        }
        return false;
    }
}

const char* PickupModel(s32 iType)
{
    switch (iType)
    {
    case GLYNT_WEAPON_EMPTYHANDS:
    case GLYNT_WEAPON_TWIN_GUN: return "";
    case GLYNT_WEAPON_SHAVOFF7: return "Shavoff_pickup";
    case GLYNT_WEAPON_DASHKOV12: return "Dashkov_Pickup";
    case GLYNT_WEAPON_SHOTGUN:
    case GLYNT_WEAPON_NPC_SHOTGUN: return "shotgun_Pickup";
    // Includes the fifty cal and the minigun, which have no pickup model of their own.
    default: return "weaponPickup";
    }
}

// The table's storage, filled once on first use and never changed after.
struct PropertiesTable
{
    // The first six arrays own the records, and m_axProperties holds pointers into them. A copy of
    // the table would still point into the original, so the table must stay where it was built.
    GLYNT_Weapon_AccuracyProperties m_axAccuracy[GLYNT_NUM_WEAPONS];
    GLYNT_Weapon_BulletProperties m_axBullet[GLYNT_NUM_WEAPONS];
    GLYNT_Weapon_FireProperties m_axFire[GLYNT_NUM_WEAPONS];
    GLYNT_Weapon_ModelProperties m_axModel[GLYNT_NUM_WEAPONS];
    GLYNT_Weapon_HandlingProperties m_axHandling[GLYNT_NUM_WEAPONS];
    GLYNT_Weapon_ZoomProperties m_axZoom[GLYNT_NUM_WEAPONS];
    GLYNT_Weapon_Properties m_axProperties[GLYNT_NUM_WEAPONS];

    PropertiesTable()
    {
        const u32 uShellCase = Tevra_HashName("ShellCase");
        for (s32 i = 0; i < GLYNT_NUM_WEAPONS; ++i)
        {
            const TypeRow& rxType = s_axTypes[i];
            GLYNT_Weapon_Properties& rxProperties = m_axProperties[i];
            m_axAccuracy[i] = MakeAccuracy(i);
            rxProperties.m_pxAccuracyProperties = &m_axAccuracy[i];

            const bool bReal = i < GLYNT_NUM_REAL_WEAPONS;
            // Types 49 to 51 lie past the end of the fire table, so reading a row for them would
            // overrun it. The fallback's negative interval denies them a fire record, while its
            // 0.5 values still set their draw and holster times.
            const FireRow xRow = bReal ? s_axFire[i] : FireRow{-1.0f, 0, 0, 0, 0, 145, 5, 30, 0.5f, 0.5f};
            rxProperties.m_pxBulletProperties = nullptr;
            if (rxType.bBullet)
            {
                const bool bSecondFlag = i != GLYNT_WEAPON_SHAVOFF7 && i != GLYNT_WEAPON_TWIN_GUN;
                const bool bArmourPiercing = i == 23 || i == 24 || i == 34;
                // The M16 gives ammunition 0, range 145, full accuracy to 5, damage 30, then true,
                // true, false. The knife gives NONE, 2, 1, 80, then false, true, false.
                m_axBullet[i] = {rxType.iAmmo, xRow.fRange, xRow.fFullAccuracy, xRow.fDamage, IsGun(i),
                                 bSecondFlag, bArmourPiercing};
                rxProperties.m_pxBulletProperties = &m_axBullet[i];
            }
            rxProperties.m_pxFireProperties = nullptr;
            // Leaves the pointer null for the binoculars and for types 49 to 51, and so keeps
            // MakeFire within its table.
            if (bReal && xRow.fInterval >= 0.0f)
            {
                m_axFire[i] = MakeFire(i);
                rxProperties.m_pxFireProperties = &m_axFire[i];
            }
            rxProperties.m_uMaxHeld = rxType.uMaxHeld;
            // The mounted guns pass IsGun but get 0 as their shell-case hash, like the types that
            // are not guns.
            const bool bEjects = IsGun(i) && i != 23 && i != 24 && i != 34;
            m_axModel[i] = {bEjects ? uShellCase : 0u, 0u,     rxType.iRecoilStyle, rxType.pcModel,
                            PickupModel(i),          0u,       rxType.pcRest,       rxType.iAnimationGroup};
            rxProperties.m_pxModelProperties = &m_axModel[i];
            // The flag is set for the fifty cal and the minigun but not for the twin gun, unlike
            // the tests on mounted guns above.
            m_axHandling[i] = {i == 23 || i == 24, xRow.fDraw, xRow.fHolster};
            rxProperties.m_pxHandlingProperties = &m_axHandling[i];
            rxProperties.m_eSlot = rxType.iSlot;
            rxProperties.m_uClassMask = rxType.uClassMask;
            // HasZoom fills the array element before its address is chosen, so a non-null pointer
            // leads to a finished record.
            rxProperties.m_pxZoomProperties = HasZoom(i, m_axZoom[i]) ? &m_axZoom[i] : nullptr;
        }
    }
};

const PropertiesTable& GetPropertiesTable()
{
    // Built on the first call; since C++11 the language makes other threads wait until
    // construction is done. It also frees the table from the initialization order between source
    // files.
    static const PropertiesTable s_xTable;
    return s_xTable;
}

// Indexed by ammunition type: type 0, named in the M16's row, allows 600 rounds, and type 1, named
// by the pistols and shotguns, allows 100.
constexpr u32 s_auMaxAmmo[GLYNT_NUM_AMMOS] = {600, 100, 25, 5};
} // namespace

const GLYNT_Weapon_Properties* GLYNT_Weapon_Properties::GetProperties(GLYNT_Weapon_Type eType)
{
    // Keeps the index within the table; a rejected value gives null, which callers must expect.
    if (!GLYNT_IsWeaponType(eType))
        return nullptr;
    return &GetPropertiesTable().m_axProperties[eType];
}

// Picks the limit by inventory kind. Each item number is checked before it is used as an index,
// and a bad one gives 0, so nothing of it may be held. A frag grenade gives 5, ammunition type 2
// gives 25.
u32 GLYNT_Weapon_Properties::GetMaxHeld(s32 iKind, s32 iItem)
{
    switch (iKind)
    {
    case GLYNT_INVENTORY_WEAPON:
        // Must come before the range test, which would reject this value. Types 49 to 51 do not
        // pass that test and give 0, not the 1 in their rows.
        if (iItem == GLYNT_NUM_WEAPONS)
            return 1;
        if (!TEVRA_VERIFY(iItem < GLYNT_NUM_REAL_WEAPONS && iItem >= 0, "Invalid weapon type"))
            return 0;
        // Dereferenced without a null test, so each type that passes the range test must also
        // satisfy GLYNT_IsWeaponType.
        return GetProperties(iItem)->m_uMaxHeld;
    case GLYNT_INVENTORY_AMMO:
        if (!TEVRA_VERIFY(iItem < GLYNT_NUM_AMMOS && iItem >= 0, "Invalid ammo type"))
            return 0;
        return s_auMaxAmmo[iItem];
    case GLYNT_INVENTORY_SPECIAL:
        if (!TEVRA_VERIFY(iItem < GLYNT_NUM_SPECIALITEMS && iItem >= 0, "Invalid special item type"))
            return 0;
        return 1;
    default:
        TEVRA_FAIL("Invalid inventory type");
        return 0;
    }
}
