/*
 * Checks a store of datagrams keyed by the 16-bit sequence number in their first two bytes, with
 * limits on message count and total bytes. An accepted insert hands the array to the store; a
 * refused one leaves it with the caller, who must free it. One test provokes the refusals in turn,
 * the other mixes random inserts and removals and then checks what is left.
 */
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Network/Tevra_NetProtocol.h"
#include "Independent/Network/Tevra_NetReliableStore.h"
#include "Support/WireFields.h"

#include <gtest/gtest.h>
#include <map>
#include <random>

namespace
{
u8* MakeDatagram(u16 uSequence, u32 uLength)
{
    u8* pcData = TEVRA_NEW_ARRAY(u8, uLength);
    WriteField16(pcData, uSequence);
    return pcData;
}
} // namespace

TEST(Tevra_NetReliableStore, LimitsRefuseWithoutTakingOwnership)
{
    Tevra_NetReliableStore xStore;
    for (u16 u = 1; u <= TEVRA_NETWORK_BUFFER_MAX_MESSAGES; ++u)
        ASSERT_EQ(xStore.Insert(MakeDatagram(u, 8), 8, u), Tevra_NetReliableStore::INSERT_OK);
    u8* pcExtra = MakeDatagram(500, 8);
    EXPECT_EQ(xStore.Insert(pcExtra, 8, 0), Tevra_NetReliableStore::INSERT_TOO_MANY);
    // Frees a slot, so the refusals that follow can't come from the count limit.
    EXPECT_TRUE(xStore.Remove(1));
    EXPECT_FALSE(xStore.Remove(1));
    WriteField16(pcExtra, 2);
    EXPECT_EQ(xStore.Insert(pcExtra, 8, 0), Tevra_NetReliableStore::INSERT_DUPLICATE);
    WriteField16(pcExtra, 0);
    EXPECT_EQ(xStore.Insert(pcExtra, 8, 0), Tevra_NetReliableStore::INSERT_NO_MESSAGE);
    TEVRA_DELETE_ARRAY(pcExtra);

    Tevra_NetReliableStore xBytes;
    // With a single message stored, 16000 bytes fit but 1000 more don't, so this refusal comes
    // from the byte limit.
    ASSERT_EQ(xBytes.Insert(MakeDatagram(1, 16000), 16000, 0), Tevra_NetReliableStore::INSERT_OK);
    u8* pcLarge = MakeDatagram(2, 1000);
    EXPECT_EQ(xBytes.Insert(pcLarge, 1000, 0), Tevra_NetReliableStore::INSERT_BUFFER_FULL);
    TEVRA_DELETE_ARRAY(pcLarge);
    EXPECT_EQ(xBytes.GetTotalMessageSize(), 16000u);
}

// The index follows every insert and removal: compared with a plain map over a long random run whose numbers
// wrap and collide in the index.
TEST(Tevra_NetReliableStore, IndexAgreesWithAReferenceMap)
{
    Tevra_NetReliableStore xStore;
    std::map<u16, u32> xReference;
    std::mt19937 xRandom(12345);
    u16 uNext = 60000;
    for (u32 uStep = 0; uStep < 50000; ++uStep)
    {
        // An empty map forces an insert, which keeps the modulo by its size below from dividing by
        // zero; at 100 entries a removal is forced.
        if (xReference.size() < 100 && (xRandom() % 3 != 0 || xReference.empty()))
        {
            do
                ++uNext;
            while (Tevra_NetIsUnusedSequenceNumber(uNext));
            // Lengths run from 4 to 63, so 100 entries hold at most 6300 bytes, well under the
            // 16000 accepted above.
            const u32 uLength = 4 + xRandom() % 60;
            ASSERT_EQ(xStore.Insert(MakeDatagram(uNext, uLength), uLength, uStep), Tevra_NetReliableStore::INSERT_OK);
            xReference[uNext] = uLength;
        }
        else
        {
            auto xIt = xReference.begin();
            std::advance(xIt, xRandom() % xReference.size());
            ASSERT_TRUE(xStore.Remove(xIt->first));
            xReference.erase(xIt);
        }
        ASSERT_EQ(xStore.GetNumberOfMessages(), xReference.size());
    }
    u32 uTotal = 0;
    for (const auto& [uSequence, uLength] : xReference)
    {
        EXPECT_TRUE(xStore.Contains(uSequence));
        uTotal += uLength;
    }
    EXPECT_EQ(xStore.GetTotalMessageSize(), uTotal);
    // The reverse of the Contains check: no entry may be left that the map has dropped.
    for (u32 u = 0; u < xStore.GetNumberOfMessages(); ++u)
        EXPECT_EQ(xReference.count(xStore.GetEntry(u).GetSequenceNumber()), 1u);
}
