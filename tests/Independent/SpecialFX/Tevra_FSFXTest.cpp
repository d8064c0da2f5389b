// Post-effect templates: FSX2 chunks read through the chunk loader (blocks by class and version, skipped and
// repositioned blocks), the components' constants, the first template of an ID, and engine message 33 as a client
// takes it from its host.

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_State.h"
#include "Independent/SpecialFX/Tevra_FSFX.h"
#include "Independent/SpecialFX/Tevra_FSFX_Components.h"
#include "Support/InputRefusalCapture.h"
#include "Support/RemoteReportCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_ScreenFXChunks.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace
{
using Block = Tevra_ScreenFXChunks::PostEffectBlock;
using Tevra_ScreenFXChunks::FloatBlock;

class Tevra_FSFXTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_FileAccess::Initialise();
        Tevra_FSFX_System::Initialise();
    }
    void TearDown() override
    {
        Tevra_FSFX_System::Shutdown();
        Tevra_FileAccess::Shutdown();
    }

    void Load(const Tevra_ScreenFXChunks::PostEffectTemplate& rxTemplate, s32 iVersion = 1)
    {
        Tevra_ChunkWriter xWriter;
        Tevra_ScreenFXChunks::WritePostEffect(xWriter, rxTemplate, iVersion);
        xWriter.WriteEndMarker();
        const std::string xPath = m_xFolder / ("fsx" + std::to_string(m_uFiles++) + ".tvx");
        ASSERT_TRUE(xWriter.SaveToFile(xPath));
        Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
    }
    static Tevra_FSFX_System& System() { return *Tevra_FSFX_System::GetInstance(); }

    TempFolder m_xFolder;
    u32 m_uFiles = 0;
};

template <class Class> const Class* As(const Tevra_FSFX_Component* pxComponent)
{
    return dynamic_cast<const Class*>(pxComponent);
}
} // namespace

TEST_F(Tevra_FSFXTest, BlocksAreReadByClassAndVersionAndEachEndsWhereItsSizeSays)
{
    Tevra_ScreenFXChunks::PostEffectTemplate xTemplate;
    xTemplate.uID = 77;
    xTemplate.xName = "cold";
    xTemplate.xBlocks = {
        FloatBlock(6, 1, {50.0f, 30.0f, 99.0f}),     // bloom v1: one grey level for all three
        FloatBlock(5, 1, {2.0f, 60.0f, 25.0f}),      // depth of field v1: no near plane
        FloatBlock(42, 1, {1.0f, 2.0f}),             // a type this build does not know: skipped
        FloatBlock(7, 9, {3.0f}, 0x2),               // gamma of an unknown version: defaults, its mask kept
        FloatBlock(9, 1, {100.0f, 10.0f, 20.0f, 30.0f, 555.0f}), // one float too many: read on at its end
        FloatBlock(1, 1, {10.0f, -20.0f}),
    };
    InputRefusalCapture xRefusals;
    Load(xTemplate);
    Tevra_FSFX_Template* pxTemplate = System().FindTemplate(77);
    ASSERT_NE(pxTemplate, nullptr);

    const Tevra_FSFX_Component* pxComponent = pxTemplate->m_pxFirst;
    const auto* pxBloom = As<Tevra_FSFX_Component_Bloom>(pxComponent);
    ASSERT_NE(pxBloom, nullptr);
    EXPECT_EQ(pxBloom->m_fIntensity, 50.0f);
    EXPECT_EQ(pxBloom->m_fRed, 30.0f);
    EXPECT_EQ(pxBloom->m_fBlue, 30.0f);
    const auto* pxDepth = As<Tevra_FSFX_Component_DepthOfField>(pxComponent = pxComponent->m_pxNext);
    ASSERT_NE(pxDepth, nullptr);
    EXPECT_EQ(pxDepth->m_fNearPlane, 0.0f);
    EXPECT_EQ(pxDepth->m_fFarPlane, 25.0f);
    const auto* pxGamma = As<Tevra_FSFX_Component_Gamma>(pxComponent = pxComponent->m_pxNext);
    ASSERT_NE(pxGamma, nullptr);
    EXPECT_EQ(pxGamma->m_fGamma, 1.0f);
    EXPECT_EQ(pxGamma->m_uEnableMask, 0x2u);
    const auto* pxTint = As<Tevra_FSFX_Component_DesaturateAndTint>(pxComponent = pxComponent->m_pxNext);
    ASSERT_NE(pxTint, nullptr);
    EXPECT_EQ(pxTint->m_fBlue, 30.0f);
    const auto* pxContrast = As<Tevra_FSFX_Component_BrightnessAndContrast>(pxComponent = pxComponent->m_pxNext);
    ASSERT_NE(pxContrast, nullptr) << "the block after the oversized one is read from its own start";
    EXPECT_EQ(pxContrast->m_fContrast, -20.0f);
    EXPECT_EQ(pxComponent->m_pxNext, nullptr);
    EXPECT_EQ(xRefusals.Count(), 3u) << "the unknown type, the unknown version and the size";

    // A second template of the same ID: the first loaded is found. Another chunk version is refused.
    xTemplate.xBlocks.clear();
    Load(xTemplate);
    EXPECT_EQ(System().FindTemplate(77), pxTemplate);
    Load(xTemplate, 2);
    EXPECT_TRUE(xRefusals.HasMessage("version 2"));
    EXPECT_EQ(System().FindTemplateByName("nothing"), nullptr);
}

TEST_F(Tevra_FSFXTest, ComponentConstantsLeaveThePictureAsItIsAtTheirNeutralValues)
{
    // Brightness and contrast 0: 2 (c0 + c1 t) = t.
    Tevra_FSFX_Component_BrightnessAndContrast xContrast;
    f32 afContrast[8];
    xContrast.GetConstants(afContrast);
    for (const f32 fT : {0.0f, 0.3f, 1.0f})
        EXPECT_FLOAT_EQ(2.0f * (afContrast[0] + afContrast[4] * fT), fT);

    // Gamma through the curve 2 (c1 t + c2 t^2 + c3 t^3): 1 is the identity, 2 gives 0.1 t + 0.9 t^2.
    const auto Curve = [](f32 fGamma, f32 fT) {
        f32 afC[16];
        Tevra_FSFX_Component_Gamma::GetConstants({fGamma, fGamma, fGamma}, afC);
        return 2.0f * (afC[4] * fT + afC[8] * fT * fT + afC[12] * fT * fT * fT);
    };
    for (const f32 fT : {0.0f, 0.25f, 0.5f, 1.0f})
    {
        EXPECT_NEAR(Curve(1.0f, fT), fT, 1e-5f);
        EXPECT_NEAR(Curve(2.0f, fT), 0.1f * fT + 0.9f * fT * fT, 1e-5f);
    }

    Tevra_FSFX_Component_Test xTest;
    xTest.m_fRed = 255.9f;
    xTest.m_fGreen = 1.5f;
    xTest.m_fBlue = 300.0f;
    EXPECT_EQ(xTest.GetColour(), 0xFFFF012Cu) << "integer parts, low 8 bits";
}

TEST_F(Tevra_FSFXTest, MessageThirtyThreeChoosesTheTemplateAndZeroOrAnUnknownIDClearsIt)
{
    Tevra_ScreenFXChunks::PostEffectTemplate xTemplate;
    xTemplate.uID = Tevra_HashName("depot_cold");
    xTemplate.xBlocks = {FloatBlock(9, 1, {100.0f, 100.0f, 100.0f, 100.0f})};
    Load(xTemplate);
    Tevra_FSFX_Template* pxTemplate = System().FindTemplateByName("depot_cold");
    ASSERT_NE(pxTemplate, nullptr);

    // As a client takes them from its host, over the network.
    const auto Send = [](u32 uID, u32 uBytes) {
        u8 aucData[8] = {static_cast<u8>(uID), static_cast<u8>(uID >> 8), static_cast<u8>(uID >> 16),
                         static_cast<u8>(uID >> 24)};
        Tevra_Message xMessage;
        xMessage.Describe(TEVRA_MSG_FULLSCREENEFFECT, 0, TEVRA_GUID_CLIENT, 1000, 0.0f, aucData, uBytes, false);
        Tevra_MessageAccess::SetSourceMachine(&xMessage, 0);
        return Tevra_FSFX_System::HandleSetTemplateMessage(&xMessage);
    };
    Send(xTemplate.uID, 4);
    EXPECT_EQ(System().GetActiveTemplate(), pxTemplate);
    Send(0, 4);
    EXPECT_EQ(System().GetActiveTemplate(), nullptr);
    Send(xTemplate.uID, 4);
    Send(12345, 4);
    EXPECT_EQ(System().GetActiveTemplate(), nullptr);
    {
        RemoteReportCapture xReports;
        Send(xTemplate.uID, 3);
        EXPECT_EQ(System().GetActiveTemplate(), nullptr) << "a message of the wrong size is refused";
        EXPECT_EQ(xReports.Count(), 1u);
    }

    Send(xTemplate.uID, 4);
    Tevra_FSFX_System::Reset();
    EXPECT_EQ(System().GetActiveTemplate(), nullptr);
    EXPECT_EQ(System().GetFirstTemplate(), nullptr);
}
