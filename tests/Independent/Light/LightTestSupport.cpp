/*
 * Starts and stops the photon, GI and light systems around a test, and passes chunk data to them
 * through a temporary file.
 */
#include "LightTestSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Light/Tevra_GI_Solution.h"
#include "Independent/Light/Tevra_Light.h"
#include "Independent/Light/Tevra_Photon.h"

void LightingTest::SetUp()
{
    Tevra_FileAccess::Initialise();
    Tevra_Photon::Initialise();
    Tevra_GI_Solution::Initialise();
    Tevra_Light::RegisterChunkReaders();
}

void LightingTest::TearDown()
{
    Tevra_GI_Solution::Shutdown();
    Tevra_Light::Shutdown();
    // Registering null takes the two light readers off the loader, which would otherwise keep them
    // after the lights are shut down.
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_LITE, nullptr);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_LVIS, nullptr);
    Tevra_FileAccess::Shutdown();
}

bool LightingTest::LoadChunks(Tevra_ChunkWriter& rxWriter)
{
    // Copying into a fresh writer adds the file header, so callers build theirs with false, and
    // keeps the end marker out of the caller's data.
    Tevra_ChunkWriter xFile;
    xFile.WriteBytes(rxWriter.GetData().data(), rxWriter.GetSize());
    xFile.WriteEndMarker();
    const std::string xPath = m_xFolder / ("light" + std::to_string(m_uFiles++) + ".pc");
    return xFile.SaveToFile(xPath) && Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
}
