// Animation templates: the antm chunk through the game's chunk hook, the entry that plays at a time, fidgets, the
// motion of movement templates, the data folder's templates file and the animation-sequence record.

#include "Game/Independent/Animation/GLYNT_AnimationTemplate_System.h"
#include "Game/Independent/ChunkSystem/GLYNT_Chunk_ProjectHandler.h"
#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_BitPacker.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/GLYNT_ContentChunks.h"
#include "tools/ContentWriter/Tevra_ContentDescription.h"
#include "tools/ContentWriter/Tevra_HierarchyChunks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace GC = GLYNT_ContentChunks;
namespace HC = Tevra_HierarchyChunks;
using Entry = GLYNT_AnimationTemplateEntry;
using System = GLYNT_AnimationTemplate_System;

namespace
{
using Tevra_Maths::HALF_PI;

// The meaning of fLoop depends on the flags. With FLAG_LOOP_IN_SECONDS it is a time, without it a
// number of passes, and FLAG_LOOP with 0 repeats without end: "B" at 2.0 lasts 1 s by passes but 2
// s by seconds.
GC::AnimTemplateEntry Step(const char* pcAnimation, u32 uFlags = 0, f32 fLoop = 0.0f)
{
    GC::AnimTemplateEntry xEntry;
    xEntry.xAnimation = pcAnimation;
    xEntry.uFlags = uFlags;
    xEntry.fLoopValue = fLoop;
    return xEntry;
}

// Loads three animations of known length before each test, so that the expected times can be
// worked out by hand. Tests reach templates by index in the order they were written, which is not
// the same thing as the template's ID.
class GLYNT_AnimationTemplateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_FileAccess::Initialise();
        Tevra_Timers::Initialise();
        Tevra_Animation_System::Initialise();
        // The engine's loaders pass chunks they do not know to this handler. Unless it is set
        // before LoadTemplates runs, no template chunk reaches the template system.
        Tevra_Chunk_Loaders::SetUnknownChunkHandler(&GLYNT_Chunk_ProcessProjectChunk);

        // "A" lasts 1 s, "B" 0.5 s; "walk" moves one unit along x turning a quarter about y in 1 s.
        const HC::Skin xSkin = HC::MakeChainSkin("chain", 1);
        Tevra_ChunkWriter xWriter;
        HC::WriteAnimation(xWriter, HC::MakeSwayAnimation("A", xSkin, 2, 0.1f, 1.0f));
        HC::WriteAnimation(xWriter, HC::MakeSwayAnimation("B", xSkin, 2, 0.1f, 0.5f));
        HC::Animation xWalk = HC::MakeSwayAnimation("walk", xSkin, 2, 0.1f, 1.0f);
        Tevra_Quat xQuarter;
        xQuarter.FromAxisAngle(HALF_PI, {0.0f, 1.0f, 0.0f});
        // Two keys, each a rotation, a position and a time: at rest at 0 s, then a quarter turn
        // and one unit along x at 1 s.
        xWalk.xMotionTrack = HC::Track{{{Tevra_Quat(), {0.0f, 0.0f, 0.0f}, 0.0f}, {xQuarter, {1.0f, 0.0f, 0.0f}, 1.0f}}};
        HC::WriteAnimation(xWriter, xWalk);
        // A fatal failure here makes gtest skip the test body, so no test runs without its
        // animations.
        ASSERT_TRUE(LoadFile(xWriter));
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse, with the templates going before the animation system. One test
        // points the data root at its own temporary folder, so the root is cleared here for the
        // tests that follow.
        System::Shutdown();
        Tevra_Chunk_Loaders::SetUnknownChunkHandler(nullptr);
        Tevra_Animation_System::Shutdown();
        Tevra_PlatformPath::SetDataRoot(nullptr);
        Tevra_Timers::Shutdown();
        Tevra_FileAccess::Shutdown();
    }

    // Finishes the writer with the end marker, so a writer can be loaded only once and takes no
    // chunks afterwards. The running number gives each load of a test its own file.
    bool LoadFile(Tevra_ChunkWriter& rxWriter)
    {
        rxWriter.WriteEndMarker();
        const std::string xPath = m_xFolder / ("file" + std::to_string(m_iFiles++) + ".tvx");
        EXPECT_TRUE(rxWriter.SaveToFile(xPath));
        return Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
    }

    // Each load replaces the templates of the one before, so indices start again at 0. The ASSERT
    // leaves only this helper when it fails; the calling test goes on.
    void LoadTemplates(const std::vector<GC::AnimTemplate>& xTemplates)
    {
        Tevra_ChunkWriter xWriter;
        GC::WriteAnimTemplates(xWriter, xTemplates);
        ASSERT_TRUE(LoadFile(xWriter));
    }

    // The animation of the entry playing at a time, "-" when the template has ended.
    static std::string At(u32 uTemplate, f32 fTime)
    {
        // The template is used without a null check, so uTemplate must be the index of one that
        // was really read.
        const Entry* pxEntry = System::GetTemplate(uTemplate)->GetEntryAtTime(fTime);
        if (!pxEntry)
            return "-";
        for (const char* pcName : {"A", "B", "walk"})
            if (Tevra_HashName(pcName) == pxEntry->m_uAnimationID)
                return pcName;
        // An entry is playing, but its animation is none of the fixture's: kept apart from "-" so
        // that a failure shows which of the two happened.
        return "?";
    }

    TempFolder m_xFolder;
    s32 m_iFiles = 0;
};
} // namespace

TEST_F(GLYNT_AnimationTemplateTest, EachEntryTakesItsTweenAndItsLength)
{
    LoadTemplates({{GLYNT_ATT_STATIC, {}, "hold", 0, {Step("A"), Step("B", Entry::FLAG_LOOP)}},
                   {GLYNT_ATT_STATIC, {}, "tween", 1, {Step("A", Entry::FLAG_TWEEN), Step("B", Entry::FLAG_LOOP)}},
                   {GLYNT_ATT_LOOPINGMOVEMENT, {}, "seconds", 2,
                    {Step("B", Entry::FLAG_LOOP | Entry::FLAG_LOOP_IN_SECONDS, 3.0f), Step("A")}},
                   {GLYNT_ATT_STATIC, {}, "passes", 3, {Step("B", Entry::FLAG_LOOP, 2.0f), Step("A")}}});
    ASSERT_EQ(System::GetNumberOfTemplates(), 4u);
    struct Case
    {
        u32 uTemplate;
        f32 fTime;
        const char* pcAnimation;
    };
    // Template 0 plays "A" for 1 s and then "B" for good. In template 1 the tween adds 0.2 s to
    // "A", so the change comes at 1.2 s. Template 2 loops "B" for 3 s and plays "A" for 1 s,
    // ending at 4 s. Template 3 plays "B" twice, 2 x 0.5 s, so "A" begins at 1 s.
    for (const Case& rxCase : {Case{0, 0.5f, "A"}, Case{0, 1.5f, "B"}, Case{0, 1000.0f, "B"}, Case{1, 1.19f, "A"},
                               Case{1, 1.21f, "B"}, Case{2, 2.9f, "B"}, Case{2, 3.1f, "A"}, Case{2, 4.1f, "-"},
                               Case{3, 0.9f, "B"}, Case{3, 1.1f, "A"}})
        EXPECT_EQ(At(rxCase.uTemplate, rxCase.fTime), rxCase.pcAnimation)
            << "template " << rxCase.uTemplate << " at " << rxCase.fTime;
    EXPECT_EQ(System::FindTemplateIndex(3), 3);

    // An animation the level lacks counts as no time, after a report; an ID that no template has gives -1.
    AssertCapture xAsserts;
    // Two captures, because the two reports take different routes: the missing animation comes
    // from loaded data and is an input refusal, while the unknown ID is an assert.
    InputRefusalCapture xRefusals;
    LoadTemplates({{GLYNT_ATT_STATIC, {}, "missing", 9, {Step("nowhere"), Step("A")}}});
    EXPECT_EQ(At(0, 0.5f), "A");
    EXPECT_TRUE(xRefusals.HasMessage("This should have been included in level export!"));
    EXPECT_EQ(System::FindTemplateIndex(3), -1);
    EXPECT_TRUE(xAsserts.HasMessage("Failed to find index for animation template"));
}

TEST_F(GLYNT_AnimationTemplateTest, FidgetsAreChosenByWeightAgainstTheStoredTotal)
{
    GC::AnimTemplateEntry xLight = Step("A");
    xLight.fFidgetWeight = 1.0f;
    GC::AnimTemplateEntry xHeavy = Step("B");
    xHeavy.fFidgetWeight = 3.0f;
    GC::AnimTemplate xFidgets{GLYNT_ATT_FIDGETS, {}, "fidgets", 0, {xLight, xHeavy}, 4.0f, 9.0f, 4.0f};
    // Same weights, but a stored total of 5 where they add up to 4. The total is taken from the
    // data and not summed again, so a draw can land beyond the last weight.
    GC::AnimTemplate xOverweight = xFidgets;
    xOverweight.fTotalWeighting = 5.0f;
    LoadTemplates({xFidgets, xOverweight});
    const GLYNT_AnimationTemplate* pxFidgets = System::GetTemplate(0);
    EXPECT_EQ(pxFidgets->m_fMinInterval, 4.0f);
    EXPECT_EQ(pxFidgets->m_fMaxInterval, 9.0f);
    // Draws of 0.5 and 1.5 of the total of 4; 4.5 of a stored total of 5 runs past the weights.
    EXPECT_EQ(pxFidgets->ChooseFidgetForDraw(0.5f / 4.0f)->m_uAnimationID, Tevra_HashName("A"));
    // The draw is a fraction of the stored total: 0.375 x 4 = 1.5, which is past the 1 of "A" and
    // within the next 3, those of "B".
    EXPECT_EQ(pxFidgets->ChooseFidgetForDraw(1.5f / 4.0f)->m_uAnimationID, Tevra_HashName("B"));
    // 0.9 x 5 = 4.5 lies past both weights; the last entry is the answer then, not null.
    EXPECT_EQ(System::GetTemplate(1)->ChooseFidgetForDraw(4.5f / 5.0f)->m_uAnimationID, Tevra_HashName("B"));
    EXPECT_NE(pxFidgets->ChooseFidget(), nullptr);
}

TEST_F(GLYNT_AnimationTemplateTest, AMovementTemplateAddsUpTheMotionOfItsEntries)
{
    LoadTemplates({{GLYNT_ATT_MOVEMENT, {}, "two steps", 0,
                    {Step("walk"), Step("walk", Entry::FLAG_TWEEN | Entry::FLAG_MARKER)}}});
    const GLYNT_AnimationTemplate* pxTemplate = System::GetTemplate(0);
    Tevra_Vector_3 xPosition;
    Tevra_Matrix xOrientation;
    // A time far past the end gives the motion of the whole template, so callers need not know its
    // length.
    pxTemplate->GetMotionTransform(1e30f, xPosition, xOrientation);
    // One unit along x, a quarter turn, then one unit along the turned x (which is -z).
    EXPECT_NEAR(xPosition.x, 1.0f, 1e-5f);
    EXPECT_NEAR(xPosition.z, -1.0f, 1e-5f);
    EXPECT_NEAR(xOrientation.Get(0, 0), -1.0f, 1e-5f) << "half a turn";
    // Halfway through the first entry the position is halfway along x, with z still 0: the turn
    // made within an entry does not bend that entry's own path, it only turns the entries after
    // it.
    pxTemplate->GetMotionTransform(0.5f, xPosition, xOrientation);
    EXPECT_NEAR(xPosition.x, 0.5f, 1e-5f);
    EXPECT_NEAR(xPosition.z, 0.0f, 1e-5f);

    // The second entry starts at 1 s and its tween lasts 0.2 s, so its marker counts from 1.2 s:
    // not yet at 1.1 s, reached at 1.3 s.
    EXPECT_FALSE(pxTemplate->IsMarkerReached(1.1f)) << "the second entry's tween has not run out";
    EXPECT_TRUE(pxTemplate->IsMarkerReached(1.3f));
}

// A template of an unknown type cannot be read past: the chunk ends there, keeping the templates before it.
TEST_F(GLYNT_AnimationTemplateTest, AnUnknownTemplateTypeEndsTheChunk)
{
    // One template has the unknown type as its own; the other is of a known type and carries the
    // unknown one in its second field. Both must stop the reading.
    GC::AnimTemplate xStray{7, {}, "stray", 1, {}};
    GC::AnimTemplate xStrayInside{GLYNT_ATT_STATIC, 9u, "stray inside", 1, {}};
    for (const GC::AnimTemplate& rxBad : {xStray, xStrayInside})
    {
        InputRefusalCapture xAsserts;
        LoadTemplates({{GLYNT_ATT_STATIC, {}, "first", 0, {Step("A")}}, rxBad,
                       {GLYNT_ATT_STATIC, {}, "third", 2, {Step("B")}}});
        // The first letter is left out so that the text matches with a capital or a small u.
        EXPECT_TRUE(xAsserts.HasMessage("nknown animation template type")) << rxBad.xName;
        // The count stays at the 3 the chunk announced although one template was read. The slots
        // from the bad one on are null, so code that walks the templates by count has to check
        // each for null.
        ASSERT_EQ(System::GetNumberOfTemplates(), 3u);
        EXPECT_EQ(At(0, 0.5f), "A");
        EXPECT_EQ(System::GetTemplate(1), nullptr);
        EXPECT_EQ(System::GetTemplate(2), nullptr);
    }

    // A count that the chunk cannot hold refuses it before anything is made.
    InputRefusalCapture xAsserts;
    Tevra_ChunkWriter xWriter;
    xWriter.BeginChunk(GLYNT_CHUNK_ANTM, 0);
    xWriter.WriteU32(100000000);
    xWriter.EndChunk();
    // Only the chunk is refused; the file still loads. The templates of the load before are gone
    // as well, hence the count of 0 below.
    ASSERT_TRUE(LoadFile(xWriter));
    EXPECT_TRUE(xAsserts.HasMessage("does not fit in the chunk"));
    EXPECT_EQ(System::GetNumberOfTemplates(), 0u);
}

// The data folder's templates, as the build writes them from content/, are read at game start.
TEST_F(GLYNT_AnimationTemplateTest, TheDataFoldersTemplatesLoadAtStart)
{
    // The variable must name the source tree; without it the test fails rather than being skipped.
    const char* pcSource = std::getenv("GLYNT_SOURCE_DIR");
    ASSERT_NE(pcSource, nullptr);
    std::ifstream xInput(std::string(pcSource) + "/content/Misc/AnimTemp.tvx.txt");
    ASSERT_TRUE(xInput);
    Tevra_ContentDescription xDescription;
    ASSERT_TRUE(xDescription.Build(std::string(std::istreambuf_iterator<char>(xInput), std::istreambuf_iterator<char>())))
        << xDescription.xError;
    m_xFolder.WriteFile("misc/animtemp.tvx", xDescription.xWriter.GetData());
    // Has to come before Initialise, which looks for the templates file under the data root.
    Tevra_PlatformPath::SetDataRoot(m_xFolder.Path().c_str());

    System::Initialise();
    ASSERT_EQ(System::GetNumberOfTemplates(), 4u);
    const GLYNT_AnimationTemplate* pxStand = System::GetTemplate(static_cast<u32>(System::FindTemplateIndex(0)));
    ASSERT_TRUE(pxStand);
    EXPECT_EQ(pxStand->m_eTemplateType, GLYNT_ATT_STATIC);
    // Entries name their fidgets by template ID, not by index: the standing template points to ID
    // 1, the fidget template looked up next.
    EXPECT_EQ(pxStand->GetFirstEntry()->m_uFidgetTemplateID, 1u);
    const GLYNT_AnimationTemplate* pxFidgets = System::GetTemplate(static_cast<u32>(System::FindTemplateIndex(1)));
    EXPECT_EQ(pxFidgets->m_eTemplateType, GLYNT_ATT_FIDGETS);
    EXPECT_EQ(pxFidgets->GetNumberOfEntries(), 2u);
    EXPECT_GT(pxFidgets->m_fTotalWeighting, 0.0f);
    // TearDown shuts the system down again, so Shutdown must bear being called twice.
    System::Shutdown();
    EXPECT_EQ(System::GetNumberOfTemplates(), 0u);
}

TEST(GLYNT_AnimationSequenceData, PacksInto103BitsWithNoTemplateAs255)
{
    GLYNT_AnimationSequenceData xData;
    xData.m_xStartPosition = {12.5f, -3.25f, 100.0f};
    xData.m_fStartYaw = 1.0f;
    xData.m_fStartTime = 1234.5678f;
    Tevra_BitPacker xPacker(16);
    ASSERT_TRUE(xData.Pack(xPacker));
    // 17 + 13 + 17 bits of position, 16 of yaw, 8 of template ID and 32 of start time make 103.
    EXPECT_EQ(xPacker.GetBitsPacked(), GLYNT_AnimationSequenceData::PACKED_BITS);
    const u8* pucBytes = nullptr;
    u32 uBytes = 0;
    ASSERT_TRUE(xPacker.GetPackedData(&pucBytes, &uBytes));
    // The template ID sits after 17 + 13 + 17 + 16 bits: byte 7, bits 7..0 of the stream's 64..71.
    EXPECT_EQ(pucBytes[7] & 0x01, 0x01);
    // With 63 bits before it and the highest bit first, the ID takes the lowest bit of byte 7 and
    // the upper seven of byte 8; 255 sets all eight. The last bit of byte 8 already belongs to the
    // start time, so the mask leaves it out.
    EXPECT_EQ(pucBytes[8] & 0xFE, 0xFE);

    GLYNT_AnimationSequenceData xBack;
    // A value other than the expected one, so that NO_TEMPLATE can only have come from the stream.
    xBack.m_uAnimTemplateSequenceID = 3;
    Tevra_BitUnpacker xUnpacker(pucBytes, uBytes);
    ASSERT_TRUE(xBack.Unpack(xUnpacker));
    EXPECT_EQ(xBack.m_uAnimTemplateSequenceID, GLYNT_AnimationSequenceData::NO_TEMPLATE);
    EXPECT_EQ(xBack.m_xStartPosition, xData.m_xStartPosition) << "positions on the 1/128 grid come back exactly";
    // The yaw is rounded to 16 bits and needs a tolerance; the start time travels as a whole
    // 32-bit float and comes back exactly.
    EXPECT_NEAR(xBack.m_fStartYaw, 1.0f, 1e-4f);
    EXPECT_EQ(xBack.m_fStartTime, xData.m_fStartTime);

    // An ID of 254 fits; one that 8 bits cannot carry is sent as none, after a report.
    for (u32 uID : {254u, 300u})
    {
        xData.m_uAnimTemplateSequenceID = uID;
        Tevra_BitPacker xOther(16);
        AssertCapture xAsserts;
        // 255 is kept for "no template", so 254 is the highest ID that can be sent. For 300 Pack
        // returns false but still writes a whole record, with 255 in it; cutting 300 to 8 bits
        // would give 44, the ID of some other template.
        EXPECT_EQ(xData.Pack(xOther), uID < 255);
        EXPECT_EQ(xAsserts.Count(), uID < 255 ? 0u : 1u);
        ASSERT_TRUE(xOther.GetPackedData(&pucBytes, &uBytes));
        Tevra_BitUnpacker xOtherUnpacker(pucBytes, uBytes);
        ASSERT_TRUE(xBack.Unpack(xOtherUnpacker));
        EXPECT_EQ(xBack.m_uAnimTemplateSequenceID, uID < 255 ? uID : GLYNT_AnimationSequenceData::NO_TEMPLATE);
    }

    // Too few bits: nothing is read.
    Tevra_BitUnpacker xShort(pucBytes, 12);
    // A known value to show that a refused Unpack leaves the record as it was, not half filled.
    xBack.m_fStartTime = 5.0f;
    EXPECT_FALSE(xBack.Unpack(xShort));
    EXPECT_EQ(xBack.m_fStartTime, 5.0f);
}
