#include "Independent/Core/Tevra_ClassifiedList.h"

#include "Independent/Core/Memory/Tevra_MemoryManagement.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace
{
struct Thing
{
    u16 m_uClassification;
    char m_cName;
    u16 GetClassification() const { return m_uClassification; }
};

class Tevra_ClassifiedListTest : public ::testing::Test
{
protected:
    void SetUp() override { Tevra_ClassifiedList_System::Initialise(); }
    void TearDown() override { Tevra_ClassifiedList_System::Shutdown(); }

    static std::string Walk(Tevra_Classified_List<Thing>& xList)
    {
        std::string xNames;
        for (Tevra_Classified_List<Thing>::Iterator xIterator(&xList); !xIterator.Done(); xIterator.Next())
            xNames += xIterator.GetCurrent()->m_cName;
        return xNames;
    }
};
} // namespace

// Objects come in rising classification; within one classification the most recently sorted first.
TEST_F(Tevra_ClassifiedListTest, IterationSortsPendingObjectsByClassification)
{
    Thing axThings[] = {{5, 'a'}, {1, 'b'}, {9, 'c'}, {5, 'd'}, {3, 'e'}, {0x8001, 'f'}, {1, 'g'}};
    Tevra_Classified_List<Thing> xList;
    for (Thing& xThing : axThings)
        xList.Add(&xThing);
    // The pending list is a stack sorted from its top: older objects of a class end up in front.
    EXPECT_EQ(Walk(xList), "bgeadcf");

    Thing xLate{5, 'h'};
    xList.Add(&xLate);
    EXPECT_EQ(Walk(xList), "bgehadcf");
    xList.RemoveAll();
}

TEST_F(Tevra_ClassifiedListTest, RemovalFindsSortedAndPendingObjects)
{
    Thing xSorted{4, 's'};
    Thing xPending{4, 'p'};
    Thing xStranger{4, 'x'};
    Tevra_Classified_List<Thing> xList;
    xList.Add(&xSorted);
    EXPECT_EQ(Walk(xList), "s");
    xList.Add(&xPending);
    EXPECT_TRUE(xList.Remove(&xPending));
    EXPECT_EQ(Walk(xList), "s");
    {
        AssertCapture xCapture;
        EXPECT_FALSE(xList.Remove(&xStranger));
        EXPECT_TRUE(xCapture.HasMessage("Trying to remove object, but we don't know about it?"));
    }
    EXPECT_FALSE(xList.Remove(&xStranger, false));
    EXPECT_TRUE(xList.Remove(&xSorted));
    EXPECT_TRUE(xList.IsEmpty());
}

// The last object of a classification takes its classification node with it; with the pools then empty, their
// blocks go back to the tracked heap.
TEST_F(Tevra_ClassifiedListTest, RemovingTheLastObjectFreesItsClassification)
{
    const u32 uLiveAtStart = Tevra_MemoryManagement::GetLiveBlockCount();
    Thing xFirst{7, 'a'};
    Thing xSecond{7, 'b'};
    Tevra_Classified_List<Thing> xList;
    xList.Add(&xFirst);
    xList.Add(&xSecond);
    EXPECT_EQ(Walk(xList), "ab");
    EXPECT_GT(Tevra_MemoryManagement::GetLiveBlockCount(), uLiveAtStart);
    xList.Remove(&xFirst);
    EXPECT_EQ(Walk(xList), "b");
    xList.Remove(&xSecond);
    EXPECT_EQ(Walk(xList), "");
    EXPECT_EQ(Tevra_MemoryManagement::GetLiveBlockCount(), uLiveAtStart);
}

// A list that keeps each object's node in the object removes without a search: the same adds, removals and walks
// give the same order as a list that searches, and the object's node is forgotten when it leaves.
TEST_F(Tevra_ClassifiedListTest, AListWithAHandleKeepsTheOrderOfOneWithout)
{
    struct Held
    {
        u16 m_uClassification;
        char m_cName;
        Tevra_ClassifiedList_ObjectNode* m_pxNode = nullptr;
        u16 GetClassification() const { return m_uClassification; }
    };
    using HeldList = Tevra_Classified_List<Held, &Held::m_pxNode>;
    Thing axThings[] = {{5, 'a'}, {1, 'b'}, {5, 'c'}, {5, 'd'}, {3, 'e'}, {1, 'f'}, {5, 'g'}, {3, 'h'}};
    Held axHeld[std::size(axThings)];
    for (std::size_t u = 0; u < std::size(axThings); ++u)
        axHeld[u] = {axThings[u].m_uClassification, axThings[u].m_cName};
    Tevra_Classified_List<Thing> xPlain;
    HeldList xHeld;
    auto xWalkHeld = [&xHeld] {
        std::string xNames;
        for (HeldList::Iterator xIterator(&xHeld); !xIterator.Done(); xIterator.Next())
            xNames += xIterator.GetCurrent()->m_cName;
        return xNames;
    };

    // Five sorted, three pending; then removals from the front, middle and end of a classification, the last of
    // one, and from the pending list; then more added behind a walk.
    for (std::size_t u = 0; u < 5; ++u)
    {
        xPlain.Add(&axThings[u]);
        xHeld.Add(&axHeld[u]);
    }
    ASSERT_EQ(xWalkHeld(), Walk(xPlain));
    for (std::size_t u = 5; u < 8; ++u)
    {
        xPlain.Add(&axThings[u]);
        xHeld.Add(&axHeld[u]);
    }
    for (std::size_t u : {3u, 2u, 4u, 6u, 0u})
    {
        EXPECT_TRUE(xPlain.Remove(&axThings[u]));
        EXPECT_TRUE(xHeld.Remove(&axHeld[u]));
        EXPECT_EQ(axHeld[u].m_pxNode, nullptr);
        EXPECT_EQ(xWalkHeld(), Walk(xPlain)) << "after removing " << axThings[u].m_cName;
    }
    for (std::size_t u : {0u, 3u})
    {
        xPlain.Add(&axThings[u]);
        xHeld.Add(&axHeld[u]);
    }
    EXPECT_EQ(xWalkHeld(), Walk(xPlain));
    EXPECT_EQ(xWalkHeld(), "fbhad");

    // A miss is a miss; a second add is refused, so one removal takes the object out.
    {
        AssertCapture xCapture;
        EXPECT_FALSE(xHeld.Remove(&axHeld[2]));
        EXPECT_FALSE(xHeld.Add(&axHeld[0]));
        EXPECT_TRUE(xCapture.HasMessage("Object already listed"));
    }
    EXPECT_EQ(xWalkHeld(), "fbhad");
    EXPECT_TRUE(xHeld.Remove(&axHeld[0]));
    EXPECT_FALSE(xHeld.Remove(&axHeld[0], false));

    xHeld.RemoveAll();
    xPlain.RemoveAll();
    for (const Held& rxHeld : axHeld)
        EXPECT_EQ(rxHeld.m_pxNode, nullptr);
}
