/*
 * Supplies the list nodes for every classified list from two shared pools, one per node type.
 * Initialise must run before a list allocates, and Shutdown ends the life of all nodes at once.
 * Allocation reports a missing pool and returns null, whereas freeing without a pool does nothing.
 */
#include "Independent/Core/Tevra_ClassifiedList_System.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Mempool.h"
#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
// Null means not initialised; the guards in this file test these pointers, so both must be null
// again after Shutdown.
Tevra_Mempool* s_pxObjectNodePool = nullptr;
Tevra_Mempool* s_pxClassificationNodePool = nullptr;
} // namespace

void Tevra_ClassifiedList_System::Initialise()
{
    // A second call keeps the existing pools, since lists may still hold nodes from them.
    if (!TEVRA_VERIFY(!s_pxObjectNodePool, "Tevra_ClassifiedList_System already initialised"))
        return;
    s_pxObjectNodePool =
        TEVRA_NEW Tevra_Mempool(OBJECT_NODES_PER_BLOCK, static_cast<s32>(sizeof(Tevra_ClassifiedList_ObjectNode)));
    s_pxClassificationNodePool = TEVRA_NEW Tevra_Mempool(
        CLASSIFICATION_NODES_PER_BLOCK, static_cast<s32>(sizeof(Tevra_ClassifiedList_ClassificationNode)));
    Reset();
}

void Tevra_ClassifiedList_System::Reset()
{
    if (!TEVRA_VERIFY(s_pxObjectNodePool, "Tevra_ClassifiedList_System not initialised"))
        return;
    // Only the pools are touched: lists keep their node pointers and objects their handles, so
    // lists should be emptied beforehand.
    s_pxObjectNodePool->Reset();
    s_pxClassificationNodePool->Reset();
}

void Tevra_ClassifiedList_System::Shutdown()
{
    if (!TEVRA_VERIFY(s_pxObjectNodePool, "Tevra_ClassifiedList_System not initialised"))
        return;
    TEVRA_DELETE(s_pxObjectNodePool);
    TEVRA_DELETE(s_pxClassificationNodePool);
}

bool Tevra_ClassifiedList_System::IsInitialised()
{
    // A list's RemoveAll asks this before walking its nodes, because after Shutdown even reading a
    // node's next pointer would touch released memory.
    return s_pxObjectNodePool != nullptr;
}

Tevra_ClassifiedList_ObjectNode* Tevra_ClassifiedList_System::AllocObjectNode()
{
    if (!TEVRA_VERIFY(s_pxObjectNodePool, "Tevra_ClassifiedList_System not initialised"))
        return nullptr;
    // No fields are set here; the list's Add fills in the object and links.
    return static_cast<Tevra_ClassifiedList_ObjectNode*>(s_pxObjectNodePool->Allocate());
}

Tevra_ClassifiedList_ClassificationNode* Tevra_ClassifiedList_System::AllocClassificationNode()
{
    if (!TEVRA_VERIFY(s_pxClassificationNodePool, "Tevra_ClassifiedList_System not initialised"))
        return nullptr;
    return static_cast<Tevra_ClassifiedList_ClassificationNode*>(s_pxClassificationNodePool->Allocate());
}

// After shut-down the pools' memory is gone with them: a list destroyed later only forgets its nodes.
void Tevra_ClassifiedList_System::FreeNode(Tevra_ClassifiedList_ObjectNode* pxNode)
{
    if (s_pxObjectNodePool)
        s_pxObjectNodePool->Free(pxNode);
}

void Tevra_ClassifiedList_System::FreeNode(Tevra_ClassifiedList_ClassificationNode* pxNode)
{
    if (s_pxClassificationNodePool)
        s_pxClassificationNodePool->Free(pxNode);
}
