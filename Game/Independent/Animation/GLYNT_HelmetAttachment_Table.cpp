/*
 * Chooses a helmet index for a human skin and turns helmet indices into names. GetHelmetType tries
 * the fixed skin ranges first, then refuses skins without a rule, and only then lets the variant
 * decide. The two name getters share one range check and read tables by the index it returns.
 */
#include "Game/Independent/Animation/GLYNT_HelmetAttachment_Table.h"

#include "Game/Independent/Animation/GLYNT_AnimationNames.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"

namespace
{
struct SkinRange
{
    // Both ends are inclusive, so a single skin is written with the same number twice. The ranges
    // do not overlap, which keeps the order of the rows irrelevant.
    s32 iFirst;
    s32 iLast;
    s32 iHelmet;
};

// Skins whose helmet is fixed.
constexpr SkinRange FIXED_HELMETS[] = {
    {0, 1, GLYNT_HelmetAttachment_Table::HELMET_NONE},    {6, 6, GLYNT_HelmetAttachment_Table::HELMET_NONE},
    {10, 10, GLYNT_HelmetAttachment_Table::HELMET_NONE},  {12, 12, GLYNT_HelmetAttachment_Table::HELMET_NONE},
    {14, 15, GLYNT_HelmetAttachment_Table::HELMET_NONE},  {17, 17, GLYNT_HelmetAttachment_Table::HELMET_NONE},
    {20, 20, GLYNT_HelmetAttachment_Table::HELMET_NONE},  {22, 23, GLYNT_HelmetAttachment_Table::HELMET_NONE},
    {31, 31, GLYNT_HelmetAttachment_Table::HELMET_NONE},  {40, 54, GLYNT_HelmetAttachment_Table::HELMET_NONE},
    {56, 56, GLYNT_HelmetAttachment_Table::HELMET_NONE},  {60, 62, GLYNT_HelmetAttachment_Table::HELMET_NONE},
    {67, 70, GLYNT_HelmetAttachment_Table::HELMET_NONE},  {27, 29, GLYNT_HelmetAttachment_Table::HELMET_RANGER},
    {36, 39, GLYNT_HelmetAttachment_Table::HELMET_RANGER}, {63, 66, GLYNT_HelmetAttachment_Table::HELMET_RANGER},
    {32, 35, GLYNT_HelmetAttachment_Table::HELMET_DELTA},
};

// Skins the table has no rule for.
constexpr s32 UNHANDLED_SKINS[] = {98, 99};

// Must pass before a name table is read with the index.
bool IsHelmetIndex(s32 iHelmet)
{
    return TEVRA_VERIFY(iHelmet >= 0 && iHelmet < static_cast<s32>(NUM_GLYNT_HELMET_ATTACHMENTS),
                        "Invalid helmet attachment");
}
} // namespace

const char* GLYNT_HelmetAttachment_Table::GetHelmetRestAnimation(s32 iHelmet)
{
    return IsHelmetIndex(iHelmet) ? GLYNT_HELMET_REST_ANIMATION_NAMES[iHelmet] : nullptr;
}

const char* GLYNT_HelmetAttachment_Table::GetHelmetSkin(s32 iHelmet)
{
    return IsHelmetIndex(iHelmet) ? GLYNT_HELMET_SKIN_NAMES[iHelmet] : nullptr;
}

s32 GLYNT_HelmetAttachment_Table::GetHelmetType(u32 uVariant, s32 iHumanSkin)
{
    // A skin listed here ignores the variant: skin 28 falls in 27..29 and gets the ranger helmet.
    for (const SkinRange& rxRange : FIXED_HELMETS)
        if (iHumanSkin >= rxRange.iFirst && iHumanSkin <= rxRange.iLast)
            return rxRange.iHelmet;
    bool bHandled = iHumanSkin >= 0 && iHumanSkin < static_cast<s32>(NUM_GLYNT_HUMANSKIN);
    // These skins lie outside the fixed ranges, so without this loop one below the skin count
    // would be given a hat by its variant.
    for (s32 iSkin : UNHANDLED_SKINS)
        bHandled = bHandled && iHumanSkin != iSkin;
    if (!bHandled)
    {
        // The skin comes from a level record or another machine's create message: refused, bareheaded.
        Tevra_InputRefusal::Report("Unhandled skin %d: no helmet.", static_cast<int>(iHumanSkin));
        return HELMET_NONE;
    }
    // Variant 27 leaves 7 and gives hat index 7; variant 37 leaves 17 and gives none. Remainders 1
    // and 2 also give none, so a variant cannot produce the ranger or delta helmet.
    const s32 iHat = static_cast<s32>(uVariant % HAT_VARIANTS);
    return iHat >= FIRST_HAT && iHat <= LAST_HAT ? iHat : HELMET_NONE;
}
