#pragma once
// GLYNT_ClientEntity_MPFlagBay: the client half of a flag bay (GLYNT_ServerEntity_MPFlagBay.h). It shows the flag
// in its team's colour, lights the bay, and gives the HUD a marker and a map icon that tell whether the team's
// flag is at home.
//
// Shown: in capture the flag and flagball the team bays, in team king of the hill the bay of no team; in other
// games none. Light: blue over alpha's bay and red over beta's (capture the flag, flagball), grey over the bay of no
// team (team king of the hill), 3 m round a point 1 m above the bay.
// The flag is at home unless, in capture the flag under the CCTF rule, no flag of the bay's own team rests there.
//
// Messages from the host: GLYNT_MSG_CLIENTCREATE (88 bytes, GLYNT_MPFlagBay_CreateData; another size or team is
// refused with a report). The host sends no state updates. Others go to the static object.

#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_ClientEntity_MPZone.h"

struct Tevra_Photon;

class GLYNT_ClientEntity_MPFlagBay : public GLYNT_ClientEntity_MPZone
{
public:
    static constexpr f32 LIGHT_RISE = 1.0f;
    static constexpr f32 LIGHT_RANGE = 3.0f;
    static constexpr f32 MARKER_RISE = 5.0f;
    static constexpr f32 MARKER_SCALE = 1.5f;
    static constexpr s32 MAP_ICON_HOME = 20;
    static constexpr s32 MAP_ICON_EMPTY = 21;
    static constexpr const char* MARKER_HOME = "kzv_icon_entity_base.tga";
    static constexpr const char* MARKER_EMPTY = "kzv_icon_entity_base_empty.tga";

    GLYNT_ClientEntity_MPFlagBay();
    ~GLYNT_ClientEntity_MPFlagBay() override;

    static Tevra_Entity_Client* CreateFromMessage(Tevra_Message* pxMessage);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    // The light for the frame, then the bay drawn while it is shown.
    void Render() override;
    void UpdateLight();
    bool IsActive() const override;
    s32 GetMarker(Tevra_Guid uViewer, Tevra_Vector_3& rxPosition, u32& ruColour, u32& ruSecondColour, f32& rfScale,
                  bool& rbRevive, f32& rfDamage) override;
    s32 GetMapIcon() const override;

    s32 GetTeam() const { return m_eTeam; }
    bool IsFlagAtHome() const;
    // The light's colour (0xAARRGGBB) for the current game, 0 for none.
    u32 GetLightColour() const;
    const Tevra_Photon* GetLight() const { return m_pxLight; }

    static GLYNT_ClientEntity_MPFlagBay* FindFlagBayOfTeam(s32 iTeam);
    static const Tevra_HashedList<GLYNT_ClientEntity_MPFlagBay>& GetList();

private:
    void SetFlagModel(s32 iTeam, f32 fTime);
    void ReleaseLight();

    s32 m_eTeam = 0;
    Tevra_Photon* m_pxLight = nullptr;
    bool m_bListed = false;
};
