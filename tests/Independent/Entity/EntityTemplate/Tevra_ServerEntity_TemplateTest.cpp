#include "../LogicTestSupport.h"

#include "Independent/Entity/EntityTemplate/Tevra_ServerEntity_Template.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"

namespace
{
using namespace Tevra_LogicRecords;
using TemplateTest = LogicTest;

Template KeyedTemplate()
{
    Template xRecord;
    xRecord.uFlag = 3;
    xRecord.xTableA = {{7, 30001}, {9, 2}, {7, 5}};
    xRecord.xTableB = {{7, 4}, {1, 0xFFFF}};
    xRecord.xTrailing = {1, 2, 3};
    return xRecord;
}
} // namespace

// A key looks its block up in its message's table: the first entry with the key sends (sender: the template);
// an unknown key, the empty block and a message without a key send nothing and are still handled; DESTRUCT is
// not the template's.
TEST_F(TemplateTest, KeysSendTheirTablesFirstBlock)
{
    Tevra_ServerEntity_Template* pxTemplate =
        BuildServer<Tevra_ServerEntity_Template>(100001, TevraEntityClass_Template, Write(KeyedTemplate()));
    ASSERT_NE(pxTemplate, nullptr);
    EXPECT_TRUE(pxTemplate->GetFlag());
    EXPECT_EQ(Tevra_ServerEntity_Template::Find(100001), pxTemplate);

    struct Case
    {
        u16 uMessageId;
        u32 uKey;
        std::vector<u32> xBlocks;
    };
    for (const Case& rxCase : {Case{TEVRA_MSG_TEMPLATE_KEY_A, 7, {30001}}, Case{TEVRA_MSG_TEMPLATE_KEY_A, 8, {}},
                               Case{TEVRA_MSG_TEMPLATE_KEY_B, 7, {4}}, Case{TEVRA_MSG_TEMPLATE_KEY_B, 1, {}}})
    {
        SendWord(100001, rxCase.uMessageId, rxCase.uKey);
        EXPECT_EQ(TakeBlocks(), rxCase.xBlocks) << rxCase.uKey;
    }
    SendWord(100001, TEVRA_MSG_TEMPLATE_KEY_A, 7);
    TakeBlocks();
    EXPECT_EQ(TakeSenders(), std::vector<Tevra_Guid>{100001u});

    InputRefusalCapture xCapture;
    Send(100001, TEVRA_MSG_TEMPLATE_KEY_A, {7, 0});
    EXPECT_TRUE(xCapture.HasMessage("Invalid message size."));
    EXPECT_TRUE(TakeBlocks().empty());
    Tevra_Message* pxDestruct = Tevra_Network::CreateMessage(TEVRA_MSG_DESTRUCT, 0, 0);
    EXPECT_FALSE(pxTemplate->HandleMessage(pxDestruct));
    Tevra_Network::FreeMessage(pxDestruct);
    EXPECT_FALSE(pxTemplate->IsDestroyPending());
}

// The record: a newer version is reported and read the same way; the saved state is (A + B) x 8 + 20 bytes and
// builds the same template again; a table count that does not fit the record refuses the template.
TEST_F(TemplateTest, RecordsSaveAndRefuseCountsThatDoNotFit)
{
    Template xRecord = KeyedTemplate();
    xRecord.iVersion = 6;
    {
        InputRefusalCapture xCapture;
        Build(100001, TevraEntityClass_Template, Write(xRecord));
        EXPECT_TRUE(xCapture.HasMessage("Unknown chunk version for template (6)"));
    }
    Tevra_ServerEntity_Template* pxTemplate = Tevra_ServerEntity_Template::Find(100001);
    ASSERT_NE(pxTemplate, nullptr);
    EXPECT_EQ(pxTemplate->GetNumberOfEntries(Tevra_ServerEntity_Template::TABLE_A), 3u);
    EXPECT_EQ(pxTemplate->GetNumberOfEntries(Tevra_ServerEntity_Template::TABLE_B), 2u);
    EXPECT_EQ(pxTemplate->GetChunkBufferSize(), 60u);
    EXPECT_TRUE(RoundTrips(100001));

    Template xBad = KeyedTemplate();
    xBad.iCountA = 0x20000000;
    InputRefusalCapture xCapture;
    Build(100002, TevraEntityClass_Template, Write(xBad));
    EXPECT_TRUE(xCapture.HasMessage("template table count 536870912 does not fit the record"));
    EXPECT_TRUE(xCapture.HasMessage("Bad record for entity type 34 (Guid 100002) - refused"));
    EXPECT_EQ(Tevra_ServerEntity_Template::Find(100002), nullptr);
}
