#pragma once
// GLYNT_ClientEntity_MPZone: the client half of a multiplayer zone (GLYNT_MPZone.h), the base of the kinds' client
// halves. It is drawn only while it takes part in the current game (its kind may ask more, IsActive) and never
// stops a line of sight. The mask and radius come with the create data; only a hill sends its boxes.

#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_ClientEntity_StaticObject.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPZone.h"
#include "Independent/Core/Tevra_HashedList.h"

class GLYNT_ClientEntity_MPZone : public GLYNT_ClientEntity_StaticObject
{
public:
    explicit GLYNT_ClientEntity_MPZone(u32 eZoneType);
    ~GLYNT_ClientEntity_MPZone() override;

    void Render() override;
    // A zone's create message carries no time stamp: it is taken whenever it comes.
    f32* GetMessageTimeStamp(u16 uMessageId) override;
    bool TestLineOfSight(const Tevra_LOS_Query& /*xQuery*/, Tevra_LOS_Result& /*rxResult*/) override { return false; }

    virtual bool IsActive() const { return m_bActive; }
    void UpdateActive() { m_bActive = GLYNT_MPZone::IsActiveForMask(m_uGameTypeMask); }
    bool IsPointInZone(const Tevra_Vector_3& xPoint);
    void ApplyZoneCreateData(const GLYNT_MPZone_CreateData& rxData, f32 fTime);

    u32 GetZoneType() const { return m_eZoneType; }
    u32 GetGameTypeMask() const { return m_uGameTypeMask; }
    f32 GetRadius() const { return m_fRadius; }
    void SetBoxes(const std::vector<GLYNT_MPZoneBox>& rxBoxes) { m_xBoxes = rxBoxes; }

    static GLYNT_ClientEntity_MPZone* FindEntity(Tevra_Guid uGuid);
    static const Tevra_HashedList<GLYNT_ClientEntity_MPZone>& GetList();

private:
    u32 m_eZoneType;
    u32 m_uGameTypeMask = 0;
    f32 m_fRadius = 1.0f;
    bool m_bActive = false;
    std::vector<GLYNT_MPZoneBox> m_xBoxes;
};
