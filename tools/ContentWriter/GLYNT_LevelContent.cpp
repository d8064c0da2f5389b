#include "tools/ContentWriter/GLYNT_LevelContent.h"

#include "tools/ContentWriter/Tevra_TreeContent.h"

#include "Independent/SpecialFX/Tevra_Skybox.h"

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
                                                      "\\depot\\scorch.tga",   "\\depot\\canvas.tga",
                                                      "\\depot\\canvas_blue.tga", "\\depot\\canvas_red.tga"};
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
    if (xName == "\\depot\\canvas.tga" || xName == "\\depot\\canvas_blue.tga" || xName == "\\depot\\canvas_red.tga")
    {
        // Tent canvas, woven: khaki for a tent of no team, the teams' blue and red for theirs.
        const bool bBlue = xName == "\\depot\\canvas_blue.tga";
        const bool bRed = xName == "\\depot\\canvas_red.tga";
        return Draw(S, S, [bBlue, bRed](u32 x, u32 y) {
            const f32 fWeave = ((x / 2 + y / 2) % 2 == 0 ? 0.06f : -0.06f) + 0.04f * Grain(x, y, 13);
            if (bBlue)
                return Colour(0.15f + fWeave, 0.22f + fWeave, 0.7f + fWeave);
            if (bRed)
                return Colour(0.7f + fWeave, 0.15f + fWeave, 0.13f + fWeave);
            return Colour(0.55f + fWeave, 0.5f + fWeave, 0.33f + fWeave);
        });
    }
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

namespace
{
// Smooth value noise in 0..1 over a plane: four octaves of hashed lattice values, blended smoothly.
f32 CloudNoise(f32 fX, f32 fZ)
{
    f32 fSum = 0.0f;
    f32 fWeight = 0.5f;
    f32 fScale = 1.0f;
    for (u32 uOctave = 0; uOctave < 4; ++uOctave)
    {
        const f32 fU = fX * fScale;
        const f32 fV = fZ * fScale;
        const f32 fFloorU = std::floor(fU);
        const f32 fFloorV = std::floor(fV);
        const u32 uX = static_cast<u32>(static_cast<s32>(fFloorU) + 4096);
        const u32 uY = static_cast<u32>(static_cast<s32>(fFloorV) + 4096);
        auto Smooth = [](f32 f) { return f * f * (3.0f - 2.0f * f); };
        const f32 fA = Smooth(fU - fFloorU);
        const f32 fB = Smooth(fV - fFloorV);
        const f32 fTop = Grain(uX, uY, 20 + uOctave) * (1.0f - fA) + Grain(uX + 1, uY, 20 + uOctave) * fA;
        const f32 fBottom = Grain(uX, uY + 1, 20 + uOctave) * (1.0f - fA) + Grain(uX + 1, uY + 1, 20 + uOctave) * fA;
        fSum += fWeight * (fTop * (1.0f - fB) + fBottom * fB);
        fWeight *= 0.5f;
        fScale *= 2.0f;
    }
    return fSum / 0.9375f;
}
} // namespace

const std::vector<std::string>& GLYNT_LevelContent::SkyFaceNames()
{
    static const std::vector<std::string> s_xNames = {"\\sky\\depot_dn.tga", "\\sky\\depot_s.tga",
                                                      "\\sky\\depot_n.tga",  "\\sky\\depot_e.tga",
                                                      "\\sky\\depot_w.tga",  "\\sky\\depot_up.tga"};
    return s_xNames;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_LevelContent::MakeSkyFace
//   Each texel is coloured by the direction it shows from the cube's centre (through the cube's own corners and
//   texture coordinates), so the faces meet without a seam: a deep blue overhead paling to a hazy horizon, a
//   dimmer haze below it, clouds on a flat layer high above, and the sun's warm glow low in the east.
// ---------------------------------------------------------------------------------------------------------------
RC::Image GLYNT_LevelContent::MakeSkyFace(u32 uFace)
{
    constexpr u32 SIZE = 128;
    const u32* puCorners = Tevra_Skybox::FACE_CORNERS[uFace % Tevra_Skybox::NUM_FACES];
    return Draw(SIZE, SIZE, [puCorners](u32 x, u32 y) {
        const f32 fU = (static_cast<f32>(x) + 0.5f) / SIZE;
        const f32 fV = (static_cast<f32>(y) + 0.5f) / SIZE;
        // The corners' weights at (u, v): corner i sits at FACE_UV[i].
        f32 afDirection[3] = {0.0f, 0.0f, 0.0f};
        for (u32 uCorner = 0; uCorner < 4; ++uCorner)
        {
            const f32 fWU = Tevra_Skybox::FACE_UV[uCorner][0] > 0.5f ? fU : 1.0f - fU;
            const f32 fWV = Tevra_Skybox::FACE_UV[uCorner][1] > 0.5f ? fV : 1.0f - fV;
            for (u32 uAxis = 0; uAxis < 3; ++uAxis)
                afDirection[uAxis] += fWU * fWV * Tevra_Skybox::CORNERS[puCorners[uCorner]][uAxis];
        }
        const f32 fLength = std::sqrt(afDirection[0] * afDirection[0] + afDirection[1] * afDirection[1] +
                                      afDirection[2] * afDirection[2]);
        const f32 fDX = afDirection[0] / fLength;
        const f32 fUp = -afDirection[1] / fLength; // y points down
        const f32 fDZ = afDirection[2] / fLength;
        f32 fRed, fGreen, fBlue;
        if (fUp >= 0.0f)
        {
            // Haze at the horizon giving way to blue within about 30 degrees.
            const f32 fHaze = std::exp(-fUp * 5.0f);
            fRed = 0.18f + 0.6f * fHaze;
            fGreen = 0.38f + 0.46f * fHaze;
            fBlue = 0.78f + 0.14f * fHaze;
            // Clouds on a layer: where the view meets it, scaled so that they thin out towards the horizon.
            const f32 fReach = 1.0f / std::max(fUp, 0.08f);
            const f32 fCloud = CloudNoise(fDX * fReach * 1.5f + 7.0f, fDZ * fReach * 1.5f + 3.0f);
            const f32 fCover = std::clamp((fCloud - 0.52f) * 4.0f, 0.0f, 1.0f) * std::min(1.0f, fUp * 6.0f);
            fRed += (0.95f - fRed) * fCover;
            fGreen += (0.95f - fGreen) * fCover;
            fBlue += (0.97f - fBlue) * fCover;
        }
        else
        {
            // Below the horizon: the haze darkening to a grey blue.
            const f32 fDown = std::min(1.0f, -fUp * 3.0f);
            fRed = 0.78f - 0.3f * fDown;
            fGreen = 0.84f - 0.28f * fDown;
            fBlue = 0.92f - 0.24f * fDown;
        }
        // The sun's glow, low over the east.
        const f32 fSun = fDX * SUN_DIRECTION[0] + -fUp * SUN_DIRECTION[1] + fDZ * SUN_DIRECTION[2];
        const f32 fGlow = std::pow(std::max(0.0f, fSun), 64.0f) * 0.6f + (fSun > 0.9995f ? 1.0f : 0.0f);
        return Colour(fRed + fGlow, fGreen + fGlow * 0.9f, fBlue + fGlow * 0.6f);
    });
}

std::vector<GLYNT_HUDContent::File> GLYNT_LevelContent::MakeFiles()
{
    std::vector<GLYNT_HUDContent::File> xFiles;
    for (const std::string& rxName : SurfaceTextureNames())
        xFiles.push_back({PathOf(rxName), RC::MakeTGA(MakeSurface(rxName), 32)});
    xFiles.push_back({PathOf("\\specialfx\\partclfx.tga"), RC::MakeTGA(MakeParticleAtlas(), 32)});
    for (const std::string& rxName : Tevra_TreeContent::TextureNames())
        xFiles.push_back({PathOf(rxName), RC::MakeTGA(Tevra_TreeContent::MakeTexture(rxName), 32)});
    for (u32 uFace = 0; uFace < SkyFaceNames().size(); ++uFace)
        xFiles.push_back({PathOf(SkyFaceNames()[uFace]), RC::MakeTGA(MakeSkyFace(uFace), 32)});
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
                                                                                  // What a blob shadow takes off the ground under it.
                                                                                  const f32 fDark = std::max(0.0f, 1.0f - Radius(x, y, 64));
                                                                                  return Colour(fDark, fDark, fDark, fDark);
                                                                              }),
                                                                         32)});
    // The debug light volumes' soft cloud.
    xFiles.push_back({PathOf("\\tools\\fog.bmp"), RC::MakeBMP(Draw(32, 32,
                                                                    [](u32 x, u32 y) {
                                                                        const f32 fCloud = 0.6f + 0.4f * Grain(x, y, 5);
                                                                        return Colour(fCloud, fCloud, fCloud, 1.0f);
                                                                    }),
                                                               24)});
    xFiles.push_back({PathOf("\\specialfx\\heathaze.bmp"), RC::MakeBMP(Draw(64, 64,
                                                                            [](u32 x, u32 y) {
                                                                                const f32 fWave = 0.5f + 0.2f * std::sin(static_cast<f32>(x + 2 * y) * 0.3f);
                                                                                return Colour(fWave, 1.0f - fWave, 0.5f);
                                                                            }),
                                                                       24)});
    return xFiles;
}
