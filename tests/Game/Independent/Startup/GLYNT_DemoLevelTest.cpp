// The demo levels as the content describes them, played by the game: Depot's surfaces, start positions, level
// objects and their wiring, its humans and first-person skins; the front end's room.

#include "GameCoreTestSupport.h"

#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/HUD/GLYNT_HUD_Weapon_Tables.h"
#include "Game/Independent/SpecialFX/GLYNT_Material_System.h"
#include "Independent/Animation/Tevra_AnimTable.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Door.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Lift.h"
#include "Independent/Entity/Spawners/Tevra_StartPositions.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Support/DemoContent.h"
#include "tools/ContentWriter/Tevra_ContentDescription.h"

#include <gtest/gtest.h>

namespace
{
class DemoLevel : public GameCoreTest
{
protected:
    void Play(const char* pcName)
    {
        WriteDemoLevel(pcName);
        GLYNT_Core::SetEnvironmentPath(pcName);
        ASSERT_TRUE(RunUntil([] { return GLYNT_Core_State::GetState() == GLYNT_Core_State::GLYNT_GAMECONNECTION_JOINED; },
                             400, 50));
    }

    static u16 ClassOf(Tevra_Guid uGuid)
    {
        const Tevra_Entity_Server* pxEntity = Tevra_Entity_System::FindServerEntity(uGuid);
        return pxEntity ? pxEntity->GetClassification() : 0;
    }
};
} // namespace

TEST_F(DemoLevel, DepotHasItsSurfacesStartPositionsAndLevelObjects)
{
    Play("Depot");
    ASSERT_EQ(Tevra_Module_System::GetNumberOfModules(), 3);

    // Surfaces: the concrete floor, the wooden crate block, the plaster partition.
    struct Surface
    {
        const char* pcWhat;
        Tevra_Vector_3 xAbove;
        u32 uType;
    };
    for (const Surface& rxCase : {Surface{"floor", {0.0f, -0.2f, -15.0f}, 0}, Surface{"crate block", {-11.0f, -1.2f, 9.0f}, 6},
                                  Surface{"partition top", {-5.0f, -3.2f, 0.25f}, 2}})
    {
        u32 uType = 99;
        EXPECT_TRUE(GLYNT_Material_System::GetMaterialTypeBelow(rxCase.xAbove, uType)) << rxCase.pcWhat;
        EXPECT_EQ(uType, rxCase.uType) << rxCase.pcWhat;
    }

    // Four start positions; the first at the south end facing north (+z).
    ASSERT_EQ(Tevra_StartPositions::GetNumberOfEnvironmentPositions(), 4u);
    const Tevra_StartPosition* pxFirst = Tevra_StartPositions::GetEnvironmentPosition(0);
    ASSERT_NE(pxFirst, nullptr);
    EXPECT_NEAR(pxFirst->m_xPosition.z, -15.0f, 1e-4f);
    EXPECT_NEAR(pxFirst->m_xOrientation.Get(2, 2), 1.0f, 1e-4f);

    // One of each level object, of its class.
    struct Object
    {
        Tevra_Guid uGuid;
        u16 uClass;
    };
    for (const Object& rxObject :
         {Object{100001, TevraEntityClass_StartPoint}, Object{100010, TevraEntityClass_Door},
          Object{100011, TevraEntityClass_Lift}, Object{100012, TevraEntityClass_SwitchObject},
          Object{100013, GLYNTEntityClass_Pickup}, Object{100014, TevraEntityClass_Glass},
          Object{100015, TevraEntityClass_LookAtTrigger}, Object{100016, TevraEntityClass_SplitterBlock},
          Object{100017, TevraEntityClass_StaticObject}, Object{100018, TevraEntityClass_LookAtTrigger},
          Object{100021, TevraEntityClass_StaticObject}})
        EXPECT_EQ(ClassOf(rxObject.uGuid), rxObject.uClass) << rxObject.uGuid;

    // The humans and the first-person skins.
    const Tevra_Hierarchy_Skin* pxSkin = Tevra_Hierarchy_System::FindSkinByName("ranger_player");
    ASSERT_NE(pxSkin, nullptr);
    EXPECT_EQ(pxSkin->NumberOfBones, 34);
    const Tevra_AnimTable* pxTable = Tevra_AnimTable_System::FindAnimTable(Tevra_HashName("human"));
    ASSERT_NE(pxTable, nullptr);
    EXPECT_EQ(pxTable->GetNumberOfPages(), 19u);
    EXPECT_EQ(pxTable->GetAnimation(2, 5, 0), Tevra_HashName("human_run"));
    EXPECT_EQ(pxTable->GetAnimation(2, 0, 0), Tevra_HashName("human_idle"));
    for (const char* pcAnimation : {"human_idle", "human_run", "human_dead"})
        EXPECT_NE(Tevra_Hierarchy_System::FindAnimationByName(pcAnimation), nullptr) << pcAnimation;
    for (const char* pcSkin : {GLYNT_HUD_Weapon_Tables::LEFT_ARM_SKIN, GLYNT_HUD_Weapon_Tables::RIGHT_ARM_SKIN,
                               GLYNT_HUD_Weapon_Tables::RIFLE_SKIN})
        EXPECT_NE(Tevra_Hierarchy_System::FindSkinByName(pcSkin), nullptr) << pcSkin;
}

TEST_F(DemoLevel, ThePanelOpensTheDoorAndTheSwitchSendsTheLiftUp)
{
    Play("Depot");
    auto* pxLift = dynamic_cast<Tevra_ServerEntity_Lift*>(Tevra_Entity_System::FindServerEntity(100011));
    auto* pxDoor = dynamic_cast<Tevra_ServerEntity_Door*>(Tevra_Entity_System::FindServerEntity(100010));
    Tevra_Entity_Server* pxSwitch = Tevra_Entity_System::FindServerEntity(100012);
    ASSERT_NE(pxLift, nullptr);
    ASSERT_NE(pxDoor, nullptr);
    ASSERT_NE(pxSwitch, nullptr);
    EXPECT_NEAR(pxDoor->GetPosition().y, 0.0f, 1e-3f);
    EXPECT_NEAR(pxLift->GetPosition().y, 0.0f, 1e-3f);

    // The look-at trigger's block (the panel seen): the door slides up.
    ASSERT_NE(Tevra_StaticMessage_System::GetCurrentHandler(), nullptr);
    Tevra_StaticMessage_System::GetCurrentHandler()->SendMessageBlock(0, 100015);
    Frames(30, 50);
    EXPECT_LT(pxDoor->GetPosition().y, -2.0f);

    // A use of the switch: the lift rises to its upper stop, level with the landing.
    Tevra_Message* pxUse = Tevra_Network::CreateMessage(TEVRA_MSG_TRIGGER, 0, 0);
    ASSERT_NE(pxUse, nullptr);
    pxUse->SetTo(100012);
    pxUse->SetFrom(100012);
    pxSwitch->HandleMessage(pxUse);
    Tevra_Network::FreeMessage(pxUse);
    Frames(40, 50);
    EXPECT_NEAR(pxLift->GetPosition().y, -0.9f, 0.05f);
}

TEST_F(DemoLevel, TheFrontEndIsALitRoom)
{
    Play("FrontEnd");
    EXPECT_EQ(Tevra_Module_System::GetNumberOfModules(), 1);
    u32 uType = 99;
    EXPECT_TRUE(GLYNT_Material_System::GetMaterialTypeBelow(Tevra_Vector_3(0.0f, -0.2f, 0.0f), uType));
    EXPECT_EQ(uType, 0u);

    // The room's one start position places the view: at eye height south of the middle, looking north at the
    // backdrop, with the room in sight.
    ASSERT_EQ(Tevra_StartPositions::GetNumberOfEnvironmentPositions(), 1u);
    Frames(10, 50);
    Tevra_Camera::SetCurrentCamera(0);
    const Tevra_Camera::Record& rxView = Tevra_Camera::GetCurrent();
    EXPECT_NEAR(rxView.m_xPosition.x, 0.0f, 0.01f);
    EXPECT_NEAR(rxView.m_xPosition.y, -1.7f, 0.01f);
    EXPECT_NEAR(rxView.m_xPosition.z, -3.0f, 0.01f);
    EXPECT_GT(rxView.m_xOrientation.Get(2, 2), 0.99f);
    EXPECT_TRUE(Tevra_Module_System::IsModuleVisible(0));
}
