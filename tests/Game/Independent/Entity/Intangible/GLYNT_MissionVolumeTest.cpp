// The mission volumes (the mission area's states for players and the co-op separation) and the volume trigger with
// a progress bar (its count, pause and completion, and the progress display it feeds).

#include "../PhysicalObject/LevelObjectTestSupport.h"

#include "Game/Independent/Entity/Intangible/GLYNT_ProgressDisplay.h"
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_MissionVolume.h"
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_VolumeTriggerProgressBar.h"

#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Network/Tevra_Network_State.h"
#include "tools/ContentWriter/GLYNT_MissionRecords.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace
{
using MissionVolume = GLYNT_ServerEntity_MissionVolume;
using ProgressVolume = GLYNT_ServerEntity_VolumeTriggerProgressBar;

// The last state the mission volume hook reported for each player. The hooks are lambdas that
// capture nothing, so what they record has to live at file scope, and SetUp empties it before each
// test.
std::map<Tevra_Guid, s32> s_xAreaStates;
// The same for the co-op separation. Reading either map with operator[] gives 0 for a player who
// has no report yet.
std::map<Tevra_Guid, s32> s_xCoopStates;

// A bare physical object that carries the player entity class, so volumes can meet a player
// without the full player entity. Tevra_Entity_Server is a virtual base, which is why this most
// derived constructor has to initialise it itself.
class Body : public GLYNT_ServerEntity_PhysicalObject
{
public:
    Body(Tevra_Guid uGuid, const Tevra_Vector_3& xPosition)
        : Tevra_Entity_Server(uGuid, GLYNTEntityClass_Player), GLYNT_ServerEntity_PhysicalObject(uGuid, GLYNTEntityClass_Player)
    {
        SetPosition(xPosition);
        StopClientUpdates();
    }
};

class MissionVolumeTest : public LevelObjectTest
{
protected:
    void SetUp() override
    {
        LevelObjectTest::SetUp();
        s_xAreaStates.clear();
        s_xCoopStates.clear();
        MissionVolume::Hooks xHooks;
        xHooks.pfnSetMissionAreaState = [](Tevra_Guid uPlayer, s32 iState) { s_xAreaStates[uPlayer] = iState; };
        xHooks.pfnSetCoopSeparationState = [](Tevra_Guid uPlayer, s32 iState) { s_xCoopStates[uPlayer] = iState; };
        xHooks.pfnAreMissionVolumesInUse = [] { return true; };
        MissionVolume::SetHooks(xHooks);
        // The countdown belongs to the class and not to one volume, so without this a test would
        // start wherever the one before it stopped.
        MissionVolume::ResetCountdown();
    }
    void TearDown() override
    {
        // Hooks and the progress display are static and outlive the test object. Clearing them
        // here, and not at the end of a test body, also covers a test that an ASSERT ends early.
        MissionVolume::SetHooks({});
        GLYNT_ServerEntity_AdvancedVolumeTrigger::SetHooks({});
        GLYNT_ProgressDisplay::SwitchOff();
        LevelObjectTest::TearDown();
    }
    // Builds a volume by writing a record and loading it through CreateFromChunk, so the record
    // format is exercised too. The box runs from fMinX to fMaxX and is centred on 0 in the other
    // two axes, so the tests only have to move a player along x. The result is null if the created
    // entity has another type; the caller deletes it.
    static MissionVolume* MakeVolume(Tevra_Guid uGuid, f32 fMinX, f32 fMaxX, bool bActive = true)
    {
        GLYNT_MissionRecords::MissionVolume xRecord;
        xRecord.xTrigger.xEngine.xTrigger.xHeader.bActive = bActive;
        xRecord.xTrigger.xEngine.xVolumes = {{Tevra_BoundingBox(fMinX, fMaxX, -2.0f, 2.0f, -1.0f, 1.0f), Tevra_Quat()}};
        return dynamic_cast<MissionVolume*>(Make(MissionVolume::CreateFromChunk, uGuid, GLYNT_MissionRecords::Write(xRecord)));
    }
    // The box reaches 1 unit from the origin on each axis. The guid is fixed, so a test deletes
    // one progress volume before it makes the next.
    static ProgressVolume* MakeProgress(f32 fDuration, bool bVisible = true)
    {
        GLYNT_MissionRecords::ProgressVolume xRecord;
        xRecord.xTrigger.xEngine.uListTypes = 1;
        xRecord.xTrigger.xEngine.xVolumes = {{Tevra_BoundingBox(-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f), Tevra_Quat()}};
        xRecord.xSettings.fDuration = fDuration;
        xRecord.xSettings.bVisible = bVisible;
        std::snprintf(xRecord.xSettings.aacTextures[1], GLYNT_ProgressSettings::NAME_BYTES, "%s", "bar.tga");
        return dynamic_cast<ProgressVolume*>(Make(ProgressVolume::CreateFromChunk, 100910, GLYNT_MissionRecords::Write(xRecord)));
    }
    // One frame of 100 ms, then the mission volumes' update.
    void Frame()
    {
        Tick(100);
        MissionVolume::UpdateVolumes();
    }
};
} // namespace

// Inside one volume: 0, wherever the other volumes are; within the warning distance of an active one: 1; beyond, or
// near only an inactive one: 2.
TEST_F(MissionVolumeTest, APlayerIsInsideNearOrOutsideTheActiveVolumes)
{
    MissionVolume* pxA = MakeVolume(100900, 0.0f, 10.0f);
    MissionVolume* pxB = MakeVolume(100901, 20.0f, 30.0f);
    MissionVolume* pxOff = MakeVolume(100902, 50.0f, 60.0f, false);
    ASSERT_TRUE(pxA && pxB && pxOff);
    // The volumes cover 0 to 10, 20 to 30 and, inactive, 50 to 60. At 15 the player is 5 from both
    // active ones, so 1. At 40 the nearest active edge is 10 away, so 2, and at -9 it is 9 away,
    // so 1: the cases pin the warning distance between those two. At 55 the player stands inside
    // the inactive volume, which counts for nothing.
    const struct
    {
        f32 fX;
        s32 iState;
    } axCases[] = {{5.0f, 0}, {25.0f, 0}, {15.0f, 1}, {40.0f, 2}, {55.0f, 2}, {-9.0f, 1}, {-11.0f, 2}};
    for (const auto& rxCase : axCases)
    {
        Body* pxPlayer = TEVRA_NEW Body(TEVRA_GUID_FIRST_PLAYER, Tevra_Vector_3(rxCase.fX, 0.0f, 0.0f));
        s_xAreaStates.clear();
        // The countdown is not reset between cases, so a case may begin at any point of it. Four
        // frames give the update 400 ms to report, and the map keeps the last report.
        for (u32 u = 0; u < 4; ++u)
            Frame();
        EXPECT_EQ(s_xAreaStates[TEVRA_GUID_FIRST_PLAYER], rxCase.iState) << "at x " << rxCase.fX;
        TEVRA_DELETE(pxPlayer);
    }
    TEVRA_DELETE(pxA);
    TEVRA_DELETE(pxB);
    TEVRA_DELETE(pxOff);
}

// Co-op players 45 m apart: state 1; 51 m: 2; one not yet placed: both stay 0.
TEST_F(MissionVolumeTest, CoopPlayersDriftingApartAreToldHowFar)
{
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_COOP);
    // Static so that the lambda below can read it without a capture; each case then switches the
    // second player's placement without installing the hooks again.
    static bool s_bSecondPlaced = true;
    GLYNT_ServerEntity_AdvancedVolumeTrigger::Hooks xPlaced;
    xPlaced.pfnIsPlayerPlaced = [](Tevra_Guid uPlayer) { return uPlayer == TEVRA_GUID_FIRST_PLAYER || s_bSecondPlaced; };
    GLYNT_ServerEntity_AdvancedVolumeTrigger::SetHooks(xPlaced);
    // The last case repeats the 51 m that gave 2 just before, so only the missing placement can
    // account for its 0.
    const struct
    {
        f32 fApart;
        bool bPlaced;
        s32 iState;
    } axCases[] = {{30.0f, true, 0}, {45.0f, true, 1}, {51.0f, true, 2}, {51.0f, false, 0}};
    for (const auto& rxCase : axCases)
    {
        s_bSecondPlaced = rxCase.bPlaced;
        Body* pxFirst = TEVRA_NEW Body(TEVRA_GUID_FIRST_PLAYER, Tevra_Vector_3(0.0f, 0.0f, 0.0f));
        Body* pxSecond = TEVRA_NEW Body(TEVRA_GUID_FIRST_PLAYER + 1, Tevra_Vector_3(rxCase.fApart, 0.0f, 0.0f));
        s_xCoopStates.clear();
        for (u32 u = 0; u < 4; ++u)
            Frame();
        EXPECT_EQ(s_xCoopStates[TEVRA_GUID_FIRST_PLAYER], rxCase.iState) << rxCase.fApart << " m";
        EXPECT_EQ(s_xCoopStates[TEVRA_GUID_FIRST_PLAYER + 1], rxCase.iState) << rxCase.fApart << " m";
        TEVRA_DELETE(pxFirst);
        TEVRA_DELETE(pxSecond);
    }
}

// Duration 0: the first frame inside starts the display, the second completes without dividing by 0.
TEST_F(MissionVolumeTest, ADurationOfZeroCompletesOnTheSecondFrameInside)
{
    ProgressVolume* pxVolume = MakeProgress(0.0f);
    ASSERT_NE(pxVolume, nullptr);
    Body* pxPlayer = TEVRA_NEW Body(TEVRA_GUID_FIRST_PLAYER, Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    Tick(100);
    EXPECT_FALSE(pxVolume->IsVolumeOccupied());
    EXPECT_TRUE(GLYNT_ProgressDisplay::IsActive());
    Tick(100);
    EXPECT_TRUE(pxVolume->IsVolumeOccupied());
    // This also catches a 0 / 0, since a NaN never compares equal to 1.
    EXPECT_FLOAT_EQ(pxVolume->GetProgress(), 1.0f);
    EXPECT_TRUE(GLYNT_ProgressDisplay::IsHolding());
    TEVRA_DELETE(pxPlayer);
    TEVRA_DELETE(pxVolume);
}

// Leaving at 70 % pauses the count and the display, coming back resumes it; an invisible display still counts
// and fires.
TEST_F(MissionVolumeTest, LeavingPausesTheCountAndComingBackResumesIt)
{
    for (bool bVisible : {true, false})
    {
        ProgressVolume* pxVolume = MakeProgress(1.0f, bVisible);
        ASSERT_NE(pxVolume, nullptr);
        Body* pxPlayer = TEVRA_NEW Body(TEVRA_GUID_FIRST_PLAYER, Tevra_Vector_3(0.0f, 0.0f, 0.0f));
        Tick(100);
        EXPECT_FALSE(pxVolume->IsVolumeOccupied());
        // The frame before this loop only started the count, so seven frames of 100 ms out of 1 s
        // give 0.7.
        for (u32 u = 0; u < 7; ++u)
        {
            Tick(100);
            EXPECT_FALSE(pxVolume->IsVolumeOccupied());
        }
        EXPECT_NEAR(pxVolume->GetProgress(), 0.7f, 1e-4f);
        pxPlayer->SetPosition(Tevra_Vector_3(5.0f, 0.0f, 0.0f));
        // Half a second outside would take 0.7 past 1 if the count went on, so a missing pause
        // would show as a completion here.
        for (u32 u = 0; u < 5; ++u)
        {
            Tick(100);
            EXPECT_FALSE(pxVolume->IsVolumeOccupied());
        }
        EXPECT_NEAR(pxVolume->GetProgress(), 0.7f, 1e-4f);
        pxPlayer->SetPosition(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
        // Coming back costs no extra starting frame: this tick already counts, from 0.7 to 0.8.
        Tick(100);
        EXPECT_FALSE(pxVolume->IsVolumeOccupied());
        EXPECT_NEAR(pxVolume->GetProgress(), 0.8f, 1e-4f);
        bool bFired = false;
        // Two more frames make up the missing 0.2. A third is allowed because summed float steps
        // of 0.1 can end just short of 1.
        for (u32 u = 0; u < 3 && !bFired; ++u)
        {
            Tick(100);
            bFired = pxVolume->IsVolumeOccupied();
        }
        EXPECT_TRUE(bFired);
        EXPECT_EQ(GLYNT_ProgressDisplay::GetSettings().bVisible, bVisible);
        TEVRA_DELETE(pxPlayer);
        TEVRA_DELETE(pxVolume);
    }
}

// The display's record from the host: one that cannot be drawn is refused and changes nothing.
TEST_F(MissionVolumeTest, ADisplayRecordThatCannotBeDrawnIsRefused)
{
    GLYNT_ProgressDisplayMessage xDisplay;
    xDisplay.m_fProgress = 0.5f;
    // Each case spoils one field of a copy of the sound record, so a refusal can only come from
    // that field. NaN needs its own case because it fails every ordered comparison, and a check
    // for "below the minimum or above the maximum" would let it pass.
    const struct
    {
        const char* pcName;
        void (*pfnSpoil)(GLYNT_ProgressDisplayMessage&);
    } axCases[] = {
        {"progress above 1", [](GLYNT_ProgressDisplayMessage& rx) { rx.m_fProgress = 1.5f; }},
        {"unknown event", [](GLYNT_ProgressDisplayMessage& rx) { rx.m_uEvent = 7; }},
        {"a huge bar", [](GLYNT_ProgressDisplayMessage& rx) { rx.m_xSettings.aiBarSize[0] = 100000; }},
        {"a fade that is not a number", [](GLYNT_ProgressDisplayMessage& rx) { rx.m_xSettings.fFadeIn = NAN; }},
    };
    // A sound one starts the display on this machine.
    {
        std::vector<u8> xData(GLYNT_ProgressDisplayMessage::SIZE);
        Tevra_RecordWriter xWriter(xData.data(), static_cast<u32>(xData.size()));
        xDisplay.Write(xWriter);
        // Nothing left over means that SIZE matches what Write puts out.
        EXPECT_EQ(xWriter.GetRemaining(), 0u);
        Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_PROGRESS_DISPLAY, static_cast<u32>(xData.size()), 0);
        std::memcpy(pxMessage->GetData(), xData.data(), xData.size());
        // The message is built locally and never travels, so its sender is set by hand before it
        // is handled.
        Tevra_MessageAccess::SetSourceMachine(pxMessage, 1);
        EXPECT_TRUE(GLYNT_ProgressDisplay::HandleMessage(*pxMessage));
        Tevra_Network::FreeMessage(pxMessage);
        EXPECT_TRUE(GLYNT_ProgressDisplay::IsActive());
        // The display has to be off before the loop below, where IsActive tells whether a refused
        // record started it.
        GLYNT_ProgressDisplay::SwitchOff();
    }
    for (const auto& rxCase : axCases)
    {
        GLYNT_ProgressDisplayMessage xBad = xDisplay;
        rxCase.pfnSpoil(xBad);
        std::vector<u8> xData(GLYNT_ProgressDisplayMessage::SIZE);
        Tevra_RecordWriter xWriter(xData.data(), static_cast<u32>(xData.size()));
        xBad.Write(xWriter);
        Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_PROGRESS_DISPLAY, static_cast<u32>(xData.size()), 0);
        std::memcpy(pxMessage->GetData(), xData.data(), xData.size());
        Tevra_MessageAccess::SetSourceMachine(pxMessage, 1);
        // HandleMessage leaves the message with the caller, which frees it whatever the result;
        // EXPECT rather than ASSERT lets the test reach that call after a failure.
        EXPECT_FALSE(GLYNT_ProgressDisplay::HandleMessage(*pxMessage)) << rxCase.pcName;
        Tevra_Network::FreeMessage(pxMessage);
        EXPECT_FALSE(GLYNT_ProgressDisplay::IsActive()) << rxCase.pcName;
    }
}
