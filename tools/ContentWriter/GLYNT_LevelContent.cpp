#include "tools/ContentWriter/GLYNT_LevelContent.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace RC = Tevra_RenderContent;

namespace
{
constexpr u32 SURFACE_SIZE = 64;

u32 Colour(f32 fRed, f32 fGreen, f32 fBlue, f32 fAlpha = 1.0f)
{
    auto Channel = [](f32 fValue) { return static_cast<u32>(std::lround(std::clamp(fValue, 0.0f, 1.0f) * 255.0f)); };
    return Channel(fAlpha) << 24 | Channel(fRed) << 16 | Channel(fGreen) << 8 | Channel(fBlue);
}

// A repeatable grain: 0..1 from the texel and a seed.
f32 Grain(u32 x, u32 y, u32 uSeed)
{
    u32 u = x * 73856093u ^ y * 19349663u ^ uSeed * 83492791u;
    u ^= u >> 13;
    u *= 0x5bd1e995u;
    u ^= u >> 15;
    return static_cast<f32>(u & 0xFFFFu) / 65535.0f;
}

RC::Image Blank(u32 uWidth, u32 uHeight, u32 uTexel = 0)
{
    RC::Image xImage;
    xImage.uWidth = uWidth;
    xImage.uHeight = uHeight;
    xImage.xTexels.assign(static_cast<std::size_t>(uWidth) * uHeight, uTexel);
    return xImage;
}

// Each texel from its place: fnTexel(x, y) gives the ARGB word.
template <class Function> RC::Image Draw(u32 uWidth, u32 uHeight, Function fnTexel)
{
    RC::Image xImage = Blank(uWidth, uHeight);
    for (u32 y = 0; y < uHeight; ++y)
        for (u32 x = 0; x < uWidth; ++x)
            xImage.xTexels[y * uWidth + x] = fnTexel(x, y);
    return xImage;
}

// 0 at the centre of a square of the size, 1 at the middle of its edges.
f32 Radius(u32 x, u32 y, u32 uSize)
{
    const f32 fHalf = static_cast<f32>(uSize) * 0.5f;
    return std::hypot(static_cast<f32>(x) + 0.5f - fHalf, static_cast<f32>(y) + 0.5f - fHalf) / fHalf;
}

std::string PathOf(const std::string& xName)
{
    std::string xPath = xName;
    std::replace(xPath.begin(), xPath.end(), '\\', '/');
    std::transform(xPath.begin(), xPath.end(), xPath.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    return "Graphics" + xPath;
}
} // namespace

const std::vector<std::string>& GLYNT_LevelContent::SurfaceTextureNames()
{
    static const std::vector<std::string> s_xNames = {"\\depot\\concrete.tga", "\\depot\\plaster.tga",
                                                      "\\depot\\wood.tga",     "\\depot\\metal.tga",
                                                      "\\depot\\hazard.tga",   "\\depot\\backdrop.tga",
                                                      "\\characters\\uniform.tga", "\\depot\\brass.tga",
                                                      "\\depot\\flash.tga",    "\\depot\\hole.tga",
                                                      "\\depot\\scorch.tga"};
    return s_xNames;
}

RC::Image GLYNT_LevelContent::MakeSurface(const std::string& xName)
{
    const u32 S = SURFACE_SIZE;
    if (xName == "\\depot\\concrete.tga")
        return Draw(S, S, [](u32 x, u32 y) {
            const f32 fLevel = 0.5f + 0.12f * Grain(x, y, 1) + ((x % 32 == 0 || y % 32 == 0) ? -0.12f : 0.0f);
            return Colour(fLevel, fLevel, fLevel * 0.97f);
        });
    if (xName == "\\depot\\plaster.tga")
        return Draw(S, S, [](u32 x, u32 y) {
            // Courses of blocks, each row offset by half a block.
            const u32 uShift = (y / 16) % 2 ? 16u : 0u;
            const bool bJoint = y % 16 == 0 || (x + uShift) % 32 == 0;
            const f32 fLevel = (bJoint ? 0.55f : 0.78f) + 0.06f * Grain(x, y, 2);
            return Colour(fLevel, fLevel * 0.96f, fLevel * 0.9f);
        });
    if (xName == "\\depot\\wood.tga")
        return Draw(S, S, [](u32 x, u32 y) {
            const bool bGap = y % 16 == 0;
            const f32 fGrain = 0.08f * std::sin(static_cast<f32>(x) * 0.4f + static_cast<f32>(y % 16) * 0.9f);
            const f32 fLevel = bGap ? 0.25f : 0.62f + fGrain + 0.05f * Grain(x, y, 3);
            return Colour(fLevel, fLevel * 0.72f, fLevel * 0.42f);
        });
    if (xName == "\\depot\\metal.tga")
        return Draw(S, S, [](u32 x, u32 y) {
            const bool bRivet = (x % 16 == 8) && (y % 16 == 8);
            const f32 fLevel = bRivet ? 0.8f : 0.45f + 0.05f * Grain(x, y, 4);
            return Colour(fLevel * 0.8f, fLevel * 0.9f, fLevel);
        });
    if (xName == "\\depot\\hazard.tga")
        return Draw(S, S, [](u32 x, u32 y) {
            const bool bYellow = ((x + y) / 16) % 2 == 0;
            return bYellow ? Colour(0.9f, 0.75f, 0.1f) : Colour(0.1f, 0.1f, 0.1f);
        });
    if (xName == "\\depot\\brass.tga")
        return Draw(S, S, [](u32 x, u32 y) {
            // Polished brass, a little brighter along the middle.
            const f32 fShine = 0.1f * std::cos((static_cast<f32>(y) - 32.0f) / 20.0f) + 0.04f * Grain(x, y, 9);
            return Colour(0.78f + fShine, 0.6f + fShine, 0.25f + fShine * 0.5f);
        });
    if (xName == "\\depot\\flash.tga")
        return Draw(S, S, [](u32 x, u32 y) {
            // A muzzle flash, added to the picture by its alpha: a white-hot core in a yellow glow with four
            // orange spikes along the edges' middles.
            const f32 fR = Radius(x, y, S);
            const f32 fDX = std::fabs(static_cast<f32>(x) + 0.5f - S * 0.5f) / (S * 0.5f);
            const f32 fDY = std::fabs(static_cast<f32>(y) + 0.5f - S * 0.5f) / (S * 0.5f);
            const f32 fSpike = std::max(std::max(0.0f, 1.0f - fDX * 8.0f) * (1.0f - fDY),
                                        std::max(0.0f, 1.0f - fDY * 8.0f) * (1.0f - fDX));
            const f32 fGlow = std::pow(std::max(0.0f, 1.0f - fR), 1.5f);
            const f32 fLevel = std::min(1.0f, std::max(fGlow, fSpike * 0.9f));
            const f32 fCore = std::max(0.0f, 1.0f - fR * 3.0f);
            return Colour(1.0f, 0.55f + 0.45f * fCore + 0.2f * fGlow, 0.15f + 0.85f * fCore, fLevel);
        });
    if (xName == "\\depot\\hole.tga")
        return Draw(S, S, [](u32 x, u32 y) {
            // The inside of a bullet hole: near black, a little lighter towards its rim.
            const f32 fLevel = 0.05f + 0.1f * Radius(x, y, S) + 0.03f * Grain(x, y, 10);
            return Colour(fLevel, fLevel * 0.95f, fLevel * 0.9f);
        });
    if (xName == "\\depot\\scorch.tga")
        return Draw(S, S, [](u32 x, u32 y) {
            // Paint scorched and flaked round a hit: dark brown-grey, mottled.
            const f32 fLevel = 0.22f + 0.12f * Grain(x / 4, y / 4, 11) + 0.04f * Grain(x, y, 12);
            return Colour(fLevel * 1.05f, fLevel * 0.9f, fLevel * 0.75f);
        });
    if (xName == "\\characters\\uniform.tga")
        return Draw(S, S, [](u32 x, u32 y) {
            // Olive cloth with a faint weave.
            const f32 fLevel = 0.45f + 0.05f * Grain(x, y, 8) + ((x + y) % 4 == 0 ? 0.03f : 0.0f);
            return Colour(fLevel * 0.75f, fLevel * 0.8f, fLevel * 0.5f);
        });
    // The front end's backdrop: a dark blue wash with a lighter band.
    return Draw(S, S, [](u32 x, u32 y) {
        const f32 fBand = 0.15f + 0.25f * std::exp(-std::pow((static_cast<f32>(y) - 40.0f) / 10.0f, 2.0f));
        return Colour(fBand * 0.6f, fBand * 0.8f, fBand * 1.6f + 0.02f * Grain(x, y, 5));
    });
}

RC::Image GLYNT_LevelContent::MakeParticleAtlas()
{
    constexpr u32 SIZE = 256;
    constexpr u32 CELL = 64;
    RC::Image xAtlas = Blank(SIZE, SIZE, 0x00FFFFFFu);
    for (u32 y = 0; y < CELL; ++y)
        for (u32 x = 0; x < CELL; ++x)
        {
            const f32 fR = Radius(x, y, CELL);
            const f32 fInside = std::max(0.0f, 1.0f - fR);
            // A soft puff: thick in the middle, thinning smoothly to nothing at the rim, a little mottled.
            const f32 fPuff = fInside * fInside * (3.0f - 2.0f * fInside);
            xAtlas.xTexels[y * SIZE + x] = Colour(1, 1, 1, fPuff * (0.8f + 0.2f * Grain(x, y, 6)));
            // A spark: a thin bright streak along the cell's middle row.
            const f32 fAcross = std::fabs(static_cast<f32>(y) + 0.5f - CELL * 0.5f) / 4.0f;
            const f32 fAlong = std::fabs(static_cast<f32>(x) + 0.5f - CELL * 0.5f) / (CELL * 0.5f);
            xAtlas.xTexels[y * SIZE + CELL + x] = Colour(1, 1, 1, std::max(0.0f, 1.0f - fAcross) * (1.0f - fAlong));
            // A droplet: a firm round blob.
            xAtlas.xTexels[y * SIZE + 2 * CELL + x] = Colour(1, 1, 1, fR < 0.6f ? 1.0f : std::max(0.0f, (1.0f - fR) * 2.5f));
            // A glow: a small hot core in a wide halo that fades out long before the cell's edge.
            const f32 fGlow = std::min(1.0f, std::max(0.0f, 1.0f - fR * 4.0f) + 0.6f * std::pow(fInside, 3.0f));
            xAtlas.xTexels[y * SIZE + 3 * CELL + x] = Colour(1, 1, 1, fGlow);
        }
    return xAtlas;
}

std::vector<GLYNT_HUDContent::File> GLYNT_LevelContent::MakeFiles()
{
    std::vector<GLYNT_HUDContent::File> xFiles;
    for (const std::string& rxName : SurfaceTextureNames())
        xFiles.push_back({PathOf(rxName), RC::MakeTGA(MakeSurface(rxName), 32)});
    xFiles.push_back({PathOf("\\specialfx\\partclfx.tga"), RC::MakeTGA(MakeParticleAtlas(), 32)});
    // A sky above, ground below, for shiny surfaces.
    xFiles.push_back({PathOf("\\specialfx\\spheremap1.bmp"),
                      RC::MakeBMP(Draw(64, 64, [](u32, u32 y) {
                                      const f32 fT = static_cast<f32>(y) / 63.0f;
                                      return Colour(0.75f - 0.35f * fT, 0.8f - 0.35f * fT, 0.9f - 0.4f * fT);
                                  }),
                                  24)});
    // Light falling off with the square of the distance from the centre.
    xFiles.push_back({PathOf("\\graphicnovel\\expattenuation.dds"),
                      RC::MakeDDS(Draw(64, 64,
                                       [](u32 x, u32 y) {
                                           const f32 fR = Radius(x, y, 64);
                                           const f32 fLevel = std::exp(-4.0f * fR * fR);
                                           return Colour(fLevel, fLevel, fLevel, fLevel);
                                       }),
                                  32, true)});
    xFiles.push_back({PathOf("\\graphicnovel\\detail.dds"),
                      RC::MakeDDS(Draw(64, 64,
                                       [](u32 x, u32 y) {
                                           const f32 fLevel = 0.5f + 0.06f * (Grain(x, y, 7) - 0.5f);
                                           return Colour(fLevel, fLevel, fLevel);
                                       }),
                                  32, true)});
    xFiles.push_back({PathOf("\\specialfx\\splash.bmp"), RC::MakeBMP(Draw(32, 32,
                                                                          [](u32 x, u32 y) {
                                                                              const f32 fR = Radius(x, y, 32);
                                                                              const f32 fRing = std::max(0.0f, 1.0f - std::fabs(fR - 0.7f) * 5.0f);
                                                                              return Colour(1, 1, 1, fRing);
                                                                          }),
                                                                     32)});
    xFiles.push_back({PathOf("\\specialfx\\corona.bmp"), RC::MakeBMP(Draw(64, 64,
                                                                          [](u32 x, u32 y) {
                                                                              const f32 fGlow = std::pow(std::max(0.0f, 1.0f - Radius(x, y, 64)), 2.0f);
                                                                              return Colour(fGlow, fGlow, fGlow * 0.9f, fGlow);
                                                                          }),
                                                                     32)});
    xFiles.push_back({PathOf("\\graphicnovel\\shadow2.bmp"), RC::MakeBMP(Draw(64, 64,
                                                                              [](u32 x, u32 y) {
                                                                                  const f32 fDark = std::max(0.0f, 1.0f - Radius(x, y, 64));
                                                                                  return Colour(1.0f - fDark, 1.0f - fDark, 1.0f - fDark, fDark);
                                                                              }),
                                                                         32)});
    xFiles.push_back({PathOf("\\specialfx\\heathaze.bmp"), RC::MakeBMP(Draw(64, 64,
                                                                            [](u32 x, u32 y) {
                                                                                const f32 fWave = 0.5f + 0.2f * std::sin(static_cast<f32>(x + 2 * y) * 0.3f);
                                                                                return Colour(fWave, 1.0f - fWave, 0.5f);
                                                                            }),
                                                                       24)});
    return xFiles;
}
