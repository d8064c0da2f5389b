// A shot through the game's own wiring (GLYNT_GameLinks): the firing effects find the firer among the client
// actors and fire its weapon fire effect, draw its tracer with the game's beam templates, and the level hit makes
// impact particles and a flat bullet hole through the decal system. Drawn on the real OpenGL device (SDL's
// offscreen driver on llvmpipe) at 160 x 120 and compared with the reference picture. A local player's own shot
// goes to its first-person effect and hides its third-person flash and its tracer from its own view, and the
// player's inventory drives the first-person weapon view.

#include "Game/Independent/SpecialFX/GameFXTestSupport.h"

#include "Game/Independent/Startup/GLYNT_GameLinks.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Player/Control/GLYNT_LocalPlayer_Weapon.h"
#include "Game/Independent/Player/Control/GLYNT_PlayerInventory.h"
#include "Game/Independent/Entity/Actor/GLYNT_ClientEntity_Actor.h"
#include "Game/Independent/HUD/GLYNT_HUD_Weapon.h"
#include "Game/Independent/HUD/HUDTestSupport.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Info.h"
#include "Game/Independent/SpecialFX/GLYNT_Beam_Templates.h"
#include "Game/Independent/SpecialFX/GLYNT_Decal_System.h"
#include "Game/Independent/FiringEffects/GLYNT_Firing_Effects.h"
#include "Game/Independent/FiringEffects/GLYNT_Firing_World.h"
#include "Game/Independent/FiringEffects/GLYNT_FirstPerson_Weapon_Fire_Effect.h"
#include "Game/Independent/SpecialFX/GLYNT_Material_System.h"
#include "Game/Independent/SpecialFX/GLYNT_Weapon_Fire_Effect.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Independent/Rendering/Tevra_TiledTextureManagement.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/SpecialFX/Tevra_Beam.h"
#include "Independent/SpecialFX/Tevra_Beam_System.h"
#include "Independent/SpecialFX/Tevra_Decal_System.h"
#include "Independent/SpecialFX/Tevra_Platform_SFX.h"
#include "PC/Window/Tevra_SDL_Window.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_Render_States.h"
#include "Support/AssertCapture.h"
#include "Support/PictureCompare.h"
#include "Support/PictureDevice.h"
#include "Support/TempCurrentDirectory.h"
#include "tools/ContentWriter/GLYNT_EffectsContent.h"

#include <memory>

namespace
{
constexpr s32 SHOT_WIDTH = 320;
constexpr s32 SHOT_HEIGHT = 240;
constexpr s32 SHOT_ATLAS_INDEX = 0;
constexpr Tevra_Guid REMOTE_FIRER = 200000;
constexpr u32 SHOT_RIFLE = 1; // with tracers and a muzzle effect
Tevra_D3DHandle s_uShotAtlas = 0;

Tevra_D3DHandle ShotLookUp(s32 iIndex)
{
    return iIndex == SHOT_ATLAS_INDEX ? s_uShotAtlas : 0;
}

bool IgnoreShotMessage(Tevra_Message*)
{
    return true;
}

// The wall the shots hit: 2 m ahead of the camera, facing it.
Tevra_CollisionPolygon s_axShotWall[2];
u32 ShotWall(const Tevra_BoundingBox&, const Tevra_CollisionPolygon** ppxPolygons)
{
    *ppxPolygons = s_axShotWall;
    return 2;
}

// A client actor holding its gun at a fixed muzzle.
class TestFirer : public GLYNT_ClientEntity_Actor
{
public:
    static TestFirer* Make(Tevra_Guid uGuid, const Tevra_Vector_3& xMuzzle)
    {
        Tevra_Entity_System::SetPendingClientGuid(uGuid);
        TestFirer* pxFirer = new TestFirer(xMuzzle);
        Tevra_Entity_System::SetPendingClientGuid(TEVRA_GUID_UNREGISTERED);
        pxFirer->SetPosAndOri(xMuzzle + Tevra_Vector_3(0.0f, 1.5f, 0.0f), Tevra_Matrix());
        return pxFirer;
    }
    bool GetMuzzleTransform(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) override
    {
        rxPosition = m_xMuzzle;
        rxOrientation = Tevra_Matrix();
        return true;
    }
    void SetTemplateTransform(const Tevra_Vector_3*, const Tevra_Matrix*, u32) override {}
    s32 GetTeam() override { return 2; }
    void Render() override { RenderFireEffects(); }
    void NotifyAttack(s32 iWeaponType, bool, f32) override { m_iAttackedWith = iWeaponType; }

    s32 m_iAttackedWith = -1;

private:
    explicit TestFirer(const Tevra_Vector_3& xMuzzle) : m_xMuzzle(xMuzzle)
    {
        CreateFireEffects();
        SetHealthAt(1.0f, 0.0f);
    }
    Tevra_Vector_3 m_xMuzzle;
};

// The HUD of the local player, whose weapon view reads the player's weapon.
class PlayerHUDSource : public FakeHUDSource
{
public:
    explicit PlayerHUDSource(GLYNT_LocalPlayer_Weapon& rxWeapon) : m_rxWeapon(rxWeapon) {}
    GLYNT_HUD_Weapon_Source* GetWeaponSource() override { return m_rxWeapon.GetWeaponSource(); }

private:
    GLYNT_LocalPlayer_Weapon& m_rxWeapon;
};

GLYNT_StoredShots MakeShot(Tevra_Guid uFirer, const Tevra_Vector_3& xHit)
{
    GLYNT_StoredShots xRecord;
    xRecord.m_uWeaponType = SHOT_RIFLE;
    xRecord.m_uFirer = uFirer;
    xRecord.m_bPrimaryFire = true;
    GLYNT_ShotData& rxShot = xRecord.m_axShots[0];
    rxShot.m_xNormal = Tevra_Vector_3(0.0f, 0.0f, -1.0f);
    rxShot.m_xPosition = xHit;
    rxShot.m_uHitEntity = GLYNT_Firing_Effects::HIT_LEVEL;
    rxShot.m_iHitBoneID = 0; // material type 0
    return xRecord;
}

class GLYNT_Shot_WiringTest : public GameFXTest
{
protected:
    void SetUp() override
    {
        GameFXTest::SetUp();
        Tevra_ClassifiedList_System::Initialise();
        ASSERT_TRUE(Tevra_Network::Start(false, true, IgnoreShotMessage, IgnoreShotMessage, 1, 8, 1, nullptr));
        Tevra_Entity_System::Init();
        GLYNT_GameLinks::Install();
        GLYNT_Firing_Effects::Reset();
    }
    void TearDown() override
    {
        GLYNT_Firing_Effects::Reset();
        GLYNT_GameLinks::Remove();
        Tevra_Entity_System::Shutdown();
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_ClassifiedList_System::Shutdown();
        Tevra_Platform_PFX::SetTextureIndices(Tevra_Render_States::TEXTURE_NONE, Tevra_Render_States::TEXTURE_NONE);
        Tevra_Render_States::SetTextureLookup(nullptr);
        // The particles go before the device they were drawn on.
        GameFXTest::TearDown();
        if (!m_bDevice)
            return;
        if (s_uShotAtlas && Tevra_Direct3D::D3DDevice)
            Tevra_Direct3D::D3DDevice->ReleaseTexture(s_uShotAtlas);
        s_uShotAtlas = 0;
        Tevra_Direct3D::ReleaseDevice();
        Tevra_Windows::DestroyMainWindow();
        Tevra_VirtualScreen::Set(Tevra_VirtualScreen::DEFAULT_WIDTH, Tevra_VirtualScreen::DEFAULT_HEIGHT);
    }

    // The real device at the picture's size, with the particles' disc atlas.
    void StartDevice()
    {
        m_bDevice = true;
        Tevra_VirtualScreen::Set(SHOT_WIDTH, SHOT_HEIGHT);
        ASSERT_TRUE(Tevra_Windows::CreateMainWindow(false));
        ASSERT_TRUE(Tevra_Direct3D::CreateDevice()) << Tevra_Direct3D::GetCreateFailure();
        s_uShotAtlas = PictureDevice::MakeDiscAtlas();
        Tevra_Render_States::SetTextureLookup(&ShotLookUp);
        Tevra_Platform_PFX::SetTextureIndices(SHOT_ATLAS_INDEX, Tevra_Render_States::TEXTURE_NONE);
    }

    bool m_bDevice = false;
};
} // namespace

TEST_F(GLYNT_Shot_WiringTest, ARemoteShotShowsItsFlashTracerImpactAndHoleAsInTheReference)
{
    StartDevice();
    Tevra_TextureManagement::Initialise();
    Tevra_TiledTextureManagement::Initialise();
    {
        TempCurrentDirectory xFolder;
        ASSERT_TRUE(GLYNT_HUDContent::WriteFiles(xFolder.Path().string(), GLYNT_EffectsContent::MakeFiles()));
        Tevra_Beam_System::ProjectHooks xBeamHooks;
        GLYNT_Beam_Templates::FillHooks(xBeamHooks);
        Tevra_Beam_System::SetProjectHooks(xBeamHooks);
        Tevra_Beam_System::Initialise();
        Tevra_Decal_System::ProjectHooks xDecalHooks;
        GLYNT_Decal_System::FillHooks(xDecalHooks);
        Tevra_Decal_System::SetProjectHooks(xDecalHooks);
        Tevra_Decal_System::Initialise();
        const Tevra_Vector_3 xNormal(0.0f, 0.0f, -1.0f);
        s_axShotWall[0].SetWithNormal({-4.0f, -4.0f, 2.0f}, {4.0f, -4.0f, 2.0f}, {-4.0f, 2.0f, 2.0f}, xNormal);
        s_axShotWall[1].SetWithNormal({4.0f, -4.0f, 2.0f}, {4.0f, 2.0f, 2.0f}, {-4.0f, 2.0f, 2.0f}, xNormal);
        Tevra_Decal_System::SetPolygonSource(&ShotWall);

        const GLYNT_Weapon_Info* pxInfo = GLYNT_Weapon_Info::Get(SHOT_RIFLE);
        ASSERT_NE(pxInfo, nullptr);
        const u32 uMuzzleEffect = pxInfo->m_xVisualEffects.m_uThirdPersonMuzzleEffect;
        const u32 uImpactEffect = GLYNT_Material_System::GetHitRow(0).uEffectTemplate;
        ASSERT_TRUE(LoadEffect(uMuzzleEffect));
        ASSERT_TRUE(LoadEffect(uImpactEffect));

        // A rifleman off to the left fires across the view at the wall: three shots whose dust has settled by
        // the time of the fourth, which is caught in flight. The holes stay.
        AssertCapture xAsserts; // no sound system: the fire sounds are reported and dropped
        std::unique_ptr<TestFirer> pxFirer(TestFirer::Make(REMOTE_FIRER, Tevra_Vector_3(-0.55f, -1.5f, 1.0f)));
        const Tevra_Vector_3 axHoles[3] = {{0.1f, -1.9f, 2.0f}, {0.25f, -1.75f, 2.0f}, {0.05f, -1.6f, 2.0f}};
        for (const Tevra_Vector_3& rxHole : axHoles)
        {
            GLYNT_Firing_Effects::CreateShotEffects(MakeShot(REMOTE_FIRER, rxHole), 0, 1.0f, false);
            pxFirer->Update();
            Frames(45);
            pxFirer->Update();
            while (Tevra_Beam_System::GetNumBeams() > 0) // long faded: the beams' own update is not run here
                Tevra_Beam_System::DestroyBeam(Tevra_Beam_System::GetBeamAt(0)->m_uBeamID);
        }
        EXPECT_EQ(CountEffects(uImpactEffect), 0u) << "the earlier shots' dust has gone";

        GLYNT_Firing_Effects::CreateShotEffects(MakeShot(REMOTE_FIRER, Tevra_Vector_3(0.7f, -1.4f, 2.0f)), 0, 1.0f,
                                                false);
        EXPECT_EQ(pxFirer->m_iAttackedWith, static_cast<s32>(SHOT_RIFLE)) << "the firer hears of its attack";
        ASSERT_EQ(Tevra_Beam_System::GetNumBeams(), 1u) << "one tracer";
        EXPECT_EQ(Tevra_Beam_System::GetBeamAt(0)->m_uHiddenFromGuid, TEVRA_GUID_UNREGISTERED)
            << "another machine's tracer is seen by every view";
        EXPECT_EQ(CountEffects(uImpactEffect), 1u) << "dust where the bullet struck";
        EXPECT_EQ(CountEffects(uMuzzleEffect), 0u) << "the muzzle waits for its owner's update";
        pxFirer->Update();
        EXPECT_EQ(CountEffects(uMuzzleEffect), 1u) << "the firer's muzzle effect starts at its update";
        Frames(2);

        Tevra_Render::BeginFrame();
        Tevra_Direct3D::D3DDevice->Clear(true, true, true, 0xFF8C7C68, 1.0f, 0);
        Tevra_Decal_System::Render();
        Tevra_PFX_System::RenderEffects(Tevra_PFX_Effect::RENDER_GROUP_WORLD);
        Tevra_Beam_System::Render();
        const Picture xPicture = PictureCompare::ReadBackBuffer();
        Tevra_Render::EndFrame();
        EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "Game/Independent/SpecialFX/Pictures/shot.png"));

        pxFirer.reset();
    }
    Tevra_Decal_System::ResetLevel();
    Tevra_Decal_System::SetPolygonSource(nullptr);
    Tevra_Decal_System::SetProjectHooks({});
    Tevra_Beam_System::Shutdown();
    Tevra_Beam_System::SetProjectHooks({});
    Tevra_TiledTextureManagement::ReleaseAllTiles();
    Tevra_TextureManagement::Shutdown();
}

TEST_F(GLYNT_Shot_WiringTest, ALocalPlayersShotGoesToItsFirstPersonViewAndItsInventoryDrivesIt)
{
    auto pxController = std::make_unique<GLYNT_ControllerEntity>();
    const Tevra_Guid uPlayer = pxController->GetGuid();
    const u32 uPlayerIndex = static_cast<u32>(pxController->GetPlayerIndex());
    GLYNT_LocalPlayer_Weapon xWeapon(*pxController);
    PlayerHUDSource xSource(xWeapon);
    AssertCapture xAsserts; // the weapon view has no arm skins here, and there is no sound system
    auto pxHUD = std::make_unique<GLYNT_HUD>(&xSource);
    ASSERT_NE(pxHUD->GetWeapon(), nullptr);
    xWeapon.SetHUD(pxHUD.get());
    std::unique_ptr<TestFirer> pxHuman(TestFirer::Make(uPlayer, Tevra_Vector_3(0.2f, -1.5f, 0.5f)));

    EXPECT_EQ(GLYNT_LocalPlayer_Weapon::Get(uPlayerIndex), &xWeapon);
    EXPECT_EQ(GLYNT_Firing_World::Get().GetLocalPlayerOf(uPlayer), static_cast<s32>(uPlayerIndex));
    EXPECT_EQ(GLYNT_Firing_World::Get().GetLocalPlayerOf(REMOTE_FIRER), -1);
    EXPECT_EQ(xWeapon.GetDrivenActor(), pxHuman.get());

    // The shot: the first-person effect fires and hides the player's own third-person flash from its camera; the
    // tracer is hidden from the player's view.
    GLYNT_Firing_Effects::CreateShotEffects(MakeShot(uPlayer, Tevra_Vector_3(0.0f, -1.5f, 5.0f)), 0, 1.0f, false);
    EXPECT_EQ(xWeapon.GetFirstPersonEffect().GetWeaponType(), static_cast<s32>(SHOT_RIFLE));
    const u32 uOwnCamera = 1u << uPlayerIndex;
    EXPECT_EQ(xWeapon.GetFirstPersonEffect().GetCameraMask(), uOwnCamera);
    EXPECT_EQ(pxHuman->GetWeaponFireEffects(true)->GetWeaponType(), static_cast<s32>(SHOT_RIFLE));
    EXPECT_EQ(pxHuman->GetWeaponFireEffects(true)->GetCameraMask() & GLYNT_Weapon_Fire_Effect::ALL_CAMERAS,
              GLYNT_Weapon_Fire_Effect::ALL_CAMERAS & ~uOwnCamera);
    // The frame moves the first-person effect to the weapon view's muzzle; a view without arms has none, so the
    // shot shows no first-person flash and the effect goes back to rest.
    EXPECT_FALSE(xWeapon.GetFirstPersonEffect().IsIdle());
    GLYNT_LocalPlayer_Weapon::UpdateAll();
    EXPECT_TRUE(xWeapon.GetFirstPersonEffect().IsIdle());

    // The inventory's weapon change and animations reach the weapon view; animation 17 is none.
    GLYNT_PlayerInventory xInventory(uPlayer);
    xInventory.OnWeaponChanged(GLYNT_WEAPON_M16);
    EXPECT_EQ(pxHUD->GetWeapon()->GetWeaponType(), static_cast<s32>(GLYNT_WEAPON_M16));
    xInventory.PlayHUDWeaponAnimation(GLYNT_HUD_Weapon::ACTION_FIRE, false);
    EXPECT_EQ(pxHUD->GetWeapon()->GetAction(), GLYNT_HUD_Weapon::ACTION_FIRE);
    xInventory.PlayHUDWeaponAnimation(GLYNT_PlayerInventory::NO_ANIMATION, false);
    EXPECT_EQ(pxHUD->GetWeapon()->GetAction(), GLYNT_HUD_Weapon::ACTION_FIRE);
    // Once the HUD is gone the weapon's calls are dropped.
    xWeapon.SetHUD(nullptr);
    xInventory.PlayHUDWeaponAnimation(0, true);
    EXPECT_EQ(xWeapon.GetHUDWeapon(), nullptr);
    pxHUD.reset();
    pxHuman.reset();
}

// The controller's weapon input reaches the weapons as the same record, field by field.
TEST(GLYNT_PlayerInventory, TheWeaponInputBecomesTheWeaponsControlRecord)
{
    GLYNT_WeaponInput xInput;
    xInput.m_uFlags = GLYNT_WeaponInput::BASE_FLAGS | GLYNT_WeaponInput::FIRE_PRESSED | GLYNT_WeaponInput::FIRE_HELD;
    xInput.m_xAimOrigin = Tevra_Vector_3(1.0f, -1.5f, 2.0f);
    xInput.m_xAimDirection = Tevra_Vector_3(0.0f, 0.0f, 1.0f);
    xInput.m_uAimAssistTarget = 1234;
    const GLYNT_WeaponControlData xData = GLYNT_PlayerInventory::ToControlData(xInput);
    EXPECT_TRUE(xData.Has(GLYNT_WeaponControlData::PRIMARY_HELD));
    EXPECT_TRUE(xData.Has(GLYNT_WeaponControlData::PRIMARY_PRESSED));
    EXPECT_EQ(xData.GetSlotKey(), GLYNT_WeaponControlData::NO_SLOT);
    EXPECT_EQ(xData.m_xEyePosition.x, 1.0f);
    EXPECT_EQ(xData.m_xAimDirection.z, 1.0f);
    EXPECT_EQ(xData.m_uAimedAt, 1234u);
}
