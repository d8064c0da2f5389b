/*
 * Turns special characters in game text into icons, colour changes and a caret. The font engine
 * reaches this code through the hooks set by FillHooks: GetSpecialGlyph tells how wide a character
 * is and DrawSpecialCharacter draws it, both from the same icon table, so their size rules belong
 * together. The table gets its texture hashes on first use and its tile indices from
 * ResolveIconTiles; until a row has a tile, its icon is neither measured nor drawn. Smaller
 * functions map ranks, weapon codes and teams to the glyphs that stand for them in a text.
 */
#include "Game/Independent/Interface/GLYNT_Project_Font.h"

#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Rendering/Tevra_Font_System.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_TiledTextureManagement.h"

namespace
{
// Rows by group: pad buttons, shop and stars, map entities, kill kinds, statistics, game panel, player states,
// weapons, ranks 0..19. The hashes are filled in on first use.
GLYNT_InlineIcon s_axIcons[GLYNT_Project_Font::NUM_INLINE_ICONS] = {
    {0xE801, 0, -1, "ps2_x.tga", false, 1.0f, 0.0f, 0.7f},
    {0xE802, 0, -1, "ps2_circle.tga", false, 1.0f, 0.0f, 0.7f},
    {0xE803, 0, -1, "ps2_square.tga", false, 1.0f, 0.0f, 0.7f},
    {0xE804, 0, -1, "ps2_tri.tga", false, 1.0f, 0.0f, 0.7f},
    {0xE805, 0, -1, "dpad_d.tga", true, 1.0f, 0.0f, 0.7f},
    {0xE806, 0, -1, "dpad_u.tga", true, 1.0f, 0.0f, 0.7f},
    {0xE807, 0, -1, "dpad_r.tga", true, 1.0f, 0.0f, 0.7f},
    {0xE808, 0, -1, "dpad_l.tga", true, 1.0f, 0.0f, 0.7f},
    {0xE809, 0, -1, "dpad_l1.tga", false, 1.0f, 0.0f, 0.7f},
    {0xE810, 0, -1, "dpad_l2.tga", false, 1.0f, 0.0f, 0.7f},
    {0xE811, 0, -1, "dpad_l3.tga", false, 0.8f, 0.0f, 0.7f},
    {0xE812, 0, -1, "dpad_r1.tga", false, 1.0f, 0.0f, 0.7f},
    {0xE813, 0, -1, "dpad_r2.tga", false, 1.0f, 0.0f, 0.7f},
    {0xE814, 0, -1, "dpad_r3.tga", false, 0.8f, 0.0f, 0.7f},
    {0xE815, 0, -1, "start_icon.tga", false, 1.0f, 0.0f, 0.7f},
    {0xE816, 0, -1, "ps2_select.tga", false, 1.0f, 0.0f, 0.7f},
    {0xE817, 0, -1, "", false, 1.0f, 0.0f, 1.0f},
    {0xE820, 0, -1, "shop_box.tga", true, 1.4f, 0.0f, 1.0f},
    {0xE821, 0, -1, "star_icon.tga", true, 0.35f, 0.0f, 0.7f},
    {0xE822, 0, -1, "star_icon.tga", true, 0.35f, 0.0f, 0.7f},
    {0xE830, 0, -1, "kzv_icon_entity_flag.tga", true, 1.33f, 0.0f, 1.0f},
    {0xE831, 0, -1, "pack_ammo.tga", true, 1.0f, 0.0f, 1.0f},
    {0xE832, 0, -1, "pack_health.tga", true, 1.0f, 0.0f, 1.0f},
    {0xE833, 0, -1, "kzv_icon_entity_psp.tga", true, 1.0f, 0.0f, 1.0f},
    {0xE834, 0, -1, "A_psp.tga", true, 0.75f, 0.0f, 1.0f},
    {0xE835, 0, -1, "B_psp.tga", true, 0.75f, 0.0f, 1.0f},
    {0xE836, 0, -1, "C_psp.tga", true, 0.75f, 0.0f, 1.0f},
    {0xE837, 0, -1, "D_psp.tga", true, 0.75f, 0.0f, 1.0f},
    {0xE838, 0, -1, "kzv_icon_entity_psp.tga", true, 1.0f, 0.0f, 1.0f},
    {0xE850, 0, -1, "kzv_icon_frag_cratered.tga", true, 0.8f, 0.0f, 1.0f},
    {0xE851, 0, -1, "kzv_icon_frag_drawn.tga", true, 0.8f, 0.0f, 1.0f},
    {0xE852, 0, -1, "kzv_icon_frag_fragged.tga", true, 0.8f, 0.0f, 1.0f},
    {0xE853, 0, -1, "new_kills.tga", true, 0.8f, 0.0f, 1.0f},
    {0xE854, 0, -1, "kzv_icon_frag_knived.tga", true, 0.8f, 0.0f, 1.0f},
    {0xE855, 0, -1, "kzv_icon_frag_poisoned.tga", true, 0.8f, 0.0f, 1.0f},
    {0xE856, 0, -1, "kzv_icon_frag_shot.tga", true, 0.8f, 0.0f, 1.0f},
    {0xE857, 0, -1, "kzv_icon_frag_sniped.tga", true, 0.8f, 0.0f, 1.0f},
    {0xE860, 0, -1, "new_rank.tga", true, 1.0f, 0.0f, 1.0f},
    {0xE861, 0, -1, "new_ping.tga", true, 1.0f, 0.0f, 1.0f},
    {0xE862, 0, -1, "new_score.tga", true, 1.0f, 0.0f, 1.0f},
    {0xE863, 0, -1, "kzv_icon_entity_flag.tga", true, 1.33f, 0.0f, 1.0f},
    {0xE864, 0, -1, "kzv_icon_entity_flag.tga", true, 1.33f, 0.0f, 1.0f},
    {0xE865, 0, -1, "new_kills.tga", true, 1.0f, 0.0f, 1.0f},
    {0xE866, 0, -1, "new_deaths.tga", true, 1.0f, 0.0f, 1.0f},
    {0xE867, 0, -1, "kzv_icon_player_playing_medic.tga", true, 0.75f, 0.0f, 1.0f},
    {0xE868, 0, -1, "new_score.tga", true, 1.0f, 0.0f, 1.0f},
    {0xE872, 0, -1, "kzv_icon_game_time.tga", true, 2.0f / 3.0f, 0.0f, 1.0f},
    {0xE873, 0, -1, "kzv_icon_game_rank.tga", false, 8.0f / 17.0f, 0.0f, 1.0f},
    {0xE875, 0, -1, "kzv_icon_game_score.tga", false, 2.0f / 3.0f, 0.0f, 1.0f},
    {0xE876, 0, -1, "kzv_icon_triangle_l.tga", true, 2.0f / 3.0f, 0.0f, 1.0f},
    {0xE877, 0, -1, "kzv_icon_pause.tga", true, 2.0f / 3.0f, 0.0f, 1.0f},
    {0xE878, 0, -1, "kzv_icon_triangle_r.tga", true, 2.0f / 3.0f, 0.0f, 1.0f},
    {0xE879, 0, -1, "kzv_icon_game_score_blue.tga", false, 0.5f, 0.0f, 1.0f},
    {0xE87A, 0, -1, "kzv_icon_game_score_red.tga", false, 0.5f, 0.0f, 1.0f},
    {0xE87B, 0, -1, "new_ping.tga", false, 1.0f, 0.0f, 1.0f},
    {0xE880, 0, -1, "kzv_icon_player_playing_cqb.tga", true, 1.0f, 0.0f, 1.0f},
    {0xE881, 0, -1, "kzv_icon_player_playing_gunner.tga", true, 1.0f, 0.0f, 1.0f},
    {0xE882, 0, -1, "kzv_icon_player_playing_sniper.tga", true, 1.0f, 0.0f, 1.0f},
    {0xE883, 0, -1, "kzv_icon_player_playing_medic.tga", true, 1.0f, 0.0f, 1.0f},
    {0xE884, 0, -1, "kzv_icon_player_spectate.tga", true, 1.0f, 0.0f, 1.0f},
    {0xE885, 0, -1, "kzv_icon_player_dead.tga", true, 1.0f, 0.0f, 1.0f},
    {0xE886, 0, -1, "kzv_icon_player_callmedic.tga", true, 1.0f, 0.0f, 1.0f},
    {0xE887, 0, -1, "kzv_icon_player_comms.tga", true, 1.33f, 0.0f, 1.0f},
    {0xE888, 0, -1, "kzv_icon_player_muted.tga", true, 1.33f, 0.0f, 1.0f},
    {0xE8A1, 0, -1, "w_16a.tga", true, 1.0f, 10.0f, 1.0f},
    {0xE8A2, 0, -1, "w_16203s.tga", true, 1.0f, 10.0f, 1.0f},
    {0xE8A3, 0, -1, "w_cr15a.tga", true, 1.0f, 10.0f, 1.0f},
    {0xE8A4, 0, -1, "w_cr203a.tga", true, 1.0f, 10.0f, 1.0f},
    {0xE8A5, 0, -1, "h_g3s.tga", true, 1.0f, 10.0f, 1.0f},
    {0xE8A6, 0, -1, "h_cag10.tga", true, 1.0f, 10.0f, 1.0f},
    {0xE8A7, 0, -1, "w_m21.tga", true, 1.0f, 10.0f, 1.0f},
    {0xE8A8, 0, -1, "w_m24.tga", true, 1.0f, 10.0f, 1.0f},
    {0xE8AA, 0, -1, "w_win300.tga", true, 1.0f, 10.0f, 1.0f},
    {0xE8AB, 0, -1, "w_barret.tga", true, 1.0f, 10.0f, 1.0f},
    {0xE8AC, 0, -1, "h_psg1s.tga", true, 1.0f, 10.0f, 1.0f},
    {0xE8AD, 0, -1, "w_saw.tga", true, 1.0f, 10.0f, 1.0f},
    {0xE8AE, 0, -1, "w_m60.tga", true, 1.0f, 10.0f, 1.0f},
    {0xE8AF, 0, -1, "w_mag58.tga", true, 1.0f, 10.0f, 1.0f},
    {0xE8B0, 0, -1, "w_Shavoff7.tga", true, 1.0f, 10.0f, 1.0f},
    {0xE8B1, 0, -1, "w_dashkov12.tga", true, 1.0f, 10.0f, 1.0f},
    {0xE8B2, 0, -1, "w_colt.tga", true, 1.0f, 10.0f, 1.0f},
    {0xE8B3, 0, -1, "w_shtgun.tga", true, 1.0f, 10.0f, 1.0f},
    {0xE8B4, 0, -1, "w_satchl.tga", true, 1.0f, 10.0f, 1.0f},
    {0xE8B5, 0, -1, "w_satchl.tga", true, 1.0f, 10.0f, 1.0f},
    {0xE8B6, 0, -1, "w_clymor.tga", true, 1.0f, 10.0f, 1.0f},
    {0xE8B7, 0, -1, "w_at4.tga", true, 1.0f, 10.0f, 1.0f},
    {0xE8B8, 0, -1, "w_50cal.tga", true, 1.0f, 10.0f, 1.0f},
    {0xE8B9, 0, -1, "w_minigun.tga", true, 1.0f, 10.0f, 1.0f},
    {0xE8BA, 0, -1, "w_frag.tga", true, 1.0f, 10.0f, 1.0f},
    {0xE8BB, 0, -1, "w_knife.tga", true, 1.0f, 10.0f, 1.0f},
    {0xE8BC, 0, -1, "w_syringe.tga", true, 1.0f, 10.0f, 1.0f},
    {0xE8BD, 0, -1, "w_syringe.tga", true, 1.0f, 10.0f, 1.0f},
    {0xE8BE, 0, -1, "w_16203g.tga", true, 1.0f, 10.0f, 1.0f},
    {0xE8C0, 0, -1, "kzv_mp_buddy.tga", false, 1.0f, 0.0f, 1.0f},
    {0xE8C1, 0, -1, "icon_pv2.tga", false, 1.0f, 0.0f, 1.0f},
    {0xE8C2, 0, -1, "icon_pfc.tga", false, 1.0f, 0.0f, 1.0f},
    {0xE8C3, 0, -1, "icon_spc.tga", false, 1.0f, 0.0f, 1.0f},
    {0xE8C4, 0, -1, "icon_cpl.tga", false, 1.0f, 0.0f, 1.0f},
    {0xE8C5, 0, -1, "icon_sgt1.tga", false, 1.0f, 0.0f, 1.0f},
    {0xE8C6, 0, -1, "icon_ssg.tga", false, 1.0f, 0.0f, 1.0f},
    {0xE8C7, 0, -1, "icon_sfc.tga", false, 1.0f, 0.0f, 1.0f},
    {0xE8C8, 0, -1, "icon_msg.tga", false, 1.0f, 0.0f, 1.0f},
    {0xE8C9, 0, -1, "icon_1sg.tga", false, 1.0f, 0.0f, 1.0f},
    {0xE8CA, 0, -1, "icon_sgm.tga", false, 1.0f, 0.0f, 1.0f},
    {0xE8CB, 0, -1, "icon_csm.tga", false, 1.0f, 0.0f, 1.0f},
    {0xE8CC, 0, -1, "icon_a_sma.tga", false, 1.0f, 0.0f, 1.0f},
    {0xE8CD, 0, -1, "icon_o-1.tga", false, 1.0f, 0.0f, 1.0f},
    {0xE8CE, 0, -1, "icon_o-2.tga", false, 1.0f, 0.0f, 1.0f},
    {0xE8CF, 0, -1, "icon_o-3.tga", false, 1.0f, 0.0f, 1.0f},
    {0xE8D0, 0, -1, "icon_o-4.tga", false, 1.0f, 0.0f, 1.0f},
    {0xE8D1, 0, -1, "icon_o-5.tga", false, 1.0f, 0.0f, 1.0f},
    {0xE8D2, 0, -1, "icon_o-6.tga", false, 1.0f, 0.0f, 1.0f},
    {0xE8D3, 0, -1, "icon_general1.tga", false, 1.0f, 0.0f, 1.0f},
};

// Opaque ARGB, indexed by the distance from FIRST_COLOUR_CODE: the code two places after it gives
// 0xFF86816E. The range of colour codes must not span more than these 16 entries, since
// GetColourCode checks the range and not the index.
constexpr u32 s_auColourCodes[16] = {0xFF000000, 0xFFE4DEC8, 0xFF86816E, 0xFFFFFFFF, 0xFF401613, 0xFF802D26,
                                     0xFF8D3880, 0xFFB8169F, 0xFF7FA775, 0xFF6ABD45, 0xFF255F0A, 0xFFCFC412,
                                     0xFF21284A, 0xFF425194, 0xFF148783, 0xFF0BD9D2};

// Weapon codes 0..35 of the kill events; 0 is the kill icon.
constexpr char16_t K = GLYNT_Project_Font::KILL_ICON;
// A table and not a sum, because the glyphs have gaps: code 8 is 0xE8A8 but code 9 is 0xE8AA, and
// codes such as 20 and 26 to 28 show the kill icon.
constexpr char16_t s_awcWeaponGlyphs[36] = {
    K,      0xE8A1, 0xE8A2, 0xE8A3, 0xE8A4, 0xE8A5, 0xE8A6, 0xE8A7, 0xE8A8, 0xE8AA, 0xE8AB, 0xE8AC,
    0xE8AD, 0xE8AE, 0xE8AF, 0xE8B0, 0xE8B1, 0xE8B2, 0xE8B3, 0xE8B4, K,      0xE8B6, 0xE8B7, 0xE8B8,
    0xE8B9, 0xE8BA, K,      K,      K,      0xE8BB, K,      K,      K,      0xE8BC, K,      0xE8BD};

// The glyph handed to the engine for a special character; its width is set on every lookup.
Tevra_Glyph s_xSpecialGlyph = {0.0f, 0.0f, 0.0f, 0, 0xFFFF};
// Next to nothing, so a colour code in the middle of a word does not visibly push its letters
// apart.
constexpr f32 COLOUR_CODE_WIDTH = 0.0001f;

GLYNT_InlineIcon* Icons()
{
    // The initialiser of a local static runs once, on the first call, and other threads wait for
    // it. The table is read through this function alone, so no caller meets a row that has not
    // been hashed.
    static const bool s_bHashed = [] {
        // A row without a texture name gets hash 0, which ResolveIconTiles takes as having no
        // tile.
        for (GLYNT_InlineIcon& rxIcon : s_axIcons)
            rxIcon.uTextureHash = rxIcon.pcTextureName[0] ? Tevra_HashName(rxIcon.pcTextureName) : 0;
        return true;
    }();
    (void)s_bHashed;
    return s_axIcons;
}

// Searches the rows in order and returns the first match, so a second row for the same character
// would never be reached. Null means that the character is not an icon.
GLYNT_InlineIcon* FindRow(char16_t wcCharacter)
{
    GLYNT_InlineIcon* pxIcons = Icons();
    for (u32 u = 0; u < GLYNT_Project_Font::NUM_INLINE_ICONS; ++u)
        if (pxIcons[u].wcCharacter == wcCharacter)
            return &pxIcons[u];
    return nullptr;
}

// Null while the row's index is -1, that is before ResolveIconTiles has run or when it found no
// tile, so callers check the result before they read from it.
const Tevra_TextureTile* RowTile(const GLYNT_InlineIcon& rxIcon)
{
    return rxIcon.iTile >= 0 ? Tevra_TiledTextureManagement::GetTile(rxIcon.iTile) : nullptr;
}

bool IsColourCode(char16_t wc)
{
    return wc >= GLYNT_Project_Font::FIRST_COLOUR_CODE && wc <= GLYNT_Project_Font::LAST_COLOUR_CODE;
}

// Asked again on each call and not remembered, so a text must be measured and drawn with the same
// game font selected, or the icons will not fit the places kept for them.
bool IsSmallFont()
{
    return GLYNT_Font_System::GetCurrentFont() == GLYNT_FONT_SMALL;
}
} // namespace

void GLYNT_Project_Font::FillHooks(Tevra_Project_Font_System& rxHooks)
{
    // Cleared first, so a hook that is not set below does not keep an older value.
    rxHooks = {};
    rxHooks.pfnGetSpecialGlyph = &GetSpecialGlyph;
    rxHooks.pfnGetReplacementCharacter = &GetReplacementCharacter;
    rxHooks.pfnDrawSpecialCharacter = &DrawSpecialCharacter;
}

// Looks up the tile of each row by its texture hash. The indices stay until the next call, so this
// has to run after the tiles are loaded, and again whenever they change.
void GLYNT_Project_Font::ResolveIconTiles()
{
    GLYNT_InlineIcon* pxIcons = Icons();
    for (u32 u = 0; u < NUM_INLINE_ICONS; ++u)
        pxIcons[u].iTile = pxIcons[u].uTextureHash ? Tevra_TiledTextureManagement::FindTile(pxIcons[u].uTextureHash)
                                                   : -1;
}

const GLYNT_InlineIcon* GLYNT_Project_Font::FindIcon(char16_t wcCharacter)
{
    return FindRow(wcCharacter);
}

const GLYNT_InlineIcon* GLYNT_Project_Font::GetIcons()
{
    return Icons();
}

char16_t GLYNT_Project_Font::GetRankGlyph(s32 iRank)
{
    // A rank out of range is reported and becomes rank 0, so the result is a rank glyph in either
    // case. The sum relies on the rank glyphs following one another without a gap.
    if (!TEVRA_VERIFY(iRank >= 0 && iRank < NUM_RANKS, "Invalid Rank"))
        iRank = 0;
    return static_cast<char16_t>(FIRST_RANK + iRank);
}

u32 GLYNT_Project_Font::GetRankTextureHash(s32 iRank)
{
    // Goes through the glyph's table row, so an invalid rank gives the texture of rank 0, and the
    // hash is ready even if this is the first use of the table.
    const GLYNT_InlineIcon* pxIcon = FindRow(GetRankGlyph(iRank));
    return pxIcon ? pxIcon->uTextureHash : 0;
}

char16_t GLYNT_Project_Font::GetWeaponGlyph(u32 uCode)
{
    // The bound comes from the table itself, so codes added at its end are picked up here without
    // another change; a code past the end shows the kill icon.
    return uCode < sizeof(s_awcWeaponGlyphs) / sizeof(s_awcWeaponGlyphs[0]) ? s_awcWeaponGlyphs[uCode] : KILL_ICON;
}

// These glyphs have no rows in the icon table, so FindIcon returns null for them. A team outside
// the four cases gets 0xEA91.
char16_t GLYNT_Project_Font::GetTeamGlyph(s32 iTeam)
{
    switch (iTeam)
    {
    case GLYNT_TEAM_NEUTRAL: return 0xEA9A;
    case GLYNT_TEAM_DEATHMATCH: return 0xEA98;
    case GLYNT_TEAM_MP_ALPHA: return 0xEA9D;
    case GLYNT_TEAM_MP_BETA: return 0xEA95;
    default: return 0xEA91;
    }
}

u32 GLYNT_Project_Font::GetColourCode(char16_t wcCode)
{
    // A character outside the colour range gives opaque white, so it cannot index past the table.
    return IsColourCode(wcCode) ? s_auColourCodes[wcCode - FIRST_COLOUR_CODE] : 0xFFFFFFFF;
}

// Gives the width of a special character at text scale 1, or null if it is an ordinary character
// or an icon without a tile. Apart from the blank icon, the result points to one shared glyph that
// the next lookup overwrites, so the width must be read before another character is asked for.
const Tevra_Glyph* GLYNT_Project_Font::GetSpecialGlyph(char16_t wcCharacter, u32 uFlags,
                                                       const Tevra_GlyphPage** ppxPage)
{
    if (wcCharacter < FIRST_SPECIAL)
        return nullptr;
    // Icons and colour codes are on no font page; the null also replaces whatever the caller's
    // variable held before.
    if (ppxPage)
        *ppxPage = nullptr;
    // One range test covers the colour codes and both end codes, which relies on END_COLOUR_2
    // being the last of them; any character in between gets the same tiny width.
    if (wcCharacter >= FIRST_COLOUR_CODE && wcCharacter <= END_COLOUR_2)
    {
        s_xSpecialGlyph.m_fWidth = COLOUR_CODE_WIDTH;
        return &s_xSpecialGlyph;
    }
    // Takes the width of a space in the current font, and that font may fill in the page. Tested
    // before the table search, so a table row for this character would have no effect on its
    // width.
    if (wcCharacter == BLANK_ICON)
    {
        const Tevra_Font* pxFont = Tevra_Font_System::GetCurrentFont();
        return pxFont ? pxFont->GetGlyph(u' ', uFlags, ppxPage) : nullptr;
    }
    const GLYNT_InlineIcon* pxIcon = FindRow(wcCharacter);
    const Tevra_TextureTile* pxTile = pxIcon ? RowTile(*pxIcon) : nullptr;
    if (!pxTile)
        return nullptr;
    // The tile's width in page pixels times the row's scale: a tile covering 0.125 of a 512-pixel
    // page at scale 0.75 takes 0.125 x 0.75 x 512 = 48.
    f32 fWidth = (pxTile->m_fU1 - pxTile->m_fU0) * pxIcon->fScale * pxTile->m_fPageWidth;
    // In the small font the row's own factor narrows the place kept for the icon: 0.7 turns 48
    // into 33.6, while 1.0 leaves it at 48.
    if (IsSmallFont())
        fWidth *= pxIcon->fSmallFontWidthFactor;
    s_xSpecialGlyph.m_fWidth = fWidth;
    return &s_xSpecialGlyph;
}

// Handles one special character at the pen position: it either draws a quad or changes the colour
// of the text that follows. The tests run from the control characters to the icon table, and a
// character that matches none of them draws nothing.
void GLYNT_Project_Font::DrawSpecialCharacter(const f32* pfRectangle, f32 fX, f32 fY, f32 fScale, u32 uColour,
                                              char16_t wcCharacter)
{
    if (wcCharacter < FIRST_SPECIAL)
        return;
    Tevra_Quad2D& rxQuad = Tevra_Font_System::GetTextQuad();
    const f32 fLineHeight = Tevra_Font_System::GetFontHeight() * fScale;
    // Uses the engine's shared text quad, so the texture and its rectangle must be set before each
    // call or those of the last quad would show. With a null rectangle the quad is not clipped.
    const auto Draw = [&](f32 fLeft, f32 fTop, f32 fWidth, f32 fHeight, u32 uQuadColour) {
        rxQuad.SetColours(uQuadColour, uQuadColour, uQuadColour, uQuadColour);
        rxQuad.m_iBlend = 1;
        if (pfRectangle)
            rxQuad.SetClippedRectangle(fLeft, fTop, fWidth, fHeight, pfRectangle[0], pfRectangle[1], pfRectangle[2],
                                       pfRectangle[3]);
        else
            rxQuad.SetRectangle(fLeft, fTop, fWidth, fHeight);
        rxQuad.Render(true);
    };
    // The caret is a plain bar in proportion to the line: at a line height of 40 it is 8 wide and
    // 32 high and starts 2 below the top. It stays white whatever the text colour is.
    if (wcCharacter == CARET)
    {
        rxQuad.m_iTexture = Tevra_Quad2D::TEXTURE_NONE;
        rxQuad.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
        Draw(fX, fY + 0.05f * fLineHeight, 0.2f * fLineHeight, 0.8f * fLineHeight, 0xFFFFFFFF);
        return;
    }
    if (IsColourCode(wcCharacter))
    {
        // Draws nothing; the colour holds for the characters after this one until another code or
        // an end code changes it.
        Tevra_Font_System::SetTextColour(GetColourCode(wcCharacter));
        return;
    }
    if (wcCharacter == END_COLOUR || wcCharacter == END_COLOUR_2)
    {
        // Goes back to the colour the text call was given, not to the one before the last code, so
        // colour codes do not nest.
        Tevra_Font_System::SetTextColour(Tevra_Font_System::GetTextCallColour());
        return;
    }
    if (wcCharacter == SPECIAL_COLOURING)
    {
        Tevra_InputRefusal::Report("Special char colouring not implemented yet.");
        return;
    }
    if (wcCharacter == BLANK_ICON)
        return;
    const GLYNT_InlineIcon* pxIcon = FindRow(wcCharacter);
    const Tevra_TextureTile* pxTile = pxIcon ? RowTile(*pxIcon) : nullptr;
    if (!pxTile)
        return;
    // The row's scale times the text scale, with a further 0.7 in the small font. The 48-wide icon
    // of the example in GetSpecialGlyph is drawn 96 wide at text scale 2, or 67.2 in the small
    // font.
    const f32 fDrawScale = pxIcon->fScale * (IsSmallFont() ? fScale * 0.7f : fScale);
    const f32 fWidth = pxTile->m_fPageWidth * (pxTile->m_fU1 - pxTile->m_fU0) * fDrawScale;
    // Only the height takes the platform's font scale, so a value other than 1 changes the icon's
    // proportions.
    const f32 fHeight =
        Tevra_Platform::GetFontScale() * pxTile->m_fPageHeight * (pxTile->m_fV1 - pxTile->m_fV0) * fDrawScale;
    // Centres the icon on the line and then moves it down by the row's offset, which grows with
    // the icon. At draw scale 1, a 32-high icon with offset 10 on a 40-high line starts 10 + 4 =
    // 14 below fY. An icon taller than the line makes the second part negative and sticks out
    // equally above and below before the offset.
    const f32 fTop = fY + pxIcon->fVerticalOffset * fDrawScale + (fLineHeight - fHeight) * 0.5f;
    rxQuad.m_iTexture = pxTile->m_iTextureIndex;
    rxQuad.SetTextureRectangle(pxTile->m_fU0, pxTile->m_fV0, pxTile->m_fU1 - pxTile->m_fU0,
                               pxTile->m_fV1 - pxTile->m_fV0);
    // An icon that is not tinted keeps its own colours but still fades with the text: the OR turns
    // 0x80FF0000 into 0x80FFFFFF, white at the same alpha.
    Draw(fX, fTop, fWidth, fHeight, pxIcon->bTinted ? uColour : (uColour | 0x00FFFFFFu));
}

// The character asked about makes no difference: each one gets the same replacement.
char16_t GLYNT_Project_Font::GetReplacementCharacter(char16_t)
{
    return REPLACEMENT;
}
