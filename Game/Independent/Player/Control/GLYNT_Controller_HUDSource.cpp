/*
 * Copies the state of one player, reached through its controller, into the plain structures the
 * HUD reads. Values are looked up afresh on each call, except for the weapon source, made once in
 * the constructor, and the map entities, kept in a list that GetPlayer rebuilds. The entity count
 * and GetMapEntity therefore answer from the latest GetPlayer call and find nothing before the
 * first. GetInventory and GetAim leave their structure as it came when their source is missing,
 * whereas GetWaymarker resets its structure first.
 */
#include "Game/Independent/Player/Control/GLYNT_Controller_HUDSource.h"
#include "Game/Independent/Entity/Objective/GLYNT_ClientEntity_Objective.h"

#include "Game/Independent/Player/Control/GLYNT_ControllerInventory.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Player/Control/GLYNT_Controller_LOSManager.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Player/Client/GLYNT_ClientEntity_Player.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/HUD/GLYNT_HUD_Weapon_Source.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Properties.h"
#include "Independent/Core/Tevra_Euler_3.h"

#include <algorithm>

namespace
{
// Shared by all sources and read only in their constructor, so the factory has to be installed
// before a source is made; setting it later changes nothing for sources that exist.
GLYNT_Controller_HUDSource::WeaponSourceFactory s_pfnWeaponSourceFactory = nullptr;

// Maps the controller's seat kinds to the HUD's own values; a kind without a case reads as no
// vehicle.
s32 VehicleKind(s32 iSeatKind)
{
    switch (iSeatKind)
    {
    case GLYNT_ControllerEntity::SEAT_GUN_TURRET: return GLYNT_HUD_VEHICLE_GUN_TURRET;
    case GLYNT_ControllerEntity::SEAT_HELICOPTER: return GLYNT_HUD_VEHICLE_HELICOPTER;
    case GLYNT_ControllerEntity::SEAT_OTHER: return GLYNT_HUD_VEHICLE_OTHER;
    default: return GLYNT_HUD_VEHICLE_NONE;
    }
}

// The heading is the y angle of the orientation once it is split into Euler angles; the other two
// are dropped.
f32 YawOf(const Tevra_Matrix& xOrientation)
{
    Tevra_Euler_3 xAngles;
    xAngles.SetFromMatrix(xOrientation);
    return xAngles.y;
}
} // namespace

void GLYNT_Controller_HUDSource::SetWeaponSourceFactory(WeaponSourceFactory pfnFactory)
{
    s_pfnWeaponSourceFactory = pfnFactory;
}

// The factory's result goes into a unique_ptr, so this object owns it and deletes it. Without a
// factory the pointer stays null and GetWeaponSource returns null.
GLYNT_Controller_HUDSource::GLYNT_Controller_HUDSource(GLYNT_ControllerEntity& rxController)
    : m_rxController(rxController),
      m_pxWeaponSource(s_pfnWeaponSourceFactory ? s_pfnWeaponSourceFactory(rxController) : nullptr)
{
}

// Defaulted here rather than in the header, which only forward-declares the weapon source:
// unique_ptr needs the complete type to delete it.
GLYNT_Controller_HUDSource::~GLYNT_Controller_HUDSource() = default;

u32 GLYNT_Controller_HUDSource::GetPlayerIndex() const
{
    return static_cast<u32>(m_rxController.GetPlayerIndex());
}

Tevra_Guid GLYNT_Controller_HUDSource::GetPlayerGuid() const
{
    return m_rxController.GetGuid();
}

u32 GLYNT_Controller_HUDSource::GetHUDColourOption() const
{
    // Only the low 24 bits are passed on: a stored 0xFF20C040 gives 0x0020C040.
    return GLYNT_GameContext::GetCoreData().GetPlayerSettings(GetPlayerIndex()).m_uHUDColour & 0x00FFFFFFu;
}

u8 GLYNT_Controller_HUDSource::GetHUDOpacity() const
{
    return GLYNT_GameContext::GetCoreData().GetPlayerSettings(GetPlayerIndex()).m_uHUDIntensity;
}

void GLYNT_Controller_HUDSource::GetRules(GLYNT_HUD_Rules& rxRules) const
{
    GLYNT_Core_Data& rxData = GLYNT_GameContext::GetCoreData();
    const GLYNT_Core_Data_GameRules& rxGameRules = rxData.GetCurrentGameRules();
    rxRules.iGameType = GLYNT_GameContext::GetGameTypeID();
    rxRules.bMultiplayerRules = rxGameRules.m_bMultiplayerRules != 0;
    rxRules.bTeamGame = rxGameRules.m_bTeamGame != 0;
    // A count of 0 local players still gives 1 view; 2 players give 2.
    rxRules.uNumViews = std::max(GLYNT_GameContext::GetNumberLocalPlayers(), 1u);
    rxRules.bWidescreen = rxData.GetDisplayOptions().m_bWidescreen != 0;
}

void GLYNT_Controller_HUDSource::GetPlayer(GLYNT_HUD_Player& rxPlayer) const
{
    const Tevra_Guid uGuid = m_rxController.GetGuid();
    rxPlayer.bViewFilter = m_rxController.GetViewFilterFlag();
    rxPlayer.uSelectedEntity = m_rxController.GetSelectedEntityGuid();
    rxPlayer.eVehicle = VehicleKind(m_rxController.GetSeatKind());
    // The controller's stance and team are the fallback; when the client entity is found below,
    // its values replace them.
    rxPlayer.iStance = m_rxController.GetPosture();
    rxPlayer.iTeam = m_rxController.GetTeam();
    // Without a client entity the health, position and carried item keep what the caller passed
    // in, and bClientFound is not set.
    if (GLYNT_ClientEntity_Player* pxClient = GLYNT_ClientEntity_Player::FindEntity(uGuid))
    {
        rxPlayer.bClientFound = true;
        rxPlayer.fHealth = pxClient->GetHealth();
        rxPlayer.fMaxHealth = pxClient->GetMaxHealth();
        // The share of health is held to 0..1: 150 of 200 gives 0.75, and 250 of 200 gives 1. A
        // maximum of zero or less gives 0 without dividing.
        rxPlayer.fHealthValue =
            rxPlayer.fMaxHealth > 0.0f ? std::clamp(rxPlayer.fHealth / rxPlayer.fMaxHealth, 0.0f, 1.0f) : 0.0f;
        rxPlayer.bDead = !pxClient->IsAlive();
        rxPlayer.iStance = pxClient->GetPosture();
        rxPlayer.iTeam = pxClient->GetTeam();
        rxPlayer.xPosition = pxClient->GetPosition();
        rxPlayer.iCarriedItem = pxClient->GetStateInfo().m_iCarriedItem;
    }
    // On the host the player's server half tells how visible it is and what timed work it does.
    if (GLYNT_ServerEntity_Player* pxServer = GLYNT_ServerEntity_Player::FindPlayer(uGuid))
    {
        rxPlayer.bServerFound = true;
        rxPlayer.fDetectability = pxServer->GetVisibility().GetDetectability();
        const GLYNT_PlayerTasks xTasks = pxServer->GetTasks();
        rxPlayer.uIntel = xTasks.m_uIntelPoints;
        rxPlayer.bDisarming = xTasks.m_bDisarming;
        rxPlayer.fDisarmProgress = xTasks.m_fDisarmProgress;
        rxPlayer.bLeaching = xTasks.m_bLeaching;
        // Leaching and scanning share one progress value, so each bar takes it only while its own
        // flag is set. With m_bScanning alone set and a progress of 0.4, the leach bar gets 0 and
        // the update bar 0.4.
        rxPlayer.fLeachProgress = xTasks.m_bLeaching ? xTasks.m_fIntelProgress : 0.0f;
        rxPlayer.bUpdating = xTasks.m_bScanning; // an NPC's scan
        rxPlayer.fUpdateProgress = xTasks.m_bScanning ? xTasks.m_fIntelProgress : 0.0f;
    }
    else
    {
        // Elsewhere the host's word on the player's work stands in for it.
        rxPlayer.bServerFound = false;
        const GLYNT_PlayerTasks& rxTasks = m_rxController.GetToldTasks();
        rxPlayer.uIntel = rxTasks.m_uIntelPoints;
        rxPlayer.bDisarming = rxTasks.m_bDisarming;
        rxPlayer.fDisarmProgress = rxTasks.m_fDisarmProgress;
        rxPlayer.bLeaching = rxTasks.m_bLeaching;
        rxPlayer.fLeachProgress = rxTasks.m_bLeaching ? rxTasks.m_fIntelProgress : 0.0f;
        rxPlayer.bUpdating = rxTasks.m_bScanning;
        rxPlayer.fUpdateProgress = rxTasks.m_bScanning ? rxTasks.m_fIntelProgress : 0.0f;
    }
    // Runs whether or not the client and server entities were found, so the map list is rebuilt on
    // each call.
    GatherMapEntities();
}

void GLYNT_Controller_HUDSource::GetInventory(GLYNT_HUD_Inventory& rxInventory) const
{
    const GLYNT_ControllerInventory* pxInventory = m_rxController.GetInventory();
    if (!pxInventory)
        return;
    rxInventory.bPresent = true;
    const s32 iType = pxInventory->GetCurrentWeaponType();
    rxInventory.iWeaponType = iType;
    // Negative counts are raised to 0 before the cast; -1 would otherwise become 4294967295
    // rounds.
    rxInventory.uLoaded = static_cast<u32>(std::max(pxInventory->GetLoadedAmmo(), 0));
    rxInventory.bScopeView = pxInventory->IsCurrentWeaponZoomed();
    // A weapon used by holding the trigger (a claymore being laid, a syringe) fills the readout's bar.
    f32 fUse = 0.0f;
    // The progress counts only when GetProgressUse returns true; otherwise the bar is 0, whatever
    // fUse holds.
    rxInventory.fActionProgress = pxInventory->GetProgressUse(fUse) ? fUse : 0.0f;
    // The range is checked before the cast to the enum, so a type outside the real weapons is not
    // looked up in the table.
    const GLYNT_Weapon_Properties* pxProperties =
        iType >= 0 && iType < GLYNT_NUM_REAL_WEAPONS
            ? GLYNT_Weapon_Properties::GetProperties(static_cast<GLYNT_Weapon_Type>(iType))
            : nullptr;
    // The fields set so far need no table entry, so the HUD still gets the type, the loaded rounds
    // and the zoom. Those below keep the caller's values, and bHasProperties stays unset.
    if (!pxProperties)
        return;
    rxInventory.bHasProperties = true;
    const GLYNT_Weapon_AccuracyProperties* pxAccuracy = pxProperties->m_pxAccuracyProperties;
    // A weapon without accuracy properties shows no crosshair and has a spread of 0.
    rxInventory.uReticuleFlags = pxAccuracy && pxAccuracy->m_bShowCrosshair ? 1u : 0u;
    rxInventory.fSpread = pxAccuracy ? pxAccuracy->m_fSpreadLimit : 0.0f;
    rxInventory.iMode = pxInventory->GetFireMode();
    // The spare rounds are the pool the weapon reloads from, as the host's last snapshot and answers left it; a
    // weapon that is its own ammunition or needs none has no pool.
    const s32 eAmmo = pxProperties->GetAmmoType();
    // -1 means the weapon has no pool, which keeps it apart from an empty pool, reported as 0.
    rxInventory.iSpare = eAmmo >= 0 && eAmmo < GLYNT_NUM_AMMOS ? static_cast<s32>(pxInventory->GetAmmo(eAmmo)) : -1;
    rxInventory.uWeaponCount = pxInventory->GetHeldCount(iType);
    // The order fixes the slots of auEquipment: 0 frag, 1 flash, 2 smoke.
    static constexpr s32 EQUIPMENT[3] = {GLYNT_WEAPON_FRAG_GRENADE, GLYNT_WEAPON_FLASH_GRENADE,
                                         GLYNT_WEAPON_SMOKE_GRENADE};
    for (u32 u = 0; u < 3; ++u)
        rxInventory.auEquipment[u] = pxInventory->GetHeldCount(EQUIPMENT[u]);
}

void GLYNT_Controller_HUDSource::GetAim(GLYNT_HUD_Aim& rxAim) const
{
    const GLYNT_Controller_LOSManager* pxManager = m_rxController.GetLOSManager();
    if (!pxManager)
        return;
    // The friendly target is tried first and the hostile one only when there is none. The
    // manager's update sets at most one of them for each aim line.
    Tevra_Guid uTarget = pxManager->GetFriendlyTarget();
    if (uTarget == TEVRA_GUID_UNREGISTERED)
        uTarget = pxManager->GetHostileTarget();
    GLYNT_ClientEntity_Player* pxPlayer =
        uTarget == TEVRA_GUID_UNREGISTERED ? nullptr : GLYNT_ClientEntity_Player::FindEntity(uTarget);
    if (!pxPlayer)
        return;
    rxAim.uPlayer = uTarget;
    rxAim.bPlayerFound = true;
    rxAim.fHealth = pxPlayer->GetHealth();
    rxAim.pwcName = pxPlayer->GetPlayerInfo()->GetName();
    // uTarget may have come from either getter, so it is compared with the friendly one to tell
    // which.
    rxAim.bFriendlyActor = uTarget == pxManager->GetFriendlyTarget();
}

bool GLYNT_Controller_HUDSource::AreHostileTeams(s32 iTeamA, s32 iTeamB) const
{
    return GLYNT_Teams::AreHostile(iTeamA, iTeamB);
}

u32 GLYNT_Controller_HUDSource::GetTeamColour(s32 iTeam) const
{
    return GLYNT_GetTeamColour(iTeam, 1.0f);
}

const GLYNT_HUD_MapEntity* GLYNT_Controller_HUDSource::GetMapEntity(u32 uIndex) const
{
    // An index at or past the end gives null. The pointer leads into the vector, so it must not be
    // kept beyond the next GetPlayer, which clears and refills the list.
    return uIndex < m_xMapEntities.size() ? &m_xMapEntities[uIndex] : nullptr;
}

void GLYNT_Controller_HUDSource::GetWaymarker(GLYNT_HUD_Waymarker& rxWaymarker) const
{
    // The mission's route: the first unreached marker, when it is active.
    rxWaymarker = GLYNT_HUD_Waymarker();
    const GLYNT_ClientEntity_WayMarker* pxMarker = GLYNT_ClientEntity_WayMarker::GetCurrent();
    if (!pxMarker)
        return;
    rxWaymarker.bPresent = true;
    rxWaymarker.xPosition = pxMarker->GetPosition();
    rxWaymarker.bFlagged = pxMarker->IsAlternate();
    rxWaymarker.fHeightThreshold = pxMarker->GetHeightTolerance();
}

void GLYNT_Controller_HUDSource::GatherMapEntities() const
{
    m_xMapEntities.clear();
    const Tevra_Guid uOwn = m_rxController.GetGuid();
    for (Tevra_HashedList<GLYNT_ClientEntity_Player>::Iterator xIterator(&GLYNT_ClientEntity_Player::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        GLYNT_ClientEntity_Player* pxPlayer = xIterator.GetCurrent();
        if (!pxPlayer)
            continue;
        GLYNT_HUD_MapEntity xEntity;
        xEntity.eKind = GLYNT_MAP_HUMAN;
        xEntity.uGuid = pxPlayer->GetGuid();
        xEntity.xPosition = pxPlayer->GetPosition();
        xEntity.fYaw = YawOf(pxPlayer->GetOrientation());
        xEntity.iTeam = pxPlayer->GetTeam();
        xEntity.bIsPlayer = true;
        // True for this HUD's own player and also for the other players on this machine, so a
        // shared screen marks them all as local.
        xEntity.bIsLocalPlayer = xEntity.uGuid == uOwn || GLYNT_GameContext::IsLocalPlayerEntity(xEntity.uGuid);
        // Dead players stay in the list and are only flagged; leaving them out is up to the
        // reader.
        xEntity.bDead = !pxPlayer->IsAlive();
        xEntity.bInVehicle = pxPlayer->GetAttachedVehicle() != TEVRA_GUID_UNREGISTERED;
        xEntity.iCarriedItem = pxPlayer->GetStateInfo().m_iCarriedItem;
        m_xMapEntities.push_back(xEntity);
    }
}
