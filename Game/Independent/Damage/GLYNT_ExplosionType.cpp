/*
 * Holds the fixed numbers of every explosion type and hands out rows by reference. A row's
 * position is its type number, so moving or removing a row changes the meaning of every later
 * index. The values are matched to the struct's fields by position alone, so a field added or
 * moved there needs the same change in each row. Too few rows would compile, with the rest filled
 * with zeros.
 */
#include "Game/Independent/Damage/GLYNT_ExplosionType.h"

#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
// clang-format off
const GLYNT_ExplosionType s_axExplosionTypes[GLYNT_NUM_EXPLOSION_TYPES] = {
    // effect      power  inner outer sound choices volume AI   shake sh.in sh.out surface debris kick cam flash set
    {0x00000000u,   0.0f, 0.0f,  0.0f,    0u, 0u, 0.0f, 0.0f, 0.0f, 0.0f,  0.0f, 0.0f, 0u, 0, 0, 0, 0},
    {0x11D1CA29u, 250.0f, 3.0f, 10.0f, 1100u, 1u, 1.0f, 30.0f, 4.0f, 4.0f, 13.0f, 3.0f, 2u, 1, 1, 0, 0},
    {0xC6229D42u, 250.0f, 4.0f,  9.0f, 1100u, 1u, 1.0f, 30.0f, 4.0f, 5.0f, 10.0f, 4.0f, 2u, 1, 1, 0, 0},
    {0x11D1CA29u,  40.0f, 5.0f,  8.0f,    0u, 0u, 1.0f, 20.0f, 4.0f, 3.0f, 12.0f, 3.0f, 1u, 1, 1, 0, 0},
    {0x11D1CA29u, 100.0f, 5.0f, 15.0f,    0u, 0u, 0.0f, 30.0f, 4.0f, 3.0f, 12.0f, 3.0f, 0u, 1, 1, 0, 0},
    {0x11D1CA29u, 250.0f, 4.0f,  7.0f, 1100u, 1u, 1.0f, 30.0f, 4.0f, 4.0f, 13.0f, 3.0f, 1u, 1, 1, 0, 0},
    {0xEA54BC77u,   0.0f, 6.0f, 30.0f, 1103u, 1u, 1.0f, 30.0f, 4.0f, 4.0f, 13.0f, 0.0f, 0u, 1, 1, 1, 0},
    {0x62F9873Eu,   0.0f, 1.0f,  2.0f,    0u, 1u, 1.0f, 30.0f, 0.0f, 0.0f,  0.0f, 0.0f, 0u, 0, 0, 0, 0},
    {0x3EAF813Au, 600.0f, 5.0f, 10.0f, 1100u, 1u, 1.0f, 30.0f, 4.0f, 10.0f, 20.0f, 4.0f, 3u, 1, 1, 0, 0},
    {0x11D1CA29u, 300.0f, 5.0f, 10.0f, 1100u, 1u, 1.0f, 30.0f, 5.0f, 3.0f, 10.0f, 4.0f, 0u, 1, 1, 0, 0},
    {0x24DC47D9u, 100.0f, 2.0f,  6.0f, 1100u, 1u, 1.0f, 30.0f, 3.0f, 2.0f,  8.0f, 3.0f, 3u, 1, 1, 0, 0},
    {0x11D1CA29u,   0.0f, 0.0f,  0.0f, 1100u, 1u, 1.0f, 30.0f, 5.0f, 6.0f, 18.0f, 4.0f, 2u, 1, 1, 0, 0},
    {0xC051FE95u, 250.0f, 2.0f,  8.0f, 1100u, 1u, 0.8f, 30.0f, 5.0f, 6.0f, 18.0f, 0.0f, 1u, 1, 1, 0, 0},
    {0x6103563Bu, 250.0f, 2.0f,  8.0f, 1100u, 1u, 0.0f, 30.0f, 5.0f, 6.0f, 18.0f, 0.0f, 1u, 1, 1, 0, 0},
    {0x33838312u, 250.0f, 2.0f,  8.0f, 1100u, 1u, 0.0f, 30.0f, 5.0f, 6.0f, 18.0f, 0.0f, 1u, 1, 1, 0, 0},
    {0x613322EDu, 250.0f, 2.0f,  8.0f, 1100u, 1u, 0.0f, 30.0f, 5.0f, 6.0f, 18.0f, 0.0f, 0u, 1, 1, 0, 0},
    {0xD0819FB8u,   0.0f, 1.0f,  2.0f,    0u, 0u, 0.0f,  0.0f, 0.0f, 0.0f,  0.0f, 0.0f, 0u, 0, 0, 0, 0},
    {0x33BD6CB2u, 100.0f, 4.0f, 10.0f, 1100u, 1u, 1.0f, 30.0f, 3.0f, 2.0f,  8.0f, 4.0f, 2u, 1, 1, 0, 1},
    {0x11D1CA29u, 230.0f, 3.0f,  7.0f, 1100u, 1u, 1.0f, 30.0f, 4.0f, 4.0f, 13.0f, 3.0f, 1u, 1, 1, 0, 0},
    {0xBFAF73ABu, 100.0f, 4.0f, 20.0f, 1105u, 1u, 1.0f, 30.0f, 3.0f, 2.0f, 20.0f, 4.0f, 4u, 1, 1, 0, 1},
};
// clang-format on
} // namespace

// The reference points into constant static data, so callers may keep it for as long as the
// program runs.
const GLYNT_ExplosionType& GLYNT_GetExplosionType(u32 uType)
{
    // The parameter is unsigned, so a negative number converted on the way in becomes very large
    // and fails this test as well. Row 0 has no power and no radius, so a caller that carries on
    // with it deals no damage.
    if (!TEVRA_VERIFY(uType < GLYNT_NUM_EXPLOSION_TYPES, "Invalid explosion type"))
        return s_axExplosionTypes[GLYNT_EXPLOSION_NONE];
    return s_axExplosionTypes[uType];
}
