#pragma once
// Test support for the lighting tests: the photon pool, lights and GI solution started and emptied around each
// test, and chunks written by the content writer loaded through the chunk loader.

#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include <gtest/gtest.h>

class LightingTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The chunks the writer holds, as a file (magic and end marker added), through the chunk loader.
    bool LoadChunks(Tevra_ChunkWriter& rxWriter);

    TempFolder m_xFolder;
    u32 m_uFiles = 0;
};
