#pragma once
// The HUD's content, drawn in code: the tile files "Graphics\Tiles\GLYNTTile_HUD2D.tvx" (prompt, markers,
// stance, health frame, pips, reticule, ammunition, modes, equipment, the hit glow "hit_over.tga"),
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
// Writes them under the folder; false when a file cannot be written.
bool WriteFiles(const std::string& xFolder);
} // namespace GLYNT_HUDContent
