#pragma once
// What the HUD reads of its player each frame: the controller, its player's client and server entities, the
// controlled inventory, the rules and the level's entities the map shows. The controller entity answers these
// for its own player; the HUD never keeps what it is given beyond the frame.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

// The rules in force and the state of the game around the player.
struct GLYNT_HUD_Rules
{
    s32 iGameType = 0;              // 0 single player, 1 co-operative, then the multiplayer modes
    bool bMultiplayerRules = false; // the rules record's multiplayer flag
    bool bTeamGame = false;
    bool bMapFlag = true;           // the rules record's map flag
    bool bInVehicleWeapon = false;  // the weapon readout shows while seated
    u32 uNumViews = 1;              // local players' views in use
    f32 fMapRotation = 0.0f;        // the level's map rotation, radians
    bool bWidescreen = false;
    bool bSharedMessageShowing = false; // the message box shared by the local players shows a message
    bool bPlayingOverlayRecent = false; // the player's Playing page overlay came up less than 0.5 s ago

    bool IsCampaign() const { return !bMultiplayerRules; }
    bool IsMapShown() const { return bMapFlag && uNumViews <= 2; }
};

// Vehicles the player's human may sit in, as the stance icon sees them.
enum eGLYNT_HUD_Vehicle : s32
{
    GLYNT_HUD_VEHICLE_NONE = 0,
    GLYNT_HUD_VEHICLE_GUN_TURRET = 1,
    GLYNT_HUD_VEHICLE_HELICOPTER = 2,
    GLYNT_HUD_VEHICLE_HELICOPTER_FLAGGED = 3, // a helicopter whose seat shows the human's own stance
    GLYNT_HUD_VEHICLE_OTHER = 4,
};

struct GLYNT_HUD_Player
{
    bool bClientFound = false; // the player's client entity exists
    bool bServerFound = false; // the player's server entity exists (stealth, intel, timed actions)
    f32 fHealthValue = 1.0f;   // the controller's health value (1 unhurt)
    f32 fHealth = 1.0f;
    f32 fMaxHealth = 1.0f;
    bool bDead = false;
    s32 iStance = 0;           // the human's stance 0..2 (other values are reported)
    s32 eVehicle = GLYNT_HUD_VEHICLE_NONE;
    s32 iSeat = -1;
    s32 iTeam = 0;
    f32 fPipValue = 0.0f;      // 0..1
    Tevra_Vector_3 xPosition;
    bool bViewFilter = false;
    bool bEquipmentDisplay = false;
    Tevra_Guid uSelectedEntity = TEVRA_GUID_UNREGISTERED;
    s32 iCarriedItem = -1;     // the game item (pickup kind) the player carries, -1 none
    // Of the server player.
    f32 fDetectability = 0.0f;
    u32 uIntel = 0;            // the sum of the three intelligence counts
    bool bDisarming = false;
    f32 fDisarmProgress = 0.0f;
    bool bLeaching = false;
    f32 fLeachProgress = 0.0f;
    bool bUpdating = false;
    f32 fUpdateProgress = 0.0f;
};

struct GLYNT_HUD_Inventory
{
    static constexpr s32 NO_WEAPON = 52;
    static constexpr s32 NO_SELECTION = 49;

    bool bPresent = false;
    s32 iWeaponType = NO_WEAPON; // the current selection; 49 while none is chosen
    bool bHasProperties = false;
    u32 uReticuleFlags = 0;
    s32 iMode = 0;
    f32 fSpread = 0.0f;
    f32 fActionProgress = 0.0f;
    f32 fSpecialValue = 0.0f;
    u32 uLoaded = 0;
    s32 iSpare = -1;             // -1: the weapon uses no ammunition
    u32 uWeaponCount = 0;        // the inventory's count of the current weapon when its properties carry one
    u32 auEquipment[3] = {};     // ammunition of weapon types 25, 26, 27
    bool bSwitching = false;
    f32 fSwitchBlend = 0.0f;
    s32 aiCandidates[3] = {-1, -1, -1}; // weapons offered while switching, -1 none
    s32 iSelectedCandidate = 0;
    bool bScopeView = false;
};

// Whoever is under the crosshair.
struct GLYNT_HUD_Aim
{
    Tevra_Guid uPlayer = TEVRA_GUID_UNREGISTERED;
    s32 iNameText = 0;
    f32 fHealth = 0.0f;
    bool bPlayerFound = false;
    const char16_t* pwcName = nullptr; // the aimed player's name with its team and rank glyphs
    bool bFriendlyActor = false;
};

// One entity of the level as the map sees it.
enum eGLYNT_HUD_MapKind : s32
{
    GLYNT_MAP_VEHICLE,
    GLYNT_MAP_GUN_TURRET,
    GLYNT_MAP_BOMB_SITE,
    GLYNT_MAP_ARMOURY,
    GLYNT_MAP_SPAWN_ZONE,
    GLYNT_MAP_HILL_ZONE,
    GLYNT_MAP_FLAG_BAY,
    GLYNT_MAP_HUMAN,
    GLYNT_MAP_CLAYMORE,
    GLYNT_MAP_PICKUP,
    GLYNT_MAP_NUM_KINDS,
};

struct GLYNT_HUD_MapEntity
{
    s32 eKind = GLYNT_MAP_PICKUP;
    s32 iIcon = -1;             // the entity's map icon, -1 none
    Tevra_Vector_3 xPosition;
    f32 fYaw = 0.0f;
    s32 iTeam = 0;              // own team; zones and sites: the team holding it (0 none)
    bool bActive = true;        // zones, bomb sites, flag bays; armouries: not flagged for deletion
    Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED;
    bool bIsPlayer = false;     // humans: a player rather than an NPC
    bool bIsLocalPlayer = false;
    bool bDead = false;
    bool bInVehicle = false;
    s32 iCarriedItem = -1;      // humans: the game item carried (pickup kind), -1 none
    s32 iPickupKind = 0;        // pickups
    Tevra_Guid uOwner = TEVRA_GUID_UNREGISTERED; // claymores
    s32 iTargetIcon = -1;       // bomb sites: the icon of the bomb target, -1 none
    Tevra_Vector_3 xTargetPosition;
};

// The campaign's current waymarker.
struct GLYNT_HUD_Waymarker
{
    bool bPresent = false;
    Tevra_Vector_3 xPosition;
    bool bFlagged = false;
    f32 fHeightThreshold = 0.0f;
};

class GLYNT_HUD_Weapon_Source;

class GLYNT_HUD_Source
{
public:
    virtual ~GLYNT_HUD_Source() = default;

    virtual u32 GetPlayerIndex() const = 0;
    virtual Tevra_Guid GetPlayerGuid() const = 0;
    // The HUD colour option (RGB) and opacity of this player.
    virtual u32 GetHUDColourOption() const = 0;
    virtual u8 GetHUDOpacity() const = 0;

    virtual void GetRules(GLYNT_HUD_Rules& rxRules) const = 0;
    // What the first-person weapon reads of the player; null: the HUD has no weapon view.
    virtual GLYNT_HUD_Weapon_Source* GetWeaponSource() { return nullptr; }
    virtual void GetPlayer(GLYNT_HUD_Player& rxPlayer) const = 0;
    virtual void GetInventory(GLYNT_HUD_Inventory& rxInventory) const = 0;
    virtual void GetAim(GLYNT_HUD_Aim& rxAim) const = 0;

    // Teams.
    virtual bool AreHostileTeams(s32 iTeamA, s32 iTeamB) const = 0;
    virtual u32 GetTeamColour(s32 iTeam) const = 0; // ARGB, opaque

    // The map: the level's entities of every kind, in any order, and the campaign's waymarker.
    virtual u32 GetNumMapEntities() const = 0;
    virtual const GLYNT_HUD_MapEntity* GetMapEntity(u32 uIndex) const = 0;
    virtual void GetWaymarker(GLYNT_HUD_Waymarker& rxWaymarker) const = 0;

    // Surveillance cameras within reach of a marker: live, in view and at most 20 m from the camera, with their
    // positions; the one the player aims at gets the animated marker.
    virtual u32 GetNumMarkedCameras() const { return 0; }
    virtual bool GetMarkedCamera(u32 /*uIndex*/, Tevra_Vector_3& /*rxPosition*/, bool& /*rbTargeted*/) const
    {
        return false;
    }
};
