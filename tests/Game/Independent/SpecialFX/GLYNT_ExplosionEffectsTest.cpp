// What a client shows of an explosion through the particle system: the type's effect facing the given way, the
// bursts on the level's surfaces around it, and the demo level's effects for every template the explosions and
// the projectiles' trails and a damaged vehicle's smoke name.

#include "Game/Independent/SpecialFX/GameFXTestSupport.h"

#include "Game/Independent/Damage/GLYNT_ExplosionType.h"
#include "Game/Independent/Damage/GLYNT_Explosion_System.h"
#include "Game/Independent/Vehicle/WheeledVehicle/GLYNT_ClientEntity_WheeledVehicle.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Entity_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "tools/ContentWriter/Tevra_ContentDescription.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace
{

constexpr u32 SURFACE_SET_0[3] = {0xF7D2B977u, 0xF7D2B971u, 0xF7D2B970u};
constexpr u32 SURFACE_SET_1[3] = {0x4DA74C3Cu, 0x4DA74C36u, 0x4DA74C35u};
constexpr u32 TRAILS[2] = {0x6A533C30u, 0xFFA8E155u};

class GLYNT_ExplosionEffectsTest : public GameFXTest
{
protected:
    static u32 CountSurfaceBursts(const u32 (&auTemplates)[3])
    {
        u32 uCount = 0;
        for (u32 uTemplate : auTemplates)
            uCount += CountEffects(uTemplate);
        return uCount;
    }
};
} // namespace

TEST_F(GLYNT_ExplosionEffectsTest, TheTypesEffectFacesTheGivenWayAndSurfacesAroundBurst)
{
    ASSERT_TRUE(LoadEffect(0x11D1CA29u));
    for (u32 uTemplate : SURFACE_SET_0)
        ASSERT_TRUE(LoadEffect(uTemplate));
    for (u32 uTemplate : SURFACE_SET_1)
        ASSERT_TRUE(LoadEffect(uTemplate));
    LoadWalledLevel();

    // A frag grenade on the floor in front of the wall: its effect, and dust (set 0) on the floor and the wall.
    const u32 uEffect = GLYNT_Explosion_System::PlayExplosionEffects(Tevra_Vector_3(0.0f, 0.0f, 4.0f),
                                                                     Tevra_Vector_3(0.0f, 0.0f, -2.0f), 1);
    ASSERT_NE(uEffect, 0u);
    const Tevra_PFX_Entity_Effect* pxEffect = Tevra_PFX_System::GetEntityEffect(uEffect);
    ASSERT_TRUE(pxEffect);
    EXPECT_EQ(pxEffect->GetTemplate(), Tevra_PFX_System::GetEffectTemplate(0x11D1CA29u));
    const Tevra_Matrix* pxOrientation = pxEffect->GetOrientation();
    EXPECT_NEAR(pxOrientation->Get(2, 2), -1.0f, 1e-5f);
    const u32 uBursts = CountSurfaceBursts(SURFACE_SET_0);
    EXPECT_GT(uBursts, 0u);
    EXPECT_LE(uBursts, 15u + 15u + 12u);
    EXPECT_EQ(CountSurfaceBursts(SURFACE_SET_1), 0u);

    // Type 17 burns its surfaces (set 1) and has no effect template loaded here: it answers 0 and still bursts.
    EXPECT_EQ(GLYNT_Explosion_System::PlayExplosionEffects(Tevra_Vector_3(0.0f, 0.0f, 4.0f),
                                                           Tevra_Vector_3(0.0f, -1.0f, 0.0f), 17),
              0u);
    EXPECT_GT(CountSurfaceBursts(SURFACE_SET_1), 0u);

    // Types without surface effects (the flash grenade) leave the surfaces alone, far blasts find no triangles.
    const u32 uBefore = CountSurfaceBursts(SURFACE_SET_0) + CountSurfaceBursts(SURFACE_SET_1);
    GLYNT_Explosion_System::PlayExplosionEffects(Tevra_Vector_3(0.0f, 0.0f, 4.0f), Tevra_Vector_3(0.0f, -1.0f, 0.0f),
                                                 GLYNT_EXPLOSION_FLASH_GRENADE);
    GLYNT_Explosion_System::PlayExplosionEffects(Tevra_Vector_3(0.0f, -200.0f, 0.0f),
                                                 Tevra_Vector_3(0.0f, -1.0f, 0.0f), 1);
    EXPECT_EQ(CountSurfaceBursts(SURFACE_SET_0) + CountSurfaceBursts(SURFACE_SET_1), uBefore);
}

TEST_F(GLYNT_ExplosionEffectsTest, TheDemoLevelHasEveryEffectTheExplosionsName)
{
    // The particle blocks the levels share, loaded as the game loads them.
    const char* pcSource = std::getenv("GLYNT_SOURCE_DIR");
    ASSERT_TRUE(pcSource);
    std::ifstream xInput(std::string(pcSource) + "/content/Environments/Effects.inc");
    std::string xLine;
    std::stringstream xBlocks;
    bool bInBlock = false;
    while (std::getline(xInput, xLine))
    {
        if (!bInBlock && (xLine.rfind("particle ", 0) == 0 || xLine.rfind("source ", 0) == 0 ||
                          xLine.rfind("effect ", 0) == 0))
            bInBlock = true;
        if (bInBlock)
            xBlocks << xLine << "\n";
        if (bInBlock && xLine == "end")
            bInBlock = false;
    }
    Tevra_ContentDescription xDescription;
    ASSERT_TRUE(xDescription.Build(xBlocks.str())) << xDescription.xError;
    ASSERT_TRUE(Load(xDescription.xWriter));

    std::set<u32> xNamed(std::begin(SURFACE_SET_0), std::end(SURFACE_SET_0));
    xNamed.insert(std::begin(SURFACE_SET_1), std::end(SURFACE_SET_1));
    xNamed.insert(std::begin(TRAILS), std::end(TRAILS));
    for (u32 uType = 1; uType < GLYNT_NUM_EXPLOSION_TYPES; ++uType)
        xNamed.insert(GLYNT_GetExplosionType(uType).m_uEffect);
    // The smoke of a damaged wheeled vehicle.
    for (u32 uDamageState = 1; uDamageState <= 3; ++uDamageState)
        xNamed.insert(GLYNT_ClientEntity_WheeledVehicle::GetDamageEffectTemplate(uDamageState));
    for (u32 uHash : xNamed)
    {
        ASSERT_TRUE(Tevra_PFX_System::HasEffectTemplate(uHash)) << std::hex << uHash;
        u32 uEffect = Tevra_PFX_Entity_Effect::CreateEffect(Tevra_Vector_3(0.0f, -1.0f, 3.0f),
                                                            Tevra_Vector_3(0.0f, -1.0f, 0.0f), uHash, nullptr, 15);
        EXPECT_NE(uEffect, 0u) << std::hex << uHash << ": made dead";
        Tevra_PFX_System::DestroyEffect(uEffect);
    }
}
