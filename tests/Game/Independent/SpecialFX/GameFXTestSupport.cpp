/*
 * Gives effect tests a small world whose requests can be inspected. SetUp installs Floor as the
 * level's line test and the Record functions as the material system's hooks, so whatever an effect
 * asks for ends up in two static lists that the tests read. The floor's material index is shared
 * by SetUp, which creates it, Floor, which reports it, and SetFloorType, which changes its type.
 * LoadEffect stores a template under a hash and CountEffects finds the live effects made from it.
 * LoadWalledLevel is optional and runs after SetUp; it raises the flag by which TearDown knows to
 * shut the level's systems down.
 */
#include "Game/Independent/SpecialFX/GameFXTestSupport.h"

#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"
#include "Game/Independent/SpecialFX/GLYNT_Material_System.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/World/Tevra_Environment_System.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Support/CollisionTestSupport.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Entity_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/Startup/Tevra_EngineLinks.h"

#include "PC/Rendering/Tevra_GL.h"

#include <cmath>
#include <string>

// Static because the hooks are plain functions with no fixture to reach; SetUp empties both lists,
// so nothing carries over from the test before.
std::vector<GameFXTest::Sound> GameFXTest::s_xSounds;
std::vector<GameFXTest::Decal> GameFXTest::s_xDecals;

namespace
{
s32 s_iFloorMaterial = -1;

// Meets the plane y = 0 from above, with +y down. From y = -1.7 with direction y 0.5 the distance
// is 1.7 / 0.5 = 3.4.
bool Floor(const Tevra_LOS_Query* pxQuery, Tevra_LOS_Result* pxResult)
{
    // Level and rising lines leave here, which also keeps the division below from dividing by
    // zero.
    if (pxQuery->m_xDirection.y <= 0.0f || pxQuery->m_xStart.y > 0.0f)
        return false;
    const f32 fDistance = -pxQuery->m_xStart.y / pxQuery->m_xDirection.y;
    // The result comes in with the nearest hit so far: an equal distance loses to it, while a hit
    // exactly at the maximum distance counts.
    if (fDistance >= pxResult->m_fDistance || fDistance > pxQuery->m_fMaxDistance)
        return false;
    pxResult->m_fDistance = fDistance;
    pxResult->m_bLevelHit = true;
    pxResult->m_xNormal = Tevra_Vector_3(0.0f, -1.0f, 0.0f);
    pxResult->m_uMaterial = static_cast<u16>(s_iFloorMaterial);
    return true;
}

bool RecordSound3D(s32 iSoundID, const Tevra_Vector_3& xPosition, f32 fOuter, f32 fInner, f32 fVolume, f32 fPitch)
{
    GameFXTest::s_xSounds.push_back({iSoundID, xPosition, fOuter, fInner, fVolume, fPitch, false});
    return true;
}

bool RecordSound2D(s32 iSoundID, f32 fVolume)
{
    // This hook gets no position, radii or pitch, so zeros and a pitch of 1 fill the record and
    // the last field marks it as 2D.
    GameFXTest::s_xSounds.push_back({iSoundID, {}, 0.0f, 0.0f, fVolume, 1.0f, true});
    return true;
}

// The unnamed f32 is dropped, so tests cannot check it.
void RecordDecal(const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xNormal, u32 uTemplate, f32, f32 fAngle)
{
    GameFXTest::s_xDecals.push_back({xPosition, xNormal, uTemplate, fAngle});
}
} // namespace

void GameFXTest::SetUp()
{
    PFXTest::SetUp();
    Tevra_Camera::SetNumberOfCameras(1);
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::SetPosition(Tevra_Vector_3(0.0f, -1.7f, 0.0f));
    Tevra_Camera::SetActive(true);
    Tevra_Material_System::Initialise();
    s_iFloorMaterial = Tevra_Material_System::CreateMaterial();
    Tevra_LOS::SetLevelTest(&Floor);
    GLYNT_GlobalParameters::ResetToDefaults();
    s_xSounds.clear();
    s_xDecals.clear();
    GLYNT_Material_System::Hooks xHooks;
    xHooks.pfnPlaySound3D = &RecordSound3D;
    xHooks.pfnPlaySound2D = &RecordSound2D;
    xHooks.pfnCreateDecal = &RecordDecal;
    GLYNT_Material_System::SetHooks(xHooks);
}

void GameFXTest::TearDown()
{
    // Shuts down in reverse of LoadWalledLevel, dynamics before modules, and removes each set of
    // links after its system's Shutdown, so they are still there while it runs.
    if (m_bLevel)
    {
        Tevra_Dynamics_System::Shutdown();
        Tevra_EngineLinks::RemoveDynamicsLinks();
        Tevra_Module_System::Shutdown();
        Tevra_EngineLinks::RemoveLevelLinks();
        Tevra_Environment_System::Shutdown();
        m_bLevel = false;
    }
    GLYNT_Material_System::SetHooks(GLYNT_Material_System::Hooks());
    GLYNT_GlobalParameters::ResetToDefaults();
    Tevra_LOS::SetLevelTest(nullptr);
    Tevra_Material_System::Shutdown();
    PFXTest::TearDown();
}

bool GameFXTest::LoadEffect(u32 uHash)
{
    // Names come from the hash, so several effects can be loaded in one test without sharing
    // templates: hash 7 gives effect7, effect7_p and effect7_s.
    const std::string xName = "effect" + std::to_string(uHash);
    Tevra_PFXChunks::ParticleTemplate xParticle;
    xParticle.xName = xName + "_p";
    xParticle.fLife = 0.5f;
    xParticle.xSize = Tevra_PFXChunks::Graph::Of({0.2f});
    Tevra_PFXChunks::SourceTemplate xSource;
    xSource.xName = xName + "_s";
    xSource.xParticleTemplate = xParticle.xName;
    xSource.fDuration = 1.0f;
    xSource.xReleaseRate = Tevra_PFXChunks::Graph::Of({20.0f});
    xSource.uMaxParticles = 16;
    Tevra_PFXChunks::EffectTemplate xEffect;
    xEffect.xName = xName;
    xEffect.fLifeTime = 1.0f;
    xEffect.xSources.emplace_back();
    xEffect.xSources.back().xSourceTemplate = xSource.xName;
    Tevra_ChunkWriter xWriter;
    Tevra_PFXChunks::WriteParticleTemplate(xWriter, xParticle);
    Tevra_PFXChunks::WriteSourceTemplate(xWriter, xSource);
    Tevra_PFXChunks::WriteEffectTemplate(xWriter, xEffect, TEVRA_CHUNK_FXET_VERSION, uHash);
    return Load(xWriter);
}

// Hits carry the material's index and not its type, so a change also applies to whoever looks the
// material up later. Needs the material made in SetUp.
void GameFXTest::SetFloorType(u32 uType)
{
    Tevra_Material_System::GetMaterial(s_iFloorMaterial)->m_uSurfaceType = uType;
}

void GameFXTest::LoadWalledLevel()
{
    Tevra_Module_System::Initialise();
    Tevra_EngineLinks::InstallLevelLinks();
    Tevra_Dynamics_System::Init();
    Tevra_EngineLinks::InstallDynamicsLinks();
    // Set before the assertions: if one fails and returns early, TearDown still shuts down the
    // systems started above.
    m_bLevel = true;
    Tevra_ChunkWriter xWriter;
    ASSERT_TRUE(Tevra_CollisionChunks::WriteEnvironment(
        xWriter, MakeLevel({Tevra_BoundingBox(-5.0f, 5.0f, -3.0f, 0.0f, 5.0f, 6.0f)})));
    ASSERT_TRUE(Load(xWriter));
    // Puts the plain floor back as the level's line test after the links and the load. Floor knows
    // nothing of the wall, which belongs to the collision level.
    Tevra_LOS::SetLevelTest(&Floor);
}

u32 GameFXTest::CountEffects(u32 uHash)
{
    u32 uCount = 0;
    for (u32 uIndex = 0; uIndex < Tevra_PFX_System::GetNumEffects(); ++uIndex)
    {
        Tevra_PFX_Effect* pxEffect = Tevra_PFX_System::GetEffectAtIndex(uIndex);
        // The kind is checked before the cast, which would be invalid for an effect that is not an
        // entity effect.
        if (pxEffect && pxEffect->IsEntityEffect() && pxEffect->GetState() != Tevra_PFX_Effect::STATE_DEAD &&
            static_cast<Tevra_PFX_Entity_Effect*>(pxEffect)->GetTemplate() == Tevra_PFX_System::GetEffectTemplate(uHash))
            ++uCount;
    }
    return uCount;
}
