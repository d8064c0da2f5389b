/*
 * Checks GLYNT_Core_Data through its public calls: defaults, changed flags, clamping, renderer
 * hooks, profiles, friends, map rotation, campaign progress, the network chunk, and host and join
 * requests. The fixture fills the mission table with twenty missions and then builds the core
 * object a test reaches through Core(). The mission table, the renderer hooks and the weapon
 * accuracy scale are static, so core objects in the process share them, and a test that depends on
 * one has to set it first. Expected assertion messages are read from an AssertCapture, faults in
 * data sent by the host from a RemoteReportCapture.
 */
#include "Game/Independent/Rules/GLYNT_Core_Data.h"

#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Game/Independent/Inventory/GLYNT_Weapon_Availability.h"
#include "Support/AssertCapture.h"
#include "Support/RemoteReportCapture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
// A core data object of its own for each test, with a small mission table.
class GLYNT_Core_DataTest : public ::testing::Test
{
protected:
    // The table is filled before the core object is built, so the missions already exist when its
    // constructor runs. Tests pick them by index: 0 to 2 are the campaign missions, 3 to 19 the
    // multiplayer ones.
    void SetUp() override
    {
        for (u32 u = 0; u < 20; ++u)
        {
            GLYNT_Mission* pxMission = GLYNT_Mission::Create();
            // Identities start at 100, so index 5 is mission 105. Mission() and the identity byte
            // checked in the chunk test both depend on this offset.
            pxMission->m_uMissionID = 100 + u;
            pxMission->m_uCategoryMask = u < 3 ? 0x3u : 0x1Cu; // three campaign missions, the rest multiplayer
            pxMission->m_uCampaignOrder = u;
            GLYNT_Mission_Table::AddMission(pxMission);
        }
        m_pxCore = std::make_unique<GLYNT_Core_Data>();
    }
    // GoogleTest calls this before it destroys the fixture, so m_pxCore still exists while the
    // table shuts down. Without it the next SetUp would add its missions to a table that still
    // held these.
    void TearDown() override { GLYNT_Mission_Table::Shutdown(); }

    // Takes the index used in SetUp, not the identity; the table has entries for 0 to 19.
    static const GLYNT_Mission* Mission(u32 uIndex) { return GLYNT_Mission_Table::FindMission(100 + uIndex); }

    GLYNT_Core_Data& Core() { return *m_pxCore; }

    // Held by pointer because a plain member would be constructed with the fixture, before SetUp
    // has filled the mission table.
    std::unique_ptr<GLYNT_Core_Data> m_pxCore;
};
} // namespace

// Other tests build on defaults like these: the setter test passes them back in to prove that
// nothing is marked, and the profile test expects the default HUD colour after a deletion. A
// changed default has to be changed there too.
TEST_F(GLYNT_Core_DataTest, ConstructionDefaults)
{
    EXPECT_EQ(Core().GetNumLocalPlayers(), 1u);
    EXPECT_EQ(Core().GetMaxPlayers(), 32u);
    EXPECT_TRUE(Core().GetHost());
    EXPECT_EQ(Core().GetLanguage(), 6u);
    EXPECT_EQ(Core().GetControllerMinIdleTime(), 120);
    EXPECT_EQ(Core().GetControllerMaxIdleTime(), 240);
    EXPECT_TRUE(Core().GetCCTFScoringRule());
    EXPECT_EQ(Core().GetGPSCamperTime(), 20.0f);
    EXPECT_FALSE(Core().GetSettingsChanged());
    EXPECT_EQ(Core().GetLocalPlayerSlot(3).m_wszName[0], u'P');
    // Wrapped in a std::u16string so that the text is compared; two char16_t arrays would be
    // compared by address.
    EXPECT_EQ(std::u16string(Core().GetLocalPlayerSlot(3).m_wszName), u"Player");
    EXPECT_EQ(Core().GetPlayerSettings(2).m_uHUDColour, 0xFF04D039u);
    // An exact comparison, so the stored ratio must be the same float that 4.0f / 3.0f gives, not
    // a rounded 1.33f.
    EXPECT_EQ(Core().GetAspectRatio(), 4.0f / 3.0f);
}

// Each case makes two calls: the first passes the value a new object already holds and must leave
// the flag clear, the second passes a different value and must raise it.
TEST_F(GLYNT_Core_DataTest, SettersMarkChangedOnlyWhenTheValueDiffers)
{
    struct Case
    {
        const char* pcName;
        // Lambdas without captures convert to plain function pointers, so a case can carry its own
        // setter calls with their differing argument lists.
        void (*pfnSetSame)(GLYNT_Core_Data&);
        void (*pfnSetOther)(GLYNT_Core_Data&);
    };
    // The first lambda of a case has to repeat the construction default exactly. The display mode
    // case changes just the last argument, from 0 to 2, to show that one differing argument is
    // enough.
    const Case axCases[] = {
        {"display mode", [](GLYNT_Core_Data& r) { r.SetDisplayMode(1024, 768, 75, false, 0); },
         [](GLYNT_Core_Data& r) { r.SetDisplayMode(1024, 768, 75, false, 2); }},
        {"widescreen", [](GLYNT_Core_Data& r) { r.SetWidescreen(false); },
         [](GLYNT_Core_Data& r) { r.SetWidescreen(true); }},
        {"brightness", [](GLYNT_Core_Data& r) { r.SetBrightness(0.5f); },
         [](GLYNT_Core_Data& r) { r.SetBrightness(0.7f); }},
        {"music", [](GLYNT_Core_Data& r) { r.SetMusicVolume(1.0f); },
         [](GLYNT_Core_Data& r) { r.SetMusicVolume(0.2f); }},
        {"server name", [](GLYNT_Core_Data& r) { r.SetServerName(""); },
         [](GLYNT_Core_Data& r) { r.SetServerName("Box"); }},
        {"max rank", [](GLYNT_Core_Data& r) { r.SetMaxRank(19); }, [](GLYNT_Core_Data& r) { r.SetMaxRank(10); }},
        {"look sensitivity", [](GLYNT_Core_Data& r) { r.SetLookSensitivity(0, 0.5f); },
         [](GLYNT_Core_Data& r) { r.SetLookSensitivity(0, 1.5f); }},
        {"HUD colour", [](GLYNT_Core_Data& r) { r.SetHUDColour(1, 0xFF04D039u); },
         [](GLYNT_Core_Data& r) { r.SetHUDColour(1, 0xFF0000FFu); }},
    };
    for (const Case& rxCase : axCases)
    {
        // A new object per case, because a flag raised by one case would still be up in the next
        // and make its first check fail.
        GLYNT_Core_Data xCore;
        rxCase.pfnSetSame(xCore);
        EXPECT_FALSE(xCore.GetSettingsChanged()) << rxCase.pcName;
        rxCase.pfnSetOther(xCore);
        EXPECT_TRUE(xCore.GetSettingsChanged()) << rxCase.pcName;
        // These setters raise the settings flag alone; the profile flag is raised by other calls,
        // such as CreateProfile, SetTextField2 and SetMissionCompleted.
        EXPECT_FALSE(xCore.GetProfileChanged()) << rxCase.pcName;
    }
    // Team, class and skill never mark anything changed.
    Core().SetTeam(0, 5);
    Core().SetClass(0, 1);
    Core().SetSkill(0, 3);
    // Reading the skill back shows that the call took effect, so the clear flag below does not
    // come from an ignored call.
    EXPECT_EQ(Core().GetPlayerSettings(0).m_xMPSettings.m_uSkill, 3);
    EXPECT_FALSE(Core().GetSettingsChanged());
}

// Values out of range are pulled to the nearest limit and stored, not dropped: offset 150 becomes
// 100, texture detail 9 becomes 3, brightness -1 becomes 0, and the player count is held within 2
// to 32.
TEST_F(GLYNT_Core_DataTest, RangesAreKeptOnOptions)
{
    AssertCapture xCapture;
    Core().SetScreenOffsetX(150);
    EXPECT_EQ(Core().GetDisplayOptions().m_iScreenOffsetX, 100);
    EXPECT_TRUE(xCapture.HasMessage("Screenoffset out of range"));
    Core().SetTextureDetail(9);
    EXPECT_EQ(Core().GetDisplayOptions().m_uTextureDetail, 3u);
    Core().SetBrightness(-1.0f);
    EXPECT_EQ(Core().GetDisplayOptions().m_fBrightness, 0.0f);
    Core().SetMaxPlayers(1);
    EXPECT_EQ(Core().GetMaxPlayers(), 2u);
    Core().SetMaxPlayers(64);
    EXPECT_EQ(Core().GetMaxPlayers(), 32u);
    Core().SetGraphicsDefaults();
    EXPECT_EQ(Core().GetDisplayOptions().m_uRefreshRate, 0u);
}

// The renderer's answers are what the record keeps: a size it cannot show becomes the one it fell back to, a
// refused shadow switch stays off, and the brightness is the gamma it took.
TEST_F(GLYNT_Core_DataTest, TheRecordKeepsWhatTheRendererTook)
{
    struct RendererAnswers
    {
        // Takes the size by reference, so the hook can rewrite what gets recorded: 4000 x 3000
        // exceeds 2048 in width and becomes 640 x 480, while 800 x 600 passes through unchanged.
        static void FallBack(u32& ruWidth, u32& ruHeight)
        {
            if (ruWidth > 2048)
            {
                ruWidth = 640;
                ruHeight = 480;
            }
        }
        // The return value is what ends up in the record, whatever was asked for, so a request for
        // true is stored as 0.
        static bool RefuseShadows(bool) { return false; }
        static f32 HalveBrightness(f32 fBrightness) { return fBrightness * 0.5f; }
    };
    GLYNT_Core_Data::RendererHooks xHooks;
    xHooks.pfnSetDisplayMode = &RendererAnswers::FallBack;
    xHooks.pfnSetShadows = &RendererAnswers::RefuseShadows;
    xHooks.pfnSetBrightness = &RendererAnswers::HalveBrightness;
    // The hooks are static and apply to core objects in later tests as well, so they must be taken
    // out again below. The checks in between are EXPECTs, which let the test run on to that point
    // after a failure.
    GLYNT_Core_Data::SetRendererHooks(xHooks);

    Core().SetDisplayMode(4000, 3000, 0, false, 0);
    EXPECT_EQ(Core().GetDisplayOptions().m_uWidth, 640u);
    EXPECT_EQ(Core().GetDisplayOptions().m_uHeight, 480u);
    Core().SetDisplayMode(800, 600, 0, false, 0);
    EXPECT_EQ(Core().GetDisplayOptions().m_uWidth, 800u);
    Core().SetShadows(true);
    EXPECT_EQ(Core().GetDisplayOptions().m_uShadows, 0u);
    Core().SetBrightness(0.8f);
    EXPECT_FLOAT_EQ(Core().GetDisplayOptions().m_fBrightness, 0.4f);

    // Default-constructed hooks remove the three answers. The same shadow request that was refused
    // above is now stored as asked.
    GLYNT_Core_Data::SetRendererHooks(GLYNT_Core_Data::RendererHooks());
    Core().SetShadows(true);
    EXPECT_EQ(Core().GetDisplayOptions().m_uShadows, 1u);
}

// With per-player settings on, a change reaches that player and neither the profile nor the
// changed flag. The order matters: the flag has to be checked before the second half, which raises
// it.
TEST_F(GLYNT_Core_DataTest, PerPlayerSettingsStayOutOfTheSaveRecord)
{
    Core().SetPerPlayerSettings(true);
    Core().SetLookSensitivity(2, 2.0f);
    EXPECT_EQ(Core().GetPlayerSettings(2).m_fLookSensitivity, 2.0f);
    EXPECT_EQ(Core().GetSaveData().m_xProfiles[0].m_xSettings.m_fLookSensitivity, 0.5f);
    EXPECT_FALSE(Core().GetSettingsChanged());

    // Without per-player settings the current profile takes the change and the record is marked.
    Core().SetPerPlayerSettings(false);
    // The call names player 2, yet profile 0 and player 0 both read 2.5 afterwards, because the
    // change goes through the current profile, which is profile 0 on a new object.
    Core().SetLookSensitivity(2, 2.5f);
    EXPECT_EQ(Core().GetSaveData().m_xProfiles[0].m_xSettings.m_fLookSensitivity, 2.5f);
    EXPECT_EQ(Core().GetPlayerSettings(0).m_fLookSensitivity, 2.5f);
    EXPECT_TRUE(Core().GetSettingsChanged());
}

TEST_F(GLYNT_Core_DataTest, WithoutAProfilePlayerSettingsStayWithThePlayer)
{
    // The profile count itself is a valid argument and means that no profile is selected.
    ASSERT_TRUE(Core().SetCurrentProfile(GLYNT_MAX_NUM_PROFILES));
    // Selecting a profile raises the flag by itself, so it is cleared here to leave the last flag
    // check to the two player setters.
    Core().ClearSettingsChanged();
    Core().SetInvertMouse(1, true);
    Core().SetHUDIntensity(1, 40);
    EXPECT_EQ(Core().GetPlayerSettings(1).m_bInvertY, 1);
    EXPECT_EQ(Core().GetPlayerSettings(1).m_uHUDIntensity, 40);
    // Player 0 keeps the default 255: without a profile the change is not passed on to the other
    // player.
    EXPECT_EQ(Core().GetPlayerSettings(0).m_uHUDIntensity, 255);
    EXPECT_FALSE(Core().GetSettingsChanged());
    for (const GLYNT_Profile& rxProfile : Core().GetSaveData().m_xProfiles)
        EXPECT_EQ(rxProfile.m_xSettings.m_uHUDIntensity, 255);
}

// Walks one profile through its life: selection, creation, change, renaming and deletion. A
// refused call returns false, reports a message and leaves the state as it was.
TEST_F(GLYNT_Core_DataTest, Profiles)
{
    AssertCapture xCapture;
    EXPECT_TRUE(Core().SetCurrentProfile(8));
    EXPECT_TRUE(Core().GetSettingsChanged());
    // Two different refusals follow: 9 lies beyond the accepted range, while 2 is in range but has
    // not been created yet.
    EXPECT_FALSE(Core().SetCurrentProfile(9));
    EXPECT_TRUE(xCapture.HasMessage("profile out of range"));
    EXPECT_FALSE(Core().SetCurrentProfile(2));
    EXPECT_TRUE(xCapture.HasMessage("profile does not exist"));
    // Both refused calls left the earlier selection of 8 in place.
    EXPECT_EQ(Core().GetCurrentProfile(), 8u);
    xCapture.Clear();

    Core().ClearSettingsChanged();
    // The name has 44 characters and is cut to 31, not refused. This call uses the char16_t
    // overload, the second attempt below the char one.
    ASSERT_TRUE(Core().CreateProfile(2, u"A very long profile name that goes on and on"));
    EXPECT_TRUE(Core().GetProfileChanged());
    EXPECT_TRUE(Core().GetSettingsChanged());
    EXPECT_EQ(std::strlen(Core().GetProfileName(2)), 31u);
    EXPECT_TRUE(Core().DoesProfileExist(2));
    EXPECT_FALSE(Core().CreateProfile(2, "again"));
    EXPECT_TRUE(xCapture.HasMessage("profile already exists"));

    ASSERT_TRUE(Core().SetCurrentProfile(2));
    // Gives profile 2 a colour other than the default, so that the last check can tell whether
    // deleting it really resets its settings. The profile must be current for the change to land
    // in it.
    Core().SetHUDColour(0, 0xFF112233u);
    ASSERT_TRUE(Core().RenameProfile(2, "Bravo"));
    EXPECT_STREQ(Core().GetProfileName(2), "Bravo");
    // Deletion is allowed while the profile is the current one. It leaves an empty name and
    // default settings in the slot.
    ASSERT_TRUE(Core().DeleteProfile(2));
    EXPECT_FALSE(Core().DoesProfileExist(2));
    EXPECT_STREQ(Core().GetProfileName(2), "");
    EXPECT_EQ(Core().GetSaveData().m_xProfiles[2].m_xSettings.m_uHUDColour, 0xFF04D039u);
}

TEST_F(GLYNT_Core_DataTest, TextFieldsAndFriends)
{
    // The motto is 67 characters long and is cut to 50. Unlike the HUD colour or look sensitivity,
    // a text field raises the profile flag.
    Core().SetTextField2(u"a clan motto that is far longer than fifty characters, really it is");
    EXPECT_EQ(std::u16string(Core().GetPlayerSettings(0).m_xMPSettings.m_wszTextField2).size(), 50u);
    EXPECT_TRUE(Core().GetProfileChanged());

    // Eight friends fill the list, so the ninth is refused with false and the count stays at 8.
    for (u32 u = 0; u < 8; ++u)
        EXPECT_TRUE(Core().AddFriend(("friend" + std::to_string(u)).c_str()));
    EXPECT_FALSE(Core().AddFriend(u"ninth"));
    EXPECT_EQ(Core().GetNumFriends(), 8u);
    // Removing an entry closes the gap: friend1 moves from 1 to 0 and friend7 from 7 to 6, so
    // indexes held from before a removal no longer fit.
    Core().RemoveFriend(0);
    EXPECT_EQ(Core().GetNumFriends(), 7u);
    EXPECT_STREQ(Core().GetFriendName(0), "friend1");
    EXPECT_STREQ(Core().GetFriendName(6), "friend7");

    AssertCapture xCapture;
    // Seven friends remain at 0 to 6, so 7 is the first index past the end; it is reported and
    // removes nothing.
    Core().RemoveFriend(7);
    EXPECT_TRUE(xCapture.HasMessage("Friend number too high"));
    EXPECT_EQ(Core().GetNumFriends(), 7u);
}

// The loop adds missions 3 to 18, sixteen different multiplayer maps. The seventeenth is reported
// and dropped, and the size stays 16.
TEST_F(GLYNT_Core_DataTest, RotationHoldsSixteenMapsAndWraps)
{
    for (u32 u = 0; u < 16; ++u)
        Core().AddMapToRotation(Mission(3 + u % 16), false);
    {
        AssertCapture xCapture;
        Core().AddMapToRotation(Mission(4), false);
        EXPECT_TRUE(xCapture.HasMessage("no free map rotation slots"));
    }
    EXPECT_EQ(Core().GetRotationSize(), 16u);

    Core().SetNextRotationSlot(15);
    const GLYNT_Mission* pxMission = nullptr;
    // Hands out the map in the next slot, 15, then makes that slot the current one and moves the
    // next slot on, wrapping from 15 to 0.
    ASSERT_TRUE(Core().GetNextRotationMap(pxMission, true));
    EXPECT_EQ(pxMission, Core().GetRotationSlot(15));
    EXPECT_EQ(Core().GetNextRotationSlot(), 0u);
    EXPECT_EQ(Core().GetCurrentRotationSlot(), 15u);
}

// Traces one rotation through its edits. It starts as missions 3, 4, 5, 6 in slots 0 to 3.
TEST_F(GLYNT_Core_DataTest, RotationEditsKeepTheCurrentSlotOnItsEntry)
{
    for (u32 u = 0; u < 4; ++u)
        Core().AddMapToRotation(Mission(3 + u), false);
    Core().SetNextRotationSlot(1);
    // With true the map goes in at the next slot, here 1, and the later ones move up, which gives
    // 3, 9, 4, 5, 6; with false it goes to the end.
    Core().AddMapToRotation(Mission(9), true);
    EXPECT_EQ(Core().GetRotationSlot(1), Mission(9));
    EXPECT_EQ(Core().GetRotationSlot(2), Mission(4));
    EXPECT_EQ(Core().GetRotationSlot(4), Mission(6));

    // The swap gives 3, 5, 4, 9, 6. The next slot moves from 1 to 3 along with mission 9, so the
    // same map is still due.
    Core().SwapRotationSlots(1, 3);
    EXPECT_EQ(Core().GetNextRotationSlot(), 3u);
    EXPECT_EQ(Core().GetRotationSlot(3), Mission(9));

    // Removing the slot at the end while it is current moves the current slot to the new last slot.
    Core().SetNextRotationSlot(4);
    Core().RemoveFromRotation(4);
    EXPECT_EQ(Core().GetRotationSize(), 4u);
    EXPECT_EQ(Core().GetNextRotationSlot(), 3u);

    Core().ClearRotation();
    AssertCapture xCapture;
    // Starts from a real mission, so the null afterwards proves that the failing call cleared the
    // output pointer.
    const GLYNT_Mission* pxMission = Mission(0);
    EXPECT_FALSE(Core().GetNextRotationMap(pxMission, true));
    EXPECT_EQ(pxMission, nullptr);
    EXPECT_TRUE(xCapture.HasMessage("Map rotation is empty."));
    EXPECT_FALSE(Core().ResetRotation());
    EXPECT_EQ(Core().GetCurrentRotationSlot(), 0u);
    EXPECT_TRUE(xCapture.HasMessage("no maps to rotate"));
    // On an empty rotation even slot 0 is too high.
    Core().RemoveFromRotation(0);
    EXPECT_TRUE(xCapture.HasMessage("map rotation slot number too high"));
}

// Progress is kept twice: setters write a working copy, and CommitCampaignProgress carries it into
// the saved one. The last argument of the getters picks the copy, true for working and false for
// saved.
TEST_F(GLYNT_Core_DataTest, CampaignProgressOnlyRises)
{
    Core().SetItemPoints(0, 5, 2);
    // The lower value is ignored without a report, so the item keeps its 2 points.
    Core().SetItemPoints(0, 5, 1);
    EXPECT_EQ(Core().GetItemPoints(0, 5, true), 2u);
    EXPECT_FALSE(Core().IsItemAvailable(0, 5, true));
    Core().SetItemPoints(0, 5, 4);
    EXPECT_TRUE(Core().IsItemAvailable(0, 5, true));
    // The 4 points have not been committed, so the saved copy still shows the item as unavailable.
    EXPECT_FALSE(Core().IsItemAvailable(0, 5, false));
    {
        AssertCapture xCapture;
        // Five points are refused outright, not cut to 4, so item 6 stays at 0.
        Core().SetItemPoints(0, 6, 5);
        EXPECT_TRUE(xCapture.HasMessage("too many points spent"));
        EXPECT_EQ(Core().GetItemPoints(0, 6, true), 0u);
    }

    // A score is kept only once the mission is completed, and only raised.
    Core().SetMissionScore(0, 1, 50);
    EXPECT_EQ(Core().GetMissionScore(0, 1), 0);
    Core().ClearSettingsChanged();
    Core().SetMissionCompleted(0, 1);
    EXPECT_TRUE(Core().GetProfileChanged());
    Core().SetMissionScore(0, 1, 50);
    Core().SetMissionScore(0, 1, 20);
    EXPECT_EQ(Core().GetMissionScore(0, 1), 50);

    Core().SetMissionFlag(0, 2, 1);
    Core().SetCampaignStat(0, 4, 9);
    EXPECT_FALSE(Core().GetMissionFlag(0, 2, 1, false));
    Core().ClearSettingsChanged();
    // Copies the flag and the stat into the saved copy. The second commit below finds nothing new
    // and must leave the changed flag clear.
    Core().CommitCampaignProgress(0);
    EXPECT_TRUE(Core().GetSettingsChanged());
    EXPECT_TRUE(Core().GetMissionFlag(0, 2, 1, false));
    EXPECT_EQ(Core().GetCampaignStat(0, 4, false), 9u);
    Core().ClearSettingsChanged();
    Core().CommitCampaignProgress(0);
    EXPECT_FALSE(Core().GetSettingsChanged());

    // The slot follows the difficulty.
    Core().SetDifficulty(2);
    EXPECT_EQ(Core().GetItemPoints(0, 5, true), 0u);
    EXPECT_EQ(Core().GetSaveData().m_xProfiles[0].m_axCampaigns[1].m_xWorking.m_auItemPoints[5], 4u);

    AssertCapture xCapture;
    // From here on, indexes out of range are reported and answered with false or 0.
    EXPECT_FALSE(Core().IsMissionCompleted(1, 0));
    EXPECT_TRUE(xCapture.HasMessage("Campaign out of range"));
    EXPECT_FALSE(Core().IsMissionCompleted(0, 3)); // only three single-player missions exist
    EXPECT_TRUE(xCapture.HasMessage("Mission out of range"));
    EXPECT_EQ(Core().GetCampaignStat(0, 5, true), 0u);
    EXPECT_TRUE(xCapture.HasMessage("Stat out of range"));
    EXPECT_EQ(Core().GetItemPoints(0, 20, true), 0u);
    EXPECT_TRUE(xCapture.HasMessage("Item out of range"));
}

// Server and client live in one process, so static state has to be reset between writing and
// reading to prove that the chunk carried it.
TEST_F(GLYNT_Core_DataTest, NetworkChunkCarriesTheGameToAClient)
{
    GLYNT_Core_Data& rxServer = Core();
    rxServer.SetCurrentMission(Mission(5));
    // Must come before the rule changes, because GetCurrentGameRules returns the record of the
    // current game type.
    rxServer.SetGameType(GLYNT_GAME_TYPE_CTF);
    rxServer.GetCurrentGameRules().m_iScoreLimit = 9;
    rxServer.GetCurrentGameRules().m_iGameSpeed = 150;
    rxServer.SetControllerMinIdleTime(30);
    rxServer.SetShowPlayerRanks(true);
    rxServer.SetBulletShovePower(3.0f);
    rxServer.SetCCTFScoringRule(false);
    GLYNT_Weapon_Availability::SetAccuracyScale(2.0f);

    // Larger than needed and filled with 0xCD, so a byte the writer skipped would show; the
    // padding byte at 21 must come out as 0.
    std::vector<u8> xChunk(600, 0xCD);
    // The 504 bytes are a 44-byte header followed by the 460-byte rules record.
    ASSERT_EQ(rxServer.WriteNetworkChunk(xChunk.data(), static_cast<u32>(xChunk.size()), 1004), 504u);
    EXPECT_EQ(xChunk[0], 1);     // version
    EXPECT_EQ(xChunk[4], 105);   // mission identity
    EXPECT_EQ(xChunk[8], 4);     // game type
    EXPECT_EQ(xChunk[21], 0);    // padding after show-ranks
    // 1004 is 0x3EC and numbers are stored low byte first, so offset 40 holds 0xEC.
    EXPECT_EQ(xChunk[40], 0xEC); // server player GUID 1004, low byte
    EXPECT_EQ(xChunk[44 + 4], 4); // the rules record's mode

    // Puts the shared scale back to 1, so the 2.0 read later can only have come from the chunk.
    GLYNT_Weapon_Availability::SetAccuracyScale(1.0f);
    GLYNT_Core_Data xClient;
    xClient.SetCurrentMission(Mission(5));
    EXPECT_EQ(xClient.ReadNetworkChunk(xChunk.data(), 504), 504u);
    EXPECT_EQ(xClient.GetGameType(), GLYNT_GAME_TYPE_CTF);
    EXPECT_EQ(xClient.GetCurrentGameRules().m_iScoreLimit, 9);
    EXPECT_EQ(xClient.GetCurrentGameRules().m_iGameSpeed, 150);
    EXPECT_EQ(xClient.GetControllerMinIdleTime(), 30);
    EXPECT_TRUE(xClient.GetShowPlayerRanks());
    EXPECT_EQ(xClient.GetBulletShovePower(), 3.0f);
    EXPECT_FALSE(xClient.GetCCTFScoringRule());
    EXPECT_EQ(xClient.GetServerPlayerGuid(), 1004u);
    EXPECT_EQ(GLYNT_Weapon_Availability::GetAccuracyScale(), 2.0f);
    // Only the capture-the-flag record took the rules.
    EXPECT_EQ(xClient.GetGameRules(GLYNT_GAME_TYPE_DM).m_iScoreLimit, 45);
}

// A refused chunk returns 0 and must not be taken in part; an accepted one returns the 504 bytes
// it used.
TEST_F(GLYNT_Core_DataTest, NetworkChunkRefusals)
{
    std::vector<u8> xChunk(504);
    Core().SetGameType(GLYNT_GAME_TYPE_DM);
    ASSERT_EQ(Core().WriteNetworkChunk(xChunk.data(), 504, 999), 504u);

    // The chunk comes from the host: its faults get the rate-limited report of remote input, not assertions.
    GLYNT_Core_Data xClient;
    RemoteReportCapture xReports;
    std::vector<u8> xOtherVersion = xChunk;
    xOtherVersion[0] = 2;
    EXPECT_EQ(xClient.ReadNetworkChunk(xOtherVersion.data(), 504), 0u);
    EXPECT_TRUE(xReports.LastStartsWith("Incompatible version for core data network chunk"));
    EXPECT_EQ(xClient.ReadNetworkChunk(xChunk.data(), 503), 0u);
    std::vector<u8> xBadType = xChunk;
    xBadType[8] = 12;
    EXPECT_EQ(xClient.ReadNetworkChunk(xBadType.data(), 504), 0u);
    std::vector<u8> xBadRules = xChunk;
    // Offset 48 is the mode inside the rules record. The header is still good here, so this case
    // shows that the rules are checked too.
    xBadRules[44 + 4] = 40;
    EXPECT_EQ(xClient.ReadNetworkChunk(xBadRules.data(), 504), 0u);
    // The last chunk named deathmatch as a valid type, so an unchanged game type means that
    // nothing was applied before the rules were refused.
    EXPECT_EQ(xClient.GetGameType(), GLYNT_GAME_TYPE_SINGLEPLAYER);

    // A client on another map is told so; the settings are still taken.
    xClient.SetCurrentMission(Mission(4));
    EXPECT_EQ(xClient.ReadNetworkChunk(xChunk.data(), 504), 504u);
    EXPECT_TRUE(xReports.LastStartsWith("Server playing different map."));
    EXPECT_EQ(xClient.GetGameType(), GLYNT_GAME_TYPE_DM);

    // The accuracy scale is kept within 0.1..10 whatever the server sends.
    std::vector<u8> xWild = xChunk;
    const f32 fHuge = 1e9f;
    // Offset 28 holds the accuracy scale. The value is copied in as bytes because the buffer has
    // no float object to assign to.
    std::memcpy(&xWild[4 + 24], &fHuge, 4);
    EXPECT_EQ(xClient.ReadNetworkChunk(xWild.data(), 504), 504u);
    EXPECT_EQ(GLYNT_Weapon_Availability::GetAccuracyScale(), 10.0f);
}

TEST_F(GLYNT_Core_DataTest, HostAndJoinRequests)
{
    Core().AddMapToRotation(Mission(7), false);
    Core().AddMapToRotation(Mission(8), false);
    // Points at the second map on purpose: RequestHost must go back to slot 0 and start with
    // mission 7.
    Core().SetNextRotationSlot(1);
    Core().RequestHost();
    EXPECT_TRUE(Core().GetNetworkGame());
    EXPECT_TRUE(Core().GetHost());
    EXPECT_TRUE(Core().GetStartRequested());
    EXPECT_EQ(Core().GetGameType(), GLYNT_GAME_TYPE_DM);
    EXPECT_EQ(Core().GetCurrentMission(), Mission(7));
    EXPECT_EQ(Core().GetNextRotationSlot(), 0u);

    GLYNT_Core_Data xJoiner;
    // Zero local players is raised to 1 by the join request.
    xJoiner.SetNumLocalPlayers(0);
    // The stored address ends after 21 characters, the length of the longest dotted address with a
    // five-digit port; the tail is dropped.
    xJoiner.RequestJoin("123.123.123.123:65535-and-more");
    EXPECT_FALSE(xJoiner.GetHost());
    EXPECT_EQ(xJoiner.GetNumLocalPlayers(), 1u);
    EXPECT_STREQ(xJoiner.GetJoinAddressText(), "123.123.123.123:65535");
    EXPECT_EQ(std::u16string(xJoiner.GetJoinAddress()), u"123.123.123.123:65535");
    // A shorter address must replace the longer one completely, with none of the old text left
    // behind it.
    xJoiner.SetJoinAddressForNetworkGame(u"127.0.0.1");
    EXPECT_STREQ(xJoiner.GetJoinAddressText(), "127.0.0.1");
}
