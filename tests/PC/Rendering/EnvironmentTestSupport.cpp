/*
 * Builds a small two-module level for rendering tests and loads it through the engine's own chunk
 * loader. Surfaces, quads, materials and textures are parallel tables tied together by position: a
 * surface picks its quad by index and its material by number, and a material picks textures by
 * their place in the level's list. LoadFixture writes the texture files, puts collision, materials
 * and geometry into one chunk stream, loads it and then loads the textures. The camera helpers
 * give fixed views of the result, and SkyOverGround reduces a picture to one number that tells a
 * reflected sky from reflected ground.
 */
#include "EnvironmentTestSupport.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "PC/ChunkSystem/Tevra_Chunk_ResourceFile_PC.h"
#include "PC/Rendering/Tevra_EnvironmentGeometry.h"
#include "tools/ContentWriter/Tevra_RenderChunks.h"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace RC = Tevra_RenderContent;
namespace PR = Tevra_PCResourceChunks;

namespace
{
constexpr u32 TEXTURE_ALPHA_FLAG = 0x8;

// The stored form of a texture coordinate.
s16 Coordinate(f32 fValue)
{
    // Inverts value = stored * 0.000305180438 - 0.000152587891. For 1.0 this gives about 3277.25,
    // stored as 3277. An s16 covers coordinates from about -10 to 10, so larger repeats do not
    // fit.
    return static_cast<s16>(std::lround((fValue + 0.000152587891f) / 0.000305180438f));
}

u32 PackNormal(f32 fX, f32 fY, f32 fZ)
{
    // Maps -1 to 0, 0 to 128 and 1 to 255. The normal (0, -1, 0) therefore packs to 0xFF800080.
    const auto Byte = [](f32 f) { return static_cast<u32>(std::lround((f * 0.5f + 0.5f) * 255.0f)); };
    return 0xFF000000u | Byte(fX) << 16 | Byte(fY) << 8 | Byte(fZ);
}

// A quad from four corners (a, b along the first edge, c, d along the opposite one) as a strip of four vertices.
// Level faces wind counter-clockwise as seen from their front: the first edge is the lower (or nearer) one.
void AddQuad(PR::EnvironmentBuffer& rxBuffer, const Tevra_Vector_3 axCorners[4], const u32 auColours[4],
             u32 uNormal, f32 fRepeat)
{
    // Corner order a, b, c, d gives the coordinates (0, 0), (r, 0), (0, r) and (r, r), so the
    // texture runs along the first edge in U and across to the opposite edge in V.
    const f32 afU[4] = {0.0f, fRepeat, 0.0f, fRepeat};
    const f32 afV[4] = {0.0f, 0.0f, fRepeat, fRepeat};
    for (u32 u = 0; u < 4; ++u)
    {
        PR::EnvironmentVertex xVertex;
        xVertex.afPosition[0] = axCorners[u].x;
        xVertex.afPosition[1] = axCorners[u].y;
        xVertex.afPosition[2] = axCorners[u].z;
        xVertex.uNormal = uNormal;
        xVertex.uColour = auColours[u];
        xVertex.aiTexture0[0] = Coordinate(afU[u]);
        xVertex.aiTexture0[1] = Coordinate(afV[u]);
        // The second set runs at half the rate, so a texture on it appears twice as large.
        xVertex.aiTexture1[0] = Coordinate(afU[u] * 0.5f);
        xVertex.aiTexture1[1] = Coordinate(afV[u] * 0.5f);
        xVertex.uTangent = PackNormal(1.0f, 0.0f, 0.0f);
        // The index is taken before the vertex is added, so it names the vertex about to be
        // stored. It counts from the start of the whole buffer, and being 16 bits wide it limits a
        // buffer to 65536 vertices.
        rxBuffer.xIndices.push_back(static_cast<u16>(rxBuffer.xVertices.size()));
        rxBuffer.xVertices.push_back(xVertex);
    }
}

// The cell at the top left gets uB. A cell as large as the image leaves a single cell, which is
// how the plain textures are made.
RC::Image Checker(u32 uSize, u32 uCell, u32 uA, u32 uB)
{
    RC::Image xImage{uSize, uSize, std::vector<u32>(uSize * uSize)};
    for (u32 uY = 0; uY < uSize; ++uY)
        for (u32 uX = 0; uX < uSize; ++uX)
            xImage.xTexels[uY * uSize + uX] = ((uX / uCell + uY / uCell) % 2) ? uA : uB;
    return xImage;
}

// Bars whose alpha is cut: solid bars with clear gaps.
RC::Image Grille()
{
    // In each 8 by 8 block three columns and two rows are solid, leaving 5 * 6 = 30 of 64 texels
    // clear.
    RC::Image xImage{16, 16, std::vector<u32>(256)};
    for (u32 uY = 0; uY < 16; ++uY)
        for (u32 uX = 0; uX < 16; ++uX)
            xImage.xTexels[uY * 16 + uX] = (uX % 8 < 3 || uY % 8 < 2) ? 0xFFB0B0B8u : 0x00000000u;
    return xImage;
}

// Keeps one colour over the whole image and lets alpha alone fall off from the middle.
RC::Image Soft(u32 uColour)
{
    RC::Image xImage{16, 16, std::vector<u32>(256)};
    for (u32 uY = 0; uY < 16; ++uY)
        for (u32 uX = 0; uX < 16; ++uX)
        {
            // The centre lies between texels 7 and 8. The nearest texels are about 0.088 away,
            // giving an alpha of 232, so 255 is not reached; the corners are 1.33 away and are
            // held at zero by fmax.
            const f32 fDX = (static_cast<f32>(uX) - 7.5f) / 8.0f;
            const f32 fDY = (static_cast<f32>(uY) - 7.5f) / 8.0f;
            const f32 fLevel = std::fmax(0.0f, 1.0f - std::sqrt(fDX * fDX + fDY * fDY));
            const u32 uAlpha = static_cast<u32>(255.0f * fLevel);
            xImage.xTexels[uY * 16 + uX] = uAlpha << 24 | (uColour & 0x00FFFFFFu);
        }
    return xImage;
}

// One file to write and, where pcName is set, one entry in the level's texture list. A null name
// means that the file is written but the level does not refer to it.
struct TextureFile
{
    const char* pcName; // as the level names it
    const char* pcFile; // below the data folder
    RC::Image xImage;
    u32 uFlags;
};

// The order is part of the contract: MakeMaterials refers to these textures by position, from 0
// for the floor to 6 for the metal. A new texture belongs at the end, or the numbers there have to
// change. The metal has an alpha of 0x80 throughout but does not carry the alpha flag.
std::vector<TextureFile> LevelTextures()
{
    return {
        {"\\floor.tga", "graphics/floor.tga", Checker(16, 4, 0xFFC8B898u, 0xFF787060u), 0},
        {"\\bricks.tga", "graphics/bricks.tga", Checker(16, 8, 0xFFA05030u, 0xFF603020u), 0},
        {"\\plaster.tga", "graphics/plaster.tga", Checker(16, 16, 0xFFE0E0D0u, 0xFFE0E0D0u), 0},
        {"\\grille.tga", "graphics/grille.tga", Grille(), TEXTURE_ALPHA_FLAG},
        {"\\water.tga", "graphics/water.tga", Checker(16, 2, 0xFF3070C0u, 0xFF2050A0u), 0},
        {"\\glow.tga", "graphics/glow.tga", Soft(0xFFFFC040u), TEXTURE_ALPHA_FLAG},
        {"\\metal.tga", "graphics/metal.tga", Checker(16, 16, 0x80909090u, 0x80909090u), 0},
    };
}

// A light's falloff: grey from white at the middle to black at the rim, opaque.
RC::Image Falloff()
{
    RC::Image xImage{16, 16, std::vector<u32>(256)};
    for (u32 uY = 0; uY < 16; ++uY)
        for (u32 uX = 0; uX < 16; ++uX)
        {
            const f32 fDX = (static_cast<f32>(uX) - 7.5f) / 8.0f;
            const f32 fDY = (static_cast<f32>(uY) - 7.5f) / 8.0f;
            const f32 fLevel = std::fmax(0.0f, 1.0f - std::sqrt(fDX * fDX + fDY * fDY));
            const u32 uLevel = static_cast<u32>(255.0f * fLevel);
            xImage.xTexels[uY * 16 + uX] = 0xFF000000u | uLevel << 16 | uLevel << 8 | uLevel;
        }
    return xImage;
}

// The textures the renderers ask for themselves.
std::vector<TextureFile> RendererTextures()
{
    RC::Image xWhite{4, 4, std::vector<u32>(16, 0xFFFFFFFFu)};
    // The sphere map: sky blue in its upper half, brown ground in its lower half.
    RC::Image xSky{16, 16, std::vector<u32>(256)};
    // Texels are stored row by row, so the first 128 of 256 are the upper eight rows.
    for (u32 u = 0; u < 256; ++u)
        xSky.xTexels[u] = u < 128 ? 0xFF80A0E0u : 0xFF604020u;
    // The null names keep these files out of the level's list, so they do not shift the texture
    // numbers used by the materials.
    return {
        {nullptr, "graphics/graphicnovel/expattenuation.dds", Falloff(), 0},
        {nullptr, "graphics/graphicnovel/detail.dds", xWhite, 0},
        {nullptr, "graphics/specialfx/splash.dds", xWhite, 0},
        {nullptr, "graphics/specialfx/spheremap1.dds", xSky, 0},
    };
}
} // namespace

// The order must match axQuads in MakeGeometry, which is indexed in step with this list. Surfaces
// of one module have to stay together, because a mesh describes its strips as a first strip and a
// count.
const std::vector<EnvironmentFixture::Surface>& EnvironmentFixture::Surfaces()
{
    static const std::vector<Surface> s_xSurfaces = {
        {0, MATERIAL_FLOOR}, {0, MATERIAL_WALL},   {0, MATERIAL_GRILLE},   {0, MATERIAL_WATER},
        {0, MATERIAL_GLOW},  {0, MATERIAL_PILLAR}, {1, MATERIAL_FAR_FLOOR},
    };
    return s_xSurfaces;
}

// ---------------------------------------------------------------------------------------------------------------
// The room: x 0..10, z 0..10, the floor at y = 2 (y runs down), the back wall at z = 9.5.
// ---------------------------------------------------------------------------------------------------------------
PR::Environment EnvironmentFixture::MakeGeometry()
{
    using V = Tevra_Vector_3;
    PR::Environment xEnvironment;
    // One buffer for each module, so vertex and index positions start again at zero for the far
    // floor.
    xEnvironment.xBuffers.resize(2);
    const u32 uUp = PackNormal(0.0f, -1.0f, 0.0f);
    const u32 uBack = PackNormal(0.0f, 0.0f, -1.0f);
    const u32 auLit[4] = {0xFFC0C0C0u, 0xFFFFFFFFu, 0xFF808080u, 0xFFA0A0A0u};
    const u32 auWall[4] = {0xFFB0B0B0u, 0xFFC0C0C0u, 0x00E0E0E0u, 0x00FFFFFFu}; // alpha: plaster at the top
    const u32 auWhite[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};

    struct Quad
    {
        V axCorners[4];
        const u32* puColours;
        u32 uNormal;
        f32 fRepeat;
    };
    const Quad axQuads[] = {
        {{V(0, 2, 0), V(10, 2, 0), V(0, 2, 10), V(10, 2, 10)}, auLit, uUp, 4.0f},                 // floor
        {{V(0, 2, 9.5f), V(10, 2, 9.5f), V(0, -3, 9.5f), V(10, -3, 9.5f)}, auWall, uBack, 2.0f}, // wall
        {{V(1, 2, 7), V(4, 2, 7), V(1, -1, 7), V(4, -1, 7)}, auWhite, uBack, 1.5f},                // grille
        {{V(5, 1.9f, 3), V(9, 1.9f, 3), V(5, 1.9f, 7), V(9, 1.9f, 7)}, auWhite, uUp, 2.0f},        // water
        {{V(6, 0.5f, 9.4f), V(9, 0.5f, 9.4f), V(6, -2.5f, 9.4f), V(9, -2.5f, 9.4f)}, auWhite, uBack, 1.0f}, // glow
        {{V(0.5f, 2, 4), V(0.5f, 2, 6), V(0.5f, -3, 4), V(0.5f, -3, 6)}, auLit, PackNormal(1, 0, 0), 1.0f}, // pillar
        {{V(10, 2, 0), V(20, 2, 0), V(10, 2, 10), V(20, 2, 10)}, auLit, uUp, 1.0f},               // far floor
    };
    const std::vector<Surface>& rxSurfaces = Surfaces();
    // Both meshes start with a strip count of zero, which the loop below uses to recognise the
    // first strip of a module.
    xEnvironment.xMeshes = {{0, 0, 0}, {0, 0, 1}};
    for (u32 u = 0; u < rxSurfaces.size(); ++u)
    {
        const u32 uModule = static_cast<u32>(rxSurfaces[u].iModule);
        PR::EnvironmentBuffer& rxBuffer = xEnvironment.xBuffers[uModule];
        // Both positions are read before AddQuad grows the buffer. With four vertices and four
        // indices to a quad, the wall starts at 4 and the pillar at 20, while the far floor starts
        // at 0 in its own buffer.
        const u32 uFirstIndex = static_cast<u32>(rxBuffer.xIndices.size());
        const u32 uFirstVertex = static_cast<u32>(rxBuffer.xVertices.size());
        AddQuad(rxBuffer, axQuads[u].axCorners, axQuads[u].puColours, axQuads[u].uNormal, axQuads[u].fRepeat);
        xEnvironment.xStrips.push_back({2, uFirstIndex, rxSurfaces[u].eMaterialNumber, uFirstVertex, 4});
        PR::EnvironmentMesh& rxMesh = xEnvironment.xMeshes[uModule];
        // Strips are numbered across both modules in surface order. Module 0 gets first strip 0
        // and a count of 6, module 1 gets first strip 6 and a count of 1.
        if (rxMesh.uNumberOfStrips == 0)
            rxMesh.uFirstStrip = u;
        ++rxMesh.uNumberOfStrips;
    }
    return xEnvironment;
}

std::vector<RC::MaterialRecord> EnvironmentFixture::MakeMaterials()
{
    using MS = Tevra_Material_System;
    // Fields not assigned below keep the defaults of MaterialRecord. Texture numbers are positions
    // in LevelTextures.
    std::vector<RC::MaterialRecord> xMaterials(NUM_MATERIALS);
    xMaterials[MATERIAL_FLOOR].aiTexture[0] = 0;
    // The wall carries two textures, bricks and plaster, and its vertex alpha in MakeGeometry runs
    // from 0xFF at the foot to 0 at the top to blend between them.
    xMaterials[MATERIAL_WALL].aiTexture[0] = 1;
    xMaterials[MATERIAL_WALL].aiTexture[1] = 2;
    xMaterials[MATERIAL_WALL].aiSpecularMap[0] = 2;
    xMaterials[MATERIAL_WALL].uFlags = MS::FLAG_BIT15;
    xMaterials[MATERIAL_GRILLE].aiTexture[0] = 3;
    xMaterials[MATERIAL_GRILLE].uFlags = MS::FLAG_ALPHA;
    xMaterials[MATERIAL_WATER].aiTexture[0] = 4;
    xMaterials[MATERIAL_WATER].uFlags = MS::FLAG_FLOWING_WATER;
    xMaterials[MATERIAL_GLOW].aiTexture[0] = 5;
    xMaterials[MATERIAL_GLOW].uFlags = MS::FLAG_ADDITIVE;
    xMaterials[MATERIAL_PILLAR].aiTexture[0] = 6;
    // Two specular maps but only one texture to carry them.
    xMaterials[MATERIAL_PILLAR].aiSpecularMap[0] = 2;
    xMaterials[MATERIAL_PILLAR].aiSpecularMap[1] = 0;
    xMaterials[MATERIAL_PILLAR].uFlags = MS::FLAG_REFLECTIVE | MS::FLAG_SELF_ILLUMINATED | MS::FLAG_BIT16;
    xMaterials[MATERIAL_FAR_FLOOR].aiTexture[0] = 0;
    return xMaterials;
}

void EnvironmentFixture::PlaceCamera()
{
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::ResetCurrentCamera();
    // With y running down and the floor at 2, the camera is 2.5 above the floor, near the front
    // edge of the room and midway across it.
    Tevra_Camera::SetPosition(Tevra_Vector_3(5.0f, -0.5f, 0.5f));
    // Radians, tilting the view down by about 14 degrees. Over the 9 units to the back wall the
    // centre of the view drops by about 2.3, so it meets the wall at y = 1.8, just above the
    // floor.
    const f32 fPitch = 0.25f;
    const f32 fC = std::cos(fPitch);
    const f32 fS = std::sin(fPitch);
    // Columns: right, up (world y down), forward.
    Tevra_Camera::SetOrientation(Tevra_Matrix(1.0f, 0.0f, 0.0f, 0.0f, fC, fS, 0.0f, -fS, fC));
    // Comes after the new position is set, so that the module is looked up for where the camera
    // now stands.
    Tevra_Module_System::UpdateModuleIndex(nullptr, nullptr);
}

void EnvironmentFixture::PlaceCameraBeforePillar()
{
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::ResetCurrentCamera();
    // The pillar face is at x = 0.5 and spans z from 4 to 6, so this point is two units in front
    // of it and level with its middle.
    Tevra_Camera::SetPosition(Tevra_Vector_3(2.5f, -0.5f, 5.0f));
    // Looking along -x: right +z, up (world y down), forward -x.
    Tevra_Camera::SetOrientation(Tevra_Matrix(0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f));
    Tevra_Module_System::UpdateModuleIndex(nullptr, nullptr);
}

// Averages blue minus red over the middle fifth of the columns, between two heights given as
// fractions of the picture. The sky colour 80A0E0 gives 224 - 128 = 96 and the ground colour
// 604020 gives 32 - 96 = -64, so the sign tells them apart even when the reflection is tinted a
// little. An empty band gives 0.
int EnvironmentFixture::SkyOverGround(const Picture& rxPicture, f32 fTop, f32 fBottom)
{
    long lSum = 0;
    long lCount = 0;
    // The end row is exclusive, so two bands that share a fraction do not count a row twice. In a
    // picture 100 pixels wide the columns run from 40 to 59.
    const unsigned uFirstRow = static_cast<unsigned>(fTop * static_cast<f32>(rxPicture.uHeight));
    const unsigned uEndRow = static_cast<unsigned>(fBottom * static_cast<f32>(rxPicture.uHeight));
    for (unsigned uY = uFirstRow; uY < uEndRow; ++uY)
        for (unsigned uX = rxPicture.uWidth * 2 / 5; uX < rxPicture.uWidth * 3 / 5; ++uX)
        {
            const unsigned char* pucPixel = &rxPicture.xRGBA[(uY * rxPicture.uWidth + uX) * 4];
            lSum += static_cast<long>(pucPixel[2]) - static_cast<long>(pucPixel[0]);
            ++lCount;
        }
    return lCount ? static_cast<int>(lSum / lCount) : 0;
}

// ---------------------------------------------------------------------------------------------------------------
// The fixture
// ---------------------------------------------------------------------------------------------------------------
void EnvironmentTest::SetUp()
{
    // The base fixture comes up first and goes down last, as the systems started here are built on
    // top of it.
    CollisionTest::SetUp();
    Tevra_Camera::ResetTable();
    Tevra_Material_System::Initialise();
    Tevra_TextureManagement::Initialise();
    Tevra_Chunk_ResourceFile_PC::Initialise();
    Tevra_Module_System::SetModuleLinking(true);
}

void EnvironmentTest::TearDown()
{
    // The level data is freed while the systems are still running; these are then shut down in the
    // reverse of their starting order.
    Tevra_Chunk_ResourceFile_PC::FreeLevelData();
    Tevra_Chunk_ResourceFile_PC::Shutdown();
    Tevra_TextureManagement::Shutdown();
    Tevra_Material_System::Shutdown();
    // Undoes the renderer choice made in LoadFixture, which would otherwise carry over into the
    // next test.
    Tevra_Render::SetHighEndEnvironment(true);
    Tevra_Camera::ResetTable();
    CollisionTest::TearDown();
}

// Returns false if the chunks cannot be written or loaded. bHighEnd chooses the renderer, and
// bPlainMirrorPillar reduces the pillar to a bare reflection.
bool EnvironmentTest::LoadFixture(bool bHighEnd, bool bPlainMirrorPillar)
{
    // The two lists are filled together, so entry n of the flags belongs to entry n of the names.
    std::vector<std::string> xNames;
    std::vector<u32> xFlags;
    for (std::vector<TextureFile> xFiles : {LevelTextures(), RendererTextures()})
        for (const TextureFile& rxFile : xFiles)
        {
            const std::filesystem::path xPath = m_xData.Path() / rxFile.pcFile;
            std::filesystem::create_directories(xPath.parent_path());
            // The contents are DDS data for every file, including those whose name ends in .tga.
            const std::vector<u8> xBytes =
                RC::MakeDDS(rxFile.xImage);
            std::ofstream(xPath, std::ios::binary)
                .write(reinterpret_cast<const char*>(xBytes.data()), static_cast<std::streamsize>(xBytes.size()));
            if (rxFile.pcName)
            {
                xNames.push_back(rxFile.pcName);
                xFlags.push_back(rxFile.uFlags);
            }
        }

    Tevra_CollisionChunks::Environment xModules;
    xModules.xName = "Room";
    for (f32 fX : {0.0f, 10.0f})
    {
        Tevra_CollisionChunks::Module xModule;
        xModule.xName = "Room";
        // Both modules use the same box, and the offset of 10 places the second at x 10 to 20,
        // where the far floor lies. They meet at x = 10.
        xModule.xOffset = Tevra_Vector_3(fX, 0.0f, 0.0f);
        xModule.xMesh.AddBox(Tevra_BoundingBox(0.0f, 10.0f, -4.0f, 2.0f, 0.0f, 10.0f));
        xModules.xModules.push_back(xModule);
    }
    Tevra_ChunkWriter xChunks(false);
    if (!Tevra_CollisionChunks::WriteEnvironment(xChunks, xModules))
        return false;
    // One empty list for each of the two modules, so neither is linked to the other.
    Tevra_RenderChunks::WriteModuleLinks(xChunks, {{}, {}});
    RC::WriteTextureNames(xChunks, xNames);
    RC::WriteTextureFlags(xChunks, xFlags);
    std::vector<RC::MaterialRecord> xMaterials = EnvironmentFixture::MakeMaterials();
    if (bPlainMirrorPillar)
    {
        RC::MaterialRecord& rxPillar = xMaterials[EnvironmentFixture::MATERIAL_PILLAR];
        // Assigning the flags rather than adding to them drops self-illumination and FLAG_BIT16,
        // and -1 in both slots removes the specular maps. What remains is the reflection, without
        // other terms that would alter the colours SkyOverGround measures.
        rxPillar.uFlags = Tevra_Material_System::FLAG_REFLECTIVE;
        rxPillar.aiSpecularMap[0] = rxPillar.aiSpecularMap[1] = -1;
    }
    RC::WriteMaterials(xChunks, xMaterials);
    // Levels are exported in the high-end format; under the standard renderer each vertex is cut to its 28 bytes.
    Tevra_Render::SetHighEndEnvironment(bHighEnd);
    PR::WriteEnvironment(xChunks, EnvironmentFixture::MakeGeometry(), true);
    // The renderer choice has to be in place by now, since it decides the vertex format that the
    // loaded geometry ends up in.
    if (!LoadChunks(xChunks))
        return false;
    // Loading the chunks leaves textures pending. They are fetched here from the files written at
    // the top, so a test can draw as soon as this returns.
    Tevra_TextureManagement::LoadPendingTextures();
    return true;
}
