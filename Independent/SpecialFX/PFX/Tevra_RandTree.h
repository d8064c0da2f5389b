#pragma once
// A randomised binary search tree used as a map from a 32-bit key to a 32-bit index: each node knows the size of
// its subtree, and every insertion becomes the root of the subtree it enters with probability 1 / (size + 1), so
// the tree stays balanced in expectation whatever order the keys come in. The random numbers come from the
// engine's main stream.
//
// A new node's value is the node count before the insertion, so a table that appends its entries can keep its
// indices in the tree. When an entry is removed from such a table, its last entry moves into the hole: Remove
// mirrors that by giving the removed value to the node that held the former last index.


#include "Independent/Core/Tevra_Types.h"

class Tevra_RandTree
{
public:
    Tevra_RandTree() = default;
    ~Tevra_RandTree();
    Tevra_RandTree(const Tevra_RandTree&) = delete;
    Tevra_RandTree& operator=(const Tevra_RandTree&) = delete;

    // Adds the key and gives its value in riValue; true (and the present value) when the key was there already.
    // A node that cannot be made gives -1.
    bool Insert(u32 uKey, s32& riValue);
    // The key's value, or -1.
    s32 Find(u32 uKey) const;
    // Removes the key and gives the value it had; -1 when it was not there.
    s32 Remove(u32 uKey);
    // Frees every node.
    void Clear();

    u32 GetNumberOfNodes() const { return m_uNumberOfNodes; }
    // Counts the nodes by walking the tree (a check of the stored count).
    u32 GetNumberOfNodesRecursive() const;
    // True when every node's stored size equals its subtree's and the keys are in order (tests).
    bool IsConsistent() const;

private:
    struct Node
    {
        u32 m_uKey;
        s32 m_iValue;
        Node* m_pxLeft;
        Node* m_pxRight;
        u32 m_uSize;
    };

    static u32 SizeOf(const Node* pxNode) { return pxNode ? pxNode->m_uSize : 0; }
    static void Resize(Node* pxNode);
    static bool Chance(u32 uOutOf);

    Node* MakeNode(u32 uKey);
    Node* InsertAt(Node* pxNode, u32 uKey, s32& riValue, bool& rbFound);
    Node* InsertAtRoot(Node* pxNode, u32 uKey, s32& riValue, bool& rbFound);
    Node* RemoveAt(Node* pxNode, u32 uKey, s32& riValue);
    static Node* Join(Node* pxA, Node* pxB);
    static Node* FindValueNode(Node* pxNode, s32 iValue);
    void DestroyNode(Node* pxNode);
    static u32 CountNodes(const Node* pxNode);
    static bool CheckNode(const Node* pxNode, u64 uLow, u64 uHigh);

    Node* m_pxRoot = nullptr;
    u32 m_uNumberOfNodes = 0;
};
