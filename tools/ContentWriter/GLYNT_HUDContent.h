#pragma once
// The interface's content: the game fonts, the default language's texts, and the HUD's content, drawn in code: the tile files "Graphics\Tiles\GLYNTTile_HUD2D.tvx" (prompt, markers,
// stance, health frame, pips, reticule, ammunition, modes, equipment, the hit glow "hit_over.tga", the in-game
// menus' frames and zone markers),
// "GLYNTTile_MapIcons.tvx" (the radar's icons) and "GLYNTTile_MiscIcons.tvx" (the icons drawn inside text), each
// with its page picture; the overlays "\HUD\Overlays\O_*.tga" and the weapon-select pictures
// "\HUD\WEAP_SELECT\*.TGA".
//
// The HUD finds its tiles by the hash of their names. Where only the hash is known, the tile gets a name made to
// have that hash: a readable prefix and seven characters chosen to reach it.

#include "Independent/Core/Tevra_Types.h"

#include <string>
#include <vector>

namespace GLYNT_HUDContent
{
// A name beginning with the prefix whose Tevra_HashName is the key.
std::string NameForKey(const std::string& xPrefix, u32 uKey);

struct File
{
    std::string xPath; // under the data folder, '/' separated, in the case the engine asks for
    std::vector<u8> xBytes;
};
// Every file of the HUD's content.
std::vector<File> MakeFiles();
// The game fonts "fonts\GLYNTFonts.tvx" ("\fonts\Prototype_20" and "\fonts\Prototype_11") rendered from a
// font file, with their page pictures; empty with the reason in pxError when the font cannot be rendered.
std::vector<File> MakeFontFiles(const std::string& xFontPath, std::string* pxError);
// The default language's text files: every game text ID (the texts the game shows, a placeholder for the rest),
// the HUD's text page, and empty front-end and cutscene files.
std::vector<File> MakeTextFiles();
// Writes the files under the folder; false when one cannot be written.
bool WriteFiles(const std::string& xFolder, const std::vector<File>& xFiles);
// The development pointer's three images ("\tools\cursor.dds", "\tools\arrow.dds", "\tools\eyedropper.dds"),
// 32 x 32 with their hot spots where the pointer points: a cross centred on (15.5, 15.5), an arrow whose tip is at
// (4.5, 3.5) and an eyedropper whose tip is at (16.5, 15.5).
std::vector<File> MakePointerFiles();
// The HUD's, the fonts' (DejaVu Sans Bold) and the texts' files, the levels' pictures and the chat filter's word list
// ("Text\bndwrds.tvx"): the demo's interface content; empty with the
// reason in pxError when the fonts cannot be rendered.
std::vector<File> MakeInterfaceFiles(std::string* pxError);
bool WriteFiles(const std::string& xFolder);
} // namespace GLYNT_HUDContent
