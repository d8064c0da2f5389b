/*
 * Shows a flag bay on a client: the flag's model, a light above it, and a HUD marker and map icon
 * that tell whether the flag is at home. The create message sets the bay's team, and with the
 * current game type that team decides whether the bay is shown and in which colour it is lit.
 * IsActive and GetLightColour both branch on the game type and have to agree. Render calls
 * UpdateLight, which refreshes the active state before it takes, moves or releases the photon the
 * bay owns. Whether the flag is at home is worked out from the client's pickups when asked, not
 * stored.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_ClientEntity_MPFlagBay.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_FlagBayModels.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPZoneClientCreate.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_ServerEntity_MPFlagBay.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_ClientEntity_Pickup.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
// Filled by the constructor and emptied by the destructor; FindFlagBayOfTeam searches it.
Tevra_EntityKindList<GLYNT_ClientEntity_MPFlagBay, GLYNT_MPZone::LIST_LOG2_BUCKETS> s_xClientFlagBays;

// Laid out as 0xAARRGGBB. The alpha byte plays no part in the light, but it keeps each colour
// different from 0, which stands for no light.
constexpr u32 LIGHT_BLUE = 0xFF0000FFu;
constexpr u32 LIGHT_RED = 0xFFFF0000u;
constexpr u32 LIGHT_GREY = 0xFFC0C0C0u;
// The font colours of an empty base: alpha's, beta's.
constexpr s32 EMPTY_BASE_COLOUR_ALPHA = 14;
constexpr s32 EMPTY_BASE_COLOUR_BETA = 13;
} // namespace

GLYNT_ClientEntity_MPFlagBay::GLYNT_ClientEntity_MPFlagBay() : GLYNT_ClientEntity_MPZone(GLYNT_MPZONE_TYPE_FLAGBAY)
{
    // Gives the bay a model before its create message is applied. HandleMessage then changes it
    // only if the message's team differs from m_eTeam.
    SetFlagModel(GLYNT_TEAM_NEUTRAL, 0.0f);
    // A bay whose guid is already listed is not added, and m_bListed stays false so that its
    // destructor leaves the other's entry alone.
    if (TEVRA_VERIFY(!s_xClientFlagBays.GetList().FindObject(GetGuid()), "object already exists in list"))
    {
        s_xClientFlagBays.Add(this);
        m_bListed = true;
    }
}

GLYNT_ClientEntity_MPFlagBay::~GLYNT_ClientEntity_MPFlagBay()
{
    // The photon belongs to the light system's pool, so it has to be returned before the bay is
    // gone.
    ReleaseLight();
    if (m_bListed)
        s_xClientFlagBays.Remove(this);
}

Tevra_Entity_Client* GLYNT_ClientEntity_MPFlagBay::CreateFromMessage(Tevra_Message* pxMessage)
{
    return GLYNT_MPZone::CreateClientHalf<GLYNT_ClientEntity_MPFlagBay>(pxMessage, GLYNTEntityClass_MPFlagBay,
                                                                        "not a flag bay's create message");
}

GLYNT_ClientEntity_MPFlagBay* GLYNT_ClientEntity_MPFlagBay::FindFlagBayOfTeam(s32 iTeam)
{
    // Walks the whole list, since it is keyed by guid and not by team. With two bays of one team
    // the first one met is returned, and null when there is none.
    for (Tevra_HashedList<GLYNT_ClientEntity_MPFlagBay>::Iterator xIt(&GetList(), true); !xIt.Done(); xIt.Next())
    {
        if (xIt.GetCurrent()->m_eTeam == iTeam)
            return xIt.GetCurrent();
    }
    return nullptr;
}

const Tevra_HashedList<GLYNT_ClientEntity_MPFlagBay>& GLYNT_ClientEntity_MPFlagBay::GetList()
{
    return s_xClientFlagBays.GetList();
}

bool GLYNT_ClientEntity_MPFlagBay::HandleMessage(Tevra_Message* pxMessage)
{
    // The base takes a null message, as its id cannot be read.
    if (!pxMessage)
        return GLYNT_ClientEntity_MPZone::HandleMessage(pxMessage);
    const u16 uId = pxMessage->GetMessageId();
    if (uId != GLYNT_MSG_CLIENTCREATE && uId != TEVRA_MSG_CLIENTUPDATE)
        return GLYNT_ClientEntity_MPZone::HandleMessage(pxMessage);
    // Checked before the data is read, with the time stamp kept for this message id; a message
    // that fails is not applied.
    if (!GLYNT_Entity_System::CheckMessageTimeStamp(*pxMessage, GetMessageTimeStamp(uId)))
        return false;
    // Nothing in an update concerns a flag bay, so it counts as handled without its data being
    // read.
    if (uId == TEVRA_MSG_CLIENTUPDATE)
        return true;
    GLYNT_MPFlagBay_CreateData xData;
    // A record that cannot be read is reported and nothing of it is applied; true still marks the
    // message as handled.
    if (!Tevra_ReadMessageData(*pxMessage, xData))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "flag bay create data of the wrong size or team"), true;
    const f32 fTime = pxMessage->GetSentTime();
    ApplyZoneCreateData(xData.m_xZone, fTime);
    // The model is set only when the team changes, so a repeated create message for the same team
    // does not set the animation again.
    if (static_cast<s32>(xData.m_eTeam) != m_eTeam)
    {
        m_eTeam = static_cast<s32>(xData.m_eTeam);
        SetFlagModel(m_eTeam, fTime);
    }
    return true;
}

void GLYNT_ClientEntity_MPFlagBay::SetFlagModel(s32 iTeam, f32 fTime)
{
    // Only the skin depends on the team; the animation is the same for all.
    SetSkinAndAnimationAt(GLYNT_FlagBayModels::GetSkinID(iTeam), GLYNT_FlagBayModels::GetAnimationID(), 0, 0.0f, fTime);
}

bool GLYNT_ClientEntity_MPFlagBay::IsActive() const
{
    if (!GLYNT_ClientEntity_MPZone::IsActive())
        return false;
    // Each case here has its match in GetLightColour: a bay that passes always gets a colour other
    // than 0. A game type added to one switch needs adding to the other, or the bay is shown
    // without its proper light.
    switch (GLYNT_GameContext::GetGameTypeID())
    {
    case GLYNT_GAME_TYPE_CTF:
    case GLYNT_GAME_TYPE_FB:
        return m_eTeam == GLYNT_TEAM_MP_ALPHA || m_eTeam == GLYNT_TEAM_MP_BETA;
    case GLYNT_GAME_TYPE_TKOTH:
        return m_eTeam == GLYNT_TEAM_NEUTRAL;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_MPFlagBay::IsFlagAtHome
//   Only the CCTF rule makes the flag's absence matter; otherwise the base always counts as full.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ClientEntity_MPFlagBay::IsFlagAtHome() const
{
    // The three cases in which the pickups need no search. A bay of no team has no flag of its own
    // to miss.
    if (GLYNT_GameContext::GetGameTypeID() != GLYNT_GAME_TYPE_CTF ||
        !GLYNT_GameContext::GetCoreData().GetCCTFScoringRule() || m_eTeam == GLYNT_TEAM_NEUTRAL)
        return true;
    // Alpha's flag is the blue one and beta's the red one; the neutral team has been dealt with
    // above.
    const s32 iOwnFlag = m_eTeam == GLYNT_TEAM_MP_ALPHA ? GLYNT_PICKUPITEM_FLAG_BLUE : GLYNT_PICKUPITEM_FLAG_RED;
    for (Tevra_HashedList<GLYNT_ClientEntity_Pickup>::Iterator xIt(&GLYNT_ClientEntity_Pickup::GetList(), true);
         !xIt.Done(); xIt.Next())
    {
        // The flag is told by its item type and by never expiring, so a flag pickup with a
        // lifetime does not count as home. The pickup's position is not compared with the bay's.
        if (xIt.GetCurrent()->GetItemType() == iOwnFlag && xIt.GetCurrent()->NeverExpires())
            return true;
    }
    return false;
}

u32 GLYNT_ClientEntity_MPFlagBay::GetLightColour() const
{
    switch (GLYNT_GameContext::GetGameTypeID())
    {
    case GLYNT_GAME_TYPE_CTF:
    case GLYNT_GAME_TYPE_FB:
        return m_eTeam == GLYNT_TEAM_MP_ALPHA ? LIGHT_BLUE : (m_eTeam == GLYNT_TEAM_MP_BETA ? LIGHT_RED : 0);
    case GLYNT_GAME_TYPE_TKOTH:
        return m_eTeam == GLYNT_TEAM_NEUTRAL ? LIGHT_GREY : 0;
    default:
        return 0;
    }
}

void GLYNT_ClientEntity_MPFlagBay::ReleaseLight()
{
    if (m_pxLight)
        Tevra_Photon::ReleaseDynamicPhoton(m_pxLight);
    // Makes a second release harmless and lets UpdateLight take a fresh photon when the bay is
    // shown again.
    m_pxLight = nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_MPFlagBay::UpdateLight
//   The light lives while the bay is shown; it is taken when a colour is first due.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_MPFlagBay::UpdateLight()
{
    // Refreshed here and not in Render, so that the test below is up to date whoever calls
    // UpdateLight.
    UpdateActive();
    if (!IsActive())
    {
        ReleaseLight();
        return;
    }
    const u32 uColour = GetLightColour();
    if (!m_pxLight && uColour != 0)
    {
        // May give null; the bay then goes unlit for this frame and the next one asks again. The
        // range is fixed, so it is set only once.
        m_pxLight = Tevra_Photon::CreateDynamicPhoton();
        if (m_pxLight)
            m_pxLight->m_fRange = LIGHT_RANGE;
    }
    // Place and colour are written on each call, so a change of team recolours the photon already
    // held.
    if (m_pxLight)
    {
        const Tevra_Vector_3& xPosition = GetPosition();
        // Y grows downwards: subtracting LIGHT_RISE puts the light above the bay.
        m_pxLight->m_xPos = Tevra_Vector_3(xPosition.x, xPosition.y - LIGHT_RISE, xPosition.z);
        // Each byte becomes a fraction of 255. LIGHT_GREY has 0xC0 in all three, so each channel
        // is 192 / 255, about 0.75; LIGHT_RED gives 1, 0, 0.
        m_pxLight->m_fRed = static_cast<f32>((uColour >> 16) & 0xFF) / 255.0f;
        m_pxLight->m_fGreen = static_cast<f32>((uColour >> 8) & 0xFF) / 255.0f;
        m_pxLight->m_fBlue = static_cast<f32>(uColour & 0xFF) / 255.0f;
    }
}

void GLYNT_ClientEntity_MPFlagBay::Render()
{
    // Also refreshes the active state, so it has to come before the zone is drawn.
    UpdateLight();
    GLYNT_ClientEntity_MPZone::Render();
}

s32 GLYNT_ClientEntity_MPFlagBay::GetMarker(Tevra_Guid /*uViewer*/, Tevra_Vector_3& rxPosition, u32& ruColour,
                                            u32& ruSecondColour, f32& rfScale, bool& /*rbRevive*/, f32& rfDamage)
{
    // A bay that is not shown has no marker: 0 is returned and the outputs are not written.
    if (!IsActive())
        return 0;
    const Tevra_Vector_3& xPosition = GetPosition();
    rxPosition = Tevra_Vector_3(xPosition.x, xPosition.y - MARKER_RISE, xPosition.z);
    rfScale = MARKER_SCALE;
    rfDamage = 0.0f;
    // The team's colour is the default for both; only the empty marker of a team bay replaces it
    // below.
    ruColour = ruSecondColour = GLYNT_GetTeamColour(m_eTeam, 1.0f);
    if (IsFlagAtHome())
        return static_cast<s32>(Tevra_HashName(MARKER_HOME));
    // An empty base takes its colours from the font system instead of the team table, which sets
    // it apart from a full one.
    if (m_eTeam == GLYNT_TEAM_MP_ALPHA || m_eTeam == GLYNT_TEAM_MP_BETA)
        ruColour = ruSecondColour = GLYNT_Font_System::GetColour(
            m_eTeam == GLYNT_TEAM_MP_ALPHA ? EMPTY_BASE_COLOUR_ALPHA : EMPTY_BASE_COLOUR_BETA, 1.0f);
    return static_cast<s32>(Tevra_HashName(MARKER_EMPTY));
}

s32 GLYNT_ClientEntity_MPFlagBay::GetMapIcon() const
{
    // IsFlagAtHome is true outside capture the flag, so the empty icon can appear only there, and
    // only under the CCTF rule.
    return IsFlagAtHome() ? MAP_ICON_HOME : MAP_ICON_EMPTY;
}
