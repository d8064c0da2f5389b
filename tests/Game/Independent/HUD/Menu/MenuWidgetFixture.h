#pragma once
// Test support for the menu widgets: the game fonts with every quad recorded (GameFontFixture), the HUD's tiles
// the content writer draws (the menu's among them), game texts a test names, a clock the test drives, and a root
// item the size of the screen to hang widgets on.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem.h"
#include "Game/Independent/Interface/GLYNT_HUD_Settings.h"
#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Interface/Tevra_LocalisedText.h"
#include "Support/FakeNetworkTransport.h"
#include "tools/ContentWriter/GLYNT_HUDContent.h"
#include "tools/ContentWriter/Tevra_ContentChunks.h"

#include "../../Interface/GameFontFixture.h"

#include <map>
#include <memory>

class MenuWidgetFixture : public GameFontFixture
{
protected:
    void SetUp() override
    {
        GameFontFixture::SetUp();
        GLYNT_HUD_Settings::Reset();
        GLYNT_HUD_Settings::UpdateScale();
        m_pxClock = std::make_unique<TestClock>();
        static const std::vector<GLYNT_HUDContent::File> s_xFiles = GLYNT_HUDContent::MakeFiles();
        ASSERT_TRUE(GLYNT_HUDContent::WriteFiles(m_xFolder.Path().string(), s_xFiles));
        {
            AssertCapture xAsserts; // no device: the pages are not uploaded
            for (const char* pcFile : {"Graphics/Tiles/GLYNTTile_HUD2D.tvx", "Graphics/Tiles/GLYNTTile_MapIcons.tvx"})
                ASSERT_TRUE(Tevra_TextureManagement::LoadFileInGroup(pcFile, 1)) << pcFile;
            Tevra_TiledTextureManagement::ReloadTileTextures();
        }
        WriteTexts({});
        m_pxRoot = std::make_unique<GLYNT_HUDItem>(nullptr);
        m_pxRoot->MoveTo({0.0f, 0.0f, 1024.0f, 768.0f}, true);
    }
    void TearDown() override
    {
        m_pxRoot.reset();
        Tevra_LocalisedText::Shutdown();
        m_pxClock.reset();
        GLYNT_HUD_Settings::Reset();
        GameFontFixture::TearDown();
    }

    // The game texts: the given ones, "text" for every other ID.
    void WriteTexts(const std::map<s32, std::u16string>& rxTexts)
    {
        Tevra_LocalisedText::Shutdown();
        std::vector<std::u16string> xTexts(GLYNT_Text_Enums::GLYNT_TEXT_ID_NUM_TAGS, u"text");
        for (const auto& [iID, xText] : rxTexts)
            xTexts[static_cast<std::size_t>(iID)] = xText;
        Tevra_ChunkWriter xWriter;
        Tevra_ContentChunks::WriteLocalText(xWriter, xTexts);
        Save("Text/English.tvx", xWriter);
        ASSERT_TRUE(Tevra_LocalisedText::Initialise("Text/English.tvx", 0));
    }

    // One frame of the given length and the root's update.
    void Frame(u32 uMilliseconds = 100)
    {
        m_pxClock->AdvanceMs(uMilliseconds);
        Tevra_Timers::UpdateFrameTime();
        m_pxRoot->Update();
    }
    // The root drawn, its quads recorded afresh.
    void DrawRoot()
    {
        m_xQuads.clear();
        m_pxRoot->Draw();
    }

    std::unique_ptr<TestClock> m_pxClock;
    std::unique_ptr<GLYNT_HUDItem> m_pxRoot;
};

// Rectangles compared to a thousandth of a unit.
inline void ExpectRect(const GLYNT_HUDRect& rxActual, const GLYNT_HUDRect& rxExpected, const char* pcWhat = "")
{
    EXPECT_NEAR(rxActual.fX, rxExpected.fX, 1e-3f) << pcWhat;
    EXPECT_NEAR(rxActual.fY, rxExpected.fY, 1e-3f) << pcWhat;
    EXPECT_NEAR(rxActual.fWidth, rxExpected.fWidth, 1e-3f) << pcWhat;
    EXPECT_NEAR(rxActual.fHeight, rxExpected.fHeight, 1e-3f) << pcWhat;
}
