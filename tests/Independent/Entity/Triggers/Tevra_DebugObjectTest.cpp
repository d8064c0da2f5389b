// The level designers' debug object (a line of text shown for 10 s at each activation) and message sniffer.

#include "../LogicTestSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_DebugObject.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Rendering/Tevra_DebugText.h"

#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"

#include <string>

namespace
{
using namespace Tevra_LogicRecords;

// The text manager starts after the base systems and stops before them. The tests count lines from
// zero and address them by index, so each one needs a newly initialised manager.
class DebugObjectTest : public LogicTest
{
protected:
    void SetUp() override
    {
        LogicTest::SetUp();
        Tevra_DebugText_Manager::Initialise();
    }
    void TearDown() override
    {
        Tevra_DebugText_Manager::Shutdown();
        LogicTest::TearDown();
    }

    // Saves the entity and builds a fresh T from the saved body as a checkpoint's restart does: through the level
    // record's reader. The saved body must not be refused.
    template <class T> static T* RestoredCopy(T* pxEntity, Tevra_Guid uCopyGuid, std::vector<u8>& rxBody)
    {
        // rxBody hands the body back so that a caller can check its size or bytes. It must stay
        // alive while the constructor reads, because the stream is built over the vector's own
        // memory.
        const std::vector<u8> xSaved = Save(pxEntity);
        // The saved state opens with 24 bytes that are not part of the body. The constructor reads
        // the body alone, so they are cut off here: a save of 120 bytes leaves a body of 96.
        rxBody.assign(xSaved.begin() + 24, xSaved.end());
        Tevra_Chunk_MemoryStream xStream(static_cast<u32>(rxBody.size()), static_cast<const void*>(rxBody.data()));
        T* pxCopy = TEVRA_NEW T(uCopyGuid, xStream);
        EXPECT_FALSE(Tevra_EntityRecord::IsRefused(xStream));
        return pxCopy;
    }
};

// Builds an entity from a written record. Refusal is recorded on the stream, not on the entity, so
// it has to be asked after the constructor has read and before the stream goes out of scope. The
// entity is returned even when its record was refused, and the caller then still has an object to
// deal with.
template <class T> T* MakeKind(Tevra_Guid uGuid, const Record& xRecord, bool* pbRefused = nullptr)
{
    Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xRecord.size()), static_cast<const void*>(xRecord.data()));
    T* pxEntity = TEVRA_NEW T(uGuid, xStream);
    if (pbRefused)
        *pbRefused = Tevra_EntityRecord::IsRefused(xStream);
    return pxEntity;
}

} // namespace

TEST_F(DebugObjectTest, EachActivationShowsTheLineForTenSeconds)
{
    DebugObject xRecord;
    xRecord.xHeader.bActive = true; // placed active: the first activation shows the line all the same
    xRecord.xText = "Lift called";
    Tevra_ServerEntity_DebugObject* pxObject = MakeKind<Tevra_ServerEntity_DebugObject>(100001, Write(xRecord));
    EXPECT_EQ(std::string(pxObject->GetText()), "Lift called");
    Send(100001, TEVRA_MSG_ACTIVATE);
    // TRIGGER between the two activations must add no line: three messages are sent and two lines
    // are expected.
    Send(100001, TEVRA_MSG_TRIGGER);
    Send(100001, TEVRA_MSG_ACTIVATE);
    ASSERT_EQ(Tevra_DebugText_Manager::GetNumMessages(), 2u);
    for (u32 u = 0; u < 2; ++u)
    {
        EXPECT_STREQ(Tevra_DebugText_Manager::GetMessageText(u), "Lift called");
        // Exact comparison works here because no frame is run between the activations and this
        // check, so neither line has used up any of its time.
        EXPECT_EQ(Tevra_DebugText_Manager::GetMessageTimeLeft(u), 10.0f);
    }
    EXPECT_FALSE(pxObject->IsActive());

    // A text of 100 characters is kept as 80 and shown as 79; the saved state keeps the 80.
    xRecord.xText = std::string(60, 'a') + std::string(40, 'b');
    Tevra_ServerEntity_DebugObject* pxLong = MakeKind<Tevra_ServerEntity_DebugObject>(100002, Write(xRecord));
    EXPECT_EQ(pxLong->GetTextLength(), 80u);
    EXPECT_EQ(std::string(pxLong->GetText()), std::string(60, 'a') + std::string(20, 'b'));
    Send(100002, TEVRA_MSG_ACTIVATE);
    // Index 2 is the third line, since the two from the first object are still showing. The shown
    // text loses one more character than the kept one: 60 + 19 = 79.
    EXPECT_EQ(std::string(Tevra_DebugText_Manager::GetMessageText(2)), std::string(60, 'a') + std::string(19, 'b'));
    std::vector<u8> xBody;
    Tevra_ServerEntity_DebugObject* pxCopy = RestoredCopy(pxLong, 100102, xBody);
    EXPECT_EQ(xBody.size(), 96u); // 16 + 80
    EXPECT_EQ(std::string(pxCopy->GetText()), std::string(pxLong->GetText()));
    // Saving the copy must give the same bytes again, so repeated checkpoints do not shorten or
    // alter the text.
    const std::vector<u8> xCopySaved = Save(pxCopy);
    EXPECT_EQ(std::vector<u8>(xCopySaved.begin() + 24, xCopySaved.end()), xBody);

    // "Lift called" (11 characters) saves as a whole number of words, and comes back whole.
    Tevra_ServerEntity_DebugObject* pxShort = RestoredCopy(pxObject, 100103, xBody);
    EXPECT_EQ(xBody.size(), 28u); // 16 + 11, then one zero
    EXPECT_EQ(xBody.back(), 0u);
    EXPECT_EQ(std::string(pxShort->GetText()), "Lift called");
}

TEST_F(DebugObjectTest, BadRecordsAndAFullScreenAreRefusedWithoutAnAssertion)
{
    // Both captures span the whole test. The assertion count is read once at the end and therefore
    // covers the bad records as well as the full screen.
    AssertCapture xAsserts;
    InputRefusalCapture xRefusals;
    struct Case
    {
        u32 uVersion;
        s64 iLength;
        const char* pcReport;
    };
    // One record fails on its version, the other claims 5000 characters while carrying only the
    // five of "hello". The version also goes into the GUID, giving 100011 and 100010, so the two
    // objects never share one.
    const Case axCases[] = {
        {1, -1, "Unrecognised chunk version"},
        {0, 5000, "debug text count 5000 does not fit the record"},
    };
    for (const Case& rxCase : axCases)
    {
        DebugObject xRecord;
        xRecord.uVersion = rxCase.uVersion;
        xRecord.iLength = rxCase.iLength;
        xRecord.xText = "hello";
        bool bRefused = false;
        Tevra_ServerEntity_DebugObject* pxObject =
            MakeKind<Tevra_ServerEntity_DebugObject>(100010 + rxCase.uVersion, Write(xRecord), &bRefused);
        EXPECT_TRUE(bRefused) << rxCase.pcReport;
        EXPECT_TRUE(xRefusals.HasMessage(rxCase.pcReport)) << rxCase.pcReport;
        // A refused record still yields an object, but with an empty text, not a partly read one.
        EXPECT_EQ(pxObject->GetTextLength(), 0u);
        pxObject->Destroy();
    }

    DebugObject xRecord;
    xRecord.xText = "x";
    MakeKind<Tevra_ServerEntity_DebugObject>(100020, Write(xRecord));
    // Three activations more than there are lines: the count must stop at MAX_MESSAGES and the
    // surplus must be reported, not asserted.
    for (u32 u = 0; u < Tevra_DebugText_Manager::MAX_MESSAGES + 3; ++u)
        Send(100020, TEVRA_MSG_ACTIVATE);
    EXPECT_EQ(Tevra_DebugText_Manager::GetNumMessages(), Tevra_DebugText_Manager::MAX_MESSAGES);
    EXPECT_TRUE(xRefusals.HasMessage("every debug line is taken"));
    EXPECT_EQ(xAsserts.Count(), 0u);
}

TEST_F(DebugObjectTest, SnifferCarriesItsGuidAndNeverFires)
{
    MessageSniffer xRecord;
    // Five different block numbers make a mix-up of slots visible after the restore: GetBlock(4),
    // the last slot, must give 5.
    xRecord.xTrigger.auBlocks = {1, 2, 3, 4, 5};
    xRecord.uWatchedGuid = 100777;
    Tevra_ServerEntity_MessageSniffer* pxSniffer = MakeKind<Tevra_ServerEntity_MessageSniffer>(100030, Write(xRecord));
    EXPECT_EQ(pxSniffer->GetWatchedGuid(), 100777u);
    Tevra_ServerEntity_MessageSniffer* pxDefault = TEVRA_NEW Tevra_ServerEntity_MessageSniffer(100031);
    // A sniffer made from a GUID alone watches nothing until a record gives it a GUID.
    EXPECT_EQ(pxDefault->GetWatchedGuid(), TEVRA_GUID_UNREGISTERED);
    for (u32 u = 0; u < 5; ++u)
        pxSniffer->Update();
    // All five blocks are set, so an empty result means that the updates fired none of them, not
    // that there was nothing to fire.
    EXPECT_TRUE(TakeBlocks().empty());

    std::vector<u8> xBody;
    Tevra_ServerEntity_MessageSniffer* pxCopy = RestoredCopy(pxSniffer, 100130, xBody);
    EXPECT_EQ(xBody.size(), 32u);
    EXPECT_EQ(pxCopy->GetWatchedGuid(), 100777u);
    EXPECT_EQ(pxCopy->GetBlock(4), 5u);

    AssertCapture xAsserts;
    InputRefusalCapture xRefusals;
    // The other fields stay as in the accepted record above, so the version alone causes the
    // refusal. The expected report is capitalised differently from the debug object's.
    xRecord.uVersion = 1;
    bool bRefused = false;
    MakeKind<Tevra_ServerEntity_MessageSniffer>(100032, Write(xRecord), &bRefused);
    EXPECT_TRUE(bRefused);
    EXPECT_TRUE(xRefusals.HasMessage("Unrecognised Chunk Version"));
    EXPECT_EQ(xAsserts.Count(), 0u);
}
