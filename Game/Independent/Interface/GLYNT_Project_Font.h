#pragma once
// The game's side of the engine's fonts: private-use characters that put icons, colour changes and a caret into
// ordinary wide strings, and the characters of ranks, weapon codes and teams.
//
//   U+E801..U+E8D3   an inline icon from a texture tile (the rows of the icon table; U+E817 is a blank)
//   U+EA90..U+EA9F   colour code: the text after it takes the code's colour
//   U+EAA0, U+EAA3   end of colour: back to the colour the text call was given
//   U+EAA1           caret, a solid white bar
//   U+EAA2           reserved (reported, draws nothing)
//
// Icons take the text call's colour when their row is tinted, else their own colours with the call's alpha; a
// colour code never changes an icon.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_Project_Font_System;

struct GLYNT_InlineIcon
{
    char16_t wcCharacter;
    u32 uTextureHash;   // hash of the tile's name
    s32 iTile;          // the tile's handle, -1 until the tile files are loaded
    const char* pcTextureName;
    bool bTinted;       // true: the text's colour; false: white with the text's alpha
    f32 fScale;
    f32 fVerticalOffset; // pixels down, times the draw scale
    f32 fSmallFontWidthFactor;
};

class GLYNT_Project_Font
{
public:
    static constexpr u32 NUM_INLINE_ICONS = 113;
    static constexpr char16_t FIRST_SPECIAL = 0xE801;
    static constexpr char16_t BLANK_ICON = 0xE817;
    static constexpr char16_t KILL_ICON = 0xE856;
    static constexpr char16_t FIRST_RANK = 0xE8C0;
    static constexpr s32 NUM_RANKS = 20;
    static constexpr char16_t FIRST_COLOUR_CODE = 0xEA90;
    static constexpr char16_t LAST_COLOUR_CODE = 0xEA9F;
    static constexpr char16_t END_COLOUR = 0xEAA0;
    static constexpr char16_t CARET = 0xEAA1;
    static constexpr char16_t SPECIAL_COLOURING = 0xEAA2;
    static constexpr char16_t END_COLOUR_2 = 0xEAA3;
    static constexpr char16_t REPLACEMENT = u'?';

    static void FillHooks(Tevra_Project_Font_System& rxHooks);

    // Gives every icon row the handle of its tile; run after the HUD's tile files are loaded.
    static void ResolveIconTiles();
    static const GLYNT_InlineIcon* FindIcon(char16_t wcCharacter);
    static const GLYNT_InlineIcon* GetIcons();

    // U+E8C0 + rank for ranks 0..19; another rank is reported and gives U+E8C0.
    static char16_t GetRankGlyph(s32 iRank);
    // The tile-name hash of a rank's icon (0 when it has none).
    static u32 GetRankTextureHash(s32 iRank);
    // The icon of a weapon code carried by kill events; unknown codes give the kill icon.
    static char16_t GetWeaponGlyph(u32 uCode);
    // The colour code of a team.
    static char16_t GetTeamGlyph(s32 iTeam);
    static u32 GetColourCode(char16_t wcCode);

    // The engine's hooks.
    static const struct Tevra_Glyph* GetSpecialGlyph(char16_t wcCharacter, u32 uFlags,
                                                     const struct Tevra_GlyphPage** ppxPage);
    static void DrawSpecialCharacter(const f32* pfRectangle, f32 fX, f32 fY, f32 fScale, u32 uColour,
                                     char16_t wcCharacter);
    static char16_t GetReplacementCharacter(char16_t wcCharacter);
};
