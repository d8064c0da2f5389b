#pragma once
// Test support: an inventory owner that records what the inventory and its weapons ask of it (messages to the
// server, HUD animations and overlay, sounds), with a few facts a test may set.

#include "Game/Independent/Inventory/GLYNT_ControlledInventory_System.h"
#include "Independent/Core/Tevra_RecordBytes.h"

#include <vector>

struct RecordedMessage
{
    u16 uMessageId;
    std::vector<u8> xData;
    bool bGuaranteed;
};

class RecordingOwner : public GLYNT_Inventory_Owner
{
public:
    void PlayHUDWeaponAnimation(s32 iAnimation, bool) override { m_xAnimations.push_back(iAnimation); }
    void SetHUDWeaponOverlay(bool bOn) override { m_bOverlay = bOn; }
    void PlayOneShotSound(u32 uSoundId, f32) override { m_xSounds.push_back(uSoundId); }
    void OnWeaponChanged(GLYNT_Weapon_Type eWeapon) override { m_xChanges.push_back(eWeapon); }
    bool HasPlacedSatchel() const override { return m_bSatchelPlaced; }
    bool PushCorpse(Tevra_Guid uEntity, s32, const Tevra_Vector_3&) override { return uEntity == m_uCorpse; }
    void SendToServer(Tevra_Guid, u16 uMessageId, const u8* pData, u32 uSize, bool bGuaranteed) override
    {
        m_xMessages.push_back({uMessageId, std::vector<u8>(pData, pData + uSize), bGuaranteed});
    }

    u32 Count(u16 uMessageId) const
    {
        u32 uCount = 0;
        for (const RecordedMessage& rxMessage : m_xMessages)
            uCount += rxMessage.uMessageId == uMessageId ? 1 : 0;
        return uCount;
    }

    std::vector<s32> m_xAnimations;
    std::vector<u32> m_xSounds;
    std::vector<GLYNT_Weapon_Type> m_xChanges;
    std::vector<RecordedMessage> m_xMessages;
    bool m_bOverlay = false;
    bool m_bSatchelPlaced = false;
    Tevra_Guid m_uCorpse = 0;
};
