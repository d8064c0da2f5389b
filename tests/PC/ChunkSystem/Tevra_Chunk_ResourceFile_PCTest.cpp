// The PC resource file: resources of type 0 written by the content writer, loaded through the chunk loader onto a
// device that records its calls (the buffers it is given are kept in memory).

#include "PC/ChunkSystem/Tevra_Chunk_ResourceFile_PC.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Light/Tevra_GI_Solution.h"
#include "Independent/Light/Tevra_Light.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Independent/World/Tevra_Environment_System.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Startup/Tevra_EngineLinks.h"
#include "PC/Carpet/Tevra_GL_Carpet_Game_Render.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_PlatformRenderCharacter.h"
#include "PC/Rendering/Tevra_PlatformRenderObject.h"
#include "PC/Rendering/Tevra_Platform_RenderObjectHierarchy.h"
#include "PC/Rendering/Tevra_EnvironmentGeometry.h"
#include "PC/Rendering/Tevra_GL_Device.h"
#include "PC/Rendering/RenderTestSupport.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/DemoContent.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_ContentChunks.h"
#include "tools/ContentWriter/Tevra_ContentDescription.h"
#include "tools/ContentWriter/Tevra_PCResourceChunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace Tevra_PCResourceChunks;

// Two modules sharing one buffer pair: a quad (one strip of two triangles) and a triangle, then an empty pair.
Environment MakeEnvironment()
{
    // Two meshes of one strip each share buffer 0, so the tests can tell strip, mesh and buffer
    // numbers apart. Mesh u owns strip u, and the tests expect that mesh number back as the
    // strip's module index.
    Environment xEnvironment;
    EnvironmentBuffer xBuffer;
    // Vertex u lies at (u, -u/2, 2): x rises and y falls with the number, so the box round a set
    // of vertices follows from its lowest and highest number. Vertices 4 to 6 give x 4..6 and y
    // -3..-2. The box test depends on these values.
    for (u32 u = 0; u < 7; ++u)
    {
        EnvironmentVertex xVertex;
        xVertex.afPosition[0] = static_cast<f32>(u);
        xVertex.afPosition[1] = -static_cast<f32>(u) * 0.5f;
        xVertex.afPosition[2] = 2.0f;
        xVertex.uColour = 0xFF000000u | u * 0x010203u;
        xVertex.aiTexture0[0] = static_cast<s16>(u * 100);
        // The cast to s32 comes before the minus sign so that the negation is signed. The texture
        // coordinate is then negative for u above 0, which also exercises the sign of the 16-bit
        // fields.
        xVertex.aiTexture1[1] = static_cast<s16>(-static_cast<s32>(u));
        xVertex.uTangent = 0xAB000000u + u;
        xBuffer.xVertices.push_back(xVertex);
    }
    xBuffer.xIndices = {0, 1, 2, 3, 4, 5, 6};
    xEnvironment.xBuffers = {xBuffer, EnvironmentBuffer()};
    // Each strip gives triangles, start index, material, lowest vertex and vertex count. A strip
    // of n triangles reads n + 2 indices: the first reads 0 to 3, the second 4 to 6. Together they
    // use the seven indices exactly, so raising the second strip's start or vertex count by one
    // already goes out of range.
    xEnvironment.xStrips = {{2, 0, -1, 0, 4}, {1, 4, -1, 4, 3}};
    // Each mesh gives its number of strips, its first strip and its buffer. No mesh names buffer
    // 1, which is there to show that an empty pair loads without device buffers.
    xEnvironment.xMeshes = {{1, 0, 0}, {1, 1, 0}};
    return xEnvironment;
}

// Builds the expected buffer contents with the content writer's own vertex function: 32 bytes a
// vertex in the high end format, 28 in the standard one. The results are compared byte for byte
// with device buffers, so the writer must add nothing of its own around the vertices.
std::vector<u8> VertexBytes(const EnvironmentBuffer& rxBuffer, bool bHighEnd)
{
    Tevra_ChunkWriter xWriter(false);
    for (const EnvironmentVertex& rxVertex : rxBuffer.xVertices)
        WriteEnvironmentVertex(xWriter, rxVertex, bHighEnd);
    return xWriter.GetData();
}

// Stands in for the sound system: the hooks write each call here as a line of text, so that a test
// can compare the calls, their arguments and their order in one go.
struct SoundLog
{
    std::vector<std::string> xCalls;
    // Makes the add hook answer false. The call is logged all the same, so a refused entry still
    // counts among the calls.
    bool bRefuse = false;
};
// The hooks are lambdas without captures and cannot hold the fixture, so they reach its log
// through this pointer. It has to be set before a load can call them and must outlast their
// installation.
SoundLog* s_pxSoundLog = nullptr;

// Loads resources through the real chunk loader onto the recording device. SetUp installs the
// readers and sound hooks and selects the high end renderer. A test then writes chunks, passes
// them to Load and looks at the stores, the device's call counts and the sound log. Stores and
// renderer choice are static and outlive a single load, so tests that load the same key again call
// FreeLevelData in between.
class ResourceFilePCTest : public RecordedDeviceTest
{
protected:
    void SetUp() override
    {
        RecordedDeviceTest::SetUp();
        Tevra_FileAccess::Initialise();
        Tevra_Chunk_ResourceFile_PC::Initialise();
        s_pxSoundLog = &m_xSounds;
        Tevra_Chunk_ResourceFile_PC::SoundHooks xHooks;
        xHooks.pfnStart = [](u32 uCount, const char* pcFile) {
            // The temporary folder's path is not known beforehand, so the log keeps the part after
            // the last slash, such as "start 4 level0.pc". With no slash, npos + 1 is 0 and the
            // whole name is kept.
            const std::string xFile(pcFile);
            s_pxSoundLog->xCalls.push_back("start " + std::to_string(uCount) + " " +
                                           xFile.substr(xFile.find_last_of('/') + 1));
        };
        xHooks.pfnAdd = [](u32 uID, u32 uOffset, u32 uSize) {
            s_pxSoundLog->xCalls.push_back("add " + std::to_string(uID) + " " + std::to_string(uOffset) + " " +
                                           std::to_string(uSize));
            return !s_pxSoundLog->bRefuse;
        };
        Tevra_Chunk_ResourceFile_PC::SetSoundHooks(xHooks);
        Tevra_Render::SetHighEndEnvironment(true);
    }
    void TearDown() override
    {
        // The hooks go before the pointer they use is cleared; the other way round, a late call
        // would go through a null pointer.
        Tevra_Chunk_ResourceFile_PC::SetSoundHooks({});
        Tevra_Chunk_ResourceFile_PC::Shutdown();
        s_pxSoundLog = nullptr;
        // Some tests, and the loading of a standard format file, switch the high end renderer off.
        // The setting is static, so it is put back for whatever runs next.
        Tevra_Render::SetHighEndEnvironment(true);
        Tevra_FileAccess::Shutdown();
        RecordedDeviceTest::TearDown();
    }

    // The chunks as a file through the chunk loader.
    bool Load(Tevra_ChunkWriter& rxChunks)
    {
        // The chunks were built in a writer of their own, so they are copied into a file writer
        // and closed with the end marker. A true result means that the file was saved and the
        // stream read through. It does not mean that each resource was accepted: refusals are
        // reported, and the load goes on.
        Tevra_ChunkWriter xFile;
        xFile.WriteBytes(rxChunks.GetData().data(), rxChunks.GetSize());
        xFile.WriteEndMarker();
        // The counter gives each load in a test its own file name, starting with level0.pc, a name
        // that the sound test expects in its log.
        const std::string xPath = m_xFolder / ("level" + std::to_string(m_uFiles++) + ".pc");
        return xFile.SaveToFile(xPath) && Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
    }
    // iFlags goes into the resource's header. The default of 1 carries the flag that a standard
    // format environment needs; with 0 such a file is refused.
    bool LoadEnvironment(const Environment& rxEnvironment, bool bHighEnd, s32 iFlags = 1)
    {
        Tevra_ChunkWriter xChunks(false);
        WriteEnvironment(xChunks, rxEnvironment, bHighEnd, "Depot", iFlags);
        return Load(xChunks);
    }
    // Copies uBytes from the recording device's memory for a buffer. A buffer that cannot be
    // locked gives an empty vector, so a comparison fails instead of reading through null. The
    // caller must not ask for more bytes than the buffer holds, since no size is checked here. The
    // lock is not followed by an unlock, which matters to tests that count unlocks.
    std::vector<u8> BufferBytes(Tevra_D3DHandle uBuffer, u32 uBytes)
    {
        const u8* pucBytes = m_xDevice.LockBuffer(uBuffer, false);
        return pucBytes ? std::vector<u8>(pucBytes, pucBytes + uBytes) : std::vector<u8>();
    }

    TempFolder m_xFolder;
    u32 m_uFiles = 0;
    SoundLog m_xSounds;
};

TEST_F(ResourceFilePCTest, HighEndEnvironmentFillsTheHighEndStoreWithStaticBuffers)
{
    const Environment xEnvironment = MakeEnvironment();
    ASSERT_TRUE(LoadEnvironment(xEnvironment, true));

    const Tevra_EnvironmentGeometry& rxStore = Tevra_EnvironmentGeometry::HighEnd();
    ASSERT_TRUE(rxStore.IsLoaded());
    // The two stores are alternatives: a load fills the one that matches the renderer and leaves
    // the other empty.
    EXPECT_FALSE(Tevra_EnvironmentGeometry::Standard().IsLoaded());
    EXPECT_TRUE(rxStore.DrawsTriangleStrips());
    ASSERT_EQ(rxStore.GetNumberOfMeshes(), 2u);
    ASSERT_EQ(rxStore.GetNumberOfStrips(), 2u);
    ASSERT_EQ(rxStore.GetNumberOfBuffers(), 2u);
    for (u32 u = 0; u < 2; ++u)
    {
        const Tevra_EnvironmentStrip& rxStrip = rxStore.GetStrip(u);
        EXPECT_EQ(rxStrip.m_uNumberOfTriangles, xEnvironment.xStrips[u].uNumberOfTriangles);
        EXPECT_EQ(rxStrip.m_uStartIndex, xEnvironment.xStrips[u].uStartIndex);
        EXPECT_EQ(rxStrip.m_uLowestVertexUsed, xEnvironment.xStrips[u].uLowestVertexUsed);
        EXPECT_EQ(rxStrip.m_uNumberOfVertices, xEnvironment.xStrips[u].uNumberOfVertices);
        EXPECT_EQ(rxStrip.m_iMaterial, -1);
        // The file's strip record has no module number. It comes from the mesh that lists the
        // strip, and since mesh u lists strip u, both numbers are the same here.
        EXPECT_EQ(rxStrip.m_uModuleIndex, u);
        EXPECT_EQ(rxStrip.m_uBufferIndex, 0u);
    }

    // Static buffers of the file's bytes; the empty pair has none.
    const Tevra_EnvironmentBuffer& rxBuffer = rxStore.GetBuffer(0);
    EXPECT_EQ(rxBuffer.m_uNumberOfVertices, 7u);
    EXPECT_EQ(rxBuffer.m_uNumberOfIndices, 7u);
    EXPECT_EQ(BufferBytes(rxBuffer.m_uVertexBuffer, 7 * 32), VertexBytes(xEnvironment.xBuffers[0], true));
    const std::vector<u8> xIndices = BufferBytes(rxBuffer.m_uIndexBuffer, 14);
    // The size is asserted first because a failed lock gives an empty vector, from which memcmp
    // would read 14 bytes that are not there. Seven indices of two bytes make the 14.
    ASSERT_EQ(xIndices.size(), 14u);
    EXPECT_EQ(std::memcmp(xIndices.data(), xEnvironment.xBuffers[0].xIndices.data(), 14), 0);
    EXPECT_EQ(rxStore.GetBuffer(1).m_uVertexBuffer, 0u);
    EXPECT_EQ(rxStore.GetBuffer(1).m_uIndexBuffer, 0u);
    // One of each although the environment has two pairs, because nothing is created for the empty
    // one.
    EXPECT_EQ(m_xDevice.Count("CreateVertexBuffer"), 1u);
    EXPECT_EQ(m_xDevice.Count("CreateIndexBuffer"), 1u);
    // BufferBytes locks without unlocking, so these two unlocks are the loader's own, one for the
    // vertices and one for the indices. A buffer left locked after filling would show up here.
    EXPECT_EQ(m_xDevice.Count("UnlockBuffer"), 2u);

    // A level change gives the buffers back.
    Tevra_Chunk_ResourceFile_PC::FreeLevelData();
    // The reference taken before the release can still be used, because the store is a static
    // object that is emptied and not destroyed.
    EXPECT_FALSE(rxStore.IsLoaded());
    EXPECT_EQ(m_xDevice.Count("ReleaseBuffer"), 2u);
}

TEST_F(ResourceFilePCTest, HighEndFormatUnderTheStandardRendererKeepsTheFirst28BytesOfEachVertex)
{
    // The renderer has to be chosen before the load, since that is when the loader picks the store
    // and the vertex size.
    Tevra_Render::SetHighEndEnvironment(false);
    const Environment xEnvironment = MakeEnvironment();
    ASSERT_TRUE(LoadEnvironment(xEnvironment, true));

    EXPECT_FALSE(Tevra_EnvironmentGeometry::HighEnd().IsLoaded());
    const Tevra_EnvironmentGeometry& rxStore = Tevra_EnvironmentGeometry::Standard();
    ASSERT_TRUE(rxStore.IsLoaded());
    EXPECT_EQ(rxStore.GetVertexBytes(), 28u);
    // The file holds 7 * 32 = 224 bytes of vertices and the buffer 7 * 28 = 196. The expected
    // bytes come from the standard format writer, so this also shows that the two formats agree in
    // their first 28 bytes.
    EXPECT_EQ(BufferBytes(rxStore.GetBuffer(0).m_uVertexBuffer, 7 * 28), VertexBytes(xEnvironment.xBuffers[0], false));
}

// Each strip keeps the box round the vertices its indices read (not its vertex range); a position that is not a
// finite number leaves the strip without a box, so that nothing is ever left out for it.
TEST_F(ResourceFilePCTest, EachStripKeepsTheBoxOfTheVerticesItsIndicesRead)
{
    // Describes the box of the second strip alone. The changes touch index 4 or vertex 5, which
    // the first strip does not read, so its box must stay the same in all cases.
    struct Case
    {
        const char* pcName;
        std::function<void(Environment&)> pfnChange;
        bool bSecondBounded;
        f32 afSecondLow[3];
        f32 afSecondHigh[3];
    };
    // As written, the second strip reads vertices 4, 5 and 6. With index 4 set to 0 it reads 0, 5
    // and 6, so its box grows to x 0..6 and y -3..0 while its declared vertex range stays 4..6. A
    // box taken from the range would miss vertex 0. The last case spoils one coordinate of vertex
    // 5, and the whole strip then goes without a box.
    const Case axCases[] = {
        {"as written", [](Environment&) {}, true, {4.0f, -3.0f, 2.0f}, {6.0f, -2.0f, 2.0f}},
        {"an index back to the first vertex", [](Environment& r) { r.xBuffers[0].xIndices[4] = 0; }, true,
         {0.0f, -3.0f, 2.0f}, {6.0f, 0.0f, 2.0f}},
        {"a position that is not a number",
         [](Environment& r) { r.xBuffers[0].xVertices[5].afPosition[2] = std::numeric_limits<f32>::quiet_NaN(); },
         false, {}, {}},
    };
    // The file is in the high end format both times. Under the standard renderer the vertices are
    // shortened as they are read, and the boxes have to come out the same on that path too.
    for (bool bHighEnd : {true, false})
        for (const Case& rxCase : axCases)
        {
            SCOPED_TRACE(std::string(rxCase.pcName) + (bHighEnd ? " (high end)" : " (standard)"));
            Tevra_Render::SetHighEndEnvironment(bHighEnd);
            Environment xEnvironment = MakeEnvironment();
            rxCase.pfnChange(xEnvironment);
            ASSERT_TRUE(LoadEnvironment(xEnvironment, true));
            const Tevra_EnvironmentGeometry& rxStore =
                bHighEnd ? Tevra_EnvironmentGeometry::HighEnd() : Tevra_EnvironmentGeometry::Standard();
            ASSERT_EQ(rxStore.GetNumberOfStrips(), 2u);
            const Tevra_EnvironmentStrip& rxFirst = rxStore.GetStrip(0);
            ASSERT_TRUE(rxFirst.m_bBounded);
            const f32 afFirstLow[3] = {0.0f, -1.5f, 2.0f};
            const f32 afFirstHigh[3] = {3.0f, 0.0f, 2.0f};
            const Tevra_EnvironmentStrip& rxSecond = rxStore.GetStrip(1);
            ASSERT_EQ(rxSecond.m_bBounded, rxCase.bSecondBounded);
            for (u32 uAxis = 0; uAxis < 3; ++uAxis)
            {
                EXPECT_EQ(rxFirst.m_afLow[uAxis], afFirstLow[uAxis]);
                EXPECT_EQ(rxFirst.m_afHigh[uAxis], afFirstHigh[uAxis]);
                // Without a box the low and high values carry no meaning, so they are not
                // compared.
                if (rxCase.bSecondBounded)
                {
                    EXPECT_EQ(rxSecond.m_afLow[uAxis], rxCase.afSecondLow[uAxis]);
                    EXPECT_EQ(rxSecond.m_afHigh[uAxis], rxCase.afSecondHigh[uAxis]);
                }
            }
            // Empties the store so that the next case cannot pass on the strips of this one.
            Tevra_Chunk_ResourceFile_PC::FreeLevelData();
        }
}

TEST_F(ResourceFilePCTest, StandardFormatReportsItsExportAndNeedsTheDualTextureFlag)
{
    const Environment xEnvironment = MakeEnvironment();
    {
        InputRefusalCapture xRefusals;
        // The load itself succeeds: the environment is refused for want of the flag, yet the
        // stream is read to its end.
        ASSERT_TRUE(LoadEnvironment(xEnvironment, false, 0));
        EXPECT_TRUE(xRefusals.HasMessage("TEVRA_USE_SPECULAR_MAPS"));
        EXPECT_TRUE(xRefusals.HasMessage("This export format is no longer supported."));
    }
    // Reading a standard format environment switches the high end renderer off, even when the
    // environment is then refused. SetUp had switched it on.
    EXPECT_FALSE(Tevra_Render::IsHighEndEnvironment());
    EXPECT_FALSE(Tevra_EnvironmentGeometry::Standard().IsLoaded());
    EXPECT_EQ(m_xDevice.Count("CreateVertexBuffer"), 0u);

    {
        InputRefusalCapture xRefusals;
        ASSERT_TRUE(LoadEnvironment(xEnvironment, false));
        // With the flag set the environment loads, and one report is still made.
        EXPECT_EQ(xRefusals.Count(), 1u);
    }
    const Tevra_EnvironmentGeometry& rxStore = Tevra_EnvironmentGeometry::Standard();
    ASSERT_TRUE(rxStore.IsLoaded());
    EXPECT_EQ(BufferBytes(rxStore.GetBuffer(0).m_uVertexBuffer, 7 * 28), VertexBytes(xEnvironment.xBuffers[0], false));
}

// Every value that names something in another table is checked: a file that breaks one is refused whole, with a
// report, nothing made, and the stream still goes on after it.
TEST_F(ResourceFilePCTest, ValuesBeyondTheirTablesRefuseTheEnvironment)
{
    struct Case
    {
        const char* pcName;
        std::function<void(Environment&)> pfnBreak;
    };
    // Each case is one step out of range or chosen to wrap in 32 bits. Mesh 1 starts at strip 1,
    // so a count of 0xFFFFFFFF brings the sum to 0, and a start index of 0xFFFFFFFE plus the three
    // indices read gives 1. A check that simply added the two and compared would let both through.
    // The smaller ones are plain: start 5 plus 3 is 8 of seven indices, and vertex 4 plus 4 is 8
    // of seven vertices.
    const Case axCases[] = {
        {"mesh strips beyond the strip table", [](Environment& r) { r.xMeshes[1].uFirstStrip = 2; }},
        {"mesh strip count wraps", [](Environment& r) { r.xMeshes[1].uNumberOfStrips = 0xFFFFFFFFu; }},
        {"mesh buffer beyond the buffer table", [](Environment& r) { r.xMeshes[0].uBufferIndex = 2; }},
        {"strip in no mesh", [](Environment& r) { r.xMeshes[1].uNumberOfStrips = 0; }},
        {"strip indices beyond the index buffer", [](Environment& r) { r.xStrips[1].uStartIndex = 5; }},
        {"strip start index wraps", [](Environment& r) { r.xStrips[1].uStartIndex = 0xFFFFFFFEu; }},
        {"strip vertex range beyond the vertex buffer", [](Environment& r) { r.xStrips[1].uNumberOfVertices = 4; }},
        {"index beyond the vertex buffer", [](Environment& r) { r.xBuffers[0].xIndices[5] = 7; }},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        Environment xEnvironment = MakeEnvironment();
        rxCase.pfnBreak(xEnvironment);
        InputRefusalCapture xRefusals;
        Tevra_ChunkWriter xChunks(false);
        WriteEnvironment(xChunks, xEnvironment, true);
        // A small sound table follows the environment. It can be read only if the loader moved
        // past the refused resource by its full size, so it shows that the stream is still in
        // step.
        Tevra_ContentChunks::WriteResource(xChunks, TEVRA_RESOURCE_PLATFORM, 3, "next",
                                           MakeReplaceableSoundsData({{9, 16, 4}}));
        EXPECT_TRUE(Load(xChunks));
        EXPECT_TRUE(xRefusals.HasMessage("Environment"));
        EXPECT_FALSE(Tevra_EnvironmentGeometry::HighEnd().IsLoaded());
        EXPECT_EQ(m_xDevice.Count("CreateVertexBuffer"), 0u);
        // The resource after it was read.
        EXPECT_EQ(m_xSounds.xCalls.size(), 2u);
        // Each case counts two calls, one start and one add, so the log is emptied in between.
        m_xSounds.xCalls.clear();
    }
}

TEST_F(ResourceFilePCTest, CountsBeyondTheDataRefuseTheEnvironment)
{
    const std::vector<u8> xGood = MakeEnvironmentData(MakeEnvironment(), true);
    // The data begins with three 32-bit counts, and each one is spoilt in turn in a fresh copy.
    // Byte 3 of a little-endian word is its highest, so a count of 2 becomes 0x40000002. The
    // loader has to compare the count with the data it has before it sizes a table by it.
    for (u32 uWord : {0u, 1u, 2u})
    {
        std::vector<u8> xData = xGood;
        xData[uWord * 4 + 3] = 0x40; // a count of about a billion
        InputRefusalCapture xRefusals;
        Tevra_ChunkWriter xChunks(false);
        Tevra_ContentChunks::WriteResource(xChunks, TEVRA_RESOURCE_PLATFORM, 7, "big", xData, 0, 1);
        EXPECT_TRUE(Load(xChunks));
        EXPECT_TRUE(xRefusals.HasMessage("Environment"));
        EXPECT_FALSE(Tevra_EnvironmentGeometry::HighEnd().IsLoaded());
    }
    // A buffer whose vertex count runs past the data.
    std::vector<u8> xData = xGood;
    // Finds the first buffer's header behind the three counts (12 bytes), two meshes of three
    // words (24) and two strips of five words (40), which is byte 76. A change to either record's
    // layout or to MakeEnvironment's tables moves it.
    const u32 uBufferHead = 12 + 2 * 12 + 2 * 20;
    // Sets the third byte of the vertex count, which adds 65536: 7 becomes 65543. The tables
    // before it stay valid, so the refusal has to come from the buffer's own size check.
    xData[uBufferHead + 2] = 1;
    InputRefusalCapture xRefusals;
    Tevra_ChunkWriter xChunks(false);
    Tevra_ContentChunks::WriteResource(xChunks, TEVRA_RESOURCE_PLATFORM, 7, "short", xData, 0, 1);
    EXPECT_TRUE(Load(xChunks));
    EXPECT_TRUE(xRefusals.HasMessage("buffer runs past"));
    EXPECT_FALSE(Tevra_EnvironmentGeometry::HighEnd().IsLoaded());
    EXPECT_EQ(m_xDevice.Count("CreateVertexBuffer"), 0u);
}

TEST_F(ResourceFilePCTest, WithoutADeviceTheTablesLoadAndNoBufferIsMade)
{
    // Takes the device away before the load. The tables and counts are still kept, and the buffer
    // handles stay 0.
    Tevra_Direct3D::ReleaseDevice();
    ASSERT_TRUE(LoadEnvironment(MakeEnvironment(), true));
    const Tevra_EnvironmentGeometry& rxStore = Tevra_EnvironmentGeometry::HighEnd();
    ASSERT_TRUE(rxStore.IsLoaded());
    EXPECT_EQ(rxStore.GetNumberOfStrips(), 2u);
    EXPECT_EQ(rxStore.GetBuffer(0).m_uVertexBuffer, 0u);
    EXPECT_EQ(rxStore.GetBuffer(0).m_uNumberOfVertices, 7u);
    ASSERT_TRUE(Tevra_Direct3D::CreateDeviceOn(&m_xDevice));
    // Drops the calls recorded so far, so the count below covers FreeLevelData alone.
    m_xDevice.Clear();
    // Freed while another device is current: nothing of it reaches the device.
    Tevra_Chunk_ResourceFile_PC::FreeLevelData();
    EXPECT_EQ(m_xDevice.Count("ReleaseBuffer"), 0u);
}

TEST_F(ResourceFilePCTest, SubtypeFourAndUnknownSubtypesAreSkippedByTheirDataSize)
{
    InputRefusalCapture xRefusals;
    Tevra_ChunkWriter xChunks(false);
    // Subtype 4 is passed over silently and subtype 8 with one report. Bodies of 37 and 9 bytes
    // are not whole words, so a reader that skipped by anything but the stated size would be out
    // of step at the environment that follows.
    Tevra_ContentChunks::WriteResource(xChunks, TEVRA_RESOURCE_PLATFORM, 4, "four", std::vector<u8>(37, 0xEE));
    Tevra_ContentChunks::WriteResource(xChunks, TEVRA_RESOURCE_PLATFORM, 8, "eight", std::vector<u8>(9, 0xEE));
    WriteEnvironment(xChunks, MakeEnvironment(), true);
    EXPECT_TRUE(Load(xChunks));
    EXPECT_EQ(xRefusals.Count(), 1u);
    EXPECT_TRUE(xRefusals.HasMessage("Unrecognised resource file subtype."));
    EXPECT_TRUE(Tevra_EnvironmentGeometry::HighEnd().IsLoaded());
}

TEST_F(ResourceFilePCTest, ReplaceableSoundsGoToTheSoundSystemWhenTheirDataLiesInTheFile)
{
    // The second entry is empty. The third wraps: 0xFFFFFF00 + 0x200 is 0x100 in 32 bits, which
    // would look like an end inside the file. The first and last end at bytes 56 and 68 and are
    // accepted.
    const std::vector<ReplaceableSound> xEntries = {{1102, 16, 40}, {1103, 20, 0}, {1104, 0xFFFFFF00u, 0x200},
                                                    {1105, 60, 8}};
    {
        InputRefusalCapture xRefusals;
        Tevra_ChunkWriter xChunks(false);
        Tevra_ContentChunks::WriteResource(xChunks, TEVRA_RESOURCE_PLATFORM, 3, "sounds",
                                           MakeReplaceableSoundsData(xEntries));
        EXPECT_TRUE(Load(xChunks));
        // The empty entry and the one beyond the file are refused here; the others reach the sound system.
        EXPECT_EQ(xRefusals.Count(), 2u);
        EXPECT_TRUE(xRefusals.HasMessage("failed to add replaceable sound info"));
    }
    // The start call carries the table's count of 4, refused entries included, and comes before
    // the first add.
    const std::vector<std::string> xExpected = {"start 4 level0.pc", "add 1102 16 40", "add 1105 60 8"};
    EXPECT_EQ(m_xSounds.xCalls, xExpected);

    // An entry the sound system refuses is reported; an unknown version is reported and read as version 0.
    m_xSounds.xCalls.clear();
    m_xSounds.bRefuse = true;
    {
        InputRefusalCapture xRefusals;
        Tevra_ChunkWriter xChunks(false);
        Tevra_ContentChunks::WriteResource(xChunks, TEVRA_RESOURCE_PLATFORM, 3, "sounds",
                                           MakeReplaceableSoundsData({{7, 16, 4}}, 1));
        EXPECT_TRUE(Load(xChunks));
        EXPECT_TRUE(xRefusals.HasMessage("unknown PC sound version"));
        EXPECT_TRUE(xRefusals.HasMessage("failed to add replaceable sound info"));
    }
    // The start and the refused add. The log line is written before the hook answers, so the
    // refusal does not hide the call.
    EXPECT_EQ(m_xSounds.xCalls.size(), 2u);
}

TEST_F(ResourceFilePCTest, ReplaceableSoundTablesBeyondTheLimitOrTheDataAreRefused)
{
    struct Case
    {
        const char* pcName;
        s32 iCount;
        const char* pcMessage;
    };
    // The table holds one real entry while its header claims iCount. A count of 3072 is already
    // too many and must be reported as such, although the data is too short for it as well. A
    // count of 3 is within the limit and fails on the data alone.
    const Case axCases[] = {
        {"3072 entries", 3072, "too many replaceable sounds"},
        {"more entries than data", 3, "more entries than its data"},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        InputRefusalCapture xRefusals;
        Tevra_ChunkWriter xChunks(false);
        Tevra_ContentChunks::WriteResource(xChunks, TEVRA_RESOURCE_PLATFORM, 3, "sounds",
                                           MakeReplaceableSoundsData({{7, 16, 4}}, 0, rxCase.iCount));
        WriteEnvironment(xChunks, MakeEnvironment(), true);
        EXPECT_TRUE(Load(xChunks));
        EXPECT_TRUE(xRefusals.HasMessage(rxCase.pcMessage));
        // Not even the start hook is called, so the sound system never sees a table that was
        // refused.
        EXPECT_TRUE(m_xSounds.xCalls.empty());
        EXPECT_TRUE(Tevra_EnvironmentGeometry::HighEnd().IsLoaded());
    }
}
} // namespace

// ---- Model subtypes ----------------------------------------------------------------------------------------

std::vector<u8> Bytes(u32 uCount, u8 uSeed)
{
    // Fills a buffer with a pattern that depends on the seed: 1 gives 1, 8, 15 and so on, wrapping
    // at 256. Patterns of two different seeds differ at every offset, so a test can tell which
    // source a buffer was filled from.
    std::vector<u8> xBytes(uCount);
    for (u32 u = 0; u < uCount; ++u)
        xBytes[u] = static_cast<u8>(uSeed + u * 7);
    return xBytes;
}

Character MakeCharacter(const char* pcName)
{
    Character xCharacter;
    xCharacter.xName = pcName;
    // Five vertices of 64 bytes. Both strips index this one block, so the second strip's indices 2
    // to 4 refer to the first strip's vertices.
    xCharacter.xVertices = Bytes(5 * 64, 1);
    xCharacter.xBoneMap = {4, 0, 9};
    xCharacter.xStrips = {{2, 5, -1, {0, 1, 2, 3}}, {1, 3, -1, {2, 3, 4}}};
    return xCharacter;
}

// Follows the strips from the first through m_pxNext. Null counts as 0, so a character that was
// not found fails a comparison instead of crashing.
u32 StripCount(const Tevra_CharacterStrip* pxStrip)
{
    u32 uCount = 0;
    for (; pxStrip; pxStrip = pxStrip->m_pxNext)
        ++uCount;
    return uCount;
}

TEST_F(ResourceFilePCTest, CharacterVersionsReadTheirLayouts)
{
    struct Case
    {
        s32 iVersion;
        u32 uStrips;
        u32 uBones;
    };
    // Version 0 holds a single strip, version 1 several, and version 2 adds the bone map. The
    // character is cut down to what the version can hold, so the same checks serve all three.
    for (const Case& rxCase : {Case{0, 1, 0}, Case{1, 2, 0}, Case{2, 2, 3}})
    {
        SCOPED_TRACE(rxCase.iVersion);
        Character xCharacter = MakeCharacter("soldier");
        xCharacter.xStrips.resize(rxCase.uStrips);
        Tevra_ChunkWriter xChunks(false);
        WritePCResource(xChunks, 1, "chars", MakeCharacterData(xCharacter, rxCase.iVersion), rxCase.iVersion);
        // The stream goes on after it.
        WriteEnvironment(xChunks, MakeEnvironment(), true);
        ASSERT_TRUE(Load(xChunks));
        EXPECT_TRUE(Tevra_EnvironmentGeometry::HighEnd().IsLoaded());

        const Tevra_CharacterStrip* pxFirst = Tevra_PlatformRenderCharacter::Find(Tevra_HashName("soldier"));
        ASSERT_NE(pxFirst, nullptr);
        EXPECT_EQ(StripCount(pxFirst), rxCase.uStrips);
        EXPECT_EQ(pxFirst->m_uNumberOfRenderBones, rxCase.uBones);
        if (rxCase.uBones)
        {
            EXPECT_EQ(std::vector<u8>(pxFirst->m_pucRenderBones, pxFirst->m_pucRenderBones + 3), xCharacter.xBoneMap);
        }
        EXPECT_EQ(BufferBytes(pxFirst->m_uVertexBuffer, 5 * 64), xCharacter.xVertices);
        EXPECT_EQ(pxFirst->m_uNumberOfTriangles, 2u);
        EXPECT_EQ(pxFirst->m_uNumberOfIndices, 4u);
        if (rxCase.uStrips == 2)
        {
            // Later strips draw from the first strip's vertices.
            EXPECT_EQ(pxFirst->m_pxNext->m_uVertexBuffer, 0u);
            // The second strip's indices 2, 3 and 4 as little-endian 16-bit values. They are kept
            // as the file has them, counted from the start of the shared vertex buffer.
            EXPECT_EQ(BufferBytes(pxFirst->m_pxNext->m_uIndexBuffer, 6), (std::vector<u8>{2, 0, 3, 0, 4, 0}));
        }
        // The same name is loaded again in the next case, and a key that is already present keeps
        // its first data, so the level has to be freed here.
        Tevra_Chunk_ResourceFile_PC::FreeLevelData();
    }
}

TEST_F(ResourceFilePCTest, AKeyLoadedTwiceKeepsTheFirst)
{
    Character xSecond = MakeCharacter("soldier");
    // One strip instead of two, so the strip count tells which of the two characters was kept.
    xSecond.xStrips.resize(1);
    ObjectLOD xObject{77, 1, 3, -1, Bytes(60, 3), {0, 1, 2}, 10.0f, 0};
    ObjectLOD xObjectAgain = xObject;
    xObjectAgain.xVertices = Bytes(60, 9);
    Tevra_ChunkWriter xChunks(false);
    WritePCResource(xChunks, 1, "chars", MakeCharacterData(MakeCharacter("soldier"), 2), 2);
    WritePCResource(xChunks, 1, "chars", MakeCharacterData(xSecond, 2), 2);
    WritePCResource(xChunks, 2, "object", MakeObjectData(xObject, 2), 2);
    WritePCResource(xChunks, 2, "object", MakeObjectData(xObjectAgain, 2), 2);
    ASSERT_TRUE(Load(xChunks));

    EXPECT_EQ(StripCount(Tevra_PlatformRenderCharacter::Find(Tevra_HashName("soldier"))), 2u);
    const Tevra_ObjectLOD* pxObject = Tevra_PlatformRenderObject::Find(77);
    ASSERT_NE(pxObject, nullptr);
    EXPECT_EQ(BufferBytes(pxObject->m_uVertexBuffer, 60), xObject.xVertices);
    // Nothing was made for the entries passed over.
    EXPECT_EQ(m_xDevice.Count("CreateVertexBuffer"), 2u);
    // Two strips of the first character and the one object. The vertex buffers above are two
    // because the character's strips share theirs.
    EXPECT_EQ(m_xDevice.Count("CreateIndexBuffer"), 3u);
}

TEST_F(ResourceFilePCTest, ObjectLevelsLinkToLevelsLoadedBefore)
{
    // The first number is the object's key and the last the key of its next level, with 0 for
    // none. Object 1 names 2, which is loaded before it. Object 3 names 4, which comes after it.
    ObjectLOD xLow{2, 1, 3, -1, Bytes(60, 1), {0, 1, 2}, 40.0f, 0};
    ObjectLOD xHigh{1, 1, 3, -1, Bytes(60, 2), {2, 1, 0}, 0.0f, 2};
    ObjectLOD xEarly{3, 1, 3, -1, Bytes(60, 3), {0, 1, 2}, 0.0f, 4};
    ObjectLOD xLater{4, 1, 3, -1, Bytes(60, 4), {0, 1, 2}, 20.0f, 0};
    InputRefusalCapture xRefusals;
    Tevra_ChunkWriter xChunks(false);
    for (const ObjectLOD* pxObject : {&xLow, &xHigh, &xEarly, &xLater})
        WritePCResource(xChunks, 2, "object", MakeObjectData(*pxObject, 1), 1);
    // A newer version is reported and read as the current one; version 0 has no distance or next level.
    xLater.uKey = 5;
    // The data is laid out as version 2 but marked 3. The key was changed to 5 because a second
    // object 4 would be passed over as already loaded.
    WritePCResource(xChunks, 2, "object", MakeObjectData(xLater, 2), 3);
    xLater.uKey = 6;
    WritePCResource(xChunks, 2, "object", MakeObjectData(xLater, 0), 0);
    ASSERT_TRUE(Load(xChunks));

    EXPECT_EQ(Tevra_PlatformRenderObject::Find(1)->m_pxNextLOD, Tevra_PlatformRenderObject::Find(2));
    // The link is looked up once, while object 3 is read. Object 4 arrives later and is not joined
    // to it, so a content file has to list the lower levels first.
    EXPECT_EQ(Tevra_PlatformRenderObject::Find(3)->m_pxNextLOD, nullptr);
    EXPECT_TRUE(xRefusals.HasMessage("Failed to find LOD shape"));
    EXPECT_TRUE(xRefusals.HasMessage("Unrecognised chunk version"));
    EXPECT_EQ(Tevra_PlatformRenderObject::Find(5)->m_fLODDistance, 20.0f);
    EXPECT_EQ(Tevra_PlatformRenderObject::Find(6)->m_fLODDistance, 0.0f);
    // One report for the missing level and one for version 3. A next level of 0 and an object of
    // version 0 are both ordinary and cause none.
    EXPECT_EQ(xRefusals.Count(), 2u);
}

TEST_F(ResourceFilePCTest, HierarchiesOfVersionZeroKeepTwentyBytesAndAnAlphaScaleOfOne)
{
    Hierarchy xHierarchy;
    xHierarchy.xName = "truck";
    xHierarchy.uVertices = 4;
    xHierarchy.xIndices = {0, 1, 2, 3, 2, 1};
    // Each strip gives triangles, start index, material, lowest vertex, vertex count and node key.
    // The second reads indices 3 to 5, which are vertices 3, 2 and 1, hence lowest vertex 1 and a
    // count of 3.
    xHierarchy.xStrips = {{2, 0, -1, 0, 4, 7}, {1, 3, -1, 1, 3, 9}};
    {
        xHierarchy.xVertices = Bytes(4 * 24, 5);
        Tevra_ChunkWriter xChunks(false);
        WritePCResource(xChunks, 5, "truck", MakeHierarchyData(xHierarchy, 2), 2);
        ASSERT_TRUE(Load(xChunks));
        const Tevra_HierarchyRenderData* pxData = Tevra_Platform_RenderObjectHierarchy::Find(Tevra_HashName("truck"));
        ASSERT_NE(pxData, nullptr);
        ASSERT_EQ(pxData->m_uNumberOfStrips, 2u);
        EXPECT_EQ(pxData->m_pxStrips[1].m_uNodeKey, 9u);
        // This field holds the strip's start in the index buffer, which is 3, and not its lowest
        // vertex, which is 1.
        EXPECT_EQ(pxData->m_pxStrips[1].m_uStartVertexIndex, 3u);
        EXPECT_EQ(BufferBytes(pxData->m_uVertexBuffer, 4 * 24), xHierarchy.xVertices);
        // The same name follows in version 0 and would otherwise be passed over in favour of this
        // one.
        Tevra_Chunk_ResourceFile_PC::FreeLevelData();
    }
    InputRefusalCapture xRefusals;
    // Version 0 vertices take 32 bytes in the file, against 24 in version 2 and in the device
    // buffer.
    xHierarchy.xVertices = Bytes(4 * 32, 5);
    Tevra_ChunkWriter xChunks(false);
    WritePCResource(xChunks, 5, "truck", MakeHierarchyData(xHierarchy, 0), 0);
    ASSERT_TRUE(Load(xChunks));
    EXPECT_TRUE(xRefusals.HasMessage("either too old or too new"));
    const Tevra_HierarchyRenderData* pxData = Tevra_Platform_RenderObjectHierarchy::Find(Tevra_HashName("truck"));
    ASSERT_NE(pxData, nullptr);
    // The node keys 7 and 9 given above do not come through in version 0. Each strip gets its own
    // number as its key.
    EXPECT_EQ(pxData->m_pxStrips[0].m_uNodeKey, 0u);
    EXPECT_EQ(pxData->m_pxStrips[1].m_uNodeKey, 1u);
    const std::vector<u8> xVertices = BufferBytes(pxData->m_uVertexBuffer, 4 * 24);
    ASSERT_EQ(xVertices.size(), 96u);
    for (u32 u = 0; u < 4; ++u)
    {
        // Steps through the buffer by 24 bytes and through the file data by 32, and compares the
        // 20 bytes they share. The last four bytes of the buffer's vertex are not the file's: the
        // loader writes a float of 1 there.
        EXPECT_EQ(std::memcmp(&xVertices[u * 24], &xHierarchy.xVertices[u * 32], 20), 0);
        f32 fScale = 0.0f;
        std::memcpy(&fScale, &xVertices[u * 24 + 20], 4);
        EXPECT_EQ(fScale, 1.0f);
    }
}

// A model whose strips read beyond their buffers is refused whole, with a report and nothing made.
TEST_F(ResourceFilePCTest, ModelStripsBeyondTheirBuffersAreRefused)
{
    // Each model breaks a different limit and is otherwise well formed, so each refusal can be
    // traced to one check. They are loaded in one file, which also shows that a refused model does
    // not stop those after it.
    Character xCharacter = MakeCharacter("soldier");
    xCharacter.xStrips[1].xIndices[2] = 5; // the skin has five vertices
    Character xLongStrip = MakeCharacter("medic");
    xLongStrip.xStrips[0].uTriangles = 3;  // five indices read from four
    Character xShortVertices = MakeCharacter("pilot");
    // Six vertices of 64 bytes need 384 bytes and the data has 320.
    xShortVertices.xStrips[0].uVertices = 6; // more vertices than the data holds
    ObjectLOD xObject{77, 1, 3, -1, Bytes(60, 3), {0, 1, 3}, 0.0f, 0};
    Hierarchy xHierarchy;
    xHierarchy.xName = "truck";
    xHierarchy.uVertices = 4;
    xHierarchy.xVertices = Bytes(4 * 24, 5);
    xHierarchy.xIndices = {0, 1, 2, 3, 2, 1};
    xHierarchy.xStrips = {{2, 0, -1, 0, 4, 7}, {1, 3, -1, 2, 3, 9}}; // vertices 2..4 of four

    InputRefusalCapture xRefusals;
    Tevra_ChunkWriter xChunks(false);
    WritePCResource(xChunks, 1, "chars", MakeCharacterData(xCharacter, 2), 2);
    WritePCResource(xChunks, 1, "chars", MakeCharacterData(xLongStrip, 2), 2);
    WritePCResource(xChunks, 1, "chars", MakeCharacterData(xShortVertices, 2), 2);
    WritePCResource(xChunks, 2, "object", MakeObjectData(xObject, 2), 2);
    WritePCResource(xChunks, 5, "truck", MakeHierarchyData(xHierarchy, 2), 2);
    WriteEnvironment(xChunks, MakeEnvironment(), true);
    ASSERT_TRUE(Load(xChunks));
    // One report for each of the five models. The environment after them adds none.
    EXPECT_EQ(xRefusals.Count(), 5u);
    EXPECT_EQ(Tevra_PlatformRenderCharacter::Find(Tevra_HashName("soldier")), nullptr);
    EXPECT_EQ(Tevra_PlatformRenderCharacter::Find(Tevra_HashName("medic")), nullptr);
    EXPECT_EQ(Tevra_PlatformRenderCharacter::Find(Tevra_HashName("pilot")), nullptr);
    EXPECT_EQ(Tevra_PlatformRenderObject::Find(77), nullptr);
    EXPECT_EQ(Tevra_Platform_RenderObjectHierarchy::Find(Tevra_HashName("truck")), nullptr);
    // Only the environment after them made buffers.
    EXPECT_EQ(m_xDevice.Count("CreateVertexBuffer"), 1u);
    EXPECT_TRUE(Tevra_EnvironmentGeometry::HighEnd().IsLoaded());
}

// A root with two children (the second the first's sibling), each child a batch of one polygon.
CarpetMesh MakeCarpet()
{
    CarpetMesh xMesh;
    xMesh.afBounds = {0, 10, -1, 0, 0, 10};
    // The last three numbers of a vertex are its position: the corners of a 10 by 10 square on the
    // ground.
    xMesh.xVertices = {{1, 0, 1, 0, 0, 0, 0}, {1, 0, 1, 0, 10, 0, 0}, {1, 0, 1, 0, 0, 0, 10}, {1, 0, 1, 0, 10, 0, 10}};
    // The fifth number is the polygon style and the last three are the vertices. The refusal cases
    // below change these places by their position, so the order matters.
    xMesh.xPolygons = {{0, 0, 20, 5, 0, 0, 1, 2}, {0, 0, 10, 6, 1, 1, 3, 2}};
    std::array<u32, 16> xStyles = {};
    xMesh.xPolygonStyles = {xStyles, xStyles};
    // Gives one slot a style other than 0. With two styles, 1 is the highest number allowed, so
    // the unbroken mesh stands right at the limit.
    xMesh.xPolygonStyles[1][15] = 1;
    xMesh.xBatches = {{0, 1}, {1, 1}};
    // Behind its bounds a node gives its batch, next sibling and first child, with -1 for none.
    // The root has no batch and leads to node 1, whose sibling is node 2.
    xMesh.xNodes = {{{0, 10, -1, 0, 0, 10}, -1, -1, 1}, {{0, 10, -1, 0, 0, 5}, 0, 2, -1}, {{0, 10, -1, 0, 5, 10}, 1, -1, -1}};
    xMesh.xStyles = {{}, {}};
    return xMesh;
}

TEST_F(ResourceFilePCTest, CarpetMeshesLinkTheirTreeAndRefuseNumbersBeyondTheirTables)
{
    {
        Tevra_ChunkWriter xChunks(false);
        WritePCResource(xChunks, 6, "carpet", MakeCarpetData({MakeCarpet(), MakeCarpet()}));
        ASSERT_TRUE(Load(xChunks));
        ASSERT_EQ(Tevra_Direct3D_Carpet_Game_Render::s_uMeshesCount, 2u);
        // The second mesh is looked at because its links must point into its own nodes. Links
        // worked out from the first mesh's table would pass unnoticed on mesh 0.
        const CGRMesh& rxMesh = Tevra_Direct3D_Carpet_Game_Render::s_pxMeshes[1];
        EXPECT_EQ(rxMesh.m_pxNodes[0].m_pxFirstChild, &rxMesh.m_pxNodes[1]);
        EXPECT_EQ(rxMesh.m_pxNodes[1].m_pxNextSibling, &rxMesh.m_pxNodes[2]);
        EXPECT_EQ(rxMesh.m_pxNodes[2].m_pxFirstChild, nullptr);
        EXPECT_EQ(rxMesh.m_pxNodes[2].m_iBatch, 1);
        EXPECT_EQ(rxMesh.m_pxPolygons[1].m_auVertices[1], 3u);
        EXPECT_EQ(rxMesh.m_pxVertices[3].m_afPosition[2], 10.0f);
        EXPECT_EQ(rxMesh.m_xBounds.MaxZ, 10.0f);
    }
    struct Case
    {
        const char* pcName;
        std::function<void(CarpetMesh&)> pfnBreak;
    };
    // The numbers beyond a table are one too high, as with batch 1, where first polygon 1 and
    // count 2 need three polygons of two. The last two cases stay within the node table but make a
    // loop: node 2 leads back to the root, or to node 1, which leads to node 2 again. A walk over
    // such a tree would not end.
    const Case axCases[] = {
        {"polygon vertex", [](CarpetMesh& r) { r.xPolygons[1][7] = 4; }},
        {"polygon style", [](CarpetMesh& r) { r.xPolygons[0][4] = 2; }},
        {"style of a polygon style", [](CarpetMesh& r) { r.xPolygonStyles[1][3] = 2; }},
        {"batch polygons", [](CarpetMesh& r) { r.xBatches[1] = {1, 2}; }},
        {"node batch", [](CarpetMesh& r) { r.xNodes[2].iBatch = 2; }},
        {"node child beyond the nodes", [](CarpetMesh& r) { r.xNodes[1].iFirstChild = 3; }},
        {"link back to the root", [](CarpetMesh& r) { r.xNodes[2].iFirstChild = 0; }},
        {"node reached twice (a loop)", [](CarpetMesh& r) { r.xNodes[2].iNextSibling = 1; }},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        CarpetMesh xBroken = MakeCarpet();
        rxCase.pfnBreak(xBroken);
        InputRefusalCapture xRefusals;
        Tevra_ChunkWriter xChunks(false);
        // The broken mesh stands between two good ones, so the count of 1 shows both that the
        // first is kept and that the third is not read.
        WritePCResource(xChunks, 6, "carpet", MakeCarpetData({MakeCarpet(), xBroken, MakeCarpet()}));
        ASSERT_TRUE(Load(xChunks));
        // The meshes are still there from before: reported, and replaced.
        EXPECT_TRUE(xRefusals.HasMessage("Need to clear the CGR Meshes"));
        EXPECT_TRUE(xRefusals.HasMessage("CGR mesh names a record beyond its tables."));
        // Reading stops at the broken mesh; the one before it stays.
        EXPECT_EQ(Tevra_Direct3D_Carpet_Game_Render::s_uMeshesCount, 1u);
    }
}

// On the OpenGL device the buffers are GL buffer objects: read back from GL, they hold the file's bytes.
class ResourceFilePCGLTest : public GLDeviceTest
{
};

TEST_F(ResourceFilePCGLTest, EnvironmentBuffersReadBackFromGLEqualToTheFile)
{
    // The GL fixture has no loader setup of its own here, so the test starts file access and the
    // resource reader by hand and shuts them down in reverse order at the end.
    Tevra_FileAccess::Initialise();
    Tevra_Chunk_ResourceFile_PC::Initialise();
    Tevra_Render::SetHighEndEnvironment(true);
    const Environment xEnvironment = MakeEnvironment();
    TempFolder xFolder;
    Tevra_ChunkWriter xFile;
    WriteEnvironment(xFile, xEnvironment, true);
    xFile.WriteEndMarker();
    ASSERT_TRUE(xFile.SaveToFile(xFolder / "level.pc"));
    ASSERT_TRUE(Tevra_Chunk_Loaders::LoadFile((xFolder / "level.pc").c_str()));

    const Tevra_EnvironmentBuffer& rxBuffer = Tevra_EnvironmentGeometry::HighEnd().GetBuffer(0);
    const Tevra_GL_Device& rxDevice = *static_cast<Tevra_GL_Device*>(Tevra_Direct3D::D3DDevice);
    // ReadBuffer takes a bare pointer, so the vector must first have the size that the device
    // reports. The comparison below then checks the length as well as the contents.
    std::vector<u8> xVertices(rxDevice.GetBufferBytes(rxBuffer.m_uVertexBuffer));
    std::vector<u8> xIndices(rxDevice.GetBufferBytes(rxBuffer.m_uIndexBuffer));
    ASSERT_TRUE(rxDevice.ReadBuffer(rxBuffer.m_uVertexBuffer, xVertices.data()));
    ASSERT_TRUE(rxDevice.ReadBuffer(rxBuffer.m_uIndexBuffer, xIndices.data()));
    EXPECT_EQ(xVertices, VertexBytes(xEnvironment.xBuffers[0], true));
    ASSERT_EQ(xIndices.size(), 14u);
    EXPECT_EQ(std::memcmp(xIndices.data(), xEnvironment.xBuffers[0].xIndices.data(), 14), 0);

    Tevra_Chunk_ResourceFile_PC::Shutdown();
    Tevra_FileAccess::Shutdown();
}

// The demo level as its content describes it: one mesh per module in static GL buffers that read back as the
// file holds them, with its lights and GI samples.
TEST_F(ResourceFilePCGLTest, DepotLoadsItsModuleMeshesLightsAndGISamples)
{
    const std::string xText = DemoDescriptionStatements("Environments/Depot.pc.txt", {"environment", "lights", "gi"});
    ASSERT_FALSE(xText.empty());
    Tevra_ContentDescription xDescription;
    ASSERT_TRUE(xDescription.Build(xText)) << xDescription.xError;
    // Refers to data owned by xDescription, which has to stay unchanged until the buffers have
    // been searched for in it at the end.
    const std::vector<u8>& rxFile = xDescription.xWriter.GetData();
    TempFolder xFolder;
    ASSERT_TRUE(xDescription.xWriter.SaveToFile(xFolder / "Depot.pc"));

    // The systems are started and their chunk readers registered before the load, because a chunk
    // is handed to its reader while the file is being read.
    Tevra_FileAccess::Initialise();
    Tevra_Module_System::Initialise();
    Tevra_EngineLinks::InstallLevelLinks();
    Tevra_Photon::Initialise();
    Tevra_GI_Solution::Initialise();
    Tevra_Light::RegisterChunkReaders();
    Tevra_Chunk_ResourceFile_PC::Initialise();
    Tevra_Render::SetHighEndEnvironment(true);
    ASSERT_TRUE(Tevra_Chunk_Loaders::LoadFile((xFolder / "Depot.pc").c_str()));

    ASSERT_EQ(Tevra_Module_System::GetNumberOfModules(), 3);
    // Depot's lamps are level objects lighting it through their photons: its lights block holds the ambient alone.
    EXPECT_EQ(Tevra_Light::GetNumberOfLights(), 0u);
    EXPECT_GT(Tevra_GI_Solution::GetNumberOfSamples(), 10u);
    const Tevra_EnvironmentGeometry& rxStore = Tevra_EnvironmentGeometry::HighEnd();
    ASSERT_TRUE(rxStore.IsLoaded());
    ASSERT_EQ(rxStore.GetNumberOfMeshes(), 3u);
    const Tevra_GL_Device& rxDevice = *static_cast<Tevra_GL_Device*>(Tevra_Direct3D::D3DDevice);
    for (u32 uMesh = 0; uMesh < 3; ++uMesh)
    {
        const Tevra_EnvironmentMesh& rxMesh = rxStore.GetMesh(uMesh);
        EXPECT_GT(rxMesh.m_uNumberOfStrips, 0u);
        EXPECT_EQ(rxStore.GetStrip(rxMesh.m_uFirstStrip).m_uModuleIndex, uMesh);
    }
    for (u32 uBuffer = 0; uBuffer < rxStore.GetNumberOfBuffers(); ++uBuffer)
    {
        const Tevra_EnvironmentBuffer& rxBuffer = rxStore.GetBuffer(uBuffer);
        // Pairs each handle with the size its counts call for: 32 bytes a vertex in the high end
        // format and 2 an index.
        for (const auto& [uHandle, uBytes] : {std::pair{rxBuffer.m_uVertexBuffer, rxBuffer.m_uNumberOfVertices * 32},
                                              std::pair{rxBuffer.m_uIndexBuffer, rxBuffer.m_uNumberOfIndices * 2}})
        {
            std::vector<u8> xBytes(rxDevice.GetBufferBytes(uHandle));
            ASSERT_EQ(xBytes.size(), uBytes);
            ASSERT_TRUE(rxDevice.ReadBuffer(uHandle, xBytes.data()));
            // The buffer's whole contents must occur as one unbroken run in the file, which shows
            // that the loader did not alter them. Where in the file they lie is not checked.
            EXPECT_NE(std::search(rxFile.begin(), rxFile.end(), xBytes.begin(), xBytes.end()), rxFile.end());
        }
    }

    Tevra_Chunk_ResourceFile_PC::Shutdown();
    Tevra_Light::Shutdown();
    Tevra_GI_Solution::Shutdown();
    Tevra_Module_System::Shutdown();
    Tevra_EngineLinks::RemoveLevelLinks();
    Tevra_Environment_System::Shutdown();
    // The reader table is static too. These two entries are cleared by hand so that later tests do
    // not reach systems that have been shut down.
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_LITE, nullptr);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_LVIS, nullptr);
    Tevra_FileAccess::Shutdown();
}
