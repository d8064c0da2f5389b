#pragma once
// Writers of the particle template chunks, each matching its reader (Tevra_Chunk_PFX): FXPT (particle template,
// versions 9..11), FXST (source template, 4..5) and FXET (effect template, 6..11), with the 20-byte header (the
// name's hash after the common 16 bytes). Every graph record form can be written, and the four emission volumes.
// The layouts are drawn in Independent/SpecialFX/PFX/Tevra_PFX_ChunkFormat.h.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_ChunkFormat.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Volume.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include <optional>
#include <string>
#include <vector>

namespace Tevra_PFXChunks
{
// The forms a graph record takes.
enum class GraphForm
{
    NO_VERSION,   // the first word is the spline key count
    VERSION_10000, // version word, key count, keys, samples
    VERSION_10001, // as 10000 with 12 more bytes after the keys
    FLAGS,        // version 10002: flags, samples (the form the readers expect outside tools)
};

struct Graph
{
    std::vector<f32> xSamples; // the samples' floats one after the other (1, 3 or 4 a sample)
    GraphForm eForm = GraphForm::FLAGS;
    u32 uSplineKeys = 0;    // keys written (as zeros) in the older forms
    u32 uFlags = TEVRA_GRAPH_CHUNK_FLAG_SAMPLES;
    s32 iSampleCount = -1;  // the count written, when not the true one (tests of the readers)

    static Graph Of(std::vector<f32> xSamples) { return Graph{std::move(xSamples)}; }
};

// One graph record with samples of uComponents floats.
void WriteGraph(Tevra_ChunkWriter& rxWriter, const Graph& rxGraph, u32 uComponents);
// One volume: type, flags and the type's data.
void WriteVolume(Tevra_ChunkWriter& rxWriter, const Tevra_PFX_Volume& rxVolume);

struct TextureFrame
{
    f32 fLeftU = 0.0f;
    f32 fTopV = 0.0f;
    f32 fRightU = 1.0f;
    f32 fBottomV = 1.0f;
    f32 fStartTime = 0.0f;
};

struct ParticleTemplate
{
    std::string xName;
    Graph xColour = Graph::Of({1.0f, 1.0f, 1.0f, 1.0f});
    Graph xSize = Graph::Of({1.0f});
    Graph xRotation = Graph::Of({0.0f});
    Graph xSizeVariation = Graph::Of({0.0f});
    std::vector<TextureFrame> xFrames = {TextureFrame()};
    u32 uBlendMode = 1;
    f32 fLife = 1.0f;
    f32 fLifeVariation = 0.0f;
    f32 fMaxTrailTime = 0.0f;
    f32 fFixedAngle = 0.0f;
    u32 uAngleSteps = 0;
    f32 fLightingAmount = 1.0f;
    f32 fNearFadeFull = 0.0f;
    f32 fNearFadeZero = 0.0f;
    u32 uFlags = 0;
    f32 fFarFadeFull = 100.0f; // version 10 on
    f32 fFarFadeZero = 200.0f;
    f32 fFrameRate = 1.0f;     // version 11 on
};

struct SourceTemplate
{
    std::string xName;
    Graph xSpeed = Graph::Of({1.0f});
    Graph xDirection = Graph::Of({0.0f, 0.0f, 0.0f});
    Graph xSpeedVariation = Graph::Of({0.0f});
    Graph xSpread = Graph::Of({0.0f, 0.0f, 0.0f});
    Graph xReleaseRate = Graph::Of({10.0f});
    Graph xEmissionProbability = Graph::Of({1.0f});
    Graph xAcceleration = Graph::Of({1.0f});
    Graph xTurbulence = Graph::Of({0.0f});
    Tevra_Vector_3 xGravity;
    std::string xParticleTemplate;
    f32 fDuration = 1.0f;
    f32 fDrag = 0.0f;
    f32 fRestitution = 0.0f;
    f32 fMovingSourceRestitution = 0.0f;
    f32 fFriction = 0.0f;
    f32 fTimeScale = 1.0f;
    f32 fInheritedVelocity = 0.0f;
    f32 fTurbulenceFrequency = 0.0f;
    f32 fActivationNear = 0.0f;
    f32 fActivationFar = 0.0f;
    f32 fActivationDelay = 0.0f;
    u32 uMaxParticles = 64;
    s32 iSiblingSource = -1; // version 5 on
    u32 uFlags = 0;
};

struct EffectSource
{
    std::string xSourceTemplate;
    Tevra_Vector_3 xOffset;
    Tevra_Matrix xOrientation;
    Tevra_Vector_3 xDirection;
    f32 fStartDelay = 0.0f;
    Tevra_PFX_Volume xVolume;
    u32 uAttachmentGroup = 0;
};

struct EffectSound
{
    std::vector<std::string> xNames;
    f32 fPitchMin = 1.0f;
    f32 fPitchMax = 1.0f;
    f32 fInnerRadius = 1.0f; // version 11 on
    f32 fOuterRadius = 20.0f;
    f32 fVolume = 1.0f;
};

struct EffectTemplate
{
    std::string xName;
    Graph xLightColour = Graph::Of({1.0f, 1.0f, 1.0f, 1.0f});
    Graph xLightRadius = Graph::Of({1.0f});
    std::vector<EffectSource> xSources;
    f32 fLifeTime = 1.0f;
    std::optional<EffectSound> xSound; // version 10 on; none writes a count of 0
    u32 uFlags = 0;
    u32 uTrailingRecords = 0;          // version 7 on: records of 8 zero bytes
};

// Each writes one chunk under the name's hash (or uNameHash when not 0).
void WriteParticleTemplate(Tevra_ChunkWriter& rxWriter, const ParticleTemplate& rxTemplate,
                           s32 iVersion = TEVRA_CHUNK_FXPT_VERSION, u32 uNameHash = 0);
void WriteSourceTemplate(Tevra_ChunkWriter& rxWriter, const SourceTemplate& rxTemplate,
                         s32 iVersion = TEVRA_CHUNK_FXST_VERSION, u32 uNameHash = 0);
void WriteEffectTemplate(Tevra_ChunkWriter& rxWriter, const EffectTemplate& rxTemplate,
                         s32 iVersion = TEVRA_CHUNK_FXET_VERSION, u32 uNameHash = 0);
} // namespace Tevra_PFXChunks
