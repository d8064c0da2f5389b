// Shape instances: which cameras see one, the colour it is drawn with, its lighting, the shape it finds after the
// store is emptied, and how it draws (directly through the object renderer, or queued while the queue is open).
// Drawn into a device that records its calls.

#include "PC/Rendering/RenderTestSupport.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Light/Tevra_GI_Solution.h"
#include "Independent/Light/Tevra_Lighting_Solution.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Rendering/Tevra_ShapeInstance.h"
#include "Independent/Rendering/Tevra_SortedRender.h"
#include "Independent/Shapes/Tevra_Shapes.h"
#include "Independent/Startup/Tevra_EngineLinks.h"
#include "PC/Rendering/Tevra_PlatformRenderObject.h"
#include "Support/AssertCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_MeshContent.h"
#include "tools/ContentWriter/Tevra_RenderChunks.h"

#include <gtest/gtest.h>

namespace
{
constexpr u32 CRATE = 0xC4A7E;
constexpr u32 STATUE = 0x57A7;
// Counts the rays cast at the floor. SetUp zeroes it, because it outlives a single test.
u32 s_uFloorTests = 0;

// A level made of one floor at y = 0, with up along negative y: a ray starting at y = -1 hits at
// distance 1. The direction is not looked at, so rays are taken to point straight down. A start
// below the floor gives a negative distance and misses, and a hit counts only if it is nearer than
// the distance already in the result. The counter goes up before these checks, so misses are
// counted as well.
bool CountingFloor(const Tevra_LOS_Query* pxQuery, Tevra_LOS_Result* pxResult)
{
    ++s_uFloorTests;
    const f32 fDistance = -pxQuery->m_xStart.y;
    if (fDistance < 0.0f || fDistance >= pxResult->m_fDistance)
        return false;
    pxResult->m_fDistance = fDistance;
    return true;
}

class ShapeInstanceTest : public RecordedDeviceTest
{
protected:
    void SetUp() override
    {
        RecordedDeviceTest::SetUp();
        Tevra_FileAccess::Initialise();
        Tevra_Photon::Initialise();
        Tevra_GI_Solution::Initialise();
        Tevra_Shapes::Initialise();
        Tevra_Render::InstallRendererHooks();
        Tevra_EngineLinks::InstallRenderLinks();
        // Set for every test, because one of them switches object shadows off.
        Tevra_Direct3D_UserOptions::SetObjectShadows(1);
        s_uFloorTests = 0;
        Tevra_LOS::SetLevelTest(&CountingFloor);
        // Two cameras at the origin looking along +z; camera 1 shows the view of entity 1234.
        Tevra_Camera::SetNumberOfCameras(2);
        for (u32 uCamera = 0; uCamera < 2; ++uCamera)
        {
            Tevra_Camera::SetCurrentCamera(uCamera);
            Tevra_Camera::ResetCurrentCamera();
            Tevra_Camera::SetPosition({0.0f, 0.0f, 0.0f});
            Tevra_Camera::SetOrientation(Tevra_Matrix::Identity);
        }
        // Applies to the current camera, which is camera 1 after the loop. Camera 0 is then made
        // current again and ignores no entity.
        Tevra_Camera::SetEntityToIgnore(1234);
        Tevra_Camera::SetCurrentCamera(0);
    }
    // The floor test is unhooked first and the systems are then shut down in the reverse of their
    // starting order, the base fixture last.
    void TearDown() override
    {
        Tevra_LOS::SetLevelTest(nullptr);
        Tevra_Platform_Render::Reset();
        Tevra_Shapes::Shutdown();
        Tevra_GI_Solution::Shutdown();
        Tevra_Photon::Shutdown();
        Tevra_FileAccess::Shutdown();
        RecordedDeviceTest::TearDown();
    }

    // Copies the chunks into a new file, closes it with the end marker and loads it. Returns false
    // if either the save or the load fails.
    bool Load(Tevra_ChunkWriter& rxChunks)
    {
        Tevra_ChunkWriter xFile;
        xFile.WriteBytes(rxChunks.GetData().data(), rxChunks.GetSize());
        xFile.WriteEndMarker();
        // The counter gives each load its own file name, as a test may load several shapes.
        const std::string xPath = m_xFolder / ("shapes" + std::to_string(m_uFiles++) + ".pc");
        return xFile.SaveToFile(xPath) && Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
    }

    // A shape of side fSize with its line-of-sight mesh and render block, and shape data of the flags.
    void LoadShape(u32 uShapeID, f32 fSize, u32 uDataFlags = 0)
    {
        Tevra_RenderChunks::Shape xShape;
        xShape.uShapeID = uShapeID;
        Tevra_CollisionChunks::Mesh xMesh;
        xMesh.AddBox(Tevra_BoundingBox(-fSize * 0.5f, fSize * 0.5f, -fSize * 0.5f, fSize * 0.5f, -fSize * 0.5f,
                                       fSize * 0.5f));
        // The collision box is centred on the origin, so a side of 1 reaches from -0.5 to 0.5 on
        // each axis.
        xShape.xLOSMesh = xMesh;
        xShape.bRenderData = true;
        Tevra_ChunkWriter xChunks(false);
        Tevra_RenderChunks::WriteShape(xChunks, xShape);
        // With no flags the shape gets no shape data chunk at all, rather than one holding zero.
        if (uDataFlags)
            Tevra_RenderChunks::WriteShapeData(xChunks, uShapeID, uDataFlags);
        // On failure this leaves only the helper, and the calling test carries on with the failure
        // recorded.
        ASSERT_TRUE(Load(xChunks));
    }

    // Gives a shape ID something to draw: one detail level, registered with the platform's render
    // objects. LoadShape alone does not make the drawable cube, so the drawing tests call both
    // with the same ID.
    void LoadObject(u32 uShapeID)
    {
        const Tevra_MeshContent::ObjectLevel xCube =
            Tevra_MeshContent::MakeBoxLevel(Tevra_Vector_3(0, 0, 0), Tevra_Vector_3(0.5f, 0.5f, 0.5f), 0.0f);
        const Tevra_PlatformRenderObject::LevelData xLevel = xCube.Data();
        ASSERT_TRUE(Tevra_PlatformRenderObject::AddRenderData(uShapeID, &xLevel, 1));
    }

    // A placed crate in front of both cameras, seen whatever the level's modules say.
    void Place(Tevra_ShapeInstance& rxInstance, f32 fZ = 5.0f)
    {
        // y = -1 is one unit above the test floor, so the shadow ray finds the floor at distance
        // 1.
        rxInstance.SetTransform(Tevra_Vector_3(0.0f, -1.0f, fZ), Tevra_Matrix::Identity);
        // Added to the flags already there, so whatever the instance started with is kept.
        rxInstance.m_uFlags |= Tevra_ShapeInstance::FLAG_IGNORE_MODULES | Tevra_ShapeInstance::FLAG_MID_GREY;
    }

    TempFolder m_xFolder;
    u32 m_uFiles = 0;
};
} // namespace

TEST_F(ShapeInstanceTest, TheCamerasThatSeeAnInstanceMakeItsMask)
{
    LoadShape(CRATE, 1.0f);
    struct Case
    {
        const char* pcWhat;
        Tevra_Guid uOwner;
        Tevra_Guid uExclusive;
        f32 fZ;
        // Bit n stands for camera n: 0x1 is camera 0, 0x2 is camera 1 and 0x3 is both.
        u32 uMask;
    };
    // Entity 1234 is the one camera 1 ignores. As owner it removes camera 1 and leaves 0x1; as
    // exclusive camera it removes camera 0 and leaves 0x2. A negative z puts the crate behind
    // both, since they look along +z.
    const Case axCases[] = {
        {"seen by both", TEVRA_GUID_UNREGISTERED, TEVRA_GUID_UNREGISTERED, 5.0f, 0x3},
        {"the owner's own camera leaves it out", 1234, TEVRA_GUID_UNREGISTERED, 5.0f, 0x1},
        {"an exclusive camera alone sees it", TEVRA_GUID_UNREGISTERED, 1234, 5.0f, 0x2},
        {"behind both cameras", TEVRA_GUID_UNREGISTERED, TEVRA_GUID_UNREGISTERED, -5.0f, 0x0},
    };
    for (const Case& rxCase : axCases)
    {
        Tevra_ShapeInstance xInstance(CRATE);
        Place(xInstance, rxCase.fZ);
        xInstance.m_uOwnerGUID = rxCase.uOwner;
        xInstance.m_uExclusiveCameraGUID = rxCase.uExclusive;
        EXPECT_EQ(xInstance.BuildCameraMask(), rxCase.uMask) << rxCase.pcWhat;
    }
    // Without the module flag, and with no level modules holding it, no camera sees it.
    Tevra_ShapeInstance xInLevel(CRATE);
    // Placed by hand instead of through Place, which would set the flag that skips the module
    // check. The position is one that both cameras saw above.
    xInLevel.SetTransform(Tevra_Vector_3(0.0f, -1.0f, 5.0f), Tevra_Matrix::Identity);
    EXPECT_EQ(xInLevel.BuildCameraMask(), 0u);
}

TEST_F(ShapeInstanceTest, TheColourWordCarriesTheOpacityRoundedToEven)
{
    Tevra_ShapeInstance xInstance;
    EXPECT_TRUE(xInstance.m_uFlags & Tevra_ShapeInstance::FLAG_ENTITY_AMBIENT); // until a colour is set
    // The alpha of 0x99 appears in none of the results below: the top byte of the draw colour
    // comes from the opacity.
    xInstance.SetColour(0x10, 0x20, 0x30, 0x99);
    EXPECT_FALSE(xInstance.m_uFlags & Tevra_ShapeInstance::FLAG_ENTITY_AMBIENT);
    // The word is laid out as alpha, red, green, blue. Mid grey replaces the three colour bytes
    // with 0x80 but keeps the opacity in the top one.
    const struct
    {
        f32 fOpacity;
        u32 uFlags;
        u32 uColour;
    } axCases[] = {
        {1.0f, 0, 0xFF102030},
        {0.5f, 0, 0x80102030}, // 127.5 rounds to the even 128
        {0.0f, 0, 0x00102030},
        {0.5f, Tevra_ShapeInstance::FLAG_MID_GREY, 0x80808080},
        {3.0f, 0, 0xFF102030},  // held to 1
        {-1.0f, 0, 0x00102030}, // held to 0
    };
    for (const auto& rxCase : axCases)
    {
        xInstance.m_fOpacity = rxCase.fOpacity;
        // Assigned, not added, so a flag from the case before does not carry over.
        xInstance.m_uFlags = rxCase.uFlags;
        EXPECT_EQ(xInstance.GetDrawColour(), rxCase.uColour) << rxCase.fOpacity;
    }
}

TEST_F(ShapeInstanceTest, AStaticallyLitInstanceGetsItsOwnCachedLightNotTheLastObjectsOne)
{
    Tevra_ShapeInstance xStatic;
    // Replaces the default flags entirely, leaving static light as the only source.
    xStatic.m_uFlags = Tevra_ShapeInstance::FLAG_STATIC_LIGHT_ONLY;
    xStatic.SetTransform(Tevra_Vector_3(1.0f, 2.0f, 3.0f), Tevra_Matrix::Identity);
    {
        AssertCapture xAsserts; // the level has no GI samples
        xStatic.ComputeLighting();
    }
    // A copy, not a reference: the red instance below overwrites the shared record.
    const Tevra_LightingCoefficients xOwn = Tevra_Lighting_Solution::s_xCurrentLighting;
    ASSERT_TRUE(xStatic.GetLightingSolution().GetFlags() & Tevra_Lighting_Solution::FLAG_STATIC_VALID);

    // Another instance lit flat in red leaves its light in the shared record.
    Tevra_ShapeInstance xRed;
    // A red of 0xFF becomes 1.0 in the constant term, which the check below uses to make sure the
    // shared record really changed.
    xRed.SetColour(0xFF, 0, 0, 0xFF);
    xRed.m_uFlags |= Tevra_ShapeInstance::FLAG_FLAT_COLOUR;
    xRed.ComputeLighting();
    EXPECT_FLOAT_EQ(Tevra_Lighting_Solution::s_xCurrentLighting.Constant(0), 1.0f);

    // The cached light is valid by now, but the record still holds red. Skipping the computation
    // is not enough; the instance has to write its own values back into the record.
    xStatic.ComputeLighting();
    for (u32 u = 0; u < Tevra_LightingCoefficients::NUM_COEFFICIENTS; ++u)
        EXPECT_FLOAT_EQ(Tevra_Lighting_Solution::s_xCurrentLighting.m_afValues[u], xOwn.m_afValues[u]) << u;
}

TEST_F(ShapeInstanceTest, AnInstanceFindsNoShapeOnceTheStoreIsEmptiedAndTheNewOneWhenReloaded)
{
    LoadShape(CRATE, 1.0f);
    Tevra_ShapeInstance xInstance(CRATE);
    ASSERT_TRUE(xInstance.HasShapeData());
    // Empties the store while the instance is still alive. A pointer kept from before would now be
    // stale, so the instance must report no shape.
    Tevra_Shapes::Reset();
    EXPECT_FALSE(xInstance.HasShapeData());
    EXPECT_EQ(xInstance.GetShape(), nullptr);
    xInstance.Render(0); // nothing to draw, nothing touched
    // Same ID, different size: the instance was not told about the reload and must find the new
    // shape by its ID.
    LoadShape(CRATE, 2.0f);
    ASSERT_TRUE(xInstance.GetShape());
    EXPECT_EQ(xInstance.GetShape(), Tevra_Shapes::FindShape(CRATE));
}

TEST_F(ShapeInstanceTest, DrawsDirectlyOrThroughTheQueueAndRefusesWhatCannotBeDrawn)
{
    LoadShape(CRATE, 1.0f);
    // Has a drawable object like the crate, so only the flag in its shape data can stop it from
    // being drawn.
    LoadShape(STATUE, 1.0f, TEVRA_SHAPE_DATA_FLAGS_NEVER_RENDERED);
    LoadObject(CRATE);
    LoadObject(STATUE);

    Tevra_ShapeInstance xCrate(CRATE);
    {
        AssertCapture xAsserts;
        // An instance that has had no transform still holds the LargeFloat position, which the
        // assert catches.
        xCrate.Render(0); // never placed
        EXPECT_TRUE(xAsserts.HasMessage("m_xPos.x != Tevra_Maths::LargeFloat"));
        Tevra_ShapeInstance xStatue(STATUE);
        Place(xStatue);
        xStatue.Render(0);
        EXPECT_TRUE(xAsserts.HasMessage("Attempting to render shape flagged as never rendered"));
    }
    // Both refusals must stop the draw as well as assert.
    EXPECT_EQ(m_xDevice.Count("DrawIndexedPrimitive"), 0u);

    // Directly: once per camera that sees it, with its planar shadow on the floor below.
    Place(xCrate);
    xCrate.Render(0);
    // Two cameras, each drawing the object and its shadow: 2 * 2 = 4. The stencil setup below
    // comes once for each shadow.
    EXPECT_EQ(m_xDevice.Count("DrawIndexedPrimitive"), 4u);
    EXPECT_EQ(m_xDevice.Count("SetStencil 1 2 0 0 0 5"), 2u); // equal to 0, inverted where drawn

    // Queued while the queue is open, drawn when it closes.
    m_xDevice.Clear();
    Tevra_SortedRender::Begin();
    xCrate.Render(0);
    // One entry for the instance, not one per camera; closing the queue expands it to the same 4
    // draws as the direct path.
    EXPECT_EQ(Tevra_SortedRender::GetQueueSize(), 1u);
    EXPECT_EQ(m_xDevice.Count("DrawIndexedPrimitive"), 0u);
    Tevra_SortedRender::End();
    EXPECT_EQ(m_xDevice.Count("DrawIndexedPrimitive"), 4u);
}

TEST_F(ShapeInstanceTest, NoShadowRayIsCastWhenShadowsAreOffOrTheInstanceRefusesThem)
{
    LoadShape(CRATE, 1.0f);
    LoadObject(CRATE);
    Tevra_ShapeInstance xCrate(CRATE);
    Place(xCrate);
    // Leaves one camera to draw for, so one render casts one ray and the totals are easy to
    // follow.
    xCrate.m_uExclusiveCameraGUID = 1234; // camera 1 only
    xCrate.Render(0);
    EXPECT_EQ(s_uFloorTests, 1u);
    xCrate.m_uFlags |= Tevra_ShapeInstance::FLAG_NO_SHADOW;
    xCrate.Render(0);
    // The flag is taken off again before the option is switched off, so the last render tests the
    // option alone.
    xCrate.m_uFlags &= ~Tevra_ShapeInstance::FLAG_NO_SHADOW;
    Tevra_Direct3D_UserOptions::SetObjectShadows(0);
    xCrate.Render(0);
    // Still 1 after three renders: the ray itself is skipped, not just the drawing of the shadow.
    EXPECT_EQ(s_uFloorTests, 1u);
    // The first render gives an object and a shadow, the other two an object each: 2 + 1 + 1 = 4.
    EXPECT_EQ(m_xDevice.Count("DrawIndexedPrimitive"), 4u); // three objects and the one shadow
}
