#include "Independent/Core/Tevra_ClassifiedList.h"

#include "Independent/Core/Memory/Tevra_MemoryManagement.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>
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
