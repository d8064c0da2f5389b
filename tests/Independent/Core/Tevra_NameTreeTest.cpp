/*
 * Checks a name tree of fixed capacity through its public calls: which index a name receives, when
 * two names count as the same, and what happens once the tree is full. Add reports a known name by
 * returning true with its index and a new name by returning false. The index then tells whether
 * the new name was stored (0 upwards) or not (-1).
 */
#include "Independent/Core/Tevra_NameTree.h"

#include "Support/AssertCapture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(Tevra_NameTree, IndicesFollowInsertionOrder)
{
    Tevra_NameTree xTree(8, Tevra_NameTree::COMPARE_EXACT);
    const char* apcNames[] = {"m", "c", "x", "a", "e"};
    for (s32 i = 0; i < 5; ++i)
    {
        // Starts at -2, which is neither a valid index nor the -1 for a refusal, so an index left
        // unwritten fails the check.
        s32 iIndex = -2;
        EXPECT_FALSE(xTree.Add(apcNames[i], true, iIndex));
        EXPECT_EQ(iIndex, i);
    }
    s32 iIndex = -2;
    EXPECT_TRUE(xTree.Add("x", true, iIndex));
    EXPECT_EQ(iIndex, 2);
    EXPECT_FALSE(xTree.Add("q", false, iIndex));
    EXPECT_EQ(iIndex, -1);
    EXPECT_EQ(xTree.GetCount(), 5u);

    std::string xOrder;
    // m is the root with c and x below it, and a and e sit under c, which gives a, e, c, x, m.
    xTree.Traverse([&](const Tevra_NameTree::Node& xNode) { xOrder += xNode.GetName(); });
    EXPECT_EQ(xOrder, "aecxm"); // children first
}

TEST(Tevra_NameTree, ComparisonModes)
{
    struct Case
    {
        Tevra_NameTree::eCompare eMode;
        const char* pcStored;
        const char* pcSought;
        bool bSame;
    };
    const Case axCases[] = {
        {Tevra_NameTree::COMPARE_EXACT, "Logfiles\\Memory.txt", "Logfiles\\Memory.txt", true},
        {Tevra_NameTree::COMPARE_EXACT, "Logfiles\\Memory.txt", "logfiles\\Memory.txt", false},
        {Tevra_NameTree::COMPARE_EXACT, "Memory.txt", "Memory.log", false},
        {Tevra_NameTree::COMPARE_FILENAME, "Anims\\Die_01.anm", "anims\\DIE_01.bin", true},
        {Tevra_NameTree::COMPARE_FILENAME, "a.b.c", "A.B.d", true},
        {Tevra_NameTree::COMPARE_FILENAME, "a.b.c", "a.c", false},
        {Tevra_NameTree::COMPARE_FILENAME, "anim.dat", "anim", false},
        {Tevra_NameTree::COMPARE_FILENAME, "anim", "ANIM", true},
    };
    for (const Case& xCase : axCases)
    {
        Tevra_NameTree xTree(4, xCase.eMode);
        s32 iIndex;
        xTree.Add("zzz", true, iIndex);
        xTree.Add(xCase.pcStored, true, iIndex);
        xTree.Add("0", true, iIndex);
        // "zzz" holds index 0 and "0" holds index 2, so a match has to return exactly 1.
        EXPECT_EQ(xTree.Find(xCase.pcSought) == 1, xCase.bSame) << xCase.pcStored << " / " << xCase.pcSought;
    }
}

TEST(Tevra_NameTree, FullTreeRefusesNewNames)
{
    Tevra_NameTree xTree(2, Tevra_NameTree::COMPARE_FILENAME);
    s32 iIndex;
    xTree.Add("one.wav", true, iIndex);
    xTree.Add("two.wav", true, iIndex);
    {
        AssertCapture xCapture;
        EXPECT_FALSE(xTree.Add("three.wav", true, iIndex));
        EXPECT_EQ(iIndex, -1);
        EXPECT_TRUE(xCapture.HasMessage("No more space!"));
    }
    EXPECT_TRUE(xTree.Add("TWO.ogg", true, iIndex));
    EXPECT_EQ(iIndex, 1);
    xTree.RemoveAll();
    EXPECT_FALSE(xTree.Add("three.wav", true, iIndex));
    EXPECT_EQ(iIndex, 0);
}
