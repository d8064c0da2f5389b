// Weapons in a player's controlled inventory, driven frame by frame with control data: draws and swaps with the
// server's acknowledgements, reloads, burst cooldowns, zoom, special attacks, slot cycling, water, the factory,
// snapshots and the starting equipment.

#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerInfo.h"
#include "Game/Independent/Inventory/GLYNT_ControlledInventory_System.h"
#include "Game/Independent/Inventory/GLYNT_Weapon_BulletFiringGun.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Network/Tevra_Message.h"

#include "InventoryTestSupport.h"
#include "Support/AssertCapture.h"
#include "Support/LevelSea.h"
#include "Support/RemoteReportCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Control = GLYNT_WeaponControlData;
// The same guid owns the inventory and stands as both parties of the acknowledgements the tests
// make up.
constexpr Tevra_Guid PLAYER = 1000;

// Each test plays the server: time passes only through Frame() and Run(), acknowledgements come
// only when the test hands them over, and what the inventory sends is read back from the recording
// owner. A weapon that was just drawn therefore stays unable to fire until the test acknowledges
// the change.
class WeaponTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A deathmatch: handling and zoom at their plain speed.
        GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_DM);
        // The inventory keeps a pointer to m_xOwner, so the owner has to outlive it. The attack
        // buffer cleared next is static and would otherwise carry rounds from one test into the
        // next.
        m_pxInventory = std::make_unique<GLYNT_ControlledInventory_System>(PLAYER, &m_xOwner);
        GLYNT_Inventory_Messages::ClearBuffer();
    }
    void TearDown() override
    {
        // The inventory goes first, while its owner and the game type it ran under are still in
        // place; the settings below are global and are put back for whichever test runs next.
        m_pxInventory.reset();
        GLYNT_GlobalParameters::ResetToDefaults();
        GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_SINGLEPLAYER);
    }

    // One frame with these flags (no slot key unless one is given).
    void Frame(u32 uFlags, f32 fSeconds = 0.05f)
    {
        Control xControl;
        // Flags whose slot bits are all zero get RESET_FLAGS, the value NoSlot() returns; flags
        // that carry a slot key go in as they are. SlotKey(0) is zero and would thus count as no
        // key.
        xControl.m_uFlags = (uFlags & Control::SLOT_MASK) ? uFlags : uFlags | Control::RESET_FLAGS;
        xControl.m_xEyePosition = m_xEye;
        m_pxInventory->Update(xControl, fSeconds);
    }
    void Run(f32 fSeconds, u32 uFlags = 0)
    {
        // Whole frames of 0.05 s. The small tolerance absorbs the rounding that builds up in f, so
        // 0.5 s is 10 frames and never an eleventh, which matters where a test checks the state
        // just before a timer ends.
        for (f32 f = 0.0f; f < fSeconds - 1e-4f; f += 0.05f)
            Frame(uFlags);
    }
    void Acknowledge(u16 uMessageId)
    {
        Tevra_Message xMessage;
        xMessage.Describe(uMessageId, 0, PLAYER, PLAYER, 0.0f, nullptr, 0, true);
        // A refused message fails the test here, so this helper suits only acknowledgements the
        // inventory is waiting for.
        EXPECT_TRUE(m_pxInventory->HandleMessage(&xMessage));
    }
    static u32 SlotKey(u32 uSlot) { return uSlot << Control::SLOT_SHIFT; }
    static u32 NoSlot() { return Control::RESET_FLAGS; }

    // The M16 drawn and ready, 90 rifle rounds spare, a Dashkov in the sidearm slot.
    void ArmWithM16()
    {
        m_pxInventory->FillOutFromLoadout(nullptr);
        m_pxInventory->AddItem(GLYNT_INVENTORY_AMMO, GLYNT_AMMO_RIFLE, 90, false);
        // In a helper a failed ASSERT leaves only the helper: the calling test carries on with
        // whatever weapon it has.
        ASSERT_EQ(m_pxInventory->GetCurrentWeaponType(), GLYNT_WEAPON_M16);
        // The inventory waits for this even for the first weapon. Without it the gun would be
        // drawn, but a trigger press would use no rounds.
        Acknowledge(GLYNT_MSG_INVENTORY_CHANGE_WEAPON_ACK);
        Run(0.5f, NoSlot());
        ASSERT_EQ(m_pxInventory->GetCurrentWeaponState(), GLYNT_WEAPONSTATE_IDLE);
    }

    // Declared before the inventory, so that it is destroyed after the inventory that points to
    // it.
    RecordingOwner m_xOwner;
    std::unique_ptr<GLYNT_ControlledInventory_System> m_pxInventory;
    // y grows downward, so this eye is 1.7 m above the origin.
    Tevra_Vector_3 m_xEye{0.0f, -1.7f, 0.0f};
};
} // namespace

// Follows one reload through its two ends: the rounds move when the reload time is over, but the
// state lasts until the server's acknowledgement. Firing first makes room in the magazine, so that
// there is something to reload.
TEST_F(WeaponTest, AReloadWaitsForItsAcknowledgementAndBlocksWeaponChanges)
{
    ArmWithM16();
    GLYNT_Weapon* pxM16 = m_pxInventory->GetCurrentWeapon();
    // A burst: 3 rounds, then a cooldown of 5 fire intervals.
    Frame(NoSlot() | Control::PRIMARY_HELD | Control::PRIMARY_PRESSED, 0.01f);
    EXPECT_EQ(pxM16->GetLoadedAmmo(), 27u);
    EXPECT_EQ(pxM16->GetState(), GLYNT_WEAPONSTATE_FIRING_PRIMARY);
    // 5 intervals of 0.085 s. After 0.4 s there is 0.025 s left and the gun still counts as
    // firing; the next frame of 0.05 s uses that up and returns it to idle.
    EXPECT_FLOAT_EQ(pxM16->GetCooldown(), 0.425f);
    Run(0.4f, NoSlot());
    EXPECT_EQ(pxM16->GetState(), GLYNT_WEAPONSTATE_FIRING_PRIMARY);
    Run(0.05f, NoSlot());
    EXPECT_EQ(pxM16->GetState(), GLYNT_WEAPONSTATE_IDLE);

    Frame(NoSlot() | Control::RELOAD);
    EXPECT_EQ(pxM16->GetState(), GLYNT_WEAPONSTATE_RELOADING);
    // The start is reported as soon as the reload begins; the separate RELOAD message follows only
    // when the rounds go in.
    EXPECT_EQ(m_xOwner.Count(GLYNT_MSG_INVENTORY_RELOAD_START), 1u);
    Run(2.15f, NoSlot());
    // 2.15 s is 43 frames, just short of the reload time, so the magazine must not have changed
    // yet.
    EXPECT_EQ(pxM16->GetLoadedAmmo(), 27u);
    Run(0.1f, NoSlot());
    EXPECT_EQ(pxM16->GetLoadedAmmo(), 30u);
    // Only the missing rounds leave the spare ones: 30 - 27 = 3, and 90 - 3 = 87.
    EXPECT_EQ(m_pxInventory->GetAmmo(GLYNT_AMMO_RIFLE), 87u);
    EXPECT_EQ(m_xOwner.Count(GLYNT_MSG_INVENTORY_RELOAD), 1u);
    EXPECT_EQ(m_pxInventory->GetReloadAcksPending(), 1u);
    // The rounds are in, but the weapon waits for the server, and will not be put away meanwhile.
    Run(1.0f, SlotKey(2));
    EXPECT_EQ(pxM16->GetState(), GLYNT_WEAPONSTATE_RELOADING);
    // The slot key was held for 20 frames, far longer than a holster takes, so it is the pending
    // acknowledgement that keeps the M16 in hand.
    EXPECT_EQ(m_pxInventory->GetCurrentWeapon(), pxM16);
    Acknowledge(GLYNT_MSG_INVENTORY_RELOAD_ACK);
    Frame(NoSlot());
    EXPECT_EQ(pxM16->GetState(), GLYNT_WEAPONSTATE_IDLE);

    // A second acknowledgement is unexpected: reported, the count stays at 0.
    AssertCapture xCapture;
    Tevra_Message xAck;
    // Built by hand because Acknowledge() expects the message to be accepted, and this one has to
    // be refused.
    xAck.Describe(GLYNT_MSG_INVENTORY_RELOAD_ACK, 0, PLAYER, PLAYER, 0.0f, nullptr, 0, true);
    EXPECT_FALSE(m_pxInventory->HandleMessage(&xAck));
    EXPECT_EQ(m_pxInventory->GetReloadAcksPending(), 0u);
}

// The current and the pending weapon differ while the player chooses: the old one stays current
// until the choice ends, and only then is the new one drawn and the server told. The steps depend
// on each other, so their order matters.
TEST_F(WeaponTest, SwitchingSlotsHolstersSelectsThenDrawsAndWaitsForTheChangeAcknowledgement)
{
    ArmWithM16();
    // Drops what arming sent, so that the count of one change message below belongs to this
    // switch.
    m_xOwner.m_xMessages.clear();
    Frame(SlotKey(2));
    // This is still the M16's state: the Dashkov is only pending.
    EXPECT_EQ(m_pxInventory->GetCurrentWeaponState(), GLYNT_WEAPONSTATE_SELECTING);
    EXPECT_EQ(m_pxInventory->GetPendingWeapon()->GetType(), GLYNT_WEAPON_DASHKOV12);
    // Past the holster time, but within a second of the last selection input: still choosing.
    Run(0.7f, NoSlot());
    EXPECT_EQ(m_pxInventory->GetCurrentWeaponType(), GLYNT_WEAPON_M16);
    // A trigger press ends the choice at once.
    Frame(NoSlot() | Control::PRIMARY_PRESSED);
    EXPECT_EQ(m_pxInventory->GetCurrentWeaponType(), GLYNT_WEAPON_DASHKOV12);
    EXPECT_EQ(m_pxInventory->GetCurrentWeaponState(), GLYNT_WEAPONSTATE_DRAWING);
    ASSERT_EQ(m_xOwner.Count(GLYNT_MSG_INVENTORY_CHANGE_WEAPON), 1u);
    // The full payload is compared, so a change to the size or layout of this message shows up
    // here.
    EXPECT_EQ(m_xOwner.m_xMessages.back().xData, (std::vector<u8>{16, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(m_xOwner.m_xMessages.back().bGuaranteed);
    // The weapon just put away is what quick swap returns to.
    EXPECT_EQ(m_pxInventory->GetQuickSwapType(), GLYNT_WEAPON_M16);

    // Drawn, but nothing fires until the server acknowledged the change.
    Run(1.0f, NoSlot());
    // Read after a full second, when the draw is over, so that only the missing acknowledgement
    // can hold back the shot. Comparing with this count keeps the test independent of the magazine
    // size.
    const u32 uLoaded = m_pxInventory->GetCurrentWeapon()->GetLoadedAmmo();
    Frame(NoSlot() | Control::PRIMARY_HELD | Control::PRIMARY_PRESSED);
    EXPECT_EQ(m_pxInventory->GetCurrentWeapon()->GetLoadedAmmo(), uLoaded);
    Acknowledge(GLYNT_MSG_INVENTORY_CHANGE_WEAPON_ACK);
    Frame(NoSlot() | Control::PRIMARY_HELD | Control::PRIMARY_PRESSED);
    EXPECT_EQ(m_pxInventory->GetCurrentWeapon()->GetLoadedAmmo(), uLoaded - 1);

    // Quick swap goes back to the M16.
    EXPECT_TRUE(m_pxInventory->Select(GLYNT_ControlledInventory_System::SWAP_QUICK, 0));
    // Select() sets the pending weapon at once; no frame has to run before it can be read.
    EXPECT_EQ(m_pxInventory->GetPendingWeapon()->GetType(), GLYNT_WEAPON_M16);
}

// Cycling is checked through Select() alone. No frame runs, so the M16 stays current throughout
// and only the pending weapon moves.
TEST_F(WeaponTest, NextAndPreviousSkipGrenadesHiddenWeaponsAndAnIdleDetonator)
{
    for (GLYNT_Weapon_Type eType : {GLYNT_WEAPON_M16, GLYNT_WEAPON_EMPTYHANDS, GLYNT_WEAPON_DASHKOV12,
                                    GLYNT_WEAPON_FRAG_GRENADE, GLYNT_WEAPON_SATCHEL, GLYNT_WEAPON_DETONATOR,
                                    GLYNT_WEAPON_KNIFE, GLYNT_WEAPON_BINOCULARS})
        m_pxInventory->AddWeapon(eType, -1, false);
    // The first weapon added becomes the current one, and those added after it do not replace it.
    ASSERT_EQ(m_pxInventory->GetCurrentWeaponType(), GLYNT_WEAPON_M16);
    using Inventory = GLYNT_ControlledInventory_System;
    std::vector<GLYNT_Weapon_Type> xOrder;
    for (u32 u = 0; u < 4; ++u)
    {
        // Each step starts from the pending weapon. If it started from the current one, all four
        // steps would give the Dashkov.
        m_pxInventory->Select(Inventory::SWAP_NEXT, 0);
        xOrder.push_back(m_pxInventory->GetPendingWeapon()->GetType());
    }
    // Eight weapons are held, but four steps come back to the start: empty hands, the frag
    // grenade, the detonator and the binoculars are passed over.
    EXPECT_EQ(xOrder, (std::vector<GLYNT_Weapon_Type>{GLYNT_WEAPON_DASHKOV12, GLYNT_WEAPON_SATCHEL,
                                                      GLYNT_WEAPON_KNIFE, GLYNT_WEAPON_M16}));
    m_pxInventory->Select(Inventory::SWAP_PREVIOUS, 0);
    // Going back from the M16 wraps round to the far end of the cycle.
    EXPECT_EQ(m_pxInventory->GetPendingWeapon()->GetType(), GLYNT_WEAPON_KNIFE);

    // With a satchel charge out, the detonator's slot comes into the cycle.
    m_xOwner.m_bSatchelPlaced = true;
    m_pxInventory->Select(Inventory::SWAP_PREVIOUS, 0);
    // One step back from the knife now gives the detonator, where the forward steps above went
    // from the satchel straight to the knife.
    EXPECT_EQ(m_pxInventory->GetPendingWeapon()->GetType(), GLYNT_WEAPON_DETONATOR);

    // Alone, a weapon cycles to itself: no change.
    GLYNT_ControlledInventory_System xAlone(PLAYER, &m_xOwner);
    xAlone.AddWeapon(GLYNT_WEAPON_M16, -1, false);
    // The false result means that nothing changed, yet the pending weapon can still be read and is
    // the M16 itself.
    EXPECT_FALSE(xAlone.Select(Inventory::SWAP_NEXT, 0));
    EXPECT_EQ(xAlone.GetPendingWeapon()->GetType(), GLYNT_WEAPON_M16);
}

TEST_F(WeaponTest, NothingFiresUnderWaterButTheKnife)
{
    ArmWithM16();
    // With a grenade in hand, the refused special attack below can only be due to the water, not
    // to a lack of grenades.
    m_pxInventory->AddWeapon(GLYNT_WEAPON_FRAG_GRENADE, 0, false);
    SetSea(true, -1.0f); // the eye at -1.7 is above the surface; at 0 it is under
    m_xEye = {0.0f, 0.0f, 0.0f};
    Frame(NoSlot() | Control::PRIMARY_HELD | Control::PRIMARY_PRESSED);
    EXPECT_EQ(m_pxInventory->GetCurrentWeapon()->GetLoadedAmmo(), 30u);
    Frame(NoSlot() | (GLYNT_WEAPON_SPECIAL_ATTACK_FRAG << Control::SPECIAL_SHIFT));
    EXPECT_EQ(m_pxInventory->GetCurrentWeaponState(), GLYNT_WEAPONSTATE_IDLE);
    // The trigger and special attack bits are taken out of the control data that the inventory
    // keeps, so whoever reads it later does not see an attack either.
    EXPECT_EQ(m_pxInventory->GetLastControlData().m_uFlags & (Control::TRIGGER_BITS | Control::SPECIAL_MASK), 0u);

    // The same trigger press with the eye above the surface fires a burst, 30 - 3 = 27, which
    // shows that the gun was otherwise ready all along.
    m_xEye = {0.0f, -1.7f, 0.0f};
    Frame(NoSlot() | Control::PRIMARY_HELD | Control::PRIMARY_PRESSED);
    EXPECT_EQ(m_pxInventory->GetCurrentWeapon()->GetLoadedAmmo(), 27u);
}

// A special attack runs from the key through holstering and the throw animation to the throw
// itself, and then back to idle, while the M16 stays the current weapon.
TEST_F(WeaponTest, SpecialAttacksNeedTheirGrenadeAndUseIt)
{
    ArmWithM16();
    // No smoke grenade: nothing happens.
    Frame(NoSlot() | (GLYNT_WEAPON_SPECIAL_ATTACK_SMOKE << Control::SPECIAL_SHIFT));
    EXPECT_EQ(m_pxInventory->GetCurrentWeaponState(), GLYNT_WEAPONSTATE_IDLE);
    EXPECT_EQ(m_xOwner.Count(GLYNT_MSG_INVENTORY_SPECIAL_ATTACK), 0u);

    m_pxInventory->AddWeapon(GLYNT_WEAPON_FRAG_GRENADE, 0, false);
    // Adding the same grenade twice does not make a second weapon: it raises the number held to 2.
    // The 0 is the loaded ammunition and does not stop the item from being counted.
    m_pxInventory->AddWeapon(GLYNT_WEAPON_FRAG_GRENADE, 0, false);
    Frame(NoSlot() | (GLYNT_WEAPON_SPECIAL_ATTACK_FRAG << Control::SPECIAL_SHIFT));
    EXPECT_EQ(m_pxInventory->GetCurrentWeaponState(), GLYNT_WEAPONSTATE_SPECIAL_ATTACK);
    ASSERT_EQ(m_xOwner.Count(GLYNT_MSG_INVENTORY_SPECIAL_ATTACK), 1u);
    EXPECT_EQ(m_xOwner.m_xMessages.back().xData, (std::vector<u8>{1, 0, 0, 0}));
    Run(0.6f, NoSlot()); // past the holster time: the throw animation plays
    EXPECT_EQ(m_xOwner.m_xAnimations.back(), GLYNT_WEAPON_ANIM_THROW_FRAG);
    // The animation's attack flag throws it.
    m_pxInventory->GetCurrentWeaponTarget();
    // The call above is made for its effect and its result is dropped. Of the 2 grenades held, the
    // throw takes 1.
    EXPECT_EQ(m_pxInventory->FindWeapon(GLYNT_WEAPON_FRAG_GRENADE)->m_uNumHeld, 1u);
    Run(2.0f, NoSlot());
    EXPECT_EQ(m_pxInventory->GetCurrentWeaponState(), GLYNT_WEAPONSTATE_IDLE);
}

// Covers the two things a zoom remembers: how far it had got when its direction changes, and which
// level it was at when it is used again soon afterwards.
TEST_F(WeaponTest, ZoomingReversesFromWhereItIsAndRemembersItsLevel)
{
    m_pxInventory->AddWeapon(GLYNT_WEAPON_M21, -1, false);
    Acknowledge(GLYNT_MSG_INVENTORY_CHANGE_WEAPON_ACK);
    Run(0.5f, NoSlot());
    GLYNT_Weapon* pxRifle = m_pxInventory->GetCurrentWeapon();
    // The value 1 in the zoom field means that zoom is held; a frame without it lets go.
    const u32 uZoom = 1u << Control::ZOOM_SHIFT;
    Frame(NoSlot() | uZoom); // starts zooming in, no time spent
    EXPECT_EQ(pxRifle->GetState(), GLYNT_WEAPONSTATE_ZOOMING_IN);
    Frame(NoSlot() | uZoom, 0.1f); // 0.1 of 0.25 s
    Frame(NoSlot()); // released: out from the same point
    EXPECT_EQ(pxRifle->GetState(), GLYNT_WEAPONSTATE_ZOOMING_OUT);
    // 0.1 of 0.25 s is 40% zoomed in, so zooming out starts 60% done: 0.6 x 0.4 s = 0.24 s on the
    // timer and 0.16 s still to go. Starting from zero would make the view jump. The reversing
    // frame adds none of its own time.
    EXPECT_NEAR(pxRifle->GetStateTimer(), 0.4f * (1.0f - 0.1f / 0.25f), 1e-5f);

    // Zoom in fully, step the level up, zoom out and back in within 3 s: the level is kept.
    Run(0.5f, NoSlot());
    Frame(NoSlot() | uZoom);
    // 6 frames, 0.3 s, outlast the 0.25 s of zooming in, so the level, overlay and factor are read
    // at full zoom.
    Run(0.3f, NoSlot() | uZoom);
    EXPECT_EQ(pxRifle->GetZoomLevel(), 0);
    EXPECT_TRUE(m_xOwner.m_bOverlay);
    EXPECT_FLOAT_EQ(pxRifle->GetZoomFactor(), 2.8f);
    // The field holds 2 here in place of 1, and this single frame raises the level from 0 to 1.
    Frame(NoSlot() | (2u << Control::ZOOM_SHIFT));
    EXPECT_EQ(pxRifle->GetZoomLevel(), 1);
    Frame(NoSlot());
    // Longer than the 0.4 s of zooming out, so the overlay is gone, but well inside the 3 s for
    // which the level is kept.
    Run(0.5f, NoSlot());
    EXPECT_FALSE(m_xOwner.m_bOverlay);
    Frame(NoSlot() | uZoom);
    Run(0.3f, NoSlot() | uZoom);
    EXPECT_EQ(pxRifle->GetZoomLevel(), 1);
    // After 3 s out, it starts again at level 0.
    Frame(NoSlot());
    // With the releasing frame this is about 3.55 s, past the limit even though part of it goes on
    // zooming out.
    Run(3.5f, NoSlot());
    Frame(NoSlot() | uZoom);
    Run(0.3f, NoSlot() | uZoom);
    EXPECT_EQ(pxRifle->GetZoomLevel(), 0);
}

TEST_F(WeaponTest, ItemsUsedUpStayUsedUp)
{
    // A self-ammunition weapon with none left is reported and stays at none, not 4 billion.
    m_pxInventory->AddWeapon(GLYNT_WEAPON_FRAG_GRENADE, 0, false);
    GLYNT_Weapon* pxGrenade = m_pxInventory->FindWeapon(GLYNT_WEAPON_FRAG_GRENADE);
    // The grenade was added with a load of 0 but counts as one item held, so a single use empties
    // it. For such weapons UseAmmo() lowers the number held.
    pxGrenade->UseAmmo(1);
    // The used-up grenade stays in the inventory at 0, and the pointer remains usable for the
    // checks that follow.
    EXPECT_EQ(pxGrenade->m_uNumHeld, 0u);
    EXPECT_FALSE(pxGrenade->CanFire());
    AssertCapture xCapture;
    pxGrenade->UseAmmo(1);
    EXPECT_TRUE(xCapture.HasMessage("Didn't have any items"));
    EXPECT_EQ(pxGrenade->m_uNumHeld, 0u);
}

TEST(GLYNT_Weapon, TheFactoryMakesEachTypesClass)
{
    // No owner is needed for making weapons; they only need an inventory to belong to.
    GLYNT_ControlledInventory_System xInventory(PLAYER, nullptr);
    auto Make = [&](GLYNT_Weapon_Type eType, s32 iLoaded = -1) {
        // Create() hands over a raw pointer that the caller owns, so it is wrapped at once.
        return std::unique_ptr<GLYNT_Weapon>(GLYNT_Weapon::Create(eType, &xInventory, iLoaded));
    };
    for (GLYNT_Weapon_Type eType : {GLYNT_WEAPON_M21, GLYNT_WEAPON_NPC_M21})
    {
        auto pxGun = Make(eType);
        EXPECT_NE(dynamic_cast<GLYNT_Weapon_BulletFiringGun*>(pxGun.get()), nullptr);
        // The plain gun class is required here: the M21 and its NPC form must not get the sniper
        // rifle's class that the next group has.
        EXPECT_EQ(dynamic_cast<GLYNT_Weapon_SniperRifle*>(pxGun.get()), nullptr);
    }
    for (GLYNT_Weapon_Type eType : {GLYNT_WEAPON_M24, GLYNT_WEAPON_MCRT, GLYNT_WEAPON_BARRET})
        EXPECT_NE(dynamic_cast<GLYNT_Weapon_SniperRifle*>(Make(eType).get()), nullptr);
    // The medipack has no class of its own and shares the satchel's.
    EXPECT_NE(dynamic_cast<GLYNT_Weapon_Satchel*>(Make(GLYNT_WEAPON_MEDIPACK).get()), nullptr);
    EXPECT_NE(dynamic_cast<GLYNT_Weapon_TwinGun*>(Make(GLYNT_WEAPON_TWIN_GUN).get()), nullptr);

    // The first mode after single: the M16 bursts, the CAR15 is automatic, the shotgun fires pellets.
    EXPECT_EQ(Make(GLYNT_WEAPON_M16)->GetFireMode(), GLYNT_WEAPON_FIREMODE_BURST);
    EXPECT_EQ(Make(GLYNT_WEAPON_CAR15)->GetFireMode(), GLYNT_WEAPON_FIREMODE_AUTOMATIC);
    EXPECT_EQ(Make(GLYNT_WEAPON_SHOTGUN)->GetFireMode(), GLYNT_WEAPON_FIREMODE_SHOTGUN);
    EXPECT_EQ(Make(GLYNT_WEAPON_COLT45)->GetFireMode(), GLYNT_WEAPON_FIREMODE_SINGLE);
    // Single shots use the smaller base spread.
    auto pxM16 = Make(GLYNT_WEAPON_M16);
    pxM16->SetFireMode(GLYNT_WEAPON_FIREMODE_SINGLE);
    EXPECT_FLOAT_EQ(pxM16->GetBaseSpread(), 1.0f);
    pxM16->SetFireMode(GLYNT_WEAPON_FIREMODE_AUTOMATIC); // not available: unchanged
    EXPECT_EQ(pxM16->GetFireMode(), GLYNT_WEAPON_FIREMODE_SINGLE);

    // The type and the rounds are the host's: what does not fit gets the remote report, never an assertion.
    AssertCapture xCapture;
    RemoteReportCapture xReports;
    // Walks the enumeration between these two values, so each type in that range must be one the
    // factory refuses. A type that can be made, if placed in between, would fail here.
    for (GLYNT_Weapon_Type eType = GLYNT_WEAPON_SPARE_0; eType <= GLYNT_WEAPON_SYRINGE_ITEM; ++eType)
    {
        EXPECT_EQ(Make(eType), nullptr) << eType;
        EXPECT_TRUE(xReports.LastStartsWith("weapon: Unexpected weapon type")) << eType;
    }
    // One round more than the magazine takes: the weapon is still made, with its load cut to 30.
    EXPECT_EQ(Make(GLYNT_WEAPON_M16, 31)->GetLoadedAmmo(), 30u);
    EXPECT_TRUE(xReports.LastStartsWith("weapon: Tried to load too much ammo"));
    EXPECT_EQ(xCapture.Count(), 0u);
}

// Rounds are not lost when a weapon cannot be taken: its load goes to the spare ammunition. The
// steps build on each other, since the later counts include the earlier ones.
TEST_F(WeaponTest, CollectingBeyondTheSlotsOrTheMaximumTurnsIntoAmmunition)
{
    // What the host should not have sent gets the remote report, never an assertion.
    AssertCapture xCapture;
    RemoteReportCapture xReports;
    for (GLYNT_Weapon_Type eType : {GLYNT_WEAPON_M16, GLYNT_WEAPON_G3, GLYNT_WEAPON_CAR15})
        m_pxInventory->AddWeapon(eType, 10, false);
    EXPECT_TRUE(xReports.LastStartsWith("inventory: Too many weapons held!"));
    m_pxInventory->AddWeapon(GLYNT_WEAPON_M60, 20, false); // slot 1 is full
    EXPECT_TRUE(xReports.LastStartsWith("inventory: No space in slot to create weapon"));
    // These 20 are the M60's load alone; the 10 rounds in each of the first three weapons are not
    // part of the spare count.
    EXPECT_EQ(m_pxInventory->GetAmmo(GLYNT_AMMO_RIFLE), 20u);
    EXPECT_FALSE(m_pxInventory->HoldsWeapon(GLYNT_WEAPON_M60));
    m_pxInventory->AddWeapon(GLYNT_WEAPON_M16, 7, false); // a second M16
    EXPECT_TRUE(xReports.LastStartsWith("inventory: We are collecting more of a weapon than we should"));
    // The second M16 adds its load of 7 to the 20 already there.
    EXPECT_EQ(m_pxInventory->GetAmmo(GLYNT_AMMO_RIFLE), 27u);
    EXPECT_EQ(xCapture.Count(), 0u);
}

TEST_F(WeaponTest, StartingEquipmentSkipsChoicesThatAreNoWeapon)
{
    GLYNT_PlayerInfo xInfo;
    // The choices are asserted one by one, so that a refused choice is not mistaken for a fault in
    // filling the inventory.
    ASSERT_TRUE(xInfo.SetWeapon(0, GLYNT_WEAPON_M16_M203));
    ASSERT_TRUE(xInfo.SetWeapon(1, GLYNT_WEAPON_COLT45));
    ASSERT_TRUE(xInfo.SetWeapon(2, GLYNT_WEAPON_FRAG_GRENADE));
    m_pxInventory->FillOutFromLoadout(&xInfo);
    EXPECT_TRUE(m_pxInventory->HoldsWeapon(GLYNT_WEAPON_M16_M203));
    EXPECT_EQ(m_pxInventory->GetAmmo(GLYNT_AMMO_RIFLE), 120u);
    EXPECT_EQ(m_pxInventory->GetAmmo(GLYNT_AMMO_PISTOL), 28u);
    EXPECT_EQ(m_pxInventory->GetAmmo(GLYNT_AMMO_UNDERBARREL_GRENADE), 3u);
    EXPECT_EQ(m_pxInventory->FindWeapon(GLYNT_WEAPON_FRAG_GRENADE)->m_uNumHeld, 5u);
    // Three choices give a count of 2, so this count cannot be read as the number of choices
    // filled.
    EXPECT_EQ(m_pxInventory->GetWeaponCount(), 2u);

}

// A snapshot replaces the contents as a whole. Three are sent, timed 5, 4 and 6: the first is
// taken, the second is too old and the third is new enough but damaged.
TEST_F(WeaponTest, ASnapshotReplacesTheInventoryInSentTimeOrder)
{
    GLYNT_InventorySnapshot xSnapshot;
    xSnapshot.m_uCurrentWeapon = GLYNT_WEAPON_MINIGUN;
    xSnapshot.m_uNumWeapons = 2;
    // The third value is the loaded rounds, read back below as 12 and 300.
    xSnapshot.m_axWeapons[0] = {GLYNT_WEAPON_M16, 1, 12, 0};
    xSnapshot.m_axWeapons[1] = {GLYNT_WEAPON_MINIGUN, 1, 300, 0};
    xSnapshot.m_uNumAmmos = 1;
    xSnapshot.m_axAmmos[0] = {GLYNT_AMMO_RIFLE, 90};
    std::vector<u8> xBytes(xSnapshot.GetSize());
    ASSERT_TRUE(xSnapshot.Write(xBytes.data(), static_cast<u32>(xBytes.size())));

    // Not in the snapshot, so its absence afterwards proves a replacement and not a merge.
    m_pxInventory->AddWeapon(GLYNT_WEAPON_COLT45, -1, false);
    Tevra_Message xReset;
    xReset.Describe(GLYNT_MSG_INVENTORY_RESET, 0, TEVRA_GUID_PLAYER, PLAYER, 5.0f, xBytes.data(),
                    static_cast<u32>(xBytes.size()), true);
    ASSERT_TRUE(m_pxInventory->HandleMessage(&xReset));
    EXPECT_FALSE(m_pxInventory->HoldsWeapon(GLYNT_WEAPON_COLT45));
    // The current weapon comes from the snapshot's own field, not from the order of the list,
    // where the M16 is first.
    EXPECT_EQ(m_pxInventory->GetCurrentWeaponType(), GLYNT_WEAPON_MINIGUN);
    EXPECT_EQ(m_pxInventory->GetCurrentWeapon()->GetLoadedAmmo(), 300u);
    EXPECT_EQ(m_pxInventory->FindWeapon(GLYNT_WEAPON_M16)->GetLoadedAmmo(), 12u);
    EXPECT_EQ(m_pxInventory->GetAmmo(GLYNT_AMMO_RIFLE), 90u);
    EXPECT_EQ(m_pxInventory->GetRememberedType(), GLYNT_WEAPON_M16);

    // An older snapshot is ignored; a malformed one is refused and changes nothing.
    AssertCapture xCapture;
    const u8 auOld[] = {1, 0, 0, 0};
    Tevra_Message xOld;
    xOld.Describe(GLYNT_MSG_INVENTORY_RESET, 0, TEVRA_GUID_PLAYER, PLAYER, 4.0f, auOld, sizeof(auOld), true);
    m_pxInventory->HandleMessage(&xOld);
    EXPECT_TRUE(m_pxInventory->HoldsWeapon(GLYNT_WEAPON_M16));
    // One byte short of a snapshot that was accepted above, so the length is the only thing wrong
    // with it.
    std::vector<u8> xCut(xBytes.begin(), xBytes.end() - 1);
    Tevra_Message xBad;
    // Sent at 6, later than the accepted 5, so that it cannot be dropped for its age and has to be
    // refused for its content.
    xBad.Describe(GLYNT_MSG_INVENTORY_RESET, 0, TEVRA_GUID_PLAYER, PLAYER, 6.0f, xCut.data(),
                  static_cast<u32>(xCut.size()), true);
    EXPECT_FALSE(m_pxInventory->HandleMessage(&xBad));
    // The contents survive, so a snapshot has to be checked in full before anything held is
    // removed.
    EXPECT_TRUE(m_pxInventory->HoldsWeapon(GLYNT_WEAPON_MINIGUN));
    EXPECT_EQ(m_pxInventory->GetAmmo(GLYNT_AMMO_RIFLE), 90u);
}

TEST(GLYNT_AIInventory_System, FiringHelpersAndTheTimeSinceTheLastAttack)
{
    GLYNT_AIInventory_System xAI(200001, nullptr);
    // Before the first attack there is no time to give, and a marker value stands in for it.
    EXPECT_EQ(xAI.GetTimeSinceAttack(), GLYNT_AIInventory_System::NEVER);
    xAI.AddWeapon(GLYNT_WEAPON_AK47, -1, false);
    GLYNT_WeaponControlData xControl;
    xControl.m_uTarget = 1000;
    xAI.Update(xControl, 0.1f);
    EXPECT_EQ(xAI.GetTarget(), 1000u);
    // Restarts the clock, so the next update of 0.25 s is exactly what is read below.
    xAI.OnAttackSent();
    xAI.Update(GLYNT_WeaponControlData(), 0.25f);
    EXPECT_FLOAT_EQ(xAI.GetTimeSinceAttack(), 0.25f);
    // The second update had default control data, and the earlier target is still kept.
    EXPECT_EQ(xAI.GetTarget(), 1000u);

    EXPECT_FLOAT_EQ(GLYNT_AIInventory_System::GetReactionDelay(0.5f), 1.125f);
    EXPECT_FLOAT_EQ(xAI.GetBurstDelay(true, 0.5f), 0.45f);
    EXPECT_FLOAT_EQ(xAI.GetBurstDelay(false, 0.5f), 0.75f);
    // Melee with the AK47: within 1.5 m across, between 0.8 m above and 1 m below (y grows downward).
    const struct
    {
        // Measured from an attacker at the origin. (1, 1) is 1.41 m across and in reach, (1.2, 1)
        // is 1.56 m and out; -0.9 is too far above and 1.1 too far below.
        Tevra_Vector_3 xTarget;
        // With a target at the same height, 1 gives a low blow and 2 does not; a target 0.5 m
        // lower gets the low blow with 2 as well.
        u32 uRandom;
        bool bMelee;
        bool bLow;
    } axCases[] = {
        {{1.0f, 0.0f, 1.0f}, 2, true, false},  {{1.0f, 0.5f, 1.0f}, 2, true, true},
        {{1.0f, 0.0f, 1.0f}, 1, true, true},   {{1.2f, 0.0f, 1.0f}, 2, false, false},
        {{0.5f, -0.9f, 0.0f}, 2, false, false}, {{0.5f, 1.1f, 0.0f}, 2, false, false},
    };
    for (const auto& rxCase : axCases)
    {
        bool bLow = false;
        EXPECT_EQ(xAI.CheckMelee({0.0f, 0.0f, 0.0f}, rxCase.xTarget, rxCase.uRandom, bLow), rxCase.bMelee);
        // Whether the blow is low matters only when there is one, so it is not checked for the
        // refused cases.
        if (rxCase.bMelee)
        {
            EXPECT_EQ(bLow, rxCase.bLow);
        }
    }
}
