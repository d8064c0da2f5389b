// The muzzle flashes and spent cases of the demo's content, drawn on the real OpenGL device (SDL's offscreen driver
// on llvmpipe) through the entity render pass: two riflemen's weapon fire effects show their flash shapes (one
// across the view, one towards the camera), and cases thrown from a first-person weapon's ejection port fly in an
// arc. Read back at 320 x 240 and compared with the reference picture. The flash shapes are the content's, found
// under the IDs the fire effects name them by; the cases' flight, rest and end are checked beside it.

#include "Game/Independent/SpecialFX/GameFXTestSupport.h"

#include "Game/Independent/Entity/Actor/GLYNT_ClientEntity_Actor.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Info.h"
#include "Game/Independent/SpecialFX/GLYNT_ClientEntity_EjectedCartridge.h"
#include "Game/Independent/SpecialFX/GLYNT_ClientEntity_ExplosionDebris.h"
#include "Game/Independent/SpecialFX/GLYNT_ShellCase.h"
#include "Game/Independent/SpecialFX/GLYNT_Weapon_Fire_Effect.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Independent/Shapes/Tevra_Shapes.h"
#include "PC/ChunkSystem/Tevra_Chunk_ResourceFile_PC.h"
#include "PC/Rendering/Tevra_GL.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Support/AssertCapture.h"
#include "Support/DemoContent.h"
#include "Support/PictureCompare.h"
#include "Support/PictureDevice.h"
#include "Support/TempCurrentDirectory.h"
#include "tools/ContentWriter/GLYNT_LevelContent.h"
#include "tools/ContentWriter/Tevra_ContentDescription.h"

#include <cmath>
#include <memory>

namespace
{
constexpr s32 PICTURE_WIDTH = 320;
constexpr s32 PICTURE_HEIGHT = 240;
constexpr u32 RIFLE = 1;

bool IgnoreMessage(Tevra_Message*)
{
    return true;
}

// A client actor holding its gun at a fixed muzzle.
class Rifleman : public GLYNT_ClientEntity_Actor
{
public:
    static Rifleman* Make(Tevra_Guid uGuid, const Tevra_Vector_3& xMuzzle, const Tevra_Vector_3& xAim)
    {
        Tevra_Entity_System::SetPendingClientGuid(uGuid);
        Rifleman* pxRifleman = new Rifleman(xMuzzle, xAim);
        Tevra_Entity_System::SetPendingClientGuid(TEVRA_GUID_UNREGISTERED);
        pxRifleman->SetPosAndOri(xMuzzle + Tevra_Vector_3(0.0f, 1.5f, 0.0f), Tevra_Matrix());
        return pxRifleman;
    }
    bool GetMuzzleTransform(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) override
    {
        rxPosition = m_xMuzzle;
        rxOrientation = m_xAim;
        return true;
    }
    void SetTemplateTransform(const Tevra_Vector_3*, const Tevra_Matrix*, u32) override {}
    s32 GetTeam() override { return 2; }
    void Render() override { RenderFireEffects(); }

private:
    Rifleman(const Tevra_Vector_3& xMuzzle, const Tevra_Vector_3& xAim) : m_xMuzzle(xMuzzle)
    {
        m_xAim.FromDirection(xAim);
        CreateFireEffects();
        SetHealthAt(1.0f, 0.0f);
    }
    Tevra_Vector_3 m_xMuzzle;
    Tevra_Matrix m_xAim;
};

class GLYNT_FlashAndShellCase_PictureTest : public GameFXTest
{
protected:
    void SetUp() override
    {
        GameFXTest::SetUp();
        Tevra_ClassifiedList_System::Initialise();
        ASSERT_TRUE(Tevra_Network::Start(false, true, IgnoreMessage, IgnoreMessage, 1, 8, 1, nullptr));
        Tevra_Entity_System::Init();
        ASSERT_NO_FATAL_FAILURE(PictureDevice::Open(PICTURE_WIDTH, PICTURE_HEIGHT));
        Tevra_TextureManagement::Initialise();
        Tevra_Chunk_ResourceFile_PC::Initialise();
        PictureDevice::StartShapes();
        LoadWalledLevel();
    }
    void TearDown() override
    {
        Tevra_Entity_System::Shutdown();
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_ClassifiedList_System::Shutdown();
        PictureDevice::StopShapes();
        Tevra_Chunk_ResourceFile_PC::FreeLevelData();
        Tevra_Chunk_ResourceFile_PC::Shutdown();
        Tevra_TextureManagement::Shutdown();
        GameFXTest::TearDown();
        PictureDevice::Close();
    }

    // The demo level's materials, their pictures and its props (the flashes and the case among them).
    void LoadDemoProps(const std::string& xFolder)
    {
        ASSERT_TRUE(GLYNT_HUDContent::WriteFiles(xFolder, GLYNT_LevelContent::MakeFiles()));
        const std::string xText =
            DemoDescriptionStatements("Environments/Depot.pc.txt", {"materials", "prop"}, true);
        ASSERT_FALSE(xText.empty());
        Tevra_ContentDescription xDescription;
        ASSERT_TRUE(xDescription.Build(xText)) << xDescription.xError;
        const std::string xPath = xFolder + "/props.pc";
        ASSERT_TRUE(xDescription.xWriter.SaveToFile(xPath));
        ASSERT_TRUE(Tevra_Chunk_Loaders::LoadFile(xPath.c_str()));
        Tevra_TextureManagement::LoadPendingTextures();
    }
};
} // namespace

TEST_F(GLYNT_FlashAndShellCase_PictureTest, FlashesAndFlyingCasesMatchTheirReference)
{
    TempCurrentDirectory xFolder;
    LoadDemoProps(xFolder.Path().string());
    for (u32 uIndex = 1; uIndex < GLYNT_Weapon_Fire_Effect::NUM_FLASH_SHAPES; ++uIndex)
        EXPECT_NE(Tevra_Shapes::FindShape(GLYNT_Weapon_Fire_Effect::GetFlashShape(uIndex).m_uShapeHash), nullptr)
            << "flash shape " << uIndex;
    const u32 uCase = Tevra_HashName("ShellCase");
    ASSERT_NE(Tevra_Shapes::FindShape(uCase), nullptr);
    ASSERT_EQ(GLYNT_Weapon_Info::Get(RIFLE)->m_xVisualEffects.m_uMuzzleFlashShape, 1u);

    // The camera stands 1.7 above the floor looking north (+z), as GameFXTest places it.
    AssertCapture xAsserts; // no particle templates here: the muzzles' smoke is reported and left out
    std::unique_ptr<Rifleman> pxAcross(
        Rifleman::Make(200000, Tevra_Vector_3(-0.9f, -1.6f, 2.0f), Tevra_Vector_3(1.0f, 0.0f, 0.15f)));
    std::unique_ptr<Rifleman> pxTowards(
        Rifleman::Make(200001, Tevra_Vector_3(0.7f, -1.8f, 2.2f), Tevra_Vector_3(-0.5f, 0.15f, -1.0f)));

    // Three cases thrown to the right from a port just below and right of the view, 0.1 s apart, tumbling by their
    // stream's numbers from a fixed seed.
    GLYNT_ClientEntity_EjectedCartridge::SeedTumbles(1);
    Tevra_Matrix xPort;
    xPort.FromDirection(Tevra_Vector_3(0.0f, 0.0f, 1.0f));
    std::vector<GLYNT_ShellCase*> xCases;
    for (u32 u = 0; u < 3; ++u)
    {
        xCases.push_back(GLYNT_ShellCase::Eject(xPort, Tevra_Vector_3(0.15f, -1.55f, 0.5f),
                                                Tevra_Vector_3(1.2f, -1.5f, 0.3f), 1000, uCase));
        ASSERT_NE(xCases.back(), nullptr);
        for (u32 uFrame = 0; uFrame < 3; ++uFrame)
        {
            Frame();
            Tevra_Entity_System::Update();
        }
    }

    pxAcross->GetWeaponFireEffects(true)->Fire(RIFLE, true);
    pxTowards->GetWeaponFireEffects(true)->Fire(RIFLE, true);
    pxAcross->Update();
    pxTowards->Update();
    ASSERT_TRUE(pxAcross->GetWeaponFireEffects(true)->IsFlashShowing());

    // The test's level is not drawn, so no camera sees its module: the cases are shown wherever they are.
    for (GLYNT_ShellCase* pxCase : xCases)
        pxCase->GetEntityShape().SetLook(Tevra_ShapeInstance::FLAG_IGNORE_MODULES, 0);
    Tevra_Render::BeginFrame();
    Tevra_Platform_Render::ClearBuffers();
    Tevra_Direct3D::D3DDevice->Clear(true, true, true, 0xFF8090A0, 1.0f, 0);
    Tevra_Entity_System::RenderEntities();
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "Game/Independent/SpecialFX/Pictures/flash_and_cases.png"));

    pxAcross.reset();
    pxTowards.reset();
}

// Blast debris 4 m ahead a quarter second after the blast: four chunks of the demo's rubble thrown up from a point
// on the floor, most still tumbling in the air.
TEST_F(GLYNT_FlashAndShellCase_PictureTest, FlyingBlastDebrisMatchesItsReference)
{
    TempCurrentDirectory xFolder;
    LoadDemoProps(xFolder.Path().string());
    ASSERT_NE(Tevra_Shapes::FindShape(GLYNT_ClientEntity_ExplosionDebris::SHAPE_HASH), nullptr);
    Tevra_Random::Reset();
    std::vector<GLYNT_ClientEntity_ExplosionDebris*> xPieces;
    for (u32 u = 0; u < 4; ++u)
    {
        xPieces.push_back(
            GLYNT_ClientEntity_ExplosionDebris::Spawn(Tevra_Vector_3(0.0f, -0.1f, 4.0f), 4.0f, 6.0f, 0.3f, 0.5f));
        ASSERT_NE(xPieces.back(), nullptr);
    }
    for (u32 uFrame = 0; uFrame < 8; ++uFrame)
    {
        Frame();
        Tevra_Entity_System::Update();
    }
    u32 uInTheAir = 0;
    for (GLYNT_ClientEntity_ExplosionDebris* pxPiece : xPieces)
    {
        uInTheAir += pxPiece->GetPiecePosition().y < -0.5f ? 1u : 0u;
        pxPiece->GetEntityShape().SetLook(Tevra_ShapeInstance::FLAG_IGNORE_MODULES, 0);
    }
    EXPECT_GE(uInTheAir, 2u);
    Tevra_Render::BeginFrame();
    Tevra_Platform_Render::ClearBuffers();
    Tevra_Direct3D::D3DDevice->Clear(true, true, true, 0xFF8090A0, 1.0f, 0);
    Tevra_Entity_System::RenderEntities();
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    // 40 pixels: the chunks draw several hundred.
    EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "Game/Independent/SpecialFX/Pictures/debris_flight.png",
                                                 {8, 40.0 / (PICTURE_WIDTH * PICTURE_HEIGHT)}));
}

// A case leaves with the velocity its maker gives it, flies, drops onto the floor and lies there (a case thrown from
// a port instead gets the port's kick on top of the carrier's velocity), and is gone after 5 s. Cases landing
// together tink once. None is made of kind 0.
TEST_F(GLYNT_FlashAndShellCase_PictureTest, ACaseFliesLandsLiesStillAndGoes)
{
    EXPECT_EQ(GLYNT_ShellCase::Eject(Tevra_Matrix(), Tevra_Vector_3(0.0f, -1.5f, 1.0f), Tevra_Vector_3(), 1000, 0),
              nullptr);
    Tevra_Matrix xPort;
    xPort.FromDirection(Tevra_Vector_3(1.0f, 0.0f, 0.0f));
    const Tevra_Vector_3 xCarrier(0.5f, 0.0f, 0.0f);
    GLYNT_ClientEntity_EjectedCartridge* pxThrown =
        GLYNT_ClientEntity_EjectedCartridge::Eject(xPort, Tevra_Vector_3(), xCarrier, 0, Tevra_HashName("ShellCase"));
    ASSERT_NE(pxThrown, nullptr);
    EXPECT_NEAR((pxThrown->GetVelocity() - (xPort.Transform(Tevra_Vector_3(-2.4f, -3.7f, 0.0f)) + xCarrier)).Magnitude(),
                0.0f, 1e-5f);
    pxThrown->Destroy();

    const Tevra_Vector_3 xVelocity(1.0f, -2.0f, 0.5f);
    GLYNT_ClientEntity_EjectedCartridge::SetSoundCoolDown(-1.0f);
    const u32 uTinks = GLYNT_ClientEntity_EjectedCartridge::GetNumTinks();
    GLYNT_ShellCase* apxCases[2];
    for (GLYNT_ShellCase*& rpxCase : apxCases)
    {
        rpxCase = GLYNT_ShellCase::Eject(xPort, Tevra_Vector_3(0.0f, -1.5f, 1.0f), xVelocity, 1000,
                                         Tevra_HashName("ShellCase"));
        ASSERT_NE(rpxCase, nullptr);
        EXPECT_EQ(rpxCase->GetPlayer(), 1000u);
        EXPECT_NEAR((rpxCase->GetVelocity() - xVelocity).Magnitude(), 0.0f, 1e-6f);
    }
    GLYNT_ShellCase* pxCase = apxCases[0];

    f32 fHighest = pxCase->GetPiecePosition().y;
    f32 fLived = 0.0f;
    while (pxCase->GetVelocity().MagnitudeSquared() > 0.0f && fLived < 3.0f)
    {
        Frame();
        Tevra_Entity_System::Update();
        fHighest = std::min(fHighest, pxCase->GetPiecePosition().y);
        fLived += FRAME_TIME;
    }
    EXPECT_LT(fHighest, -1.6f) << "thrown upwards first (y points down)";
    EXPECT_LT(fLived, 3.0f) << "lying still within three seconds";
    EXPECT_NEAR(pxCase->GetPiecePosition().y, 0.0f, 0.05f) << "on the floor";
    EXPECT_GT(pxCase->GetPiecePosition().x, 0.2f) << "away to the side it was thrown";
    EXPECT_EQ(GLYNT_ClientEntity_EjectedCartridge::GetNumTinks(), uTinks + 1) << "two cases landing together tink once";

    const u32 uEntities = Tevra_Entity_System::GetNumberOfClientEntities();
    const Tevra_Vector_3 xLying = pxCase->GetPiecePosition();
    while (Tevra_Entity_System::GetNumberOfClientEntities() == uEntities && fLived < 6.0f)
    {
        EXPECT_LT((pxCase->GetPiecePosition() - xLying).Magnitude(), 1e-3f) << "lies where it landed";
        Frame();
        Tevra_Entity_System::Update();
        fLived += FRAME_TIME;
    }
    EXPECT_NEAR(fLived, GLYNT_ClientEntity_EjectedCartridge::LIFETIME, 2.0f * FRAME_TIME) << "gone after five seconds";
}
