/*
 * Builds a list of ints by adding and inserting, then removes from it, comparing the contents with
 * an expected sequence through one helper. The helper also checks the links in both directions and
 * the stored count, so a broken back link fails even when the forward order is right.
 */
#include "Independent/Core/Tevra_LinkList.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// Walks front to back and back to front; both must agree.
std::vector<int> Values(const Tevra_LinkList<int>& xList)
{
    std::vector<int> xForward;
    for (auto* pxElement = xList.GetFront(); pxElement; pxElement = pxElement->GetNext())
        xForward.push_back(pxElement->GetValue());
    std::vector<int> xBackward;
    for (auto* pxElement = xList.GetBack(); pxElement; pxElement = pxElement->GetPrev())
        xBackward.insert(xBackward.begin(), pxElement->GetValue());
    EXPECT_EQ(xForward, xBackward);
    EXPECT_EQ(xForward.size(), xList.GetCount());
    return xForward;
}
} // namespace

TEST(Tevra_LinkList, AddsInsertsAndRemovesAtEitherEnd)
{
    Tevra_LinkList<int> xList;
    xList.AddBack(2);
    xList.AddFront(1);
    xList.AddBack(4);
    xList.InsertAfter(xList.Find(2), 3);
    // A null position puts the value at the front, ahead of 1.
    xList.InsertAfter(nullptr, 0);
    xList.InsertAfter(xList.GetBack(), 5);
    EXPECT_EQ(Values(xList), (std::vector<int>{0, 1, 2, 3, 4, 5}));

    xList.AddBack(2);
    EXPECT_EQ(xList.Find(2), xList.GetFront()->GetNext()->GetNext()); // from the front
    EXPECT_EQ(xList.Find(9), nullptr);

    // The list is now 0 1 2 3 4 5 2, so the ends removed are 0 and the duplicate 2.
    xList.Remove(xList.GetFront());
    xList.Remove(xList.GetBack());
    xList.Remove(xList.Find(3));
    EXPECT_EQ(Values(xList), (std::vector<int>{1, 2, 4, 5}));
    xList.RemoveAll();
    EXPECT_TRUE(xList.IsEmpty());
    EXPECT_EQ(xList.GetBack(), nullptr);
}
