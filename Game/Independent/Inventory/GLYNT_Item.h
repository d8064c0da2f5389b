#pragma once
// The inventories' items other than weapons and ammunition. There is one: the special item, the neutron bomb.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_Item
{
public:
    virtual ~GLYNT_Item() = default;
    s32 GetInventoryType() const { return m_iInventoryType; }
    s32 GetSubType() const { return m_iSubType; }
    u32 GetNumHeld() const { return m_uNumHeld; }

    // The item for (inventory type, sub-type) holding the count; none for weapons, ammunition and unknown kinds.
    static GLYNT_Item* Create(s32 iInventoryType, s32 iSubType, u32 uCount);

protected:
    GLYNT_Item(s32 iInventoryType, s32 iSubType, u32 uCount)
        : m_iInventoryType(iInventoryType), m_iSubType(iSubType), m_uNumHeld(uCount)
    {
    }

private:
    s32 m_iInventoryType;
    s32 m_iSubType;
    u32 m_uNumHeld;
};

class GLYNT_SpecialItem_NeutronBomb : public GLYNT_Item
{
public:
    explicit GLYNT_SpecialItem_NeutronBomb(u32 uCount);
};
