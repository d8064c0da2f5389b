// Vegetation templates and instances: the BOTT and BOTI chunks written by the content writer in each version and
// loaded through the chunk loader, the template list's lookups and editing operations.

#include "Independent/Botanicals/Tevra_Botanicals_Instance.h"
#include "Independent/Botanicals/Tevra_Botanicals_ShapeManager.h"
#include "Independent/Botanicals/Tevra_Botanicals_Template.h"
#include "Independent/Botanicals/Tevra_Chunk_Botanicals.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_BotanicalsContent.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using Tevra_BotanicalsContent::Instance;
using Tevra_BotanicalsContent::Template;

// Runs vegetation content through a full round trip: a test writes chunks with the content writer,
// saves them to a file, loads that file through the chunk loader and checks what the managers then
// hold. The template, instance and shape managers are reached through static calls, so what one
// load leaves is still there for the next load in the same test. The editing and shape tests skip
// the files and call the managers directly. SetUp has to register the chunk readers before Load
// can bring anything in.
class BotanicalsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_FileAccess::Initialise();
        Tevra_Botanicals_ShapeManager::Initialise();
        Tevra_Chunk_Botanicals::RegisterChunkReaders();
    }
    void TearDown() override
    {
        // The template manager goes down before the file access, the reverse of the order in
        // SetUp.
        Tevra_Botanicals_TemplateManager::Shutdown();
        Tevra_FileAccess::Shutdown();
    }
    // Loads a file of the chunks the function writes.
    bool Load(const std::function<void(Tevra_ChunkWriter&)>& fnWrite)
    {
        Tevra_ChunkWriter xFile;
        fnWrite(xFile);
        // The end marker is added here, so the functions passed in write chunks only.
        xFile.WriteEndMarker();
        // The counter gives each load in a test its own file, botanicals0.pc, then botanicals1.pc,
        // so a later load never overwrites or reopens an earlier one.
        const std::string xPath = m_xFolder / ("botanicals" + std::to_string(m_uFiles++) + ".pc");
        // A failed save returns false without trying the load, so a true result means that both
        // steps worked.
        return xFile.SaveToFile(xPath) && Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
    }

    TempFolder m_xFolder;
    // GoogleTest builds a new fixture for each test, so the numbering starts at 0 again every
    // time.
    u32 m_uFiles = 0;
};

// Only the key and the name are set; the other fields keep the writer's defaults, and a test that
// checks them sets them itself.
Template MakeTemplate(u32 uKey, const char* pcName)
{
    Template xTemplate;
    xTemplate.uKey = uKey;
    xTemplate.xName = pcName;
    return xTemplate;
}

// The x position doubles as a label: the tests tell loaded instances apart by it.
Instance MakeInstance(u32 uKey, f32 fX)
{
    Instance xInstance;
    xInstance.uTemplateKey = uKey;
    xInstance.afPosition[0] = fX;
    return xInstance;
}

// Copies the instances from front to back, so a test can check the list's order by index. An empty
// list gives an empty vector.
std::vector<Tevra_Botanicals_Instance> LoadedInstances()
{
    std::vector<Tevra_Botanicals_Instance> xInstances;
    for (auto* pxElement = Tevra_Botanicals_InstanceManager::GetInstanceList().GetFront(); pxElement;
         pxElement = pxElement->GetNext())
        xInstances.push_back(*pxElement->GetValue());
    return xInstances;
}
} // namespace

TEST_F(BotanicalsTest, TemplatesReadEveryFieldInEachVersion)
{
    struct Case
    {
        s32 iVersion;
        // The options expected after the load, not the values written.
        bool abOptions[4];
    };
    // Options 0..3 written as 2, 0, 7, 1: version 1 keeps them as bytes (2 reads true), 2 and 3 are stored only
    // from version 3.
    for (const Case& rxCase : {Case{1, {true, false, false, false}}, Case{2, {true, false, false, false}},
                               Case{3, {true, false, true, true}}})
    {
        SCOPED_TRACE(rxCase.iVersion);
        Template xTemplate = MakeTemplate(40, "fern");
        xTemplate.xText1 = "one";
        xTemplate.xText2 = "two";
        xTemplate.uKind = 2;
        xTemplate.uShapeId = 0xBEEF;
        xTemplate.auOptions[0] = 2;
        xTemplate.auOptions[1] = 0;
        xTemplate.auOptions[2] = 7;
        xTemplate.auOptions[3] = 1;
        // Placement values 10 to 15 are all different, so a swapped or skipped field shows up.
        for (u32 u = 0; u < 6; ++u)
            xTemplate.afPlacement[u] = 10.0f + static_cast<f32>(u);
        ASSERT_TRUE(Load([&](Tevra_ChunkWriter& rxFile) {
            // The checked template comes second, so a wrong record length in "bush" would also
            // spoil the reading of "fern". The 77 is the next key stored with the list, unrelated
            // to the keys 3 and 40 in use.
            Tevra_BotanicalsContent::WriteTemplates(rxFile, {MakeTemplate(3, "bush"), xTemplate}, rxCase.iVersion, 77);
        }));
        // Still 2 on the second and third pass: loading templates replaces the earlier list
        // instead of adding to it.
        ASSERT_EQ(Tevra_Botanicals_TemplateManager::GetTemplateCount(), 2);
        EXPECT_EQ(Tevra_Botanicals_TemplateManager::GetNextKey(), 77);
        const Tevra_Botanicals_Template* pxTemplate = Tevra_Botanicals_TemplateManager::GetTemplate(1);
        ASSERT_NE(pxTemplate, nullptr);
        EXPECT_STREQ(pxTemplate->m_xName.GetText(), "fern");
        EXPECT_STREQ(pxTemplate->m_xText1.GetText(), "one");
        EXPECT_STREQ(pxTemplate->m_xText2.GetText(), "two");
        EXPECT_EQ(pxTemplate->m_uKind, 2u);
        EXPECT_EQ(pxTemplate->m_uKey, 40u);
        EXPECT_EQ(pxTemplate->m_uShapeId, 0xBEEFu);
        // In version 2, for example, option 0 written as 2 reads true, while option 2 written as 7
        // reads false because that version does not store it.
        for (u32 u = 0; u < 4; ++u)
            EXPECT_EQ(pxTemplate->m_abOption[u], rxCase.abOptions[u]) << u;
        for (u32 u = 0; u < 6; ++u)
            EXPECT_EQ(pxTemplate->m_afPlacement[u], 10.0f + static_cast<f32>(u)) << u;
        EXPECT_STREQ(Tevra_Botanicals_TemplateManager::GetTemplateName(0), "bush");
    }
}

TEST_F(BotanicalsTest, InstancesLoadInFileOrderDroppingUnknownKeysAndUnloadedOnes)
{
    struct Case
    {
        s32 iVersion;
        // The module is stored from version 4; earlier versions give -1 although 6 was set on
        // every record.
        s32 iModule; // of every instance loaded
        std::vector<f32> xLoaded;
    };
    // Flags are stored from version 3: before that the not-loaded record loads too.
    for (const Case& rxCase : {Case{2, -1, {1.0f, 3.0f, 4.0f}}, Case{3, -1, {1.0f, 4.0f}}, Case{4, 6, {1.0f, 4.0f}}})
    {
        SCOPED_TRACE(rxCase.iVersion);
        // The records are labelled 1 to 4. Key 99 has no template, so record 2 is dropped in every
        // version. Record 3 gets the not-loaded flag below, so version 2 yields 1, 3, 4 and
        // versions 3 and 4 yield 1, 4.
        std::vector<Instance> xInstances = {MakeInstance(5, 1.0f), MakeInstance(99, 2.0f), MakeInstance(5, 3.0f),
                                            MakeInstance(8, 4.0f)};
        xInstances[2].uFlags = Tevra_Botanicals_Instance::FLAG_NOT_LOADED;
        for (Instance& rxInstance : xInstances)
        {
            rxInstance.iModule = 6;
            rxInstance.fScale = 2.5f;
            rxInstance.afRotation[1] = 0.5f;
        }
        ASSERT_TRUE(Load([&](Tevra_ChunkWriter& rxFile) {
            // Key 8 is written before key 5, so a template's index follows its place in the file
            // and not the order of the keys.
            Tevra_BotanicalsContent::WriteTemplates(rxFile, {MakeTemplate(8, "tree"), MakeTemplate(5, "bush")});
            Tevra_BotanicalsContent::WriteInstances(rxFile, xInstances, rxCase.iVersion);
        }));
        const std::vector<Tevra_Botanicals_Instance> xLoaded = LoadedInstances();
        // The sizes must match before the loop, which indexes both lists with the same counter.
        ASSERT_EQ(xLoaded.size(), rxCase.xLoaded.size());
        for (std::size_t u = 0; u < xLoaded.size(); ++u)
        {
            EXPECT_EQ(xLoaded[u].m_xPos.x, rxCase.xLoaded[u]);
            EXPECT_EQ(xLoaded[u].m_iModuleIndex, rxCase.iModule);
            // Key 8 resolves to index 0 and key 5 to index 1, as the templates were written.
            EXPECT_EQ(xLoaded[u].m_iTemplateIndex, xLoaded[u].m_uTemplateKey == 8 ? 0 : 1);
            EXPECT_EQ(xLoaded[u].m_fScale, 2.5f);
            // The second of the flat rotation values lies off the diagonal, so a transposed matrix
            // would fail here.
            EXPECT_EQ(xLoaded[u].m_xRotation.Get(0, 1), 0.5f);
            // Loading alone creates no shape instance.
            EXPECT_EQ(xLoaded[u].m_pxShapeInstance, nullptr);
        }
    }
}

TEST_F(BotanicalsTest, BadChunksAreRefusedAndTheLevelLoadsOn)
{
    struct Case
    {
        const char* pcName;
        std::function<void(Tevra_ChunkWriter&)> fnWrite;
        // Part of the refusal message; each kind of bad chunk has its own, which shows that the
        // intended check caught it.
        const char* pcReport;
    };
    const std::vector<Template> xTemplates = {MakeTemplate(1, "new")};
    const std::vector<Instance> xInstances = {MakeInstance(1, 9.0f), MakeInstance(1, 9.0f)};
    const std::vector<Case> xCases = {
        {"templates counted past the chunk",
         [&](Tevra_ChunkWriter& rxFile) { Tevra_BotanicalsContent::WriteTemplates(rxFile, xTemplates, 3, 0, 1000); },
         "does not fit"},
        {"a template cut short",
         [&](Tevra_ChunkWriter& rxFile) {
             // Long texts: the count fits the chunk's size, the third record is not there.
             Template xLong = MakeTemplate(1, "a");
             xLong.xText1 = std::string(100, 'x');
             // Two records are written but three are claimed. The two complete ones must not be
             // kept either: the checks below still expect the single "old" template.
             Tevra_BotanicalsContent::WriteTemplates(rxFile, {xLong, xLong}, 3, 0, 3);
         },
         "run past"},
        {"templates of version 0",
         [&](Tevra_ChunkWriter& rxFile) { Tevra_BotanicalsContent::WriteTemplates(rxFile, xTemplates, 0); },
         "Unknown version"},
        {"instances counted past the chunk",
         [&](Tevra_ChunkWriter& rxFile) { Tevra_BotanicalsContent::WriteInstances(rxFile, xInstances, 4, 3); },
         "does not fit"},
        {"instances of version 5",
         [&](Tevra_ChunkWriter& rxFile) { Tevra_BotanicalsContent::WriteInstances(rxFile, xInstances, 5); },
         "Unhandled version"},
        {"a definition chunk",
         [&](Tevra_ChunkWriter& rxFile) {
             rxFile.BeginChunk(Tevra_MakeChunkID("BOTD"), 1);
             rxFile.WriteU32(0);
             rxFile.EndChunk();
         },
         "tools-only"},
    };
    // Each case first loads a good file, then one with the bad chunk. The second load must succeed
    // too, since a refused chunk does not fail the file around it.
    for (const Case& rxCase : xCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        ASSERT_TRUE(Load([&](Tevra_ChunkWriter& rxFile) {
            Tevra_BotanicalsContent::WriteTemplates(rxFile, {MakeTemplate(4, "old")});
            Tevra_BotanicalsContent::WriteInstances(rxFile, {MakeInstance(4, 1.0f)});
        }));
        // Both captures start after the good load, so they hold only what the bad file causes.
        InputRefusalCapture xRefusals;
        AssertCapture xAsserts;
        // The bad chunk sits between two good ones: the one after it still arrives.
        ASSERT_TRUE(Load([&](Tevra_ChunkWriter& rxFile) {
            rxCase.fnWrite(rxFile);
            rxFile.BeginChunk(Tevra_MakeChunkID("PADD"), 0);
            rxFile.EndChunk();
        }));
        EXPECT_TRUE(xRefusals.HasMessage(rxCase.pcReport)) << xRefusals.Last();
        // Bad content is reported as an input refusal and must not raise an assert.
        EXPECT_EQ(xAsserts.Count(), 0u);
        // What was loaded before stays whole.
        ASSERT_EQ(Tevra_Botanicals_TemplateManager::GetTemplateCount(), 1);
        EXPECT_STREQ(Tevra_Botanicals_TemplateManager::GetTemplateName(0), "old");
        const std::vector<Tevra_Botanicals_Instance> xLoaded = LoadedInstances();
        ASSERT_EQ(xLoaded.size(), 1u);
        EXPECT_EQ(xLoaded[0].m_xPos.x, 1.0f);
    }
}

// Version 4 is one past the newest template layout. Unlike version 0, it is reported but still
// loaded. Option 3 is stored only from version 3, so its coming back true shows that the newest
// layout was used.
TEST_F(BotanicalsTest, AFutureTemplateVersionIsReportedAndReadAsTheCurrentOne)
{
    InputRefusalCapture xRefusals;
    Template xTemplate = MakeTemplate(2, "later");
    xTemplate.auOptions[3] = 1;
    ASSERT_TRUE(
        Load([&](Tevra_ChunkWriter& rxFile) { Tevra_BotanicalsContent::WriteTemplates(rxFile, {xTemplate}, 4); }));
    EXPECT_TRUE(xRefusals.HasMessage("Unexpected version of botanical templates (4)"));
    ASSERT_EQ(Tevra_Botanicals_TemplateManager::GetTemplateCount(), 1);
    EXPECT_TRUE(Tevra_Botanicals_TemplateManager::GetTemplate(0)->m_abOption[3]);
}

TEST_F(BotanicalsTest, FindTemplateAnswersTheLowestIndexOfAKey)
{
    ASSERT_TRUE(Load([&](Tevra_ChunkWriter& rxFile) {
        // Both keys occur twice: 7 at indices 0 and 3, 3 at indices 1 and 2. A search must give 0
        // and 1, and -1 for the absent key 5.
        Tevra_BotanicalsContent::WriteTemplates(
            rxFile, {MakeTemplate(7, "a"), MakeTemplate(3, "b"), MakeTemplate(3, "c"), MakeTemplate(7, "d")});
        Tevra_BotanicalsContent::WriteInstances(rxFile, {MakeInstance(3, 0.0f)});
    }));
    EXPECT_EQ(Tevra_Botanicals_TemplateManager::FindTemplate(3), 1);
    EXPECT_EQ(Tevra_Botanicals_TemplateManager::FindTemplate(7), 0);
    EXPECT_EQ(Tevra_Botanicals_TemplateManager::FindTemplate(5), -1);
    ASSERT_EQ(LoadedInstances().size(), 1u);
    // An instance with a duplicated key is bound to the same lowest index that FindTemplate gives.
    EXPECT_EQ(LoadedInstances()[0].m_iTemplateIndex, 1);
    Tevra_Botanicals_TemplateManager::DestroyTemplates();
    // Key 3 was found before the templates were destroyed, so this shows that no old answer
    // survives them.
    EXPECT_EQ(Tevra_Botanicals_TemplateManager::FindTemplate(3), -1);
}

TEST_F(BotanicalsTest, EditingAddsDeletesAndTogglesByCheckedIndex)
{
    // The three templates added next take keys 20, 21 and 22 and leave 23 as the next key.
    Tevra_Botanicals_TemplateManager::SetNextKey(20);
    // The argument becomes the template's kind; the return value is its index in the list.
    EXPECT_EQ(Tevra_Botanicals_TemplateManager::AddTemplate(1), 0);
    EXPECT_EQ(Tevra_Botanicals_TemplateManager::AddTemplate(2), 1);
    EXPECT_EQ(Tevra_Botanicals_TemplateManager::AddTemplate(3), 2);
    const Tevra_Botanicals_Template* pxAdded = Tevra_Botanicals_TemplateManager::GetTemplate(1);
    ASSERT_NE(pxAdded, nullptr);
    EXPECT_STREQ(pxAdded->m_xName.GetText(), "unnamed");
    EXPECT_EQ(pxAdded->m_uKey, 21u);
    EXPECT_EQ(pxAdded->m_uKind, 2u);
    EXPECT_TRUE(pxAdded->m_abOption[0]);
    const f32 afDefaults[6] = {0.0f, 0.0f, 0.0f, 360.0f, 1.0f, 1.0f};
    for (u32 u = 0; u < 6; ++u)
        EXPECT_EQ(pxAdded->m_afPlacement[u], afDefaults[u]) << u;
    EXPECT_EQ(Tevra_Botanicals_TemplateManager::GetNextKey(), 23);

    // Option 0 starts out true, so one toggle turns it off for the template with key 22.
    Tevra_Botanicals_TemplateManager::ToggleOption0(2);
    EXPECT_FALSE(Tevra_Botanicals_TemplateManager::GetOption0(2));
    // Deleting index 0 moves the others down: key 21 goes to index 0 and key 22 to index 1, taking
    // its switched-off option along. Indices held from before a delete no longer fit.
    Tevra_Botanicals_TemplateManager::DeleteTemplate(0);
    ASSERT_EQ(Tevra_Botanicals_TemplateManager::GetTemplateCount(), 2);
    EXPECT_EQ(Tevra_Botanicals_TemplateManager::GetTemplate(0)->m_uKey, 21u);
    EXPECT_EQ(Tevra_Botanicals_TemplateManager::GetTemplate(1)->m_uKey, 22u);
    EXPECT_FALSE(Tevra_Botanicals_TemplateManager::GetOption0(1));

    // Indices outside the list are reported and change nothing.
    for (s32 iIndex : {-1, 2, 1000})
    {
        AssertCapture xAsserts;
        Tevra_Botanicals_TemplateManager::ToggleOption0(iIndex);
        EXPECT_FALSE(Tevra_Botanicals_TemplateManager::GetOption0(iIndex));
        EXPECT_EQ(Tevra_Botanicals_TemplateManager::GetTemplate(iIndex), nullptr);
        EXPECT_STREQ(Tevra_Botanicals_TemplateManager::GetTemplateName(iIndex), "<invalid!>");
        Tevra_Botanicals_TemplateManager::DeleteTemplate(iIndex);
        EXPECT_GT(xAsserts.Count(), 0u);
        EXPECT_EQ(Tevra_Botanicals_TemplateManager::GetTemplateCount(), 2);
    }
    // Still on after the toggles with bad indices, so none of them reached a real template.
    EXPECT_TRUE(Tevra_Botanicals_TemplateManager::GetOption0(0));

    Tevra_Botanicals_TemplateManager::DeleteTemplate(1);
    Tevra_Botanicals_TemplateManager::DeleteTemplate(0);
    EXPECT_EQ(Tevra_Botanicals_TemplateManager::GetTemplateCount(), 0);
}

// The shape list keeps duplicate keys as separate entries. FindShape returns a pointer to the
// stored key, and RemoveShape takes that pointer, so removing one 5 leaves the other: three
// entries become two.
TEST_F(BotanicalsTest, ShapeKeysAreFoundAndRemovedByTheirStoredPointer)
{
    Tevra_Botanicals_ShapeManager::AddShape(5);
    Tevra_Botanicals_ShapeManager::AddShape(9);
    Tevra_Botanicals_ShapeManager::AddShape(5);
    u32* puFirst = Tevra_Botanicals_ShapeManager::FindShape(5);
    ASSERT_NE(puFirst, nullptr);
    EXPECT_EQ(Tevra_Botanicals_ShapeManager::FindShape(6), nullptr);
    Tevra_Botanicals_ShapeManager::RemoveShape(puFirst);
    EXPECT_EQ(Tevra_Botanicals_ShapeManager::GetShapeCount(), 2u);
    u32* puSecond = Tevra_Botanicals_ShapeManager::FindShape(5);
    ASSERT_NE(puSecond, nullptr);
    // The removed entry's pointer is only compared, not read. The remaining 5 must have its own
    // address, so it was not moved into the removed entry's place.
    EXPECT_NE(puSecond, puFirst);
    // A level reset takes the keys with the templates and instances.
    Tevra_Botanicals_TemplateManager::Reset();
    EXPECT_EQ(Tevra_Botanicals_ShapeManager::GetShapeCount(), 0u);
}
