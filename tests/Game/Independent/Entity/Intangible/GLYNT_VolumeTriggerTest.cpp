// The game's advanced volume trigger (its occupancy test by list type) and the equipment trigger (the satchel
// countdown, the level's mask left alone, the record).

#include "../PhysicalObject/LevelObjectTestSupport.h"

#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_EquipmentTrigger.h"
#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"

#include "Support/AssertCapture.h"
#include "tools/ContentWriter/GLYNT_LevelObjectRecords.h"

namespace
{
using Trigger = GLYNT_ServerEntity_AdvancedVolumeTrigger;
constexpr Tevra_Guid TRIGGER = 100400;
// One above TRIGGER, so the refused equipment trigger made at TRIGGER + 1 takes this guid; that
// test places no door, so the two do not meet.
constexpr Tevra_Guid KEYED_DOOR = 100401;
constexpr Tevra_Guid PLAYER = 1000;
const Tevra_Vector_3 INSIDE(0.5f, 0.0f, 0.5f);
const Tevra_Vector_3 OUTSIDE(10.0f, 0.0f, 0.0f);

// The hook lambdas capture nothing, so their answers are kept at file scope; SetUp puts them back
// to no key and no satchels before each test.
bool s_bHoldsKey = false;
u32 s_uSatchels = 0;

// A placed object of a classification (players, vehicles, satchel charges) at a point.
class Thing : public GLYNT_ServerEntity_PhysicalObject
{
public:
    // Tevra_Entity_Server is a virtual base, so the most derived class has to construct it; the
    // guid and classification must be given here as well as to the direct base.
    Thing(Tevra_Guid uGuid, u16 uClassification, const Tevra_Vector_3& xPosition)
        : Tevra_Entity_Server(uGuid, uClassification), GLYNT_ServerEntity_PhysicalObject(uGuid, uClassification)
    {
        SetPosition(xPosition);
        StopClientUpdates();
    }
};

class Npc : public GLYNT_ServerEntity_Actor
{
public:
    Npc(Tevra_Guid uGuid, s32 iTeam, const Tevra_Vector_3& xPosition)
        : Tevra_Entity_Server(uGuid, GLYNTEntityClass_NPC), GLYNT_ServerEntity_Actor(uGuid, GLYNTEntityClass_NPC),
          m_iTeam(iTeam)
    {
        SetPosition(xPosition);
        StopClientUpdates();
    }
    s32 GetTeam() const override { return m_iTeam; }
    s32 m_iTeam;
};

class VolumeTriggerTest : public LevelObjectTest
{
protected:
    void SetUp() override
    {
        LevelObjectTest::SetUp();
        s_bHoldsKey = false;
        s_uSatchels = 0;
        Trigger::Hooks xHooks;
        xHooks.pfnHoldsKeyFor = [](Tevra_Guid, Tevra_Guid) { return s_bHoldsKey; };
        xHooks.pfnGetSatchelCount = [](Tevra_Guid) { return s_uSatchels; };
        Trigger::SetHooks(xHooks);
    }
    void TearDown() override
    {
        // The hooks belong to the trigger class and not to an instance, so they would outlive the
        // test if the defaults were not put back.
        Trigger::SetHooks(Trigger::Hooks());
        LevelObjectTest::TearDown();
    }

    static GLYNT_LevelObjectRecords::AdvancedVolumeTrigger Record(u32 uListTypes, Tevra_Guid uSpecific)
    {
        GLYNT_LevelObjectRecords::AdvancedVolumeTrigger xRecord;
        xRecord.xEngine.uListTypes = uListTypes;
        xRecord.xEngine.uSpecificGuid = uSpecific;
        xRecord.xEngine.xVolumes = {{Tevra_BoundingBox(-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f), Tevra_Quat()}};
        return xRecord;
    }
    // Goes through the record's bytes and CreateFromChunk, as a level's trigger would. uListTypes
    // is a mask, not a bit number. A refused record gives null, since the cast of a null pointer
    // is null, and the caller deletes the trigger.
    static Trigger* MakeTrigger(u32 uListTypes, Tevra_Guid uSpecific = TEVRA_GUID_UNREGISTERED, Tevra_Guid uGuid = TRIGGER)
    {
        return dynamic_cast<Trigger*>(
            Make(Trigger::CreateFromChunk, uGuid, GLYNT_LevelObjectRecords::Write(Record(uListTypes, uSpecific))));
    }
};
} // namespace

TEST_F(VolumeTriggerTest, EachListTypeFindsItsOccupants)
{
    // Each row tests a single list type. The first row has no players at all and still counts as
    // occupied: "all players are inside" holds for an empty set.
    const struct
    {
        const char* pcName;
        // A bit number that the loop shifts into the mask: 3 gives 0x8 and 12 gives 0x1000.
        u32 uBit;
        Tevra_Guid uSpecific;
        std::vector<std::pair<u16, Tevra_Vector_3>> xThings; // classification and place
        bool bHoldsKey;
        bool bOccupied;
    } axCases[] = {
        {"all players, no players", 3, 999, {}, false, true},
        {"all players, one outside", 3, 999, {{GLYNTEntityClass_Player, INSIDE}, {GLYNTEntityClass_Player, OUTSIDE}}, false, false},
        {"all players inside", 3, 999, {{GLYNTEntityClass_Player, INSIDE}, {GLYNTEntityClass_Player, INSIDE}}, false, true},
        {"a player inside", 0, 999, {{GLYNTEntityClass_Player, INSIDE}}, false, true},
        {"a player outside", 0, 999, {{GLYNTEntityClass_Player, OUTSIDE}}, false, false},
        {"keycards without a keyed object", 12, 999, {{GLYNTEntityClass_Player, INSIDE}}, true, false},
        {"a keycard holder inside", 12, KEYED_DOOR, {{GLYNTEntityClass_Player, INSIDE}}, true, true},
        {"no key", 12, KEYED_DOOR, {{GLYNTEntityClass_Player, INSIDE}}, false, false},
        {"a helicopter", 8, 999, {{GLYNTEntityClass_Helicopter, INSIDE}}, false, true},
        {"a boat is no wheeled vehicle", 9, 999, {{GLYNTEntityClass_Boat, INSIDE}}, false, false},
        {"a boat", 10, 999, {{GLYNTEntityClass_Boat, INSIDE}}, false, true},
        {"a satchel charge", 11, 999, {{GLYNTEntityClass_SatchelCharge, INSIDE}}, false, true},
    };
    for (const auto& rxCase : axCases)
    {
        s_bHoldsKey = rxCase.bHoldsKey;
        // The door exists in all rows, so the row without a keyed object fails for its guid 999
        // and not for want of a door.
        Thing* pxKeyed = TEVRA_NEW Thing(KEYED_DOOR, TevraEntityClass_Door, OUTSIDE);
        std::vector<Thing*> xThings;
        Tevra_Guid uGuid = PLAYER;
        for (const auto& rxThing : rxCase.xThings)
            xThings.push_back(TEVRA_NEW Thing(uGuid++, rxThing.first, rxThing.second));
        Trigger* pxTrigger = MakeTrigger(1u << rxCase.uBit, rxCase.uSpecific);
        ASSERT_NE(pxTrigger, nullptr);
        EXPECT_EQ(pxTrigger->IsVolumeOccupied(), rxCase.bOccupied) << rxCase.pcName;
        // The next row uses the same guids again, and an occupant left behind would count in it,
        // so everything goes before the loop turns.
        TEVRA_DELETE(pxTrigger);
        for (Thing* pxThing : xThings)
            TEVRA_DELETE(pxThing);
        TEVRA_DELETE(pxKeyed);
    }
}

TEST_F(VolumeTriggerTest, NpcsCountByTeamAndAMissingSpecificObjectFallsThrough)
{
    Npc* pxNpc = TEVRA_NEW Npc(200500, 2, INSIDE);
    // One NPC of team 2 stands inside and there is no player yet. Bits 1 and 5 find it; bits 4, 6
    // and 7 do not.
    for (const auto& [uBit, bOccupied] : {std::pair{1u, true}, {4u, false}, {5u, true}, {6u, false}, {7u, false}})
    {
        Trigger* pxTrigger = MakeTrigger(1u << uBit);
        EXPECT_EQ(pxTrigger->IsVolumeOccupied(), bOccupied) << "bit " << uBit;
        TEVRA_DELETE(pxTrigger);
    }
    // Bits 0 and 2 with the specific object missing: reported, then the players decide.
    Thing* pxPlayer = TEVRA_NEW Thing(PLAYER, GLYNTEntityClass_Player, INSIDE);
    Trigger* pxTrigger = MakeTrigger(0x1u | 0x4u, 123456);
    {
        AssertCapture xCapture;
        EXPECT_TRUE(pxTrigger->IsVolumeOccupied());
    }
    // The mask goes from 0x5 to 0xC: bit 3 takes the place of bit 0, so the answer now rests on
    // all the players being inside.
    pxTrigger->SetListTypes(0x4u | 0x8u);
    {
        AssertCapture xCapture;
        EXPECT_TRUE(pxTrigger->IsVolumeOccupied()); // then every player is inside
        EXPECT_TRUE(xCapture.HasMessage(
            "GLYNT_ServerEntity_AdvancedVolumeTrigger::IsVolumeOccupied - could not find specific guid object"));
    }
    TEVRA_DELETE(pxTrigger);
    TEVRA_DELETE(pxPlayer);
    TEVRA_DELETE(pxNpc);
}

TEST_F(VolumeTriggerTest, TheEquipmentTriggerFiresAfterHalfASecondWithoutSatchelsAndKeepsTheLevelsMask)
{
    GLYNT_LevelObjectRecords::EquipmentTrigger xRecord;
    xRecord.xTrigger = Record(0x1u, TEVRA_GUID_UNREGISTERED);
    xRecord.uSpareWord = 77;
    auto* pxTrigger = dynamic_cast<GLYNT_ServerEntity_EquipmentTrigger*>(
        Make(GLYNT_ServerEntity_EquipmentTrigger::CreateFromChunk, TRIGGER, GLYNT_LevelObjectRecords::Write(xRecord)));
    ASSERT_NE(pxTrigger, nullptr);
    EXPECT_EQ(pxTrigger->GetClassification(), GLYNTEntityClass_EquipmentTrigger);
    // The mask asks for a player inside and this one is outside, so the occupancy seen at the end
    // has to come from the countdown.
    Thing* pxPlayer = TEVRA_NEW Thing(PLAYER, GLYNTEntityClass_Player, OUTSIDE);
    // Runs whole frames of 100 ms. The added 0.5 rounds to the nearest count: 0.3 s gives 3.5, cut
    // to 3, even if 0.3f * 10 came out a little below 3.
    auto Run = [&](f32 fSeconds) {
        for (s32 i = static_cast<s32>(fSeconds * 10.0f + 0.5f); i > 0; --i)
        {
            Tick(100);
            pxTrigger->Update();
        }
    };

    Run(0.3f); // no satchels anywhere
    // Half a second less three frames of 0.1 s leaves 0.2 s; the tolerance takes up the rounding
    // of the steps.
    EXPECT_NEAR(pxTrigger->GetCountdown(), 0.2f, 1e-4f);
    s_uSatchels = 1; // picked one up again: the countdown pauses
    Run(1.0f);
    EXPECT_NEAR(pxTrigger->GetCountdown(), 0.2f, 1e-4f);
    s_uSatchels = 0; // and one lies in the volume
    Thing* pxSatchel = TEVRA_NEW Thing(200600, GLYNTEntityClass_SatchelCharge, INSIDE);
    Run(1.0f);
    EXPECT_NEAR(pxTrigger->GetCountdown(), 0.2f, 1e-4f);
    // While the charge lies in the volume the countdown stands still, so it has to go before the
    // trigger can expire.
    TEVRA_DELETE(pxSatchel);
    // 0.2 s more (a frame more for the rounding of the steps) and it expires.
    for (u32 u = 0; u < 3 && !pxTrigger->IsExpired(); ++u)
        Run(0.1f);
    EXPECT_TRUE(pxTrigger->IsExpired());
    EXPECT_FALSE(pxTrigger->IsOccupied());
    Run(0.1f); // fires in the frame after it expired
    EXPECT_TRUE(pxTrigger->IsOccupied());
    EXPECT_EQ(pxTrigger->GetListTypes(), 0x1u);

    // The saved state: the same layout with the trigger's present words.
    GLYNT_LevelObjectRecords::EquipmentTrigger xSaved = xRecord;
    xSaved.fCountdown = pxTrigger->GetCountdown();
    xSaved.uFlags = GLYNT_ServerEntity_EquipmentTrigger::FLAG_EXPIRED;
    const std::vector<u8> xBytes = Save(*pxTrigger);
    const std::vector<u8> xExpected = GLYNT_LevelObjectRecords::Write(xSaved);
    ASSERT_EQ(xBytes.size(), xExpected.size());
    // Only the last 16 bytes are compared. The sizes were checked first, so both tails start at
    // the same offset.
    EXPECT_TRUE(std::equal(xBytes.end() - 16, xBytes.end(), xExpected.end() - 16));

    // Another version of its own part is refused.
    xRecord.iVersion = 1;
    AssertCapture xCapture;
    // The first trigger still holds TRIGGER, so this one gets another guid and the refusal is due
    // to the version.
    EXPECT_EQ(Make(GLYNT_ServerEntity_EquipmentTrigger::CreateFromChunk, TRIGGER + 1, GLYNT_LevelObjectRecords::Write(xRecord)),
              nullptr);
    TEVRA_DELETE(pxPlayer);
}
