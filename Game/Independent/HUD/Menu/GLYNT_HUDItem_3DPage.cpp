/*
 * Keeps a fixed pool of markers and hands them out to entities by polling. A countdown in
 * UpdateSelf triggers RefreshMarkers, which collects GUIDs from one entity list, gives them to the
 * pool in list order and hides the markers left over. Because UpdateSelf runs before the children
 * update, a marker is updated in the same pass that gave it its entity. A hidden page that needs
 * no layout does not count down.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_3DPage.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ClientEntity_PhysicalObject.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_Markers.h"
#include "Game/Independent/Player/Client/GLYNT_ClientEntity_Player.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"

namespace
{
// Whether the entity answers a marker for the viewer.
bool Page3DHasMarker(GLYNT_ClientEntity_PhysicalObject& rxEntity, Tevra_Guid uViewer)
{
    Tevra_Vector_3 xPosition;
    u32 uFirst = 0, uSecond = 0;
    f32 fSize = 0.0f, fFill = 0.0f;
    bool bFlag = false;
    return rxEntity.GetMarker(uViewer, xPosition, uFirst, uSecond, fSize, bFlag, fFill) != 0;
}

// Collects the GUIDs of the list's entities that answer a marker; false when there were more than fit.
template <class T> bool Page3DCollectMarked(const Tevra_HashedList<T>& rxList, Tevra_Guid uViewer, Tevra_Guid* puGuids, s32& riCount)
{
    for (typename Tevra_HashedList<T>::Iterator xIt(&rxList, true); !xIt.Done(); xIt.Next())
    {
        T* pxEntity = xIt.GetCurrent();
        if (!pxEntity || !Page3DHasMarker(*pxEntity, uViewer))
            continue;
        // Tested after the marker check, so 32 marked entities still count as fitting; the 33rd
        // gives false, with the first 32 kept.
        if (riCount >= GLYNT_HUDItem_3DPage::NUM_MARKERS)
            return false;
        puGuids[riCount++] = pxEntity->GetGuid();
    }
    return true;
}
} // namespace

GLYNT_HUDItem_3DPage::GLYNT_HUDItem_3DPage(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem_MenuPage(u"EntityOverlayPage", pxParent, iClass, 0)
{
    for (GLYNT_HUDItem_EntityMarker*& rpxMarker : m_apxMarkers)
    {
        rpxMarker = TEVRA_NEW GLYNT_HUDItem_EntityMarker(this);
        if (rpxMarker)
            rpxMarker->SetVisible(false, true);
    }
    // A negative layer draws before the parent draws itself, and setting it re-sorts the page
    // among its siblings.
    SetLayer(LAYER_3D);
}

GLYNT_HUDItem_EntityMarker* GLYNT_HUDItem_3DPage::GetMarker(s32 iIndex) const
{
    return iIndex >= 0 && iIndex < NUM_MARKERS ? m_apxMarkers[iIndex] : nullptr;
}

bool GLYNT_HUDItem_3DPage::UpdateSelf()
{
    m_fRefreshTimer -= Tevra_Timers::GetFrameTime();
    if (m_fRefreshTimer <= 0.0f)
    {
        // Set anew rather than added to, so a long frame causes one refresh and not several.
        m_fRefreshTimer = REFRESH_SECONDS;
        RefreshMarkers();
    }
    return GLYNT_HUDItem_MenuPage::UpdateSelf();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_3DPage::RefreshMarkers
//   A level with more marked entities than markers is told once; the surplus gets none.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUDItem_3DPage::RefreshMarkers()
{
    // The flag is static and never cleared, so one report covers all pages for the whole run.
    static bool s_bTooManyTold = false;
    Tevra_Guid auGuids[NUM_MARKERS];
    s32 iCount = 0;
    const Tevra_Guid uViewer = static_cast<Tevra_Guid>(GetPlayer());
    const bool bAllFit =
        GLYNT_GameContext::GetIsCampaign()
            ? Page3DCollectMarked(GLYNT_ClientEntity_Player::GetList(), uViewer, auGuids, iCount)
            : Page3DCollectMarked(GLYNT_ClientEntity_PhysicalObject::GetList(), uViewer, auGuids, iCount);
    if (!bAllFit && !s_bTooManyTold)
    {
        s_bTooManyTold = true;
        Tevra_InputRefusal::Report("Too many entities.");
    }
    // Runs over the whole pool and not just the entities found: with 5 found, markers 5 to 31 lose
    // their old entity and hide.
    for (s32 i = 0; i < NUM_MARKERS; ++i)
    {
        GLYNT_HUDItem_EntityMarker* pxMarker = m_apxMarkers[i];
        if (!pxMarker)
            continue;
        pxMarker->SetEntity(i < iCount ? auGuids[i] : TEVRA_GUID_UNREGISTERED);
        pxMarker->SetVisible(i < iCount, true);
    }
}

bool GLYNT_HUDItem_3DPage::Draw()
{
    if (GetDrawPass() != DRAW_PASS_FIRST)
        return false;
    // Calls the item version by name, so any drawing a menu page adds is bypassed.
    return GLYNT_HUDItem::Draw();
}
