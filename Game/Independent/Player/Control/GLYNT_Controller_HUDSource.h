#pragma once
// GLYNT_Controller_HUDSource: what a local player's HUD reads of its player, answered from the controller, the
// player's client entity (health, stance, vehicle, team, carried item), its server half where this machine runs
// it, the controlled inventory and the weapon table, the rules in force, and the client players the map shows.
// The controller owns it and hands it to the HUD it makes at each level start.
//
// The first-person weapon's own source belongs to the weapon view: it is made through a factory the weapons
// install (none: the HUD has no weapon view).

#include "Game/Independent/HUD/GLYNT_HUD_Source.h"

#include <memory>
#include <vector>

class GLYNT_ControllerEntity;
class GLYNT_HUD_Weapon_Source;

class GLYNT_Controller_HUDSource : public GLYNT_HUD_Source
{
public:
    using WeaponSourceFactory = GLYNT_HUD_Weapon_Source* (*)(GLYNT_ControllerEntity& rxController);
    static void SetWeaponSourceFactory(WeaponSourceFactory pfnFactory);

    explicit GLYNT_Controller_HUDSource(GLYNT_ControllerEntity& rxController);
    ~GLYNT_Controller_HUDSource() override;
    GLYNT_Controller_HUDSource(const GLYNT_Controller_HUDSource&) = delete;
    GLYNT_Controller_HUDSource& operator=(const GLYNT_Controller_HUDSource&) = delete;

    u32 GetPlayerIndex() const override;
    Tevra_Guid GetPlayerGuid() const override;
    u32 GetHUDColourOption() const override;
    u8 GetHUDOpacity() const override;
    void GetRules(GLYNT_HUD_Rules& rxRules) const override;
    GLYNT_HUD_Weapon_Source* GetWeaponSource() override { return m_pxWeaponSource.get(); }
    // Also gathers the map's entities for this frame.
    void GetPlayer(GLYNT_HUD_Player& rxPlayer) const override;
    void GetInventory(GLYNT_HUD_Inventory& rxInventory) const override;
    void GetAim(GLYNT_HUD_Aim& rxAim) const override;
    bool AreHostileTeams(s32 iTeamA, s32 iTeamB) const override;
    u32 GetTeamColour(s32 iTeam) const override;
    u32 GetNumMapEntities() const override { return static_cast<u32>(m_xMapEntities.size()); }
    const GLYNT_HUD_MapEntity* GetMapEntity(u32 uIndex) const override;
    void GetWaymarker(GLYNT_HUD_Waymarker& rxWaymarker) const override;

private:
    void GatherMapEntities() const;

    GLYNT_ControllerEntity& m_rxController;
    std::unique_ptr<GLYNT_HUD_Weapon_Source> m_pxWeaponSource;
    mutable std::vector<GLYNT_HUD_MapEntity> m_xMapEntities;
};
