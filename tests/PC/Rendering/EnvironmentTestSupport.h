#pragma once
// Test support for the environment renderers: a small level written with the content writer and loaded through
// the chunk loader as the game loads it: two modules (EMOD, MLIN), their textures as image files under
// "graphics" in a scratch data folder (TEXT, TXFL), materials (MTRL) and the geometry of either renderer (RSCF),
// one mesh per module.
//
// Module 0 holds a room seen from inside: a floor, a back wall blending two textures by the vertex alpha, a
// cut-out grille, a pool of flowing water, an additive glow panel and a reflective, self-lit pillar face (the wall
// and the pillar have specular maps; the pillar two, with one texture). Module 1,
// beyond the back wall, holds a red floor that a camera in module 0 must not draw.

#include "Independent/Core/Tevra_Types.h"
#include "Support/PictureCompare.h"
#include "Support/CollisionTestSupport.h"
#include "Support/TempCurrentDirectory.h"
#include "tools/ContentWriter/Tevra_PCResourceChunks.h"
#include "tools/ContentWriter/Tevra_RenderContent.h"

#include <string>
#include <vector>

namespace EnvironmentFixture
{
// Local material numbers of the fixture.
enum eMaterial : s32
{
    MATERIAL_FLOOR,
    MATERIAL_WALL,
    MATERIAL_GRILLE,
    MATERIAL_WATER,
    MATERIAL_GLOW,
    MATERIAL_PILLAR,
    MATERIAL_FAR_FLOOR,
    NUM_MATERIALS,
};

// The strips in file order: one per surface, each a strip of two triangles.
struct Surface
{
    s32 iModule;
    eMaterial eMaterialNumber;
};
const std::vector<Surface>& Surfaces();

Tevra_PCResourceChunks::Environment MakeGeometry();
std::vector<Tevra_RenderContent::MaterialRecord> MakeMaterials();

// The camera inside module 0 at the front, looking along +z and a little down.
void PlaceCamera();
// The camera 2 m in front of the reflective pillar, looking straight at it.
void PlaceCameraBeforePillar();
// Blue less red, averaged over the middle fifth of a picture's columns between two heights (fractions from the
// top): high where the sphere map's sky shows, low where its ground does.
int SkyOverGround(const Picture& rxPicture, f32 fTop, f32 fBottom);
} // namespace EnvironmentFixture

class EnvironmentTest : public CollisionTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the image files and loads the level; the geometry goes to the high-end store when bHighEnd, else to
    // the standard one. A plain mirror pillar is reflective only: neither self-lit nor specular.
    bool LoadFixture(bool bHighEnd, bool bPlainMirrorPillar = false);

    TempCurrentDirectory m_xData;
};
