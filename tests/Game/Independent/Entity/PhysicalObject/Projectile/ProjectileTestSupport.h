#pragma once
// Test support for the projectiles: the level objects' single-machine set-up with the projectiles' client halves
// built from their create messages and their update layouts registered, a small box for every projectile shape,
// firers with a body, and the explosion messages the clients were sent.

#include "../LevelObjectTestSupport.h"

#include "Game/Independent/Damage/GLYNT_ExplosionMessage.h"
#include "Game/Independent/Damage/GLYNT_Explosion_System.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ClientEntity_Projectile.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ProjectileRecords.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Projectile.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"

#include "Support/AssertCapture.h"
#include "Support/FakeServerPlayer.h"

#include <memory>

// A firer with a human-sized body (0.6 wide and deep, 1.8 high above its feet; y points down).
class BodiedActor : public FakeServerActor
{
public:
    BodiedActor(Tevra_Guid uGuid, u16 uClassification, const Tevra_Vector_3& xPosition, Tevra_Collision_Object* pxShape)
        : Tevra_Entity_Server(uGuid, uClassification), FakeServerActor(uGuid, 1, uClassification, xPosition)
    {
        AllocateDynamicsBlock(TEVRA_DYNAMIC_BLOCK_EXTERNAL_CONTROL);
        GetDynamicsBlock()->SetCollisionObject(pxShape);
        SetPosition(xPosition);
        GetDynamicsBlock()->RecomputeWorldBox();
        StopClientUpdates();
    }
    void SendClientUpdate() override {}
};

// A fixed slab of the world the tests throw against.
class Wall : public GLYNT_ServerEntity_PhysicalObject
{
public:
    Wall(const Tevra_Vector_3& xPosition, Tevra_Collision_Object* pxShape)
        : Tevra_Entity_Server(TEVRA_GUID_UNREGISTERED, TevraEntityClass_StaticObject)
    {
        AllocateDynamicsBlock(TEVRA_DYNAMIC_BLOCK_EXTERNAL_CONTROL);
        GetDynamicsBlock()->SetCollisionObject(pxShape);
        SetPosition(xPosition);
        GetDynamicsBlock()->RecomputeWorldBox();
        StopClientUpdates();
    }
    void SendClientUpdate() override {}
};

class ProjectileTest : public LevelObjectTest
{
public:
    // The game's creation of client halves from their create messages; explosions need no half.
    static bool BuildProjectile(Tevra_Message* pxMessage)
    {
        return GLYNT_Entity_System::ClientCreate(pxMessage) || pxMessage->GetMessageId() == GLYNT_MSG_EXPLOSION;
    }

protected:
    void SetUp() override
    {
        LevelObjectTest::SetUp();
        Tevra_Project_Entity::Hooks xEntityHooks;
        xEntityHooks.pfnHandleUntargetedMessage = BuildProjectile;
        xEntityHooks.pfnRegisterUpdateMessage = GLYNT_Entity_System::RegisterUpdateMessage;
        Tevra_Project_Entity::SetHooks(xEntityHooks);
        s_pxSmallBox = std::make_unique<Tevra_Collision_Box>(-0.1f, 0.1f, -0.1f, 0.1f, -0.1f, 0.1f);
        Tevra_Dynamic_Extents::SetProjectExtentsHandler([](s32, u32, Tevra_Guid) -> Tevra_Collision_Object* {
            return s_pxSmallBox.get();
        });
        m_pxHumanBox = std::make_unique<Tevra_Collision_Box>(-0.3f, 0.3f, -1.8f, 0.0f, -0.3f, 0.3f);
        m_pxWallBox = std::make_unique<Tevra_Collision_Box>(-5.0f, 5.0f, -3.0f, 0.0f, -0.25f, 0.25f);
        GLYNT_ServerEntity_Projectile::SetHooks(GLYNT_ServerEntity_Projectile::Hooks());
        // The explosion system, as the game's start-up installs it.
        GLYNT_ServerEntity_Projectile::SetExplosionHooks(
            {&GLYNT_Explosion_System::Explode, &GLYNT_Explosion_System::SendExplosionMessage});
    }
    void TearDown() override
    {
        {
            // Packs still in the air at the end give their ammunition away with a report.
            AssertCapture xAsserts;
            LevelObjectTest::TearDown();
        }
        GLYNT_ServerEntity_Projectile::SetHooks(GLYNT_ServerEntity_Projectile::Hooks());
        GLYNT_ServerEntity_Projectile::SetExplosionHooks({});
        s_pxSmallBox.reset();
    }

    // A projectile facing along +z at the speed.
    static Tevra_Guid Throw(u16 uClassification, const Tevra_Vector_3& xPosition, f32 fSpeed = 10.0f,
                            Tevra_Guid uFirer = TEVRA_GUID_UNREGISTERED, s32 iWeapon = 25)
    {
        return GLYNT_ServerEntity_Projectile::Create(uClassification, xPosition, Tevra_Matrix(), fSpeed, uFirer,
                                                     TEVRA_GUID_UNREGISTERED, iWeapon);
    }
    template <class Kind> static Kind* Find(Tevra_Guid uGuid)
    {
        return dynamic_cast<Kind*>(GLYNT_ServerEntity_Projectile::FindProjectile(uGuid));
    }
    // Frames of 100 ms of one projectile, until it goes or the time is up; the seconds it lasted.
    f32 Run(GLYNT_ServerEntity_Projectile& rxProjectile, f32 fSeconds)
    {
        f32 fTime = 0.0f;
        for (s32 i = static_cast<s32>(fSeconds * 10.0f + 0.5f); i > 0 && !rxProjectile.IsDestroyPending(); --i)
        {
            Tick(100);
            rxProjectile.Update();
            fTime += 0.1f;
        }
        return fTime;
    }
    // The explosion types the clients were told of, in order.
    static std::vector<s32> Explosions()
    {
        std::vector<s32> xTypes;
        for (const SentMessage& rxSent : s_xSent)
        {
            if (rxSent.uId != GLYNT_MSG_EXPLOSION || rxSent.xData.size() != GLYNT_ExplosionMessageRecord::SIZE)
                continue;
            Tevra_RecordReader xReader(rxSent.xData.data(), static_cast<u32>(rxSent.xData.size()));
            GLYNT_ExplosionMessageRecord xRecord;
            if (xRecord.Read(xReader))
                xTypes.push_back(xRecord.m_iExplosionType);
        }
        return xTypes;
    }

    static inline std::unique_ptr<Tevra_Collision_Box> s_pxSmallBox;
    std::unique_ptr<Tevra_Collision_Box> m_pxHumanBox;
    std::unique_ptr<Tevra_Collision_Box> m_pxWallBox;
};
