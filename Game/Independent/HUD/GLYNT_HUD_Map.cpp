/*
 * Builds a list of map icons in Update and renders it in Draw, with member state as the link
 * between the two. Update clears that state, derives the map's axes and origin from the camera and
 * player, and then places blips, entities and the objective through WorldToMap, which depends on
 * those values. Entities pass through a clip test into a fixed budget of items; the objective also
 * leaves a target point and arrow state for Draw. Blips arrive separately through AddBlip and stay
 * in their own pool until Update ages them out. Update has to run before Draw for the picture to
 * match the frame.
 */
#include "Game/Independent/HUD/GLYNT_HUD_Map.h"

#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/HUD/GLYNT_HUD.h"
#include "Game/Independent/HUD/GLYNT_HUD_Sprite.h"
#include "Game/Independent/HUD/GLYNT_HUD_View.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "PC/Rendering/Tevra_GL_MiscRenderers.h"

#include <algorithm>
#include <cmath>

namespace
{
using Tevra_Maths::PI;
using Tevra_Maths::HALF_PI;
constexpr f32 MAP_WIDTH = 0.186f;
constexpr f32 MAP_HEIGHT = 0.262f;
constexpr f32 MAP_LEFT = 0.0f;
constexpr f32 MAP_ZOOM = 0.93f;
constexpr f32 HALF_SPAN = 35.0f;
// Twice HALF_SPAN. Update places the origin with one and WorldToMap divides by the other, so
// changing one alone moves the player away from (0.5, 0.5).
constexpr f32 SPAN = 70.0f;
// 17.5 / 70 puts a blip 0.25 from the map's centre, inside the 0.4 circle, so Update can add blips
// without a clip test.
constexpr f32 BLIP_DISTANCE = 17.5f;
constexpr u32 HUD_COLOUR = 1; // an icon drawn in the HUD colour
// Splits humans between the two passes in Update: guid 100000 goes in the first pass, 99999 in the
// second.
constexpr s32 NPC_GUIDS = 99999;

struct Icon
{
    u32 uTile;
    f32 fScale;
    u32 uColour; // 0 white; HUD_COLOUR the HUD's
};
// Indexed by the ICON_ constants and by the iIcon values entities carry, so the order of rows
// matters: inserting or moving one changes what those numbers show. Several rows share a tile and
// differ in scale or colour.
constexpr Icon ICONS[GLYNT_HUD_Map::NUM_ICONS] = {
    {0xDAD82603, 0.2f, 0xFF1717A0}, {0xDAD82603, 0.2f, 0xFF17A010}, {0x674B1F1D, 1.0f, 0}, {0xF6D81623, 1.0f, 0},
    {0x90639410, 0.5f, 0},          {0xCC233D99, 0.5f, 0},          {0xA685EA84, 0.5f, 0xFF1717A0},
    {0xE9744A62, 0.5f, 0},          {0x2F8CA068, 0.5f, 0},          {0x070AB9D3, 0.5f, 0xFF1717A0},
    {0x3D0822E4, 0.5f, 0},          {0xB3F4523D, 0.625f, 0},        {0x90639410, 0.5f, 0}, {0xD1565DEB, 0.5f, 0},
    {0xF4ADA4F6, 0.5f, 0},          {0x183B9C29, 0.5f, 0},          {0xF6D81623, 0.5f, 0}, {0x56E266FA, 0.5f, 0},
    {0xE1A92D96, 0.5f, 0},          {0xF6F2E64F, 0.6f, 0},          {0x53BF712B, 1.0f, 0}, {0x841DA4D6, 0.35f, 0},
    {0xA9B5E3CF, 0.625f, 0},        {0x3DFA52D0, 0.625f, 0},        {0xD23EC1D1, 0.625f, 0},
    {0x668330D2, 0.625f, 0},        {0xF4ADA4F6, 0.625f, 0},        {0xF4ADA4F6, 0.625f, 0},
    {0xF4ADA4F6, 0.625f, 0},        {0x749C040B, 1.88f, 0},         {0xAEF55F2C, 0.5f, 0}, {0xE9744A62, 0.5f, 0},
    {0xA9A5C0BA, 0.5f, 0},          {0xC0EF9299, 0.5f, 0xFF1717A0}, {0x749C040B, 1.88f, 0},
    {0x06308DC6, 1.0f, HUD_COLOUR}, {0xFB167304, 0.98f, 0},         {0x1FF5189B, 1.0f, 0},
    {0xFC066643, 0.94f, 0},         {0x5D9FA326, 0.9f, 0xFF3804F8},
};

u32 PickupColour(s32 iKind)
{
    static constexpr u32 COLOURS[12] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFF1717A0, 0xFFA01717, 0xFF17A017, 0xFF17A017,
                                        0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000};
    // A kind outside the table takes the nearest end, -1 becoming 0 and 12 becoming 11, so the
    // lookup below stays in bounds.
    if (!TEVRA_VERIFY(iKind >= 0 && iKind < 12, "unhandle pickup type."))
        iKind = std::clamp(iKind, 0, 11);
    return COLOURS[iKind];
}

// Ground-plane distance, ignoring height. It is left squared because the callers' comparisons need
// only the order, which squaring preserves.
f32 DistanceSquared(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB)
{
    const f32 fX = xA.x - xB.x;
    const f32 fZ = xA.z - xB.z;
    return fX * fX + fZ * fZ;
}
} // namespace

// The starting axes and origin already form a valid map centred on the world origin, so WorldToMap
// gives (0.5, 0.5) for (0, 0, 0) even before the first Update. The top of 0.735 plus the height of
// 0.262 ends at 0.997, just inside the bottom of the viewport.
GLYNT_HUD_Map::GLYNT_HUD_Map(GLYNT_HUD* pxHUD)
    : m_pxBlips(TEVRA_NEW_ARRAY(Blip, MAX_BLIPS)), m_fExtentLeft(0.0f), m_fExtentTop(0.0f), m_fExtentRight(0.0f),
      m_fExtentBottom(0.0f), m_iPlayerUnitsX(0), m_iPlayerUnitsZ(0), m_afAxisA{1.0f, 0.0f}, m_afAxisB{0.0f, 1.0f},
      m_afOrigin{-HALF_SPAN, -HALF_SPAN}, m_pxHUD(pxHUD), m_apxIcons{},
      m_axItems(TEVRA_NEW_ARRAY(Item, MAX_SPRITES_TO_RENDER)), m_uTargetColour(0), m_fTargetU(0.5f), m_fTargetV(0.5f),
      m_bTargetSet(false), m_uNumItems(0), m_bTargetLower(false), m_uArrowColour(0), m_bBudgetReported(false),
      m_fTop(GLYNT_HUD::GetViewSplit() == 1 ? 0.5f : 0.735f)
{
    // Replaces the zero extents set above; Update divides by their differences, which would
    // otherwise be zero.
    ResetExtent();
    // Records must start at FREE_BLIP, because AddBlip looks for exactly that value and would find
    // no room in zeroed ones.
    if (m_pxBlips)
        for (u32 u = 0; u < MAX_BLIPS; ++u)
            m_pxBlips[u] = {0.0f, 0.0f, false, FREE_BLIP};
    for (u32 u = 0; u < NUM_ICONS; ++u)
    {
        // A sprite that could not be created stays null in its slot; Draw tests for that and
        // leaves the icon out.
        m_apxIcons[u] = TEVRA_NEW GLYNT_HUD_Sprite(ICONS[u].uTile);
        if (m_apxIcons[u])
        {
            m_apxIcons[u]->m_fScale = ICONS[u].fScale;
            // A HUD_COLOUR row stores the marker value 1 here, not a real colour. Draw supplies
            // the current HUD colour for such icons when the item has none of its own.
            m_apxIcons[u]->m_uColour = ICONS[u].uColour == 0 ? 0xFFFFFFFF : ICONS[u].uColour;
        }
    }
}

// The map owns the blip pool, the item list and the icon sprites. The HUD pointer is borrowed and
// is not deleted.
GLYNT_HUD_Map::~GLYNT_HUD_Map()
{
    TEVRA_DELETE_ARRAY(m_pxBlips);
    TEVRA_DELETE_ARRAY(m_axItems);
    for (GLYNT_HUD_Sprite*& rpxIcon : m_apxIcons)
        TEVRA_DELETE(rpxIcon);
}

// Left is below right but top is above bottom, so the z range is negative (-400). That makes the
// player's z units grow from 0 at z = 200 to 8192 at z = -200.
void GLYNT_HUD_Map::ResetExtent()
{
    m_fExtentLeft = -200.0f;
    m_fExtentTop = 200.0f;
    m_fExtentRight = 200.0f;
    m_fExtentBottom = -200.0f;
}

// Tested by AddBlip, Update and Draw alike; it also guards their later uses of m_pxHUD against a
// null HUD.
bool GLYNT_HUD_Map::IsShown() const
{
    return m_pxHUD && m_pxHUD->Rules().IsMapShown();
}

u32 GLYNT_HUD_Map::GetNumLiveBlips() const
{
    u32 uLive = 0;
    for (u32 u = 0; m_pxBlips && u < MAX_BLIPS; ++u)
        uLive += m_pxBlips[u].fTimeLeft > 0.0f ? 1 : 0;
    return uLive;
}

void GLYNT_HUD_Map::AddBlip(const Tevra_Vector_3& xVector, bool bHeardShot)
{
    if (!IsShown() || !m_pxBlips)
        return;
    for (u32 u = 0; u < MAX_BLIPS; ++u)
    {
        Blip& rxBlip = m_pxBlips[u];
        // Exact float comparison works here because a free record is assigned this constant and is
        // not counted down to it. If no record is free the loop ends and the blip is dropped; live
        // ones are not replaced.
        if (rxBlip.fTimeLeft != FREE_BLIP)
            continue;
        const f32 fLength = std::sqrt(xVector.x * xVector.x + xVector.z * xVector.z);
        // Stored as a unit direction in world space, so the blip follows the player's position
        // while keeping its bearing as the view turns. A vector with no ground-plane length gives
        // (0, 0), which puts the blip on the player.
        rxBlip.fX = fLength > 0.0f ? xVector.x / fLength : 0.0f;
        rxBlip.fZ = fLength > 0.0f ? xVector.z / fLength : 0.0f;
        rxBlip.bHeardShot = bHeardShot;
        rxBlip.fTimeLeft = 1.0f;
        return;
    }
}

// ---- Geometry -------------------------------------------------------------------------------------------------

void GLYNT_HUD_Map::WorldToMap(const Tevra_Vector_3& xPosition, f32& rfU, f32& rfV) const
{
    // The offset from the origin is projected on the two axes and scaled by the span. The player
    // projects to 35 on both, giving 1 - 35 / 70 = 0.5; a point 14 units ahead projects to 49 on
    // axis B, giving v = 0.3.
    const f32 fX = xPosition.x - m_afOrigin[0];
    const f32 fZ = xPosition.z - m_afOrigin[1];
    rfU = 1.0f - (fX * m_afAxisA[0] + fZ * m_afAxisA[1]) / SPAN;
    rfV = 1.0f - (fX * m_afAxisB[0] + fZ * m_afAxisB[1]) / SPAN;
}

bool GLYNT_HUD_Map::ClipToView(f32& rfU, f32& rfV, f32 fMargin)
{
    const f32 fDU = rfU - 0.5f;
    const f32 fDV = rfV - 0.5f;
    const f32 fDistance = std::sqrt(fDU * fDU + fDV * fDV);
    // The margin makes an icon count as outside before its centre reaches the circle: at distance
    // 0.39 a margin of 0.02 fails the test, and the point is then moved out to 0.4.
    if (fDistance + fMargin <= VIEW_RADIUS)
        return true;
    // Scales the offset to the radius and keeps its direction: (0.5, 0.0) becomes (0.5, 0.1). The
    // check avoids dividing by zero for a point exactly at the centre.
    if (fDistance > 0.0f)
    {
        rfU = 0.5f + fDU * VIEW_RADIUS / fDistance;
        rfV = 0.5f + fDV * VIEW_RADIUS / fDistance;
    }
    return false;
}

void GLYNT_HUD_Map::MapToView(f32 fU, f32 fV, f32& rfX, f32& rfY) const
{
    // In this split, v is stretched to twice its size about the centre, so 0.5 stays 0.5 while 0.1
    // becomes -0.3. The split is read on each call but m_fTop was chosen at construction, so the
    // two agree only while the split is unchanged.
    const f32 fVPrime = GLYNT_HUD::GetViewSplit() == 1 ? 2.0f * fV - 0.5f : fV;
    rfX = ((fU - 0.5f) * MAP_ZOOM + 0.5f) * MAP_WIDTH + MAP_LEFT;
    rfY = ((fVPrime - 0.5f) * MAP_ZOOM + 0.5f) * MAP_HEIGHT + m_fTop;
}

// ---- Update ---------------------------------------------------------------------------------------------------

bool GLYNT_HUD_Map::AddItem(s32 iIcon, f32 fU, f32 fV, u32 uColour, f32 fAngle, f32 fScale)
{
    // Once the budget is spent, later items are refused, so the order in which Update adds things
    // decides which ones are lost. The flag, cleared by Update, keeps the failure from repeating
    // for each refused item.
    if (m_uNumItems >= MAX_SPRITES_TO_RENDER || !m_axItems)
    {
        if (!m_bBudgetReported)
            TEVRA_FAIL("Out of sprite space on HUD map. Increase MAX_SPRITES_TO_RENDER.");
        m_bBudgetReported = true;
        return false;
    }
    m_axItems[m_uNumItems++] = {uColour, iIcon, fU, fV, fAngle, {0.0f, 0.0f, 1.0f, 1.0f}, fScale};
    return true;
}

void GLYNT_HUD_Map::AddClipped(s32 iIcon, const Tevra_Vector_3& xPosition, f32 fMargin, bool bPin, u32 uColour,
                               f32 fAngle)
{
    f32 fU, fV;
    WorldToMap(xPosition, fU, fV);
    // ClipToView has to run first even for pinned icons, because it is what moves the point to the
    // edge. An unpinned icon that fails is left out even if it was only within the margin.
    if (!ClipToView(fU, fV, fMargin) && !bPin)
        return;
    AddItem(iIcon, fU, fV, uColour, fAngle);
}

void GLYNT_HUD_Map::Update()
{
    // Cleared before the visibility test, so a hidden map reports no items, target or arrow left
    // from an earlier frame. m_bTargetLower needs no reset, as it is read for drawing only when an
    // arrow colour is set.
    m_uNumItems = 0;
    m_bBudgetReported = false;
    m_bTargetSet = false;
    m_uArrowColour = 0;
    if (!IsShown())
        return;
    const GLYNT_HUD_Source* pxSource = m_pxHUD->GetSource();
    const GLYNT_HUD_Player& rxPlayer = m_pxHUD->Player();

    // Geometry: the square around the player, ahead up the map.
    m_xPlayerPosition = rxPlayer.xPosition;
    Tevra_Vector_3 xForward = Tevra_Camera::GetForwardVector(true);
    f32 fLength = std::sqrt(xForward.x * xForward.x + xForward.z * xForward.z);
    // A view straight up or down has no ground direction, so ahead falls back to +z. The axes thus
    // keep unit length and distances on the map keep their scale.
    const f32 fFX = fLength > 0.0f ? xForward.x / fLength : 0.0f;
    const f32 fFZ = fLength > 0.0f ? xForward.z / fLength : 1.0f;
    m_afAxisB[0] = fFX;
    m_afAxisB[1] = fFZ;
    // Axis A is axis B turned a quarter turn, pointing to the viewer's left. Facing +z it is (-1,
    // 0), so a point 14 units towards +x projects to 21 and lands at u = 0.7, right of centre.
    m_afAxisA[0] = -fFZ;
    m_afAxisA[1] = fFX;
    // Steps back half a span along both axes from the player, so the player projects to the middle
    // of the square. WorldToMap is valid for this frame from here on.
    m_afOrigin[0] = m_xPlayerPosition.x - HALF_SPAN * (m_afAxisA[0] + m_afAxisB[0]);
    m_afOrigin[1] = m_xPlayerPosition.z - HALF_SPAN * (m_afAxisA[1] + m_afAxisB[1]);
    const f32 fRangeX = m_fExtentRight - m_fExtentLeft;
    const f32 fRangeZ = m_fExtentBottom - m_fExtentTop;
    m_iPlayerUnitsX = static_cast<s32>(8192.0f * (m_xPlayerPosition.x - m_fExtentLeft) / fRangeX);
    m_iPlayerUnitsZ = static_cast<s32>(8192.0f * (m_xPlayerPosition.z - m_fExtentTop) / fRangeZ);
    // Zero facing +z and a quarter turn facing +x. Subtracting it from an entity's yaw gives an
    // icon angle of 0, upright, for one that faces the same way as the view.
    const f32 fYaw0 = std::atan2(fFX, fFZ);
    const s32 iTeam0 = rxPlayer.iTeam;

    // Blips fade out over a second of real time.
    const f32 fFrameTime = Tevra_Timers::GetFrameTime();
    for (u32 u = 0; m_pxBlips && u < MAX_BLIPS; ++u)
    {
        Blip& rxBlip = m_pxBlips[u];
        if (!(rxBlip.fTimeLeft > 0.0f))
            continue;
        // Tested before subtracting, so a live blip keeps a positive time and a finished one
        // becomes exactly FREE_BLIP, ready for AddBlip. While the map is hidden Update returns
        // earlier, so blips do not age.
        if (fFrameTime >= rxBlip.fTimeLeft)
        {
            rxBlip.fTimeLeft = FREE_BLIP;
            continue;
        }
        rxBlip.fTimeLeft -= fFrameTime;
        const Tevra_Vector_3 xPoint(m_xPlayerPosition.x - BLIP_DISTANCE * rxBlip.fX, m_xPlayerPosition.y,
                                    m_xPlayerPosition.z - BLIP_DISTANCE * rxBlip.fZ);
        f32 fU, fV;
        WorldToMap(xPoint, fU, fV);
        // The opacity falls with the time left, from at most 187: half a second gives 93.5,
        // rounded to 94. Even at opacity 0 the colour bits below stay non-zero, so the item is not
        // mistaken for one that uses the icon's own colour.
        const u32 uAlpha = static_cast<u32>(std::lround(std::clamp(rxBlip.fTimeLeft, 0.0f, 1.0f) * 187.0f));
        const u32 uColour = (uAlpha << 24) | (rxBlip.bHeardShot ? 0xFFFF28u : 0xFF0000u);
        AddItem(ICON_BLIP, fU, fV, uColour, std::atan2(fU - 0.5f, -(fV - 0.5f)));
    }

    // The level's entities, kind by kind; humans: characters first, then players.
    const u32 uCount = pxSource ? pxSource->GetNumMapEntities() : 0;
    // One scan of the list per kind groups the items by kind whatever order the source returns. As
    // Draw follows the list order, later kinds are drawn after earlier ones, and players after
    // characters.
    for (s32 eKind = 0; eKind < GLYNT_MAP_NUM_KINDS; ++eKind)
        for (u32 uPass = 0; uPass < (eKind == GLYNT_MAP_HUMAN ? 2u : 1u); ++uPass)
            for (u32 u = 0; u < uCount; ++u)
            {
                const GLYNT_HUD_MapEntity* pxEntity = pxSource->GetMapEntity(u);
                if (!pxEntity || pxEntity->eKind != eKind)
                    continue;
                if (eKind == GLYNT_MAP_HUMAN && (pxEntity->uGuid > NPC_GUIDS) != (uPass == 0))
                    continue;
                AddEntity(*pxEntity, fYaw0, iTeam0);
            }

    // Comes last, so the objective's icon is issued after the entities' and is refused if they
    // have filled the budget.
    ChooseObjective();
}

// Relies on a non-null source; Update gets here only when the source has reported entities.
void GLYNT_HUD_Map::AddEntity(const GLYNT_HUD_MapEntity& rxEntity, f32 fYaw0, s32 iTeam0)
{
    const GLYNT_HUD_Source* pxSource = m_pxHUD->GetSource();
    const GLYNT_HUD_Rules& rxRules = m_pxHUD->Rules();
    const auto TeamColour = [&](s32 iTeam) { return pxSource->GetTeamColour(iTeam) | 0xFF000000u; };
    switch (rxEntity.eKind)
    {
    case GLYNT_MAP_VEHICLE:
        // Outside multiplayer rules, vehicles of other teams are left off the map.
        if (rxEntity.iIcon == -1 || (rxEntity.iTeam != iTeam0 && !rxRules.bMultiplayerRules))
            return;
        AddClipped(rxEntity.iIcon, rxEntity.xPosition, 0.0f, false, 0, rxEntity.fYaw - fYaw0);
        return;
    case GLYNT_MAP_GUN_TURRET:
        AddClipped(rxEntity.iIcon, rxEntity.xPosition, 0.01f, false, 0xFFFFFFFF, 0.0f);
        return;
    case GLYNT_MAP_BOMB_SITE:
        if (rxEntity.iTargetIcon == -1)
            return;
        AddClipped(rxEntity.iTargetIcon, rxEntity.xTargetPosition, 0.02f, true, 0xFFFFFFFF, fYaw0);
        if (rxEntity.bActive)
            AddClipped(rxEntity.iIcon, rxEntity.xPosition, 0.02f, true, TeamColour(rxEntity.iTeam), fYaw0);
        return;
    case GLYNT_MAP_ARMOURY:
        // Pinned to the edge outside the campaign; in the campaign a distant armoury drops off the
        // map.
        if (rxEntity.bActive)
            AddClipped(rxEntity.iIcon, rxEntity.xPosition, 0.01f, !rxRules.IsCampaign(), 0xFFFFFFFF, 0.0f);
        return;
    case GLYNT_MAP_SPAWN_ZONE:
        // Team 0 has no colour used here; such a zone takes the colour of team 3, as hill zones do
        // below.
        if (rxEntity.bActive)
            AddClipped(rxEntity.iIcon, rxEntity.xPosition, 0.04f, true, TeamColour(rxEntity.iTeam ? rxEntity.iTeam : 3),
                       0.0f);
        return;
    case GLYNT_MAP_HILL_ZONE:
        if (rxEntity.bActive)
        {
            u32 uColour = TeamColour(rxEntity.iTeam ? rxEntity.iTeam : 3);
            if (rxEntity.iIcon == ICON_HILL && (rxEntity.iTeam == 4 || rxEntity.iTeam == 5))
                uColour = GLYNT_Font_System::GetColour(rxEntity.iTeam == 4 ? 14 : 13, 1.0f);
            AddClipped(rxEntity.iIcon, rxEntity.xPosition, 0.04f, true, uColour, 0.0f);
        }
        return;
    case GLYNT_MAP_FLAG_BAY:
        if (rxEntity.bActive)
            AddClipped(rxEntity.iIcon, rxEntity.xPosition, 0.02f, true, TeamColour(rxEntity.iTeam), 0.0f);
        return;
    case GLYNT_MAP_HUMAN:
        AddHuman(rxEntity, fYaw0, iTeam0);
        return;
    case GLYNT_MAP_CLAYMORE:
        // Shows the player's own claymores and those of teams not hostile to the player, in the
        // colour of the player's team whoever placed them.
        if (rxEntity.uOwner == pxSource->GetPlayerGuid() || !pxSource->AreHostileTeams(rxEntity.iTeam, iTeam0))
            AddClipped(ICON_CLAYMORE, rxEntity.xPosition, 0.02f, false, TeamColour(iTeam0), rxEntity.fYaw - fYaw0);
        return;
    case GLYNT_MAP_PICKUP:
        AddClipped(rxEntity.iIcon, rxEntity.xPosition, 0.02f, false, PickupColour(rxEntity.iPickupKind), 0.0f);
        return;
    default:
        return;
    }
}

void GLYNT_HUD_Map::AddHuman(const GLYNT_HUD_MapEntity& rxEntity, f32 fYaw0, s32 iTeam0)
{
    const GLYNT_HUD_Source* pxSource = m_pxHUD->GetSource();
    const bool bCampaign = m_pxHUD->Rules().IsCampaign();
    if (rxEntity.iTeam == 0 || rxEntity.iTeam == 2 || rxEntity.bDead || rxEntity.bInVehicle)
        return;
    // The local player is let through even if the hostility test says otherwise, so the player's
    // own icon is not lost.
    if (pxSource->AreHostileTeams(rxEntity.iTeam, iTeam0) && !rxEntity.bIsLocalPlayer)
        return;
    const u32 uTeamColour = pxSource->GetTeamColour(rxEntity.iTeam) | 0xFF000000u;
    s32 iIcon = rxEntity.iIcon;
    u32 uColour = uTeamColour;
    if (iIcon == ICON_OTHER_PLAYER)
    {
        if (rxEntity.bIsLocalPlayer)
            iIcon = ICON_PLAYER;
        else
            uColour = 0xFF17A010;
    }
    const f32 fAngle = rxEntity.fYaw - fYaw0;
    f32 fU, fV;
    WorldToMap(rxEntity.xPosition, fU, fV);
    // On failure the point has already been moved to the circle, and the branches below use it
    // there. Outside the campaign the human keeps its icon at the edge; in the campaign a player
    // icon becomes a pointer and other humans are left out.
    if (ClipToView(fU, fV, 0.01f))
        AddItem(iIcon, fU, fV, uColour, fAngle);
    else if (!bCampaign)
        AddItem(iIcon, fU, fV, uColour, fAngle);
    else if (iIcon == ICON_PLAYER || iIcon == ICON_OTHER_PLAYER)
        AddItem(ICON_POINTER, fU, fV, 0xFF17A010, std::atan2(fV - 0.5f, fU - 0.5f) + HALF_PI, 0.7f);
    // Offset up and to the left of the human's icon, starting from the clipped point, so it stays
    // beside an icon pinned to the edge.
    if (!bCampaign && rxEntity.iCarriedItem != -1)
        AddItem(ICON_CARRIED, fU - 0.025f, fV - 0.04f, uTeamColour, fAngle);
}

void GLYNT_HUD_Map::SetObjectiveTarget(const Tevra_Vector_3& xPosition, u32 uColour)
{
    f32 fU, fV;
    WorldToMap(xPosition, fU, fV);
    // Saved before ClipToView changes the local copies, so the line in Draw heads for the real
    // target even beyond the circle. The line also survives if AddItem refuses the icon.
    m_fTargetU = fU;
    m_fTargetV = fV;
    m_uTargetColour = uColour;
    m_bTargetSet = true;
    if (ClipToView(fU, fV, 0.0f))
        AddItem(ICON_TARGET, fU, fV, uColour, 0.0f);
    else
        AddItem(ICON_POINTER, fU, fV, uColour, std::atan2(fV - 0.5f, fU - 0.5f) + HALF_PI, 0.7f);
    // The fixed threshold of 1.25 applies outside the campaign. In the campaign the arrow is left
    // to ChooseObjective, which uses the waymarker's own threshold.
    if (!m_pxHUD->Rules().IsCampaign())
    {
        const f32 fHeight = xPosition.y - m_xPlayerPosition.y;
        m_uArrowColour = std::fabs(fHeight) > 1.25f ? m_pxHUD->GetHUDColour() : 0;
        m_bTargetLower = fHeight > 0.0f;
    }
}

void GLYNT_HUD_Map::ChooseObjective()
{
    const GLYNT_HUD_Source* pxSource = m_pxHUD->GetSource();
    if (!pxSource)
        return;
    if (!m_pxHUD->Rules().IsCampaign())
    {
        ChooseMultiplayerObjective();
        return;
    }
    GLYNT_HUD_Waymarker xWaymarker;
    pxSource->GetWaymarker(xWaymarker);
    if (!xWaymarker.bPresent)
        return;
    SetObjectiveTarget(xWaymarker.xPosition, xWaymarker.bFlagged ? 0xFFF80438 : 0xFF3804F8);
    const f32 fHeight = xWaymarker.xPosition.y - m_xPlayerPosition.y;
    // Zero means no arrow. Draw tests this value only for that and takes the colour itself from
    // the HUD again.
    m_uArrowColour = std::fabs(fHeight) > xWaymarker.fHeightThreshold ? m_pxHUD->GetHUDColour() : 0;
    m_bTargetLower = fHeight > 0.0f;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUD_Map::ChooseMultiplayerObjective
//   What the player should head for in each game mode: the enemy flag or its carrier, the home bay while
//   carrying, the nearest hill, the nearest bomb site to attack, the ball or its carrier, the tag item or its
//   carrier.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUD_Map::ChooseMultiplayerObjective()
{
    const GLYNT_HUD_Source* pxSource = m_pxHUD->GetSource();
    const GLYNT_HUD_Player& rxPlayer = m_pxHUD->Player();
    const s32 iTeam = rxPlayer.iTeam;
    const u32 uOwn = pxSource->GetTeamColour(iTeam) | 0xFF000000u;
    // Teams 4 and 5 oppose each other; a player on any other team gets 4 here.
    const s32 iOpposing = iTeam == 4 ? 5 : 4;
    const u32 uOpposingColour = pxSource->GetTeamColour(iOpposing) | 0xFF000000u;
    const u32 uCount = pxSource->GetNumMapEntities();

    // The nearest (or farthest) entity that passes the test.
    const auto Find = [&](auto&& Test, bool bFarthest) -> const GLYNT_HUD_MapEntity* {
        const GLYNT_HUD_MapEntity* pxBest = nullptr;
        f32 fBest = 0.0f;
        for (u32 u = 0; u < uCount; ++u)
        {
            const GLYNT_HUD_MapEntity* pxEntity = pxSource->GetMapEntity(u);
            if (!pxEntity || !Test(*pxEntity))
                continue;
            const f32 fDistance = DistanceSquared(pxEntity->xPosition, m_xPlayerPosition);
            // The first match is taken whatever its distance, and later ones replace it only when
            // strictly better, so the earliest in the list wins a tie. With no match the result is
            // null and callers set no target.
            if (!pxBest || (bFarthest ? fDistance > fBest : fDistance < fBest))
            {
                pxBest = pxEntity;
                fBest = fDistance;
            }
        }
        return pxBest;
    };
    const auto IsPickup = [](const GLYNT_HUD_MapEntity& rx, s32 iKind) {
        return rx.eKind == GLYNT_MAP_PICKUP && rx.iPickupKind == iKind;
    };
    const auto IsCarrier = [](const GLYNT_HUD_MapEntity& rx, s32 iKind) {
        // A negative kind accepts a carrier of any item; otherwise the carried item has to match
        // exactly.
        return rx.eKind == GLYNT_MAP_HUMAN && rx.bIsPlayer && !rx.bDead &&
               (iKind < 0 ? rx.iCarriedItem != -1 : rx.iCarriedItem == iKind);
    };
    const auto IsBayOf = [](const GLYNT_HUD_MapEntity& rx, s32 iBayTeam) {
        return rx.eKind == GLYNT_MAP_FLAG_BAY && rx.iTeam == iBayTeam;
    };
    // A carrier of the player's team is shown in the team's colour, another in the opposing colour.
    const auto TargetCarrier = [&](s32 iKind) {
        if (const GLYNT_HUD_MapEntity* pxCarrier = Find([&](const GLYNT_HUD_MapEntity& rx) { return IsCarrier(rx, iKind); }, false))
            SetObjectiveTarget(pxCarrier->xPosition, pxCarrier->iTeam == iTeam ? uOwn : uOpposingColour);
    };

    switch (m_pxHUD->Rules().iGameType)
    {
    case GLYNT_GAME_TYPE_CTF:
        if (rxPlayer.iCarriedItem == -1)
        {
            const s32 iFlag = iTeam == 4 ? 3 : 2;
            // The farthest match wins, so with a flag on the ground 20 units away and a hostile
            // carrier at 50, the carrier is the target.
            const GLYNT_HUD_MapEntity* pxTarget = Find(
                [&](const GLYNT_HUD_MapEntity& rx) {
                    return IsPickup(rx, iFlag) ||
                           (IsCarrier(rx, -1) && pxSource->AreHostileTeams(rx.iTeam, iTeam));
                },
                true);
            if (pxTarget)
                SetObjectiveTarget(pxTarget->xPosition, pxTarget->eKind == GLYNT_MAP_PICKUP ? uOpposingColour : uOwn);
        }
        else if (const GLYNT_HUD_MapEntity* pxBay = Find([&](const GLYNT_HUD_MapEntity& rx) { return IsBayOf(rx, iTeam); }, false))
            SetObjectiveTarget(pxBay->xPosition, uOwn);
        return;
    case GLYNT_GAME_TYPE_TKOTH:
        if (const GLYNT_HUD_MapEntity* pxHill =
                Find([](const GLYNT_HUD_MapEntity& rx) { return rx.eKind == GLYNT_MAP_HILL_ZONE; }, false))
            SetObjectiveTarget(pxHill->xPosition,
                               pxHill->iTeam == 4 ? 0xFF1717A0 : (pxHill->iTeam == 5 ? 0xFFA01717 : 0xFF17A017));
        return;
    case GLYNT_GAME_TYPE_AAD: // attack and defend
        if (const GLYNT_HUD_MapEntity* pxSite = Find(
                [&](const GLYNT_HUD_MapEntity& rx) {
                    return rx.eKind == GLYNT_MAP_BOMB_SITE && rx.bActive && rx.iTeam != iTeam;
                },
                false))
            SetObjectiveTarget(pxSite->xPosition, pxSite->iTeam == 4 ? 0xFF1717A0 : 0xFFA01717);
        return;
    case GLYNT_GAME_TYPE_FB: // flagball
        // With the ball in hand the target is the opposing bay. Otherwise a ball lying on the map
        // comes before any carrier, and with neither there is no target.
        if (rxPlayer.iCarriedItem == 4)
        {
            if (const GLYNT_HUD_MapEntity* pxBay =
                    Find([&](const GLYNT_HUD_MapEntity& rx) { return IsBayOf(rx, iOpposing); }, false))
                SetObjectiveTarget(pxBay->xPosition, uOpposingColour);
        }
        else if (const GLYNT_HUD_MapEntity* pxBall = Find([&](const GLYNT_HUD_MapEntity& rx) { return IsPickup(rx, 4); }, false))
            SetObjectiveTarget(pxBall->xPosition, 0xFF00FF00);
        else
            TargetCarrier(4);
        return;
    case GLYNT_GAME_TYPE_TAG:
    case GLYNT_GAME_TYPE_TTAG:
        // A player holding the item has nothing to head for, so no target, line or arrow is set.
        if (rxPlayer.iCarriedItem == 5)
            return;
        if (const GLYNT_HUD_MapEntity* pxTag = Find([&](const GLYNT_HUD_MapEntity& rx) { return IsPickup(rx, 5); }, false))
            SetObjectiveTarget(pxTag->xPosition, 0xFF00FF00);
        else
            TargetCarrier(5);
        return;
    // Listed explicitly so that modes without an objective do not fall into the failure below.
    case GLYNT_GAME_TYPE_DM: // every player for himself, nothing to head for
    case GLYNT_GAME_TYPE_TDM:
    case GLYNT_GAME_TYPE_SAD:
    case GLYNT_GAME_TYPE_FFA:
        return;
    default:
        TEVRA_FAIL("unhandled game type.");
        return;
    }
}

// ---- Draw -----------------------------------------------------------------------------------------------------

void GLYNT_HUD_Map::Draw() const
{
    if (!IsShown())
        return;
    GLYNT_HUD_Draw::Flush();
    const GLYNT_HUD_View xView = GLYNT_HUD_View::Current();
    const u32 uHUDColour = m_pxHUD->GetHUDColour();
    if (m_bTargetSet)
    {
        f32 fCentreX, fCentreY, fTargetX, fTargetY;
        MapToView(0.5f, 0.5f, fCentreX, fCentreY);
        MapToView(m_fTargetU, m_fTargetV, fTargetX, fTargetY);
        // The line's ends go through xView, while the sprites further down take the fractions from
        // MapToView as they are.
        Tevra_Direct3D_MiscRenderers::DrawLine2D(xView.X(fCentreX), xView.Y(fCentreY), xView.X(fTargetX),
                                                 xView.Y(fTargetY), m_uTargetColour);
    }
    if (m_uArrowColour != 0 && m_apxIcons[ICON_POINTER])
    {
        // The arrow has a fixed place beside the map, independent of where the target lies:
        // upright at 0.8, or turned half round at 0.95.
        if (m_bTargetLower)
            m_apxIcons[ICON_POINTER]->Draw(0.15f, 0.95f, GLYNT_HUD_Sprite::INSET, PI, uHUDColour, 1.0f, 0);
        else
            m_apxIcons[ICON_POINTER]->Draw(0.15f, 0.8f, GLYNT_HUD_Sprite::INSET, 0.0f, uHUDColour, 1.0f, 0);
    }
    for (u32 u = 0; u < m_uNumItems; ++u)
    {
        const Item& rxItem = m_axItems[u];
        // Entity icons come from the source unchecked, so a negative or too large index is dropped
        // here, before it reaches either table. Such an item has still used a slot of the budget.
        if (rxItem.iIcon < 0 || rxItem.iIcon >= static_cast<s32>(NUM_ICONS) || !m_apxIcons[rxItem.iIcon])
            continue;
        f32 fX, fY;
        MapToView(rxItem.fU, rxItem.fV, fX, fY);
        u32 uColour = rxItem.uColour;
        if (uColour == 0 && ICONS[rxItem.iIcon].uColour == HUD_COLOUR)
            uColour = uHUDColour;
        const GLYNT_HUD_SubRect xSub = {rxItem.afSub[0], rxItem.afSub[1], rxItem.afSub[2], rxItem.afSub[3]};
        m_apxIcons[rxItem.iIcon]->Draw(fX, fY, xSub, rxItem.fAngle, uColour, rxItem.fScale, 0);
    }
    if (const GLYNT_HUD_Sprite* pxNeedle = m_apxIcons[ICON_NEEDLE]; pxNeedle && pxNeedle->GetTileHandle() != -1)
    {
        f32 fX, fY;
        MapToView(0.5f, 0.5f, fX, fY);
        // Facing +z, atan2(1, 0) - HALF_PI is 0 and the needle shows just the map's rotation.
        // Facing +x it is a quarter turn to the left, so the needle holds its world direction as
        // the view turns.
        const f32 fAngle = std::atan2(m_afAxisB[1], m_afAxisB[0]) + m_pxHUD->Rules().fMapRotation - HALF_PI;
        pxNeedle->Draw(fX, fY, GLYNT_HUD_Sprite::INSET, fAngle, uHUDColour, 0.94f, 0);
    }
    GLYNT_HUD_Draw::Flush();
}
