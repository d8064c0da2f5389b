// What a client physical object and a thrown piece show: the drawn instance behind them is made on first need
// through the renderer's hooks and follows every change; hidden objects are not drawn; line tests answer with the
// object's GUID. Then the same through the real renderer on a device that records its calls: placed objects are
// drawn through shape instances in the sorted queue.

#include "../EntityTestSupport.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_PhysicalObject.h"
#include "Independent/Entity/PhysicalObject/Tevra_PhysicalObjectUpdate.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PhysicalObject.h"
#include "Independent/Entity/Tevra_ClientEntity_EphemeralShape.h"
#include "Independent/Entity/Tevra_EntityShape.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_SortedRender.h"
#include "Independent/Shapes/Tevra_Shapes.h"
#include "Independent/Startup/Tevra_EngineLinks.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_PlatformRenderObject.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"

#include "Support/RecordingDevice.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_MeshContent.h"
#include "tools/ContentWriter/Tevra_RenderChunks.h"

namespace
{
using Server = Tevra_ServerEntity_PhysicalObject;
// Checks what reaches the drawn instance behind client entities by putting fakes in place of the
// renderer's hooks, which note what they are told in a plain struct. SetUp installs the fakes, a
// test makes an entity and calls Render, and the expectations read the structs back through a
// global list. The list and the destroy count outlive a single test, so SetUp resets them. The
// last test works with the real renderer on a recording device instead, and has to undo that setup
// itself before its local device goes away.
constexpr u32 SHAPE_CRATE = 0xC4A7E;

// A stand-in for the renderer's instance: what it was last told, and what was asked of it.
struct FakeInstance
{
    u32 uShapeID = 0;
    u32 uSkinID = 0;
    u32 uAnimID = 0;
    u8 ucRenderFlags = 0;
    f32 fOpacity = 1.0f;
    Tevra_Vector_3 xPosition;
    u32 uRenders = 0;
};
// Pointers stay in the list after pfnDestroy has deleted what they point to, so once an object is
// deleted only the list's size may be read.
std::vector<FakeInstance*> g_xInstances;
u32 g_uDestroyed = 0;

FakeInstance& Fake(Tevra_ShapeInstance& rxInstance)
{
    // The pointer handed out as a Tevra_ShapeInstance really points to a FakeInstance, and this
    // cast undoes that. It holds only for pointers made by pfnCreate below; code that used one as
    // a real instance would read the wrong memory.
    return *reinterpret_cast<FakeInstance*>(&rxInstance);
}

Tevra_EntityShape::Hooks FakeHooks()
{
    Tevra_EntityShape::Hooks xHooks;
    xHooks.pfnCreate = []() {
        g_xInstances.push_back(new FakeInstance);
        return reinterpret_cast<Tevra_ShapeInstance*>(g_xInstances.back());
    };
    xHooks.pfnDestroy = [](Tevra_ShapeInstance* pxInstance) {
        ++g_uDestroyed;
        delete &Fake(*pxInstance);
    };
    xHooks.pfnSetShape = [](Tevra_ShapeInstance& rxInstance, u32 uShapeID) {
        Fake(rxInstance).uShapeID = uShapeID;
        // A shape and a skin exclude each other here: setting one zeroes the other, so a test can
        // tell which was set last.
        Fake(rxInstance).uSkinID = 0;
    };
    xHooks.pfnSetSkinAndAnimation = [](Tevra_ShapeInstance& rxInstance, u32 uSkinID, u32 uAnimID, u32) {
        Fake(rxInstance).uShapeID = 0;
        Fake(rxInstance).uSkinID = uSkinID;
        Fake(rxInstance).uAnimID = uAnimID;
    };
    xHooks.pfnSetAnimation = [](Tevra_ShapeInstance& rxInstance, u32 uAnimID, u32, f32) { Fake(rxInstance).uAnimID = uAnimID; };
    xHooks.pfnSetTextureAnimation = [](Tevra_ShapeInstance&, u8, f32) {};
    xHooks.pfnSetTransform = [](Tevra_ShapeInstance& rxInstance, const Tevra_Vector_3& xPosition, const Tevra_Matrix&) {
        Fake(rxInstance).xPosition = xPosition;
    };
    xHooks.pfnForgetModule = [](Tevra_ShapeInstance&) {};
    xHooks.pfnSetLook = [](Tevra_ShapeInstance& rxInstance, u8 ucFlags, u32, f32 fOpacity) {
        Fake(rxInstance).ucRenderFlags = ucFlags;
        Fake(rxInstance).fOpacity = fOpacity;
    };
    // Since the answer is yes at all times, a missing draw in these tests comes from the object
    // and not from its instance.
    xHooks.pfnIsDrawable = [](const Tevra_ShapeInstance&) { return true; };
    xHooks.pfnRender = [](Tevra_ShapeInstance& rxInstance) { ++Fake(rxInstance).uRenders; };
    xHooks.pfnTestLineOfSight = [](Tevra_ShapeInstance&, const Tevra_Vector_3&, const Tevra_Matrix&,
                                   const Tevra_LOS_Query&, Tevra_LOS_Result& rxResult) {
        // Each query that gets this far is a hit, and only the distance is filled in. A miss must
        // therefore come from the object's own checks, and so must the GUID in the result.
        rxResult.m_fDistance = 2.0f;
        return true;
    };
    return xHooks;
}

Tevra_PhysicalObjectUpdate ShapeRecord(u32 uShapeID, const Tevra_Vector_3& xPosition, u32 uExtraFlags = 0)
{
    Tevra_PhysicalObjectUpdate xRecord;
    xRecord.m_xOrientation.SetIdentity();
    xRecord.m_xPosition = xPosition;
    xRecord.m_fHealth = 10.0f;
    xRecord.m_uShapeOrSkinID = uShapeID;
    xRecord.m_uObjectFlags = Server::OBJECT_FLAG_PLACED | uExtraFlags;
    return xRecord;
}

class PhysicalObjectShapeTest : public EntityTest
{
protected:
    void SetUp() override
    {
        EntityTest::SetUp();
        g_xInstances.clear();
        g_uDestroyed = 0;
        ASSERT_TRUE(Tevra_EntityShape::SetHooks(FakeHooks()));
    }
    void TearDown() override
    {
        // The base tears down while the hooks are still installed, so an instance released during
        // it can still reach pfnDestroy.
        EntityTest::TearDown();
        Tevra_EntityShape::ClearHooks();
    }
};
} // namespace

TEST_F(PhysicalObjectShapeTest, TheInstanceIsMadeOnFirstDrawAndFollowsTheObject)
{
    // The constructor takes no GUID; this supplies 100020 to the client object made next, and the
    // line test below expects it back.
    const PendingClientGuid xGuid(100020);
    Tevra_ClientEntity_PhysicalObject* pxObject = TEVRA_NEW Tevra_ClientEntity_PhysicalObject();
    pxObject->ApplyClientUpdate(ShapeRecord(SHAPE_CRATE, Tevra_Vector_3(1, 2, 3), Server::OBJECT_FLAG_RENDER_5), 1.0f,
                                true);
    EXPECT_TRUE(g_xInstances.empty()) << "nothing is made before it is drawn";

    pxObject->Render();
    ASSERT_EQ(g_xInstances.size(), 1u);
    // Valid only until pxObject is deleted, as that deletes the fake as well.
    FakeInstance& rxInstance = *g_xInstances[0];
    EXPECT_EQ(rxInstance.uShapeID, SHAPE_CRATE);
    EXPECT_EQ(rxInstance.ucRenderFlags, 0x40);
    EXPECT_EQ(rxInstance.xPosition, Tevra_Vector_3(1, 2, 3));
    EXPECT_EQ(rxInstance.uRenders, 1u);

    // Changes reach the instance made; a hidden object is not drawn.
    pxObject->SetColour(0x204060, true);
    // Bit 0x01 joins the 0x40 already there. No Render lies between, so the setter itself has to
    // pass the change on.
    EXPECT_EQ(rxInstance.ucRenderFlags, 0x41);
    pxObject->SetSkinAndAnimationAt(0x5C1, 0xA1, 0, 0.0f, 2.0f);
    EXPECT_EQ(rxInstance.uSkinID, 0x5C1u);
    pxObject->SetHidden(true);
    pxObject->Render();
    EXPECT_EQ(rxInstance.uRenders, 1u);
    pxObject->SetHidden(false);
    pxObject->Render();
    EXPECT_EQ(rxInstance.uRenders, 2u);
    EXPECT_EQ(g_xInstances.size(), 1u);

    // Line tests: a hit names the object; a query that ignores it, or a hidden object, is never hit.
    Tevra_LOS_Query xQuery;
    xQuery.Set(Tevra_Vector_3(0, 0, 0), Tevra_Vector_3(0, 0, 1), TEVRA_GUID_UNREGISTERED);
    Tevra_LOS_Result xResult;
    EXPECT_TRUE(pxObject->TestLineOfSight(xQuery, xResult));
    EXPECT_EQ(xResult.m_uEntity, 100020u);
    xQuery.Set(Tevra_Vector_3(0, 0, 0), Tevra_Vector_3(0, 0, 1), pxObject->GetGuid());
    Tevra_LOS_Result xIgnored;
    EXPECT_FALSE(pxObject->TestLineOfSight(xQuery, xIgnored));
    // The fake would have reported a hit, so the object turned the query away itself and left the
    // entity at 0.
    EXPECT_EQ(xIgnored.m_uEntity, 0u);

    TEVRA_DELETE(pxObject);
    // The object owns its instance and gives it back through pfnDestroy exactly once.
    EXPECT_EQ(g_uDestroyed, 1u);
}

TEST_F(PhysicalObjectShapeTest, NothingIsMadeForAnEmptyObjectOrWithoutTheRenderer)
{
    Tevra_ClientEntity_PhysicalObject* pxEmpty = TEVRA_NEW Tevra_ClientEntity_PhysicalObject();
    // Shape ID 0 means that there is nothing to draw, so even Render asks for no instance.
    pxEmpty->ApplyClientUpdate(ShapeRecord(0, Tevra_Vector_3(1, 2, 3)), 1.0f, true);
    pxEmpty->Render();
    EXPECT_TRUE(g_xInstances.empty());
    TEVRA_DELETE(pxEmpty);

    // From here on no hooks are set, so drawing and line tests must cope without them. TearDown
    // clears the hooks a second time, which ClearHooks has to allow.
    Tevra_EntityShape::ClearHooks();
    Tevra_ClientEntity_PhysicalObject* pxObject = TEVRA_NEW Tevra_ClientEntity_PhysicalObject();
    pxObject->ApplyClientUpdate(ShapeRecord(SHAPE_CRATE, Tevra_Vector_3(1, 2, 3)), 1.0f, true);
    pxObject->Render();
    Tevra_LOS_Query xQuery;
    xQuery.Set(Tevra_Vector_3(0, 0, 0), Tevra_Vector_3(0, 0, 1), TEVRA_GUID_UNREGISTERED);
    Tevra_LOS_Result xResult;
    EXPECT_FALSE(pxObject->TestLineOfSight(xQuery, xResult));
    EXPECT_TRUE(g_xInstances.empty());
    TEVRA_DELETE(pxObject);
}

TEST_F(PhysicalObjectShapeTest, AThrownPieceIsDrawnSeeThroughByItsTransparency)
{
    Tevra_ClientEntity_EphemeralDebris* pxPiece =
        TEVRA_NEW Tevra_ClientEntity_EphemeralDebris(SHAPE_CRATE, Tevra_Vector_3(0, -5, 0), Tevra_Matrix::Identity,
                                                     Tevra_Vector_3(0, 0, 0));
    pxPiece->Render();
    ASSERT_EQ(g_xInstances.size(), 1u);
    EXPECT_EQ(g_xInstances[0]->uShapeID, SHAPE_CRATE);
    EXPECT_EQ(g_xInstances[0]->fOpacity, 1.0f);
    EXPECT_EQ(g_xInstances[0]->uRenders, 1u);
    // Into its last second: 2.5 s of its 3 gone.
    for (u32 u = 0; u < 10; ++u)
        Frame(250);
    // The opacity is only worth checking on a piece that is still alive, so the test stops here if
    // the frames ran past its life.
    ASSERT_FALSE(pxPiece->IsDestroyPending());
    pxPiece->Render();
    // Compared with the piece's own value rather than a fixed number. The check after it is needed
    // as well: without any fading both would be 1 and still agree.
    EXPECT_NEAR(g_xInstances[0]->fOpacity, pxPiece->GetTransparency(), 1e-6f);
    EXPECT_LT(g_xInstances[0]->fOpacity, 1.0f);
    TEVRA_DELETE(pxPiece);
}

// The real renderer: a placed crate (lit flat, without a planar shadow) is queued as one opaque shape while the queue is
// open and drawn once when it closes; a hidden one is not queued.
TEST_F(PhysicalObjectShapeTest, APlacedObjectIsDrawnThroughTheSortedQueue)
{
    // The engine holds a pointer to this local until ReleaseDevice below, so the release must come
    // before the end of the test.
    RecordingDevice xDevice;
    ASSERT_TRUE(Tevra_Direct3D::CreateDeviceOn(&xDevice));
    Tevra_FileAccess::Initialise();
    Tevra_Shapes::Initialise();
    // The draw counted at the end depends on the real hooks taking over from SetUp's fakes, which
    // reach no device.
    Tevra_Render::InstallRendererHooks();
    Tevra_EngineLinks::InstallRenderLinks();
    {
        TempFolder xFolder;
        Tevra_RenderChunks::Shape xShape;
        xShape.uShapeID = SHAPE_CRATE;
        Tevra_CollisionChunks::Mesh xMesh;
        xMesh.AddBox(Tevra_BoundingBox(-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f));
        xShape.xLOSMesh = xMesh;
        xShape.bRenderData = true;
        Tevra_ChunkWriter xChunks;
        Tevra_RenderChunks::WriteShape(xChunks, xShape);
        xChunks.WriteEndMarker();
        const std::string xPath = xFolder / "crate.tvx";
        ASSERT_TRUE(xChunks.SaveToFile(xPath) && Tevra_Chunk_Loaders::LoadFile(xPath.c_str()));
    }
    const Tevra_MeshContent::ObjectLevel xCube =
        Tevra_MeshContent::MakeBoxLevel(Tevra_Vector_3(0, 0, 0), Tevra_Vector_3(0.5f, 0.5f, 0.5f), 0.0f);
    const Tevra_PlatformRenderObject::LevelData xLevel = xCube.Data();
    ASSERT_TRUE(Tevra_PlatformRenderObject::AddRenderData(SHAPE_CRATE, &xLevel, 1));
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::ResetCurrentCamera();

    Tevra_ClientEntity_PhysicalObject* pxCrate = TEVRA_NEW Tevra_ClientEntity_PhysicalObject();
    const u32 uShown = Server::OBJECT_FLAG_RENDER_0 | Server::OBJECT_FLAG_RENDER_5;
    pxCrate->ApplyClientUpdate(ShapeRecord(SHAPE_CRATE, Tevra_Vector_3(0, 0, 5), uShown), 1.0f, true);
    pxCrate->SetColour(0x808080, true); // lit flat: the level has no light here
    Tevra_ClientEntity_PhysicalObject* pxHidden = TEVRA_NEW Tevra_ClientEntity_PhysicalObject();
    // It carries the same shape and shown flags as the crate, so HIDDEN is what keeps it out of
    // the queue.
    pxHidden->ApplyClientUpdate(ShapeRecord(SHAPE_CRATE, Tevra_Vector_3(1, 0, 5), uShown | Server::OBJECT_FLAG_HIDDEN),
                                1.0f, true);
    Tevra_SortedRender::Begin();
    pxCrate->Render();
    pxHidden->Render();
    EXPECT_EQ(Tevra_SortedRender::GetQueueSize(), 1u);
    // Drops the calls recorded so far, so the count covers only what End draws: one call for the
    // crate, which has a single level of geometry.
    xDevice.Clear();
    EXPECT_TRUE(Tevra_SortedRender::End());
    EXPECT_EQ(xDevice.Count("DrawIndexedPrimitive"), 1u);

    // The objects go first, while the hooks, shapes and device that their instances rely on are
    // still there.
    TEVRA_DELETE(pxHidden);
    TEVRA_DELETE(pxCrate);
    // Without this the entity system would keep its links to a renderer that is being taken down.
    Tevra_Entity_System::SetRenderPassHooks(nullptr, nullptr);
    Tevra_Platform_Render::Reset();
    Tevra_Shapes::Shutdown();
    Tevra_FileAccess::Shutdown();
    Tevra_Direct3D::ReleaseDevice();
    Tevra_Camera::ResetTable();
}
