// A sampler page of the menu widgets drawn on the real OpenGL device at 640 x 480 with the content writer's
// tiles, fonts and texts: the frame, the title, four hints over the footer's background, a list of thirty rows
// with its scrollbar, a value selector, a text shrunk to fit and the announcement ticker; once as the page of a
// lone player (class 0) and once in the top-left quarter of the screen (class 2). Each matches its reference,
// and the picture no longer matches when any one of the widgets is missing.

#include "../HUDPictureFixture.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_Decorations.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_List.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_MenuFooter.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_PageParts.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextCell.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextKinds.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextSelector.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Interface/GLYNT_HUD_Settings.h"
#include "Game/Independent/Interface/GLYNT_Project_Font.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Interface/Tevra_LocalisedText.h"
#include "Independent/Rendering/Tevra_Font_System.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Independent/Rendering/Tevra_TiledTextureManagement.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Window/Tevra_SDL_Window.h"
#include "Support/FakeNetworkTransport.h"
#include "Support/PictureCompare.h"
#include "Support/TempCurrentDirectory.h"
#include "tools/ContentWriter/GLYNT_HUDContent.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A missing widget changes more than this share of the picture.
const PictureTolerance SAMPLER_TOLERANCE = {4, 0.001};

class SamplerSelector : public GLYNT_HUDItem_TextSelector
{
public:
    using GLYNT_HUDItem_TextSelector::GLYNT_HUDItem_TextSelector;
    bool Adjust(s32) override
    {
        GetValueBox()->SetText(u"Veteran");
        return false;
    }
};

// The sampler's widgets, named for the checks that hide them one at a time.
struct Sampler
{
    std::unique_ptr<GLYNT_HUDItem> pxRoot;
    std::vector<std::pair<std::string, GLYNT_HUDItem*>> xWidgets;
    GLYNT_HUDItem_AnnouncementTicker* pxTicker = nullptr;
};

Sampler BuildSampler(s32 iClass, const GLYNT_HUDRect& rxPage)
{
    namespace Parts = GLYNT_HUDItem_PageParts;
    Sampler xSampler;
    xSampler.pxRoot = std::make_unique<GLYNT_HUDItem>(nullptr);
    xSampler.pxRoot->MoveTo({0.0f, 0.0f, 1024.0f, 768.0f}, true);
    GLYNT_HUDItem* pxPage = TEVRA_NEW GLYNT_HUDItem(xSampler.pxRoot.get());
    pxPage->MoveTo(rxPage, true);
    const f32 fS = rxPage.fWidth / 1024.0f; // the page's scale against a full screen

    auto* pxFrame = TEVRA_NEW GLYNT_HUDItem_Frame(pxPage, GLYNT_HUDItem_Frame::ALL_PIECES);
    pxFrame->m_xCornerSize = {16.0f * fS, 16.0f * fS};
    pxFrame->m_xInset = {-24.0f * fS, -24.0f * fS};
    GLYNT_HUDItem* pxTitle = Parts::CreateTitle(pxPage, iClass);
    Parts::SetTitleText(pxTitle, u"SAMPLER");
    GLYNT_HUDItem* pxFooter = Parts::CreateFooter(pxPage, iClass);
    static_cast<GLYNT_HUDItem_MenuFooter*>(pxFooter)->SetHints(0x40000303);

    auto* pxList = TEVRA_NEW GLYNT_HUDItem_List(pxPage);
    pxList->MoveTo({64.0f * fS, 150.0f * fS, 420.0f * fS, 300.0f * fS}, true);
    pxList->GetBackground()->SetColour(0x60000000);
    auto* pxBar = TEVRA_NEW GLYNT_HUDItem_Scrollbar(pxList, iClass, true);
    pxList->SetScrollbar(pxBar);
    for (s32 i = 0; i < 30; ++i)
    {
        GLYNT_HUDItem_ListRow* pxRow = pxList->AddRow();
        auto* pxCell = TEVRA_NEW GLYNT_HUDItem_TextCell(pxRow, iClass, 16u, -1);
        pxCell->MoveTo({0.0f, 0.0f, 420.0f * fS, 36.0f * fS}, true);
        static_cast<GLYNT_HUDItem_BufferedTextBox*>(pxCell->GetTextItem())->SetText(u"Row %d", i + 1);
        pxRow->AddCell(pxCell);
    }
    pxList->SetFocused(true);
    pxList->SetSelection(9);

    auto* pxSelector = TEVRA_NEW SamplerSelector(pxPage, iClass);
    pxSelector->MoveTo({560.0f * fS, 170.0f * fS, 180.0f * fS, 48.0f * fS}, true);

    auto* pxShrunk = TEVRA_NEW GLYNT_HUDItem_BufferedTextBox(pxPage, 64);
    pxShrunk->MoveTo({560.0f * fS, 300.0f * fS, 400.0f * fS, 60.0f * fS}, true);
    pxShrunk->m_fTextScale = 2.0f;
    pxShrunk->SetText(u"A line far too long for its box shrinks");

    auto* pxTicker = TEVRA_NEW GLYNT_HUDItem_AnnouncementTicker(pxPage, iClass);
    pxTicker->MoveTo({560.0f * fS, 400.0f * fS, 400.0f * fS, 60.0f * fS}, true);
    xSampler.pxTicker = pxTicker;

    xSampler.xWidgets = {{"frame", pxFrame},       {"title", pxTitle},       {"footer", pxFooter},
                         {"list", pxList},         {"scrollbar", pxBar},     {"selector", pxSelector},
                         {"shrunk text", pxShrunk}, {"ticker", pxTicker}};
    return xSampler;
}

class MenuSamplerPicture : public HUDPictureFixture
{
protected:
    void SetUp() override
    {
        HUDPictureFixture::SetUp();
        GLYNT_HUD_Settings::Reset();
        ASSERT_NO_FATAL_FAILURE(LoadHUDContent());
    }
    void TearDown() override
    {
        GLYNT_HUD_Settings::Reset();
        HUDPictureFixture::TearDown();
    }

    // A few frames of the page; the ticker shows an announcement as the game desktop would post it.
    void Settle(Sampler& rxSampler)
    {
        for (u32 u = 0; u < 3; ++u)
        {
            m_pxClock->AdvanceMs(100);
            Tevra_Timers::UpdateFrameTime();
            GLYNT_HUD_Settings::Update(Tevra_Timers::GetFrameTime());
            rxSampler.pxRoot->Update();
        }
        rxSampler.pxTicker->SetLiteralText(u"Alpha team holds the hill");
    }

    Picture Draw(Sampler& rxSampler)
    {
        Tevra_Render::BeginFrame();
        DrawBackdrop();
        rxSampler.pxRoot->Draw();
        Tevra_Direct3D::FlushPrimitiveBatches();
        Picture xPicture = PictureCompare::ReadBackBuffer();
        Tevra_Render::EndFrame();
        return xPicture;
    }

    void CheckSampler(s32 iClass, const GLYNT_HUDRect& rxPage, const std::string& xReference)
    {
        Sampler xSampler = BuildSampler(iClass, rxPage);
        Settle(xSampler);
        EXPECT_TRUE(PictureCompare::MatchesReference(Draw(xSampler), xReference, SAMPLER_TOLERANCE));
        for (const auto& [xName, pxWidget] : xSampler.xWidgets)
        {
            pxWidget->SetVisible(false, true);
            EXPECT_TRUE(PictureCompare::DiffersFromReference(Draw(xSampler), xReference, SAMPLER_TOLERANCE))
                << "without the " << xName;
            pxWidget->SetVisible(true, true);
        }
    }

};
} // namespace

TEST_F(MenuSamplerPicture, ALonePlayersPageMatchesItsReference)
{
    CheckSampler(0, {0.0f, 0.0f, 1024.0f, 768.0f}, "Game/Independent/HUD/Menu/Pictures/sampler_full.png");
}

TEST_F(MenuSamplerPicture, AQuarterViewPageMatchesItsReference)
{
    CheckSampler(2, {0.0f, 0.0f, 512.0f, 384.0f}, "Game/Independent/HUD/Menu/Pictures/sampler_quarter.png");
}

