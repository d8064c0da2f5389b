#pragma once
// The store of a model renderer: a search tree of render records by name hash (or shape key) that owns them and
// their static device buffers, with the device the buffers were made on. A key is added once; a second record for
// a key is refused so that what is loaded stays. The store is emptied at every level change and at program end;
// buffers go back to the device that made them while it is still the device, otherwise the handles are dropped.

#include "Independent/Core/Tevra_HashTree.h"
#include "PC/Rendering/Tevra_GL.h"

#include <cstring>

// A static vertex or index buffer on the current device holding the bytes; 0 when it cannot be made or filled.
inline Tevra_D3DHandle Tevra_MakeStaticBuffer(bool bIndices, const void* pData, u32 uBytes)
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    const Tevra_D3DHandle uBuffer =
        bIndices ? pxDevice->CreateIndexBuffer(uBytes, false) : pxDevice->CreateVertexBuffer(uBytes, false);
    if (!uBuffer)
        return 0;
    u8* pucTarget = pxDevice->LockBuffer(uBuffer, true);
    if (!pucTarget)
    {
        pxDevice->ReleaseBuffer(uBuffer);
        return 0;
    }
    std::memcpy(pucTarget, pData, uBytes);
    pxDevice->UnlockBuffer(uBuffer);
    return uBuffer;
}

template <class T> struct Tevra_RenderDataStore
{
    Tevra_HashTree<T> xTree;
    Tevra_Direct3D_Device* pxDevice = nullptr;

    bool Add(u32 uKey, T* pxRecord)
    {
        if (!pxRecord || xTree.Find(uKey) || !xTree.Add(uKey, pxRecord))
            return false;
        if (Tevra_Direct3D::D3DDevice)
            pxDevice = Tevra_Direct3D::D3DDevice;
        return true;
    }

    // Whether buffers made for the store may still be released on the current device.
    bool SameDevice() const { return pxDevice == Tevra_Direct3D::D3DDevice; }

    // Hands every record to pfnDestroy, then empties the tree.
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

// Releases a buffer on the current device and clears the handle.
inline void Tevra_ReleaseRenderBuffer(Tevra_D3DHandle& ruBuffer)
{
    if (ruBuffer && Tevra_Direct3D::D3DDevice)
        Tevra_Direct3D::D3DDevice->ReleaseBuffer(ruBuffer);
    ruBuffer = 0;
}
