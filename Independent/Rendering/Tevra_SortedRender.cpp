/*
 * Collects shapes, animations, glass and ragdolls between Begin and End and draws them in key
 * order. The Add functions take an item from a fixed block of storage and give it a material key
 * if it is opaque or a depth key if it is see-through; End sorts the keys and DrawItem passes each
 * item to the hook for its kind. Items hold bare pointers to the queued objects, which must
 * therefore live until End. When space runs out, the queue is drawn early and reopened, so the
 * order holds only within each batch.
 */
#include "Independent/Rendering/Tevra_SortedRender.h"

#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_Render.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_Render.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
Tevra_SortedRender::Hooks s_xSortedRenderHooks;
bool m_bActive = false;
u32 s_iQueueSize = 0;
// Bytes handed out from s_aucStorage so far. Items are never released one by one; Begin frees them
// all by setting this back to 0.
u32 s_uStorageUsed = 0;
alignas(std::max_align_t) u8 s_aucStorage[Tevra_SortedRender::STORAGESIZE];
// Items in the order they were queued. End sorts indices into this array and leaves the array
// itself in place.
Tevra_SortedRender::Item* s_apxQueue[Tevra_SortedRender::QUEUESIZE];

constexpr u32 ITEM_ALIGN = alignof(std::max_align_t);

// An item of the given payload, its head cleared; null when none could be allocated.
template <typename T>
T* AllocateAs()
{
    Tevra_SortedRender::Item* pxItem = Tevra_SortedRender::AllocateItem(sizeof(T));
    // AllocateItem has already put a plain Item at this address and into the queue; the full
    // payload is built over it, so the queued pointer now leads to the larger type. The item is
    // queued before it is filled in, so the caller must set kind, object and key before the next
    // allocation, which may draw the queue.
    return pxItem ? new (pxItem) T{} : nullptr;
}

void DrawItem(Tevra_SortedRender::Item& rxItem)
{
    using SR = Tevra_SortedRender;
    // The kind tells which payload type the item really has, so the casts below must match what
    // the Add functions allocated: AnimationItem for skins and hierarchies, MaskItem for the rest.
    switch (rxItem.iKind)
    {
    case SR::KIND_SHAPE:
        // Without its hook a shape is dropped silently, and so are glass and ragdolls; only
        // animations have a drawing path of their own to fall back on.
        if (s_xSortedRenderHooks.pfnDrawShape)
            s_xSortedRenderHooks.pfnDrawShape(*static_cast<Tevra_ShapeInstance*>(rxItem.pObject),
                                              static_cast<SR::MaskItem&>(rxItem).uCameraMask);
        return;
    case SR::KIND_SKIN:
    case SR::KIND_HIERARCHY:
    {
        const SR::AnimationItem& rxAnim = static_cast<SR::AnimationItem&>(rxItem);
        Tevra_Animation& rxAnimation = *static_cast<Tevra_Animation*>(rxItem.pObject);
        if (s_xSortedRenderHooks.pfnDrawAnimation)
            s_xSortedRenderHooks.pfnDrawAnimation(rxAnimation, rxAnim.xPosition, rxAnim.xOrientation,
                                                  rxAnim.uCameraMask, rxAnim.uRenderFlags, rxAnim.xReferencePoint,
                                                  rxAnim.fSize);
        else
            Tevra_Hierarchy_System::RenderAnimation(rxAnimation, rxAnim.xPosition, rxAnim.xOrientation,
                                                    rxAnim.uCameraMask, rxAnim.uRenderFlags, rxAnim.xReferencePoint,
                                                    rxAnim.fSize, true);
        return;
    }
    case SR::KIND_GLASS:
        if (s_xSortedRenderHooks.pfnDrawGlass)
            s_xSortedRenderHooks.pfnDrawGlass(rxItem.pObject, static_cast<SR::MaskItem&>(rxItem).uCameraMask);
        return;
    case SR::KIND_RAGDOLL_SKIN:
    case SR::KIND_RAGDOLL_HIERARCHY:
        if (s_xSortedRenderHooks.pfnDrawRagdoll)
            s_xSortedRenderHooks.pfnDrawRagdoll(rxItem.pObject, static_cast<SR::MaskItem&>(rxItem).uCameraMask);
        return;
    default:
        TEVRA_FAIL("Invalid item type.");
        return;
    }
}

// One item per camera of the mask, from the highest index down, each keyed by its distance from that camera. While
// a single view is drawn only the current camera counts, when bSingleView asks for it.
template <typename T>
void AddPerCamera(s32 iKind, void* pObject, const Tevra_Vector_3& xPoint, u32 uCameraMask, bool bSingleView,
                  T&& xFill)
{
    // See-through items need one entry per camera because their distance, and so their place in
    // the order, differs from camera to camera. Mask 5 gives two items, one with mask 4 for camera
    // 2 and one with mask 1 for camera 0.
    for (s32 iCamera = TEVRA_MAX_NO_OF_CAMERAS - 1; iCamera >= 0; --iCamera)
    {
        const u32 uBit = 1u << iCamera;
        if (!(uCameraMask & uBit))
            continue;
        if (bSingleView && static_cast<u32>(iCamera) != Tevra_Camera::GetCurrentCameraIndex())
            continue;
        Tevra_SortedRender::Item* pxItem = xFill(uBit);
        // A failed allocation ends the loop, so the cameras with lower indices get no item either.
        if (!pxItem)
            return;
        pxItem->iKind = iKind;
        pxItem->pObject = pObject;
        pxItem->SetDepthKey(static_cast<u32>(iCamera), xPoint);
    }
}
} // namespace

void Tevra_SortedRender::SetHooks(const Hooks& xHooks)
{
    // Replaces the whole set. A caller that wants to change one hook has to start from GetHooks,
    // as InstallHierarchyHooks does with the hierarchy's hooks.
    s_xSortedRenderHooks = xHooks;
}

const Tevra_SortedRender::Hooks& Tevra_SortedRender::GetHooks()
{
    return s_xSortedRenderHooks;
}

void Tevra_SortedRender::InstallHierarchyHooks()
{
    // The present hooks are read first and written back with two changed, so that the others
    // installed there survive.
    Tevra_Hierarchy_Render::Hooks xHooks = Tevra_Hierarchy_Render::GetHooks();
    xHooks.pfnIsSortedRenderCollecting = &Tevra_SortedRender::IsActive;
    // The lambda captures nothing, which lets it convert to the plain function pointer that the
    // hook takes.
    xHooks.pfnAddSortedAnimation = [](Tevra_Animation& rxAnimation, const Tevra_Vector_3& rxPosition,
                                      const Tevra_Matrix& rxOrientation, u32 uCameraMask, u32 uRenderFlags,
                                      const Tevra_Vector_3& rxCentre, f32 fRadius) {
        AddAnimation(rxAnimation, rxPosition, rxOrientation, uCameraMask, uRenderFlags, rxCentre, fRadius);
    };
    Tevra_Hierarchy_Render::SetHooks(xHooks);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_SortedRenderItem::SetDepthKey, SetMaterialKey
//   The distance is read from the camera's record, so computing keys for every camera leaves the table's current
//   camera as the caller set it.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_SortedRender::Item::SetDepthKey(u32 uCamera, const Tevra_Vector_3& xPoint)
{
    f32 fDistance = (Tevra_Camera::GetCamera(uCamera).m_xPosition - xPoint).Magnitude();
    // Written as a negated comparison so that a distance that is not a number also ends up at
    // MAX_DEPTH; NaN fails every comparison.
    if (!(fDistance <= MAX_DEPTH))
        fDistance = MAX_DEPTH;
    const u32 uScaled = static_cast<u32>(std::lround(static_cast<f64>(fDistance) * 1000.0));
    // Distance is counted in thousandths and inverted, so that a farther item gets a smaller key
    // and is drawn earlier, as blending needs. At 10 units the key is ~10000 = 0xFFFFD8EF, at 2
    // units ~2000 = 0xFFFFF82F, so the item at 10 units comes first.
    uKey = ~uScaled;
}

void Tevra_SortedRender::Item::SetMaterialKey(s32 iTexture, bool bFlag)
{
    if (!TEVRA_VERIFY(-1 <= iTexture, "-1 == TEVRA_TEXTURE_NONE && TEVRA_TEXTURE_NONE <= iTexID"))
        iTexture = -1;
    // Reads iKind, which must be set before this call. The added 1 turns "no texture" (-1) into 0,
    // and the result must fit in 16 bits or it would run into the kind: kind 1 with texture 5
    // gives 0x00010006.
    uKey = (static_cast<u32>(iKind) << 16) | static_cast<u32>(iTexture + 1);
    // The top bit moves flagged items behind all unflagged ones; the callers here all pass false.
    if (bFlag)
        uKey |= 0x80000000u;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_SortedRender::Begin, End
// ---------------------------------------------------------------------------------------------------------------
void Tevra_SortedRender::Begin()
{
    TEVRA_ASSERT(!m_bActive, "!m_bActive");
    m_bActive = true;
    // Only the counters are reset; the bytes in storage stay until new items are built over them.
    // Anything still queued is forgotten without being drawn.
    s_iQueueSize = 0;
    s_uStorageUsed = 0;
}

// The queue is ordered by key, and items of one key (every opaque item of one texture, or see-through items at one
// distance) by the order they were queued: each item is sorted by its key above its queue position, so equal keys
// cannot reorder. The draw is then in ascending key order: material-keyed items grouped by kind and texture, then
// depth-keyed items from the farthest to the nearest.
bool Tevra_SortedRender::End()
{
    if (!TEVRA_VERIFY(m_bActive, "m_bActive"))
        return false;
    // The queue is closed before anything is drawn, so a draw that asks IsActive, as
    // Tevra_ShapeInstance::Render does, draws at once and does not queue itself again.
    m_bActive = false;
    const u32 uCount = s_iQueueSize;
    if (uCount == 0)
        return true;

    u64 auOrder[QUEUESIZE];
    // Key in the upper half, queue position in the lower: key 0x00010006 at position 3 becomes
    // 0x0001000600000003. Plain integer order then compares the key first and the position second.
    for (u32 uIndex = 0; uIndex < uCount; ++uIndex)
        auOrder[uIndex] = (static_cast<u64>(s_apxQueue[uIndex]->uKey) << 32) | uIndex;
    std::sort(auOrder, auOrder + uCount);
    // The cast to u32 cuts off the key and leaves the queue position.
    for (u32 uIndex = 0; uIndex < uCount; ++uIndex)
        DrawItem(*s_apxQueue[static_cast<u32>(auOrder[uIndex])]);
    s_iQueueSize = 0; // drawn: nothing is left queued
    return true;
}

bool Tevra_SortedRender::IsActive()
{
    return m_bActive;
}

u32 Tevra_SortedRender::GetQueueSize()
{
    return s_iQueueSize;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_SortedRender::AllocateItem
// ---------------------------------------------------------------------------------------------------------------
Tevra_SortedRender::Item* Tevra_SortedRender::AllocateItem(u32 uSize)
{
    // The lower limit matters because an Item is always built at the start of the space; anything
    // smaller would be overrun.
    if (!TEVRA_VERIFY(uSize >= sizeof(Item) && uSize < STORAGESIZE,
                      "uSize>=sizeof(Tevra_SortedRenderItem) && uSize < TEVRA_SORTEDRENDER_STORAGESIZE"))
        return nullptr;
    // Rounds up to the next multiple of the alignment, which works because alignments are powers
    // of two. With an alignment of 16, 40 bytes become 48, so the next item starts aligned too.
    const u32 uAligned = (uSize + ITEM_ALIGN - 1) & ~(ITEM_ALIGN - 1);
    if (uAligned + s_uStorageUsed > STORAGESIZE || s_iQueueSize >= QUEUESIZE)
    {
        TEVRA_ASSERT(uAligned + s_uStorageUsed <= STORAGESIZE,
                     "Not enough space to store details of all items that need to be sorted.");
        TEVRA_ASSERT(s_iQueueSize < QUEUESIZE, "Too many items to sort this frame");
        // What is queued so far gets drawn and the queue starts afresh, so nothing is lost, but
        // later items are drawn after this batch whatever their keys. Every item queued before
        // must be complete by now, because it is drawn here.
        End();
        Begin();
    }
    Item* pxItem = new (s_aucStorage + s_uStorageUsed) Item{};
    s_uStorageUsed += uAligned;
    s_apxQueue[s_iQueueSize++] = pxItem;
    return pxItem;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_SortedRender::AddShape, AddAnimation, AddGlass, AddRagdoll
// ---------------------------------------------------------------------------------------------------------------
void Tevra_SortedRender::AddShape(Tevra_ShapeInstance& rxInstance, u32 uCameraMask)
{
    if (!TEVRA_VERIFY(m_bActive, "m_bActive"))
        return;
    // Without the describe hook the default values of ShapeSort decide how the shape is sorted.
    ShapeSort xSort;
    if (s_xSortedRenderHooks.pfnDescribeShape)
        s_xSortedRenderHooks.pfnDescribeShape(rxInstance, xSort);
    auto xAllocate = [](u32 uMask) -> Item* {
        MaskItem* pxShapeItem = AllocateAs<MaskItem>();
        if (!TEVRA_VERIFY(pxShapeItem, "pxShapeItem"))
            return nullptr;
        pxShapeItem->uCameraMask = uMask;
        return pxShapeItem;
    };
    // An opaque shape needs no depth order, so one item serves all its cameras and is grouped by
    // texture. The comparison is exact: an opacity of 0.99 already takes the depth-sorted path.
    if (xSort.fOpacity == 1.0f && !xSort.bMaterialAlpha)
    {
        if (Item* pxItem = xAllocate(uCameraMask))
        {
            // The kind has to be set before SetMaterialKey, which builds it into the key.
            pxItem->iKind = KIND_SHAPE;
            pxItem->pObject = &rxInstance;
            pxItem->SetMaterialKey(xSort.iTexture, false);
        }
        return;
    }
    AddPerCamera(KIND_SHAPE, &rxInstance, xSort.xPosition, uCameraMask, false, xAllocate);
}

void Tevra_SortedRender::AddAnimation(Tevra_Animation& rxAnimation, const Tevra_Vector_3& xPosition,
                                      const Tevra_Matrix& xOrientation, u32 uCameraMask, u32 uRenderFlags,
                                      const Tevra_Vector_3& xReferencePoint, f32 fSize)
{
    if (!TEVRA_VERIFY(m_bActive, "m_bActive"))
        return;
    const Tevra_Hierarchy_Skin* pxSkin = rxAnimation.GetSkin();
    if (!TEVRA_VERIFY(pxSkin, "pxSkin"))
        return;
    const s32 iKind = pxSkin->IsCharacter() ? KIND_SKIN : KIND_HIERARCHY;
    auto xAllocate = [&](u32 uMask) -> Item* {
        AnimationItem* pxAnimItem = AllocateAs<AnimationItem>();
        if (!TEVRA_VERIFY(pxAnimItem, "pxAnimItem"))
            return nullptr;
        // Placement, flags and size are copied into the item because it is drawn in End, when the
        // caller's values may be gone or changed. Only the animation itself is kept by pointer.
        pxAnimItem->xPosition = xPosition;
        pxAnimItem->xOrientation = xOrientation;
        pxAnimItem->uCameraMask = uMask;
        pxAnimItem->uRenderFlags = uRenderFlags;
        pxAnimItem->xReferencePoint = xReferencePoint;
        pxAnimItem->fSize = fSize;
        return pxAnimItem;
    };
    // Without the hook every skin counts as opaque, and the fade value alone decides.
    const bool bSkinOpaque = !s_xSortedRenderHooks.pfnIsSkinOpaque || s_xSortedRenderHooks.pfnIsSkinOpaque(rxAnimation);
    if (rxAnimation.GetFadeValue() == 1.0f && bSkinOpaque)
    {
        if (Item* pxItem = xAllocate(uCameraMask))
        {
            pxItem->iKind = iKind;
            pxItem->pObject = &rxAnimation;
            // No texture is looked up here, so all opaque animations of one kind share a key and
            // keep the order in which they were queued.
            pxItem->SetMaterialKey(Tevra_Render::GetInvalidIndex(), false);
        }
        return;
    }
    // The depth is taken from the animation's position, not from the reference point, which is
    // only passed on to the draw.
    AddPerCamera(iKind, &rxAnimation, xPosition, uCameraMask, Tevra_Render::IsSingleView(), xAllocate);
}

void Tevra_SortedRender::AddGlass(void* pGlass, u32 uCameraMask)
{
    if (!TEVRA_VERIFY(m_bActive, "m_bActive"))
        return;
    if (!TEVRA_VERIFY(pGlass, "pxGlass"))
        return;
    // Glass is always treated as see-through and gets a depth key. Without the centre hook, all
    // panes are keyed from the same default point, and panes of one camera then keep their queue
    // order.
    const Tevra_Vector_3 xCentre =
        s_xSortedRenderHooks.pfnGlassCentre ? s_xSortedRenderHooks.pfnGlassCentre(pGlass) : Tevra_Vector_3{};
    AddPerCamera(KIND_GLASS, pGlass, xCentre, uCameraMask, false, [](u32 uMask) -> Item* {
        MaskItem* pxGlassItem = AllocateAs<MaskItem>();
        if (!TEVRA_VERIFY(pxGlassItem, "pxGlassItem"))
            return nullptr;
        pxGlassItem->uCameraMask = uMask;
        return pxGlassItem;
    });
}

void Tevra_SortedRender::AddRagdoll(void* pRagdoll, const Tevra_Vector_3& xPosition, u32 uCameraMask)
{
    if (!TEVRA_VERIFY(m_bActive, "m_bActive"))
        return;
    // The null test comes before the hook call, so the hook never receives a null ragdoll. The
    // animation is needed for the skin and the fade value, so a ragdoll is refused when the hook
    // is not installed.
    Tevra_Animation* pxAnimation = pRagdoll && s_xSortedRenderHooks.pfnRagdollAnimation
                                       ? s_xSortedRenderHooks.pfnRagdollAnimation(pRagdoll)
                                       : nullptr;
    if (!TEVRA_VERIFY(pxAnimation, "pxRagdoll && pxRagdoll->GetAnimation() Unhandled NULL pointer"))
        return;
    const Tevra_Hierarchy_Skin* pxSkin = pxAnimation->GetSkin();
    if (!TEVRA_VERIFY(pxSkin, "pxSkin"))
        return;
    // Both ragdoll kinds are drawn through the same hook; the difference only separates them in
    // the material key.
    const s32 iKind = pxSkin->IsCharacter() ? KIND_RAGDOLL_SKIN : KIND_RAGDOLL_HIERARCHY;
    auto xAllocate = [](u32 uMask) -> Item* {
        MaskItem* pxRagdollItem = AllocateAs<MaskItem>();
        if (!TEVRA_VERIFY(pxRagdollItem, "pxRagdollItem"))
            return nullptr;
        pxRagdollItem->uCameraMask = uMask;
        return pxRagdollItem;
    };
    const bool bSkinOpaque =
        !s_xSortedRenderHooks.pfnIsSkinOpaque || s_xSortedRenderHooks.pfnIsSkinOpaque(*pxAnimation);
    if (pxAnimation->GetFadeValue() == 1.0f && bSkinOpaque)
    {
        if (Item* pxItem = xAllocate(uCameraMask))
        {
            pxItem->iKind = iKind;
            // The item holds the ragdoll and not its animation, because pfnDrawRagdoll is handed
            // this pointer.
            pxItem->pObject = pRagdoll;
            pxItem->SetMaterialKey(Tevra_Render::GetInvalidIndex(), false);
        }
        return;
    }
    AddPerCamera(iKind, pRagdoll, xPosition, uCameraMask, Tevra_Render::IsSingleView(), xAllocate);
}
