#pragma once
// GLYNT_HelmetAttachment_Table: which helmet or hat a human skin wears, and the rest animation and skin of each.
// Helmet indices 0 and 3 mean none; 1 is the ranger helmet, 2 the delta helmet, 4..14 the hats "hat01".."hat11".

#include "Independent/Core/Tevra_Types.h"

class GLYNT_HelmetAttachment_Table
{
public:
    static constexpr s32 HELMET_NONE = 3;
    static constexpr s32 HELMET_RANGER = 1;
    static constexpr s32 HELMET_DELTA = 2;
    static constexpr s32 FIRST_HAT = 4;
    static constexpr s32 LAST_HAT = 14;
    static constexpr u32 HAT_VARIANTS = 20;

    // The names of a helmet index; null for none (and for an index out of range, reported).
    static const char* GetHelmetRestAnimation(s32 iHelmet);
    static const char* GetHelmetSkin(s32 iHelmet);
    // The helmet index for a human skin: fixed for most skins; for the others the variant modulo 20 picks a hat
    // (4..14) or none. A skin without a rule is reported and wears none.
    static s32 GetHelmetType(u32 uVariant, s32 iHumanSkin);
};
