/*
 * Stores the level's point lights and picks those that matter at a place. FindPhotons puts its
 * point and box into file-level state, then passes pool photons through OfferDynamic and tree hits
 * through OfferStatic; both hand their candidates to Insert, which fills one shared table.
 * GetWeightedCentre and GetColourAtPoint read that table, so they answer for the last query and
 * must follow it before another one runs. GetDynamicLighting stands apart and walks the pool
 * itself. Initialise must run before dynamic photons can be created.
 */
#include "Independent/Light/Tevra_Photon.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_AABB_Tree.h"
#include "Independent/Core/Tevra_HandlePool.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <algorithm>
#include <new>

// Entries point at the photons themselves, not at copies, and only the first
// s_uNumberOfFoundPhotons of them mean anything.
Tevra_Photon::Found Tevra_Photon::s_axFoundPhotons[MAX_FOUND_PHOTONS] = {};
u32 Tevra_Photon::s_uNumberOfFoundPhotons = 0;
f32 Tevra_Photon::s_fTotalImportance = 0.0f;
// The share of light left by the strongest darkening photon that a query met; 1 means no
// darkening.
f32 Tevra_Photon::s_fLightMultiplier = 1.0f;

namespace
{
Tevra_HandlePool* s_pxDynamicPhotonList = nullptr;
Tevra_Photon* s_pxStaticPhotonStorage = nullptr;
u32 s_uNumberOfStaticPhotons = 0;
Tevra_AABB_Tree* s_pxStaticPhotonTree = nullptr;

// The query's point and box while candidates are offered.
Tevra_Vector_3 s_xQueryPoint;
Tevra_BoundingBox s_xQueryBox;

// Linear falloff from 1 at the photon to 0 at its range, measured from the query point and not
// from the box. With range 10, distance 4 gives 0.6, while distance 12 gives -0.2 and is clamped
// to 0. The range must not be zero, as it is the divisor.
f32 Falloff(const Tevra_Photon& rxPhoton)
{
    const f32 fDistance = (s_xQueryPoint - rxPhoton.m_xPos).Magnitude();
    const f32 fFalloff = 1.0f - fDistance / rxPhoton.m_fRange;
    return fFalloff > 0.0f ? fFalloff : 0.0f;
}

// Keeps the 32 most important: a full table gives its least important entry (the first among equals) to a
// strictly more important candidate.
void Insert(Tevra_Photon& rxPhoton, f32 fImportance)
{
    // Until the table is full anything is taken, even an importance of 0 from a photon whose
    // sphere touches the box but does not reach the point. The order does not matter yet, because
    // FindPhotons sorts at the end.
    if (Tevra_Photon::s_uNumberOfFoundPhotons < Tevra_Photon::MAX_FOUND_PHOTONS)
    {
        Tevra_Photon::s_axFoundPhotons[Tevra_Photon::s_uNumberOfFoundPhotons++] = {&rxPhoton, fImportance};
        Tevra_Photon::s_fTotalImportance += fImportance;
        return;
    }
    u32 uSmallest = 0;
    for (u32 u = 1; u < Tevra_Photon::MAX_FOUND_PHOTONS; ++u)
        if (Tevra_Photon::s_axFoundPhotons[u].m_fImportance < Tevra_Photon::s_axFoundPhotons[uSmallest].m_fImportance)
            uSmallest = u;
    Tevra_Photon::Found& rxEntry = Tevra_Photon::s_axFoundPhotons[uSmallest];
    if (fImportance > rxEntry.m_fImportance)
    {
        // Only the difference is added, so the total keeps matching the table: with a total of 20,
        // replacing 0.5 by 2 gives 21.5.
        Tevra_Photon::s_fTotalImportance += fImportance - rxEntry.m_fImportance;
        rxEntry = {&rxPhoton, fImportance};
    }
}

void OfferDynamic(Tevra_Photon& rxPhoton)
{
    // The range test has to precede Falloff, which divides by the range. Written as a negated
    // comparison, it also turns away a NaN range.
    if (!(rxPhoton.m_uFlags & Tevra_Photon::FLAG_ACTIVE) || !(rxPhoton.m_fRange > 0.0f))
        return;
    if ((rxPhoton.m_uFlags & Tevra_Photon::FLAG_CLIP_BOX) && !s_xQueryBox.Overlaps(rxPhoton.m_xClipBox))
        return;
    if (!s_xQueryBox.OverlapsSphere(rxPhoton.m_xPos, rxPhoton.m_fRange))
        return;
    // Importance is the plain sum of the three channels times the falloff: colour (1, 0.5, 0.5) at
    // half its range scores 2 x 0.5 = 1.
    Insert(rxPhoton, (rxPhoton.m_fRed + rxPhoton.m_fGreen + rxPhoton.m_fBlue) * Falloff(rxPhoton));
}

bool OfferStatic(u32 uIndex, void*)
{
    if (!TEVRA_VERIFY(uIndex < s_uNumberOfStaticPhotons, "index out of range"))
        return true;
    Tevra_Photon& rxPhoton = s_pxStaticPhotonStorage[uIndex];
    if ((rxPhoton.m_uFlags & Tevra_Photon::FLAG_CLIP_BOX) && !s_xQueryBox.Overlaps(rxPhoton.m_xClipBox))
        return true;
    const f32 fFalloff = Falloff(rxPhoton);
    // A darkening photon never enters the table. Its red value serves as its strength: red 0.8 at
    // falloff 0.5 leaves 0.6 of the light. The lowest remainder wins and remainders are not
    // multiplied, so 0.6 and 0.7 together still leave 0.6.
    if (rxPhoton.m_uFlags & Tevra_Photon::FLAG_DARKENING)
    {
        const f32 fLeft = std::max(0.0f, 1.0f - rxPhoton.m_fRed * fFalloff);
        if (fLeft < Tevra_Photon::s_fLightMultiplier)
            Tevra_Photon::s_fLightMultiplier = fLeft;
        return true;
    }
    Insert(rxPhoton, (rxPhoton.m_fRed + rxPhoton.m_fGreen + rxPhoton.m_fBlue) * fFalloff);
    return true;
}

// A photon's box in the tree: its cube of influence, cut by its clip box.
bool StaticPhotonBoxes(u32 uCount, Tevra_BoundingBox* pxBoxes, Tevra_Vector_3*, void*)
{
    for (u32 u = 0; u < uCount; ++u)
    {
        const Tevra_Photon& rxPhoton = s_pxStaticPhotonStorage[u];
        const Tevra_Vector_3& rxP = rxPhoton.m_xPos;
        const f32 fR = rxPhoton.m_fRange;
        Tevra_BoundingBox xBox(rxP.x - fR, rxP.x + fR, rxP.y - fR, rxP.y + fR, rxP.z - fR, rxP.z + fR);
        if (rxPhoton.m_uFlags & Tevra_Photon::FLAG_CLIP_BOX)
        {
            const Tevra_BoundingBox& rxClip = rxPhoton.m_xClipBox;
            xBox.MinX = std::max(xBox.MinX, rxClip.MinX);
            xBox.MinY = std::max(xBox.MinY, rxClip.MinY);
            xBox.MinZ = std::max(xBox.MinZ, rxClip.MinZ);
            xBox.MaxX = std::min(xBox.MaxX, rxClip.MaxX);
            xBox.MaxY = std::min(xBox.MaxY, rxClip.MaxY);
            xBox.MaxZ = std::min(xBox.MaxZ, rxClip.MaxZ);
            // A clip box that lies outside the cube leaves a maximum below its minimum. Cube x
            // from 0 to 10 and clip from 12 to 15 give minimum 12 and maximum 10; raising the
            // maximum to 12 makes a flat box instead of an inverted one.
            xBox.MaxX = std::max(xBox.MaxX, xBox.MinX);
            xBox.MaxY = std::max(xBox.MaxY, xBox.MinY);
            xBox.MaxZ = std::max(xBox.MaxZ, xBox.MinZ);
        }
        pxBoxes[u] = xBox;
    }
    return false;
}
} // namespace

void Tevra_Photon::Initialise()
{
    // A second call keeps the existing pool, and with it the photons that entities hold.
    if (!s_pxDynamicPhotonList)
        s_pxDynamicPhotonList = TEVRA_NEW Tevra_HandlePool(DYNAMIC_PHOTONS_PER_BLOCK, sizeof(Tevra_Photon));
}

// Empties the dynamic side only and keeps the pool object for further use. FreeStaticPhotons must
// have run before, which the asserts check but do not do.
void Tevra_Photon::Reset()
{
    TEVRA_ASSERT(s_pxDynamicPhotonList, "Reset called when not Initialised - crash imminent.");
    TEVRA_ASSERT(!s_uNumberOfStaticPhotons, "shouldn't be any static photons when Reset() is called");
    TEVRA_ASSERT(!s_pxStaticPhotonStorage, "shouldn't be any static photons when Reset() is called");
    TEVRA_ASSERT(!s_pxStaticPhotonTree, "shouldn't be any static photons when Reset() is called");
    if (s_pxDynamicPhotonList)
        s_pxDynamicPhotonList->Destroy();
    // The table may still name photons that lived in the pool.
    s_uNumberOfFoundPhotons = 0;
    s_fTotalImportance = 0.0f;
}

void Tevra_Photon::Shutdown()
{
    TEVRA_DELETE(s_pxDynamicPhotonList);
    FreeStaticPhotons();
    s_uNumberOfFoundPhotons = 0;
}

Tevra_Photon* Tevra_Photon::CreateDynamicPhoton()
{
    if (!s_pxDynamicPhotonList)
        return nullptr;
    s32 iHandle = -1;
    void* pStorage = s_pxDynamicPhotonList->Allocate(iHandle);
    if (!pStorage)
        return nullptr;
    // The pool hands out bare storage, so the photon is constructed in place. The handle and flag
    // follow the constructor, which would otherwise reset them to -1 and 0. The range is still 0,
    // so queries pass the photon over until its owner sets one.
    Tevra_Photon* pxPhoton = new (pStorage) Tevra_Photon;
    pxPhoton->m_iHandle = iHandle;
    pxPhoton->m_uFlags = FLAG_ACTIVE;
    return pxPhoton;
}

void Tevra_Photon::ReleaseDynamicPhoton(Tevra_Photon* pxPhoton)
{
    // The photon is returned by its stored handle, so an owner must leave m_iHandle as
    // CreateDynamicPhoton set it.
    if (pxPhoton && s_pxDynamicPhotonList)
        s_pxDynamicPhotonList->Free(pxPhoton->m_iHandle);
}

Tevra_Photon* Tevra_Photon::GetDynamicPhoton(s32 iHandle)
{
    // -1 is the default handle of a photon that did not come from the pool, so asking with it
    // counts as a caller's error.
    if (!TEVRA_VERIFY(iHandle != -1, "Invalid handle!") || !s_pxDynamicPhotonList)
        return nullptr;
    return static_cast<Tevra_Photon*>(s_pxDynamicPhotonList->GetObjectFromHandle(iHandle));
}

u32 Tevra_Photon::GetNumberOfDynamicPhotons()
{
    return s_pxDynamicPhotonList ? s_pxDynamicPhotonList->GetNumInUse() : 0;
}

bool Tevra_Photon::SetStaticPhotons(const Tevra_Photon* pxPhotons, u32 uCount)
{
    // The old photons go before anything is checked, so pxPhotons must not point into them, and a
    // failure below leaves the level with no static photons.
    FreeStaticPhotons();
    if (uCount == 0)
        return true;
    if (!TEVRA_VERIFY(uCount <= Tevra_AABB_Tree::MAX_OBJECTS, "Too many static photons"))
        return false;
    s_pxStaticPhotonStorage = TEVRA_NEW_ARRAY(Tevra_Photon, uCount);
    if (!TEVRA_VERIFY(s_pxStaticPhotonStorage, "Out of memory for the static photons"))
        return false;
    for (u32 u = 0; u < uCount; ++u)
        s_pxStaticPhotonStorage[u] = pxPhotons[u];
    s_uNumberOfStaticPhotons = uCount;
    // The storage must be filled by now, since StaticPhotonBoxes reads positions, ranges and clip
    // boxes from it.
    s_pxStaticPhotonTree = Tevra_AABB_Tree::Build(uCount, &StaticPhotonBoxes, nullptr);
    // Photons without a tree could not be queried, so everything is undone.
    if (!s_pxStaticPhotonTree)
    {
        FreeStaticPhotons();
        return false;
    }
    return true;
}

void Tevra_Photon::FreeStaticPhotons()
{
    TEVRA_DELETE_ARRAY(s_pxStaticPhotonStorage);
    TEVRA_DELETE(s_pxStaticPhotonTree);
    s_uNumberOfStaticPhotons = 0;
    // The last query's entries may name the freed photons.
    s_uNumberOfFoundPhotons = 0;
    s_fTotalImportance = 0.0f;
}

u32 Tevra_Photon::GetNumberOfStaticPhotons()
{
    return s_uNumberOfStaticPhotons;
}

bool Tevra_Photon::HasStaticPhotonTree()
{
    return s_pxStaticPhotonTree != nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Photon::FindPhotons
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Photon::FindPhotons(const Tevra_BoundingBox& xBox, const Tevra_Vector_3& xPoint,
                               bool bIncludeStaticPhotons, bool bIncludeDynamicPhotons, u32 uMaximum, bool bReset)
{
    // Without bReset the earlier entries stay and compete with the new candidates for the 32
    // places.
    if (bReset)
        s_uNumberOfFoundPhotons = 0;
    if (!TEVRA_VERIFY(bIncludeDynamicPhotons || bIncludeStaticPhotons, "must request at least one type of photon"))
        return;
    s_fTotalImportance = 0.0f;
    // Falloff and both offer functions read these two, so they must be set before the first
    // candidate. Because they are shared, a query must not start inside another.
    s_xQueryPoint = xPoint;
    s_xQueryBox = xBox;
    if (bIncludeDynamicPhotons && s_pxDynamicPhotonList)
    {
        s_pxDynamicPhotonList->ForEach([&](s32, void* pObject) {
            Tevra_Photon& rxPhoton = *static_cast<Tevra_Photon*>(pObject);
            if (!bIncludeStaticPhotons && (rxPhoton.m_uFlags & FLAG_SKIP_WITHOUT_STATIC))
                return;
            OfferDynamic(rxPhoton);
        });
    }
    if (bIncludeStaticPhotons && s_uNumberOfStaticPhotons)
    {
        // OfferStatic only ever lowers the multiplier, so each pass over the static photons has to
        // start from 1.
        s_fLightMultiplier = 1.0f;
        if (TEVRA_VERIFY(s_pxStaticPhotonTree != nullptr, "no tree!"))
            s_pxStaticPhotonTree->Query(xBox, &OfferStatic, nullptr);
    }
    // Descending order lets the cut below drop the least important: of 12 found with uMaximum 4,
    // the first four stay. The stable sort keeps equal photons in table order, so the choice among
    // them is repeatable.
    std::stable_sort(s_axFoundPhotons, s_axFoundPhotons + s_uNumberOfFoundPhotons,
                     [](const Found& rxA, const Found& rxB) { return rxA.m_fImportance > rxB.m_fImportance; });
    if (s_uNumberOfFoundPhotons > uMaximum)
        s_uNumberOfFoundPhotons = uMaximum;
}

// Visits photons whatever their flags or range, dynamic ones first, and lets the callback change
// them. The tree's boxes derive from position, range and clip box, and nothing here rebuilds them
// after a callback alters those of a static photon.
void Tevra_Photon::ForEachPhoton(PhotonFunction pfnPhoton, void* pUser, bool bIncludeStatic, bool bIncludeDynamic)
{
    if (bIncludeDynamic && s_pxDynamicPhotonList)
        s_pxDynamicPhotonList->ForEach(
            [&](s32, void* pObject) { pfnPhoton(*static_cast<Tevra_Photon*>(pObject), pUser); });
    if (bIncludeStatic)
        for (u32 u = 0; u < s_uNumberOfStaticPhotons; ++u)
            pfnPhoton(s_pxStaticPhotonStorage[u], pUser);
}

Tevra_Vector_3 Tevra_Photon::GetWeightedCentre()
{
    // With no photon found, or only photons of zero importance, there is nothing to divide by. The
    // fixed point at y = -10000 then stands for "no centre", and callers have to expect it.
    if (!(s_fTotalImportance > 0.0f))
        return Tevra_Vector_3(0.0f, -10000.0f, 0.0f);
    Tevra_Vector_3 xSum;
    for (u32 u = 0; u < s_uNumberOfFoundPhotons; ++u)
        xSum += s_axFoundPhotons[u].m_pxPhoton->m_xPos * s_axFoundPhotons[u].m_fImportance;
    return xSum * (1.0f / s_fTotalImportance);
}

// The weights are worked out afresh for xPoint, which may differ from the query's point, while the
// dominant photon is chosen by the importance stored during the query. With nothing in range both
// results are zero.
void Tevra_Photon::GetColourAtPoint(const Tevra_Vector_3& xPoint, Tevra_Vector_3& rxColour,
                                    Tevra_Vector_3& rxDominant)
{
    rxColour = Tevra_Vector_3();
    rxDominant = Tevra_Vector_3();
    f32 fBest = 0.0f;
    bool bAny = false;
    for (u32 u = 0; u < s_uNumberOfFoundPhotons; ++u)
    {
        const Tevra_Photon& rxPhoton = *s_axFoundPhotons[u].m_pxPhoton;
        if (!TEVRA_VERIFY(rxPhoton.m_fRange > 0.0f, "Range is <= zero!"))
            continue;
        const f32 fDistance = (xPoint - rxPhoton.m_xPos).Magnitude();
        if (!(rxPhoton.m_fRange > fDistance))
            continue;
        // The same linear falloff as in Falloff: range 8 at distance 2 gives 6 / 8 = 0.75. The
        // test above keeps it positive.
        const f32 fWeight = (rxPhoton.m_fRange - fDistance) / rxPhoton.m_fRange;
        const Tevra_Vector_3 xLit(rxPhoton.m_fRed * fWeight, rxPhoton.m_fGreen * fWeight, rxPhoton.m_fBlue * fWeight);
        rxColour += xLit;
        // bAny lets the first photon in range win even when its stored importance is 0, which
        // would not exceed the starting fBest. Among equals the earlier one stays.
        if (!bAny || s_axFoundPhotons[u].m_fImportance > fBest)
        {
            bAny = true;
            fBest = s_axFoundPhotons[u].m_fImportance;
            rxDominant = xLit;
        }
    }
}

// Sums every active pool photon that reaches the point. The found table is neither read nor
// changed, so the limit of 32 does not apply and a query's result survives this call.
Tevra_LightingCoefficients Tevra_Photon::GetDynamicLighting(const Tevra_Vector_3& xPoint)
{
    Tevra_LightingCoefficients xResult;
    if (s_pxDynamicPhotonList)
    {
        s_pxDynamicPhotonList->ForEach([&](s32, void* pObject) {
            const Tevra_Photon& rxPhoton = *static_cast<const Tevra_Photon*>(pObject);
            if (!(rxPhoton.m_fRange > 0.0f) || !(rxPhoton.m_uFlags & FLAG_ACTIVE))
                return;
            const Tevra_Vector_3 xToPhoton = rxPhoton.m_xPos - xPoint;
            const f32 fDistance = xToPhoton.Magnitude();
            // A photon exactly at the point has no direction. The zero vector avoids the division
            // and leaves it a constant term only.
            const Tevra_Vector_3 xDirection = fDistance != 0.0f ? xToPhoton * (1.0f / fDistance) : xToPhoton;
            if (!(rxPhoton.m_fRange > fDistance))
                return;
            const f32 fFalloff = 1.0f - fDistance / rxPhoton.m_fRange;
            xResult.AddLight(rxPhoton.m_fRed * fFalloff, rxPhoton.m_fGreen * fFalloff, rxPhoton.m_fBlue * fFalloff,
                             xDirection);
        });
    }
    // Applied once to the sum, which equals applying it to each light because it only scales. A
    // red 1 at half range along x gives constant 0.5 and x 0.5 before, about 0.118 and 0.235
    // after.
    xResult.ApplyCosineLobe();
    return xResult;
}
