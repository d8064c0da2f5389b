#pragma once
// Test support for particle effects: a fixture that starts the particle system with a fixed frame time (the
// timers run on a fake counter), camera 0 at the origin looking along +z, and templates loaded from resource
// files built with the content writer.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Effect.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_PFXChunks.h"

#include <gtest/gtest.h>
#include <string>

class Tevra_PFX_Entity_Effect;

class PFXTest : public ::testing::Test
{
protected:
    static constexpr f32 FRAME_TIME = 1.0f / 30.0f;

    void SetUp() override;
    void TearDown() override;

    // Ends the file, writes it and loads it; the loader's answer.
    bool Load(Tevra_ChunkWriter& rxWriter);
    // One particle, one source and one effect template of those names (the source's particle template and the
    // effect's one emitter are filled in).
    bool LoadSet(Tevra_PFXChunks::ParticleTemplate xParticle, Tevra_PFXChunks::SourceTemplate xSource,
                 Tevra_PFXChunks::EffectTemplate xEffect);

    // A frame of the given game time: the timers, then the particle system's update.
    static void Frame(f32 fSeconds = FRAME_TIME);
    static void Frames(u32 uCount)
    {
        for (u32 u = 0; u < uCount; ++u)
            Frame();
    }
    // Only the timers.
    static void TimersFrame(f32 fSeconds = FRAME_TIME);

    // An effect of the template at the point, looking along +z, with creators' usual flags (every camera).
    static u32 Create(const char* pcEffect, const Tevra_Vector_3& xPosition = {0.0f, 0.0f, 10.0f},
                      u32 uFlags = Tevra_PFX_Effect::FLAG_CAMERA_MASK);
    static Tevra_PFX_Entity_Effect* Find(u32 uEffectID);

    // The frame statistics: cleared, and the triangles the particle pass has counted since.
    static void ClearFrameStatistics();
    static u32 Triangles();

    TempFolder m_xFolder;
    u32 m_uFiles = 0;
};
