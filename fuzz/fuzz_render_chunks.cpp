// Render chunks: any bytes, loaded as a chunk file whose TEXT, TXFL, MTRL, MTNM, TTXT, FONT and FNTK chunks fill
// the texture registry, the material table, the tiles and the fonts. What loaded is then used: materials are
// queried, tiles resolved, and text is measured and laid out with every font (glyphs, kerning, wrapping). Then
// everything is released. A malformed chunk must be refused without a crash, a read out of bounds or a leak.

#include "FuzzSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Rendering/Tevra_Font_System.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Independent/Rendering/Tevra_TiledTextureManagement.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_FileAccess::Initialise();
    Tevra_Render::SetScreenSize(320, 240);
    // From here on an assertion is a finding: every reader this target reaches refuses bad bytes with a report.
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 0x100000 || !FuzzSupport::WriteScratch(pucData, uSize))
        return 0;
    Tevra_Material_System::Initialise();
    Tevra_TextureManagement::Initialise();
    Tevra_TiledTextureManagement::Initialise();
    Tevra_Font_System::Initialise();
    Tevra_Chunk_Loaders::LoadFile(FuzzSupport::ScratchPath().c_str());

    for (s32 iId = Tevra_Material_System::FIRST_ID; iId < Tevra_Material_System::FIRST_ID + 4; ++iId)
    {
        Tevra_Material_System::HasSecondSpecularMap(iId);
        Tevra_Material_System::CompareMaterials(iId, iId + 1);
    }
    Tevra_TiledTextureManagement::ReloadTileTextures();
    const f32 afRectangle[4] = {0.0f, 0.0f, 60.0f, 200.0f};
    for (s32 iFont = 0; iFont < Tevra_Font_System::TEVRA_MAX_FONTS; ++iFont)
    {
        if (!Tevra_Font_System::GetFont(iFont))
            continue;
        Tevra_Font_System::SelectFont(iFont);
        const char16_t* pwcText = u"\uE0001.5\uE000Hello AVA, wrapped-text and averyveryverylongword?\n  next\x2019";
        Tevra_Font_System::GetSubstringWidth(pwcText, 1.0f, 200);
        Tevra_Font_System::RenderText(pwcText, afRectangle, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFF,
                                      Tevra_Font_System::FLAG_WRAP | Tevra_Font_System::FLAG_JUSTIFY |
                                          Tevra_Font_System::FLAG_IN_RECT | Tevra_Font_System::FLAG_LAYOUT_ONLY);
    }

    Tevra_Font_System::Shutdown();
    Tevra_TiledTextureManagement::ReleaseAllTiles();
    Tevra_TextureManagement::Shutdown();
    Tevra_Material_System::Shutdown();
    return 0;
}
