// The engine's physical objects: when damage takes, the destroyed wirings, the record, and the client half's
// time-stamped health.

#include "../EntityTestSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_PhysicalObject.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PhysicalObject.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"

#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "tools/ContentWriter/Tevra_EntityChunks.h"

namespace
{
// Drives the server object through damage, its saved record and breaking into fragments, and the
// client object through health reports. Two small subclasses make the virtual calls visible: the
// server one counts OnDestroyed and passes it on, the client one logs its calls in order. Each
// test makes its own objects and removes them before it ends, either with TEVRA_DELETE or with
// Destroy followed by a Frame. The fragment hooks are static, so the test that sets them puts them
// back to empty.
constexpr u16 OBJECT_CLASS = TevraEntityClass_StaticObject;
constexpr Tevra_Guid OBJECT_GUID = 100010;

class Object : public Tevra_ServerEntity_PhysicalObject
{
public:
    // Tevra_Entity_Server is a virtual base, so the most derived class has to construct it; the
    // GUID and class given here are the ones that count.
    explicit Object(Tevra_Guid uGuid = OBJECT_GUID) : Tevra_Entity_Server(uGuid, OBJECT_CLASS) {}
    void OnDestroyed() override
    {
        ++m_uDestroyed;
        // The base still runs, so counting the call does not cut off its own handling.
        Tevra_ServerEntity_PhysicalObject::OnDestroyed();
    }
    u32 m_uDestroyed = 0;
};

class ClientObject : public Tevra_ClientEntity_PhysicalObject
{
public:
    // Destruction is logged as 0 and a health change as its value, so one list shows both kinds of
    // call in order. The base versions are not called.
    void OnDestroyed() override { m_xSeen.push_back(0.0f); }
    void OnHealthChanged(f32 fHealth) override { m_xSeen.push_back(fHealth); }
    std::vector<f32> m_xSeen;
};

class PhysicalObjectTest : public EntityTest
{
};
} // namespace

TEST_F(PhysicalObjectTest, DamageTakesOnlyOnALivingDamageableObjectAndDestroysItOnce)
{
    Object* pxObject = TEVRA_NEW Object();
    pxObject->SetHealth(50.0f);
    pxObject->ApplyDamage(60.0f); // not damageable
    EXPECT_FLOAT_EQ(pxObject->GetHealth(), 50.0f);

    // The destroyed wiring: one message To this very entity, which the test kind records.
    Tevra_StaticMessage xMessage;
    xMessage.m_uMessageId = TEST_MSG;
    // CountOf below looks for the message under this GUID, not under the object's own.
    xMessage.m_uTo = TEVRA_GUID_SERVER;
    pxObject->AddEventMessageBlock(Tevra_ServerEntity_PhysicalObject::EVENT_DESTROYED,
                                   Tevra_StaticMessage_System::GetCurrentHandler()->AddMessageToBlock(0, 0xFFFF, xMessage));
    {
        AssertCapture xCapture;
        // An event takes one block; a second is refused with an assert, which the capture catches.
        // The first block stays, as the single message counted below shows.
        EXPECT_FALSE(pxObject->AddEventMessageBlock(Tevra_ServerEntity_PhysicalObject::EVENT_DESTROYED, 5));
        EXPECT_TRUE(xCapture.HasMessage("Entity already has a message block for this event!"));
    }

    pxObject->SetDamageable(true);
    // 50 less 60 would be -10, which is held at 0.
    pxObject->ApplyDamage(60.0f);
    EXPECT_EQ(pxObject->GetHealth(), 0.0f); // exactly 0, not below
    EXPECT_EQ(pxObject->m_uDestroyed, 1u);
    EXPECT_EQ(CountOf("server handler", TEVRA_GUID_SERVER), 1u);
    pxObject->ApplyDamage(10.0f); // already dead
    EXPECT_EQ(pxObject->m_uDestroyed, 1u);

    // Health is restored so that only the pending destruction can turn the next damage away.
    pxObject->SetHealth(10.0f);
    pxObject->Destroy(); // being destroyed
    pxObject->ApplyDamage(10.0f);
    EXPECT_FLOAT_EQ(pxObject->GetHealth(), 10.0f);
    Frame();
}

// Versions 9 to 12 read (9 and 10 with Euler angles, 9 with its narrow flags widened); other versions are refused
// whole and leave the object, its flags included, as it was.
TEST_F(PhysicalObjectTest, TheRecordReadsBackAndOtherVersionsAreRefused)
{
    Tevra_PhysicalObjectRecord xRecord;
    xRecord.m_xPosition = {4.0f, -1.0f, 2.5f};
    xRecord.m_xOrientation = Tevra_Quat::FromEuler(0.2f, 1.1f, -0.3f);
    xRecord.m_fHealth = 75.0f;
    xRecord.m_uShapeID = 0xABCDEF;
    xRecord.m_bDamageable = true;
    xRecord.m_uObjectFlags = 0x00050023; // bits 8 to 15 clear, so version 9's narrow form holds it
    xRecord.m_xEvents = {{3, 12}, {10004, 13}};
    // 8 and 13 lie just outside the range that is read, one at each end.
    for (s32 iVersion : {12, 11, 10, 9, 8, 13})
    {
        std::vector<u8> xBytes;
        Tevra_EntityChunks::AppendPhysicalObjectRecord(xBytes, xRecord, iVersion);
        Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xBytes.size()), static_cast<const void*>(xBytes.data()));
        Object* pxObject = TEVRA_NEW Object();
        InputRefusalCapture xCapture;
        pxObject->ReadChunkBuffer(xStream);
        const bool bRead = iVersion >= 9 && iVersion <= 12;
        EXPECT_EQ(Tevra_EntityRecord::IsRefused(xStream), !bRead) << iVersion;
        EXPECT_EQ(xCapture.HasMessage("Unsupported chunk version"), !bRead);
        // A refused record must not be half applied, so the object still shows its default values.
        EXPECT_EQ(pxObject->GetPosition(), bRead ? xRecord.m_xPosition : Tevra_Vector_3());
        EXPECT_EQ(pxObject->IsDamageable(), bRead);
        EXPECT_EQ(pxObject->GetObjectFlags(), bRead ? xRecord.m_uObjectFlags : 0u) << iVersion;
        if (bRead)
        {
            Tevra_Matrix xExpected;
            xRecord.m_xOrientation.ToMatrix(xExpected);
            EXPECT_TRUE(pxObject->GetOrientation().IsApproximatelyEqual(xExpected, 1e-4f)) << iVersion;
            std::vector<u8> xCurrent;
            Tevra_EntityChunks::AppendPhysicalObjectRecord(xCurrent, xRecord);
            // The size is that of the current layout, whichever version was read.
            EXPECT_EQ(pxObject->GetChunkBufferSize(), xCurrent.size());
        }
        if (iVersion == 12)
        {
            std::vector<u8> xSaved(xBytes.size());
            Tevra_Chunk_MemoryStream xOut(static_cast<u32>(xSaved.size()), static_cast<void*>(xSaved.data()));
            pxObject->WriteChunkBuffer(xOut);
            std::vector<u8> xReread = xSaved;
            Tevra_Chunk_MemoryStream xIn(static_cast<u32>(xReread.size()), static_cast<const void*>(xReread.data()));
            // The first object is still alive, so the copy needs a GUID of its own.
            Object* pxCopy = TEVRA_NEW Object(OBJECT_GUID + 1);
            pxCopy->ReadChunkBuffer(xIn);
            EXPECT_EQ(pxCopy->GetChunkBufferSize(), xBytes.size());
            EXPECT_EQ(pxCopy->GetObjectFlags(), xRecord.m_uObjectFlags);
            TEVRA_DELETE(pxCopy);
            Tevra_Vector_3 xPosition;
            bool bAlive = false;
            // The lookup is static and finds the object by GUID alone. bAlive starts false, so the
            // true expected below has to come from the call.
            EXPECT_TRUE(Tevra_ServerEntity_PhysicalObject::GetEntityPosition(OBJECT_GUID, xPosition, bAlive));
            EXPECT_EQ(xPosition, xRecord.m_xPosition);
            EXPECT_TRUE(bAlive);
        }
        // This has to go before the next pass, which makes another object under the same GUID.
        TEVRA_DELETE(pxObject);
    }
    // The low byte 0x45 stays, and the 0x0123 above it moves from bit 8 to bit 16. In the same way
    // the record's flags, 0x0523 in narrow form, widen to 0x00050023.
    EXPECT_EQ(Tevra_PhysicalObjectRecord::WidenObjectFlags(0x00012345u), 0x01230045u);

    // A count of wirings that the record cannot hold is refused before storage is made for it.
    std::vector<u8> xBytes;
    Tevra_EntityChunks::AppendPhysicalObjectRecord(xBytes, xRecord);
    // Byte 76 lies in the wiring count of the current layout, so this offset must follow any
    // change to the layout. The count now claims far more than the two wirings that the bytes
    // hold.
    xBytes[76] = 0xFF;
    Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xBytes.size()), static_cast<const void*>(xBytes.data()));
    Object* pxObject = TEVRA_NEW Object();
    InputRefusalCapture xCapture;
    pxObject->ReadChunkBuffer(xStream);
    EXPECT_TRUE(Tevra_EntityRecord::IsRefused(xStream));
    EXPECT_TRUE(xCapture.HasMessage("does not fit the record"));
    TEVRA_DELETE(pxObject);
}

TEST_F(PhysicalObjectTest, TheClientsHealthFollowsTheNewestReport)
{
    ClientObject* pxClient = TEVRA_NEW ClientObject();
    pxClient->SetHealthAt(80.0f, 1.0f);
    pxClient->SetHealthAt(20.0f, 0.5f); // older: ignored
    pxClient->SetHealthAt(80.0f, 2.0f); // no change
    pxClient->SetHealthAt(-5.0f, 2.0f); // equal times apply: destroyed, health 0
    // Health is already 0, so this is no second destruction: the report arrives through
    // OnHealthChanged with its value as sent, -1.
    pxClient->SetHealthAt(-1.0f, 3.0f);
    EXPECT_EQ(pxClient->m_xSeen, (std::vector<f32>{80.0f, 0.0f, -1.0f}));
    TEVRA_DELETE(pxClient);
}

namespace
{
// The shape-flags table knows shapes 40 (fragment type 3) and 41 (type 9); the fragment system has a main shape
// for type 3 only.
bool FragmentType(u32 uShapeID, u32& ruType)
{
    // Returning false leaves ruType untouched, so a caller may use it only after true.
    if (uShapeID != 40 && uShapeID != 41)
        return false;
    ruType = uShapeID == 40 ? 3 : 9;
    return true;
}
u32 MainFragmentShape(u32 uType)
{
    // 0 means that the type has no main shape, which is how shape 41 fails although the table
    // knows it.
    return uType == 3 ? 77 : 0;
}
} // namespace

TEST_F(PhysicalObjectTest, APlainShapeBreaksIntoItsFragmentShapeAndOthersStayWhole)
{
    Object* pxObject = TEVRA_NEW Object();
    pxObject->SetShape(40);
    EXPECT_FALSE(pxObject->ReplaceWithFragmentShape()) << "nothing breaks without the table and fragments";
    Tevra_ServerEntity_PhysicalObject::SetFragmentHooks({&FragmentType, &MainFragmentShape});

    struct Case
    {
        const char* pcWhat;
        u32 uShape;
        bool bAnimated;
        u32 uFlags;
        bool bReplaced;
    };
    // The rows share one object, so each pass has to undo the one before. Only the first row meets
    // every condition; the last two use the same shape 40 to show that animation or removal alone
    // is enough to stop the change.
    const Case axCases[] = {
        {"a shape with a fragment shape", 40, false, 0, true},
        {"a type without a main shape", 41, false, 0, false},
        {"a shape the table lacks", 42, false, 0, false},
        {"no shape", 0, false, 0, false},
        {"an animated object", 40, true, 0, false},
        {"an object already removed", 40, false, Tevra_ServerEntity_PhysicalObject::OBJECT_FLAG_REMOVED, false},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcWhat);
        // This also takes the object out of the animated state left by an earlier row: the last
        // row expects shape 40 back.
        pxObject->SetShape(rxCase.uShape);
        if (rxCase.bAnimated)
            pxObject->SetSkinAndAnimation(5, 6);
        pxObject->SetObjectFlags(rxCase.uFlags);
        EXPECT_EQ(pxObject->ReplaceWithFragmentShape(), rxCase.bReplaced);
        if (rxCase.bReplaced)
        {
            // Shape 40 has fragment type 3, whose main shape is 77.
            EXPECT_EQ(pxObject->GetShapeID(), 77u);
        }
        else if (!rxCase.bAnimated)
        {
            EXPECT_EQ(pxObject->GetShapeID(), rxCase.uShape);
        }
    }
    Tevra_ServerEntity_PhysicalObject::SetFragmentHooks({});
    pxObject->Destroy();
    Frame();
}
