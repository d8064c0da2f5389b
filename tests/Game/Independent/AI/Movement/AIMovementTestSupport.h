#pragma once
// Shared by the AI movement tests: the server's entity system on the real dynamics world (a floor under y = 0),
// NPCs and players as the levels place them, and stand-ins for the vehicles and the gun turret (an actor of the
// vehicle's classification with an externally moved body; the turret also keeps its gun's angles and limits and
// names its gunner).

#include "Game/Independent/AI/Movement/GLYNT_AI_Convoy_Manager.h"
#include "Game/Independent/AI/Movement/GLYNT_AI_Movement.h"
#include "Game/Independent/AI/Movement/GLYNT_AI_TurretBody.h"
#include "Game/Independent/Dynamics/GLYNT_BoundingBox_System.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/Tevra_Dynamic_Extents.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "Support/AssertCapture.h"
#include "Support/CollisionTestSupport.h"
#include "Support/FakeNetworkTransport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace AIMovementTestSupport
{
constexpr u32 SKIN_MILITIA = 1;

inline bool IgnoreServerMessage(Tevra_Message*)
{
    return true;
}

class TestNPC : public GLYNT_ServerEntity_NPC
{
public:
    TestNPC(Tevra_Guid uGuid, const Tevra_Vector_3& xPosition)
        : Tevra_Entity_Server(uGuid, GLYNTEntityClass_NPC), GLYNT_ServerEntity_NPC(uGuid)
    {
        SetSkin(SKIN_MILITIA);
        SetHealth(GetMaxHealth());
        SetPosition(xPosition);
    }
};

// A player's body as the host keeps it: a human of the player class with a player's guid.
class TestPlayer : public GLYNT_ServerEntity_Human
{
public:
    TestPlayer(Tevra_Guid uGuid, const Tevra_Vector_3& xPosition)
        : Tevra_Entity_Server(uGuid, GLYNTEntityClass_Player), GLYNT_ServerEntity_Human(uGuid, GLYNTEntityClass_Player)
    {
        SetHealth(GetMaxHealth());
        SetPosition(xPosition);
    }
};

// A vehicle until the vehicles are in: an actor of the class with a body its owner moves.
class TestVehicle : public GLYNT_ServerEntity_Actor
{
public:
    TestVehicle(Tevra_Guid uGuid, u16 uClassification, const Tevra_Vector_3& xPosition)
        : Tevra_Entity_Server(uGuid, uClassification), GLYNT_ServerEntity_Actor(uGuid, uClassification)
    {
        AllocateDynamicsBlock(TEVRA_DYNAMIC_BLOCK_EXTERNAL_CONTROL);
        SetHealth(100.0f);
        SetPosition(xPosition);
    }
    s32 GetTeam() const override { return 2; }
    Tevra_Guid GetAttachedActorGuid(s32 iSeat) const override
    {
        return iSeat == 0 ? m_uGunner : TEVRA_GUID_UNREGISTERED;
    }

    Tevra_Guid m_uGunner = TEVRA_GUID_UNREGISTERED;
};

class TestTurret : public TestVehicle, public GLYNT_AI_TurretBody
{
public:
    TestTurret(Tevra_Guid uGuid, const Tevra_Vector_3& xPosition)
        : Tevra_Entity_Server(uGuid, GLYNTEntityClass_GunTurret),
          TestVehicle(uGuid, GLYNTEntityClass_GunTurret, xPosition)
    {
    }
    f32 GetTurretYaw() const override { return m_fYaw; }
    f32 GetTurretPitch() const override { return m_fPitch; }
    void SetTurretYaw(f32 fYaw) override { m_fYaw = fYaw; }
    void SetTurretPitch(f32 fPitch) override { m_fPitch = fPitch; }
    f32 GetYawLimit(u32 uIndex) const override { return m_afYawLimit[uIndex & 1]; }
    f32 GetPitchLimit(u32 uIndex) const override { return m_afPitchLimit[uIndex & 1]; }

    f32 m_fYaw = 0.0f;
    f32 m_fPitch = 0.0f;
    f32 m_afYawLimit[2] = {Tevra_Maths::PI, Tevra_Maths::PI};
    f32 m_afPitchLimit[2] = {Tevra_Maths::HALF_PI, Tevra_Maths::HALF_PI};
};

// The yaw of a body's forward (third) column.
inline f32 YawOf(const Tevra_Matrix& xOrientation)
{
    return std::atan2(xOrientation.Get(0, 2), xOrientation.Get(2, 2));
}
} // namespace AIMovementTestSupport

class AIMovementTest : public CollisionTest
{
protected:
    static constexpr u32 FRAME_MS = 33;

    void SetUp() override
    {
        CollisionTest::SetUp();
        Tevra_ClassifiedList_System::Initialise();
        m_pxTransport = std::make_unique<FakeNetworkTransport>();
        ASSERT_TRUE(Tevra_Network::Start(true, true, AIMovementTestSupport::IgnoreServerMessage,
                                         AIMovementTestSupport::IgnoreServerMessage, 1, 8, 4, nullptr));
        Tevra_Entity_System::Init();
        Tevra_Dynamic_Extents::SetProjectExtentsHandler(GLYNT_BoundingBox_System::GetBoundingBoxForObject);
        GLYNT_AI_Convoy_Manager::Reset();
        ASSERT_TRUE(LoadEnvironment(MakeLevel({})));
        m_xClock.AdvanceMs(FRAME_MS);
        Tevra_Timers::UpdateFrameTime();
    }
    void TearDown() override
    {
        m_xMovements.clear();
        m_xActors.clear();
        GLYNT_AI_Convoy_Manager::Reset();
        Tevra_Dynamic_Extents::SetProjectExtentsHandler(nullptr);
        Tevra_Entity_System::Shutdown();
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        m_pxTransport.reset();
        Tevra_ClassifiedList_System::Shutdown();
        CollisionTest::TearDown();
    }

    template <class Actor, class... Arguments> Actor& Add(Arguments&&... xArguments)
    {
        auto pxActor = std::make_unique<Actor>(std::forward<Arguments>(xArguments)...);
        Actor& rxActor = *pxActor;
        m_xActors.push_back(std::move(pxActor));
        return rxActor;
    }
    template <class Movement, class... Arguments> Movement& Move(GLYNT_ServerEntity_Actor& rxOwner,
                                                                 Arguments&&... xArguments)
    {
        auto pxMovement = std::make_unique<Movement>(nullptr, &rxOwner, std::forward<Arguments>(xArguments)...);
        Movement& rxMovement = *pxMovement;
        m_xMovements.push_back(std::move(pxMovement));
        return rxMovement;
    }

    // A frame's clock; the movements update themselves where a test asks.
    void Tick(u32 uMilliseconds = FRAME_MS)
    {
        m_xClock.AdvanceMs(uMilliseconds);
        Tevra_Timers::UpdateFrameTime();
    }

    TestClock m_xClock;
    std::unique_ptr<FakeNetworkTransport> m_pxTransport;
    std::vector<std::unique_ptr<GLYNT_AI_Movement>> m_xMovements; // before the actors they point at go
    std::vector<std::unique_ptr<GLYNT_ServerEntity_Actor>> m_xActors;
};
