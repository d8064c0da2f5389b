// The shape path of the vegetation: three slabs of level, the first two linked, the camera in the first looking
// along them. Which instances get a shape instance decides what is drawn.

#include "Support/CollisionTestSupport.h"

#include "Independent/Botanicals/Tevra_Botanicals_Instance.h"
#include "Independent/Botanicals/Tevra_Botanicals_ShapeManager.h"
#include "Independent/Botanicals/Tevra_Botanicals_Template.h"
#include "Independent/Botanicals/Tevra_Chunk_Botanicals.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Rendering/Tevra_ShapeInstance.h"
#include "Independent/World/Tevra_Module_System.h"
#include "tools/ContentWriter/Tevra_BotanicalsContent.h"
#include "tools/ContentWriter/Tevra_RenderChunks.h"

#include <vector>

namespace
{
using namespace Tevra_CollisionChunks;
using Tevra_BotanicalsContent::Instance;
using Tevra_BotanicalsContent::Template;

class BotanicalShapesTest : public CollisionTest
{
protected:
    // The base fixture is set up first and torn down last, with the vegetation and camera state
    // built inside it. The camera table is reset on both sides because it is static and would
    // otherwise carry one test's camera into the next.
    void SetUp() override
    {
        CollisionTest::SetUp();
        Tevra_Botanicals_ShapeManager::Initialise();
        Tevra_Chunk_Botanicals::RegisterChunkReaders();
        Tevra_Camera::ResetTable();
        // Resetting the table leaves no camera selected, so one has to be current before the calls
        // below set its values.
        Tevra_Camera::SetCurrentCamera(0);
        Tevra_Camera::SetActive(true);
        Tevra_Camera::SetProjectionVertical(1.0f, 1.0f);
        Tevra_Module_System::SetModuleLinking(true);
    }
    void TearDown() override
    {
        Tevra_Botanicals_TemplateManager::Shutdown();
        Tevra_Camera::ResetTable();
        CollisionTest::TearDown();
    }
};

Template MakeTemplate(u32 uKey, u32 uKind, u32 uShapeId)
{
    Template xTemplate;
    xTemplate.uKey = uKey;
    xTemplate.uKind = uKind;
    xTemplate.uShapeId = uShapeId;
    return xTemplate;
}

// Only x varies: height 2 and depth 5 lie inside the box that each slab uses, so x alone decides
// which slab holds the instance. The scale of 2 comes back in the orientation check at the end.
Instance MakeInstance(u32 uKey, f32 fX, s32 iModule)
{
    Instance xInstance;
    xInstance.uTemplateKey = uKey;
    xInstance.afPosition[0] = fX;
    xInstance.afPosition[1] = 2.0f;
    xInstance.afPosition[2] = 5.0f;
    xInstance.fScale = 2.0f;
    xInstance.iModule = iModule;
    return xInstance;
}
} // namespace

TEST_F(BotanicalShapesTest, OnlyKindOneWithAShapeInAVisibleModuleGetsAShapeInstance)
{
    Environment xEnvironment;
    xEnvironment.xName = "Slabs";
    // With the same box 10 wide, these offsets give slabs over x 0 to 10, 10 to 20 and 40 to 50.
    // The first two touch and the third stands apart.
    for (f32 fX : {0.0f, 10.0f, 40.0f})
    {
        Module xModule;
        xModule.xName = "Slab";
        xModule.xOffset = Tevra_Vector_3(fX, 0.0f, 0.0f);
        xModule.xMesh.AddBox(Tevra_BoundingBox(0.0f, 10.0f, 0.0f, 4.0f, 0.0f, 10.0f));
        xEnvironment.xModules.push_back(xModule);
    }
    Tevra_ChunkWriter xChunks(false);
    ASSERT_TRUE(WriteEnvironment(xChunks, xEnvironment));
    // One list for each module, in the order they were added: 0 and 1 link to each other, and 2
    // links to nothing, so no link leads to it from the camera's slab.
    Tevra_RenderChunks::WriteModuleLinks(xChunks, {{1}, {0}, {}});
    // Template 1 is the one meant to be drawn. Templates 2 and 3 differ from it in kind alone and
    // template 4 in its shape id of 0, so each tests a single condition.
    Tevra_BotanicalsContent::WriteTemplates(xChunks, {MakeTemplate(1, 1, 0x51), MakeTemplate(2, 0, 0x51),
                                                      MakeTemplate(3, 2, 0x51), MakeTemplate(4, 1, 0)});
    struct Case
    {
        Instance xInstance;
        bool bShape;
    };
    const std::vector<Case> xCases = {
        {MakeInstance(1, 5.0f, 0), true},    // kind 1 with a shape in the camera's module
        {MakeInstance(1, 15.0f, -1), true},  // stored without a module: takes the linked slab holding it
        {MakeInstance(1, 45.0f, 2), false},  // a slab the camera does not see
        {MakeInstance(1, 45.0f, -1), false}, // the same, found by position
        {MakeInstance(2, 5.0f, 0), false},   // kind 0
        {MakeInstance(3, 5.0f, 0), false},   // kind 2
        {MakeInstance(4, 5.0f, 0), false},   // no shape
        {MakeInstance(1, 5.0f, 77), true},   // a module the level does not have: found by position too
    };
    std::vector<Instance> xInstances;
    for (const Case& rxCase : xCases)
        xInstances.push_back(rxCase.xInstance);
    Tevra_BotanicalsContent::WriteInstances(xChunks, xInstances);
    ASSERT_TRUE(LoadChunks(xChunks));

    Tevra_Camera::SetPosition(Tevra_Vector_3(1.0f, 2.0f, 5.0f));
    // A quarter turn about y points the view along +x, from the camera at x = 1 towards the second
    // slab.
    Tevra_Camera::SetOrientation(Tevra_Matrix(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f));
    Tevra_Module_System::UpdateModuleIndex(nullptr, nullptr);
    Tevra_Botanicals_InstanceManager::RenderShapes();
    // The second pass meets instances that already have a shape instance, and the checks below
    // must still hold after it.
    Tevra_Botanicals_InstanceManager::RenderShapes();

    // The index moves in step with the list, which relies on the list keeping the order in which
    // the instances were written.
    u32 uCase = 0;
    for (auto* pxElement = Tevra_Botanicals_InstanceManager::GetInstanceList().GetFront(); pxElement;
         pxElement = pxElement->GetNext(), ++uCase)
    {
        ASSERT_LT(uCase, xCases.size());
        SCOPED_TRACE(uCase);
        const Tevra_Botanicals_Instance& rxInstance = *pxElement->GetValue();
        ASSERT_EQ(rxInstance.m_pxShapeInstance != nullptr, xCases[uCase].bShape);
        if (!rxInstance.m_pxShapeInstance)
            continue;
        EXPECT_EQ(rxInstance.m_pxShapeInstance->m_uFlags, Tevra_ShapeInstance::FLAG_NO_SHADOW);
        EXPECT_EQ(rxInstance.m_pxShapeInstance->GetPosition().x, xCases[uCase].xInstance.afPosition[0]);
        // The rotation (identity) times the scale.
        EXPECT_EQ(rxInstance.m_pxShapeInstance->GetOrientation().Get(1, 1), 2.0f);
    }
    // Catches a list that ends early, which the check inside the loop cannot see.
    EXPECT_EQ(uCase, xCases.size());
}
