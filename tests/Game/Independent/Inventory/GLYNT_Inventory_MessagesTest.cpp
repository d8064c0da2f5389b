// The attack message (plain and compressed), the frame's attack buffer and the inventory snapshot: round trips,
// the limits of each field, and the refusal of anything another machine could send wrong.

#include "Game/Independent/Inventory/GLYNT_Inventory_Messages.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_BitPacker.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"

#include "Support/AssertCapture.h"
#include "Support/FakeNetworkTransport.h"
#include "Support/RemoteReportCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace
{
// Entities a test places: positions for relative hits, and which have bones.
class TestEntities : public GLYNT_Attack_Entities
{
public:
    // Registers itself as the entity lookup the messages use and takes itself away when destroyed,
    // so a test holds one of these at a time, for as long as it reads or writes messages.
    TestEntities() { GLYNT_Attack_Entities::Set(this); }
    ~TestEntities() override { GLYNT_Attack_Entities::Set(nullptr); }
    // Fails for an entity the test has not placed and leaves rxPosition alone. Tests empty or
    // change the map between writing and reading to play a reader with another view of the world.
    bool GetRelativeBase(Tevra_Guid uEntity, Tevra_Vector_3& rxPosition) const override
    {
        const auto it = m_xPositions.find(uEntity);
        if (it == m_xPositions.end())
            return false;
        rxPosition = it->second;
        return true;
    }
    // Decides how a hit's bone field is understood: for an entity in this range, such as player
    // 1001, it is a bone, otherwise a surface material.
    bool HasBones(Tevra_Guid uEntity) const override { return uEntity >= 1000 && uEntity <= 99999; }
    bool IsDedicatedServer() const override { return m_bDedicated; }

    std::map<Tevra_Guid, Tevra_Vector_3> m_xPositions;
    bool m_bDedicated = false;
};

// A firer with a set ammunition count, which ends up in the buffered word, and a counter that
// shows whether a send went out.
class TestOwner : public GLYNT_Attack_Owner
{
public:
    Tevra_Guid GetOwnerGuid() const override { return 1000; }
    u32 GetAmmoCountForAttack(const GLYNT_Attack_Data&) const override { return m_uAmmo; }
    void OnAttackSent() override { ++m_uSent; }
    u32 m_uAmmo = 30;
    u32 m_uSent = 0;
};

// Builds the word that heads a message. The number of attacks is also the number of records that
// follow it, so a test must fill as many array entries as it passes in uAttacks.
GLYNT_Attack_Data Word(GLYNT_Weapon_Type eWeapon, u32 uType, u32 uRounds = 1, u32 uAttacks = 1)
{
    GLYNT_Attack_Data xWord;
    xWord.SetWeaponUsed(eWeapon);
    xWord.SetPrimaryFire(true);
    xWord.SetRoundsUsed(uRounds);
    xWord.SetAttacksMade(uAttacks);
    xWord.SetAppendedDataType(uType);
    return xWord;
}

// Every hit has the same position, normal and source position, so tests tell hits apart by entity,
// bone and factor.
GLYNT_Attack_Hit Hit(Tevra_Guid uEntity, s32 iBone, f32 fFactor)
{
    GLYNT_Attack_Hit xHit;
    xHit.m_xNormal = {0.0f, -1.0f, 0.0f};
    xHit.m_xPosition = {10.5f, -1.25f, 20.0f};
    xHit.m_uHitEntity = uEntity;
    xHit.m_fDamageFactor = fFactor;
    xHit.m_iHitBoneID = iBone;
    xHit.m_iHitAttachmentID = 2;
    xHit.m_bHasSourcePosition = true;
    xHit.m_xSourcePosition = {1.0f, -1.5f, 2.0f};
    return xHit;
}

// The buffer is exactly GetPlainSize long, as the reader refuses data that is a byte short or a
// byte over.
std::vector<u8> Plain(const GLYNT_AttackMessage& xMessage)
{
    std::vector<u8> xBytes(xMessage.GetPlainSize());
    EXPECT_TRUE(xMessage.WritePlain(xBytes.data(), static_cast<u32>(xBytes.size())));
    return xBytes;
}

// Takes the message by value, so nothing the packing does to it can reach the caller's copy, which
// the tests compare with the result.
std::vector<u8> Compressed(GLYNT_AttackMessage xMessage, bool bPositions)
{
    Tevra_BitPacker xPacker(512);
    EXPECT_TRUE(xMessage.WriteCompressed(xPacker, bPositions));
    const u8* pData;
    u32 uSize;
    xPacker.GetPackedData(&pData, &uSize);
    // Copied out because the data belongs to the packer, which goes away on return.
    return std::vector<u8>(pData, pData + uSize);
}

void ExpectNear(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB, f32 fTolerance)
{
    EXPECT_NEAR(xA.x, xB.x, fTolerance);
    EXPECT_NEAR(xA.y, xB.y, fTolerance);
    EXPECT_NEAR(xA.z, xB.z, fTolerance);
}
} // namespace

TEST(GLYNT_AttackMessage, HitsRoundTripPlainAndCompressed)
{
    TestEntities xEntities;
    GLYNT_AttackMessage xMessage;
    xMessage.m_xWord = Word(GLYNT_WEAPON_M16, GLYNT_ATTACKUPDATE_APPENDEDDATA_HITS, 1, 3);
    xMessage.m_xWord.SetAmmoCount(300); // a mounted gun's full belt
    xMessage.m_axHits[0] = Hit(1001, 33, 1.0f); // the last node of a skeleton
    xMessage.m_axHits[1] = Hit(TEVRA_GUID_UNREGISTERED, 12, 0.5f); // a wall of material 12
    xMessage.m_axHits[2] = Hit(0, 3, 0.0f);

    GLYNT_AttackMessage xPlain;
    const std::vector<u8> xPlainBytes = Plain(xMessage);
    // Four bytes of word, then 68 for each of the three hits, 208 in all.
    EXPECT_EQ(xPlainBytes.size(), 4u + 3u * 68u);
    ASSERT_TRUE(xPlain.ReadPlain(xPlainBytes.data(), static_cast<u32>(xPlainBytes.size())));
    EXPECT_EQ(xPlain.m_xWord.GetWord(), xMessage.m_xWord.GetWord());
    EXPECT_EQ(xPlain.m_xWord.GetAmmoCount(), 300u);
    EXPECT_EQ(xPlain.m_axHits[0].m_iHitBoneID, 33);
    // Exact here, because the plain form carries the float itself; the compressed form below does
    // not.
    EXPECT_EQ(xPlain.m_axHits[1].m_fDamageFactor, 0.5f);

    GLYNT_AttackMessage xPacked;
    const std::vector<u8> xPackedBytes = Compressed(xMessage, true);
    ASSERT_TRUE(xPacked.ReadCompressed(xPackedBytes.data(), static_cast<u32>(xPackedBytes.size())));
    EXPECT_EQ(xPacked.m_xWord.GetWord(), xMessage.m_xWord.GetWord());
    EXPECT_EQ(xPacked.m_axHits[0].m_uHitEntity, 1001u);
    EXPECT_EQ(xPacked.m_axHits[0].m_iHitBoneID, 33);
    EXPECT_EQ(xPacked.m_axHits[0].m_iHitAttachmentID, 2);
    EXPECT_EQ(xPacked.m_axHits[0].m_fDamageFactor, 1.0f);
    EXPECT_EQ(xPacked.m_axHits[1].m_iHitBoneID, 12);
    EXPECT_EQ(xPacked.m_axHits[1].m_iHitAttachmentID, 0); // material hits carry no attachment
    // The factor is packed into eight bits and rounded down: 0.5 x 255 is 127.5, stored as 127,
    // which reads back as about 0.498. The ends of the range, 0 and 1, survive exactly.
    EXPECT_FLOAT_EQ(xPacked.m_axHits[1].m_fDamageFactor, 127.0f / 255.0f);
    EXPECT_EQ(xPacked.m_axHits[2].m_fDamageFactor, 0.0f);
    for (u32 u = 0; u < 3; ++u)
    {
        // Packed positions are rounded, so they are compared to within 1/128; normals are coarser
        // and get 0.01.
        ExpectNear(xPacked.m_axHits[u].m_xPosition, xMessage.m_axHits[u].m_xPosition, 1.0f / 128.0f);
        EXPECT_TRUE(xPacked.m_axHits[u].HasSourcePosition());
        ExpectNear(xPacked.m_axHits[u].m_xSourcePosition, xMessage.m_axHits[u].m_xSourcePosition, 1.0f / 128.0f);
        ExpectNear(xPacked.m_axHits[u].m_xNormal, xMessage.m_axHits[u].m_xNormal, 0.01f);
    }

    // Relayed by the server: no source or entity position.
    GLYNT_AttackMessage xRelayed;
    // The same message without its positions for source and entity; the hit records themselves
    // remain, in fewer bytes.
    const std::vector<u8> xRelayedBytes = Compressed(xMessage, false);
    EXPECT_LT(xRelayedBytes.size(), xPackedBytes.size());
    ASSERT_TRUE(xRelayed.ReadCompressed(xRelayedBytes.data(), static_cast<u32>(xRelayedBytes.size())));
    for (u32 u = 0; u < 3; ++u)
        EXPECT_FALSE(xRelayed.m_axHits[u].HasSourcePosition() || xRelayed.m_axHits[u].HasEntityPosition());
}

TEST(GLYNT_AttackMessage, RelativeHitPositionsResolveAgainstTheEntityOrDropTheHit)
{
    TestEntities xEntities;
    // With the entity known to the writer, the hit at x 10.5 is sent as an offset of 0.5 from the
    // entity at 10, along with the entity's own position.
    xEntities.m_xPositions[1001] = {10.0f, 0.0f, 20.0f};
    GLYNT_AttackMessage xMessage;
    xMessage.m_xWord = Word(GLYNT_WEAPON_M16, GLYNT_ATTACKUPDATE_APPENDEDDATA_HITS, 1, 2);
    xMessage.m_axHits[0] = Hit(1001, 4, 1.0f);
    xMessage.m_axHits[1] = Hit(TEVRA_GUID_UNREGISTERED, 1, 0.6f);
    const std::vector<u8> xBytes = Compressed(xMessage, true);

    // The reader sees the entity 1 m further on: the hit moves with it.
    xEntities.m_xPositions[1001] = {11.0f, 0.0f, 20.0f};
    GLYNT_AttackMessage xRead;
    ASSERT_TRUE(xRead.ReadCompressed(xBytes.data(), static_cast<u32>(xBytes.size())));
    // The offset is added to where the reader has the entity: 11 + 0.5 = 11.5.
    ExpectNear(xRead.m_axHits[0].m_xPosition, {11.5f, -1.25f, 20.0f}, 1.0f / 128.0f);
    EXPECT_TRUE(xRead.m_axHits[0].HasEntityPosition());

    // A reader that does not know the entity drops that hit and keeps the rest.
    xEntities.m_xPositions.clear();
    ASSERT_TRUE(xRead.ReadCompressed(xBytes.data(), static_cast<u32>(xBytes.size())));
    EXPECT_EQ(xRead.m_uDroppedHits, 1u);
    // The second hit has moved down into the first slot, so the kept hits stay packed together
    // from index 0.
    EXPECT_EQ(xRead.m_axHits[0].m_uHitEntity, TEVRA_GUID_UNREGISTERED);

    // A dedicated server resolves it against the firer's view carried in the record.
    xEntities.m_bDedicated = true;
    ASSERT_TRUE(xRead.ReadCompressed(xBytes.data(), static_cast<u32>(xBytes.size())));
    EXPECT_EQ(xRead.m_uDroppedHits, 0u);
    // The entity is still missing from the map, so the base is the position in the record: 10 +
    // 0.5 = 10.5, where the firer saw the hit.
    ExpectNear(xRead.m_axHits[0].m_xPosition, {10.5f, -1.25f, 20.0f}, 1.0f / 128.0f);
}

TEST(GLYNT_AttackMessage, LaunchAndGuidRecordsRoundTrip)
{
    TestEntities xEntities;
    GLYNT_AttackMessage xMessage;
    xMessage.m_xWord = Word(GLYNT_WEAPON_FRAG_GRENADE, GLYNT_ATTACKUPDATE_APPENDEDDATA_LAUNCH);
    xMessage.m_axLaunches[0] = {{1.0f, -2.0f, 3.0f}, {0.0f, 0.0f, 1.0f}, 35.0f, 1002};
    // Both forms are read back by the same checks; the start position gets a tolerance because of
    // the packed one.
    for (bool bCompressed : {false, true})
    {
        const std::vector<u8> xBytes = bCompressed ? Compressed(xMessage, true) : Plain(xMessage);
        GLYNT_AttackMessage xRead;
        ASSERT_TRUE(bCompressed ? xRead.ReadCompressed(xBytes.data(), static_cast<u32>(xBytes.size()))
                                : xRead.ReadPlain(xBytes.data(), static_cast<u32>(xBytes.size())));
        ExpectNear(xRead.m_axLaunches[0].m_xStart, {1.0f, -2.0f, 3.0f}, 0.01f);
        EXPECT_FLOAT_EQ(xRead.m_axLaunches[0].m_fSpeed, 35.0f);
        EXPECT_EQ(xRead.m_axLaunches[0].m_uTarget, 1002u);
    }

    // Three attacks here mean three entries of m_auGuids, so checking the last one shows that the
    // whole list came through.
    xMessage.m_xWord = Word(GLYNT_WEAPON_SYRINGE, GLYNT_ATTACKUPDATE_APPENDEDDATA_GUID, 1, 3);
    xMessage.m_xWord.SetPrimaryFire(false);
    xMessage.m_auGuids[0] = 1001;
    xMessage.m_auGuids[1] = 1002;
    xMessage.m_auGuids[2] = 1003;
    const std::vector<u8> xBytes = Compressed(xMessage, true);
    GLYNT_AttackMessage xRead;
    ASSERT_TRUE(xRead.ReadCompressed(xBytes.data(), static_cast<u32>(xBytes.size())));
    EXPECT_EQ(xRead.m_auGuids[2], 1003u);
}

TEST(GLYNT_AttackMessage, MalformedDataIsRefused)
{
    TestEntities xEntities;
    GLYNT_AttackMessage xGood;
    xGood.m_xWord = Word(GLYNT_WEAPON_M16, GLYNT_ATTACKUPDATE_APPENDEDDATA_HITS, 1, 1);
    xGood.m_axHits[0] = Hit(1001, 5, 1.0f);
    const std::vector<u8> xGoodPlain = Plain(xGood);

    // Overwrites one little-endian 32-bit value in a copy of the good message, so a case is wrong
    // in one place and its refusal can be traced to that field.
    auto Patched = [&](u32 uOffset, u32 uValue) {
        std::vector<u8> xBytes = xGoodPlain;
        Tevra_WriteLE32(xBytes.data() + uOffset, uValue);
        return xBytes;
    };
    // The weapon is in the low six bits of the word and the record count in bits 12 to 15, hence
    // the masks below: eleven records become 0xB000 in that field, one more than the ten a message
    // holds.
    const u32 uWord = xGood.m_xWord.GetWord();
    // Offsets start with the 4 bytes of the word. Within a hit, the position is at 12, the factor
    // at 28, the bone at 32, the attachment at 36 and a flag at 40, so the bone is at byte 36 of
    // the message. Bone 34 is one past the last node, 33. As floats, 0x7FC00000 is not a number,
    // 0x7F800000 is infinity and 0x40000000 is 2.
    const struct
    {
        const char* pcWhat;
        std::vector<u8> xBytes;
    } axCases[] = {
        {"cut short", std::vector<u8>(xGoodPlain.begin(), xGoodPlain.end() - 1)},
        {"one byte too many", [&] { auto x = xGoodPlain; x.push_back(0); return x; }()},
        {"weapon 52", Patched(0, (uWord & ~0x3Fu) | 52u)},
        {"weapon 63", Patched(0, (uWord & ~0x3Fu) | 63u)},
        {"high bits", Patched(0, uWord | 0x80000000u)},
        {"eleven records", Patched(0, (uWord & ~0xF000u) | (11u << 12))},
        {"bone 34", Patched(4 + 32, 34)},
        {"bone -1", Patched(4 + 32, 0xFFFFFFFFu)},
        {"attachment 4", Patched(4 + 36, 4)},
        {"factor NaN", Patched(4 + 28, 0x7FC00000u)},
        {"factor 2", Patched(4 + 28, 0x40000000u)},
        {"infinite position", Patched(4 + 12, 0x7F800000u)},
        {"flag byte 2", Patched(4 + 40, 2)},
    };
    GLYNT_AttackMessage xRead;
    for (const auto& rxCase : axCases)
        EXPECT_FALSE(xRead.ReadPlain(rxCase.xBytes.data(), static_cast<u32>(rxCase.xBytes.size()))) << rxCase.pcWhat;

    // Launch speeds below 64 only; nothing but padding may follow the compressed records.
    GLYNT_AttackMessage xLaunch;
    xLaunch.m_xWord = Word(GLYNT_WEAPON_AT4, GLYNT_ATTACKUPDATE_APPENDEDDATA_LAUNCH);
    // 64 is the first speed outside the range; the 35 in the round trip above is accepted.
    xLaunch.m_axLaunches[0] = {{0, 0, 0}, {0, 0, 1}, 64.0f, 999};
    std::vector<u8> xBytes(xLaunch.GetPlainSize());
    xLaunch.WritePlain(xBytes.data(), static_cast<u32>(xBytes.size()));
    EXPECT_FALSE(xRead.ReadPlain(xBytes.data(), static_cast<u32>(xBytes.size())));

    const std::vector<u8> xPacked = Compressed(xGood, true);
    std::vector<u8> xLonger = xPacked;
    // A whole extra byte is refused even when it is zero, since padding can only fill up the last
    // byte of the records.
    xLonger.push_back(0);
    EXPECT_FALSE(xRead.ReadCompressed(xLonger.data(), static_cast<u32>(xLonger.size())));
    EXPECT_FALSE(xRead.ReadCompressed(xPacked.data(), static_cast<u32>(xPacked.size()) - 1));
    // The packed form puts the weapon in the top six bits of the first byte, so 0xFC is 111111
    // followed by 00.
    const u8 auBadWeapon[] = {0xFC, 0, 0, 0}; // weapon 63
    EXPECT_FALSE(xRead.ReadCompressed(auBadWeapon, sizeof(auBadWeapon)));
}

TEST(GLYNT_Inventory_Messages, TheBufferCountsRoundsAndAttacksAndHoldsTenRecords)
{
    TestOwner xOwner;
    GLYNT_Inventory_Messages::ClearBuffer();
    // A 3-round burst whose bullets make 2, 1 and 1 hit records.
    GLYNT_Attack_Data xShot = Word(GLYNT_WEAPON_M16, GLYNT_ATTACKUPDATE_APPENDEDDATA_HITS, 1, 1);
    xShot.SetDelayBetweenShots(true);
    // The last argument marks the first record of a bullet. Over the four records the rounds go 1,
    // 1, 2, 3 while the attacks go 1, 2, 3, 4, so a bullet that hits twice costs one round.
    for (u32 uHits : {2u, 1u, 1u})
        for (u32 u = 0; u < uHits; ++u)
            GLYNT_Inventory_Messages::BufferHit(xOwner, xShot, Hit(1001, 4, 1.0f), 999, u == 0);
    // A reference to the one shared buffer, not a copy: the checks further down see what was
    // buffered after each clear.
    const GLYNT_AttackMessage& rxBuffer = GLYNT_Inventory_Messages::GetBuffer();
    EXPECT_EQ(rxBuffer.m_xWord.GetRoundsUsed(), 3u);
    EXPECT_EQ(rxBuffer.m_xWord.GetAttacksMade(), 4u);
    // Comes from TestOwner, not from the shot.
    EXPECT_EQ(rxBuffer.m_xWord.GetAmmoCount(), 30u);
    EXPECT_TRUE(rxBuffer.m_xWord.IsDelayBetweenShots());

    // Ten records are kept; an eleventh hit is not buffered.
    GLYNT_Inventory_Messages::ClearBuffer();
    // The bone is the loop index, so slot 9 holding bone 9 below shows that the eleventh hit did
    // not overwrite the tenth.
    for (u32 u = 0; u < 11; ++u)
        GLYNT_Inventory_Messages::BufferHit(xOwner, xShot, Hit(1001, static_cast<s32>(u), 1.0f), 999, true);
    EXPECT_EQ(rxBuffer.m_xWord.GetAttacksMade(), 10u);
    EXPECT_EQ(rxBuffer.m_axHits[9].m_iHitBoneID, 9);

    // Another weapon in the same frame is refused.
    AssertCapture xCapture;
    // The refusal raises an assert, which the capture takes so that the test can check its text.
    // The first weapon's record stays as it was.
    GLYNT_Inventory_Messages::ClearBuffer();
    GLYNT_Inventory_Messages::BufferHit(xOwner, xShot, Hit(1001, 1, 1.0f), 999, true);
    GLYNT_Inventory_Messages::BufferHit(xOwner, Word(GLYNT_WEAPON_G3, 0), Hit(1001, 1, 1.0f), 999, true);
    EXPECT_TRUE(xCapture.HasMessage("More than one weapon used in one frame"));
    EXPECT_EQ(rxBuffer.m_xWord.GetAttacksMade(), 1u);
    // The buffer is static and would carry this record into the next test.
    GLYNT_Inventory_Messages::ClearBuffer();
}

namespace
{
// A host (player 1000) whose remote machine 1 holds player 1001 and machine 2 player 1002; the server handler
// reads attack messages as the firer's server inventory would.
class AttackMessageNetworkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The handlers are static functions and find the fixture through this pointer, so it is
        // set before the network starts.
        s_pxTest = this;
        m_pxTransport = std::make_unique<FakeNetworkTransport>();
        ASSERT_TRUE(Tevra_Network::Start(true, true, &ServerHandler, &ClientHandler, 1, 8, 4, nullptr));
        // Handles come out in order, so the two remotes are machines 1 and 2, the numbers the test
        // sends from.
        for (u32 u = 0; u < 2; ++u)
        {
            const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
            Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0x7F000001, 4000, nullptr, 0);
        }
    }
    void TearDown() override
    {
        m_pxTransport.reset();
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        // Cleared after the stop, so a handler called up to then still finds the fixture.
        s_pxTest = nullptr;
    }
    static bool ServerHandler(Tevra_Message* pxMessage)
    {
        if (pxMessage->GetMessageId() != GLYNT_MSG_INVENTORY_ATTACK_MESSAGE)
            return false;
        GLYNT_AttackMessage xRead;
        // Stores the verdict, good or bad, in order of arrival. The handler then returns true
        // either way, since a refused message has still been dealt with.
        s_pxTest->m_xResults.push_back(GLYNT_AttackMessage::ReadMessage(*pxMessage, s_pxTest->m_uOwner, false, xRead));
        return true;
    }
    static bool ClientHandler(Tevra_Message*) { return false; }

    static AttackMessageNetworkTest* s_pxTest;
    TestClock m_xClock;
    std::unique_ptr<FakeNetworkTransport> m_pxTransport;
    // The player whose inventory the messages are read for, and so the one whose machine may send
    // them.
    Tevra_Guid m_uOwner = 1001;
    std::vector<bool> m_xResults;
};
AttackMessageNetworkTest* AttackMessageNetworkTest::s_pxTest = nullptr;
} // namespace

TEST_F(AttackMessageNetworkTest, OnlyTheFirersMachineMayReportItsAttacks)
{
    TestEntities xEntities;
    GLYNT_AttackMessage xMessage;
    xMessage.m_xWord = Word(GLYNT_WEAPON_M16, GLYNT_ATTACKUPDATE_APPENDEDDATA_HITS);
    xMessage.m_axHits[0] = Hit(1002, 4, 1.0f);
    const std::vector<u8> xBytes = Plain(xMessage);

    RemoteReportCapture xReports;
    // The good case: machine 1 holds player 1001, the owner of the inventory.
    FakeReceive(1, GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, TEVRA_GUID_SERVER, 1001, xBytes, false);
    Tevra_Network::Update();
    // Machine 2 claims to speak for player 1001.
    FakeReceive(2, GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, TEVRA_GUID_SERVER, 1002, xBytes, false);
    // Machine 1 sends a malformed one.
    FakeReceive(1, GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, TEVRA_GUID_SERVER, 1001,
                std::vector<u8>(xBytes.begin(), xBytes.begin() + 10), false);
    // Takes both waiting messages in one update, in the order they were sent, giving results 1 and
    // 2. Ten bytes are the word and six bytes of a 68-byte hit.
    Tevra_Network::Update();
    ASSERT_EQ(m_xResults.size(), 3u);
    EXPECT_TRUE(m_xResults[0]);
    EXPECT_FALSE(m_xResults[1]);
    EXPECT_FALSE(m_xResults[2]);
    // One report for each refusal and none for the accepted message.
    EXPECT_EQ(xReports.Count(), 2u);
}

TEST(GLYNT_InventorySnapshot, WritesTheCompactFormAndKeepsLargeRoundsWhole)
{
    GLYNT_InventorySnapshot xSnapshot;
    xSnapshot.m_uCurrentWeapon = GLYNT_WEAPON_M16;
    xSnapshot.m_uNumWeapons = 1;
    xSnapshot.m_axWeapons[0] = {GLYNT_WEAPON_M16, 1, 30, 0};
    xSnapshot.m_uNumAmmos = 1;
    xSnapshot.m_axAmmos[0] = {GLYNT_AMMO_RIFLE, 90};
    // Four bytes of header, four for the weapon and three for the ammunition. A weapon's loaded
    // counts take one byte each while they fit.
    ASSERT_EQ(xSnapshot.GetSize(), 11u);
    std::vector<u8> xBytes(11);
    ASSERT_TRUE(xSnapshot.Write(xBytes.data(), 11));
    // The header is the current weapon, the number of weapons, the number of ammunition types and
    // the special items. The weapon follows as type, number held, 0x1E for 30 rounds and 0 for the
    // second count. The ammunition is its type and 90 as 0x5A 0x00, low byte first.
    EXPECT_EQ(xBytes, (std::vector<u8>{0x01, 0x01, 0x01, 0x00, 0x01, 0x01, 0x1E, 0x00, 0x00, 0x5A, 0x00}));

    // A minigun's 300 rounds survive (they would arrive as 44 in a byte).
    xSnapshot.m_uNumWeapons = 2;
    xSnapshot.m_axWeapons[1] = {GLYNT_WEAPON_MINIGUN, 1, 300, 0};
    xBytes.assign(xSnapshot.GetSize(), 0);
    // One count above 255 widens both weapon entries to six bytes, with two bytes for each loaded
    // count: 4 + 12 + 3 = 19. The M16 is widened as well, though its 30 would fit in a byte.
    EXPECT_EQ(xBytes.size(), 4u + 6u * 2u + 3u);
    ASSERT_TRUE(xSnapshot.Write(xBytes.data(), static_cast<u32>(xBytes.size())));
    GLYNT_InventorySnapshot xRead;
    ASSERT_TRUE(xRead.Read(xBytes.data(), static_cast<u32>(xBytes.size())));
    EXPECT_EQ(xRead.m_axWeapons[1].m_uPrimaryLoaded, 300u);
    EXPECT_EQ(xRead.m_axWeapons[0].m_uPrimaryLoaded, 30u);
    EXPECT_EQ(xRead.m_axAmmos[0].m_uCount, 90u);
}

TEST(GLYNT_InventorySnapshot, MalformedSnapshotsAreRefused)
{
    const std::vector<u8> xGood = {0x01, 0x01, 0x01, 0x00, 0x01, 0x01, 0x1E, 0x00, 0x00, 0x5A, 0x00};
    // Changes a single byte of the good snapshot, so the length stays right and the value itself
    // has to cause the refusal.
    auto With = [&](u32 uOffset, u8 uValue) {
        std::vector<u8> xBytes = xGood;
        xBytes[uOffset] = uValue;
        return xBytes;
    };
    // The limits are tried just past their edge where one applies: 31 rounds for a magazine of 30,
    // and 0x59 + 2 x 256 = 601 rifle rounds. Other cases announce more than the bytes hold, such
    // as a special item at offset 3 or 60 weapons at offset 1.
    const struct
    {
        const char* pcWhat;
        std::vector<u8> xBytes;
    } axCases[] = {
        {"empty", {}},
        {"cut short", std::vector<u8>(xGood.begin(), xGood.end() - 1)},
        {"current weapon 50", With(0, 50)},
        {"weapon type 49", With(4, 49)},
        {"two held of a rifle", With(5, 2)},
        {"31 rounds in a 30-round magazine", With(6, 31)},
        {"ammunition type 4", With(8, 4)},
        {"601 rifle rounds", [&] { auto x = xGood; x[9] = 0x59; x[10] = 0x02; return x; }()},
        {"special item without its bytes", With(3, 1)},
        {"counts beyond the table", With(1, 60)},
    };
    GLYNT_InventorySnapshot xRead;
    for (const auto& rxCase : axCases)
        EXPECT_FALSE(xRead.Read(rxCase.xBytes.data(), static_cast<u32>(rxCase.xBytes.size()))) << rxCase.pcWhat;
    // The unchanged bytes are accepted, so the refusals above come from the changes, and a reader
    // that has refused data can be used again.
    ASSERT_TRUE(xRead.Read(xGood.data(), static_cast<u32>(xGood.size())));

    // Entries out of type order.
    GLYNT_InventorySnapshot xTwo;
    xTwo.m_uCurrentWeapon = GLYNT_WEAPON_M16;
    xTwo.m_uNumWeapons = 2;
    // The M16 is type 1, as the bytes above show, so it has to come before the pistol. Write
    // accepts the wrong order and Read refuses it.
    xTwo.m_axWeapons[0] = {GLYNT_WEAPON_COLT45, 1, 7, 0};
    xTwo.m_axWeapons[1] = {GLYNT_WEAPON_M16, 1, 30, 0};
    std::vector<u8> xBytes(xTwo.GetSize());
    ASSERT_TRUE(xTwo.Write(xBytes.data(), static_cast<u32>(xBytes.size())));
    EXPECT_FALSE(xRead.Read(xBytes.data(), static_cast<u32>(xBytes.size())));
}

namespace
{
// The hook is a plain function without a user pointer, so it leaves the bytes here for the test.
std::vector<u8> s_xShownLocally;
void RecordLocalEffects(const Tevra_Message& xMessage)
{
    const u8* pData = static_cast<const u8*>(xMessage.GetConstData());
    // Copied, so the test can read the bytes after the send has finished with the message.
    s_xShownLocally.assign(pData, pData + xMessage.GetDataSize());
}
} // namespace

TEST(GLYNT_Inventory_Messages, APlayersOwnShotsGoToTheLocalFiringEffectsAndEmptyTheBuffer)
{
    TestOwner xOwner;
    GLYNT_Inventory_Messages::SetLocalEffectsHook(&RecordLocalEffects);
    s_xShownLocally.clear();
    GLYNT_Inventory_Messages::ClearBuffer();
    GLYNT_Inventory_Messages::SendAttackMessage(xOwner); // nothing buffered: nothing sent
    EXPECT_EQ(xOwner.m_uSent, 0u);
    EXPECT_TRUE(s_xShownLocally.empty());

    // The word is passed with data type 0, yet a full hit record comes out below: BufferHit marks
    // the message as carrying hits itself.
    GLYNT_Inventory_Messages::BufferHit(xOwner, Word(GLYNT_WEAPON_M16, 0), Hit(1001, 4, 1.0f), 999, true);
    GLYNT_Inventory_Messages::SendAttackMessage(xOwner);
    EXPECT_EQ(xOwner.m_uSent, 1u);
    // One word and one hit. The local effects receive the plain form, which is why ReadPlain can
    // take it.
    ASSERT_EQ(s_xShownLocally.size(), 4u + 68u);
    GLYNT_AttackMessage xShown;
    EXPECT_TRUE(xShown.ReadPlain(s_xShownLocally.data(), static_cast<u32>(s_xShownLocally.size())));
    EXPECT_EQ(xShown.m_axHits[0].m_uHitEntity, 1001u);
    // Sending empties the buffer, so the next frame does not repeat this shot.
    EXPECT_EQ(GLYNT_Inventory_Messages::GetBuffer().m_xWord.GetAttacksMade(), 0u);
    // The hook is static and would go on recording in later tests.
    GLYNT_Inventory_Messages::SetLocalEffectsHook(nullptr);
}
