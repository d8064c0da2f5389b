/*
 * Keeps the loaded render data of characters, shapes and object hierarchies in three file-wide
 * trees, and frees records together with their device buffers. The Add and Find methods pass
 * straight to the store of their kind, and Store::Add also notes the current device. Each Reset
 * compares that device with the present one: on a match the handles are released, otherwise they
 * are zeroed first so that Destroy frees only memory. Destroy itself makes no such comparison, so
 * a record handed to it directly must hold handles of the current device, or zero.
 */
#include "PC/Rendering/Tevra_PC_RenderStores.h"

#include "Independent/Core/Tevra_HashTree.h"
#include "PC/Rendering/Tevra_Direct3D.h"

namespace
{
// A store: the tree of records and the device their buffers were made on.
template <class T> struct Store
{
    Tevra_HashTree<T> xTree;
    Tevra_Direct3D_Device* pxDevice = nullptr;

    // A refused record stays the caller's to free. The lookup comes first, so a duplicate key
    // leaves both the tree and the noted device as they were.
    bool Add(u32 uKey, T* pxRecord)
    {
        if (xTree.Find(uKey) || !xTree.Add(uKey, pxRecord))
            return false;
        // With no device present the earlier note is kept instead of being overwritten with null.
        if (Tevra_Direct3D::D3DDevice)
            pxDevice = Tevra_Direct3D::D3DDevice;
        return true;
    }
    // The callback frees records while the tree's nodes still point at them, so it must not look
    // anything up in the tree. RemoveAll follows at once for that reason.
    template <class F> void Reset(F&& pfnDestroy)
    {
        xTree.Traverse([&](typename Tevra_HashTree<T>::Node& rxNode) {
            pfnDestroy(rxNode.GetRecord());
            return true;
        });
        xTree.RemoveAll();
        pxDevice = nullptr;
    }
};

Store<Tevra_CharacterStrip> s_xCharacters;
Store<Tevra_ObjectLOD> s_xObjects;
Store<Tevra_HierarchyRenderData> s_xHierarchies;

// Buffers go back to the device that made them while it is still the device; otherwise the handles are dropped.
void ReleaseBuffer(Tevra_D3DHandle uBuffer)
{
    // Strips after the first carry vertex buffer handle 0, and the device may already be gone;
    // both cases pass without a call.
    if (uBuffer && Tevra_Direct3D::D3DDevice)
        Tevra_Direct3D::D3DDevice->ReleaseBuffer(uBuffer);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Characters
// ---------------------------------------------------------------------------------------------------------------
const Tevra_CharacterStrip* Tevra_PlatformRenderCharacter::Find(u32 uKey)
{
    return s_xCharacters.xTree.Find(uKey);
}

bool Tevra_PlatformRenderCharacter::Add(u32 uKey, Tevra_CharacterStrip* pxFirst)
{
    return s_xCharacters.Add(uKey, pxFirst);
}

void Tevra_PlatformRenderCharacter::Destroy(Tevra_CharacterStrip* pxFirst)
{
    while (pxFirst)
    {
        // The link is read before the strip that holds it is deleted.
        Tevra_CharacterStrip* pxNext = pxFirst->m_pxNext;
        ReleaseBuffer(pxFirst->m_uVertexBuffer);
        ReleaseBuffer(pxFirst->m_uIndexBuffer);
        TEVRA_DELETE_ARRAY(pxFirst->m_pucRenderBones);
        TEVRA_DELETE(pxFirst);
        pxFirst = pxNext;
    }
}

void Tevra_PlatformRenderCharacter::Reset()
{
    // With no device noted and none present, both pointers are null and count as equal;
    // ReleaseBuffer then still makes no call.
    const bool bSameDevice = s_xCharacters.pxDevice == Tevra_Direct3D::D3DDevice;
    s_xCharacters.Reset([bSameDevice](Tevra_CharacterStrip* pxFirst) {
        if (!bSameDevice)
            for (Tevra_CharacterStrip* px = pxFirst; px; px = px->m_pxNext)
                px->m_uVertexBuffer = px->m_uIndexBuffer = 0;
        Destroy(pxFirst);
    });
}

// ---------------------------------------------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------------------------------------------
Tevra_ObjectLOD* Tevra_PlatformRenderObject::Find(u32 uKey)
{
    return s_xObjects.xTree.Find(uKey);
}

bool Tevra_PlatformRenderObject::Add(u32 uKey, Tevra_ObjectLOD* pxLOD)
{
    return s_xObjects.Add(uKey, pxLOD);
}

void Tevra_PlatformRenderObject::Destroy(Tevra_ObjectLOD* pxLOD)
{
    if (!pxLOD)
        return;
    // m_pxNextLOD is not followed: the next level sits in the tree under its own key, and freeing
    // it here would free it twice during Reset.
    ReleaseBuffer(pxLOD->m_uVertexBuffer);
    ReleaseBuffer(pxLOD->m_uIndexBuffer);
    TEVRA_DELETE(pxLOD);
}

void Tevra_PlatformRenderObject::Reset()
{
    const bool bSameDevice = s_xObjects.pxDevice == Tevra_Direct3D::D3DDevice;
    s_xObjects.Reset([bSameDevice](Tevra_ObjectLOD* pxLOD) {
        if (!bSameDevice)
            pxLOD->m_uVertexBuffer = pxLOD->m_uIndexBuffer = 0;
        Destroy(pxLOD);
    });
}

// ---------------------------------------------------------------------------------------------------------------
// Object hierarchies
// ---------------------------------------------------------------------------------------------------------------
const Tevra_HierarchyRenderData* Tevra_Platform_RenderObjectHierarchy::Find(u32 uKey)
{
    return s_xHierarchies.xTree.Find(uKey);
}

bool Tevra_Platform_RenderObjectHierarchy::Add(u32 uKey, Tevra_HierarchyRenderData* pxData)
{
    return s_xHierarchies.Add(uKey, pxData);
}

void Tevra_Platform_RenderObjectHierarchy::Destroy(Tevra_HierarchyRenderData* pxData)
{
    if (!pxData)
        return;
    ReleaseBuffer(pxData->m_uVertexBuffer);
    ReleaseBuffer(pxData->m_uIndexBuffer);
    // All strips share one array and one index buffer, so there is no list to walk as there is for
    // characters.
    TEVRA_DELETE_ARRAY(pxData->m_pxStrips);
    TEVRA_DELETE(pxData);
}

void Tevra_Platform_RenderObjectHierarchy::Reset()
{
    const bool bSameDevice = s_xHierarchies.pxDevice == Tevra_Direct3D::D3DDevice;
    s_xHierarchies.Reset([bSameDevice](Tevra_HierarchyRenderData* pxData) {
        if (!bSameDevice)
            pxData->m_uVertexBuffer = pxData->m_uIndexBuffer = 0;
        Destroy(pxData);
    });
}
