// Animation tables: pages from ATBL chunks (plain and slave pages, the game's weapon states) and whole tables from
// ATEX chunks, looked up by weapon, primary and secondary state.

#include "AnimationTestSupport.h"

#include "Independent/Animation/Tevra_AnimTable.h"
#include "Independent/Animation/Tevra_Project_AnimTable.h"
#include "tools/ContentWriter/Tevra_AnimationChunks.h"

#include <string>
#include <vector>

namespace AC = Tevra_AnimationChunks;

namespace
{
// The game's states for these tests: "rifle" fills page 2, "knife" page 16, "last" page 18, "beyond" page 19.
s32 ConvertState(u32 uStateHash)
{
    for (const auto& [pcName, iPage] : {std::pair{"rifle", 2}, {"knife", 16}, {"last", 18}, {"beyond", 19}})
        if (Tevra_HashName(pcName) == uStateHash)
            return iPage;
    return -1;
}

using AnimationTestSupport::Hash;

class Tevra_AnimTableTest : public AnimationTest
{
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        Tevra_Project_AnimTable::SetHooks({&ConvertState});
    }

    void TearDown() override
    {
        Tevra_Project_AnimTable::SetHooks({});
        AnimationTest::TearDown();
    }

    // One chunk in a file of its own; the loader's answer is not the chunk's (a refused chunk is skipped).
    void LoadPage(const AC::AnimTablePage& rxPage)
    {
        Tevra_ChunkWriter xWriter;
        AC::WriteAnimTablePage(xWriter, rxPage);
        ASSERT_TRUE(Load(xWriter));
    }

    void LoadTable(const AC::ExportedAnimTable& rxTable)
    {
        Tevra_ChunkWriter xWriter;
        AC::WriteExportedAnimTable(xWriter, rxTable);
        ASSERT_TRUE(Load(xWriter));
    }

    static AC::AnimTablePage Page(const char* pcTable, const char* pcState, std::vector<std::string> xEntries,
                                  u32 uPrimary = 2, u32 uSecondary = 2)
    {
        return {pcTable, uPrimary, uSecondary, std::nullopt, pcState, std::move(xEntries)};
    }
};
} // namespace

TEST_F(Tevra_AnimTableTest, ASlavePageStartsAsItsMastersPageAndZeroEntriesKeepIt)
{
    LoadPage(Page("master", "rifle", {"aim", "walk", "run", "crouch"}));
    AC::AnimTablePage xSlave = Page("slave", "rifle", {"0", "stroll", "0", "0", "0", "0"}, 3, 2);
    xSlave.xMaster = "master";
    LoadPage(xSlave);

    const Tevra_AnimTable* pxSlave = Tevra_AnimTable_System::FindAnimTable(Hash("slave"));
    ASSERT_TRUE(pxSlave);
    EXPECT_EQ(pxSlave->GetNumberOfPages(), 3u) << "the rifle is page 2";
    EXPECT_EQ(pxSlave->GetAnimation(2, 0, 0), Hash("aim"));
    EXPECT_EQ(pxSlave->GetAnimation(2, 0, 1), Hash("stroll"));
    EXPECT_EQ(pxSlave->GetAnimation(2, 1, 0), Hash("run"));
    EXPECT_EQ(pxSlave->GetAnimation(2, 1, 1), Hash("crouch"));

    // A slave smaller than its master, and one whose master is not loaded yet.
    InputRefusalCapture xRefusals;
    AC::AnimTablePage xSmall = Page("small", "rifle", {"0"}, 1, 1);
    xSmall.xMaster = "master";
    LoadPage(xSmall);
    EXPECT_TRUE(xRefusals.HasMessage("is smaller than master table"));
    EXPECT_FALSE(Tevra_AnimTable_System::FindAnimTable(Hash("small"))->HasPage(2));
    AC::AnimTablePage xOrphan = Page("orphan", "rifle", {"a", "0", "c", "d"});
    xOrphan.xMaster = "missing";
    LoadPage(xOrphan);
    EXPECT_TRUE(xRefusals.HasMessage("has missing master table. They must be loaded before slaves."));
    const Tevra_AnimTable* pxOrphan = Tevra_AnimTable_System::FindAnimTable(Hash("orphan"));
    EXPECT_EQ(pxOrphan->GetAnimation(2, 0, 0), Hash("a"));
    EXPECT_EQ(pxOrphan->GetAnimation(2, 0, 1), 0u);
}

TEST_F(Tevra_AnimTableTest, APageIsFilledOnceAndLookupsOutsideTheTableGiveNA)
{
    LoadPage(Page("human", "knife", {"0", "stab", "0", "0"}));
    // Entry (0, 0) is still 0: the page may be loaded again.
    LoadPage(Page("human", "knife", {"slash", "0", "0", "0"}));
    const Tevra_AnimTable* pxTable = Tevra_AnimTable_System::FindAnimTable(Hash("human"));
    EXPECT_EQ(pxTable->GetAnimation(16, 0, 0), Hash("slash"));
    EXPECT_EQ(pxTable->GetAnimation(16, 0, 1), Hash("stab"));
    {
        InputRefusalCapture xRefusals;
        LoadPage(Page("human", "knife", {"other", "0", "0", "0"}));
        EXPECT_TRUE(xRefusals.HasMessage("already contains data for this weapon state."));
        EXPECT_EQ(pxTable->GetAnimation(16, 0, 0), Hash("slash"));
    }

    // A weapon state at the page count, a page below it that was never written, a state out of range.
    struct Lookup
    {
        u32 uWeapon, uPrimary, uSecondary;
        const char* pcMessage;
    };
    for (const Lookup& rxLookup : {Lookup{17, 0, 0, "Invalid WeaponState"}, Lookup{3, 0, 0, "Invalid WeaponState"},
                                   Lookup{16, 2, 0, "Invalid PrimaryState"}, Lookup{16, 0, 2, "Invalid SecondaryState"}})
    {
        InputRefusalCapture xRefusals;
        EXPECT_EQ(pxTable->GetAnimation(rxLookup.uWeapon, rxLookup.uPrimary, rxLookup.uSecondary), Hash("NA"));
        EXPECT_TRUE(xRefusals.HasMessage(rxLookup.pcMessage)) << rxLookup.uWeapon;
    }
}

TEST_F(Tevra_AnimTableTest, WeaponStatesFillPagesUpTo18AndNoFurther)
{
    Tevra_AnimTable* pxTable = Tevra_AnimTable_System::AddAnimTable(Hash("t"), 1, 1);
    ASSERT_TRUE(pxTable);
    EXPECT_EQ(Tevra_AnimTable_System::AddAnimTable(Hash("t"), 1, 1), nullptr);
    EXPECT_TRUE(pxTable->SetAnimation(Hash("a"), 18, 0, 0));
    EXPECT_EQ(pxTable->GetNumberOfPages(), 19u);
    InputRefusalCapture xRefusals;
    EXPECT_FALSE(pxTable->SetAnimation(Hash("a"), 19, 0, 0));
    EXPECT_TRUE(xRefusals.HasMessage("Too many pages in this anim table"));
    EXPECT_FALSE(pxTable->SetAnimation(Hash("a"), 0, 1, 0));
    EXPECT_TRUE(xRefusals.HasMessage("ERROR - Invalid PrimaryState Requested"));

    // Through a chunk: a state the game lacks is page 0, one past the pages is refused.
    LoadPage(Page("chunked", "unknown", {"x"}, 1, 1));
    EXPECT_TRUE(xRefusals.HasMessage("Failed to convert anim state. Returning zero"));
    EXPECT_EQ(Tevra_AnimTable_System::FindAnimTable(Hash("chunked"))->GetAnimation(0, 0, 0), Hash("x"));
    LoadPage(Page("chunked", "beyond", {"y"}, 1, 1));
    EXPECT_FALSE(Tevra_AnimTable_System::FindAnimTable(Hash("chunked"))->HasPage(19));
}

TEST_F(Tevra_AnimTableTest, ChunksThatDoNotHoldWhatTheyPromiseAreRefused)
{
    InputRefusalCapture xRefusals;
    // 1000 x 1000 states in a chunk of four entries: refused before any table is made.
    Tevra_ChunkWriter xWriter;
    AC::AnimTablePage xHuge = Page("huge", "rifle", {"a", "b", "c", "d"}, 1000, 1000);
    AC::WriteAnimTablePage(xWriter, xHuge);
    AC::WriteExportedAnimTable(xWriter, {"wide", 2, 1000, 1000, {1, 2, 3}});
    AC::WriteExportedAnimTable(xWriter, {"paged", 20, 1, 1, std::vector<u32>(20, 7)});
    // A chunk of the header alone holds no page.
    AC::WriteAnimTablePage(xWriter, Page("empty", "rifle", {}), TEVRA_CHUNK_ANIMATIONTABLE_VERSION, true);
    ASSERT_TRUE(Load(xWriter));
    EXPECT_TRUE(xRefusals.HasMessage("do not fit in the chunk"));
    for (const char* pcTable : {"huge", "wide", "paged", "empty"})
        EXPECT_EQ(Tevra_AnimTable_System::FindAnimTable(Hash(pcTable)), nullptr) << pcTable;
}

TEST_F(Tevra_AnimTableTest, AnExportedTableIsReadWholeAndNeverTwice)
{
    std::vector<u32> xEntries;
    for (u32 u = 1; u <= 3 * 2 * 2; ++u)
        xEntries.push_back(u);
    LoadTable({"vehicle", 3, 2, 2, xEntries});
    const Tevra_AnimTable* pxTable = Tevra_AnimTable_System::FindAnimTable(Hash("vehicle"));
    ASSERT_TRUE(pxTable);
    EXPECT_EQ(pxTable->GetNumberOfPages(), 3u);
    EXPECT_EQ(pxTable->GetAnimation(0, 0, 0), 1u);
    EXPECT_EQ(pxTable->GetAnimation(1, 1, 0), 7u) << "page outer, secondary state inner";
    EXPECT_EQ(pxTable->GetAnimation(2, 1, 1), 12u);

    // Refused whether or not the counts match; only the message differs.
    InputRefusalCapture xRefusals;
    LoadTable({"vehicle", 3, 2, 2, xEntries});
    EXPECT_TRUE(xRefusals.HasMessage("already exists"));
    EXPECT_FALSE(xRefusals.HasMessage("different number"));
    LoadTable({"vehicle", 1, 1, 3, {9, 9, 9}});
    EXPECT_TRUE(xRefusals.HasMessage("already exists , but with a different number of primary/secondary states."));
    EXPECT_EQ(pxTable->GetAnimation(0, 0, 0), 1u);

    LoadTable({"hollow", 0, 2, 2, {}});
    EXPECT_TRUE(xRefusals.HasMessage("has no entries"));
}

TEST_F(Tevra_AnimTableTest, ALevelResetFreesEveryTable)
{
    LoadTable({"vehicle", 1, 1, 1, {5}});
    LoadPage(Page("human", "rifle", {"a", "b", "c", "d"}));
    EXPECT_EQ(Tevra_AnimTable_System::GetNumberOfAnimTables(), 2u);
    Tevra_Animation_System::Reset();
    EXPECT_EQ(Tevra_AnimTable_System::GetNumberOfAnimTables(), 0u);
}
