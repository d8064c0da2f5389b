// The game's static objects and glass: the record's versions, the explosion on the first crossing to 0 health,
// the destroyed model against removal, a late joiner's instant replacement, the pieces thrown off by a break in
// view, and a shot pane shattering everywhere;
// the records of the kinds whose engine part leads (panes and switches).

#include "LevelObjectTestSupport.h"

#include "Game/Independent/Controls/GLYNT_AimAssist.h"
#include "Game/Independent/DamageRules/GLYNT_DamageRecord.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_ServerEntity_StaticObject.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_StaticObjectRecords.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Glass/GLYNT_ServerEntity_Glass.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Switch/GLYNT_ServerEntity_Switch.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/Tevra_EntityShape.h"
#include "Independent/Startup/Tevra_EntityShapeHooks.h"

#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "tools/ContentWriter/GLYNT_LevelObjectRecords.h"

namespace
{
using Records = GLYNT_LevelObjectRecords::StaticObject;
using Static = GLYNT_ServerEntity_StaticObject;

constexpr Tevra_Guid STATIC_OBJECT = 100100;
constexpr u32 SHAPE = 0x5001;
constexpr u32 BROKEN_SHAPE = 0x5002;
constexpr u32 BROKEN_ANIM = 0x5003;

struct Explosion
{
    Tevra_Guid uOwner;
    u32 uType;
    u32 uWeapon;
};
std::vector<Explosion> s_xExplosions;
u32 s_uEffects = 0;
u32 s_uShapeSounds = 0;
// The breaks the client halves asked for, and the shape the breaking object showed at the last one.
u32 s_uBreaks = 0;
u32 s_uBrokenShape = 0;
const Tevra_ClientEntity_PhysicalObject* s_pxBreaking = nullptr;
// Shapes with fragment data: SHAPE has a main fragment shape unless s_bNoMainShape; every other shape has none.
bool s_bNoMainShape = false;

class StaticObjectTest : public LevelObjectTest
{
protected:
    void SetUp() override
    {
        LevelObjectTest::SetUp();
        s_xExplosions.clear();
        s_uEffects = 0;
        s_uShapeSounds = 0;
        s_uBreaks = 0;
        s_uBrokenShape = 0;
        s_pxBreaking = nullptr;
        s_bNoMainShape = false;
        Static::Hooks xHooks;
        xHooks.pfnExplode = [](const Tevra_Vector_3&, Tevra_Guid uOwner, u32 uType, u32 uWeapon) {
            s_xExplosions.push_back({uOwner, uType, uWeapon});
        };
        xHooks.pfnGetFragmentAnimation = [](u32) { return BROKEN_ANIM; };
        Static::SetHooks(xHooks);
        Tevra_ServerEntity_PhysicalObject::FragmentHooks xFragments;
        xFragments.pfnGetFragmentType = [](u32 uShape, u32& ruType) {
            ruType = 1;
            return uShape == SHAPE;
        };
        xFragments.pfnGetMainFragmentShape = [](u32) { return s_bNoMainShape ? 0u : BROKEN_SHAPE; };
        Tevra_ServerEntity_PhysicalObject::SetFragmentHooks(xFragments);
        GLYNT_ClientEntity_StaticObject::Hooks xClientHooks;
        xClientHooks.pfnPlayExplosionEffects = [](const Tevra_Vector_3&, const Tevra_Vector_3&, u32) { ++s_uEffects; };
        xClientHooks.pfnPlayShapeSound = [](Tevra_ClientEntity_PhysicalObject&) { ++s_uShapeSounds; };
        xClientHooks.pfnBreakShape = [](const Tevra_ShapeInstance&) {
            ++s_uBreaks;
            s_uBrokenShape = s_pxBreaking ? s_pxBreaking->GetShapeID() : 0;
        };
        GLYNT_ClientEntity_StaticObject::SetHooks(xClientHooks);
    }
    void TearDown() override
    {
        Static::SetHooks(Static::Hooks());
        Tevra_ServerEntity_PhysicalObject::SetFragmentHooks(Tevra_ServerEntity_PhysicalObject::FragmentHooks());
        GLYNT_ClientEntity_StaticObject::SetHooks(GLYNT_ClientEntity_StaticObject::Hooks());
        Tevra_EntityShape::ClearHooks();
        LevelObjectTest::TearDown();
    }

    static Records Record(s32 iVersion, u32 uShape = SHAPE)
    {
        Records xRecord;
        xRecord.iVersion = iVersion;
        xRecord.uExplosionType = 7;
        xRecord.uStaticFlags = Static::STATIC_FLAG_AIM_ASSIST;
        xRecord.xPhysical.xEngine.m_uShapeID = uShape;
        xRecord.xPhysical.xEngine.m_fHealth = 50.0f;
        xRecord.xPhysical.xEngine.m_bDamageable = true;
        return xRecord;
    }
    static Static* MakeStatic(const Records& xRecord, Tevra_Guid uGuid = STATIC_OBJECT)
    {
        return dynamic_cast<Static*>(Make(Static::CreateFromChunk, uGuid, GLYNT_LevelObjectRecords::Write(xRecord)));
    }
    static GLYNT_DamageRecord Damage(f32 fAmount)
    {
        GLYNT_DamageRecord xDamage;
        xDamage.m_fAmount = fAmount;
        xDamage.m_uDamageType = GLYNT_DAMAGE_TYPE_BULLET;
        xDamage.m_uAttacker = 1000;
        return xDamage;
    }
};
} // namespace

TEST_F(StaticObjectTest, RecordVersionsParseTheNewestRoundTripsAndUnknownOnesMakeNothing)
{
    const struct
    {
        s32 iVersion;
        bool bMade;
        u32 uExplosion;
        u32 uFlags;
    } axCases[] = {
        {0, true, 0, 0}, {1, true, 7, 0}, {2, true, 7, Static::STATIC_FLAG_AIM_ASSIST}, {3, false, 0, 0}, {-1, false, 0, 0},
    };
    Tevra_Guid uGuid = STATIC_OBJECT;
    for (const auto& rxCase : axCases)
    {
        InputRefusalCapture xCapture;
        Static* pxObject = MakeStatic(Record(rxCase.iVersion), ++uGuid);
        ASSERT_EQ(pxObject != nullptr, rxCase.bMade) << "version " << rxCase.iVersion;
        if (!rxCase.bMade)
        {
            EXPECT_TRUE(xCapture.HasMessage("Invalid version (version " + std::to_string(rxCase.iVersion) + ")"));
            continue;
        }
        EXPECT_EQ(pxObject->GetExplosionType(), rxCase.uExplosion);
        EXPECT_EQ(pxObject->GetStaticFlags(), rxCase.uFlags);
        EXPECT_EQ(pxObject->GetShapeID(), SHAPE);
        EXPECT_FLOAT_EQ(pxObject->GetHealth(), 50.0f);
        Records xNewest = Record(2);
        xNewest.uExplosionType = rxCase.uExplosion;
        xNewest.uStaticFlags = rxCase.uFlags;
        EXPECT_EQ(Save(*pxObject), GLYNT_LevelObjectRecords::Write(xNewest)) << "version " << rxCase.iVersion;
    }
}

TEST_F(StaticObjectTest, TheExplosionGoesOffOnceOnTheFirstCrossingToZero)
{
    Static* pxObject = MakeStatic(Record(2));
    ASSERT_NE(pxObject, nullptr);
    pxObject->ApplyDamage(Damage(20.0f));
    EXPECT_TRUE(s_xExplosions.empty());
    pxObject->ApplyDamage(Damage(40.0f));
    ASSERT_EQ(s_xExplosions.size(), 1u);
    EXPECT_EQ(s_xExplosions[0].uOwner, 1000u);
    EXPECT_EQ(s_xExplosions[0].uType, 7u);
    EXPECT_EQ(s_xExplosions[0].uWeapon, Static::WEAPON_NONE);
    pxObject->ApplyDamage(Damage(40.0f));
    EXPECT_EQ(s_xExplosions.size(), 1u);

    // Explosion type 0 explodes nothing.
    Records xQuiet = Record(2);
    xQuiet.uExplosionType = 0;
    Static* pxQuiet = MakeStatic(xQuiet, STATIC_OBJECT + 1);
    pxQuiet->ApplyDamage(Damage(100.0f));
    EXPECT_EQ(s_xExplosions.size(), 1u);
}

TEST_F(StaticObjectTest, ADestroyedModelKeepsTheObjectElseItIsRemoved)
{
    // With a main fragment shape: replaced, still there, the clients shown it with effects once.
    Static* pxObject = MakeStatic(Record(2));
    pxObject->WriteCreateMessage(1000);
    auto* pxClient =
        dynamic_cast<GLYNT_ClientEntity_StaticObject*>(Tevra_Entity_System::FindClientEntity(STATIC_OBJECT));
    ASSERT_NE(pxClient, nullptr);
    pxObject->ApplyDamage(Damage(100.0f));
    EXPECT_FALSE(pxObject->IsDestroyPending());
    EXPECT_EQ(CountSent(GLYNT_MSG_REPLACE_STATICOBJECT, STATIC_OBJECT), 1u);
    EXPECT_TRUE(pxClient->IsReplaced());
    EXPECT_EQ(pxClient->GetShapeID(), BROKEN_SHAPE);
    EXPECT_EQ(s_uEffects, 1u);
    EXPECT_EQ(s_uShapeSounds, 1u);

    // Without fragment data: removed on the server and every client half, effects once.
    Static* pxPlain = MakeStatic(Record(2, 0x9999), STATIC_OBJECT + 1);
    pxPlain->WriteCreateMessage(1000);
    auto* pxPlainClient = Tevra_Entity_System::FindClientEntity(STATIC_OBJECT + 1);
    ASSERT_NE(pxPlainClient, nullptr);
    pxPlain->ApplyDamage(Damage(100.0f));
    EXPECT_TRUE(pxPlain->IsDestroyPending());
    EXPECT_TRUE(pxPlain->GetDynamicsBlock() == nullptr || pxPlain->GetDynamicsBlock()->IsExcluded());
    EXPECT_EQ(CountSent(GLYNT_MSG_DESTROY_STATICOBJECT, STATIC_OBJECT + 1), 1u);
    EXPECT_TRUE(pxPlainClient->IsDestroyPending());
    EXPECT_EQ(s_uEffects, 2u);
}

TEST_F(StaticObjectTest, ALateJoinerSeesTheDestroyedModelAtOnceAndUpdatesCannotUndoIt)
{
    // An animated destroyed model (the fragment animation), chosen when the shape has no main fragment shape.
    s_bNoMainShape = true;
    Records xRecord = Record(2);
    xRecord.uStaticFlags |= Static::STATIC_FLAG_FRAGMENT_ANIMATION;
    Static* pxObject = MakeStatic(xRecord);
    pxObject->ApplyDamage(Damage(100.0f)); // nobody has a client half yet
    EXPECT_FALSE(pxObject->IsDestroyPending());
    s_uEffects = 0;

    pxObject->WriteCreateMessage(1000);
    auto* pxClient =
        dynamic_cast<GLYNT_ClientEntity_StaticObject*>(Tevra_Entity_System::FindClientEntity(STATIC_OBJECT));
    ASSERT_NE(pxClient, nullptr);
    EXPECT_TRUE(pxClient->IsReplaced());
    EXPECT_EQ(pxClient->GetSkinID(), BROKEN_ANIM);
    EXPECT_EQ(pxClient->GetAnimID(), BROKEN_ANIM);
    EXPECT_EQ(s_uEffects, 0u);
    EXPECT_EQ(s_uShapeSounds, 0u);

    // A later state update (the old model, full health) and a second replacement change nothing but the health.
    GLYNT_StaticObject_UpdateData xUpdate;
    xUpdate.m_xObject.m_uShapeOrSkinID = SHAPE;
    xUpdate.m_xObject.m_fHealth = 100.0f;
    std::vector<u8> xBytes(GLYNT_StaticObject_UpdateData::SIZE);
    Tevra_RecordWriter xWriter(xBytes.data(), static_cast<u32>(xBytes.size()));
    xUpdate.Write(xWriter);
    Deliver(*pxClient, TEVRA_MSG_CLIENTUPDATE, xBytes, 5.0f);
    EXPECT_EQ(pxClient->GetSkinID(), BROKEN_ANIM);
    EXPECT_FLOAT_EQ(pxClient->GetHealth(), 0.0f);
    std::vector<u8> xReplace(GLYNT_StaticObject_ReplaceData::SIZE);
    Tevra_RecordWriter xReplaceWriter(xReplace.data(), static_cast<u32>(xReplace.size()));
    GLYNT_StaticObject_ReplaceData{0x7777, 0, false}.Write(xReplaceWriter);
    Deliver(*pxClient, GLYNT_MSG_REPLACE_STATICOBJECT, xReplace, 6.0f);
    EXPECT_EQ(pxClient->GetSkinID(), BROKEN_ANIM);
    EXPECT_EQ(s_uEffects, 0u);

    // A replace record of the wrong size is refused.
    AssertCapture xCapture;
    Deliver(*pxClient, GLYNT_MSG_REPLACE_STATICOBJECT, std::vector<u8>(5), 7.0f);
    EXPECT_TRUE(xCapture.HasMessage("replace data of the wrong size"));
}

// An object that breaks in view throws off the pieces of the shape it showed, once; one already broken when this
// machine first hears of it throws nothing.
TEST_F(StaticObjectTest, ABreakInViewThrowsThePiecesOfTheWholeShapeOnce)
{
    Tevra_EntityShapeHooks::Install();
    Static* pxObject = MakeStatic(Record(2));
    pxObject->WriteCreateMessage(1000);
    s_pxBreaking = dynamic_cast<GLYNT_ClientEntity_StaticObject*>(Tevra_Entity_System::FindClientEntity(STATIC_OBJECT));
    ASSERT_NE(s_pxBreaking, nullptr);
    pxObject->ApplyDamage(Damage(100.0f));
    EXPECT_EQ(s_uBreaks, 1u);
    EXPECT_EQ(s_uBrokenShape, SHAPE);
    EXPECT_EQ(s_pxBreaking->GetShapeID(), BROKEN_SHAPE);
    pxObject->ApplyDamage(Damage(100.0f));
    EXPECT_EQ(s_uBreaks, 1u);

    // Removed outright (no fragment data): its pieces too.
    Static* pxPlain = MakeStatic(Record(2, 0x9999), STATIC_OBJECT + 1);
    pxPlain->WriteCreateMessage(1000);
    s_pxBreaking =
        dynamic_cast<GLYNT_ClientEntity_StaticObject*>(Tevra_Entity_System::FindClientEntity(STATIC_OBJECT + 1));
    pxPlain->ApplyDamage(Damage(100.0f));
    EXPECT_EQ(s_uBreaks, 2u);
    EXPECT_EQ(s_uBrokenShape, 0x9999u);

    Static* pxLate = MakeStatic(Record(2), STATIC_OBJECT + 2);
    pxLate->ApplyDamage(Damage(100.0f));
    pxLate->WriteCreateMessage(1000);
    auto* pxLateClient =
        dynamic_cast<GLYNT_ClientEntity_StaticObject*>(Tevra_Entity_System::FindClientEntity(STATIC_OBJECT + 2));
    ASSERT_NE(pxLateClient, nullptr);
    EXPECT_TRUE(pxLateClient->IsReplaced());
    EXPECT_EQ(s_uBreaks, 2u);
}

TEST_F(StaticObjectTest, AimAssistFollowsTheHostsMessagesOnBothHalves)
{
    Records xRecord = Record(2);
    xRecord.uStaticFlags = 0;
    Static* pxObject = MakeStatic(xRecord);
    pxObject->WriteCreateMessage(1000);
    auto* pxClient =
        dynamic_cast<GLYNT_ClientEntity_StaticObject*>(Tevra_Entity_System::FindClientEntity(STATIC_OBJECT));
    ASSERT_NE(pxClient, nullptr);
    EXPECT_FALSE(pxClient->IsAimAssistZone());
    for (u32 u = 0; u < 2; ++u)
        Deliver(*pxObject, GLYNT_MSG_TARGETASSIST_ON, {});
    EXPECT_TRUE(pxObject->IsAimAssistZone());
    EXPECT_TRUE(pxClient->IsAimAssistZone());
    Deliver(*pxObject, GLYNT_MSG_TARGETASSIST_OFF, {});
    EXPECT_FALSE(pxObject->IsAimAssistZone());
    EXPECT_FALSE(pxClient->IsAimAssistZone());
}

TEST_F(StaticObjectTest, AShotPaneShattersOnEveryClientAndLeavesNothingStanding)
{
    GLYNT_LevelObjectRecords::Glass xRecord;
    xRecord.xStatic = Record(2, 0);
    auto* pxGlass = dynamic_cast<GLYNT_ServerEntity_Glass*>(
        Make(GLYNT_ServerEntity_Glass::CreateFromChunk, STATIC_OBJECT, GLYNT_LevelObjectRecords::Write(xRecord)));
    ASSERT_NE(pxGlass, nullptr);
    EXPECT_EQ(pxGlass->GetClassification(), TevraEntityClass_Glass);
    EXPECT_EQ(Save(*pxGlass), GLYNT_LevelObjectRecords::Write(xRecord));

    // The client half is made by the pane's first message 54.
    pxGlass->SendClientUpdate();
    auto* pxClient = dynamic_cast<GLYNT_ClientEntity_Glass*>(Tevra_Entity_System::FindClientEntity(STATIC_OBJECT));
    ASSERT_NE(pxClient, nullptr);

    pxGlass->ApplyDamage(Damage(100.0f));
    EXPECT_EQ(CountSent(TEVRA_MSG_GLASS_SMASH, STATIC_OBJECT), 1u);
    EXPECT_EQ(s_xExplosions.size(), 1u);
    EXPECT_TRUE(pxGlass->IsDestroyPending());
    EXPECT_TRUE(pxClient->IsDestroyPending());
    pxGlass->ApplyDamage(Damage(100.0f));
    EXPECT_EQ(CountSent(TEVRA_MSG_GLASS_SMASH, STATIC_OBJECT), 1u);

    // Another version of the glass record is refused.
    xRecord.iVersion = 1;
    AssertCapture xCapture;
    EXPECT_EQ(
        Make(GLYNT_ServerEntity_Glass::CreateFromChunk, STATIC_OBJECT + 1, GLYNT_LevelObjectRecords::Write(xRecord)),
        nullptr);
}

// A pane's and a switch's record: their own version, the engine part, the static object's record. Each saves what
// it read; another version of its own or of the static part after the engine part is refused whole.
TEST_F(StaticObjectTest, PaneAndSwitchRecordsRoundTripAndRefuseOtherVersions)
{
    GLYNT_LevelObjectRecords::Glass xGlass;
    xGlass.xStatic = Record(2, 0);
    GLYNT_LevelObjectRecords::Switch xSwitch;
    xSwitch.xStatic = Record(2, 0);
    xSwitch.xStatic.xPhysical.xEngine.m_bDamageable = false;
    const struct
    {
        s32 iVersion;
        s32 iStaticVersion;
        bool bMade;
    } axCases[] = {{0, 2, true}, {1, 2, false}, {-1, 2, false}, {0, 3, false}};
    Tevra_Guid uGuid = STATIC_OBJECT;
    for (const auto& rxCase : axCases)
    {
        xGlass.iVersion = xSwitch.iVersion = rxCase.iVersion;
        xGlass.xStatic.iVersion = xSwitch.xStatic.iVersion = rxCase.iStaticVersion;
        AssertCapture xCapture;
        Tevra_Entity_Server* pxGlass =
            Make(GLYNT_ServerEntity_Glass::CreateFromChunk, ++uGuid, GLYNT_LevelObjectRecords::Write(xGlass));
        Tevra_Entity_Server* pxSwitch =
            Make(GLYNT_ServerEntity_Switch::CreateFromChunk, ++uGuid, GLYNT_LevelObjectRecords::Write(xSwitch));
        ASSERT_EQ(pxGlass != nullptr, rxCase.bMade) << rxCase.iVersion << " " << rxCase.iStaticVersion;
        ASSERT_EQ(pxSwitch != nullptr, rxCase.bMade) << rxCase.iVersion << " " << rxCase.iStaticVersion;
        if (!rxCase.bMade)
            continue;
        EXPECT_EQ(Save(*dynamic_cast<GLYNT_ServerEntity_Glass*>(pxGlass)), GLYNT_LevelObjectRecords::Write(xGlass));
        EXPECT_EQ(Save(*dynamic_cast<GLYNT_ServerEntity_Switch*>(pxSwitch)), GLYNT_LevelObjectRecords::Write(xSwitch));
    }
}

// An aim-assist zone stands for an upright target 0.2 to 1.7 m above the object: a crosshair line that passes it
// reports how sticky it is and names it as the target; a line that misses the model reports at the object's
// distance. Nothing within 2 m of the viewer, nothing with the zone off, and nothing outside an aim query.
TEST_F(StaticObjectTest, AnAimAssistZoneReportsToTheAimQueryHowNearTheLinePasses)
{
    Records xRecord = Record(2);
    Static* pxObject = MakeStatic(xRecord);
    pxObject->WriteCreateMessage(1000);
    auto* pxClient =
        dynamic_cast<GLYNT_ClientEntity_StaticObject*>(Tevra_Entity_System::FindClientEntity(STATIC_OBJECT));
    ASSERT_NE(pxClient, nullptr);
    ASSERT_TRUE(pxClient->IsAimAssistZone());
    const Tevra_Vector_3 xAt = pxClient->GetPosition();

    struct Case
    {
        const char* pcName;
        f32 fSideways;   // of the line from the zone's upright segment
        f32 fBack;       // the viewer's distance from the object along the line
        bool bZoneOn;
        bool bQuery;
        f32 fStickiness; // the query's best, 0 for none reported
        bool bTarget;
    };
    const Case axCases[] = {
        {"on the line's way", 0.1f, 10.0f, true, true, 1.0f, true},
        {"half way out", 0.375f, 10.0f, true, true, 0.5f, true},
        {"beyond the outer radius, within the target radius", 0.6f, 10.0f, true, true, 0.0f, true},
        {"beyond both", 0.9f, 10.0f, true, true, 0.0f, false},
        {"within 2 m of the viewer", 0.1f, 1.5f, true, true, 0.0f, false},
        {"zone off", 0.1f, 10.0f, false, true, 0.0f, false},
        {"no aim query", 0.1f, 10.0f, true, false, 0.0f, false},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        Deliver(*pxObject, rxCase.bZoneOn ? GLYNT_MSG_TARGETASSIST_ON : GLYNT_MSG_TARGETASSIST_OFF, {});
        if (rxCase.bQuery)
            GLYNT_AimAssist::BeginQuery(1, 1.0f, 0);
        Tevra_LOS_Query xQuery;
        xQuery.SetWithDistance(Tevra_Vector_3(xAt.x + rxCase.fSideways, xAt.y - 1.0f, xAt.z - rxCase.fBack),
                               Tevra_Vector_3(0.0f, 0.0f, 1.0f), TEVRA_GUID_UNREGISTERED, 100.0f);
        Tevra_LOS_Result xResult;
        xResult.Reset(100.0f);
        pxClient->TestLineOfSight(xQuery, xResult);
        if (!rxCase.bQuery)
            continue;
        EXPECT_NEAR(GLYNT_AimAssist::GetBestStickiness(), rxCase.fStickiness, 0.01f);
        EXPECT_EQ(GLYNT_AimAssist::GetBestTarget(), rxCase.bTarget ? STATIC_OBJECT : TEVRA_GUID_UNREGISTERED);
        if (rxCase.fStickiness > 0.0f)
        {
            EXPECT_NEAR(GLYNT_AimAssist::GetBestStickinessDistance(), rxCase.fBack, 0.5f);
        }
        GLYNT_AimAssist::EndQuery();
    }
}
