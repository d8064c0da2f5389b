#pragma once
// Merges the index ranges of many small indexed draws into as few draws as possible. Its user adds ranges
// (first index, end index one past the last, and the vertex indices they reach) and flushes: ranges that meet end
// to start are drawn as one, through the user's callback, in index order. Ranges must not overlap.
//
// The user owns the storage: an array of nodes for the ranges (kept as a binary tree by index) and a stack of the
// same capacity for walking it.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Direct3D_DIPCache
{
public:
    struct Range
    {
        u32 uMinVertex;
        u32 uMaxVertex;
        u32 uFirstIndex;
        u32 uEndIndex;
    };

    struct Node
    {
        Node* pxLeft;
        Node* pxRight;
        Range xRange;
    };

    using DrawCallback = void (*)(const Range& rxRange, void* pUser);

    void Initialise(DrawCallback pfnDraw, void* pUser);
    void SetStorage(Node* pxNodes, Node** ppxStack, u32 uCapacity);
    void Clear();
    // False when the range overlaps one already added (reported) or the storage is full.
    bool Add(const Range& rxRange);
    // Hands every merged run to the callback in index order; the callback draws nothing for an empty run.
    bool Flush();
    bool IsEmpty() const;

private:
    DrawCallback m_pfnDraw = nullptr;
    void* m_pUser = nullptr;
    Node* m_pxNodes = nullptr;
    Node** m_ppxStack = nullptr;
    u32 m_uBufferMaxCount = 0;
    u32 m_uCount = 0;
    Node* m_pxRoot = nullptr;
};
