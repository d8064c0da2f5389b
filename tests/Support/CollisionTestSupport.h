#pragma once
// Test support for the collision tests: the systems a level's collision needs (file access, the module system
// with its readers, the dynamics world), and levels written with the content writer and loaded through the chunk
// loader as the game loads them.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"
#include "tools/ContentWriter/Tevra_CollisionChunks.h"

#include <gtest/gtest.h>

class Tevra_Dynamic_Object;

class CollisionTest : public ::testing::Test
{
protected:
    // The frame time the tests step the world by.
    static constexpr f32 TIME_STEP = 1.0f / 30.0f;

    void SetUp() override;
    void TearDown() override;

    // Writes the environment (EMOD and LBAB) into a file and loads it; false when the load fails.
    bool LoadEnvironment(const Tevra_CollisionChunks::Environment& rxEnvironment);
    // Loads a file made of the chunks the writer holds (the magic and end marker added here).
    bool LoadChunks(Tevra_ChunkWriter& rxWriter);

    // A moving body of the given box shape (kept alive by the fixture) at the position.
    Tevra_Dynamic_Object* AddBody(const Tevra_BoundingBox& xShape, const Tevra_Vector_3& xPosition,
                                  u16 usExtraFlags = 0);
    // Frees a body the fixture made.
    void FreeBody(Tevra_Dynamic_Object*& rpxBody);
    // Runs the dynamics world's frame n times with the time step.
    void Step(f32 fTimeStep, u32 uFrames = 1);

    TempFolder m_xFolder;
    u32 m_uFiles = 0;
};

// One module at the origin holding the blocks (a floor under y = 0 from -20 to 20 when bFloor).
Tevra_CollisionChunks::Environment MakeLevel(const std::vector<Tevra_BoundingBox>& xBlocks, bool bFloor = true);
// The human-sized box the tests move: 0.6 wide, 1.8 high, standing on its origin.
Tevra_BoundingBox HumanBox();
