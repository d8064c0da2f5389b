/*
 * Builds a GLYNT_HUD over settable state and records what it gives out. A test fills m_xSource,
 * calls MakeHUD, advances the HUD with Frame and then calls Draw2D, after which QuadsOf cuts the
 * recorded quads at the step marks left by RecordStep. The step recorder gets no user pointer, so
 * it finds the fixture through s_pxCurrent, while the sound callbacks receive the fixture as
 * pUser. Draw2D needs a HUD made first; Frame also runs without one.
 */
#pragma once
// Test support for the HUD: a player that answers what a test sets (the double of the controller, its player's
// entities, inventory and the level's map entities), the HUD's tiles and pictures made by the content writer,
// the game fonts, every quad recorded with the 2D pass's step it was drawn in, sounds recorded instead of played,
// and a clock the test drives.

#include "Game/Independent/HUD/GLYNT_HUD.h"
#include "Game/Independent/Interface/GLYNT_HUD_Sounds.h"
#include "Game/Independent/HUD/GLYNT_HUD_Source.h"
#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Interface/Tevra_LocalisedText.h"
#include "Support/FakeNetworkTransport.h"
#include "tools/ContentWriter/GLYNT_HUDContent.h"
#include "tools/ContentWriter/Tevra_ContentChunks.h"

#include "../Interface/GameFontFixture.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class FakeHUDSource : public GLYNT_HUD_Source
{
public:
    u32 GetPlayerIndex() const override { return 0; }
    Tevra_Guid GetPlayerGuid() const override { return m_uGuid; }
    u32 GetHUDColourOption() const override { return m_uColour; }
    u8 GetHUDOpacity() const override { return m_uOpacity; }
    void GetRules(GLYNT_HUD_Rules& rxRules) const override { rxRules = m_xRules; }
    void GetPlayer(GLYNT_HUD_Player& rxPlayer) const override { rxPlayer = m_xPlayer; }
    void GetInventory(GLYNT_HUD_Inventory& rxInventory) const override { rxInventory = m_xInventory; }
    void GetAim(GLYNT_HUD_Aim& rxAim) const override { rxAim = m_xAim; }
    // Teams 4 and 5 are hostile to each other, and team 3 to whatever it is compared with, but
    // only as the first argument: (3, 4) is true while (4, 3) is false.
    bool AreHostileTeams(s32 iA, s32 iB) const override { return (iA == 4 && iB == 5) || (iA == 5 && iB == 4) || iA == 3; }
    u32 GetTeamColour(s32 iTeam) const override { return iTeam == 4 ? 0xFF2040FF : (iTeam == 5 ? 0xFFFF3020 : 0xFF20C020); }
    u32 GetNumMapEntities() const override { return static_cast<u32>(m_xEntities.size()); }
    // The pointer leads into m_xEntities, so it is stale once a test adds or removes entities. An
    // index past the end gives null.
    const GLYNT_HUD_MapEntity* GetMapEntity(u32 u) const override { return u < m_xEntities.size() ? &m_xEntities[u] : nullptr; }
    void GetWaymarker(GLYNT_HUD_Waymarker& rxWaymarker) const override { rxWaymarker = m_xWaymarker; }

    Tevra_Guid m_uGuid = 1000;
    u32 m_uColour = 0x40E0FF;
    u8 m_uOpacity = 0xC0;
    GLYNT_HUD_Rules m_xRules;
    // Found on client and server, in team 1. As first argument of AreHostileTeams that team is
    // hostile to nobody, so a test for enemies has to set other teams.
    GLYNT_HUD_Player m_xPlayer = [] {
        GLYNT_HUD_Player x;
        x.bClientFound = x.bServerFound = true;
        x.iTeam = 1;
        return x;
    }();
    GLYNT_HUD_Inventory m_xInventory = [] {
        GLYNT_HUD_Inventory x;
        x.bPresent = x.bHasProperties = true;
        x.iWeaponType = 1;
        x.uReticuleFlags = 1;
        x.fSpread = 1.0f;
        x.uLoaded = 30;
        x.iSpare = 90;
        return x;
    }();
    GLYNT_HUD_Aim m_xAim;
    std::vector<GLYNT_HUD_MapEntity> m_xEntities;
    GLYNT_HUD_Waymarker m_xWaymarker;
};

class HUDFixture : public GameFontFixture
{
protected:
    static constexpr s32 PROMPT_TEXT = 1454;
    static constexpr s32 PAGE_TEXT = 3;

    void SetUp() override
    {
        // The base class supplies m_xFolder, m_xQuads and Save, which the steps below and the
        // tests rely on, so it is set up first.
        GameFontFixture::SetUp();
        Tevra_Render::SetScreenSize(640, 480);
        Tevra_Camera::ResetTable();
        Tevra_Camera::SetCurrentCamera(0);
        Tevra_Camera::SetViewport(1.0f, 1.0f, 0.0f, 0.0f);
        Tevra_Random::Reset();
        m_pxClock = std::make_unique<TestClock>();
        Tevra_Timers::SetGameTimeScale(1.0f);
        // Made once by the first test of the process; later tests only write the same files into
        // their own folder.
        static const std::vector<GLYNT_HUDContent::File> s_xFiles = GLYNT_HUDContent::MakeFiles();
        ASSERT_TRUE(GLYNT_HUDContent::WriteFiles(m_xFolder.Path().string(), s_xFiles));
        {
            // The capture ends with this block, so asserts raised by later steps or by the test
            // itself are not swallowed.
            AssertCapture xAsserts; // no device: the pages are not uploaded
            for (const char* pcFile : {"Graphics/Tiles/GLYNTTile_HUD2D.tvx", "Graphics/Tiles/GLYNTTile_MapIcons.tvx"})
                ASSERT_TRUE(Tevra_TextureManagement::LoadFileInGroup(pcFile, 1)) << pcFile;
            Tevra_TiledTextureManagement::ReloadTileTextures();
        }
        WriteTexts();
        // The last member is handed back to each callback as pUser, which is how the static
        // functions reach this fixture.
        m_xSounds = {&RecordSound, &StartLoop, &StopLoop, this};
        GLYNT_HUD_Sounds::SetPlayer(&m_xSounds);
        GLYNT_HUD::SetDrawRecorder(&RecordStep);
        // RecordStep uses this pointer unchecked, so nothing may draw through a HUD before this
        // line or after TearDown clears it.
        s_pxCurrent = this;
    }
    void TearDown() override
    {
        // The HUD goes first, while its source, the sound player and the clock are all still
        // there.
        m_pxHUD.reset();
        s_pxCurrent = nullptr;
        GLYNT_HUD::SetDrawRecorder(nullptr);
        GLYNT_HUD_Sounds::SetPlayer(nullptr);
        // These flags are static, so a value set by one test would otherwise carry over to the
        // next.
        GLYNT_HUD::s_bHideHUD2D = GLYNT_HUD::s_bOutlineHUD = false;
        Tevra_LocalisedText::Shutdown();
        m_pxClock.reset();
        Tevra_Camera::ResetTable();
        Tevra_Render::SetScreenSize(1024, 768);
        GameFontFixture::TearDown();
    }

    // The game texts with the prompt's, and the HUD's text page.
    void WriteTexts()
    {
        namespace CC = Tevra_ContentChunks;
        // Every id gets a text, so only PROMPT_TEXT reads differently. Its index, 1454, has to
        // stay below the number of tags.
        std::vector<std::u16string> xTexts(GLYNT_Text_Enums::GLYNT_TEXT_ID_NUM_TAGS, u"text");
        xTexts[PROMPT_TEXT] = u"DISARM";
        Tevra_ChunkWriter xGame;
        CC::WriteLocalText(xGame, xTexts);
        // PAGE_TEXT is the zero-based place in this list: entry 3 is "ALERT".
        CC::WriteTextPage(xGame, GLYNT_HUD::TEXT_PAGE, 0, "hud", {u"a", u"b", u"c", u"ALERT"});
        Save("Text/English.tvx", xGame);
        ASSERT_TRUE(Tevra_LocalisedText::Initialise("Text/English.tvx", 0));
    }

    GLYNT_HUD& MakeHUD()
    {
        // The new HUD is constructed before the old one is destroyed, and references from an
        // earlier call dangle afterwards.
        m_pxHUD = std::make_unique<GLYNT_HUD>(&m_xSource);
        return *m_pxHUD;
    }
    // One frame of the given length (milliseconds) and the HUD's update.
    void Frame(u32 uMilliseconds = 100)
    {
        // The clock moves before the frame time is taken, so the HUD's update already sees the new
        // frame's length.
        m_pxClock->AdvanceMs(uMilliseconds);
        Tevra_Timers::UpdateFrameTime();
        if (m_pxHUD)
            m_pxHUD->Update();
    }
    // The 2D pass, its quads and steps recorded afresh.
    void Draw2D()
    {
        // Both lists are cleared together because the steps hold indices into the quads.
        m_xQuads.clear();
        m_xSteps.clear();
        m_pxHUD->Draw(false);
    }
    // A step's quads run from its own mark to the next step's, or to the end for the last. With
    // marks {"a", 0} and {"b", 3} and five quads, "a" gives quads 0 to 2 and "b" gives 3 and 4. If
    // a name was recorded twice only its first run is returned; an unknown name gives an empty
    // list.
    std::vector<RecordedQuad> QuadsOf(const std::string& xStep) const
    {
        for (std::size_t u = 0; u < m_xSteps.size(); ++u)
            if (m_xSteps[u].first == xStep)
            {
                const std::size_t uEnd = u + 1 < m_xSteps.size() ? m_xSteps[u + 1].second : m_xQuads.size();
                return std::vector<RecordedQuad>(m_xQuads.begin() + static_cast<std::ptrdiff_t>(m_xSteps[u].second),
                                                 m_xQuads.begin() + static_cast<std::ptrdiff_t>(uEnd));
            }
        return {};
    }
    std::vector<std::string> Steps() const
    {
        std::vector<std::string> xNames;
        for (const auto& rxStep : m_xSteps)
            xNames.push_back(rxStep.first);
        return xNames;
    }
    // An unknown key gives -100, which keeps a missing tile apart from the texture index -1.
    s32 TextureOfTile(u32 uKey) const
    {
        const Tevra_TextureTile* pxTile = Tevra_TiledTextureManagement::GetTileByKey(uKey);
        return pxTile ? pxTile->m_iTextureIndex : -100;
    }

    static void RecordStep(const char* pcStep)
    {
        // The number of quads so far is the index of the step's first quad, which holds only if a
        // step is announced before it draws.
        s_pxCurrent->m_xSteps.emplace_back(pcStep, s_pxCurrent->m_xQuads.size());
    }
    static void RecordSound(s32 eSound, f32 fVolume, void* pUser)
    {
        static_cast<HUDFixture*>(pUser)->m_xSoundsPlayed.emplace_back(eSound, fVolume);
    }
    // Every loop gets the same handle, 7. StopLoop ignores the handle and only counts, so a test
    // can tell how many loops stopped but not which.
    static s32 StartLoop(s32 eSound, void* pUser)
    {
        static_cast<HUDFixture*>(pUser)->m_xLoops.push_back(eSound);
        return 7;
    }
    static void StopLoop(s32, void* pUser) { ++static_cast<HUDFixture*>(pUser)->m_iLoopsStopped; }

    static inline HUDFixture* s_pxCurrent = nullptr;
    // Declared before m_pxHUD and so destroyed after it, since the HUD is built with a pointer to
    // this source.
    FakeHUDSource m_xSource;
    std::unique_ptr<GLYNT_HUD> m_pxHUD;
    std::unique_ptr<TestClock> m_pxClock;
    GLYNT_HUD_Sounds::Player m_xSounds = {};
    std::vector<std::pair<std::string, std::size_t>> m_xSteps;
    std::vector<std::pair<s32, f32>> m_xSoundsPlayed;
    std::vector<s32> m_xLoops;
    s32 m_iLoopsStopped = 0;
};
