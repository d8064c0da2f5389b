#pragma once
// Names in a binary search tree, each with the index it was given when added: 0, 1, 2, ... in order of
// insertion, up to the capacity given at construction. The tree keeps its own copy of every name.
//
// Two ways to compare: exactly (byte by byte), or as file names, without regard to the case of 'A'..'Z' and only
// up to and including the last '.', so "Anim.dat" and "anim.bin" are one name. A traversal visits the left
// subtree, the right subtree, then the node.

#include "Independent/Core/Tevra_Types.h"

#include <type_traits>

class Tevra_NameTree
{
public:
    enum eCompare : u32
    {
        COMPARE_EXACT = 0,
        COMPARE_FILENAME = 1,
    };

    class Node
    {
    public:
        const char* GetName() const { return m_pcName; }
        s32 GetIndex() const { return m_iIndex; }

    private:
        friend class Tevra_NameTree;
        char* m_pcName; // first word: the memory dump shows the text it points to
        s32 m_iIndex;
        Node* m_pxLeft;
        Node* m_pxRight;
    };

    Tevra_NameTree(u32 uMaxNames, eCompare eMode);
    ~Tevra_NameTree();
    Tevra_NameTree(const Tevra_NameTree&) = delete;
    Tevra_NameTree& operator=(const Tevra_NameTree&) = delete;

    // True with the name's index when it is present. Otherwise false; with bAddIfMissing the name is added with
    // the next index, which is given out (-1 when the tree is full: "No more space!", or memory runs out).
    bool Add(const char* pcName, bool bAddIfMissing, s32& riIndex);
    // The index of a name, or -1.
    s32 Find(const char* pcName) const;

    // Frees every name; indices start again at 0.
    void RemoveAll();

    u32 GetCount() const { return m_uCount; }

    // Calls xFunction(node) for every name, children first.
    template <class F> void Traverse(F&& xFunction) const
    {
        TraverseRaw([](const Node& xNode, void* pUser) { (*static_cast<std::remove_reference_t<F>*>(pUser))(xNode); },
                    &xFunction);
    }
    using VisitFunction = void (*)(const Node& xNode, void* pUser);
    void TraverseRaw(VisitFunction pfnVisit, void* pUser) const;

private:
    int Compare(const char* pcName, const char* pcStored) const;
    static void DestroyNode(Node* pxNode);
    static void VisitNode(const Node* pxNode, VisitFunction pfnVisit, void* pUser);

    Node* m_pxRoot = nullptr;
    u32 m_uCount = 0;
    u32 m_uMaxNames = 0;
    eCompare m_eMode = COMPARE_EXACT;
};
