/*
 * Turns the live state of a hill or a spawn zone into the colours, fill and emblem of a HUD
 * marker. The marker refers to its zone by GUID and looks the entity up again at each use, so a
 * zone that is gone or inactive reads as having no state. An update asks the derived class's
 * GetZoneState for two teams and a fill, paints the bar from them, and then the derived class
 * colours its emblem. GetZoneState also takes part in deciding whether the marker is shown. A
 * layout change places emblem and rim before the bar itself is laid out.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ZoneMarkers.h"

#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPHillZone.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPSpawnZone.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Interface/GLYNT_HUD_Settings.h"
#include "Game/Independent/Player/Client/GLYNT_ClientEntity_Player.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_NetworkRole.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Core/Memory/Tevra_New.h"

namespace
{
constexpr s32 ZONE_MARKER_PART_COLOUR = 3;
constexpr s32 ZONE_MARKER_RIM_COLOUR = 3;

// The fraction comes off on both sides, so the size shrinks by twice as much: 100 by 100 at 0, 0
// with 0.29 gives 42 by 42 at 29, 29. A fraction of 0.5 or more would leave a zero or negative
// size.
GLYNT_HUDRect ZoneMarkerInset(const GLYNT_HUDRect& rxRect, f32 fFraction)
{
    const f32 fX = rxRect.fWidth * fFraction;
    const f32 fY = rxRect.fHeight * fFraction;
    return {rxRect.fX + fX, rxRect.fY + fY, rxRect.fWidth - 2.0f * fX, rxRect.fHeight - 2.0f * fY};
}

// The team number doubles as the font system's text type, so renumbering either of them changes
// the marker colours.
u32 ZoneMarkerTeamColour(s32 iTeam)
{
    return GLYNT_Font_System::GetTextTypeColour(iTeam, 1.0f);
}

// An inactive hill gives null just like an unknown GUID, so the callers have a single case to
// test.
GLYNT_ClientEntity_MPHillZone* ZoneMarkerHill(Tevra_Guid uGuid)
{
    GLYNT_ClientEntity_MPHillZone* pxHill = GLYNT_ClientEntity_MPHillZone::GetList().FindObject(uGuid, true);
    return pxHill && pxHill->IsActive() ? pxHill : nullptr;
}

GLYNT_ClientEntity_MPSpawnZone* ZoneMarkerTent(Tevra_Guid uGuid)
{
    GLYNT_ClientEntity_MPSpawnZone* pxTent = GLYNT_ClientEntity_MPSpawnZone::GetList().FindObject(uGuid, true);
    return pxTent && pxTent->IsActive() ? pxTent : nullptr;
}
} // namespace

// ---- Zone marker ----------------------------------------------------------------------------------------------

GLYNT_HUDItem_ZoneMarker::GLYNT_HUDItem_ZoneMarker(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem_SplitTileRect(pxParent, true), m_iClass(iClass)
{
    SetColour(0);
    const GLYNT_HUDPoint xMargin = GLYNT_HUD_Settings::GetMargin(iClass);
    SetInflation(-3.0f * xMargin.fX, -3.0f * xMargin.fY);
    // These tiles are starting values: the constructors of the derived markers run afterwards and
    // put their own in place.
    SetTile(BAR_TILE);
    for (s32 i = 0; i < 2; ++i)
    {
        SetPartTile(i, BAR_TILE);
        SetPartColour(i, GLYNT_Font_System::GetColour(ZONE_MARKER_PART_COLOUR, 1.0f));
    }
    // Both are created with this marker as their parent. The pointers are tested wherever they are
    // used, so a marker that lacks one of them still has its bar.
    m_pxEmblem = TEVRA_NEW GLYNT_HUDItem_SimpleTileRect(this);
    m_pxRim = TEVRA_NEW GLYNT_HUDItem_SimpleTileRect(this);
    if (m_pxEmblem)
        m_pxEmblem->SetLayer(LAYER_EMBLEM);
    if (m_pxRim)
        m_pxRim->SetLayer(LAYER_RIM);
}

void GLYNT_HUDItem_ZoneMarker::SetZone(Tevra_Guid uGuid)
{
    // Setting the same GUID again asks for no new layout, so it can be repeated freely.
    if (uGuid != m_uZone)
        MarkDirty();
    m_uZone = uGuid;
}

bool GLYNT_HUDItem_ZoneMarker::UpdateSelf()
{
    s32 iFirst = 0, iSecond = 0;
    f32 fFill = 0.0f;
    // The call goes to the derived marker. When the state is not known, the bar keeps the colours
    // and fill of the last update that had one.
    if (GetZoneState(iFirst, iSecond, fFill))
    {
        SetPartColour(0, ZoneMarkerTeamColour(iFirst));
        SetPartColour(1, ZoneMarkerTeamColour(iSecond));
        SetFill(fFill);
    }
    return false;
}

bool GLYNT_HUDItem_ZoneMarker::OnRectChanged()
{
    // The insets are relative to the marker's own rectangle: at a width of 56 the emblem loses
    // 18.48 on each side and keeps 19.04, the rim loses 16.24 and keeps 23.52.
    const GLYNT_HUDRect xLocal = GetLocalRect();
    if (m_pxEmblem)
        m_pxEmblem->MoveTo(ZoneMarkerInset(xLocal, EMBLEM_INSET), true);
    if (m_pxRim)
    {
        // The rim's tile and colour are set again with each layout, so values given to it
        // elsewhere last only until the next one.
        m_pxRim->SetTile(RIM_TILE);
        m_pxRim->SetColour(GLYNT_Font_System::GetColour(ZONE_MARKER_RIM_COLOUR, 1.0f));
        m_pxRim->MoveTo(ZoneMarkerInset(xLocal, RIM_INSET), true);
    }
    return GLYNT_HUDItem_SplitTileRect::OnRectChanged();
}

// ---- Hill -----------------------------------------------------------------------------------------------------

GLYNT_HUDItem_HillZoneMarker::GLYNT_HUDItem_HillZoneMarker(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem_ZoneMarker(pxParent, iClass)
{
    SetTile(BADGE_TILE);
    SetPartTile(0, BADGE_TILE);
    SetPartTile(1, BADGE_TILE);
    SetPulseWhenFocused(true);
    if (m_pxEmblem)
        m_pxEmblem->SetTile(BAR_TILE);
    if (m_pxRim)
        m_pxRim->SetTile(RIM_TILE);
}

bool GLYNT_HUDItem_HillZoneMarker::IsShown() const
{
    s32 iFirst = 0, iSecond = 0;
    f32 fFill = 0.0f;
    // A known hill is not enough: in another game type, or without an external network, the marker
    // stays hidden even with a valid GUID.
    return GLYNT_NetworkRole::IsExternalNetworkActive() && GetZoneState(iFirst, iSecond, fFill) &&
           GLYNT_GameContext::GetGameTypeID() == GLYNT_GAME_TYPE_TKOTH;
}

bool GLYNT_HUDItem_HillZoneMarker::GetZoneState(s32& riFirstTeam, s32& riSecondTeam, f32& rfFill) const
{
    const GLYNT_ClientEntity_MPHillZone* pxHill = ZoneMarkerHill(m_uZone);
    if (!pxHill)
        return false;
    const s32 iTotal = pxHill->GetAlphaCount() + pxHill->GetBetaCount();
    // An empty hill is handled apart, because the share below would divide by zero. It still
    // counts as a known state, with team 0 on both sides.
    if (iTotal < 1)
    {
        riFirstTeam = riSecondTeam = 0;
        rfFill = 0.0f;
        return true;
    }
    riFirstTeam = GLYNT_TEAM_MP_ALPHA;
    riSecondTeam = GLYNT_TEAM_MP_BETA;
    // Alpha's share is what beta leaves: 3 alpha and 1 beta give 1 - 1/4 = 0.75, alpha alone gives
    // 1 and beta alone 0.
    rfFill = 1.0f - static_cast<f32>(pxHill->GetBetaCount()) / static_cast<f32>(iTotal);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_HillZoneMarker::UpdateSelf
//   The marker pulses while the page's player stands on the hill.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_HUDItem_HillZoneMarker::UpdateSelf()
{
    GLYNT_HUDItem_ZoneMarker::UpdateSelf();
    GLYNT_ClientEntity_MPHillZone* pxHill = ZoneMarkerHill(m_uZone);
    GLYNT_ClientEntity_Player* pxPlayer = GLYNT_ClientEntity_Player::FindEntity(static_cast<Tevra_Guid>(GetPlayer()));
    // A player without health does not count as standing on the hill. If the hill or the player
    // entity is missing the result is false, which also ends a running pulse.
    const bool bOnHill = pxHill && pxPlayer && pxPlayer->GetHealth() > 0.0f && pxHill->IsPointInZone(pxPlayer->GetPosition());
    SetFocused(bOnHill);
    for (s32 i = 0; i < 2; ++i)
    {
        // The two halves of the bar are items of their own, so focus and pulse have to be passed
        // on to them.
        GetPart(i)->SetFocused(bOnHill);
        GetPart(i)->SetPulseWhenFocused(bOnHill);
    }
    if (m_pxEmblem)
    {
        const s32 iTeam = pxHill ? pxHill->GetControllingTeam() : 0;
        // Team 0 stands for a hill that nobody controls or that was not found; the deathmatch
        // team's colour is used for it.
        m_pxEmblem->SetColour(ZoneMarkerTeamColour(iTeam != 0 ? iTeam : GLYNT_TEAM_DEATHMATCH));
    }
    return false;
}

// ---- Tent -----------------------------------------------------------------------------------------------------

GLYNT_HUDItem_SpawnZoneMarker::GLYNT_HUDItem_SpawnZoneMarker(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem_ZoneMarker(pxParent, iClass)
{
    // The background and part tiles set here hold until the first OnRectChanged, which replaces
    // them with BADGE_TILE.
    SetTile(DEFAULT_TILE);
    SetPartTile(0, BAR_TILE);
    SetPartTile(1, BAR_TILE);
    if (m_pxEmblem)
        m_pxEmblem->SetTile(BADGE_TILE);
    if (m_pxRim)
        m_pxRim->SetTile(RIM_TILE);
}

// Unlike the hill marker this one asks for neither a game type nor a network role: an active tent
// is enough.
bool GLYNT_HUDItem_SpawnZoneMarker::IsShown() const
{
    s32 iFirst = 0, iSecond = 0;
    f32 fFill = 0.0f;
    return GetZoneState(iFirst, iSecond, fFill);
}

bool GLYNT_HUDItem_SpawnZoneMarker::GetZoneState(s32& riFirstTeam, s32& riSecondTeam, f32& rfFill) const
{
    const GLYNT_ClientEntity_MPSpawnZone* pxTent = ZoneMarkerTent(m_uZone);
    if (!pxTent)
        return false;
    riFirstTeam = pxTent->GetOwnerTeam();
    riSecondTeam = pxTent->GetCapturingTeam();
    rfFill = riSecondTeam != 0 ? 1.0f - pxTent->GetCaptureProgress() : 0.0f;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_SpawnZoneMarker::OnRectChanged
//   The emblem is the tent's letter (the first four tents have one) in its owner's colour.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUDItem_SpawnZoneMarker::SetEmblem()
{
    if (!m_pxEmblem)
        return;
    const GLYNT_ClientEntity_MPSpawnZone* pxTent = ZoneMarkerTent(m_uZone);
    const s32 iIndex = pxTent ? pxTent->GetZoneIndex() : -1;
    // A missing tent has index -1 and so gets DEFAULT_TILE, as does an index of 4 or more. The
    // range test also keeps the read inside the four letters.
    m_pxEmblem->SetTile(iIndex >= 0 && iIndex < 4 ? LETTER_TILES[iIndex] : DEFAULT_TILE);
    const s32 iOwner = pxTent ? pxTent->GetOwnerTeam() : 0;
    m_pxEmblem->SetColour(ZoneMarkerTeamColour(iOwner != 0 ? iOwner : GLYNT_TEAM_DEATHMATCH));
}

bool GLYNT_HUDItem_SpawnZoneMarker::UpdateSelf()
{
    GLYNT_HUDItem_ZoneMarker::UpdateSelf();
    SetEmblem();
    return false;
}

bool GLYNT_HUDItem_SpawnZoneMarker::OnRectChanged()
{
    // SetZone marks the marker dirty, so refreshing the emblem here gives a new tent's letter
    // along with the new layout. The base call comes last because it lays out the children and
    // then the bar.
    SetEmblem();
    SetTile(BADGE_TILE);
    SetPartTile(0, BADGE_TILE);
    SetPartTile(1, BADGE_TILE);
    return GLYNT_HUDItem_ZoneMarker::OnRectChanged();
}
