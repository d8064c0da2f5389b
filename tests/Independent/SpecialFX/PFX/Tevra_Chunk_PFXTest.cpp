// The particle template chunks: what each reader builds, its versions, the graph record forms, and refusal of
// chunks that are newer, damaged or whose counts do not fit.

#include "Independent/SpecialFX/PFX/PFXTestSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/SpecialFX/PFX/Tevra_Chunk_PFX.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Templates.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"

#include <functional>

using namespace Tevra_PFXChunks;

namespace
{
// Templates are stored and looked up by this hash, not by their text.
u32 Hash(const char* pcName)
{
    return Tevra_HashName(pcName);
}

// The body of the one chunk a writer holds (written without a file magic).
struct Chunk
{
    Tevra_Chunk_Header xHeader;
    std::vector<u8> xBody;
};

// Takes apart what the callback wrote so that a test can alter the header or body before reading
// it. The callback must write exactly one chunk: everything after the first header is taken as the
// body.
Chunk Single(const std::function<void(Tevra_ChunkWriter&)>& xWrite)
{
    // Without a file magic the chunk starts at offset 0, which the fixed offsets below count on:
    // type at 0, size at 4, version at 8, first extension word at 16.
    Tevra_ChunkWriter xWriter(false);
    xWrite(xWriter);
    const std::vector<u8>& rxData = xWriter.GetData();
    Chunk xChunk;
    xChunk.xHeader.m_uType = Tevra_ReadLE32(rxData.data());
    xChunk.xHeader.m_iSize = static_cast<s32>(Tevra_ReadLE32(rxData.data() + 4));
    xChunk.xHeader.m_iVersion = static_cast<s32>(Tevra_ReadLE32(rxData.data() + 8));
    xChunk.xHeader.m_auExtension[0] = Tevra_ReadLE32(rxData.data() + 16);
    xChunk.xHeader.m_uHeaderBytes = TEVRA_CHUNK_PFX_HEADER_BYTES;
    xChunk.xBody.assign(rxData.begin() + TEVRA_CHUNK_PFX_HEADER_BYTES, rxData.end());
    return xChunk;
}

// Hands the chunk straight to its reader, with no file or loader between, so the result is the
// reader's own answer. Whatever is neither a particle nor a source chunk goes to the effect
// reader.
bool ReadChunk(const Chunk& rxChunk)
{
    const u8* pucBody = rxChunk.xBody.data();
    const u32 uBytes = static_cast<u32>(rxChunk.xBody.size());
    switch (rxChunk.xHeader.m_uType)
    {
    case TEVRA_CHUNK_FXPT:
        return Tevra_Chunk_PFX::ReadParticleTemplate(rxChunk.xHeader, pucBody, uBytes);
    case TEVRA_CHUNK_FXST:
        return Tevra_Chunk_PFX::ReadSourceTemplate(rxChunk.xHeader, pucBody, uBytes);
    default:
        return Tevra_Chunk_PFX::ReadEffectTemplate(rxChunk.xHeader, pucBody, uBytes);
    }
}

// Sums the three tables, so one comparison with 0 shows that a refused chunk left nothing behind
// in any of them.
u32 TemplateCount()
{
    return Tevra_PFX_System::GetNumParticleTemplates() + Tevra_PFX_System::GetNumSourceTemplates() +
           Tevra_PFX_System::GetNumEffectTemplates();
}

// A particle template whose values differ from the defaults that older versions fall back to, so
// that a default taken by mistake shows up.
ParticleTemplate Puff()
{
    ParticleTemplate xTemplate;
    xTemplate.xName = "puff";
    // Two samples of four components. Halfway between them the second component is (0.5 + 0) / 2 =
    // 0.25, which the read-back test expects.
    xTemplate.xColour = Graph::Of({1, 0.5f, 0.25f, 1, 0, 0, 0, 0});
    // Runs from 0.5 to 2.0, so at 0.75 it gives 0.5 + 0.75 x 1.5 = 1.625.
    xTemplate.xSize = Graph::Of({0.5f, 2.0f});
    xTemplate.xFrames = {{0, 0, 0.5f, 0.5f, 0}, {0.5f, 0, 1, 0.5f, 0.5f}};
    xTemplate.uBlendMode = 5;
    xTemplate.fLife = 2.0f;
    // Added to the life of 2, this makes the longest life 2.5.
    xTemplate.fLifeVariation = 0.5f;
    xTemplate.fMaxTrailTime = 0.1f;
    xTemplate.fFixedAngle = 45.0f;
    xTemplate.uAngleSteps = 3;
    xTemplate.fLightingAmount = 0.25f;
    xTemplate.fNearFadeFull = 2.0f;
    xTemplate.fNearFadeZero = 1.0f;
    // Versions before 11 lose the 0x18 part and keep 0x20000, so both kinds of flag are set here.
    xTemplate.uFlags = 0x18 | 0x20000;
    // Versions before 10 take 100 and 200 instead of these two distances.
    xTemplate.fFarFadeFull = 50.0f;
    xTemplate.fFarFadeZero = 60.0f;
    xTemplate.fFrameRate = 8.0f;
    return xTemplate;
}

// A source template that emits "puff". It names that template without writing it, so a test that
// needs the particle has to write it as well.
SourceTemplate Jet()
{
    SourceTemplate xTemplate;
    xTemplate.xName = "jet";
    xTemplate.xParticleTemplate = "puff";
    // Two samples of three components, (0, -0.5, 0) and (0.25, 0, 0); the x at the end of the
    // graph is therefore 0.25.
    xTemplate.xDirection = Graph::Of({0, -0.5f, 0, 0.25f, 0, 0});
    xTemplate.xGravity = {0, 10, 0};
    xTemplate.fDuration = 3.0f;
    xTemplate.fDrag = 0.5f;
    xTemplate.uMaxParticles = 40;
    // Differs from the -1 that a version 4 chunk, which lacks this field, is given.
    xTemplate.iSiblingSource = 2;
    xTemplate.uFlags = 0x420;
    return xTemplate;
}

// An effect template with one "jet" entry, a sound record and trailing records, so that the
// optional parts of the chunk are all present. The tests that need a simpler chunk strip parts
// from it.
EffectTemplate Fountain()
{
    EffectTemplate xTemplate;
    xTemplate.xName = "fountain";
    EffectSource xSource;
    xSource.xSourceTemplate = "jet";
    xSource.xOffset = {1, 2, 3};
    xSource.xDirection = {0, -5, 0};
    xSource.fStartDelay = 0.25f;
    xSource.xVolume.m_uType = Tevra_PFX_Volume::TYPE_BOX;
    xSource.xVolume.m_uFlags = Tevra_PFX_Volume::FLAG_SURFACE;
    // Odd entries get 1 and even ones -1, so the last of the six, index 5, is 1.
    for (u32 u = 0; u < 6; ++u)
        xSource.xVolume.m_afData[u] = (u & 1) ? 1.0f : -1.0f;
    xSource.uAttachmentGroup = 7;
    xTemplate.xSources = {xSource};
    xTemplate.fLifeTime = 4.0f;
    xTemplate.xSound = EffectSound{{"splash", "drip"}, 0.8f, 1.2f, 2.0f, 30.0f, 0.5f};
    // The flags drop out at different versions: 0x20 goes with the sound record, 0x200 below
    // version 9 and 0x100 below version 8, while 0x2 stays throughout. Together they make 0x322.
    xTemplate.uFlags = 0x2 | 0x20 | 0x100 | 0x200;
    // The reader has to pass over these records, 8 bytes each in the chunk, to arrive exactly at
    // its end.
    xTemplate.uTrailingRecords = 2;
    return xTemplate;
}

// Gives the tests in this file a suite name of their own while using the shared fixture unchanged.
class Tevra_Chunk_PFXTest : public PFXTest
{
};
} // namespace

// Writes one template of each kind and sends them through a file and the loader. The values in the
// makers above are chosen to be distinct, so fields read in the wrong order show up as wrong
// numbers.
TEST_F(Tevra_Chunk_PFXTest, TheNewestChunksReadBackAsWritten)
{
    Tevra_ChunkWriter xWriter;
    // Particle, source, effect: each is written before the template that names it, so the effect
    // finds its source while it is being read.
    WriteParticleTemplate(xWriter, Puff());
    WriteSourceTemplate(xWriter, Jet());
    WriteEffectTemplate(xWriter, Fountain());
    ASSERT_TRUE(Load(xWriter));

    const Tevra_PFX_ParticleTemplate* pxParticle = Tevra_PFX_System::GetParticleTemplate(Hash("puff"));
    ASSERT_TRUE(pxParticle);
    EXPECT_EQ(pxParticle->m_xColourGraph.GetNumSamples(), 2u);
    // Halfway between samples with y of 0.5 and 0, so this checks blending between samples and not
    // just the stored values.
    EXPECT_FLOAT_EQ(pxParticle->m_xColourGraph.EvaluateColour(0.5f).y, 0.25f);
    EXPECT_FLOAT_EQ(pxParticle->m_xSizeGraph.EvaluateFloat(1.0f), 2.0f);
    ASSERT_EQ(pxParticle->m_uNumTextureFrames, 2u);
    EXPECT_FLOAT_EQ(pxParticle->m_pxTextureFrames[1].m_fStartTime, 0.5f);
    EXPECT_EQ(pxParticle->m_uBlendMode, 5u);
    EXPECT_EQ(pxParticle->m_uAngleSteps, 3u); // read before the lighting amount
    EXPECT_FLOAT_EQ(pxParticle->m_fLightingAmount, 0.25f);
    EXPECT_FLOAT_EQ(pxParticle->m_fNearFadeZeroDistance, 1.0f);
    EXPECT_EQ(pxParticle->m_uFlags, 0x18u | 0x20000u);
    EXPECT_FLOAT_EQ(pxParticle->m_fFarFadeZeroDistance, 60.0f);
    EXPECT_FLOAT_EQ(pxParticle->m_fFrameRate, 8.0f);
    EXPECT_FLOAT_EQ(pxParticle->GetLongestLife(), 2.5f);

    const Tevra_PFX_SourceTemplate* pxSource = Tevra_PFX_System::GetSourceTemplate(Hash("jet"));
    ASSERT_TRUE(pxSource);
    EXPECT_EQ(pxSource->m_uParticleTemplate, Hash("puff"));
    EXPECT_FLOAT_EQ(pxSource->m_xDirectionGraph.EvaluateVector(1.0f).x, 0.25f);
    EXPECT_EQ(pxSource->m_xGravityVector, Tevra_Vector_3(0, 10, 0));
    EXPECT_FLOAT_EQ(pxSource->m_fDuration, 3.0f);
    EXPECT_EQ(pxSource->m_uMaxParticles, 40u);
    EXPECT_EQ(pxSource->m_iSiblingSource, 2);
    EXPECT_EQ(pxSource->m_uFlags, 0x420u);

    const Tevra_PFX_EffectTemplate* pxEffect = Tevra_PFX_System::GetEffectTemplate(Hash("fountain"));
    ASSERT_TRUE(pxEffect);
    ASSERT_EQ(pxEffect->m_uNumSources, 1u);
    // A single entry was written, so index 0 is the whole list; the count is asserted first
    // because the access is not checked here.
    const Tevra_PFX_EffectSourceEntry& rxEntry = pxEffect->m_pxSources[0];
    EXPECT_EQ(rxEntry.m_uSourceTemplate, Hash("jet"));
    EXPECT_EQ(rxEntry.m_xOffset, Tevra_Vector_3(1, 2, 3));
    EXPECT_EQ(rxEntry.m_xDirection, Tevra_Vector_3(0, -5, 0));
    EXPECT_EQ(rxEntry.m_xVolume.m_uType, u32(Tevra_PFX_Volume::TYPE_BOX));
    EXPECT_FLOAT_EQ(rxEntry.m_xVolume.m_afData[5], 1.0f);
    EXPECT_EQ(rxEntry.m_uAttachmentGroup, 7u);
    EXPECT_FLOAT_EQ(pxEffect->m_fLifeTime, 4.0f);
    ASSERT_TRUE(pxEffect->m_pxSound);
    ASSERT_EQ(pxEffect->m_pxSound->m_uCount, 2u);
    // Sound names are kept as hashes in their written order, so index 1 is the second name.
    EXPECT_EQ(pxEffect->m_pxSound->m_puNameHashes[1], Hash("drip"));
    EXPECT_FLOAT_EQ(pxEffect->m_pxSound->m_fOuterRadius, 30.0f);
    EXPECT_EQ(pxEffect->m_uFlags, 0x2u | 0x20u | 0x100u | 0x200u);
}

// Older versions: the defaults of what they lack, the flags they did not know cleared, and what they carried
// in place of the sound record passed over.
TEST_F(Tevra_Chunk_PFXTest, OlderVersionsTakeTheirDefaults)
{
    // Has to exist before the load, as it gathers the reports made while the chunks are read.
    InputRefusalCapture xAsserts;
    Tevra_ChunkWriter xWriter;
    for (s32 iVersion : {11, 10, 9, 8})
    {
        ParticleTemplate xParticle = Puff();
        // The version in the name keeps the templates apart. With one shared name the first would
        // be kept and the others dropped.
        xParticle.xName = "puff" + std::to_string(iVersion);
        WriteParticleTemplate(xWriter, xParticle, iVersion);
    }
    SourceTemplate xSource = Jet();
    // The effects below name "jet", so it has to be in the file ahead of them. A missing source
    // would be reported too and spoil the count of one report.
    WriteSourceTemplate(xWriter, xSource);
    xSource.xName = "jet4";
    WriteSourceTemplate(xWriter, xSource, 4);
    for (s32 iVersion : {11, 10, 9, 8, 7, 6})
    {
        EffectTemplate xEffect = Fountain();
        xEffect.xName = "fountain" + std::to_string(iVersion);
        // Version 11 is the one version here that carries a sound record, so the sound is taken
        // out of the older effects.
        if (iVersion < 11)
            xEffect.xSound.reset();
        WriteEffectTemplate(xWriter, xEffect, iVersion);
    }
    ASSERT_TRUE(Load(xWriter));
    // The old particle version is reported but still loaded: the table below expects "puff8" to
    // exist with its defaults.
    EXPECT_EQ(xAsserts.Count(), 1u) << "version 8 of FXPT is reported";
    EXPECT_TRUE(xAsserts.HasMessage("no longer supported"));

    struct ParticleCase
    {
        s32 iVersion;
        f32 fFrameRate;
        u32 uFlags;
        f32 fFarZero;
    };
    // From 11 to 10 the frame rate falls from 8 to 1 and the flags lose 0x18, leaving 0x20000.
    // From 10 to 9 the far fade changes from the written 60 to the default 200. Version 8 gives
    // the same values as 9.
    const ParticleCase axParticles[] = {
        {11, 8.0f, 0x20018, 60.0f}, {10, 1.0f, 0x20000, 60.0f}, {9, 1.0f, 0x20000, 200.0f}, {8, 1.0f, 0x20000, 200.0f}};
    for (const ParticleCase& rxCase : axParticles)
    {
        const std::string xName = "puff" + std::to_string(rxCase.iVersion);
        const Tevra_PFX_ParticleTemplate* pxTemplate = Tevra_PFX_System::GetParticleTemplate(Hash(xName.c_str()));
        ASSERT_TRUE(pxTemplate) << xName;
        EXPECT_FLOAT_EQ(pxTemplate->m_fFrameRate, rxCase.fFrameRate) << xName;
        EXPECT_EQ(pxTemplate->m_uFlags, rxCase.uFlags) << xName;
        EXPECT_FLOAT_EQ(pxTemplate->m_fFarFadeZeroDistance, rxCase.fFarZero) << xName;
        // The two fade distances are replaced together: a zero distance of 200 goes with a full
        // distance of 100, and the written 60 with the written 50.
        EXPECT_FLOAT_EQ(pxTemplate->m_fFarFadeFullDistance, rxCase.fFarZero == 200.0f ? 100.0f : 50.0f) << xName;
    }
    EXPECT_EQ(Tevra_PFX_System::GetSourceTemplate(Hash("jet4"))->m_iSiblingSource, -1);

    struct EffectCase
    {
        s32 iVersion;
        u32 uFlags;
    };
    // Flag 0x20 goes without a sound record, 0x200 below version 9, 0x100 below version 8.
    const EffectCase axEffects[] = {{11, 0x322}, {10, 0x302}, {9, 0x302}, {8, 0x102}, {7, 0x2}, {6, 0x2}};
    for (const EffectCase& rxCase : axEffects)
    {
        const std::string xName = "fountain" + std::to_string(rxCase.iVersion);
        const Tevra_PFX_EffectTemplate* pxTemplate = Tevra_PFX_System::GetEffectTemplate(Hash(xName.c_str()));
        ASSERT_TRUE(pxTemplate) << xName;
        EXPECT_EQ(pxTemplate->m_uFlags, rxCase.uFlags) << xName;
        EXPECT_EQ(pxTemplate->m_pxSound != nullptr, rxCase.iVersion == 11) << xName;
    }
}

// Without sounds, version 10 passes over 8 bytes and version 11 over 20: junk there is not read, and a chunk
// with the other version's amount is refused for the bytes it leaves or lacks.
TEST_F(Tevra_Chunk_PFXTest, AnEffectWithoutSoundsPassesOverItsVersionsBytes)
{
    EffectTemplate xEffect = Fountain();
    xEffect.xSound.reset();
    // With no entries there is no source template to look up, so a report in this test can come
    // only from the bytes not fitting.
    xEffect.xSources.clear();
    for (s32 iVersion : {10, 11})
    {
        const u32 uSkipped = iVersion == 10 ? 8 : 20;
        Chunk xChunk = Single([&](Tevra_ChunkWriter& rxWriter) { WriteEffectTemplate(rxWriter, xEffect, iVersion); });
        // The skipped bytes follow the life time and the zero count; the flags and the trailer come after them.
        const std::size_t uSkipStart = xChunk.xBody.size() - 4 - 4 - 16 - uSkipped;
        // Were these bytes read as flags, the result would be 0xEEEEEEEE and not the expected
        // 0x302.
        for (u32 u = 0; u < uSkipped; ++u)
            xChunk.xBody[uSkipStart + u] = 0xEE;
        EXPECT_TRUE(ReadChunk(xChunk)) << iVersion;
        EXPECT_EQ(Tevra_PFX_System::GetEffectTemplate(Hash("fountain"))->m_uFlags, 0x302u) << iVersion;
        // Needed before the refusal below, which expects empty tables, and before the next
        // version, which uses the same effect name.
        Tevra_PFX_System::DestroyAllTemplates();

        InputRefusalCapture xAsserts;
        // The bytes stay and only the version changes, so the reader skips 12 bytes too many or
        // too few. Read as version 10, the version 11 chunk would take its flags and its trailing
        // record count from the 0xEE filling.
        xChunk.xHeader.m_iVersion = iVersion == 10 ? 11 : 10;
        EXPECT_FALSE(ReadChunk(xChunk)) << iVersion;
        EXPECT_EQ(xAsserts.Count(), 1u) << iVersion;
        EXPECT_EQ(TemplateCount(), 0u);
    }
}

// Writes the same samples in each record form and expects the same curve back. The forms differ in
// what stands before the samples, so a misread header would shift both the samples and everything
// after the graphs.
TEST_F(Tevra_Chunk_PFXTest, EveryGraphRecordFormGivesItsSamples)
{
    struct Case
    {
        GraphForm eForm;
        u32 uKeys;
    };
    // The form without a version is tried with and without spline keys, since its first word is
    // the key count and 0 is a valid one.
    const Case axCases[] = {{GraphForm::NO_VERSION, 5}, {GraphForm::NO_VERSION, 0}, {GraphForm::VERSION_10000, 3},
                            {GraphForm::VERSION_10001, 2}, {GraphForm::FLAGS, 0}};
    for (const Case& rxCase : axCases)
    {
        ParticleTemplate xParticle = Puff();
        // All four graphs take the form, so an error in one of them also moves the start of the
        // next.
        for (Graph* pxGraph : {&xParticle.xColour, &xParticle.xSize, &xParticle.xRotation, &xParticle.xSizeVariation})
        {
            pxGraph->eForm = rxCase.eForm;
            pxGraph->uSplineKeys = rxCase.uKeys;
        }
        Chunk xChunk = Single([&](Tevra_ChunkWriter& rxWriter) { WriteParticleTemplate(rxWriter, xParticle); });
        if (rxCase.eForm == GraphForm::NO_VERSION)
        {
            // The name "puff" with its terminator fills 8 bytes after padding, so the first graph
            // begins at offset 8.
            EXPECT_EQ(Tevra_ReadLE32(xChunk.xBody.data() + 8), rxCase.uKeys) << "the first word is the key count";
        }
        ASSERT_TRUE(ReadChunk(xChunk));
        const Tevra_PFX_ParticleTemplate* pxTemplate = Tevra_PFX_System::GetParticleTemplate(Hash("puff"));
        ASSERT_TRUE(pxTemplate);
        EXPECT_FLOAT_EQ(pxTemplate->m_xColourGraph.EvaluateColour(0.0f).z, 0.25f);
        EXPECT_FLOAT_EQ(pxTemplate->m_xSizeGraph.EvaluateFloat(0.75f), 1.625f);
        EXPECT_EQ(pxTemplate->m_uNumTextureFrames, 2u) << "what follows the graphs is read in step";
        // The next form uses the same name. If this template stayed, it would be kept and the next
        // checks would look at the old samples.
        Tevra_PFX_System::DestroyAllTemplates();
    }

    // A sampled record without its samples flag is spline data: reported.
    InputRefusalCapture xAsserts;
    ParticleTemplate xParticle = Puff();
    // Clearing the flags takes away the mark that the record holds samples. The load below still
    // succeeds; the report is the only sign.
    xParticle.xRotation.uFlags = 0;
    Tevra_ChunkWriter xWriter;
    WriteParticleTemplate(xWriter, xParticle);
    EXPECT_TRUE(Load(xWriter));
    EXPECT_TRUE(xAsserts.HasMessage("Should not be loading spline data outside tools"));
}

TEST_F(Tevra_Chunk_PFXTest, ARepeatedNameKeepsTheFirstTemplate)
{
    InputRefusalCapture xAsserts;
    Tevra_ChunkWriter xWriter;
    ParticleTemplate xFirst = Puff();
    ParticleTemplate xSecond = Puff();
    // The sole difference between the two templates, so the blend mode tells which one was kept.
    xSecond.uBlendMode = 9;
    WriteParticleTemplate(xWriter, xFirst);
    WriteParticleTemplate(xWriter, xSecond);
    ASSERT_TRUE(Load(xWriter)) << "the second reader still reports success";
    EXPECT_TRUE(xAsserts.HasMessage("A particle template with this name has been added already. Keeping old one."));
    EXPECT_EQ(Tevra_PFX_System::GetNumParticleTemplates(), 1u);
    EXPECT_EQ(Tevra_PFX_System::GetParticleTemplate(Hash("puff"))->m_uBlendMode, 5u);
}

// Fills each of the three tables to its last place and then tries one more. The adders call the
// system directly, as writing 1024 chunks is not needed to reach the limit.
TEST_F(Tevra_Chunk_PFXTest, EachTableRefusesTheTemplateBeyondItsCapacity)
{
    struct Case
    {
        const char* pcTable;
        u32 uCapacity;
        // Adds an empty template under the hash and returns its index, or a negative number when
        // the table refuses it.
        std::function<s32(u32)> xAdd;
        const char* pcMessage;
    };
    const Case axCases[] = {
        {"particle", 1024,
         [](u32 uHash) {
             auto* pxTemplate = TEVRA_NEW Tevra_PFX_ParticleTemplate();
             const s32 iIndex = Tevra_PFX_System::AddParticleTemplate(uHash, pxTemplate);
             // On refusal the template still belongs to the caller and has to be deleted here;
             // once added, it is the system's to destroy.
             if (iIndex < 0)
                 TEVRA_DELETE(pxTemplate);
             return iIndex;
         },
         "Too many particle templates"},
        {"source", 1024,
         [](u32 uHash) {
             auto* pxTemplate = TEVRA_NEW Tevra_PFX_SourceTemplate();
             const s32 iIndex = Tevra_PFX_System::AddSourceTemplate(uHash, pxTemplate);
             if (iIndex < 0)
                 TEVRA_DELETE(pxTemplate);
             return iIndex;
         },
         "Too many source templates"},
        {"effect", 512,
         [](u32 uHash) {
             auto* pxTemplate = TEVRA_NEW Tevra_PFX_EffectTemplate();
             const s32 iIndex = Tevra_PFX_System::AddEffectTemplate(uHash, pxTemplate);
             if (iIndex < 0)
                 TEVRA_DELETE(pxTemplate);
             return iIndex;
         },
         "Too many effect templates"},
    };
    for (const Case& rxCase : axCases)
    {
        // The tables start empty, so the index returned equals the number added before. The hashes
        // run from 1000 upwards and are shared by the three tables, which do not get in each
        // other's way.
        for (u32 u = 0; u < rxCase.uCapacity; ++u)
            ASSERT_EQ(rxCase.xAdd(1000 + u), static_cast<s32>(u)) << rxCase.pcTable;
        InputRefusalCapture xAsserts;
        // Hash 5 lies outside the range just used, so the refusal is for the full table and not
        // for a repeated name.
        EXPECT_EQ(rxCase.xAdd(5), -1) << rxCase.pcTable;
        EXPECT_TRUE(xAsserts.HasMessage(rxCase.pcMessage));
    }
    // The three tables stay full together, 2560 templates in all, and the refused ones are not
    // counted.
    EXPECT_EQ(TemplateCount(), 1024u + 1024u + 512u);
    Tevra_PFX_System::DestroyAllTemplates();
    EXPECT_EQ(TemplateCount(), 0u);
    // The lookup by hash must be emptied along with the counts, or a destroyed template could
    // still be found.
    EXPECT_FALSE(Tevra_PFX_System::HasParticleTemplate(1000));
}

// A chunk that is newer than the readers, cut short, or whose counts do not fit its bytes is reported and
// refused: no template is added, and the file's next chunk is read from its own start.
TEST_F(Tevra_Chunk_PFXTest, ADamagedOrNewerChunkIsRefusedAndTheNextOneStillLoads)
{
    struct Case
    {
        const char* pcName;
        std::function<void(Tevra_ChunkWriter&)> xWrite;
        const char* pcMessage;
    };
    // Overwrites one word in the body of the chunk written last, for counts that the writer would
    // otherwise fill in correctly by itself.
    const auto PatchLastChunk = [](Tevra_ChunkWriter& rxWriter, std::size_t uOffsetInBody, u32 uValue) {
        // The last chunk starts where its size says, counted back from the end.
        std::vector<u8>& rxData = rxWriter.GetData();
        // This writer begins with 8 bytes of file data, so the first chunk starts at 8 and not at
        // 0 as in Single.
        std::size_t uStart = 8;
        while (true)
        {
            const u32 uSize = Tevra_ReadLE32(rxData.data() + uStart + 4);
            // A chunk's size includes its header, so start plus size is the start of the next
            // chunk. The last chunk is the one whose end reaches the end of the data.
            if (uStart + uSize >= rxData.size())
                break;
            uStart += uSize;
        }
        rxWriter.PatchU32(uStart + TEVRA_CHUNK_PFX_HEADER_BYTES + uOffsetInBody, uValue);
    };
    const Case axCases[] = {
        {"FXPT version 12", [](Tevra_ChunkWriter& rxWriter) { WriteParticleTemplate(rxWriter, Puff(), 12); },
         "Wrong version number"},
        {"FXST version 6", [](Tevra_ChunkWriter& rxWriter) { WriteSourceTemplate(rxWriter, Jet(), 6); },
         "Wrong version number"},
        {"FXET version 12", [](Tevra_ChunkWriter& rxWriter) { WriteEffectTemplate(rxWriter, Fountain(), 12); },
         "Wrong version number"},
        {"sample count",
         [](Tevra_ChunkWriter& rxWriter) {
             ParticleTemplate xParticle = Puff();
             // At 4 bytes a sample this is 2^32 bytes, which is 0 in 32 bits. A reader that
             // multiplied before comparing would find that the samples fit.
             xParticle.xSize.iSampleCount = 0x40000000;
             WriteParticleTemplate(rxWriter, xParticle);
         },
         "graph sample count"},
        {"frame count",
         [&](Tevra_ChunkWriter& rxWriter) {
             WriteParticleTemplate(rxWriter, Puff());
             // name (8), four graphs of 12 + samples: colour 2 x 16, size 2 x 4, rotation 4, variation 4
             PatchLastChunk(rxWriter, 8 + 12 * 4 + 32 + 8 + 4 + 4, 0x10000000);
         },
         "texture frame count"},
        {"no frames",
         [](Tevra_ChunkWriter& rxWriter) {
             ParticleTemplate xParticle = Puff();
             xParticle.xFrames.clear();
             WriteParticleTemplate(rxWriter, xParticle);
         },
         "without texture frames"},
        {"source count",
         [&](Tevra_ChunkWriter& rxWriter) {
             WriteEffectTemplate(rxWriter, Fountain());
             // name (12), light colour (12 + 16), light radius (12 + 4)
             PatchLastChunk(rxWriter, 12 + 28 + 16, 0x01000000);
         },
         "source count"},
        {"sound count",
         [](Tevra_ChunkWriter& rxWriter) {
             EffectTemplate xEffect = Fountain();
             xEffect.xSound->xNames.assign(40, "s");
             // With no trailing records the chunk ends in the flags and a zero count, 4 bytes
             // each, which the cut below relies on.
             xEffect.uTrailingRecords = 0;
             Tevra_ChunkWriter xWhole(false);
             WriteEffectTemplate(xWhole, xEffect);
             // Cut the chunk in the middle of its sound names.
             std::vector<u8> xData = xWhole.GetData();
             // Takes off the count, the flags and 80 of the 160 bytes of names. Twenty hashes of 4
             // bytes remain while the count still says 40.
             xData.resize(xData.size() - 4 - 4 - 80);
             // The size in the header is set to the shortened length, so the damage stays inside
             // this chunk and the loader finds the next one where it really starts.
             Tevra_WriteLE32(xData.data() + 4, static_cast<u32>(xData.size()));
             rxWriter.WriteBytes(xData.data(), xData.size());
         },
         "sound count"},
        {"maximum particles",
         [](Tevra_ChunkWriter& rxWriter) {
             SourceTemplate xSource = Jet();
             xSource.uMaxParticles = 0x7FFFFFFF;
             WriteSourceTemplate(rxWriter, xSource);
         },
         "too many particles"},
        {"trailing records",
         [](Tevra_ChunkWriter& rxWriter) {
             EffectTemplate xEffect = Fountain();
             xEffect.uTrailingRecords = 0;
             WriteEffectTemplate(rxWriter, xEffect);
             std::vector<u8>& rxData = rxWriter.GetData();
             // With no records the trailing count is the last word written, and this chunk is the
             // last in the writer, so the word is found from the end.
             Tevra_WriteLE32(rxData.data() + rxData.size() - 4, 0xFFFFFFFF);
         },
         "trailing record count"},
        {"cut short",
         [](Tevra_ChunkWriter& rxWriter) {
             Tevra_ChunkWriter xWhole(false);
             WriteSourceTemplate(xWhole, Jet());
             std::vector<u8> xData = xWhole.GetData();
             // Six is not a multiple of 4, so the cut removes a whole word and leaves half of
             // another. The size is corrected again, which makes the end of the chunk the place
             // where the reader runs out.
             xData.resize(xData.size() - 6);
             Tevra_WriteLE32(xData.data() + 4, static_cast<u32>(xData.size()));
             rxWriter.WriteBytes(xData.data(), xData.size());
         },
         "ends before its data"},
        {"bytes after the data",
         [](Tevra_ChunkWriter& rxWriter) {
             Tevra_ChunkWriter xWhole(false);
             WriteSourceTemplate(xWhole, Jet());
             std::vector<u8> xData = xWhole.GetData();
             // The new bytes are zeros and count as part of the chunk, so all fields read properly
             // and only the leftover gives it away.
             xData.resize(xData.size() + 8);
             Tevra_WriteLE32(xData.data() + 4, static_cast<u32>(xData.size()));
             rxWriter.WriteBytes(xData.data(), xData.size());
         },
         "after its data"},
    };
    for (const Case& rxCase : axCases)
    {
        InputRefusalCapture xAsserts;
        // Unlike the ones used for cutting, this writer has the file magic, as its content goes
        // through the loader.
        Tevra_ChunkWriter xWriter;
        rxCase.xWrite(xWriter);
        ParticleTemplate xNext = Puff();
        // Comes after the bad chunk under its own name. Finding it shows that the loader moved on
        // by the chunk's size and not by what the reader had consumed.
        xNext.xName = "next";
        WriteParticleTemplate(xWriter, xNext);
        // A refused chunk does not make the whole file fail, so the load still answers true.
        EXPECT_TRUE(Load(xWriter)) << rxCase.pcName;
        EXPECT_GE(xAsserts.Count(), 1u) << rxCase.pcName;
        EXPECT_TRUE(xAsserts.HasMessage(rxCase.pcMessage)) << rxCase.pcName << ": " << xAsserts.Last();
        // One template means that "next" was added and the bad chunk left nothing in any table.
        EXPECT_EQ(TemplateCount(), 1u) << rxCase.pcName;
        EXPECT_TRUE(Tevra_PFX_System::HasParticleTemplate(Hash("next"))) << rxCase.pcName;
        Tevra_PFX_System::DestroyAllTemplates();
    }
}

// The effect is written without the "jet" it names. The entry is still counted, so code that walks
// the sources of an effect can meet a hash with no template behind it.
TEST_F(Tevra_Chunk_PFXTest, AnEntryWhoseSourceTemplateIsMissingIsReportedAndKept)
{
    InputRefusalCapture xAsserts;
    Tevra_ChunkWriter xWriter;
    WriteEffectTemplate(xWriter, Fountain());
    ASSERT_TRUE(Load(xWriter));
    EXPECT_TRUE(xAsserts.HasMessage("Failed to find source template with hash"));
    ASSERT_TRUE(Tevra_PFX_System::GetEffectTemplate(Hash("fountain")));
    EXPECT_EQ(Tevra_PFX_System::GetEffectTemplate(Hash("fountain"))->m_uNumSources, 1u);
}

// Frames by age: rate-driven frames count from birth and loop or hold; timed frames start at their times; a
// cross-fade blends the two frames about the age.
TEST_F(Tevra_Chunk_PFXTest, TextureFramesFollowTheAge)
{
    // Used by itself and not added to the system, since the frame choice depends only on the
    // template's own fields.
    Tevra_PFX_ParticleTemplate xTemplate;
    ASSERT_TRUE(xTemplate.SetNumTextureFrames(4));
    // Start times 0, 0.2, 0.4 and 0.6. They matter only in the cases without flag 0x10, where the
    // frame rate is not used.
    for (u32 u = 0; u < 4; ++u)
        xTemplate.m_pxTextureFrames[u].m_fStartTime = 0.2f * static_cast<f32>(u);
    xTemplate.m_fLife = 1.0f;
    xTemplate.m_fFrameRate = 10.0f; // frames since birth: 10 x age

    struct Case
    {
        u32 uFlags;
        f32 fAge;
        u32 uFrame;
        u32 uFirst;
        u32 uSecond;
        // The share of the first frame, not the second. At age 0.45 the timed frames are a quarter
        // of the way from 0.4 to 0.6, so the first still has 0.75.
        f32 fWeight;
    };
    // Flag 0x10 selects the frame rate and 0x8 adds looping. At age 0.25 the rate gives 2.5
    // frames: frame 2, halfway to 3. Where both frames are the same, the weight makes no
    // difference to the blend, and the table has it as 1 when rate-driven and 0 when timed.
    const Case axCases[] = {
        {0x10, 0.25f, 2, 2, 3, 0.5f},  // rate-driven
        {0x10, 0.3f, 3, 3, 3, 1.0f},   // reaches the last frame and holds it
        {0x10, 0.9f, 3, 3, 3, 1.0f},
        {0x18, 0.55f, 1, 1, 2, 0.5f},  // looping: 5.5 frames in, frame 5 mod 4
        {0x18, 0.35f, 3, 3, 0, 0.5f},  // the loop's last frame fades into its first
        {0x0, 0.1f, 0, 0, 1, 0.5f},    // timed frames
        {0x0, 0.45f, 2, 2, 3, 0.75f},
        {0x0, 0.8f, 3, 3, 3, 0.0f},    // at or past the last start
    };
    for (const Case& rxCase : axCases)
    {
        xTemplate.m_uFlags = rxCase.uFlags;
        // Subtracting the start of the array from the address of the returned frame gives its
        // index.
        EXPECT_EQ(static_cast<u32>(&xTemplate.GetTextureFrame(rxCase.fAge) - xTemplate.m_pxTextureFrames), rxCase.uFrame)
            << rxCase.uFlags << " at " << rxCase.fAge;
        const Tevra_PFX_TextureFrame* pxFirst = nullptr;
        const Tevra_PFX_TextureFrame* pxSecond = nullptr;
        // No case expects -1, so a call that left the weight unset would fail the comparison.
        f32 fWeight = -1.0f;
        xTemplate.GetCrossfadeFrames(rxCase.fAge, pxFirst, pxSecond, fWeight);
        EXPECT_EQ(static_cast<u32>(pxFirst - xTemplate.m_pxTextureFrames), rxCase.uFirst) << rxCase.uFlags << " at " << rxCase.fAge;
        EXPECT_EQ(static_cast<u32>(pxSecond - xTemplate.m_pxTextureFrames), rxCase.uSecond) << rxCase.uFlags << " at " << rxCase.fAge;
        EXPECT_NEAR(fWeight, rxCase.fWeight, 1e-4f) << rxCase.uFlags << " at " << rxCase.fAge;
    }
}

// Writes a volume of each type to a buffer, reads it back and compares. Type 7 stands for an
// unknown one, which is still read but reported.
TEST_F(Tevra_Chunk_PFXTest, VolumesKeepTheirLayoutAndAnUnknownTypeHasNoData)
{
    struct Case
    {
        u32 uType;
        u32 uPackedSize;
    };
    // Type and flags take 8 bytes, then come 4 for each value: 8 + 6 x 4 = 32 for type 1, 8 + 4 =
    // 12 for type 2 and 8 + 3 x 4 = 20 for type 3. Types 0 and 7 have no values.
    const Case axCases[] = {{0, 8}, {1, 32}, {2, 12}, {3, 20}, {7, 8}};
    for (const Case& rxCase : axCases)
    {
        Tevra_PFX_Volume xVolume;
        xVolume.m_uType = rxCase.uType;
        xVolume.m_uFlags = 3;
        // All six values are set, from 1.5 to 6.5, even when the type stores fewer; the size
        // checks show that the rest are not written.
        for (u32 u = 0; u < 6; ++u)
            xVolume.m_afData[u] = 1.5f + static_cast<f32>(u);
        ASSERT_EQ(xVolume.GetPackedSize(), rxCase.uPackedSize);
        u8 aucBuffer[40] = {};
        Tevra_RecordWriter xWriter(aucBuffer, sizeof(aucBuffer));
        xVolume.Write(xWriter);
        EXPECT_EQ(xWriter.GetPosition(), rxCase.uPackedSize);

        InputRefusalCapture xAsserts;
        // The reader is given exactly the packed size, so being at the end without failing means
        // that reading takes as many bytes as writing made.
        Tevra_RecordReader xReader(aucBuffer, rxCase.uPackedSize);
        Tevra_PFX_Volume xRead;
        xRead.Read(xReader);
        EXPECT_FALSE(xReader.Failed());
        EXPECT_TRUE(xReader.IsAtEnd());
        // The unknown type brings one report, yet the reader has not failed and the flags are
        // still read.
        EXPECT_EQ(xAsserts.Count(), rxCase.uType < 4 ? 0u : 1u);
        EXPECT_EQ(xRead.m_uFlags, 3u);
        // Compares only the values the type has; for types 0 and 7 the loop does not run.
        for (u32 u = 0; u < Tevra_PFX_Volume::GetDataCount(rxCase.uType); ++u)
            EXPECT_EQ(xRead.m_afData[u], xVolume.m_afData[u]);
    }
}
