// Collision meshes from their stored form (built by the content writer), the box shapes, and the environment
// registry.

#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Entity/Spawners/Tevra_StartPositions.h"
#include "Independent/Mesh/Tevra_CollisionFormat.h"
#include "Independent/Mesh/Tevra_CollisionMesh.h"
#include "Independent/World/Tevra_Environment_System.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "tools/ContentWriter/Tevra_CollisionChunks.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
using Tevra_CollisionChunks::Mesh;

// The mesh does its reading in its constructor, while the cursor and the bytes still exist.
// Callers pass temporary vectors and go on using the mesh after they are gone, so it must keep no
// pointer into them. Refused data still gives an object; IsValid tells the difference.
std::unique_ptr<Tevra_CollisionMesh> ReadMesh(const std::vector<u8>& xBytes)
{
    Tevra_Chunk_MemoryStream xCursor(static_cast<u32>(xBytes.size()), static_cast<const void*>(xBytes.data()));
    return std::make_unique<Tevra_CollisionMesh>(xCursor);
}

// One triangle and one quad facing up (-y).
Mesh TwoPolygons(u16 usTriangleFlags = 0, u16 usQuadFlags = 0)
{
    Mesh xMesh;
    // Three corners here and four in the quad make seven vertices, numbered 0 to 6, which the
    // damage offsets further down rely on. Material 3 is one the converter changes, while the
    // quad's 1001 already counts as an ID.
    xMesh.AddTriangle(Tevra_Vector_3(0, 0, 0), Tevra_Vector_3(1, 0, 0), Tevra_Vector_3(0, 0, 1), usTriangleFlags, 3);
    xMesh.AddQuad(Tevra_Vector_3(2, 0, 0), Tevra_Vector_3(3, 0, 0), Tevra_Vector_3(3, 0, 1), Tevra_Vector_3(2, 0, 1),
                  usQuadFlags, 1001);
    return xMesh;
}

// Makes a converted material easy to tell from a stored one: 3 becomes 1003.
s16 AddThousand(s16 sIndex)
{
    return static_cast<s16>(sIndex + 1000);
}
} // namespace

TEST(CollisionMesh, OlderVersionsHaveTheirFlagsMovedToTodaysBits)
{
    struct Case
    {
        s32 iVersion;
        u16 usStored;
        u16 usRead;
    };
    // Version 3 bits are translated one by one to today's flags. In version 4, 0x30 keeps its bits
    // and also gains the same two bits four places higher, 0x300, giving 0x330, while 0x1 has
    // nothing to gain. Version 7 is read unchanged.
    const Case axCases[] = {
        {3, 0x400, TEVRA_POLYFLAG_DOUBLE_SIDED}, {3, 0x200, TEVRA_POLYFLAG_NO_DECALS},
        {3, 0x20, TEVRA_POLYFLAG_NO_DYNAMICS},  {3, 0x40, TEVRA_POLYFLAG_NO_LOS},
        {3, 0x8000 | 0x1 | 0x400, TEVRA_POLYFLAG_DOUBLE_SIDED}, // other old bits are dropped
        {4, 0x30, 0x330},                       {4, 0x1, 0x1},
        {7, 0x30, 0x30},
    };
    for (const Case& rxCase : axCases)
    {
        InputRefusalCapture xCapture; // an old mesh with flags is reported for re-export
        const std::unique_ptr<Tevra_CollisionMesh> pxMesh =
            ReadMesh(Tevra_CollisionChunks::MakeCollisionMesh(TwoPolygons(rxCase.usStored), rxCase.iVersion));
        ASSERT_TRUE(pxMesh->IsValid());
        // Polygon 0 is the triangle, the one that was given the stored flags.
        EXPECT_EQ(pxMesh->GetPolygonFlags(0), rxCase.usRead) << rxCase.iVersion << " " << rxCase.usStored;
        EXPECT_EQ(xCapture.HasMessage("Ignored by LOS flag"), rxCase.iVersion < 7);
    }
    // Version 4 leaves the overall flags as they are.
    Mesh xOverall;
    xOverall.AddTriangle(Tevra_Vector_3(0, 0, 0), Tevra_Vector_3(1, 0, 0), Tevra_Vector_3(0, 0, 1));
    // The same 0x30 on a polygon would be read as 0x330.
    xOverall.usOverallFlags = 0x30;
    AssertCapture xCapture;
    EXPECT_EQ(ReadMesh(Tevra_CollisionChunks::MakeCollisionMesh(xOverall, 4))->GetOverallFlags(), 0x30);
}

TEST(CollisionMesh, FileMaterialsAreConvertedButIDsAndNoneAreKept)
{
    // The converter is static and applied while a mesh is read, so it has to be set before
    // ReadMesh. It is cleared afterwards so that meshes read later, in other tests too, keep their
    // stored materials.
    Tevra_CollisionMesh::SetMaterialConverter(&AddThousand);
    Mesh xMesh = TwoPolygons();
    xMesh.sOverallMaterial = 7;
    const std::unique_ptr<Tevra_CollisionMesh> pxMesh = ReadMesh(Tevra_CollisionChunks::MakeCollisionMesh(xMesh));
    Tevra_CollisionMesh::SetMaterialConverter(nullptr);
    EXPECT_EQ(pxMesh->GetOverallMaterial(), 1007);
    EXPECT_EQ(pxMesh->GetPolygonMaterial(0), 1003);
    // Converting it a second time would have given 2001.
    EXPECT_EQ(pxMesh->GetPolygonMaterial(1), 1001); // already an ID

    Mesh xNone;
    xNone.AddTriangle(Tevra_Vector_3(0, 0, 0), Tevra_Vector_3(1, 0, 0), Tevra_Vector_3(0, 0, 1));
    Tevra_CollisionMesh::SetMaterialConverter(&AddThousand);
    // No material was given, which reads as -1. Passing that through the converter would turn it
    // into 999, a number that looks real.
    EXPECT_EQ(ReadMesh(Tevra_CollisionChunks::MakeCollisionMesh(xNone))->GetPolygonMaterial(0), -1);
    Tevra_CollisionMesh::SetMaterialConverter(nullptr);
}

TEST(CollisionMesh, DataThatRunsPastItselfOrNamesMissingVerticesIsRefused)
{
    const std::vector<u8> xGood = Tevra_CollisionChunks::MakeCollisionMesh(TwoPolygons(1, 2));
    // Byte offsets into the stored mesh. The polygon indices follow the header and seven vertices
    // of 12 bytes, three floats apiece, so they begin 84 bytes after the header. Changing
    // TwoPolygons or the stored layout means changing these as well.
    constexpr u32 VERTEX_COUNT = 4, POLYGON_COUNT = 8, FIRST_INDEX = TEVRA_COLLISION_MESH_HEADER_BYTES + 7 * 12;
    struct Case
    {
        const char* pcName;
        u32 uOffset;     // where the damage goes
        u32 uValue;      // a 32-bit value, or a 16-bit one when b16
        bool b16;
        u32 uCut;        // bytes taken off the end
    };
    // A polygon takes four 16-bit indices, 8 bytes: FIRST_INDEX + 2 is the triangle's second index
    // and FIRST_INDEX + 8 + 6 the quad's fourth. Index 7 is the first one past the vertices 0 to
    // 6. The vertex count 0x40000000 times 12 bytes is 0 in 32-bit arithmetic, so a size check
    // done in 32 bits would let it pass.
    const Case axCases[] = {
        {"a vertex count beyond the bytes", VERTEX_COUNT, 0x40000000u, false, 0},
        {"a polygon count beyond the bytes", POLYGON_COUNT, 100, false, 0},
        {"a vertex index beyond the vertices", FIRST_INDEX + 2, 7, true, 0},
        {"a quad's fourth index beyond the vertices", FIRST_INDEX + 8 + 6, 7, true, 0},
        {"the material table cut off", 0, 0, false, 2},
        {"the header cut short", 0, 0, false, static_cast<u32>(xGood.size()) - 20},
    };
    for (const Case& rxCase : axCases)
    {
        std::vector<u8> xBytes = xGood;
        if (rxCase.b16)
        {
            // Stored values are little-endian, so the low byte goes first.
            xBytes[rxCase.uOffset] = static_cast<u8>(rxCase.uValue);
            xBytes[rxCase.uOffset + 1] = static_cast<u8>(rxCase.uValue >> 8);
        }
        else if (rxCase.uOffset)
        {
            // An offset of 0 marks a row that only cuts bytes off the end, so it skips this patch.
            for (u32 u = 0; u < 4; ++u)
                xBytes[rxCase.uOffset + u] = static_cast<u8>(rxCase.uValue >> (8 * u));
        }
        xBytes.resize(xBytes.size() - rxCase.uCut);
        InputRefusalCapture xCapture;
        const std::unique_ptr<Tevra_CollisionMesh> pxMesh = ReadMesh(xBytes);
        EXPECT_FALSE(pxMesh->IsValid()) << rxCase.pcName;
        // A refused mesh has to look empty as well, so that code looping over its polygons finds
        // nothing half read.
        EXPECT_EQ(pxMesh->GetNumberOfPolys(), 0u) << rxCase.pcName;
        EXPECT_EQ(xCapture.Count(), 1u) << rxCase.pcName;
    }
    // The undamaged bytes still load, which ties the refusals above to the damage.
    EXPECT_TRUE(ReadMesh(xGood)->IsValid());
}

TEST(CollisionMesh, AVersionNewerThanTheReaderIsRefusedAndAnOlderOneLeftEmpty)
{
    struct Case
    {
        s32 iVersion;
        bool bValid;
        u32 uPolygons;
        const char* pcReport; // the report's text, or none
    };
    // Too new and too old are treated differently. Version 8 makes the mesh invalid, while version
    // 2 leaves a valid mesh without polygons; both are reported. The second row is the largest
    // signed 32-bit number. Version 7 reads both polygons and reports nothing.
    const Case axCases[] = {
        {8, false, 0, "version number 8 (versions 3 to 7 are read): the mesh is refused"},
        {0x7FFFFFFF, false, 0, "version number 2147483647"},
        {2, true, 0, "version number 2 (versions 3 to 7 are read)"},
        {7, true, 2, nullptr},
    };
    for (const Case& rxCase : axCases)
    {
        InputRefusalCapture xCapture;
        const std::unique_ptr<Tevra_CollisionMesh> pxMesh =
            ReadMesh(Tevra_CollisionChunks::MakeCollisionMesh(TwoPolygons(), rxCase.iVersion));
        EXPECT_EQ(pxMesh->IsValid(), rxCase.bValid) << rxCase.iVersion;
        EXPECT_EQ(pxMesh->GetNumberOfPolys(), rxCase.uPolygons) << rxCase.iVersion;
        EXPECT_EQ(xCapture.Count(), rxCase.pcReport ? 1u : 0u) << rxCase.iVersion;
        if (rxCase.pcReport)
        {
            EXPECT_TRUE(xCapture.HasMessage(rxCase.pcReport)) << rxCase.iVersion;
        }
    }
}

TEST(CollisionMesh, AShapesPolygonsLeaveOutDynamicsExcludedOnesAndStopAtTheRoom)
{
    AssertCapture xCapture;
    const std::unique_ptr<Tevra_CollisionMesh> pxMesh =
        ReadMesh(Tevra_CollisionChunks::MakeCollisionMesh(TwoPolygons(0, TEVRA_POLYFLAG_DOUBLE_SIDED)));
    // A flat mesh is given a thickness.
    EXPECT_FLOAT_EQ(pxMesh->GetBox().MaxY - pxMesh->GetBox().MinY, 0.001f);

    Tevra_CollisionPolygon axPolygons[4];
    // GetPolygons takes the cursor by reference and moves it past what it wrote, so it is set back
    // to the array's start before being used again.
    Tevra_CollisionPolygon* pxCursor = axPolygons;
    const Tevra_Vector_3 xPosition(10.0f, 0.0f, 0.0f);
    // One triangle plus a quad split in two makes 3, within the room for 4.
    EXPECT_EQ(pxMesh->GetPolygons(4, pxCursor, xPosition, nullptr), 3u); // double-sided is not doubled here
    EXPECT_EQ(pxCursor, axPolygons + 3);
    // The position is added to the corners: the quad's first corner has x 2, and 2 + 10 gives 12.
    EXPECT_EQ(axPolygons[1].m_xA, Tevra_Vector_3(12, 0, 0));
    EXPECT_EQ(axPolygons[2].m_xA, Tevra_Vector_3(13, 0, 1)); // the second triangle: third, fourth, first
    EXPECT_EQ(axPolygons[2].m_xNormal, axPolygons[1].m_xNormal);
    pxCursor = axPolygons;
    EXPECT_EQ(pxMesh->GetPolygons(1, pxCursor, xPosition, nullptr), 1u);

    const std::unique_ptr<Tevra_CollisionMesh> pxExcluded =
        ReadMesh(Tevra_CollisionChunks::MakeCollisionMesh(TwoPolygons(TEVRA_POLYFLAG_NO_DYNAMICS, 0)));
    pxCursor = axPolygons;
    // The triangle is left out and the quad still gives its two.
    EXPECT_EQ(pxExcluded->GetPolygons(4, pxCursor, xPosition, nullptr), 2u);
    // Checked before the large mesh below, which is meant to raise a report.
    EXPECT_EQ(xCapture.Count(), 0u);

    // Shapes of 200 polygons or more are reported: every sweep writes them all out.
    Mesh xLarge;
    // 200 is the smallest count that is reported.
    for (u32 u = 0; u < 200; ++u)
        xLarge.AddTriangle(Tevra_Vector_3(0, 0, 0), Tevra_Vector_3(1, 0, 0), Tevra_Vector_3(0, 0, 1));
    pxCursor = axPolygons;
    // The room is still 4, the size of the array, however many polygons the mesh has.
    ReadMesh(Tevra_CollisionChunks::MakeCollisionMesh(xLarge))->GetPolygons(4, pxCursor, xPosition, nullptr);
    EXPECT_TRUE(xCapture.HasMessage("ARTIST WARNING"));
}

TEST(CollisionMesh, ARayFindsTheNearestPolygonOfAPlacedMesh)
{
    const std::unique_ptr<Tevra_CollisionMesh> pxMesh =
        ReadMesh(Tevra_CollisionChunks::MakeCollisionMesh(TwoPolygons()));
    const Tevra_Vector_3 xPosition(0.0f, 5.0f, 0.0f);
    Tevra_LOS_Query xQuery;
    // The ray runs along +y from y 0 towards the mesh placed at y 5, meeting polygons that face
    // -y. At x 2.5 and z 0.75 it misses the triangle and passes through the quad's second half,
    // since z is greater than x - 2.
    xQuery.Set(Tevra_Vector_3(2.5f, 0.0f, 0.75f), Tevra_Vector_3(0.0f, 1.0f, 0.0f), TEVRA_GUID_UNREGISTERED);
    Tevra_LOS_Result xResult;
    // The result's distance is the limit a hit has to beat, so it starts at the query's maximum.
    xResult.Reset(xQuery.m_fMaxDistance);
    ASSERT_TRUE(pxMesh->TestRay(xQuery, xResult, xPosition, Tevra_Matrix::Identity));
    EXPECT_FLOAT_EQ(xResult.m_fDistance, 5.0f);
    EXPECT_EQ(xResult.m_uMaterial, 1001);
    // Nothing nearer than what the result already holds.
    xResult.Reset(4.0f);
    // The polygon is at distance 5, beyond the 4 already held.
    EXPECT_FALSE(pxMesh->TestRay(xQuery, xResult, xPosition, Tevra_Matrix::Identity));
}

TEST(CollisionShapes, BoxesAreNeverFlatAndWriteTwelveOutwardTriangles)
{
    Tevra_Collision_Box xBox(-1.0f, 1.0f, 0.0f, 0.0f, -2.0f, 2.0f);
    EXPECT_FLOAT_EQ(xBox.GetBox().MaxY, 0.001f);
    // The radius is the length of the half extents, with the added thickness counted: 0.001 / 2 is
    // 0.0005.
    EXPECT_NEAR(xBox.GetRadius(), Tevra_Vector_3(1.0f, 0.0005f, 2.0f).Magnitude(), 1e-6f);
    AssertCapture xCapture;
    xBox.SetHeight(-1.0f);
    EXPECT_TRUE(xCapture.HasMessage("Negative height"));
    EXPECT_FLOAT_EQ(xBox.GetBox().MaxY, 0.001f);

    Tevra_Collision_Box xTall(-1.0f, 1.0f, -4.0f, 0.0f, -1.0f, 1.0f);
    Tevra_CollisionPolygon axPolygons[12];
    Tevra_CollisionPolygon* pxCursor = axPolygons;
    EXPECT_EQ(xTall.GetPolygons(12, pxCursor, Tevra_Vector_3(), nullptr), 12u);
    // The box's centre is (0, -2, 0), as y runs from -4 to 0. A corner measured from the centre
    // has a positive dot product with the normal only when the triangle faces outwards.
    for (const Tevra_CollisionPolygon& rxPolygon : axPolygons)
        EXPECT_GT((rxPolygon.m_xA - Tevra_Vector_3(0, -2, 0)).DotProduct(rxPolygon.m_xNormal), 0.0f);
    // Without somewhere to write, the box reports 0 polygons rather than the 12 it has.
    pxCursor = nullptr;
    EXPECT_EQ(xTall.GetPolygons(12, pxCursor, Tevra_Vector_3(), nullptr), 0u);

    const Tevra_Collision_Panel xPanel(2.0f, 3.0f);
    EXPECT_EQ(xPanel.GetBox().MinZ, -0.025f);
    EXPECT_EQ(xPanel.GetBox().MaxY, 3.0f);
}

TEST(EnvironmentSystem, EntriesByNameHashWithTheFirstOneCurrent)
{
    Tevra_Environment* pxFirst = Tevra_Environment_System::AddEnvironment("Depot");
    ASSERT_TRUE(pxFirst);
    EXPECT_EQ(Tevra_Environment_System::GetEnvironment(), pxFirst);
    Tevra_Environment* pxSecond = Tevra_Environment_System::GetOrAddEnvironment("Yard");
    // Adding a second environment leaves the first one current.
    EXPECT_EQ(Tevra_Environment_System::GetEnvironment(), pxFirst);
    {
        AssertCapture xCapture;
        // A duplicate is reported, yet the caller still gets the existing entry back, not null.
        EXPECT_EQ(Tevra_Environment_System::AddEnvironment("DEPOT"), pxFirst); // names hash without case
        EXPECT_TRUE(xCapture.HasMessage("Already have an environment-system with this hash-ID."));

        EXPECT_TRUE(pxFirst->CreateModules(2));
        // The second call is refused and the count stays at 2, so the valid module indices are 0
        // and 1.
        EXPECT_FALSE(pxFirst->CreateModules(3));
        EXPECT_TRUE(xCapture.HasMessage("Created modules twice!"));
        EXPECT_EQ(pxFirst->NumberOfModules(), 2);
        EXPECT_FALSE(pxFirst->GetModule(2));
        EXPECT_TRUE(xCapture.HasMessage("Invalid module index."));
    }
    // The start positions are the level's list, which the STPS reader fills.
    Tevra_StartPosition xPosition;
    xPosition.m_xPosition = Tevra_Vector_3(4.0f, -1.0f, 2.0f);
    // Setting index 1 in an empty list makes it two long, which is why the count below is 2.
    ASSERT_TRUE(Tevra_StartPositions::SetEnvironmentPosition(1, xPosition));
    EXPECT_EQ(pxFirst->NumberOfStartPositions(), 2u);
    ASSERT_TRUE(pxFirst->GetStartPosition(1));
    EXPECT_EQ(pxFirst->GetStartPosition(1)->m_xPosition, xPosition.m_xPosition);
    {
        AssertCapture xCapture;
        EXPECT_FALSE(pxFirst->GetStartPosition(2));
        EXPECT_TRUE(xCapture.HasMessage("Invalid start position index"));
    }
    // The list is static, so it is emptied here for whichever test comes next.
    Tevra_StartPositions::Reset();

    pxFirst->GetModule(1)->m_uRegion = 5;
    // Takes the module's index, not its region: module 1 lies in region 5, so bit 5 of the frame
    // word is set.
    pxFirst->AddModuleRegion(1);
    EXPECT_EQ(pxFirst->GetFrameRegions(), 1u << 5);
    Tevra_Environment_System::ClearFrameWords();
    EXPECT_EQ(pxFirst->GetFrameRegions(), 0u);

    // pxFirst must not be used from here on; its entry is gone.
    EXPECT_TRUE(Tevra_Environment_System::RemoveEnvironment(Tevra_HashName("Depot")));
    EXPECT_FALSE(Tevra_Environment_System::RemoveEnvironment(Tevra_HashName("Depot")));
    // Removing the current environment leaves none current; Yard stays registered but is not moved
    // up.
    EXPECT_FALSE(Tevra_Environment_System::GetEnvironment());
    EXPECT_EQ(Tevra_Environment_System::FindEnvironment(Tevra_HashName("Yard")), pxSecond);
    Tevra_Environment_System::ResetLevel();
    EXPECT_EQ(Tevra_Environment_System::GetNumberOfEnvironments(), 0u);
}
