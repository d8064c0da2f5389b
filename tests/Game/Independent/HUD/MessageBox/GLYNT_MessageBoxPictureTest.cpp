// The event feed on the real OpenGL device at 640 x 480 with the content writer's fonts and icons, as a lone player
// sees it a moment after a join and a kill: two lines at the top left of the feed's box, in the feed's colour, the
// kill line with its weapon and head-shot icons between the two names.
//
//   feed_kill.png  the screen's top-left 320 x 120 pixels: "Boris joined the game" above
//                  "Anna <weapon><head> Boris", over the plain backdrop.

#include "../HUDPictureFixture.h"

#include "Game/Independent/HUD/MessageBox/GLYNT_MessageBox.h"
#include "Game/Independent/HUD/MessageBox/GLYNT_MessageBox_System.h"
#include "Game/Independent/Multiplayer/Events/GLYNT_Multiplayer_EventSystem.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Support/PictureCompare.h"

#include <string>

namespace
{
using MessageBoxPictures = HUDPictureFixture;

// The feed's corner of the screen, where its lines are: the comparison is held to it, so that the lines are a
// large share of what is compared.
Picture FeedCorner(const Picture& rxShot)
{
    return PictureCompare::Cut(rxShot, 0, 0, 320, 120);
}
} // namespace

TEST_F(MessageBoxPictures, TheEventFeedShowsAJoinAndAKillLine)
{
    ASSERT_NO_FATAL_FAILURE(LoadHUDContent());
    ASSERT_TRUE(GLYNT_MessageBox_System::Create(0x20));
    const std::u16string xKill = std::u16string(u"Anna ") + GLYNT_Multiplayer_EventSystem::GLYPH_OTHER +
                                 GLYNT_Multiplayer_EventSystem::GLYPH_HEAD + u" Boris";
    ASSERT_TRUE(GLYNT_MessageBox_System::ShowText(u"Boris joined the game", GLYNT_MESSAGEBOX_EVENTFEED, 1, 0.0f));
    ASSERT_TRUE(GLYNT_MessageBox_System::ShowText(xKill.c_str(), GLYNT_MESSAGEBOX_EVENTFEED, 1, 0.0f));
    GLYNT_MessageBox_FrameTimes xTimes;
    xTimes.fReal = 0.1f;
    xTimes.fGame = 0.1f;
    for (u32 u = 0; u < 3; ++u)
        GLYNT_MessageBox_System::Update(xTimes);

    Tevra_Render::BeginFrame();
    DrawBackdrop();
    GLYNT_MessageBox_System::Draw(xTimes);
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    GLYNT_MessageBox_System::Destroy();
    EXPECT_TRUE(PictureCompare::MatchesReference(FeedCorner(xPicture), "Game/Independent/HUD/MessageBox/Pictures/feed_kill.png",
                                                 {8, 0.002}));
}
