// Body parts: the body-part table and the death-animation file names, written and read back through their chunks,
// the look-ups, and chunks whose counts do not fit.

#include "AnimationTestSupport.h"

#include "Independent/Animation/Tevra_Hierarchy_BodyPart.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"
#include "tools/ContentWriter/Tevra_AnimationChunks.h"

#include <set>
#include <vector>

namespace AC = Tevra_AnimationChunks;
namespace HC = Tevra_HierarchyChunks;

namespace
{
// EntrySpec, SectionSpec and RecordSpec nest as plain vectors, so a test can state a whole table
// in one braced initialiser. No counts are written by hand: Table takes each count from the size
// of its vector.
struct EntrySpec
{
    s32 iKey;
    std::vector<u32> xValues;
};
struct SectionSpec
{
    s32 iID;
    std::vector<u32> xNames;
    std::vector<EntrySpec> xEntries;
};
struct RecordSpec
{
    std::vector<u32> xSkins;
    std::vector<SectionSpec> xSections;
};

// An empty list gives null and no allocation, so the count stored beside the pointer has to be
// read first. Otherwise the words are copied, and the caller owns the array.
u32* Words(const std::vector<u32>& xWords)
{
    u32* puWords = xWords.empty() ? nullptr : TEVRA_NEW_ARRAY(u32, static_cast<u32>(xWords.size()));
    for (std::size_t u = 0; u < xWords.size(); ++u)
        puWords[u] = xWords[u];
    return puWords;
}

// A table in the engine's records, built from its description and freed with the object.
class Table
{
public:
    // Fills the records from the outside in. Each count and its array come from the same vector,
    // so they agree whatever the test describes.
    explicit Table(const std::vector<RecordSpec>& xRecords) : m_iRecords(static_cast<s32>(xRecords.size()))
    {
        m_pxRecords = TEVRA_NEW_ARRAY(Tevra_Hierarchy_BodyPartRecord, static_cast<u32>(xRecords.size()));
        for (s32 i = 0; i < m_iRecords; ++i)
        {
            Tevra_Hierarchy_BodyPartRecord& rxRecord = m_pxRecords[i];
            rxRecord.m_iNumberOfSkinHashes = static_cast<s32>(xRecords[i].xSkins.size());
            rxRecord.m_puSkinHashes = Words(xRecords[i].xSkins);
            rxRecord.m_iNumberOfSections = static_cast<s32>(xRecords[i].xSections.size());
            rxRecord.m_pxSections =
                TEVRA_NEW_ARRAY(Tevra_Hierarchy_BodyPartSection, static_cast<u32>(xRecords[i].xSections.size()));
            for (s32 j = 0; j < rxRecord.m_iNumberOfSections; ++j)
            {
                const SectionSpec& rxSpec = xRecords[i].xSections[j];
                Tevra_Hierarchy_BodyPartSection& rxSection = rxRecord.m_pxSections[j];
                rxSection.m_iSectionID = rxSpec.iID;
                rxSection.m_iNumberOfNameHashes = static_cast<s32>(rxSpec.xNames.size());
                rxSection.m_puNameHashes = Words(rxSpec.xNames);
                rxSection.m_iNumberOfEntries = static_cast<s32>(rxSpec.xEntries.size());
                // Unlike the word lists, an empty entry list still goes through the array
                // allocation, with a size of 0; section 7 of the look-up test is such a case.
                rxSection.m_pxEntries =
                    TEVRA_NEW_ARRAY(Tevra_Hierarchy_BodyPartEntry, static_cast<u32>(rxSpec.xEntries.size()));
                for (s32 k = 0; k < rxSection.m_iNumberOfEntries; ++k)
                {
                    rxSection.m_pxEntries[k].m_iKey = rxSpec.xEntries[k].iKey;
                    rxSection.m_pxEntries[k].m_iNumberOfValues = static_cast<s32>(rxSpec.xEntries[k].xValues.size());
                    rxSection.m_pxEntries[k].m_puValues = Words(rxSpec.xEntries[k].xValues);
                }
            }
        }
    }
    ~Table() { TEVRA_DELETE_ARRAY(m_pxRecords); }
    // The destructor deletes m_pxRecords, so a copy would delete the same array a second time.
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Hands out the count and the bare pointer, not a copy of the records. The result must not be
    // used after this Table has gone.
    Tevra_Hierarchy_BodyPartTable Get() const { return {m_iRecords, m_pxRecords}; }

private:
    s32 m_iRecords;
    Tevra_Hierarchy_BodyPartRecord* m_pxRecords;
};

// The chunk's header as the loader would read it, and its body; the reader of the type gets them.
bool ReadChunk(const std::vector<u8>& xBytes, u32 uHeaderBytes,
               bool (*pfnProcess)(const Tevra_Chunk_Header&, const u8*, u32))
{
    Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xBytes.size()), static_cast<const void*>(xBytes.data()));
    Tevra_Chunk_Header xHeader;
    // The ID has to be read before the rest of the header, and both calls fill the same xHeader.
    // EXPECT is used because ASSERT can only stand in a function that returns void.
    EXPECT_TRUE(xStream.GetNewChunkID(xHeader) && xStream.GetNewChunkHeader(xHeader, uHeaderBytes));
    // The body starts where the header reading stopped, so the pointer is taken only now. The
    // result is kept until the stream has been closed.
    const bool bRead = pfnProcess(xHeader, xStream.GetCurrentPointer(), xHeader.GetBodyBytes());
    // The reader works on a bare pointer and cannot move the stream, so the body is stepped over
    // here before the chunk is ended.
    xStream.Skip(xHeader.GetBodyBytes());
    xStream.EndChunkRead(false);
    return bRead;
}

// Joins the tool's writer to the engine's reader. Only bytes pass between them, so a field that
// the two sides lay out differently shows up in the look-ups.
bool ReadBodyParts(const Table& rxTable)
{
    Tevra_ChunkWriter xWriter(false);
    AC::WriteBodyParts(xWriter, rxTable.Get());
    return ReadChunk(xWriter.GetData(), TEVRA_CHUNK_HBPT_HEADER_BYTES, &Tevra_Chunk_HierarchyBodyPart::Process);
}

using AnimationTestSupport::Hash;

class Tevra_Hierarchy_BodyPartTest : public AnimationTest
{
protected:
    void SetUp() override
    {
        // The shared fixture comes up before the body-part system and, in TearDown, goes down
        // after it.
        AnimationTest::SetUp();
        Tevra_Hierarchy_BodyPart_System::Initialise();
    }

    void TearDown() override
    {
        Tevra_Hierarchy_BodyPart_System::Shutdown();
        // The death-animation test points the data root at its own folder. The setting is global,
        // so it is taken back here, even when an ASSERT ends that test early.
        Tevra_PlatformPath::SetDataRoot(nullptr);
        AnimationTest::TearDown();
    }
};
} // namespace

TEST_F(Tevra_Hierarchy_BodyPartTest, TheTableReadsBackAndAnswersItsLookups)
{
    // The officer stands in both records, with section 4 in the first and section 9 in the second.
    // Key 1 of section 4 has three values and key 2 has none.
    const Table xTable(std::vector<RecordSpec>{{{Hash("soldier"), Hash("officer")},
                         {{4, {Hash("head"), Hash("neck")}, {{1, {Hash("a"), Hash("b"), Hash("c")}}, {2, {}}}},
                          {7, {Hash("leg")}, {}}}},
                        {{Hash("officer")}, {{9, {Hash("head")}, {}}}}});
    ASSERT_TRUE(ReadBodyParts(xTable));
    ASSERT_TRUE(Tevra_Hierarchy_BodyPart_System::HasTable());

    // A skin in two records answers from the first.
    EXPECT_EQ(Tevra_Hierarchy_BodyPart_System::GetSectionID(Hash("officer"), "Neck"), 4);
    // The leg belongs to the second section of the record, so the search has to go on past section
    // 4.
    EXPECT_EQ(Tevra_Hierarchy_BodyPart_System::GetSectionID(Hash("soldier"), "leg"), 7);
    // The first pair fails on the skin, the second on the section name of a known skin; both
    // answer -1.
    for (const auto& [pcSkin, pcSection] : {std::pair{"civilian", "head"}, {"soldier", "arm"}})
        EXPECT_EQ(Tevra_Hierarchy_BodyPart_System::GetSectionID(Hash(pcSkin), pcSection), -1);

    // An entry of three animations gives each of them in time; an empty entry and a missing key give 0.
    std::set<u32> xSeen;
    // With three equally likely values, the chance that 64 draws miss a given one is (2/3)^64,
    // about 5e-12, so the test does not fail by bad luck.
    for (s32 i = 0; i < 64; ++i)
        xSeen.insert(Tevra_Hierarchy_BodyPart_System::GetRandomAnimation(Hash("soldier"), "head", 1));
    // Comparing whole sets also catches a value that is not in the entry, such as a stray 0.
    EXPECT_EQ(xSeen, (std::set<u32>{Hash("a"), Hash("b"), Hash("c")}));
    EXPECT_EQ(Tevra_Hierarchy_BodyPart_System::GetRandomAnimation(Hash("soldier"), "head", 2), 0u);
    EXPECT_EQ(Tevra_Hierarchy_BodyPart_System::GetRandomAnimation(Hash("soldier"), "head", 3), 0u);

    // A second table replaces the first, after a report.
    const Table xOther(std::vector<RecordSpec>{{{Hash("civilian")}, {{5, {Hash("head")}, {}}}}});
    // Made only now, so that it holds the report of the second read.
    AssertCapture xAsserts;
    ASSERT_TRUE(ReadBodyParts(xOther));
    EXPECT_TRUE(xAsserts.HasMessage("Hierarchy body part data already exists"));
    EXPECT_EQ(Tevra_Hierarchy_BodyPart_System::GetSectionID(Hash("civilian"), "head"), 5);
    // The soldier was known to the first table only, so -1 shows that the tables are not merged.
    EXPECT_EQ(Tevra_Hierarchy_BodyPart_System::GetSectionID(Hash("soldier"), "head"), -1);
}

// Every count is checked against what is left of the chunk before storage is made for it.
TEST_F(Tevra_Hierarchy_BodyPartTest, CountsThatRunPastTheChunkRefuseIt)
{
    // One element of every kind, so each count in the chunk is 1 and the word positions below stay
    // fixed.
    const Table xTable(std::vector<RecordSpec>{{{Hash("soldier")}, {{4, {Hash("head")}, {{1, {Hash("a")}}}}}}});
    Tevra_ChunkWriter xWriter(false);
    AC::WriteBodyParts(xWriter, xTable.Get());
    const std::vector<u8> xGood = xWriter.GetData();
    // Words after the header: records, skins, sections, skin, ID, names, entries, name, key, values, value.
    for (u32 uWord : {0u, 1u, 2u, 5u, 6u, 9u})
    {
        // Starts from the good bytes each time, so just one count is wrong in each pass.
        std::vector<u8> xBytes = xGood;
        // Words are four bytes: the name count, word 5, starts 20 bytes after the header.
        const std::size_t uOffset = TEVRA_CHUNK_HBPT_HEADER_BYTES + 4 * uWord;
        // The bytes are stored lowest first, so 0x10 goes last. The count is also one that wraps:
        // times 16 it is 0 in 32 bits, which a check on a 32-bit product would let through.
        for (u32 u = 0; u < 4; ++u)
            xBytes[uOffset + u] = u == 3 ? 0x10 : 0x00; // 0x10000000
        InputRefusalCapture xAsserts;
        EXPECT_FALSE(ReadChunk(xBytes, TEVRA_CHUNK_HBPT_HEADER_BYTES, &Tevra_Chunk_HierarchyBodyPart::Process))
            << "word " << uWord;
        EXPECT_TRUE(xAsserts.HasMessage("does not fit in the chunk")) << "word " << uWord;
        // A refused chunk must not leave a partly filled table behind.
        EXPECT_FALSE(Tevra_Hierarchy_BodyPart_System::HasTable());
    }
    // The unchanged bytes load, so the refusals came from the altered word alone, and they did not
    // stop a later table from loading.
    ASSERT_TRUE(ReadChunk(xGood, TEVRA_CHUNK_HBPT_HEADER_BYTES, &Tevra_Chunk_HierarchyBodyPart::Process));
    EXPECT_EQ(Tevra_Hierarchy_BodyPart_System::GetSectionID(Hash("soldier"), "head"), 4);
}

TEST_F(Tevra_Hierarchy_BodyPartTest, DeathAnimationFilesAreOneByNameAndLoadOnlyFromTheDataFolder)
{
    // A file of the data folder holding an animation, named in two spellings, and names that leave the folder.
    const HC::Skin xSkin = HC::MakeChainSkin("chain", 2);
    Tevra_ChunkWriter xFile;
    HC::WriteAnimation(xFile, HC::MakeSwayAnimation("fall", xSkin, 2, 0.5f, 1.0f));
    xFile.WriteEndMarker();
    // The file is in lower case with a forward slash, while the chunk names it with a capital and
    // a backslash; loading has to bridge both.
    m_xFolder.WriteFile("Death/fall.tvx", xFile.GetData());
    Tevra_PlatformPath::SetDataRoot(m_xFolder.Path().c_str());

    Tevra_ChunkWriter xWriter(false);
    AC::WriteDeathAnimFileNames(xWriter, {"Death\\Fall.tvx", "death\\fall.ANM", "..\\outside.tvx", "/etc/x.tvx",
                                          "C:\\x.tvx", "Death\\..\\..\\up.tvx"});
    ASSERT_TRUE(ReadChunk(xWriter.GetData(), TEVRA_CHUNK_DAFN_HEADER_BYTES, &Tevra_Chunk_DeathAnimFileNames::Process));
    // Six names make five files: the first two differ only in case and extension and share index
    // 0. The outside names are kept at this stage and take indices 1 to 4.
    EXPECT_EQ(Tevra_Hierarchy_BodyPart_System::GetNumberOfDeathAnimFiles(), 5u);
    // A third extension still finds index 0, so the extension plays no part in the look-up.
    EXPECT_EQ(Tevra_Hierarchy_BodyPart_System::FindDeathAnimFile("DEATH\\fall.bin"), 0);

    AssertCapture xAsserts;
    Tevra_Hierarchy_BodyPart_System::LoadDeathAnimFiles();
    EXPECT_TRUE(Tevra_Hierarchy_System::FindAnimationByName("fall"));
    // Five files less the one that loads. The last name starts inside the folder but climbs two
    // levels from a depth of one, so it ends outside.
    EXPECT_EQ(xAsserts.Count(), 4u) << "each name outside the data folder is reported";
    EXPECT_TRUE(xAsserts.HasMessage("outside the data folder"));

    // Written back in index order; nothing is written for no names.
    Tevra_ChunkWriter xBack(false);
    std::vector<u8> xBuffer(Tevra_Chunk_DeathAnimFileNames::GetChunkBufferSize(nullptr, 0) + 256);
    Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xBuffer.size()), static_cast<void*>(xBuffer.data()));
    ASSERT_TRUE(Tevra_Chunk_DeathAnimFileNames::Write(xStream));
    // Cut to what was written, so the reader gets the chunk without the spare room.
    xBuffer.resize(static_cast<std::size_t>(xStream.Tell()));
    // Forgets the names, so the look-up below can only be answered from the chunk just written.
    Tevra_Hierarchy_BodyPart_System::Reset();
    ASSERT_TRUE(ReadChunk(xBuffer, TEVRA_CHUNK_DAFN_HEADER_BYTES, &Tevra_Chunk_DeathAnimFileNames::Process));
    EXPECT_EQ(Tevra_Hierarchy_BodyPart_System::FindDeathAnimFile("..\\outside.tvx"), 1);
    Tevra_Hierarchy_BodyPart_System::Reset();
    Tevra_Chunk_MemoryStream xEmpty(static_cast<u32>(xBuffer.size()), static_cast<void*>(xBuffer.data()));
    ASSERT_TRUE(Tevra_Chunk_DeathAnimFileNames::Write(xEmpty));
    // Having no names counts as success, yet the stream has not moved: not even a header is
    // written.
    EXPECT_EQ(xEmpty.Tell(), 0);
}
