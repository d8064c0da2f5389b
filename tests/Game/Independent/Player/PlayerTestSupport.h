#pragma once
// Test support for the players' movement: a level with a floor on the real dynamics world, the network front as a
// host with one remote machine (player 1001 on machine 1), the entity system, and a small scripted client half
// and server player whose messages the tests carry themselves.

#include "Game/Independent/Player/Movement/GLYNT_Entity_NetworkFPSPlayer.h"
#include "Game/Independent/Player/Movement/GLYNT_ServerEntity_NetworkFPSPlayer.h"
#include "Independent/Entity/Tevra_Entity_Renderable.h"
#include "Support/CollisionTestSupport.h"
#include "Support/FakeNetworkTransport.h"
#include "Support/LevelSea.h"

#include <deque>
#include <memory>
#include <vector>

struct CarriedMessage
{
    u16 uMessageId = 0;
    std::vector<u8> xData;
    f32 fSentTime = 0.0f;
    f32 fDeliverAt = 0.0f; // the game time it arrives
};

// The player's client human: where the client half puts its samples.
class TestActor : public Tevra_Entity_Renderable
{
public:
    static TestActor* Make(Tevra_Guid uGuid);
    void Render() override {}
};

// A client half driven by a script of axes and buttons; what it sends is kept for the test to carry.
class ScriptedClient : public GLYNT_Entity_NetworkFPSPlayer
{
public:
    bool IsInputDisabled() override { return m_bDisabled; }
    void GetMoveAxes(f32& rfWalk, f32& rfStrafe) override
    {
        rfWalk = m_fWalk;
        rfStrafe = m_fStrafe;
    }
    void GetLookAxes(f32& rfA, f32& rfB) override { rfA = rfB = 0.0f; }
    bool IsLookInverted() override { return false; }
    bool ConsumeJumpRequest() override { return false; }
    bool IsLeaning() override { return false; }
    bool IsZoomed() override { return false; }
    bool GetButton5() override { return false; }
    void ConvertLookToAngles(f32& rfDPitch, f32& rfDYaw, f32, f32, bool) override { rfDPitch = rfDYaw = 0.0f; }
    void AddAngleOffsets(f32&, f32& rfDYaw) override { rfDYaw += m_fTurn; }

    using GLYNT_Entity_NetworkFPSPlayer::CommandStep;
    using GLYNT_Entity_NetworkFPSPlayer::SendPackage;

    f32 m_fWalk = 0.0f;
    f32 m_fStrafe = 0.0f;
    f32 m_fTurn = 0.0f;
    bool m_bDisabled = false;
    std::vector<CarriedMessage> m_xSent;

protected:
    void SendToServerHalf(u16 uMessageId, const u8* pucData, u32 uSize, f32 fSentTime, bool bStampTime) override;
};

// A server player that records the commands it acts on and keeps its answers for the test to carry.
class ScriptedServerPlayer : public GLYNT_ServerEntity_NetworkFPSPlayer
{
public:
    explicit ScriptedServerPlayer(Tevra_Guid uGuid);
    bool CanChangePosture(s32) override { return true; }
    void ChangePosture(s32 iPosture) override { m_iChangedPosture = iPosture; }
    void SetZoomed(bool) override {}
    void ProcessCommandActions(const GLYNT_PlayerCommand& xCommand) override { m_xActions.push_back(xCommand); }

    std::vector<GLYNT_PlayerCommand> m_xActions;
    std::vector<CarriedMessage> m_xAnswers;
    s32 m_iChangedPosture = -1;

protected:
    void SendToClientHalf(u16 uMessageId, const u8* pucData, u32 uSize) override;
};

class PlayerTest : public CollisionTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The level the fixture loads: a floor, and whatever a test adds.
    virtual Tevra_CollisionChunks::Environment TestLevel() const { return MakeLevel({}); }
    // A frame of the given length on the test clock.
    void Tick(f32 fSeconds);

    TestClock m_xClock;
    FakeNetworkTransport m_xTransport;
    Tevra_Collision_Object* m_pxHumanShape = nullptr;
};
