#pragma once
// The shared node pools of every classified list: object nodes {object, links, classification} in blocks of 256
// and classification nodes {classification, next, first object node} in blocks of 64. Initialised at engine start
// before any entity exists, reset with the pools empty, shut down at exit.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_ClassifiedList_ClassificationNode;

struct Tevra_ClassifiedList_ObjectNode
{
    void* m_pxObject;
    Tevra_ClassifiedList_ObjectNode* m_pxNext;
    Tevra_ClassifiedList_ObjectNode* m_pxPrev;
    Tevra_ClassifiedList_ClassificationNode* m_pxClassificationNode; // none while the object is pending
};

struct Tevra_ClassifiedList_ClassificationNode
{
    u32 m_uClassification; // a 16-bit classification held in a word
    Tevra_ClassifiedList_ClassificationNode* m_pxNext;
    Tevra_ClassifiedList_ObjectNode* m_pxFirstObjectNode;
};

class Tevra_ClassifiedList_System
{
public:
    static constexpr s32 OBJECT_NODES_PER_BLOCK = 256;
    static constexpr s32 CLASSIFICATION_NODES_PER_BLOCK = 64;

    static void Initialise();
    static void Reset();
    static void Shutdown();
    static bool IsInitialised();

    // Nodes from the pools; none when the system is not initialised or the pool cannot grow.
    static Tevra_ClassifiedList_ObjectNode* AllocObjectNode();
    static Tevra_ClassifiedList_ClassificationNode* AllocClassificationNode();
    static void FreeNode(Tevra_ClassifiedList_ObjectNode* pxNode);
    static void FreeNode(Tevra_ClassifiedList_ClassificationNode* pxNode);
};
