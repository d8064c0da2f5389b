// The PC resource file: resources of type 0 written by the content writer, loaded through the chunk loader onto a
// device that records its calls (the buffers it is given are kept in memory).

#include "PC/ChunkSystem/Tevra_Chunk_ResourceFile_PC.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "PC/Rendering/Tevra_Direct3D.h"
#include "PC/Rendering/Tevra_EnvironmentGeometry.h"
#include "PC/Rendering/Tevra_GL_Device.h"
#include "PC/Rendering/RenderTestSupport.h"
#include "Support/AssertCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_ContentChunks.h"
#include "tools/ContentWriter/Tevra_PCResourceChunks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace Tevra_PCResourceChunks;

// Two modules sharing one buffer pair: a quad (one strip of two triangles) and a triangle, then an empty pair.
Environment MakeEnvironment()
{
    Environment xEnvironment;
    EnvironmentBuffer xBuffer;
    for (u32 u = 0; u < 7; ++u)
    {
        EnvironmentVertex xVertex;
        xVertex.afPosition[0] = static_cast<f32>(u);
        xVertex.afPosition[1] = -static_cast<f32>(u) * 0.5f;
        xVertex.afPosition[2] = 2.0f;
        xVertex.uColour = 0xFF000000u | u * 0x010203u;
        xVertex.aiTexture0[0] = static_cast<s16>(u * 100);
        xVertex.aiTexture1[1] = static_cast<s16>(-static_cast<s32>(u));
        xVertex.uTangent = 0xAB000000u + u;
        xBuffer.xVertices.push_back(xVertex);
    }
    xBuffer.xIndices = {0, 1, 2, 3, 4, 5, 6};
    xEnvironment.xBuffers = {xBuffer, EnvironmentBuffer()};
    xEnvironment.xStrips = {{2, 0, -1, 0, 4}, {1, 4, -1, 4, 3}};
    xEnvironment.xMeshes = {{1, 0, 0}, {1, 1, 0}};
    return xEnvironment;
}

std::vector<u8> VertexBytes(const EnvironmentBuffer& rxBuffer, bool bHighEnd)
{
    Tevra_ChunkWriter xWriter(false);
    for (const EnvironmentVertex& rxVertex : rxBuffer.xVertices)
        WriteEnvironmentVertex(xWriter, rxVertex, bHighEnd);
    return xWriter.GetData();
}

struct SoundLog
{
    std::vector<std::string> xCalls;
    bool bRefuse = false;
};
SoundLog* s_pxSoundLog = nullptr;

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
        Tevra_Chunk_ResourceFile_PC::SetSoundHooks({});
        Tevra_Chunk_ResourceFile_PC::Shutdown();
        s_pxSoundLog = nullptr;
        Tevra_Render::SetHighEndEnvironment(true);
        Tevra_FileAccess::Shutdown();
        RecordedDeviceTest::TearDown();
    }

    // The chunks as a file through the chunk loader.
    bool Load(Tevra_ChunkWriter& rxChunks)
    {
        Tevra_ChunkWriter xFile;
        xFile.WriteBytes(rxChunks.GetData().data(), rxChunks.GetSize());
        xFile.WriteEndMarker();
        const std::string xPath = m_xFolder / ("level" + std::to_string(m_uFiles++) + ".pc");
        return xFile.SaveToFile(xPath) && Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
    }
    bool LoadEnvironment(const Environment& rxEnvironment, bool bHighEnd, s32 iFlags = 1)
    {
        Tevra_ChunkWriter xChunks(false);
        WriteEnvironment(xChunks, rxEnvironment, bHighEnd, "Depot", iFlags);
        return Load(xChunks);
    }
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
        EXPECT_EQ(rxStrip.m_uModuleIndex, u);
        EXPECT_EQ(rxStrip.m_uBufferIndex, 0u);
    }

    // Static buffers of the file's bytes; the empty pair has none.
    const Tevra_EnvironmentBuffer& rxBuffer = rxStore.GetBuffer(0);
    EXPECT_EQ(rxBuffer.m_uNumberOfVertices, 7u);
    EXPECT_EQ(rxBuffer.m_uNumberOfIndices, 7u);
    EXPECT_EQ(BufferBytes(rxBuffer.m_uVertexBuffer, 7 * 32), VertexBytes(xEnvironment.xBuffers[0], true));
    const std::vector<u8> xIndices = BufferBytes(rxBuffer.m_uIndexBuffer, 14);
    ASSERT_EQ(xIndices.size(), 14u);
    EXPECT_EQ(std::memcmp(xIndices.data(), xEnvironment.xBuffers[0].xIndices.data(), 14), 0);
    EXPECT_EQ(rxStore.GetBuffer(1).m_uVertexBuffer, 0u);
    EXPECT_EQ(rxStore.GetBuffer(1).m_uIndexBuffer, 0u);
    EXPECT_EQ(m_xDevice.Count("CreateVertexBuffer"), 1u);
    EXPECT_EQ(m_xDevice.Count("CreateIndexBuffer"), 1u);
    EXPECT_EQ(m_xDevice.Count("UnlockBuffer"), 2u);

    // A level change gives the buffers back.
    Tevra_Chunk_ResourceFile_PC::FreeLevelData();
    EXPECT_FALSE(rxStore.IsLoaded());
    EXPECT_EQ(m_xDevice.Count("ReleaseBuffer"), 2u);
}

TEST_F(ResourceFilePCTest, HighEndFormatUnderTheStandardRendererKeepsTheFirst28BytesOfEachVertex)
{
    Tevra_Render::SetHighEndEnvironment(false);
    const Environment xEnvironment = MakeEnvironment();
    ASSERT_TRUE(LoadEnvironment(xEnvironment, true));

    EXPECT_FALSE(Tevra_EnvironmentGeometry::HighEnd().IsLoaded());
    const Tevra_EnvironmentGeometry& rxStore = Tevra_EnvironmentGeometry::Standard();
    ASSERT_TRUE(rxStore.IsLoaded());
    EXPECT_EQ(rxStore.GetVertexBytes(), 28u);
    EXPECT_EQ(BufferBytes(rxStore.GetBuffer(0).m_uVertexBuffer, 7 * 28), VertexBytes(xEnvironment.xBuffers[0], false));
}

TEST_F(ResourceFilePCTest, StandardFormatReportsItsExportAndNeedsTheDualTextureFlag)
{
    const Environment xEnvironment = MakeEnvironment();
    {
        AssertCapture xAsserts;
        ASSERT_TRUE(LoadEnvironment(xEnvironment, false, 0));
        EXPECT_TRUE(xAsserts.HasMessage("TEVRA_USE_SPECULAR_MAPS"));
        EXPECT_TRUE(xAsserts.HasMessage("This export format is no longer supported."));
    }
    EXPECT_FALSE(Tevra_Render::IsHighEndEnvironment());
    EXPECT_FALSE(Tevra_EnvironmentGeometry::Standard().IsLoaded());
    EXPECT_EQ(m_xDevice.Count("CreateVertexBuffer"), 0u);

    {
        AssertCapture xAsserts;
        ASSERT_TRUE(LoadEnvironment(xEnvironment, false));
        EXPECT_EQ(xAsserts.Count(), 1u);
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
        AssertCapture xAsserts;
        Tevra_ChunkWriter xChunks(false);
        WriteEnvironment(xChunks, xEnvironment, true);
        Tevra_ContentChunks::WriteResource(xChunks, TEVRA_RESOURCE_PLATFORM, 3, "next",
                                           MakeReplaceableSoundsData({{9, 16, 4}}));
        EXPECT_TRUE(Load(xChunks));
        EXPECT_TRUE(xAsserts.HasMessage("Environment"));
        EXPECT_FALSE(Tevra_EnvironmentGeometry::HighEnd().IsLoaded());
        EXPECT_EQ(m_xDevice.Count("CreateVertexBuffer"), 0u);
        // The resource after it was read.
        EXPECT_EQ(m_xSounds.xCalls.size(), 2u);
        m_xSounds.xCalls.clear();
    }
}

TEST_F(ResourceFilePCTest, CountsBeyondTheDataRefuseTheEnvironment)
{
    const std::vector<u8> xGood = MakeEnvironmentData(MakeEnvironment(), true);
    for (u32 uWord : {0u, 1u, 2u})
    {
        std::vector<u8> xData = xGood;
        xData[uWord * 4 + 3] = 0x40; // a count of about a billion
        AssertCapture xAsserts;
        Tevra_ChunkWriter xChunks(false);
        Tevra_ContentChunks::WriteResource(xChunks, TEVRA_RESOURCE_PLATFORM, 7, "big", xData, 0, 1);
        EXPECT_TRUE(Load(xChunks));
        EXPECT_TRUE(xAsserts.HasMessage("Environment"));
        EXPECT_FALSE(Tevra_EnvironmentGeometry::HighEnd().IsLoaded());
    }
    // A buffer whose vertex count runs past the data.
    std::vector<u8> xData = xGood;
    const u32 uBufferHead = 12 + 2 * 12 + 2 * 20;
    xData[uBufferHead + 2] = 1;
    AssertCapture xAsserts;
    Tevra_ChunkWriter xChunks(false);
    Tevra_ContentChunks::WriteResource(xChunks, TEVRA_RESOURCE_PLATFORM, 7, "short", xData, 0, 1);
    EXPECT_TRUE(Load(xChunks));
    EXPECT_TRUE(xAsserts.HasMessage("buffer runs past"));
    EXPECT_FALSE(Tevra_EnvironmentGeometry::HighEnd().IsLoaded());
    EXPECT_EQ(m_xDevice.Count("CreateVertexBuffer"), 0u);
}

TEST_F(ResourceFilePCTest, WithoutADeviceTheTablesLoadAndNoBufferIsMade)
{
    Tevra_Direct3D::ReleaseDevice();
    ASSERT_TRUE(LoadEnvironment(MakeEnvironment(), true));
    const Tevra_EnvironmentGeometry& rxStore = Tevra_EnvironmentGeometry::HighEnd();
    ASSERT_TRUE(rxStore.IsLoaded());
    EXPECT_EQ(rxStore.GetNumberOfStrips(), 2u);
    EXPECT_EQ(rxStore.GetBuffer(0).m_uVertexBuffer, 0u);
    EXPECT_EQ(rxStore.GetBuffer(0).m_uNumberOfVertices, 7u);
    ASSERT_TRUE(Tevra_Direct3D::CreateDeviceOn(&m_xDevice));
    m_xDevice.Clear();
    // Freed while another device is current: nothing of it reaches the device.
    Tevra_Chunk_ResourceFile_PC::FreeLevelData();
    EXPECT_EQ(m_xDevice.Count("ReleaseBuffer"), 0u);
}

TEST_F(ResourceFilePCTest, SubtypeFourAndUnknownSubtypesAreSkippedByTheirDataSize)
{
    AssertCapture xAsserts;
    Tevra_ChunkWriter xChunks(false);
    Tevra_ContentChunks::WriteResource(xChunks, TEVRA_RESOURCE_PLATFORM, 4, "four", std::vector<u8>(37, 0xEE));
    Tevra_ContentChunks::WriteResource(xChunks, TEVRA_RESOURCE_PLATFORM, 8, "eight", std::vector<u8>(9, 0xEE));
    WriteEnvironment(xChunks, MakeEnvironment(), true);
    EXPECT_TRUE(Load(xChunks));
    EXPECT_EQ(xAsserts.Count(), 1u);
    EXPECT_TRUE(xAsserts.HasMessage("Unrecognised resource file subtype."));
    EXPECT_TRUE(Tevra_EnvironmentGeometry::HighEnd().IsLoaded());
}

TEST_F(ResourceFilePCTest, ReplaceableSoundsGoToTheSoundSystemWhenTheirDataLiesInTheFile)
{
    const std::vector<ReplaceableSound> xEntries = {{1102, 16, 40}, {1103, 20, 0}, {1104, 0xFFFFFF00u, 0x200},
                                                    {1105, 60, 8}};
    {
        AssertCapture xAsserts;
        Tevra_ChunkWriter xChunks(false);
        Tevra_ContentChunks::WriteResource(xChunks, TEVRA_RESOURCE_PLATFORM, 3, "sounds",
                                           MakeReplaceableSoundsData(xEntries));
        EXPECT_TRUE(Load(xChunks));
        // The empty entry and the one beyond the file are refused here; the others reach the sound system.
        EXPECT_EQ(xAsserts.Count(), 2u);
        EXPECT_TRUE(xAsserts.HasMessage("failed to add replaceable sound info"));
    }
    const std::vector<std::string> xExpected = {"start 4 level0.pc", "add 1102 16 40", "add 1105 60 8"};
    EXPECT_EQ(m_xSounds.xCalls, xExpected);

    // An entry the sound system refuses is reported; an unknown version is reported and read as version 0.
    m_xSounds.xCalls.clear();
    m_xSounds.bRefuse = true;
    {
        AssertCapture xAsserts;
        Tevra_ChunkWriter xChunks(false);
        Tevra_ContentChunks::WriteResource(xChunks, TEVRA_RESOURCE_PLATFORM, 3, "sounds",
                                           MakeReplaceableSoundsData({{7, 16, 4}}, 1));
        EXPECT_TRUE(Load(xChunks));
        EXPECT_TRUE(xAsserts.HasMessage("unknown PC sound version"));
        EXPECT_TRUE(xAsserts.HasMessage("failed to add replaceable sound info"));
    }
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
    const Case axCases[] = {
        {"3072 entries", 3072, "too many replaceable sounds"},
        {"more entries than data", 3, "more entries than its data"},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        AssertCapture xAsserts;
        Tevra_ChunkWriter xChunks(false);
        Tevra_ContentChunks::WriteResource(xChunks, TEVRA_RESOURCE_PLATFORM, 3, "sounds",
                                           MakeReplaceableSoundsData({{7, 16, 4}}, 0, rxCase.iCount));
        WriteEnvironment(xChunks, MakeEnvironment(), true);
        EXPECT_TRUE(Load(xChunks));
        EXPECT_TRUE(xAsserts.HasMessage(rxCase.pcMessage));
        EXPECT_TRUE(m_xSounds.xCalls.empty());
        EXPECT_TRUE(Tevra_EnvironmentGeometry::HighEnd().IsLoaded());
    }
}
} // namespace

// On the OpenGL device the buffers are GL buffer objects: read back from GL, they hold the file's bytes.
class ResourceFilePCGLTest : public GLDeviceTest
{
};

TEST_F(ResourceFilePCGLTest, EnvironmentBuffersReadBackFromGLEqualToTheFile)
{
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
