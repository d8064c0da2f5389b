// A player's use of a notebook or a bomb on the host: the request starts his work only when it comes for his own
// player, from within 3 m, at a pickup that offers a use and has not been used; the host's sender check refuses
// the rest.

#include "LevelObjectTestSupport.h"

#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_ServerEntity_Pickup.h"
#include "Independent/Network/Tevra_Network_State.h"

#include "Support/AssertCapture.h"
#include "Support/RemoteReportCapture.h"

#include "tools/ContentWriter/GLYNT_LevelObjectRecords.h"

#include <tuple>
#include <vector>

namespace
{
constexpr Tevra_Guid USE_NOTEBOOK = 100411;
constexpr Tevra_Guid USE_AMMO = 100413;
constexpr Tevra_Guid USE_PLAYER = 1000;

std::vector<std::tuple<Tevra_Guid, Tevra_Guid, s32>> s_xUseStarts;

bool UseRecordStart(Tevra_Guid uPlayer, Tevra_Guid uPickup, s32 iItemType)
{
    s_xUseStarts.emplace_back(uPlayer, uPickup, iItemType);
    return true;
}

class UseTestPlayer : public GLYNT_ServerEntity_PhysicalObject
{
public:
    UseTestPlayer(Tevra_Guid uGuid, const Tevra_Vector_3& xPosition)
        : Tevra_Entity_Server(uGuid, GLYNTEntityClass_Player), GLYNT_ServerEntity_PhysicalObject(uGuid, GLYNTEntityClass_Player)
    {
        SetPosition(xPosition);
        StopClientUpdates();
    }
    bool CanPickUp(s32) const override { return false; }
    void SendClientUpdate() override {}
};

class PickupUseTest : public LevelObjectTest
{
protected:
    void SetUp() override
    {
        LevelObjectTest::SetUp();
        s_xUseStarts.clear();
        GLYNT_ServerEntity_Pickup::SetUseHandler(&UseRecordStart);
    }
    void TearDown() override
    {
        GLYNT_ServerEntity_Pickup::SetUseHandler(nullptr);
        LevelObjectTest::TearDown();
    }
    GLYNT_ServerEntity_Pickup* Place(Tevra_Guid uGuid, s32 iItem)
    {
        GLYNT_LevelObjectRecords::Pickup xRecord;
        xRecord.iItemType = iItem;
        xRecord.fLifetime = GLYNT_PICKUP_NEVER_EXPIRES;
        return dynamic_cast<GLYNT_ServerEntity_Pickup*>(
            Make(GLYNT_ServerEntity_Pickup::CreateFromChunk, uGuid, GLYNT_LevelObjectRecords::Write(xRecord)));
    }
    // A use request From the player, made here or arriving from another machine.
    static void Use(GLYNT_ServerEntity_Pickup& rxPickup, Tevra_Guid uFrom, s32 iMachine = TEVRA_MESSAGE_SOURCE_LOCAL)
    {
        Tevra_Message xMessage;
        xMessage.Describe(GLYNT_MSG_USE_REQUEST, 0, rxPickup.GetGuid(), uFrom, 0.0f, nullptr, 0, false);
        Tevra_MessageAccess::SetSourceMachine(&xMessage, iMachine);
        EXPECT_TRUE(rxPickup.HandleMessage(&xMessage));
    }
};
} // namespace

TEST_F(PickupUseTest, ANotebookWithinReachStartsTheWorkOfTheUserOnly)
{
    GLYNT_ServerEntity_Pickup* pxNotebook = Place(USE_NOTEBOOK, GLYNT_PICKUPITEM_NOTEBOOK);
    ASSERT_NE(pxNotebook, nullptr);
    UseTestPlayer* pxPlayer = TEVRA_NEW UseTestPlayer(USE_PLAYER, pxNotebook->GetPosition() + Tevra_Vector_3(2.9f, 0.0f, 0.0f));
    Use(*pxNotebook, USE_PLAYER);
    ASSERT_EQ(s_xUseStarts.size(), 1u);
    EXPECT_EQ(s_xUseStarts[0], std::make_tuple(USE_PLAYER, USE_NOTEBOOK, static_cast<s32>(GLYNT_PICKUPITEM_NOTEBOOK)));

    // 3 m away is beyond reach.
    pxPlayer->SetPosition(pxNotebook->GetPosition() + Tevra_Vector_3(0.0f, 0.0f, 3.0f));
    {
        AssertCapture xAsserts;
        Use(*pxNotebook, USE_PLAYER);
        EXPECT_EQ(xAsserts.Count(), 1u);
    }
    // Used up (copied), it starts nothing more.
    pxPlayer->SetPosition(pxNotebook->GetPosition());
    pxNotebook->SetUsed();
    {
        AssertCapture xAsserts;
        Use(*pxNotebook, USE_PLAYER);
        EXPECT_EQ(xAsserts.Count(), 1u);
    }
    EXPECT_EQ(s_xUseStarts.size(), 1u);
    // A machine that joins now is told after the creation that it offers no use.
    EXPECT_EQ(CountSent(GLYNT_MSG_PICKUP_DISABLEUSE, USE_NOTEBOOK), 0u);
    pxNotebook->WriteCreateMessage(USE_PLAYER);
    EXPECT_EQ(SentIds(USE_NOTEBOOK).back(), GLYNT_MSG_PICKUP_DISABLEUSE);
}

TEST_F(PickupUseTest, AnotherMachinesRequestForAPlayerNotItsOwnOrForAPickupWithoutUseIsRefusedAndReported)
{
    GLYNT_ServerEntity_Pickup* pxNotebook = Place(USE_NOTEBOOK, GLYNT_PICKUPITEM_NOTEBOOK);
    GLYNT_ServerEntity_Pickup* pxAmmo = Place(USE_AMMO, GLYNT_PICKUPITEM_AMMO);
    ASSERT_NE(pxNotebook, nullptr);
    ASSERT_NE(pxAmmo, nullptr);
    TEVRA_NEW UseTestPlayer(USE_PLAYER, pxNotebook->GetPosition());
    // On this host machine 1 owns no player, so it may not use the notebook as 1000.
    RemoteReportCapture xReports;
    Use(*pxNotebook, USE_PLAYER, 1);
    EXPECT_TRUE(xReports.LastStartsWith("a client uses a pickup only as its own player"));
    AssertCapture xAsserts;
    Use(*pxAmmo, USE_PLAYER);
    EXPECT_EQ(xAsserts.Count(), 1u);
    EXPECT_TRUE(s_xUseStarts.empty());
}
