#pragma once
// The store of Tevra_PlatformRenderCharacter (declared in the rendering system's platform seam): a skin's strips
// with their device buffers.

#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "PC/Rendering/Tevra_RenderDevice.h"

// One draw call of a skin; a skin's strips form a list, owned by the first. Only the first holds the vertex buffer
// and the map from render bones to skeleton bones.
struct Tevra_CharacterStrip
{
    static constexpr u32 TYPE_PLAIN = 0;

    Tevra_D3DHandle m_uVertexBuffer = 0; // the first strip of a skin only
    Tevra_D3DHandle m_uIndexBuffer = 0;
    s32 m_iMaterial = -1;
    u32 m_uNumberOfIndices = 0;
    u32 m_uNumberOfVertices = 0;
    u32 m_uNumberOfTriangles = 0;
    u32 m_uStripType = TYPE_PLAIN;
    u8* m_pucRenderBones = nullptr; // the first strip of a skin only
    u8 m_uNumberOfRenderBones = 0;
    Tevra_CharacterStrip* m_pxNext = nullptr;

    Tevra_CharacterStrip() = default;
    Tevra_CharacterStrip(const Tevra_CharacterStrip&) = delete;
    Tevra_CharacterStrip& operator=(const Tevra_CharacterStrip&) = delete;
};
