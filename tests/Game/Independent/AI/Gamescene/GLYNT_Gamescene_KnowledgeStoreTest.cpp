// The squad's knowledge store on its own: link lifetimes in decay ticks, the best-target search with its kind and
// state weights, the saved form (byte for byte, no addresses), refused records and an empty sense-link pool.

#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_KnowledgeStore.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseKnowledge.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseLink.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

#include "Support/InputRefusalCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using Store = GLYNT_Gamescene_KnowledgeStore;

constexpr Tevra_Guid ENEMY_A = 100101;
constexpr Tevra_Guid ENEMY_B = 100103;
constexpr Tevra_Guid ENEMY_C = 100105;

class KnowledgeStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { GLYNT_AI_SenseLink::Initialise(); }
    void TearDown() override
    {
        EXPECT_EQ(GLYNT_AI_SenseLink::GetNumAllocated(), 0u) << "a link was not given back";
        GLYNT_AI_SenseLink::Shutdown();
    }

    // A link of the member about the entity: its type, where it was last known (x only), its kind and lifetime.
    static GLYNT_AI_SenseLink* Know(Store& rxStore, u32 uMember, Tevra_Guid uEntity, u32 uType, f32 fX,
                                    u32 uKind = 2, u32 uCounter = Store::COUNTER_SEEN)
    {
        GLYNT_AI_SenseLink* pxLink = rxStore.AddLink(uMember);
        EXPECT_NE(pxLink, nullptr);
        if (!pxLink)
            return nullptr;
        pxLink->m_uGuid = uEntity;
        pxLink->SetType(uType);
        pxLink->m_xPosition = Tevra_Vector_3(fX, 0.0f, 0.0f);
        Store::SetKind(*pxLink, uKind);
        Store::SetCounter(*pxLink, uCounter);
        return pxLink;
    }
    static Tevra_Guid Best(const Store& xStore, u32 uMember, bool& rbConfirmed)
    {
        const GLYNT_AI_SenseLink* pxLink = xStore.FindBestTarget(uMember, Tevra_Vector_3(), rbConfirmed);
        return pxLink ? pxLink->m_uGuid : TEVRA_GUID_UNREGISTERED;
    }
    static std::vector<u8> Saved(const Store& xStore)
    {
        std::vector<u8> xBytes(xStore.GetSaveSize());
        Tevra_Chunk_MemoryStream xOut(static_cast<u32>(xBytes.size()), static_cast<void*>(xBytes.data()));
        xStore.Write(xOut);
        EXPECT_EQ(static_cast<u32>(xOut.Tell()), xBytes.size());
        EXPECT_FALSE(xOut.HasFailed());
        return xBytes;
    }
    // Reads the bytes into the store; whether the record was taken, and the bytes the reader left.
    static bool Load(Store& rxStore, const std::vector<u8>& xBytes, u32* puLeft = nullptr)
    {
        Tevra_Chunk_MemoryStream xIn(static_cast<u32>(xBytes.size()), static_cast<const void*>(xBytes.data()));
        const bool bTaken = rxStore.Read(xIn) && !Tevra_EntityRecord::IsRefused(xIn);
        if (puLeft)
            *puLeft = Tevra_EntityRecord::GetBytesLeft(xIn);
        return bTaken;
    }
    static std::vector<Tevra_Guid> Guids(const Store& xStore, u32 uMember)
    {
        std::vector<Tevra_Guid> xGuids;
        for (const GLYNT_AI_SenseLink* pxLink = xStore.GetHead(uMember); pxLink; pxLink = pxLink->m_pxNext)
            xGuids.push_back(pxLink->m_uGuid);
        return xGuids;
    }
};
} // namespace

TEST_F(KnowledgeStoreTest, ALinkLivesItsCounterInTicksOfAFifthOfASecond)
{
    Store xStore(2);
    Know(xStore, 0, ENEMY_A, GLYNT_VISIBILITY_SEEN, 0.0f, 2, 1);
    Know(xStore, 0, ENEMY_B, GLYNT_VISIBILITY_SEEN, 0.0f, 2, Store::COUNTER_SEEN);
    Know(xStore, 1, ENEMY_C, GLYNT_VISIBILITY_BLOCKED, 0.0f, 2, 0); // made without a lifetime
    ASSERT_EQ(xStore.GetNumLinks(0), 2u);

    // Counter 1 and counter 0 are gone at the next tick; the others lose one.
    xStore.Decay();
    EXPECT_EQ(Guids(xStore, 0), std::vector<Tevra_Guid>{ENEMY_B});
    EXPECT_EQ(xStore.GetNumLinks(0), 1u);
    EXPECT_EQ(xStore.GetHead(1), nullptr);
    EXPECT_EQ(xStore.GetNumLinks(1), 0u);

    // 300 ticks of 0.2 s: still there after 299, gone at the 300th (60 s).
    for (u32 uTick = 2; uTick < Store::COUNTER_SEEN; ++uTick)
        xStore.Decay();
    ASSERT_NE(xStore.FindLink(0, ENEMY_B), nullptr);
    EXPECT_EQ(Store::GetCounter(*xStore.FindLink(0, ENEMY_B)), 1u);
    xStore.Decay();
    EXPECT_EQ(xStore.FindLink(0, ENEMY_B), nullptr);
    EXPECT_EQ(xStore.GetNumLinks(0), 0u);
}

TEST_F(KnowledgeStoreTest, TheSquadsBitsKeepOutOfTheSensesBits)
{
    Store xStore(1);
    GLYNT_AI_SenseLink* pxLink = Know(xStore, 0, ENEMY_A, GLYNT_VISIBILITY_SEEN, 0.0f, 5, 0);
    ASSERT_NE(pxLink, nullptr);
    pxLink->SetConfirmed(true);
    pxLink->SetStrength(0.5f);
    pxLink->SetBits(GLYNT_AI_SenseKnowledge::BIT_CONSPICUOUS | GLYNT_AI_SenseKnowledge::BIT_FRIEND_AIMS_AT_IT, true);
    pxLink->SetBits(Store::HEARD_LOUD_BIT | Store::HEARD_QUIET_BIT, true);
    Store::SetCounter(*pxLink, 99999); // held at the counter's top
    Store::RaiseCounter(*pxLink, 300); // never lowers it

    EXPECT_EQ(Store::GetCounter(*pxLink), Store::COUNTER_MAX);
    EXPECT_EQ(Store::GetKind(*pxLink), 5u);
    EXPECT_EQ(pxLink->GetType(), GLYNT_VISIBILITY_SEEN);
    EXPECT_TRUE(pxLink->IsConfirmed());
    EXPECT_FLOAT_EQ(pxLink->GetStrength(), 0.5f);
    EXPECT_TRUE(
        pxLink->HasBits(GLYNT_AI_SenseKnowledge::BIT_CONSPICUOUS | GLYNT_AI_SenseKnowledge::BIT_FRIEND_AIMS_AT_IT));
    Store::SetCounter(*pxLink, 300);
    Store::SetKind(*pxLink, 3);
    EXPECT_EQ(pxLink->m_uFlags, GLYNT_VISIBILITY_SEEN | GLYNT_AI_SenseLink::CONFIRMED_BIT | Store::HEARD_LOUD_BIT |
                                    Store::HEARD_QUIET_BIT | (300u << 7) | (3u << 20) | (8u << 23) |
                                    GLYNT_AI_SenseKnowledge::BIT_CONSPICUOUS |
                                    GLYNT_AI_SenseKnowledge::BIT_FRIEND_AIMS_AT_IT);
}

TEST_F(KnowledgeStoreTest, ASeenLinkBeatsEveryOtherWhateverItsDistance)
{
    Store xStore(1);
    Know(xStore, 0, ENEMY_A, GLYNT_VISIBILITY_BEHIND, 1.0f);
    Know(xStore, 0, ENEMY_B, GLYNT_VISIBILITY_SEEN, 50.0f);
    bool bConfirmed = false;
    EXPECT_EQ(Best(xStore, 0, bConfirmed), ENEMY_B);
    EXPECT_TRUE(bConfirmed);

    // Without the seen link the nearest of types 2 to 4 is the best, not confirmed; dead and friendly entities are
    // never targets, however near.
    Store xUnseen(1);
    Know(xUnseen, 0, ENEMY_A, GLYNT_VISIBILITY_OUTSIDE_VIEW, 30.0f);
    Know(xUnseen, 0, ENEMY_B, GLYNT_VISIBILITY_BLOCKED, 20.0f);
    Know(xUnseen, 0, ENEMY_C, GLYNT_VISIBILITY_DEAD, 0.5f);
    Know(xUnseen, 0, ENEMY_C + 2, GLYNT_VISIBILITY_NOT_ENEMY, 0.5f);
    bConfirmed = true;
    EXPECT_EQ(Best(xUnseen, 0, bConfirmed), ENEMY_B);
    EXPECT_FALSE(bConfirmed);

    Store xNothing(1);
    Know(xNothing, 0, ENEMY_C, GLYNT_VISIBILITY_DEAD, 1.0f);
    bConfirmed = true;
    EXPECT_EQ(xNothing.FindBestTarget(0, Tevra_Vector_3(), bConfirmed), nullptr);
    EXPECT_FALSE(bConfirmed);
}

TEST_F(KnowledgeStoreTest, WeightsByKindAndByTheWeightingBits)
{
    using K = GLYNT_AI_SenseKnowledge;
    // Each row: a link at 10 m (squared 100) of the kind with the bits, and the weighted distance it gets.
    const struct
    {
        u32 uKind;
        u32 uBits;
        f32 fWeighted;
    } axCases[] = {
        {2, 0, 100.0f},        // a human
        {0, 0, 100.0f},        // anything else
        {1, 0, 100.0f},        // a gun turret
        {3, 0, 10000.0f},      // a helicopter: a hundred times a human
        {4, 0, 400.0f},        // a wheeled vehicle
        {5, 0, 900.0f},        // a boat
        {6, 0, 0.0f},          // kinds 6 and 7 weigh nothing
        {2, K::BIT_FRIEND_AIMS_AT_IT, 0.1f},
        {2, K::BIT_FRIEND_AIMS_AT_IT | K::BIT_CONSPICUOUS | K::BIT_PLAYER_AIMS_AT_IT, 0.1f}, // bit 31 first
        {2, K::BIT_CONSPICUOUS, 2.0f},
        {2, K::BIT_CONSPICUOUS | K::BIT_PLAYER_AIMS_AT_IT, 50.0f},
        {2, K::BIT_CONSPICUOUS | K::BIT_BEHIND_PLAYER, 2.0f},
        {2, K::BIT_BEHIND_PLAYER | K::BIT_AIMS_AT_OWNER, 10.0f},
        {2, K::BIT_PLAYER_AIMS_AT_IT, 400.0f},
        {2, K::BIT_AIMS_AT_OWNER, 400.0f},
        {3, K::BIT_FRIEND_AIMS_AT_IT, 10.0f},
    };
    for (const auto& rxCase : axCases)
    {
        GLYNT_AI_SenseLink xLink;
        xLink.m_xPosition = Tevra_Vector_3(0.0f, 6.0f, 8.0f);
        Store::SetKind(xLink, rxCase.uKind);
        xLink.SetBits(rxCase.uBits, true);
        EXPECT_NEAR(Store::GetWeightedDistance(xLink, Tevra_Vector_3()), rxCase.fWeighted, rxCase.fWeighted * 1e-5f)
            << "kind " << rxCase.uKind << " bits 0x" << std::hex << rxCase.uBits;
    }

    // In the search: a helicopter at 5 m loses to a man at 40 m; a man a friend aims at wins over a nearer one.
    Store xStore(1);
    Know(xStore, 0, ENEMY_A, GLYNT_VISIBILITY_SEEN, 5.0f, 3);
    Know(xStore, 0, ENEMY_B, GLYNT_VISIBILITY_SEEN, 40.0f, 2);
    bool bConfirmed = false;
    EXPECT_EQ(Best(xStore, 0, bConfirmed), ENEMY_B);
    Know(xStore, 0, ENEMY_C, GLYNT_VISIBILITY_SEEN, 100.0f, 2)->SetBits(K::BIT_FRIEND_AIMS_AT_IT, true);
    EXPECT_EQ(Best(xStore, 0, bConfirmed), ENEMY_C);
}

TEST_F(KnowledgeStoreTest, EqualWeightsKeepTheEarlierLinkOfTheList)
{
    Store xStore(1);
    // New links go to the head: C, then B, then A in list order.
    Know(xStore, 0, ENEMY_A, GLYNT_VISIBILITY_SEEN, 10.0f);
    Know(xStore, 0, ENEMY_B, GLYNT_VISIBILITY_SEEN, -10.0f);
    Know(xStore, 0, ENEMY_C, GLYNT_VISIBILITY_SEEN, 10.0f);
    EXPECT_EQ(Guids(xStore, 0), (std::vector<Tevra_Guid>{ENEMY_C, ENEMY_B, ENEMY_A}));
    bool bConfirmed = false;
    EXPECT_EQ(Best(xStore, 0, bConfirmed), ENEMY_C);
}

TEST_F(KnowledgeStoreTest, ForgettingAnEntityTakesItFromEveryMember)
{
    Store xStore(3);
    Know(xStore, 0, ENEMY_A, GLYNT_VISIBILITY_SEEN, 0.0f);
    Know(xStore, 0, ENEMY_B, GLYNT_VISIBILITY_SEEN, 0.0f);
    Know(xStore, 0, ENEMY_A, GLYNT_VISIBILITY_BLOCKED, 0.0f); // a second link about it, at the head
    Know(xStore, 2, ENEMY_A, GLYNT_VISIBILITY_SEEN, 0.0f);
    xStore.RemoveLinksAbout(ENEMY_A);
    EXPECT_EQ(Guids(xStore, 0), std::vector<Tevra_Guid>{ENEMY_B});
    EXPECT_EQ(xStore.GetNumLinks(0), 1u);
    EXPECT_EQ(xStore.GetNumLinks(2), 0u);
    EXPECT_EQ(GLYNT_AI_SenseLink::GetNumAllocated(), 1u);

    xStore.ClearMember(0);
    EXPECT_EQ(xStore.GetHead(0), nullptr);
    EXPECT_EQ(GLYNT_AI_SenseLink::GetNumAllocated(), 0u);
}

TEST_F(KnowledgeStoreTest, SavedKnowledgeReadsBackByteForByteWithoutAddresses)
{
    Store xStore(4);
    GLYNT_AI_SenseLink* pxFirst = Know(xStore, 1, ENEMY_A, GLYNT_VISIBILITY_SEEN, 1.5f, 2, 300);
    pxFirst->SetBits(GLYNT_AI_SenseKnowledge::BIT_BEHIND_PLAYER, true);
    Know(xStore, 1, ENEMY_B, GLYNT_VISIBILITY_BLOCKED, -2.0f, 4, 17);
    Know(xStore, 3, ENEMY_C, GLYNT_VISIBILITY_OUTSIDE_VIEW, 7.0f, 3, 150);
    const std::vector<u8> xSaved = Saved(xStore);
    // Mask, then member 1 (count, two links), then member 3 (count, one link).
    ASSERT_EQ(xSaved.size(), 4u + 4u + 2u * Store::SAVED_LINK_BYTES + 4u + Store::SAVED_LINK_BYTES);
    Tevra_RecordReader xWords(xSaved.data(), static_cast<u32>(xSaved.size()));
    EXPECT_EQ(xWords.ReadU32(), 0x0Au);
    EXPECT_EQ(xWords.ReadU32(), 2u);
    EXPECT_EQ(xWords.ReadU32(), 0u) << "the next link is no address";
    EXPECT_EQ(xWords.ReadU32(), xStore.FindLink(1, ENEMY_B)->m_uFlags) << "the head comes first";
    xWords.Skip(12);
    EXPECT_EQ(xWords.ReadU32(), ENEMY_B);
    EXPECT_EQ(xWords.ReadU32(), 0u);

    Store xLoaded(4);
    u32 uLeft = 1;
    ASSERT_TRUE(Load(xLoaded, xSaved, &uLeft));
    EXPECT_EQ(uLeft, 0u);
    EXPECT_EQ(Guids(xLoaded, 1), (std::vector<Tevra_Guid>{ENEMY_B, ENEMY_A}));
    EXPECT_EQ(xLoaded.GetNumLinks(1), 2u);
    EXPECT_EQ(xLoaded.GetNumLinks(3), 1u);
    EXPECT_EQ(xLoaded.GetHead(0), nullptr);
    EXPECT_EQ(Saved(xLoaded), xSaved);

    // A save of the old form held the link's address there: it is read past, and the list order comes from the
    // order of the records.
    std::vector<u8> xWithAddresses = xSaved;
    for (u32 uOffset : {8u, 8u + Store::SAVED_LINK_BYTES, 8u + 2u * Store::SAVED_LINK_BYTES + 4u})
    {
        xWithAddresses[uOffset] = 0xE0;
        xWithAddresses[uOffset + 3] = 0x7F;
    }
    Store xFromAddresses(4);
    ASSERT_TRUE(Load(xFromAddresses, xWithAddresses));
    EXPECT_EQ(Saved(xFromAddresses), xSaved);

    // A store without members saves nothing and reads nothing.
    Store xEmpty(0);
    EXPECT_EQ(xEmpty.GetSaveSize(), 0u);
    EXPECT_TRUE(Load(xEmpty, std::vector<u8>{}));
}

TEST_F(KnowledgeStoreTest, KnowledgeThatDoesNotFitItsMembersOrItsBytesIsRefused)
{
    const auto Words = [](std::initializer_list<u32> xWords)
    {
        std::vector<u8> xBytes(xWords.size() * 4);
        Tevra_RecordWriter xWriter(xBytes.data(), static_cast<u32>(xBytes.size()));
        for (u32 uWord : xWords)
            xWriter.WriteU32(uWord);
        return xBytes;
    };
    const struct
    {
        const char* pcWhat;
        std::vector<u8> xBytes;
        const char* pcReport;
    } axCases[] = {
        {"a member bit beyond the members", Words({0x10u}), "beyond its 3 members"},
        {"a member with no links", Words({0x1u, 0u}), "holds no links"},
        {"a count beyond the bytes", Words({0x1u, 2u, 0u, 5u, 0u, 0u, 0u, ENEMY_A}), "do not fit the record"},
        {"a count that would wrap", Words({0x1u, 0x0AAAAAABu}), "do not fit the record"},
        {"a mask cut short", std::vector<u8>{1, 0}, nullptr},
    };
    for (const auto& rxCase : axCases)
    {
        InputRefusalCapture xRefusals;
        Store xStore(3);
        EXPECT_FALSE(Load(xStore, rxCase.xBytes)) << rxCase.pcWhat;
        if (rxCase.pcReport)
            EXPECT_TRUE(xRefusals.HasMessage(rxCase.pcReport)) << rxCase.pcWhat << ": " << xRefusals.Last();
        EXPECT_EQ(GLYNT_AI_SenseLink::GetNumAllocated(), 0u) << rxCase.pcWhat;
    }

    // All 32 members may hold links: the top bit is a member's.
    Store xFull(Store::MAX_MEMBERS);
    EXPECT_TRUE(Load(xFull, Words({0x80000000u, 1u, 0u, 5u, 0u, 0u, 0u, ENEMY_A})));
    EXPECT_NE(xFull.FindLink(31, ENEMY_A), nullptr);
}

TEST_F(KnowledgeStoreTest, WithoutLinksInThePoolKnowledgeGoesUnrecorded)
{
    Store xStore(2);
    Know(xStore, 0, ENEMY_A, GLYNT_VISIBILITY_SEEN, 3.0f);
    const std::vector<u8> xSaved = Saved(xStore);
    xStore.ClearMember(0);

    GLYNT_AI_SenseLink::Shutdown();
    EXPECT_EQ(xStore.AddLink(0), nullptr);
    Store xLoaded(2);
    u32 uLeft = 1;
    EXPECT_TRUE(Load(xLoaded, xSaved, &uLeft)) << "the record itself is sound";
    EXPECT_EQ(uLeft, 0u) << "the links are read past";
    EXPECT_EQ(xLoaded.GetHead(0), nullptr);
    EXPECT_EQ(xLoaded.GetNumLinks(0), 0u);
    bool bConfirmed = true;
    EXPECT_EQ(xLoaded.FindBestTarget(0, Tevra_Vector_3(), bConfirmed), nullptr);
    GLYNT_AI_SenseLink::Initialise();
}

// A squad can outlive the game's end, when the link pool goes first (a campaign left for the front end): its store
// then forgets its lists without walking them, and takes fresh links from the next game's pool.
TEST_F(KnowledgeStoreTest, AStoreOutlivingItsLinkPoolForgetsItsLinksUnwalked)
{
    {
        Store xStore(2);
        Know(xStore, 0, ENEMY_A, 1, 1.0f);
        Know(xStore, 1, ENEMY_B, 1, 2.0f);
        GLYNT_AI_SenseLink::Shutdown();
        GLYNT_AI_SenseLink::Initialise();
        EXPECT_EQ(xStore.GetNumLinks(0), 1u) << "nothing is forgotten before the store is used again";
        xStore.Decay();
        EXPECT_EQ(xStore.GetNumLinks(0), 0u);
        EXPECT_EQ(xStore.GetHead(1), nullptr);
        Know(xStore, 0, ENEMY_C, 1, 3.0f);
        EXPECT_EQ(GLYNT_AI_SenseLink::GetNumAllocated(), 1u);
    }
    // Destroyed after the pool is gone, the store touches none of its links.
    auto pxStore = std::make_unique<Store>(1);
    Know(*pxStore, 0, ENEMY_A, 1, 1.0f);
    GLYNT_AI_SenseLink::Shutdown();
    pxStore.reset();
    GLYNT_AI_SenseLink::Initialise();
}
