// Projectiles: the factory (placement at the firer, a firer that has gone, the live limit on the host and the
// clients, the create message and the client half it makes), the clear-of-vehicle rule, and the wiring from the
// server inventory.

#include "ProjectileTestSupport.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_CreateFromRecord.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Grenade.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_SatchelCharge.h"
#include "Game/Independent/Player/Server/GLYNT_Projectile_GameHooks.h"
#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"

namespace
{
// The inventory test also uses the next id up for a second player.
constexpr Tevra_Guid THROWER = 1000;
} // namespace

// No entity has the id 4242, so the throw must fail before anything is left behind: the live count
// and the list stay as they were, and no client hears of a projectile.
TEST_F(ProjectileTest, AFirerThatHasGoneGetsNoProjectile)
{
    const u32 uBefore = GLYNT_ServerEntity_Projectile::CountLive();
    EXPECT_EQ(Throw(GLYNTEntityClass_Grenade, Tevra_Vector_3(), 10.0f, 4242), TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(GLYNT_ServerEntity_Projectile::CountLive(), uBefore);
    EXPECT_EQ(GLYNT_ServerEntity_Projectile::GetList().GetCount(), uBefore);
    EXPECT_EQ(CountSent(GLYNT_MSG_CLIENTCREATE, TEVRA_GUID_UNREGISTERED), 0u);
    // The count above covers only messages from the unregistered id, so this pass makes sure that
    // no create message went out under another sender.
    for (const SentMessage& rxSent : s_xSent)
        EXPECT_NE(rxSent.uId, GLYNT_MSG_CLIENTCREATE);
}

// A pickup is an entity class but not a projectile, so the factory asserts, returns the
// unregistered id and adds nothing to the list.
TEST_F(ProjectileTest, AnUnknownClassMakesNothing)
{
    AssertCapture xAsserts;
    EXPECT_EQ(Throw(GLYNTEntityClass_Pickup, Tevra_Vector_3()), TEVRA_GUID_UNREGISTERED);
    EXPECT_TRUE(xAsserts.HasMessage("Unknown projectile class"));
    EXPECT_EQ(GLYNT_ServerEntity_Projectile::GetList().GetCount(), 0u);
}

// Follows one throw across to the client side: the message must be sent once and guaranteed, hold
// the start position and velocity, and have produced a client half by the time the throw returns.
TEST_F(ProjectileTest, TheCreateMessageMakesTheClientHalfWithItsVelocity)
{
    const Tevra_Vector_3 xStart(1.0f, -1.0f, 2.0f);
    const Tevra_Guid uGuid = Throw(GLYNTEntityClass_Grenade, xStart, 12.0f);
    ASSERT_NE(uGuid, TEVRA_GUID_UNREGISTERED);
    ASSERT_EQ(CountSent(GLYNT_MSG_CLIENTCREATE, uGuid), 1u);
    const SentMessage* pxCreate = nullptr;
    for (const SentMessage& rxSent : s_xSent)
        if (rxSent.uId == GLYNT_MSG_CLIENTCREATE)
            pxCreate = &rxSent;
    ASSERT_NE(pxCreate, nullptr);
    const SentMessage& rxCreate = *pxCreate;
    EXPECT_TRUE(rxCreate.bGuaranteed);
    EXPECT_EQ(rxCreate.xData.size(), 84u);
    GLYNT_Projectile_CreateData xData(GLYNTEntityClass_Grenade);
    Tevra_RecordReader xReader(rxCreate.xData.data(), static_cast<u32>(rxCreate.xData.size()));
    ASSERT_TRUE(xData.Read(xReader));
    // The throw gives only a speed; with the default orientation it becomes a velocity along +z.
    EXPECT_FLOAT_EQ(xData.m_xVelocity.z, 12.0f);
    EXPECT_FLOAT_EQ(xData.m_xState.m_xObject.m_xPosition.x, 1.0f);

    GLYNT_ClientEntity_Projectile* pxClient = GLYNT_ClientEntity_Projectile::FindProjectile(uGuid);
    ASSERT_NE(pxClient, nullptr);
    EXPECT_TRUE(pxClient->IsLiveOrdnance());
    // The sizes of every kind's create data.
    const struct
    {
        u16 uClassification;
        u32 uSize;
    } axSizes[] = {{GLYNTEntityClass_Grenade, 84},      {GLYNTEntityClass_BazookaShell, 84},
                   {GLYNTEntityClass_Claymore, 84},     {GLYNTEntityClass_SatchelCharge, 80},
                   {GLYNTEntityClass_M203Grenade, 80},  {GLYNTEntityClass_AmmoPack, 80},
                   {GLYNTEntityClass_Medipack, 80},     {GLYNTEntityClass_Pickup, 0}};
    for (const auto& rxSize : axSizes)
        EXPECT_EQ(GLYNT_Projectile_CreateData::SizeFor(rxSize.uClassification), rxSize.uSize) << rxSize.uClassification;
}

// Fills the game to 63 live projectiles, throws one more, and checks that the oldest gives way on
// the server and on the client.
TEST_F(ProjectileTest, TheSixtyFourthLiveProjectileReplacesTheOldestOnTheClientsToo)
{
    const Tevra_Guid uOldest = Throw(GLYNTEntityClass_Medipack, Tevra_Vector_3());
    GLYNT_ServerEntity_Projectile* pxOldest = GLYNT_ServerEntity_Projectile::FindProjectile(uOldest);
    ASSERT_NE(pxOldest, nullptr);
    // Only this medipack is updated for a second, which makes it clearly the oldest; the ones
    // thrown below are not updated at all.
    Run(*pxOldest, 1.0f);
    // Adds 62 to the one above, which makes 63. Up to here nothing may be replaced.
    for (u32 u = 1; u < 63; ++u)
        ASSERT_NE(Throw(GLYNTEntityClass_Medipack, Tevra_Vector_3(static_cast<f32>(u), 0.0f, 0.0f)),
                  TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(GLYNT_ServerEntity_Projectile::CountLive(), 63u);
    EXPECT_EQ(CountSent(TEVRA_MSG_DESTRUCT, uOldest), 0u);

    const Tevra_Guid uNew = Throw(GLYNTEntityClass_Medipack, Tevra_Vector_3(0.0f, 0.0f, 50.0f));
    ASSERT_NE(uNew, TEVRA_GUID_UNREGISTERED);
    EXPECT_TRUE(pxOldest->IsDestroyPending());
    // The oldest still exists at this point but is waiting to be destroyed, and such a projectile
    // no longer counts as live: 63 - 1 + 1 = 63.
    EXPECT_EQ(GLYNT_ServerEntity_Projectile::CountLive(), 63u);
    EXPECT_EQ(CountSent(TEVRA_MSG_DESTRUCT, uOldest), 1u);
    // Pending entities are removed in the entity system's update, so the client half is looked up
    // only after it.
    Tevra_Entity_System::Update();
    EXPECT_EQ(GLYNT_ClientEntity_Projectile::FindProjectile(uOldest), nullptr);
    EXPECT_NE(GLYNT_ClientEntity_Projectile::FindProjectile(uNew), nullptr);
}

// A start position that would overlap a wall is pulled back along the throw until the projectile's
// box lies within the thrower's own. Sideways position and height are kept.
TEST_F(ProjectileTest, AGrenadeThrownIntoAWallStartsInsideTheThrowersBox)
{
    BodiedActor* pxThrower = TEVRA_NEW BodiedActor(THROWER, GLYNTEntityClass_Player, Tevra_Vector_3(), m_pxHumanBox.get());
    TEVRA_NEW Wall(Tevra_Vector_3(0.0f, 0.0f, 0.6f), m_pxWallBox.get());
    // The grenade's box (0.1 each way) would cross the wall's face at z = 0.35.
    const Tevra_Guid uGuid = Throw(GLYNTEntityClass_Grenade, Tevra_Vector_3(0.0f, -1.5f, 0.4f), 10.0f, THROWER);
    GLYNT_ServerEntity_Projectile* pxGrenade = GLYNT_ServerEntity_Projectile::FindProjectile(uGuid);
    ASSERT_NE(pxGrenade, nullptr);
    const Tevra_Vector_3 xPlaced = pxGrenade->GetDynamicsBlock()->GetPosition();
    // The grenade's box (0.1 each way) ends 0.01 inside the thrower's front face at z = 0.3.
    EXPECT_NEAR(xPlaced.z, 0.3f - 0.1f - 0.01f, 1e-5f);
    EXPECT_NEAR(xPlaced.x, 0.0f, 1e-5f);
    EXPECT_NEAR(xPlaced.y, -1.5f, 1e-5f);
    EXPECT_EQ(pxGrenade->GetDynamicsBlock()->GetLinkedID(), pxThrower->GetDynamicsBlock()->GetID());

    // In the open it starts where it was thrown from.
    const Tevra_Guid uOpen = Throw(GLYNTEntityClass_Grenade, Tevra_Vector_3(0.0f, -1.5f, -0.5f), 10.0f, THROWER);
    EXPECT_NEAR(GLYNT_ServerEntity_Projectile::FindProjectile(uOpen)->GetDynamicsBlock()->GetPosition().z, -0.5f, 1e-5f);
}

// A shell fired from a vehicle ignores dynamic objects at first so that it does not hit the
// vehicle it starts in. Once it is clear of it, an update drops both the flag and the vehicle's
// id.
TEST_F(ProjectileTest, ARocketFromAVehicleIsNoObstacleUntilClearOfIt)
{
    BodiedActor* pxVehicle =
        TEVRA_NEW BodiedActor(2000, GLYNTEntityClass_WheeledVehicle, Tevra_Vector_3(), m_pxHumanBox.get());
    // Calls the factory directly in order to name a vehicle, which is given separately from the
    // firer; here there is no firer.
    const Tevra_Guid uGuid = GLYNT_ServerEntity_Projectile::Create(GLYNTEntityClass_BazookaShell, Tevra_Vector_3(0.0f, -1.0f, 0.0f),
                                                                   Tevra_Matrix(), 50.0f, TEVRA_GUID_UNREGISTERED,
                                                                   pxVehicle->GetGuid(), 22);
    GLYNT_ServerEntity_Projectile* pxShell = GLYNT_ServerEntity_Projectile::FindProjectile(uGuid);
    ASSERT_NE(pxShell, nullptr);
    Tevra_Dynamic_Object* pxBlock = pxShell->GetDynamicsBlock();
    EXPECT_TRUE(pxBlock->HasFlag(Tevra_Dynamic_Object::FLAG_IGNORE_DYNAMIC));
    EXPECT_EQ(pxShell->GetVehicleGuid(), pxVehicle->GetGuid());
    // Its box diagonal is about 0.35: 0.3 from the vehicle's box is not yet clear, 0.4 is.
    pxShell->SetPosition(Tevra_Vector_3(0.0f, -1.0f, 0.6f));
    pxShell->Update();
    EXPECT_TRUE(pxBlock->HasFlag(Tevra_Dynamic_Object::FLAG_IGNORE_DYNAMIC));
    pxShell->SetPosition(Tevra_Vector_3(0.0f, -1.0f, 0.7f));
    pxShell->Update();
    EXPECT_FALSE(pxBlock->HasFlag(Tevra_Dynamic_Object::FLAG_IGNORE_DYNAMIC));
    EXPECT_EQ(pxShell->GetVehicleGuid(), TEVRA_GUID_UNREGISTERED);

    // Without a vehicle it is an obstacle from its first update.
    const Tevra_Guid uPlain = Throw(GLYNTEntityClass_BazookaShell, Tevra_Vector_3(5.0f, -1.0f, 0.0f), 50.0f);
    EXPECT_FALSE(GLYNT_ServerEntity_Projectile::FindProjectile(uPlain)->GetDynamicsBlock()->HasFlag(
        Tevra_Dynamic_Object::FLAG_IGNORE_DYNAMIC));
}

// Throws two satchel charges for different owners through the inventory's interface, then
// detonates one owner's and checks that the other charge is untouched.
TEST_F(ProjectileTest, TheServerInventoryThrowsThroughTheFactoryAndDetonatesTheOwnersSatchels)
{
    // Has to come before the world is fetched, since the calls below reach the projectile factory
    // through what is installed here.
    GLYNT_Projectile_GameHooks::Install();
    TEVRA_NEW FakeServerActor(THROWER, 1, GLYNTEntityClass_Player, Tevra_Vector_3());
    TEVRA_NEW FakeServerActor(THROWER + 1, 1, GLYNTEntityClass_Player, Tevra_Vector_3());
    GLYNT_ServerInventory_World& rxWorld = GLYNT_ServerInventory_World::Get();
    rxWorld.CreateProjectile(GLYNTEntityClass_SatchelCharge, Tevra_Vector_3(), Tevra_Vector_3(0.0f, 0.0f, 1.0f), 2.0f,
                             THROWER, TEVRA_GUID_UNREGISTERED, GLYNT_WEAPON_SATCHEL);
    rxWorld.CreateProjectile(GLYNTEntityClass_SatchelCharge, Tevra_Vector_3(), Tevra_Vector_3(1.0f, 0.0f, 0.0f), 2.0f,
                             THROWER + 1, TEVRA_GUID_UNREGISTERED, GLYNT_WEAPON_SATCHEL);
    ASSERT_EQ(GLYNT_ServerEntity_Projectile::CountLive(), 2u);
    rxWorld.DetonateSatchels(THROWER);
    u32 uDetonating = 0;
    for (Tevra_HashedList<GLYNT_ServerEntity_Projectile>::Iterator xIterator(&GLYNT_ServerEntity_Projectile::GetList());
         !xIterator.Done(); xIterator.Next())
    {
        auto* pxSatchel = dynamic_cast<GLYNT_ServerEntity_SatchelCharge*>(xIterator.GetCurrent());
        ASSERT_NE(pxSatchel, nullptr);
        // A charge that has not been detonated has a countdown of zero, so a positive value picks
        // out those that were.
        if (pxSatchel->GetCountdown() > 0.0f)
        {
            ++uDetonating;
            EXPECT_EQ(pxSatchel->GetOwner(), THROWER);
        }
    }
    EXPECT_EQ(uDetonating, 1u);
    // Takes the installed world away again so that it does not stay behind for later tests.
    GLYNT_ServerInventory_World::Set(nullptr);
}

// Saves a grenade in the middle of its smoke, rebuilds it from the bytes under a new id and
// compares the two, then tries a record that ends too early.
TEST_F(ProjectileTest, ASavedProjectileComesBackAsItWasAndACutRecordIsRefused)
{
    auto* pxSmoke = dynamic_cast<GLYNT_ServerEntity_Grenade*>(GLYNT_ServerEntity_Projectile::FindProjectile(
        Throw(GLYNTEntityClass_Grenade, Tevra_Vector_3(3.0f, -1.0f, 2.0f), 5.0f, TEVRA_GUID_UNREGISTERED, 27)));
    ASSERT_NE(pxSmoke, nullptr);
    pxSmoke->OnContact();
    // The contact straight after the throw leaves a smoke grenade 1 s of fuse, so after 1.5 s it
    // has been smoking for about half a second and its smoke time is worth saving.
    Run(*pxSmoke, 1.5f);
    ASSERT_TRUE(pxSmoke->GetProjectileFlags() & GLYNT_ServerEntity_Projectile::FLAG_SMOKE);
    const std::vector<u8> xSaved = Save(*pxSmoke);

    // The original is still alive, so the copy needs an id of its own; the two can then be
    // compared side by side.
    const Tevra_Guid uRestored = 300123;
    auto* pxRestored = dynamic_cast<GLYNT_ServerEntity_Grenade*>(
        Make(GLYNT_CreateFromRecord<GLYNT_ServerEntity_Grenade>, uRestored, xSaved));
    ASSERT_NE(pxRestored, nullptr);
    EXPECT_EQ(pxRestored->GetGrenadeType(), 27);
    EXPECT_EQ(pxRestored->GetProjectileFlags(), pxSmoke->GetProjectileFlags());
    EXPECT_FLOAT_EQ(pxRestored->GetAge(), pxSmoke->GetAge());
    EXPECT_FLOAT_EQ(pxRestored->GetSmokeTime(), pxSmoke->GetSmokeTime());
    EXPECT_EQ(pxRestored->GetShapeID(), GLYNT_ServerEntity_Grenade::GetShape(27));
    EXPECT_NEAR(pxRestored->Tevra_ServerEntity_PhysicalObject::GetPosition().x, 3.0f, 1e-5f);
    EXPECT_TRUE(pxRestored->GetOrientation().IsApproximatelyEqual(pxSmoke->GetOrientation(), 1e-4f));
    EXPECT_FLOAT_EQ(pxRestored->GetTimer(), pxSmoke->GetTimer());
    EXPECT_EQ(Save(*pxRestored).size(), xSaved.size());

    AssertCapture xAsserts;
    // Six bytes are missing from the end, and the maker must return null rather than a half-read
    // grenade. The fresh id below rules out a clash with the copy as the reason.
    std::vector<u8> xCut(xSaved.begin(), xSaved.end() - 6);
    EXPECT_EQ(Make(GLYNT_CreateFromRecord<GLYNT_ServerEntity_Grenade>, uRestored + 1, xCut), nullptr);
}
