#pragma once
// The sorted render queue: while it is open, shape instances, animated skins and hierarchies, glass panes and
// ragdolls are collected instead of drawn; closing it sorts them and draws them in order. Opaque items are keyed
// by kind and texture, so they draw grouped; items that may be see-through get one item per camera keyed by their
// distance from it, so they draw back to front. While the queue draws it is already closed, so the render calls
// it makes draw directly.
//
// The queue keeps no memory of its own beyond one fixed arena and one pointer array; a batch that fills either is
// drawn at once and a fresh batch opened, so order then holds within each batch only.
//
// What the queue asks of the things it sorts (a shape instance's opacity and material, a glass pane's centre, a
// ragdoll's animation, how each draws) comes through hooks that their owners install; an unset hook draws nothing.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Animation;
class Tevra_ShapeInstance;

class Tevra_SortedRender
{
public:
    static constexpr u32 QUEUESIZE = 320;
    static constexpr u32 STORAGESIZE = 0x6000;
    static constexpr f32 MAX_DEPTH = 2000000.0f;

    enum eKind : s32
    {
        KIND_SHAPE = 0,
        KIND_SKIN = 1,      // an animated skin with character data
        KIND_HIERARCHY = 2, // any other animated skin
        KIND_GLASS = 3,
        KIND_RAGDOLL_SKIN = 4,
        KIND_RAGDOLL_HIERARCHY = 5,
    };

    // The head of every item, cleared when it is allocated.
    struct Item
    {
        s32 iKind;
        u32 uKey;
        void* pObject;

        // Nearer points get larger keys. The camera table's current camera is left as it is.
        void SetDepthKey(u32 uCamera, const Tevra_Vector_3& xPoint);
        // (kind << 16) | (texture + 1), bit 31 with the flag.
        void SetMaterialKey(s32 iTexture, bool bFlag);
    };

    // Shapes, glass and ragdolls: the cameras the item draws for.
    struct MaskItem : Item
    {
        u32 uCameraMask;
    };

    // Animated skins and hierarchies: the hierarchy system's render arguments, kept by value.
    struct AnimationItem : Item
    {
        Tevra_Vector_3 xPosition;
        Tevra_Matrix xOrientation;
        u32 uCameraMask;
        u32 uRenderFlags;
        Tevra_Vector_3 xReferencePoint;
        f32 fSize;
    };

    // How a shape instance sorts: its opacity (1 fully opaque), whether its material is marked as using alpha (false
    // with no material), that material's first texture (-1 none) and its world position.
    struct ShapeSort
    {
        f32 fOpacity = 1.0f;
        bool bMaterialAlpha = false;
        s32 iTexture = -1;
        Tevra_Vector_3 xPosition;
    };

    struct Hooks
    {
        // Default: opaque, no texture, at the origin.
        void (*pfnDescribeShape)(const Tevra_ShapeInstance& rxInstance, ShapeSort& rxSort) = nullptr;
        void (*pfnDrawShape)(Tevra_ShapeInstance& rxInstance, u32 uCameraMask) = nullptr;
        // Whether the animation's skin draws with no see-through part. Default: true.
        bool (*pfnIsSkinOpaque)(const Tevra_Animation& rxAnimation) = nullptr;
        // Default: the hierarchy system's render call, drawn directly.
        void (*pfnDrawAnimation)(Tevra_Animation& rxAnimation, const Tevra_Vector_3& rxPosition,
                                 const Tevra_Matrix& rxOrientation, u32 uCameraMask, u32 uRenderFlags,
                                 const Tevra_Vector_3& rxReferencePoint, f32 fSize) = nullptr;
        // Default: the origin.
        Tevra_Vector_3 (*pfnGlassCentre)(const void* pGlass) = nullptr;
        void (*pfnDrawGlass)(void* pGlass, u32 uCameraMask) = nullptr;
        // The ragdoll's animation, null for none. Default: none.
        Tevra_Animation* (*pfnRagdollAnimation)(void* pRagdoll) = nullptr;
        void (*pfnDrawRagdoll)(void* pRagdoll, u32 uCameraMask) = nullptr;
    };

    // The hooks are copied.
    static void SetHooks(const Hooks& xHooks);
    static const Hooks& GetHooks();
    // Makes the hierarchy system queue its animations here while the queue is open.
    static void InstallHierarchyHooks();

    static void Begin();
    // Sorts and draws what is queued; false when the queue was not open.
    static bool End();
    static bool IsActive();
    static u32 GetQueueSize();

    // Null, with a report, for a size outside the arena. A full batch is drawn first and a fresh one opened.
    static Item* AllocateItem(u32 uSize);

    static void AddShape(Tevra_ShapeInstance& rxInstance, u32 uCameraMask);
    static void AddAnimation(Tevra_Animation& rxAnimation, const Tevra_Vector_3& xPosition,
                             const Tevra_Matrix& xOrientation, u32 uCameraMask, u32 uRenderFlags,
                             const Tevra_Vector_3& xReferencePoint, f32 fSize);
    static void AddGlass(void* pGlass, u32 uCameraMask);
    static void AddRagdoll(void* pRagdoll, const Tevra_Vector_3& xPosition, u32 uCameraMask);
};
